/*
 * Puts a video renderer filter into a DirectShow graph and then steers where and when it draws in
 * the caller's window. The context calls create() before RenderFile, so the graph finds this
 * renderer already present and connects the movie's video to it instead of picking one that opens
 * its own window. On success create() leaves a control interface in the object, and the later
 * calls for window, position, repaint and size go through it. Until that interface is there, those
 * calls do nothing, or return E_POINTER where they have a result.
 */
#include "QKDirectShowHelpers.h"
#include "PrivateDemuxFilterLoader.h"

namespace QKDirectShowHelpers
{
    namespace
    {
        /** Makes a renderer filter of the class into `rendererFilter` (cleared first) and adds it to
            the graph under the name; the result is that of AddFilter, or the first failure. */
        HRESULT addRendererFilter (IGraphBuilder* graph, REFCLSID classId, const wchar_t* name,
                                   QKComPtr<IBaseFilter>& rendererFilter)
        {
            // Cleared ahead of the checks, so that an early failure cannot leave the caller
            // holding a filter from an earlier graph.
            rendererFilter.release();

            if (graph == nullptr)
                return E_POINTER;

            const HRESULT hr = CoCreateInstance (classId, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, rendererFilter.out());
            if (FAILED (hr))
                return hr;
            if (rendererFilter == nullptr)
                return E_POINTER;

            // When AddFilter fails, the caller still holds the filter; the context drops it in
            // release().
            return graph->AddFilter (rendererFilter, name);
        }
    }

    HRESULT EVR::create (IGraphBuilder* graph, QKComPtr<IBaseFilter>& rendererFilter, HWND window)
    {
        HRESULT hr = addRendererFilter (graph, CLSID_EnhancedVideoRenderer, L"EVR", rendererFilter);
        if (FAILED (hr))
            return hr;

        // Whatever becomes of the private filter, the renderer is made.
        PrivateDemuxFilterLoader::getInstance().addToGraph (graph, hr);

        QKComPtr<IMFGetService> service;
        hr = rendererFilter.queryInterface (IID_IMFGetService, service);
        if (FAILED (hr))
            return hr;

        // The display control is a service of the renderer, so it is asked for through
        // IMFGetService rather than by a direct query on the filter.
        hr = service->GetService (MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl, videoDisplayControl.out());
        if (FAILED (hr))
            return hr;
        if (videoDisplayControl == nullptr)
            return E_NOINTERFACE;

        hr = videoDisplayControl->SetVideoWindow (window);
        if (FAILED (hr))
            return hr;

        // This result counts: a failure here makes the whole load fail.
        return videoDisplayControl->SetAspectRatioMode (MFVideoARMode_PreservePicture);
    }

    // After a peer change the context passes the handle of the new window here, so the graph and
    // its connections outlive the old window.
    void EVR::setVideoWindow (HWND window)
    {
        if (videoDisplayControl != nullptr)
            videoDisplayControl->SetVideoWindow (window);
    }

    // The picture size is not needed, as the source is given in fractions: a 640x360 movie in an
    // 800x600 client area gets the destination 0, 0, 800, 600 and appears as 800x450 with bars of
    // 75 pixels above and below.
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

    // Without a control the outputs stay untouched; otherwise both are written even if the query
    // fails, so the result must be checked before they are used.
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

   #if QK_DIRECTSHOW_HAS_VMR7
    //==============================================================================
    HRESULT VMR7::create (IGraphBuilder* graph, QKComPtr<IBaseFilter>& rendererFilter, HWND window)
    {
        HRESULT hr = addRendererFilter (graph, CLSID_VideoMixingRenderer, L"VMR-7", rendererFilter);
        if (FAILED (hr))
            return hr;

        // Windowless: the renderer draws into our window instead of opening one of its own.
        QKComPtr<IVMRFilterConfig> config;
        hr = rendererFilter.queryInterface (IID_IVMRFilterConfig, config);
        if (FAILED (hr))
            return hr;

        // The mode has to be set before the filter's pins are connected, and the windowless
        // control queried next is available only in this mode.
        hr = config->SetRenderingMode (VMRMode_Windowless);
        if (FAILED (hr))
            return hr;

        hr = rendererFilter.queryInterface (IID_IVMRWindowlessControl, windowlessControl);
        if (FAILED (hr))
            return hr;

        hr = windowlessControl->SetVideoClippingWindow (window);
        if (FAILED (hr))
            return hr;

        // Letterboxing is a nicety: a renderer without it still draws the whole picture.
        windowlessControl->SetAspectRatioMode (VMR_ARMODE_LETTER_BOX);
        return S_OK;
    }

    void VMR7::setVideoWindow (HWND window)
    {
        if (windowlessControl != nullptr)
            windowlessControl->SetVideoClippingWindow (window);
    }

    void VMR7::setVideoPosition (HWND window, int videoWidth, int videoHeight)
    {
        if (windowlessControl == nullptr)
            return;

        // The VMR-7 takes its source rectangle in pixels of the picture.
        RECT source { 0, 0, videoWidth, videoHeight };
        RECT destination {};
        GetClientRect (window, &destination);
        windowlessControl->SetVideoPosition (&source, &destination);
    }

    void VMR7::repaintVideo (HWND window, HDC dc)
    {
        if (windowlessControl != nullptr)
            windowlessControl->RepaintVideo (window, dc);
    }

    void VMR7::displayModeChanged()
    {
        if (windowlessControl != nullptr)
            windowlessControl->DisplayModeChanged();
    }

    HRESULT VMR7::getVideoSize (int& width, int& height)
    {
        if (windowlessControl == nullptr)
            return E_POINTER;

        LONG w = 0, h = 0;
        const HRESULT hr = windowlessControl->GetNativeVideoSize (&w, &h, nullptr, nullptr);
        width = (int) w;
        height = (int) h;
        return hr;
    }
   #endif
}
