/*
 * Tries out what the video tests depend on and words each shortfall as a reason to skip. Two
 * checks concern the environment alone and keep their answer in a local static; the other two
 * depend on a movie and keep one answer per path through oncePerMovie. The check that may bring
 * down its process goes through runProgram, which starts a separate probe, and reads the outcome
 * from the probe's exit code and printed lines. The others work in this process, and those that
 * wait for pictures or graph events dispatch messages meanwhile.
 */
#include "WineVideoLimits.h"
#include "WindowsTestSupport.h"

#include "DirectShowInterface.h"
#include "QKComPtr.h"

#include <d3d9.h>

#include <functional>
#include <map>

namespace WindowsTest
{
namespace
{
    // DirectShow's null renderer (qedit): takes any stream and shows nothing.
    const CLSID nullRendererClassId = { 0xc1f400a4, 0x3f08, 0x11d3, { 0x9f, 0x0b, 0x00, 0x60, 0x08, 0x03, 0x9e, 0x37 } };

    // Pads to the eight digits in which an HRESULT or exit code is usually written: 5 gives
    // 0x00000005, and -1 gives 0xffffffff.
    std::string hex (long value)
    {
        return "0x" + juce::String::toHexString ((int) value).paddedLeft ('0', 8).toStdString();
    }

