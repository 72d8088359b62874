#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Registers the formats a sound item is read with, in the order they are tried: WAV (the
    default), AIFF, FLAC, Ogg-Vorbis and, on Windows, Windows Media (MP3, WMA and the other
    formats the system's Windows Media components decode).
*/
void registerBasicAudioFormats (juce::AudioFormatManager& formats);
