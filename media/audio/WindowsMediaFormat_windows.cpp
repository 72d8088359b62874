/*  JUCE's Windows Media reader (juce::WindowsMediaAudioFormat), which JUCE's own audio formats
    module leaves out of a MinGW build. It needs JUCE's Windows headers and COM helpers, which a
    translation unit only gets when it asks for them before the module header, and the Windows
    Media interfaces of MinGW-w64's headers. Nothing else belongs in this file.
*/
#define JUCE_CORE_INCLUDE_COM_SMART_PTR 1
#define JUCE_CORE_INCLUDE_NATIVE_HEADERS 1
#include <juce_audio_formats/juce_audio_formats.h>

#if JUCE_WINDOWS && ! JUCE_USE_WINDOWS_MEDIA_FORMAT

#include <wmsdkidl.h>
#include <nserror.h>

#include <juce_audio_formats/codecs/juce_WindowsMediaAudioFormat.cpp>

#endif
