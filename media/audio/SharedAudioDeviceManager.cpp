#include "SharedAudioDeviceManager.h"

std::unique_ptr<juce::AudioDeviceManager> sharedAudioDeviceManager;

namespace
{
    // The panel makes one player at a time, but nothing breaks if there are more: the manager
    // stays until the last of them has removed its callback from it.
    int numPlayersUsingManager = 0;
}

juce::AudioDeviceManager& retainSharedAudioDeviceManager()
{
    if (sharedAudioDeviceManager == nullptr)
    {
        sharedAudioDeviceManager = std::make_unique<juce::AudioDeviceManager>();

        // The error text is deliberately dropped: without a device the player still shows and
        // seeks its file, it is only silent.
        sharedAudioDeviceManager->initialise (0, 2, nullptr, true);
    }

    ++numPlayersUsingManager;
    return *sharedAudioDeviceManager;
}

void releaseSharedAudioDeviceManager()
{
    if (numPlayersUsingManager > 0)
        --numPlayersUsingManager;

    if (numPlayersUsingManager == 0)
        sharedAudioDeviceManager.reset();
}
