/*
    Linux-only controls of the DirectShow stand-in, for tests: fault switches that make any call
    fail, a log of the calls made, counters of live objects, access to the graph most recently
    made, injection of graph events, and what the video renderers drew. The product never uses
    them.
*/
#pragma once

#include "dshow.h"
#include <string>
#include <vector>

namespace DirectShowStandIn
{
    /** Makes calls of the named point fail with `result`: the first `passCount` calls still pass,
        then `failCount` calls fail (-1: every later call). Points are named as in the log:
        "CoCreateInstance:FilterGraph", "CoCreateInstance:EnhancedVideoRenderer",
        "QueryInterface:IMediaControl" (any object asked for that interface),
        "IGraphBuilder::RenderFile", "IMFVideoDisplayControl::GetNativeVideoSize", ... */
    GLANCEWAY_DSHOW_API void setFault (const std::string& point, HRESULT result, int passCount = 0, int failCount = -1);
    GLANCEWAY_DSHOW_API void clearFaults();

    /** Every interface call of the stand-in's objects, in order, by point name. */
    GLANCEWAY_DSHOW_API std::vector<std::string> callLog();
    GLANCEWAY_DSHOW_API void clearCallLog();
    GLANCEWAY_DSHOW_API int callCount (const std::string& point);

    /** Objects of the stand-in (graphs, filters, pins, enumerators, controls) not yet released. */
    GLANCEWAY_DSHOW_API int liveObjectCount();

    /** The filter graph made last that is still alive, without a reference; null when none. */
    GLANCEWAY_DSHOW_API IUnknown* currentGraph();

    /** Names of the filters that were in the graph when its last RenderFile began. */
    GLANCEWAY_DSHOW_API std::vector<std::string> filtersAtLastRenderFile (IUnknown* graph);

    /** Queues a graph event as the graph's own threads do (any thread), posting the notify
        message when a window is set. */
    GLANCEWAY_DSHOW_API HRESULT queueEvent (IUnknown* graph, LONG code, LONG_PTR param1, LONG_PTR param2);

    /** What the renderer drawing into `window` showed last. */
    struct Presentation
    {
        bool   drawn = false;         // something was drawn into the window
        double frameTime = -1.0;      // presentation time of the frame drawn last, seconds
        int    drawCount = 0;         // pictures drawn into the window so far
        RECT   pictureRect {};        // where the picture went, letterboxed, in client coordinates
        uint32_t centrePixel = 0;     // 0xRRGGBB of the picture's centre as it was sent to the window
    };
    GLANCEWAY_DSHOW_API Presentation presentation (HWND window);

    /** How many times the video renderers' drawing threads have woken up so far, all renderers
        together. A renderer wakes for work only: a change of its window, picture or stream, a
        change of the graph's clock, a frame that falls due while running, or an X event of its
        window. */
    GLANCEWAY_DSHOW_API int rendererWakeCount();
}
