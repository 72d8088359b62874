// The stand-in Enhanced Video Renderer: a filter with one input pin that the graph connects to
// the movie's video stream, and a presenter thread that draws the frame of the graph's position
// into the video window over its own X connection.
#pragma once

#include "GraphClock.h"
#include "MediaSource.h"
#include "Pins.h"

#include <memory>

namespace dsi
{
    // The graph's private way to hand a video stream and its timeline to a renderer.
    GLANCEWAY_GUID (IID_IStandInVideoSink, 0x6F1C2A0E, 0x51B4, 0x4C77, 0x9E, 0x0D, 0x3A, 0x8B, 0x42, 0x11, 0xC5, 0x7E);

    class IStandInVideoSink : public IUnknown
    {
    public:
        virtual StandInPin& inputPin() = 0;
        virtual void connectStream (std::shared_ptr<MediaSource> source, std::shared_ptr<GraphClock> clock) = 0;
        virtual void disconnectStream() = 0;

    protected:
        ~IStandInVideoSink() = default;
    };

    HRESULT createEnhancedVideoRenderer (REFIID riid, void** ppv);

    DirectShowStandIn::Presentation presentationOf (HWND window);
    int rendererWakeCount();
}
