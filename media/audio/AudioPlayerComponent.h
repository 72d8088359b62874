#pragma once

#include "AudioControlsComp.h"
#include "AudioThumbnailComp.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace juce
{

/** Previews a footage item with sound and no moving video: plays its file through the shared
    audio device, shows its waveform above the transport bar, and shows "Unsupported format" when
    the file cannot be read.

    Owned by the content component, which loads, unloads and re-applies the loop setting. The
    player reads and writes the playback settings (volume, mute, autoplay, loop). Its first
    instance creates the process's shared audio device manager and its last one deletes it. The
    file is read ahead on the thread "audio file preview"; JUCE's device thread pulls the
    transport. Everything else runs on the message thread.
*/
class AudioPlayerComponent : public Component,
                             public Button::Listener,
                             public AudioThumbnailListener,
                             public Slider::Listener
{
public:
    AudioPlayerComponent();
    ~AudioPlayerComponent() override;

    /** Opens the file and prepares or, with autoplay on, starts playback; false (and "Unsupported
        format" shown) when it cannot be opened. The duration is the host's and only displayed.
    */
    bool loadFile (const File& file, double durationSeconds);
    /** Stops playback and drops the loaded file; the bar and the waveform are disabled. */
    void unloadFile();
    /** Sets looping of the loaded file; nothing without one. A file without samples never loops. */
    void setLooping (bool shouldLoop);

    bool hasFileLoaded() const noexcept                    { return readerSource != nullptr; }
    AudioTransportSource& getTransport() noexcept          { return transport; }
    AudioThumbnailComp& getWaveform() noexcept             { return *waveform; }
    AudioControlsComp& getControls() noexcept              { return *controls; }
    Label& getErrorLabel() noexcept                        { return *errorLabel; }
    AudioFormatManager& getFormatManager() noexcept        { return formatManager; }

    void paint (Graphics&) override;
    void resized() override;
    void buttonClicked (Button*) override;
    void playStateChanged (bool playing) override;
    void positionChanged (double seconds) override;
    void sliderValueChanged (Slider*) override;

private:
    bool loadIntoTransport (const File& file);
    /** Stops the transport, keeping its position, without waiting for a device that is not running. */
    void stopTransport();
    void dropSource();
    void applyVolume();
    void setTimeLabel (Label& label, double seconds);

    AudioDeviceManager* deviceManager = nullptr;
    AudioFormatManager formatManager;
    TimeSliceThread readAheadThread { "audio file preview" };
    AudioSourcePlayer sourcePlayer;
    AudioTransportSource transport;
    std::unique_ptr<AudioFormatReaderSource> readerSource;
    std::unique_ptr<AudioThumbnailComp> waveform;
    std::unique_ptr<Label> errorLabel;
    double durationSeconds = 0.0;
    std::unique_ptr<AudioControlsComp> controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPlayerComponent)
};

} // namespace juce
