/*
 * Draws an audio file's waveform with a play cursor and turns mouse, slider, button and scroll bar
 * input into transport seeks or a new visible range. The pair viewStart and viewEnd, in seconds,
 * is the shared state: loading, zooming and scrolling all end in setRange, and timeForX and
 * xForTime convert through it. When the scroll bar has to correct a range, it reports back through
 * scrollBarMoved, which calls setRange again. Playback is polled: timerCallback reads the
 * transport, moves the cursor and informs the listener.
 */
#include "AudioThumbnailComp.h"

#include "AEColors.h"
#include "AEIcons.h"
#include "AESliderLookAndFeels.h"

#include <cmath>

namespace juce
{

namespace
{
    // Source samples summarised by one waveform point: fine enough for a panel-wide view of a
    // few minutes, small enough that the summary of a long file stays a few megabytes.
    constexpr int samplesPerThumbnailSample = 512;
    constexpr int timerIntervalMs = 25;
    constexpr float cursorWidth = 1.5f;

    void setZoomImages (ImageButton& button, AEIcons::IconType type)
    {
        // The zoom buttons always use the dark-interface pictures: they sit on the waveform's
        // strip, whose look does not change with the host's scheme.
        const auto normal = AEIcons::getIconOfScheme (type, 0, true);
        const auto hover = AEIcons::getIconOfScheme (type, 1, true);
        const Colour none (0x00000000);

        // The leading false keeps the bounds given in resized, and the final 0.0f makes the whole
        // rectangle clickable, transparent pixels included.
        button.setImages (false, true, true,
                          normal, 1.0f, none,
                          hover, 1.0f, none,
                          hover, 1.0f, none,
                          0.0f);
    }
}

// The cache is declared before the thumbnail, which refers to it, so it is built first and
// destroyed last.
AudioThumbnailComp::AudioThumbnailComp (AudioFormatManager& formatManager, AudioTransportSource& transportToUse)
    : transport (transportToUse),
      thumbnail (samplesPerThumbnailSample, formatManager, cache)
{
    thumbnail.addChangeListener (this);

    cursor.setFill (FillType (Colour (AEColors::color55())));
    addAndMakeVisible (cursor);
    addAndMakeVisible (zoomSlider);

    zoomLookAndFeel = std::make_unique<ZoomSliderLookAndFeel>();
    zoomSlider.setRange (0.0, 1.0, 0.0);
    zoomSlider.setSliderStyle (Slider::LinearHorizontal);
    zoomSlider.setTextBoxStyle (Slider::NoTextBox, false, 0, 0);
    zoomSlider.addListener (this);
    // A skew above 1 gives the high zooms more of the track: its middle is about 0.71, not 0.5.
    zoomSlider.setSkewFactor (2.0);
    zoomSlider.setLookAndFeel (zoomLookAndFeel.get());

    zoomInButton = std::make_unique<ImageButton> ("zoomin");
    addAndMakeVisible (*zoomInButton);
    zoomInButton->addListener (this);
    setZoomImages (*zoomInButton, AEIcons::zoomIn);

    zoomOutButton = std::make_unique<ImageButton> ("zoomout");
    addAndMakeVisible (*zoomOutButton);
    zoomOutButton->addListener (this);
    setZoomImages (*zoomOutButton, AEIcons::zoomOut);

    addAndMakeVisible (scrollbar);
    scrollbar.setRangeLimits (viewStart, viewEnd);
    // With auto-hide the bar would vanish whenever the whole file is visible, as it is after each
    // setFile.
    scrollbar.setAutoHide (false);
    scrollbar.addListener (this);
}

AudioThumbnailComp::~AudioThumbnailComp()
{
    stopTimer();

    zoomInButton->removeListener (this);
    zoomOutButton->removeListener (this);
    zoomSlider.removeListener (this);
    scrollbar.removeListener (this);
    thumbnail.removeChangeListener (this);

    zoomOutButton.reset();
    zoomInButton.reset();

    // The slider must let go of its look and feel before that is deleted.
    zoomSlider.setLookAndFeel (nullptr);
    zoomLookAndFeel.reset();
}

void AudioThumbnailComp::setFile (const File& file)
{
    if (file.isDirectory())
        return;

    // Silent, because the setRange below already shows the whole file.
    zoomSlider.setValue (0.0, dontSendNotification);
    thumbnail.setSource (new FileInputSource (file));

    auto total = thumbnail.getTotalLength();

    // Written as a negation so that NaN also becomes 0.
    if (! (total > 0.0))
        total = 0.0;

    scrollbar.setRangeLimits (0.0, total);
    setRange (0.0, total);

    startTimer (timerIntervalMs);
}

void AudioThumbnailComp::setListener (AudioThumbnailListener* newListener)
{
    listener = newListener;
}

// At 0.5 a 60 s file shows 30 s; at 1.0 the limit of 0.99 leaves 0.6 s. The time at the middle of
// the view stays there unless the scroll bar corrects the range.
void AudioThumbnailComp::setZoomFactor (double amount)
{
    const auto total = thumbnail.getTotalLength();

    if (! (total > 0.0))
        return;

    const auto a = jlimit (0.0, 0.99, amount);
    const auto newLength = jmax (0.001, total * (1.0 - a));
    const auto centre = timeForX ((float) getWidth() / 2.0f);

    // Not limited to the file here: the scroll bar keeps its own range inside the file and
    // reports the corrected start back through scrollBarMoved.
    setRange (centre - newLength / 2.0, centre + newLength / 2.0);
}

void AudioThumbnailComp::setRange (double start, double end)
{
    viewStart = start;
    viewEnd = jmax (start, end);

    // The bar notifies only when its own range changes, so the echo through scrollBarMoved ends
    // after one pass.
    scrollbar.setCurrentRange (viewStart, viewEnd - viewStart);
    updateCursorPosition();
    repaint();
}

// Extrapolates outside the view: with 0 to 10 s over 200 pixels, x = -20 gives -1 s. Callers limit
// the result themselves.
double AudioThumbnailComp::timeForX (float x) const
{
    const auto w = getWidth();

    if (w <= 0)
        return viewStart;

    return (double) (x / (float) w) * (viewEnd - viewStart) + viewStart;
}

float AudioThumbnailComp::xForTime (double time) const
{
    const auto len = viewEnd - viewStart;

    // An empty range (no file, or a file without samples) has no place for any time: everything
    // maps to the left edge rather than to a division by zero.
    if (! (len > 0.0))
        return 0.0f;

    // For a view of 10 to 20 s and a width of 400, 15 s gives 200 and 5 s gives -200, which puts
    // the cursor out of sight.
    const auto x = (float) ((time - viewStart) / len) * (float) getWidth();
    return std::isfinite (x) ? x : 0.0f;
}

Rectangle<float> AudioThumbnailComp::getCursorArea() const
{
    return cursor.getRectangle().getBoundingBox();
}

void AudioThumbnailComp::updateCursorPosition()
{
    cursor.setVisible (true);

    // Half the width is taken off so that the cursor is centred on its time: x = 100 covers 99.25
    // to 100.75.
    const auto x = xForTime (transport.getCurrentPosition()) - cursorWidth / 2.0f;
    const auto height = (float) jmax (0, getHeight() - scrollbar.getHeight());
    const Parallelogram<float> area (Rectangle<float> (x, 0.0f, cursorWidth, height));

    if (cursor.getRectangle() != area)
        cursor.setRectangle (area);
}

void AudioThumbnailComp::updateCursorColour()
{
    cursor.setFill (FillType (Colour (AEColors::color55())));
}

// The cursor stores its fill, so a scheme change has to set it anew; paint looks its colours up on
// every call.
void AudioThumbnailComp::onEvent (const AEColorsChangedEvent&)
{
    updateCursorColour();
}

void AudioThumbnailComp::mouseDown (const MouseEvent& e)
{
    mouseDrag (e);
}

void AudioThumbnailComp::mouseDrag (const MouseEvent& e)
{
    // The cursor follows at the next tick; a stopped transport stays stopped.
    transport.setPosition (jmax (0.0, timeForX (e.position.x)));
}

void AudioThumbnailComp::mouseWheelMove (const MouseEvent&, const MouseWheelDetails& wheel)
{
    const auto total = thumbnail.getTotalLength();

    if (! (total > 0.0))
        return;

    const auto len = viewEnd - viewStart;
    // Scrolls by a tenth of the view per unit of deltaX: a 10 s view at 20 s with deltaX 0.5 moves
    // to 19.5 s. The inner jmax keeps the upper limit from going negative when the 1 ms minimum
    // view is longer than the file.
    const auto newStart = jlimit (0.0, jmax (0.0, total - len), viewStart - wheel.deltaX * len / 10.0);

    setRange (newStart, newStart + len);

    // Turning the wheel away from the user zooms out; the slider's notification does the zoom.
    if (wheel.deltaY != 0.0f)
        zoomSlider.setValue (zoomSlider.getValue() - wheel.deltaY, sendNotificationAsync);

    repaint();
}

void AudioThumbnailComp::paint (Graphics& g)
{
    const auto waveColour = AEColors::isDarkScheme() ? Colour (AEColors::textColor()) : Colour (0xff444444);

    if (thumbnail.getTotalLength() > 0.0)
    {
        // At a height of 120 the waveform spans y 4 to 101, just above the separator line at 104.
        auto area = getLocalBounds().withTrimmedBottom (scrollbar.getHeight() + 3);
        area = Rectangle<int> (area.getX() + 1, area.getY() + 4,
                               jmax (0, area.getWidth() - 4), jmax (0, area.getHeight() - 4));

        g.setColour (waveColour);
        thumbnail.drawChannels (g, area, viewStart, viewEnd, 1.0f);
    }

    const auto lineY = (float) (getHeight() - 16);
    g.setColour (Colour (AEColors::color16()));
    g.drawLine (0.0f, lineY, (float) getWidth(), lineY, 1.0f);
}

void AudioThumbnailComp::resized()
{
    const auto w = getWidth(), h = getHeight();

    // Placed first, since the zoom controls take their positions from it. At a width of 400 the
    // buttons start at 2 and 86, and the slider fills 21 to 82.
    scrollbar.setBounds (108, h - 16, w - 108, 16);

    const auto stripY = scrollbar.getY() + 2;
    zoomOutButton->setBounds (2, stripY, 19, 12);
    zoomInButton->setBounds (scrollbar.getX() - 22, stripY, 19, 12);
    zoomSlider.setBounds (zoomOutButton->getRight(), stripY,
                          zoomInButton->getX() - zoomOutButton->getWidth() - zoomOutButton->getX() - 4, 12);
}

// The thumbnail broadcasts as its background reading progresses, so the waveform fills in over
// several repaints.
void AudioThumbnailComp::changeListenerCallback (ChangeBroadcaster*)
{
    repaint();
}

void AudioThumbnailComp::scrollBarMoved (ScrollBar* bar, double newRangeStart)
{
    if (bar == &scrollbar)
        setRange (newRangeStart, newRangeStart + (viewEnd - viewStart));
}

void AudioThumbnailComp::buttonClicked (Button* button)
{
    double value;

    if (button == zoomInButton.get())
        value = zoomSlider.getValue() + 0.1;
    else if (button == zoomOutButton.get())
        value = zoomSlider.getValue() - 0.1;
    else
        return;

    // Limited here because setZoomFactor gets the value directly; the slider is then updated
    // silently so that the zoom is not applied twice.
    value = jmax (0.0, jmin (1.0, value));
    setZoomFactor (value);
    zoomSlider.setValue (value, dontSendNotification);
}

void AudioThumbnailComp::sliderValueChanged (Slider* slider)
{
    if (slider == &zoomSlider)
        setZoomFactor (zoomSlider.getValue());
}

void AudioThumbnailComp::timerCallback()
{
    updateCursorPosition();

    const auto playing = transport.isPlaying();

    // A start and stop between two ticks goes unnoticed. The new state is stored even without a
    // listener, so one set later hears only of the next change.
    if (playing != lastPlaying)
    {
        lastPlaying = playing;

        if (listener != nullptr)
            listener->playStateChanged (playing);
    }

    if (listener != nullptr)
        listener->positionChanged (transport.getCurrentPosition());
}

} // namespace juce
