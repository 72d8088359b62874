#include "QKDirectShowHelpers.h"
#include "PrivateDemuxFilterLoader.h"

namespace QKDirectShowHelpers
{
    HRESULT EVR::create (IGraphBuilder* graph, QKComPtr<IBaseFilter>& rendererFilter, HWND window)
    {
        rendererFilter.release();

        if (graph == nullptr)
            return E_POINTER;

        HRESULT hr = CoCreateInstance (CLSID_EnhancedVideoRenderer, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IBaseFilter, rendererFilter.out());
        if (FAILED (hr))
            return hr;
        if (rendererFilter == nullptr)
            return E_POINTER;

        hr = graph->AddFilter (rendererFilter, L"EVR");
        if (FAILED (hr))
            return hr;

        // Whatever becomes of the private filter, the renderer is made.
        PrivateDemuxFilterLoader::getInstance().addToGraph (graph, hr);

        QKComPtr<IMFGetService> service;
        hr = rendererFilter.queryInterface (IID_IMFGetService, service);
        if (FAILED (hr))
            return hr;

        hr = service->GetService (MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl, videoDisplayControl.out());
        if (FAILED (hr))
            return hr;
        if (videoDisplayControl == nullptr)
            return E_NOINTERFACE;

        hr = videoDisplayControl->SetVideoWindow (window);
        if (FAILED (hr))
            return hr;

        return videoDisplayControl->SetAspectRatioMode (MFVideoARMode_PreservePicture);
    }

    void EVR::setVideoWindow (HWND window)
    {
        if (videoDisplayControl != nullptr)
            videoDisplayControl->SetVideoWindow (window);
    }

    void EVR::setVideoPosition (HWND window, int, int)
    {
        if (videoDisplayControl == nullptr)
            return;

        // The whole picture into the whole client area; the renderer letterboxes it.
        MFVideoNormalizedRect source { 0.0f, 0.0f, 1.0f, 1.0f };
        RECT destination {};
        GetClientRect (window, &destination);
        videoDisplayControl->SetVideoPosition (&source, &destination);
    }

    void EVR::repaintVideo (HWND, HDC)
    {
        if (videoDisplayControl != nullptr)
            videoDisplayControl->RepaintVideo();
    }

    void EVR::displayModeChanged() {}

    HRESULT EVR::getVideoSize (int& width, int& height)
    {
        if (videoDisplayControl == nullptr)
            return E_POINTER;

        SIZE size {};
        const HRESULT hr = videoDisplayControl->GetNativeVideoSize (&size, nullptr);
        width = (int) size.cx;
        height = (int) size.cy;
        return hr;
    }
}
