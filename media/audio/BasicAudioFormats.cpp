#include "BasicAudioFormats.h"

void registerBasicAudioFormats (juce::AudioFormatManager& formats)
{
    formats.registerBasicFormats();

   #if JUCE_WINDOWS && ! JUCE_USE_WINDOWS_MEDIA_FORMAT
    // JUCE leaves its Windows Media reader out of a MinGW build (it expects wmsdk.h);
    // WindowsMediaFormat_windows.cpp compiles it, and it comes after the formats above.
    formats.registerFormat (new juce::WindowsMediaAudioFormat(), false);
   #endif
}
