#pragma once

#include "AudioThumbnailListener.h"
#include "QKEvent.h"

#include <juce_audio_utils/juce_audio_utils.h>

class ZoomSliderLookAndFeel;

namespace juce
{

/** The audio player's waveform view: the loaded file's waveform over the visible stretch of time,
    the play cursor, and along the bottom edge the zoom-out button, the zoom slider, the zoom-in
    button and the horizontal scroll bar.

    A click or drag in the waveform seeks the player's transport; the wheel scrolls and zooms. A
    25 ms timer, running from the first setFile on, keeps the cursor on the playback position and
    reports playing state and position to the listener. The waveform is read on JUCE's "thumb
    cache" thread. Made and owned by AudioPlayerComponent, whose transport and format manager
    outlive it. Message thread only.
*/
class AudioThumbnailComp : public Component,
                           public ChangeListener,
                           public ScrollBar::Listener,
                           public Button::Listener,
                           public Slider::Listener,
                           public Timer,
                           public QKStaticEventListener<AEColorsChangedEvent>
{
public:
    AudioThumbnailComp (AudioFormatManager& formatManager, AudioTransportSource& transport);
    ~AudioThumbnailComp() override;

    /** Shows the whole of the file's waveform and starts the timer; a folder is ignored. An empty
        File shows nothing (the player's failed load).
    */
    void setFile (const File& file);
    void setListener (AudioThumbnailListener* newListener);

    /** Zooms around the middle of the view: 0 shows the whole file, 0.99 a hundredth of it
        (never less than 1 ms).
    */
    void setZoomFactor (double amount);
    /** Makes [start, end] the visible range (end below start counts as start). */
    void setRange (double start, double end);
    /** Puts the cursor on the transport's position. */
    void updateCursorPosition();
    void updateCursorColour();

    /** The mapping between view x and file time over the visible range. */
    double timeForX (float x) const;
    float xForTime (double time) const;

    Range<double> getVisibleRange() const noexcept    { return { viewStart, viewEnd }; }
    Rectangle<float> getCursorArea() const;
    AudioThumbnail& getThumbnail() noexcept           { return thumbnail; }
    Slider& getZoomSlider() noexcept                  { return zoomSlider; }
    ScrollBar& getScrollBar() noexcept                { return scrollbar; }
    Button& getZoomInButton() noexcept                { return *zoomInButton; }
    Button& getZoomOutButton() noexcept               { return *zoomOutButton; }

    void mouseDown (const MouseEvent&) override;
    void mouseDrag (const MouseEvent&) override;
    void mouseWheelMove (const MouseEvent&, const MouseWheelDetails&) override;
    void paint (Graphics&) override;
    void resized() override;

    void changeListenerCallback (ChangeBroadcaster*) override;
    void scrollBarMoved (ScrollBar*, double newRangeStart) override;
    void buttonClicked (Button*) override;
    void sliderValueChanged (Slider*) override;
    void timerCallback() override;
    void onEvent (const AEColorsChangedEvent&) override;

private:
    AudioTransportSource& transport;
    ScrollBar scrollbar { false };
    Slider zoomSlider;
    AudioThumbnailListener* listener = nullptr;
    AudioThumbnailCache cache { 5 };
    AudioThumbnail thumbnail;
    double viewStart = 0.0, viewEnd = 0.0;
    DrawableRectangle cursor;
    std::unique_ptr<ZoomSliderLookAndFeel> zoomLookAndFeel;
    std::unique_ptr<ImageButton> zoomInButton, zoomOutButton;
    bool lastPlaying = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioThumbnailComp)
};

} // namespace juce
