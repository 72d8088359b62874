#include "AudioPlayerComponent.h"

#include "AEColors.h"
#include "AETimecode.h"
#include "BasicAudioFormats.h"
#include "PreviewSettings.h"
#include "SharedAudioDeviceManager.h"

namespace juce
{

namespace
{
    // Samples read ahead of the playback position on "audio file preview", so the device thread
    // never waits for the disk.
    constexpr int readAheadSamples = 32768;
    // Audio items have no frame rate of their own; their timecodes count 30 frames a second.
    constexpr double timecodeFrameRate = 30.0;
}

AudioPlayerComponent::AudioPlayerComponent()
{
    deviceManager = &retainSharedAudioDeviceManager();

    errorLabel = std::make_unique<Label> ("error", "NONE");
    addAndMakeVisible (*errorLabel);
    errorLabel->setFont (Font (12.0f, Font::plain));
    errorLabel->setJustificationType (Justification::centred);
    errorLabel->setEditable (false, false, false);
    // Taken once: the error text does not follow later host colour changes.
    errorLabel->setColour (Label::textColourId, Colour (AEColors::textColor()));
    errorLabel->setColour (Label::outlineColourId, Colour (0x00000000));
    errorLabel->setColour (Label::textWhenEditingColourId, Colour (0xff000000));
    errorLabel->setColour (Label::backgroundWhenEditingColourId, Colour (0x00000000));
    errorLabel->setInterceptsMouseClicks (false, false);
    errorLabel->setVisible (false);

    controls = std::make_unique<AudioControlsComp>();
    addAndMakeVisible (*controls);
    controls->setName ("controls component");

    waveform = std::make_unique<AudioThumbnailComp> (formatManager, transport);
    addAndMakeVisible (*waveform);

    registerBasicAudioFormats (formatManager);
    readAheadThread.startThread (Thread::Priority::low);
    waveform->setListener (this);

    deviceManager->addAudioCallback (&sourcePlayer);
    sourcePlayer.setSource (&transport);

    setSize (600, 400);

    controls->getVolumeSlider().addListener (this);
    controls->getFirstFrameButton().addListener (this);
    controls->getPlayButton().addListener (this);
    controls->getStopButton().addListener (this);
    controls->getMuteButton().addListener (this);
    controls->getUnmuteButton().addListener (this);

    setTimeLabel (controls->getLengthLabel(), 0.0);
    setTimeLabel (controls->getTimeLabel(), 0.0);
    applyVolume();
}

AudioPlayerComponent::~AudioPlayerComponent()
{
    transport.setSource (nullptr);
    sourcePlayer.setSource (nullptr);

    deviceManager->removeAudioCallback (&sourcePlayer);
    deviceManager = nullptr;
    releaseSharedAudioDeviceManager();

    controls.reset();
    errorLabel.reset();
    waveform.reset();
    readerSource.reset();
}

bool AudioPlayerComponent::loadFile (const File& file, double newDurationSeconds)
{
    const auto shouldPlay = PreviewSettings::autoPlay;
    applyVolume();

    if (file.exists())
    {
        durationSeconds = newDurationSeconds;

        if (loadIntoTransport (file))
        {
            transport.setPosition (0.0);
            setLooping (PreviewSettings::loopPlayback);

            if (shouldPlay)
                transport.start();

            controls->setPlaying (shouldPlay);
            errorLabel->setVisible (false);
            controls->setEnabled (true);
            waveform->setEnabled (true);
            return true;
        }
    }

    unloadFile();
    errorLabel->setText ("Unsupported format", dontSendNotification);
    errorLabel->setVisible (true);
    return false;
}

void AudioPlayerComponent::unloadFile()
{
    dropSource();
    controls->setEnabled (false);
    waveform->setEnabled (false);
}

void AudioPlayerComponent::setLooping (bool shouldLoop)
{
    if (readerSource == nullptr)
        return;

    // A file with a header but no samples has nothing to repeat, and JUCE's reader source would
    // divide its position by that length of zero: such a file plays once, to its immediate end.
    const auto hasSamples = readerSource->getTotalLength() > 0;
    readerSource->setLooping (shouldLoop && hasSamples);
}

bool AudioPlayerComponent::loadIntoTransport (const File& file)
{
    setTimeLabel (controls->getLengthLabel(), 0.0);
    setTimeLabel (controls->getTimeLabel(), 0.0);
    dropSource();

    // The registered formats are tried in order; a format that claims the file but cannot make
    // a reader from it (a broken header) lets the next one try.
    if (auto* reader = formatManager.createReaderFor (file))
    {
        const auto rate = reader->sampleRate;
        readerSource = std::make_unique<AudioFormatReaderSource> (reader, true);
        transport.setSource (readerSource.get(), readAheadSamples, &readAheadThread, rate);
        setTimeLabel (controls->getLengthLabel(), durationSeconds);
        waveform->setFile (file);
        return true;
    }

    waveform->setFile (File());
    return false;
}

void AudioPlayerComponent::stopTransport()
{
    if (! transport.isPlaying())
        return;

    // With a running device, JUCE's stop waits for its next block, which fades the sound out.
    if (auto* device = deviceManager->getCurrentAudioDevice(); device != nullptr && device->isPlaying())
    {
        transport.stop();
        return;
    }

    // Without one that block never comes and JUCE's stop would hold the interface for a second.
    // Nothing is pulling the sound, so there is nothing to fade: attaching the same source again
    // ends playback at once, and the position is put back.
    const auto position = transport.getNextReadPosition();
    const auto rate = readerSource->getAudioFormatReader()->sampleRate;
    transport.setSource (readerSource.get(), readAheadSamples, &readAheadThread, rate);
    transport.setNextReadPosition (position);
    transport.sendChangeMessage();
}

void AudioPlayerComponent::dropSource()
{
    stopTransport();
    transport.setSource (nullptr);
    readerSource.reset();
}

void AudioPlayerComponent::applyVolume()
{
    // The slider's asynchronous notification writes the same value back once; that pass
    // changes nothing.
    controls->getVolumeSlider().setValue (PreviewSettings::soundVolume * 100.0f, sendNotificationAsync);

    controls->getMuteButton().setVisible (! PreviewSettings::soundMuted);
    controls->getUnmuteButton().setVisible (PreviewSettings::soundMuted);

    transport.setGain (PreviewSettings::soundMuted ? 0.0f : PreviewSettings::soundVolume);
}

void AudioPlayerComponent::setTimeLabel (Label& label, double seconds)
{
    label.setText (formatTimecode (seconds, timecodeFrameRate, false, true), dontSendNotification);
}

void AudioPlayerComponent::paint (Graphics& g)
{
    const auto lineY = (float) (getHeight() - 28);
    g.setColour (Colour (AEColors::color11()));
    g.drawLine (0.0f, lineY, (float) getWidth(), lineY, 1.0f);
}

void AudioPlayerComponent::resized()
{
    controls->setBounds (0, getHeight() - 28, getWidth(), 28);
    waveform->setBounds (0, 0, getWidth(), getHeight() - 29);
    errorLabel->setBounds (waveform->getBounds());
}

void AudioPlayerComponent::buttonClicked (Button* button)
{
    if (button == &controls->getPlayButton())
    {
        transport.start();
        controls->setPlaying (true);
    }
    else if (button == &controls->getFirstFrameButton())
    {
        transport.setPosition (0.0);
    }
    else if (button == &controls->getMuteButton())
    {
        PreviewSettings::soundMuted = true;
        applyVolume();
    }
    else if (button == &controls->getUnmuteButton())
    {
        PreviewSettings::soundMuted = false;
        applyVolume();
    }
    else if (button == &controls->getStopButton())
    {
        stopTransport();
        controls->setPlaying (false);
    }
}

void AudioPlayerComponent::sliderValueChanged (Slider* slider)
{
    if (slider != &controls->getVolumeSlider())
        return;

    PreviewSettings::soundVolume = (float) (slider->getValue() / 100.0);
    applyVolume();
}

void AudioPlayerComponent::playStateChanged (bool playing)
{
    // A transport that stopped by itself at the end of a file goes back to the start. Without an
    // attached file there is no stream to ask about (JUCE's transport would read through a null
    // source).
    if (readerSource != nullptr && transport.hasStreamFinished())
        transport.setPosition (0.0);

    controls->setPlaying (playing);
}

void AudioPlayerComponent::positionChanged (double seconds)
{
    // A file so short that it ended between two ticks was never seen playing, so no change of
    // state is reported for it; without this the bar would go on showing stop at its end.
    if (readerSource != nullptr && ! transport.isPlaying() && transport.hasStreamFinished())
    {
        transport.setPosition (0.0);
        controls->setPlaying (false);
        seconds = 0.0;
    }

    setTimeLabel (controls->getTimeLabel(), seconds);
}

} // namespace juce
