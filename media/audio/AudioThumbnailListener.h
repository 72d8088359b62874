#pragma once

namespace juce
{

/** What the waveform view reports to its owner, the audio player, from its 25 ms timer. */
class AudioThumbnailListener
{
public:
    virtual ~AudioThumbnailListener() = default;

    /** The transport's playing state differs from the one seen at the previous tick. */
    virtual void playStateChanged (bool playing) = 0;

    /** The transport's current position, once per tick. */
    virtual void positionChanged (double seconds) = 0;
};

} // namespace juce
