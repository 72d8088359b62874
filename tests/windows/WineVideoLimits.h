#pragma once

// What the Windows video tests need of DirectShow, the Enhanced Video Renderer and Direct3D in
// this process's environment, each found by trying it (never by the Wine version): every check
// answers an empty text when the environment can do it, else what was seen instead, for the
// tests' skip messages. Checks run on the message thread, inside CoInitialize; their answers are
// kept for the rest of the process.
#include <juce_core/juce_core.h>

#include <string>

namespace WindowsTest
{
    /** The renderer cannot make its video display control (it needs a Direct3D 9 device). */
    std::string rendererHasNoDisplayControl();

    /** Whether a movie's graph survives the renderer's first picture and the release of the
        graph, tried in a separate process (the renderer probe) because a renderer that fails
        there ends its process. */
    std::string rendererEndsItsProcessWith (const juce::File& movie);

    /** Direct3D pictures presented into a child window do not show on the screen. */
    std::string childWindowsHideDirect3D();

    /** A running graph that raised EC_COMPLETE and was then seeked back to its start still reads
        its stop position as the current one. */
    std::string graphKeepsItsEndPositionAfterASeek (const juce::File& movie);
}
