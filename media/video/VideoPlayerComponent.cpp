/*
 * Links the transport bar and the video in a loop: a click or slider move becomes a request to the
 * video component, and the reports that come back through videoStateChanged and
 * videoPositionChanged set the buttons, time label and time slider. Reports move the slider
 * without notification, so they start no new seek. loadFile stores rate and duration before
 * anything is shown, since labels and slider fractions are worked out from them. The loaded flag
 * guards play and the frame steps, and resumeAfterDrag carries the playing state across a drag of
 * the time slider.
 */
#include "VideoPlayerComponent.h"
#include "AEColors.h"
#include "AETimecode.h"
#include "PreviewSettings.h"
#include "QKException.h"

namespace juce
{

VideoPlayerComponent::VideoPlayerComponent()
{
    videoComponent = std::make_unique<VideoComponent>();
    addAndMakeVisible (*videoComponent);
    videoComponent->setName ("videoComp");

    controls = std::make_unique<VideoControlsComponent>();
    addAndMakeVisible (*controls);
    controls->setName ("new component");

    errorLabel = std::make_unique<Label> ("error");
    addChildComponent (*errorLabel);
    errorLabel->setFont (Font (12.0f, Font::plain));
    errorLabel->setJustificationType (Justification::centred);
    errorLabel->setEditable (false, false, false);
    errorLabel->setInterceptsMouseClicks (false, false);
    errorLabel->setColour (Label::outlineColourId, Colours::transparentBlack);
    errorLabel->setVisible (false);

    videoComponent->setVisible (true);
    // From here on the back-end calls into this object, so the destructor has to take the pointer
    // back.
    videoComponent->setDelegate (this);

    loaded = false;
    resumeAfterDrag = false;
    frameRate = 0.0;

    applyVolume();

    for (auto* b : { controls->btnFirstFrame.get(), controls->btnPrevFrame.get(), controls->btnPlay.get(),
                     controls->btnStop.get(), controls->btnNextFrame.get(), controls->btnLastFrame.get(),
                     controls->btnMute.get(), controls->btnUnmute.get() })
        b->addListener (this);
    controls->timeSlider->addListener (this);
    controls->volumeSlider->addListener (this);

    controls->setPlaying (false);
    controls->setTransportEnabled (false);

    videoPlacement = RectanglePlacement::centred;
    // Calls resized, which needs all three children and the placement set above.
    setSize (600, 400);
    controls->setEnabled (false);

    // Taken once: the label does not follow later colour changes.
    errorLabel->setColour (Label::textColourId, Colour (AEColors::textColor()));
}

VideoPlayerComponent::~VideoPlayerComponent()
{
    // Playback stops while the children still exist. The delegate is then cleared before the video
    // component goes, so the back-end's teardown cannot report into a player that is partly
    // destroyed.
    unload();
    videoComponent->setDelegate (nullptr);
    videoComponent.reset();
    controls.reset();
    errorLabel.reset();
}

void VideoPlayerComponent::resized()
{
    // The video area ends one pixel above the bar. At height 400 it covers rows 0 to 348, row 349
    // stays free and the bar starts at 350.
    const auto videoArea = Rectangle<int> (0, 0, getWidth(), getHeight() - 51);

    // The video component keeps its own size at the player's origin; the back-end's component is
    // fitted into the area in these coordinates.
    videoComponent->setVideoBounds (videoArea, videoPlacement);
    errorLabel->setBounds (videoArea);
    controls->setBounds (0, getHeight() - 50, getWidth(), 50);
}

void VideoPlayerComponent::loadFile (const File& file, A_Time duration, double rate)
{
    const bool startPlaying = PreviewSettings::autoPlay;
    frameRate = rate;
    videoComponent->stopPlayback();

    // Outside the try below, so an exception for a bad host duration reaches the caller and does
    // not turn into the error label. It must also come before the labels are set, because
    // formatTime limits its result to this duration.
    durationSeconds = timeToSeconds (AETime (duration, frameRate));

    controls->timeSlider->setValue (0.0, dontSendNotification);
    setTimeLabel (0.0);
    controls->lblLength->setText (formatTime (durationSeconds, true), dontSendNotification);
    controls->setPlaying (false);

    try
    {
        loaded = videoComponent->loadVideo (file, frameRate);
    }
    catch (const QKException&)
    {
        // A frame rate of 0 ends up here, since load throws for it, and is shown like a file that
        // did not open.
        loaded = false;
    }

    if (! loaded)
    {
        // Disabling the bar as a whole blocks its children whatever their own flags say. The
        // length label keeps the duration of the file that failed.
        controls->setEnabled (false);
        errorLabel->setText ("Unsupported format", dontSendNotification);
        errorLabel->setVisible (true);
        videoComponent->setVisible (false);
        return;
    }

    controls->setEnabled (true);
    errorLabel->setVisible (false);
    videoComponent->setVisible (true);
    videoComponent->applyLoopSetting();
    // Asks for a position report, which brings the slider and the time label to the frame that is
    // shown.
    videoComponent->goToFirstFrame();

    // The load itself sends no state report, so the transport buttons are enabled by the report
    // that play or pause causes here.
    if (startPlaying)
    {
        videoComponent->play();
        controls->setPlaying (true);
    }
    else
    {
        videoComponent->pause();
        controls->setPlaying (false);
    }

    applyVolume();
    // Sends the video area to the back-end again now that the new file is open, even though this
    // component's own size may not have changed.
    resized();
}

void VideoPlayerComponent::unload()
{
    controls->setPlaying (false);
    controls->setTransportEnabled (false);
    // From now on play and the frame steps are ignored, though the file stays open in the
    // back-end.
    loaded = false;
    videoComponent->stopPlayback();
}

void VideoPlayerComponent::applyLoopSetting()
{
    if (videoComponent != nullptr)
        videoComponent->applyLoopSetting();
}

void VideoPlayerComponent::buttonClicked (Button* button)
{
    if (button == controls->btnPlay.get())
    {
        if (loaded)
        {
            // Also covers a click on play during a drag: releasing the slider then keeps playback
            // going. The stop button clears the flag for the opposite case.
            resumeAfterDrag = true;
            videoComponent->play();
            applyVolume();
        }
    }
    else if (button == controls->btnStop.get())
    {
        resumeAfterDrag = false;
        // The button pair is not switched here; that happens when the paused state is reported.
        videoComponent->pause();
    }
    else if (button == controls->btnFirstFrame.get())
    {
        if (loaded)
            videoComponent->goToFirstFrame();
    }
    else if (button == controls->btnPrevFrame.get())
    {
        if (loaded)
            videoComponent->previousFrame();
    }
    else if (button == controls->btnNextFrame.get())
    {
        if (loaded)
            videoComponent->nextFrame();
    }
    else if (button == controls->btnMute.get())
    {
        // Only the flag changes. The stored volume is kept, so unmuting brings back the earlier
        // level.
        PreviewSettings::soundMuted = true;
        applyVolume();
    }
    else if (button == controls->btnUnmute.get())
    {
        PreviewSettings::soundMuted = false;
        applyVolume();
    }
    // btnLastFrame lies outside the visible bar and does nothing.
}

void VideoPlayerComponent::sliderValueChanged (Slider* slider)
{
    if (slider == controls->volumeSlider.get())
    {
        // While muted, a move is stored but the back-end still gets 0; the new level is heard
        // after unmuting.
        PreviewSettings::soundVolume = (float) (slider->getValue() / 100.0);
        applyVolume();
    }
    else if (slider == controls->timeSlider.get())
    {
        // The seek lands on a whole frame and its report pulls the slider there. With 10 s at 25
        // fps, 0.5037 means 5.037 s, which is frame 125, so once the back-end reads back that
        // frame the slider goes to 0.5.
        videoComponent->setPosition (slider->getValue() * durationSeconds);
    }
}

void VideoPlayerComponent::sliderDragStarted (Slider* slider)
{
    if (slider == controls->timeSlider.get())
    {
        // Must be read before the pause, which would make the answer false. Pausing keeps position
        // reports of running playback from moving the thumb under the mouse.
        resumeAfterDrag = videoComponent->isPlaying();
        videoComponent->pause();
    }
}

void VideoPlayerComponent::sliderDragEnded (Slider* slider)
{
    if (slider == controls->timeSlider.get() && resumeAfterDrag)
        videoComponent->play();
}

void VideoPlayerComponent::applyVolume()
{
    videoComponent->setVolume (PreviewSettings::soundMuted ? 0.0f : PreviewSettings::soundVolume);

    // The slider's own notification writes the value back and applies it once more; the same
    // value then notifies no further.
    controls->volumeSlider->setValue ((double) (PreviewSettings::soundVolume * 100.0f), sendNotificationAsync);
    controls->updateMuteButtons();
}

String VideoPlayerComponent::formatTime (double seconds, bool nearestFrame) const
{
    // The upper limit is applied first and zero last, so even a negative duration gives 0. With a
    // duration of 10 s, 10.04 is shown as 10 and -1 as 0.
    seconds = jmin (seconds, durationSeconds);
    seconds = jmax (seconds, 0.0);
    return formatTimecodeAtRate (seconds, frameRate, nearestFrame);
}

void VideoPlayerComponent::setTimeLabel (double seconds)
{
    controls->lblTime->setText (formatTime (seconds, false), dontSendNotification);
}

void VideoPlayerComponent::videoStateChanged (int state)
{
    switch (state)
    {
        // The loaded flag is left alone; disabling the bar is what blocks the buttons in this
        // state.
        case stateNoVideo:
            controls->setTransportEnabled (false);
            controls->setPlaying (false);
            controls->setEnabled (false);
            videoComponent->setVisible (false);
            break;

        case stateLoaded:
            controls->setTransportEnabled (true);
            controls->setPlaying (false);
            controls->setEnabled (true);
            videoComponent->setVisible (true);
            break;

        case statePlaying:
            controls->setTransportEnabled (true);
            controls->setPlaying (true);
            controls->setEnabled (true);
            videoComponent->setVisible (true);
            break;

        case statePaused:
            controls->setTransportEnabled (true);
            controls->setPlaying (false);
            // Pausing moves the position onto a frame without a position report, so the label is
            // read again here.
            setTimeLabel (videoComponent->getCurrentTime());
            controls->setEnabled (true);
            videoComponent->setVisible (true);
            break;

        default:
            break;
    }
}

void VideoPlayerComponent::videoPositionChanged (double seconds)
{
    // A duration of 0 would make the division meaningless, so the slider then stays at the start.
    // Otherwise 2.5 s of 10 s gives 0.25.
    controls->timeSlider->setValue (durationSeconds > 0.0 ? seconds / durationSeconds : 0.0, dontSendNotification);
    setTimeLabel (seconds);
}

} // namespace juce
