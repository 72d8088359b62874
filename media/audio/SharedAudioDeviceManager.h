#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

/*  The sound device of the process: one juce::AudioDeviceManager shared by every audio player.

    The first audio player made creates and initialises it (the default output device with two
    channels, no input: the players never record, so no microphone is opened), the last one
    destroyed deletes it; a manager still left when the module is unloaded goes with the module's
    static data. Null while no player exists. Message thread only.
*/
extern std::unique_ptr<juce::AudioDeviceManager> sharedAudioDeviceManager;

/** For an audio player's constructor: the shared manager, made and initialised when there is none.
    A device that cannot be opened is no error: the manager then has no current device, and the
    players work without sound.
*/
juce::AudioDeviceManager& retainSharedAudioDeviceManager();

/** For an audio player's destructor: deletes the shared manager when the last player goes. */
void releaseSharedAudioDeviceManager();