    /** Runs a program with one argument and gives its exit code and standard output; the exit
        code is -1 when it did not end in time (it is then ended). */
    int runProgram (const juce::String& program, const juce::String& argument, std::string& output, DWORD timeoutMs)
    {
        SECURITY_ATTRIBUTES inherit { sizeof (inherit), nullptr, TRUE };
        HANDLE readEnd = nullptr, writeEnd = nullptr;
        if (! CreatePipe (&readEnd, &writeEnd, &inherit, 0))
            return -2;
        // Both pipe ends were created inheritable, but the program needs the write end only, so
        // the read end is kept out of it.
        SetHandleInformation (readEnd, HANDLE_FLAG_INHERIT, 0);

        STARTUPINFOW startup {};
        startup.cb = sizeof (startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
        startup.hStdInput = GetStdHandle (STD_INPUT_HANDLE);

        auto commandLine = ("\"" + program + "\" \"" + argument + "\"").toWideCharPointer();
        std::wstring writable (commandLine);
        PROCESS_INFORMATION process {};
        const bool started = CreateProcessW (nullptr, writable.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
        // The program now holds its own copy of the write end. Were this one left open, the pipe
        // would never count as broken and the last ReadFile loop would wait forever.
        CloseHandle (writeEnd);
        if (! started)
        {
            CloseHandle (readEnd);
            return -2;
        }

        // The pipe is read while the program runs, so that a full pipe cannot stall it.
        const DWORD end = GetTickCount() + timeoutMs;
        char buffer[512];
        DWORD got = 0, available = 0;
        for (;;)
        {
            // ReadFile blocks on an empty pipe, so PeekNamedPipe first makes sure that bytes are
            // waiting; otherwise a silent program would keep the deadline from being checked.
            while (PeekNamedPipe (readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0
                    && ReadFile (readEnd, buffer, sizeof (buffer), &got, nullptr) && got > 0)
                output.append (buffer, got);
            // The wait also paces the loop: output is collected and the deadline checked about
            // every 50 ms.
            if (WaitForSingleObject (process.hProcess, 50) == WAIT_OBJECT_0)
                break;
            // The signed difference stays right when the tick count wraps to zero: with end at
            // 0x10 and the clock at 0xfffffff0, it is 32 ms still to go, where a plain comparison
            // would see the deadline as long past.
            if ((LONG) (end - GetTickCount()) <= 0)
            {
                TerminateProcess (process.hProcess, 1);
                WaitForSingleObject (process.hProcess, 5000);
                break;
            }
        }
        // Takes what was written between the last peek and the exit. It ends when ReadFile fails,
        // once the pipe is empty and has no writer.
        while (ReadFile (readEnd, buffer, sizeof (buffer), &got, nullptr) && got > 0)
            output.append (buffer, got);

        DWORD code = 0;
        GetExitCodeProcess (process.hProcess, &code);
        // A program ended above has exit code 1, which looks like an ordinary failure; the passed
        // deadline is what turns it into -1.
        const bool endedInTime = (LONG) (end - GetTickCount()) > 0;
        CloseHandle (process.hThread);
        CloseHandle (process.hProcess);
        CloseHandle (readEnd);
        return endedInTime ? (int) code : -1;
    }

    /** A check's answer for a movie, found once per movie in this process. */
    std::string oncePerMovie (std::map<juce::String, std::string>& answers, const juce::File& movie,
                              const std::function<std::string (const juce::String& path)>& check)
    {
        const auto path = movie.getFullPathName();
        auto known = answers.find (path);
        // The check runs only for a path not seen before, and its answer is stored even when it is
        // a failure, so a slow probe is not repeated for each test that uses the movie.
        if (known == answers.end())
            known = answers.emplace (path, check (path)).first;
        return known->second;
    }

    std::string lineStartingWith (const std::string& text, const char* start)
    {
        for (const auto& line : juce::StringArray::fromLines (juce::String (text)))
            if (line.trim().startsWith (start))
                return line.trim().toStdString();
        return {};
    }
}

std::string rendererHasNoDisplayControl()
{
    // Runs on the first call, so COM must already be initialised then. Each step is skipped once
    // one has failed, which leaves the HRESULT of the first failure for the message.
    static const std::string reason = []
    {
        QKComPtr<IBaseFilter> renderer;
        QKComPtr<IMFGetService> service;
        QKComPtr<IMFVideoDisplayControl> control;
        HRESULT hr = CoCreateInstance (CLSID_EnhancedVideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, renderer.out());
        if (SUCCEEDED (hr))
            hr = renderer.queryInterface (IID_IMFGetService, service);
        if (SUCCEEDED (hr))
            hr = service->GetService (MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl, control.out());
        if (SUCCEEDED (hr))
            return std::string();
        return "the Enhanced Video Renderer has no video display control (HRESULT " + hex (hr)
             + "): it could not make its Direct3D 9 device";
    }();
    return reason;
}

std::string rendererEndsItsProcessWith (const juce::File& movie)
{
    static std::map<juce::String, std::string> answers;
    return oncePerMovie (answers, movie, [&movie] (const juce::String& path)
    {
        std::string output;
        const int code = runProgram (juce::File (GLANCEWAY_EVR_PROBE).getFullPathName(), path, output, 60000);
        const auto built = lineStartingWith (output, "built");
        const auto failedStep = lineStartingWith (output, "failed");

        // Exit code 0 alone does not count: the probe must also have printed its "released" line,
        // which shows that it got past the release of the graph.
        if (code == 0 && ! lineStartingWith (output, "released").empty())
            return std::string();

        const auto name = movie.getFileName().toStdString();
        // The time-out is tested before the printed lines, because a probe that was ended may have
        // left any of them behind.
        if (code == -1)
            return "the renderer probe did not finish with " + name + " within 60 s";
        if (! failedStep.empty())
            return "the renderer probe could not take " + name + " through the renderer: " + failedStep;

        // The last stage printed tells where the process ended: no "built" line means during
        // building, "built" without "picture" means on the first picture, and both mean at the
        // release. The text after "built " is quoted as the picture format, so "built RGB32" gives
        // "RGB32"; substr (6) needs that text to be there.
        return "Wine's Enhanced Video Renderer ended the renderer probe (exit code " + hex (code) + ") "
             + (built.empty() ? std::string ("while its graph was built")
                : lineStartingWith (output, "picture").empty() ? std::string ("on the first picture")
                : std::string ("when its graph was released"))
             + " of " + name + (built.empty() ? std::string() : ", whose pictures reach it as " + built.substr (6));
    });
}

std::string childWindowsHideDirect3D()
{
    static const std::string reason = []
    {
        // A child window that paints nothing of its own (no background brush), as the video
        // back-end's native window.
        WNDCLASSEXW windowClass {};
        windowClass.cbSize = sizeof (windowClass);
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW (nullptr);
        windowClass.lpszClassName = L"GlancewayTestDirect3DChild";
        RegisterClassExW (&windowClass);

        // Declared before the Direct3D objects, so the host window is destroyed after they are
        // released.
        PanelHost host (400, 300);
        HWND child = CreateWindowExW (0, windowClass.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 20, 10, 320, 240,
                                      host.window, nullptr, windowClass.hInstance, nullptr);
        runLoopFor (50);

        std::string answer = "no Direct3D 9 device";
        QKComPtr<IDirect3D9> d3d;
        *d3d.resetAndGetPointerAddress() = Direct3DCreate9 (D3D_SDK_VERSION);
        // The device itself never presents; it only serves to create the child's swap chain, so
        // the desktop window will do as its target.
        D3DPRESENT_PARAMETERS parameters {};
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_COPY;
        parameters.hDeviceWindow = GetDesktopWindow();
        parameters.Windowed = TRUE;
        QKComPtr<IDirect3DDevice9> device;
        if (d3d != nullptr
             && SUCCEEDED (d3d->CreateDevice (D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, GetDesktopWindow(),
                                              D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, device.resetAndGetPointerAddress())))
        {
            // Back buffer width and height stay zero, which in windowed mode means the client size
            // of the device window, here the child's 320 x 240.
            D3DPRESENT_PARAMETERS swapParameters {};
            swapParameters.hDeviceWindow = child;
            swapParameters.Windowed = TRUE;
            swapParameters.SwapEffect = D3DSWAPEFFECT_COPY;
            QKComPtr<IDirect3DSwapChain9> swapChain;
            QKComPtr<IDirect3DSurface9> backBuffer;
            int seen = -1;
            if (SUCCEEDED (device->CreateAdditionalSwapChain (&swapParameters, swapChain.resetAndGetPointerAddress()))
                 && SUCCEEDED (swapChain->GetBackBuffer (0, D3DBACKBUFFER_TYPE_MONO, backBuffer.resetAndGetPointerAddress())))
            {
                constexpr int red = 0xff0000;
                // Filling and presenting are repeated for up to a second, with messages dispatched
                // in between, so a window that shows its picture late still passes. The pixel read
                // is the middle of the 320 x 240 child.
                runLoopUntil ([&]
                {
                    device->ColorFill (backBuffer, nullptr, D3DCOLOR_XRGB (255, 0, 0));
                    swapChain->Present (nullptr, nullptr, nullptr, nullptr, 0);
                    runLoopFor (20);
                    seen = pixelAt (child, 160, 120);
                    return seen == red;
                }, 1000);
                answer = seen == red ? std::string()
                       : "a Direct3D 9 swap chain of a child window presented red, and the window's pixels "
                         + (seen < 0 ? std::string ("cannot be read (GetPixel fails on its device context)")
                                     : "read " + juce::String::toHexString (seen).paddedLeft ('0', 6).toStdString())
                         + ": this Wine shows no Direct3D picture in a child window";
            }
        }
        // The swap chain and back buffer were released at the end of the block above. The child
        // has to go before its class, since UnregisterClassW fails while a window of the class
        // exists.
        DestroyWindow (child);
        UnregisterClassW (windowClass.lpszClassName, windowClass.hInstance);
        return answer;
    }();
    return reason;
}

std::string graphKeepsItsEndPositionAfterASeek (const juce::File& movie)
{
    static std::map<juce::String, std::string> answers;
    return oncePerMovie (answers, movie, [&movie] (const juce::String& path)
    {
        std::string reason = "the graph could not be built";
        QKComPtr<IGraphBuilder> graph;
        QKComPtr<IMediaControl> control;
        QKComPtr<IMediaPosition> position;
        QKComPtr<IMediaEventEx> events;
        QKComPtr<IBaseFilter> renderer;
        // The null renderer is added before RenderFile, which tries filters already in the graph
        // first, so the movie can end there without a video window.
        if (SUCCEEDED (CoCreateInstance (CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.out()))
             && SUCCEEDED (graph.queryInterface (IID_IMediaControl, control))
             && SUCCEEDED (graph.queryInterface (IID_IMediaPosition, position))
             && SUCCEEDED (graph.queryInterface (IID_IMediaEventEx, events))
             && SUCCEEDED (CoCreateInstance (nullRendererClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, renderer.out()))
             && SUCCEEDED (graph->AddFilter (renderer, L"Null Renderer"))
             && SUCCEEDED (graph->RenderFile (path.toWideCharPointer(), nullptr)))
        {
            REFTIME duration = 0;
            position->get_Duration (&duration);
            // Starting 0.1 s before the end brings EC_COMPLETE quickly, whatever the movie's
            // length.
            position->put_CurrentPosition (duration - 0.1);
            control->Run();

            bool complete = false;
            runLoopUntil ([&]
            {
                LONG code = 0;
                LONG_PTR first = 0, second = 0;
                // A timeout of 0 makes GetEvent return at once when the queue is empty, so the
                // message loop keeps turning. The parameters of every event taken must be freed,
                // EC_COMPLETE included.
                while (! complete && events->GetEvent (&code, &first, &second, 0) == S_OK)
                {
                    complete = code == EC_COMPLETE;
                    events->FreeEventParams (code, first, second);
                }
                return complete;
            }, 3000);

            REFTIME afterSeek = -1;
            // The graph is still running here, as EC_COMPLETE does not stop it; stopping it before
            // this seek would hide the behaviour being tested.
            position->put_CurrentPosition (0);
            runLoopFor (100);
            position->get_CurrentPosition (&afterSeek);
            control->Stop();

            // Half the duration separates the two outcomes. For a 2 s movie, a graph that follows
            // the seek reads about 0.1 s after the 100 ms wait, while one stuck at its stop
            // position reads 2 s, above the limit of 1 s.
            if (! complete)
                reason = "the graph raised no EC_COMPLETE at the end of " + movie.getFileName().toStdString();
            else if (afterSeek > duration / 2)
                reason = "after EC_COMPLETE and a seek to 0 while it runs, this Wine's filter graph reads its position as "
                       + juce::String (afterSeek, 3).toStdString() + " s (its stop position) until it is stopped";
            else
                reason.clear();
        }

        return reason;
    });
}
}
