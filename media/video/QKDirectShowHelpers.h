#pragma once

#include "QKComPtr.h"

#include <juce_core/juce_core.h>

namespace QKDirectShowHelpers
{
    /** What the DirectShow context needs of a video renderer: it puts its renderer filter into
        the graph, then draws the picture into the native window. Owned by the context, one per
        graph, deleted when the graph is released.
    */
    class VideoRenderer
    {
    public:
        virtual ~VideoRenderer() = default;

        /** Makes the renderer filter and adds it to the graph; `rendererFilter` receives it. */
        virtual HRESULT create (IGraphBuilder* graph, QKComPtr<IBaseFilter>& rendererFilter, HWND window) = 0;
        /** The window the picture is drawn in; null detaches the renderer from its window. */
        virtual void setVideoWindow (HWND window) = 0;
        virtual void setVideoPosition (HWND window, int videoWidth, int videoHeight) = 0;
        virtual void repaintVideo (HWND window, HDC dc) = 0;
        virtual void displayModeChanged() = 0;
        virtual HRESULT getVideoSize (int& width, int& height) = 0;
    };

    /** The Enhanced Video Renderer, driven through its video display control. The picture
        always fills the window's client area, letterboxed to keep its aspect ratio. Adding it to
        a graph also adds the private demultiplexer filter, when that module is at hand.
    */
    class EVR : public VideoRenderer
    {
    public:
        EVR() = default;
        ~EVR() override = default;

        HRESULT create (IGraphBuilder* graph, QKComPtr<IBaseFilter>& rendererFilter, HWND window) override;
        void setVideoWindow (HWND window) override;
        void setVideoPosition (HWND window, int videoWidth, int videoHeight) override;
        void repaintVideo (HWND window, HDC dc) override;
        void displayModeChanged() override;
        HRESULT getVideoSize (int& width, int& height) override;

    private:
        QKComPtr<IMFVideoDisplayControl> videoDisplayControl;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EVR)
    };

   #if QK_DIRECTSHOW_HAS_VMR7
    /** The Video Mixing Renderer 7 in windowless mode, driven through its windowless control: the
        older renderer, kept beside the EVR. The context never selects it.
    */
    class VMR7 : public VideoRenderer
    {
    public:
        VMR7() = default;
        ~VMR7() override = default;

        HRESULT create (IGraphBuilder* graph, QKComPtr<IBaseFilter>& rendererFilter, HWND window) override;
        void setVideoWindow (HWND window) override;
        void setVideoPosition (HWND window, int videoWidth, int videoHeight) override;
        void repaintVideo (HWND window, HDC dc) override;
        void displayModeChanged() override;
        HRESULT getVideoSize (int& width, int& height) override;

    private:
        QKComPtr<IVMRWindowlessControl> windowlessControl;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VMR7)
    };
   #endif
}
