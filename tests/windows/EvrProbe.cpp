// A separate process that tries what the video tests need of a movie through the Enhanced Video
// Renderer, so that a renderer which ends its process cannot end the test program: it builds a
// graph for the movie given with the renderer on a child window (as the video back-end does),
// pauses it until the renderer has presented a picture, and releases the graph. Each step it
// reaches is one line on the standard output:
//   built <subtype> <width> x <height> <top-down|bottom-up>   the renderer's input
//   picture                                                   the renderer presented one
//   released                                                  the graph is gone
// Exit code 0 when all went well, 2 when a step failed (its HRESULT is printed), and the code of
// the exception that ended the process otherwise.
#include "DirectShowInterface.h"

#include <cstdio>

namespace
{
    LONG WINAPI endWithExceptionCode (EXCEPTION_POINTERS* info)
    {
        std::fflush (stdout);
        ExitProcess ((UINT) info->ExceptionRecord->ExceptionCode);
    }

    int failed (const char* step, HRESULT hr)
    {
        std::printf ("failed %s 0x%08lx\n", step, (unsigned long) hr);
        return 2;
    }

    void dispatchFor (DWORD milliseconds)
    {
        const DWORD end = GetTickCount() + milliseconds;
        while ((LONG) (end - GetTickCount()) > 0)
        {
            MSG message;
            while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW (&message);
            Sleep (10);
        }
    }

    /** The media type on the renderer's input pin, as one line. */
    void printInput (IBaseFilter* renderer)
    {
        IEnumPins* pins = nullptr;
        IPin* pin = nullptr;
        AM_MEDIA_TYPE mt {};
        if (FAILED (renderer->EnumPins (&pins)))
            return;
        if (pins->Next (1, &pin, nullptr) == S_OK && pin->ConnectionMediaType (&mt) == S_OK)
        {
            const char* subtype = mt.subtype == MEDIASUBTYPE_RGB32 ? "RGB32" : "other";
            if (mt.formattype == FORMAT_VideoInfo && mt.cbFormat >= sizeof (VIDEOINFOHEADER))
            {
                const auto& bitmap = ((const VIDEOINFOHEADER*) mt.pbFormat)->bmiHeader;
                std::printf ("built %s %ld x %ld %s\n", subtype, bitmap.biWidth, std::labs (bitmap.biHeight),
                             bitmap.biHeight < 0 ? "top-down" : "bottom-up");
            }
            else
            {
                std::printf ("built %s\n", subtype);
            }
            CoTaskMemFree (mt.pbFormat);
        }
        if (pin != nullptr)
            pin->Release();
        pins->Release();
        std::fflush (stdout);
    }
}

int wmain (int argc, wchar_t** argv)
{
    if (argc != 2)
        return 64;

    SetErrorMode (SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter (endWithExceptionCode);
    CoInitialize (nullptr);

    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW (nullptr);
    windowClass.lpszClassName = L"GlancewayEvrProbe";
    RegisterClassW (&windowClass);
    HWND top = CreateWindowW (windowClass.lpszClassName, L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400, 300,
                              nullptr, nullptr, windowClass.hInstance, nullptr);
    HWND video = CreateWindowW (windowClass.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 10, 10, 320, 240,
                                top, nullptr, windowClass.hInstance, nullptr);

    IGraphBuilder* graph = nullptr;
    IMediaControl* control = nullptr;
    IBaseFilter* renderer = nullptr;
    IMFGetService* service = nullptr;
    IMFVideoDisplayControl* display = nullptr;

    HRESULT hr = CoCreateInstance (CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, (void**) &graph);
    if (FAILED (hr))
        return failed ("graph", hr);
    graph->QueryInterface (IID_IMediaControl, (void**) &control);

    hr = CoCreateInstance (CLSID_EnhancedVideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, (void**) &renderer);
    if (SUCCEEDED (hr))
        hr = graph->AddFilter (renderer, L"EVR");
    if (SUCCEEDED (hr))
        hr = renderer->QueryInterface (IID_IMFGetService, (void**) &service);
    if (SUCCEEDED (hr))
        hr = service->GetService (MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl, (void**) &display);
    if (SUCCEEDED (hr))
        hr = display->SetVideoWindow (video);
    if (FAILED (hr))
        return failed ("renderer", hr);

    if (FAILED (hr = graph->RenderFile (argv[1], nullptr)))
        return failed ("render", hr);
    printInput (renderer);

    control->Pause();
    bool presented = false;
    for (int attempt = 0; attempt < 100 && ! presented; ++attempt)
    {
        dispatchFor (50);
        BITMAPINFOHEADER header {};
        header.biSize = sizeof (header);
        BYTE* dib = nullptr;
        DWORD size = 0;
        LONGLONG time = 0;
        presented = SUCCEEDED (display->GetCurrentImage (&header, &dib, &size, &time));
        CoTaskMemFree (dib);
    }
    if (! presented)
        return failed ("picture", E_FAIL);
    std::printf ("picture\n");
    std::fflush (stdout);

    control->Stop();
    display->Release();
    service->Release();
    renderer->Release();
    control->Release();
    graph->Release();
    std::printf ("released\n");
    std::fflush (stdout);

    DestroyWindow (top);
    CoUninitialize();
    return 0;
}
