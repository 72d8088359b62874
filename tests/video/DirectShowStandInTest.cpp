// The DirectShow stand-in on its own: COM's rules, what RenderFile makes of real files, the
// graph's clock and completion event, and the picture the renderer draws.

#include "StandInTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <thread>

using namespace VideoTest;

namespace
{
    // Exercises a DirectShow and COM replacement through the interfaces a video back-end would
    // use, with real media fixtures as input. A Graph object initialises COM, creates the filter
    // graph and a video renderer and joins the two; tests then render a file, attach a window and
    // drive the clock through control and position. Results come back by three routes: return
    // codes and queried values, events in the graph's queue, and the presentation record and
    // pixels of the window. Live object counts, fault switches and window message counts are
    // shared between tests, so tests reset them or release what they made. Smart pointers here
    // adopt one reference and give it back once.
    template <class T>
    struct Ptr
    {
        T* p = nullptr;
        ~Ptr()                  { reset(); }
        // Clearing the pointer makes a second reset harmless, which Graph relies on: its
        // destructor resets each member by hand, and the member destructors then run again on
        // null.
        void reset()            { if (p != nullptr) p->Release(); p = nullptr; }
        T* operator->() const   { return p; }
        // Releases what is held before lending the address, so reusing a pointer does not leak.
        // The callee stores a reference that is already counted, so nothing is added here.
        void** out()            { reset(); return reinterpret_cast<void**> (&p); }
    };

    /** A graph with an Enhanced Video Renderer drawing into a plain window, as the back-end builds it. */
    struct Graph
    {
        Graph()
        {
            // Has to come first: on a thread without COM, CoCreateInstance answers
            // CO_E_NOTINITIALIZED and the calls below would go through null pointers.
            CoInitialize (nullptr);
            EXPECT_EQ (CoCreateInstance (CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, builder.out()), S_OK);
            EXPECT_EQ (builder->QueryInterface (IID_IMediaControl, control.out()), S_OK);
            EXPECT_EQ (builder->QueryInterface (IID_IMediaPosition, position.out()), S_OK);
            EXPECT_EQ (builder->QueryInterface (IID_IMediaEventEx, events.out()), S_OK);
            EXPECT_EQ (builder->QueryInterface (IID_IBasicAudio, audio.out()), S_OK);
            EXPECT_EQ (CoCreateInstance (CLSID_EnhancedVideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, renderer.out()), S_OK);
            EXPECT_EQ (builder->AddFilter (renderer.p, L"EVR"), S_OK);

            Ptr<IMFGetService> service;
            EXPECT_EQ (renderer->QueryInterface (IID_IMFGetService, service.out()), S_OK);
            EXPECT_EQ (service->GetService (MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl, display.out()), S_OK);
        }

        // Members are destroyed only after this body has run, which would be after CoUninitialize.
        // The explicit resets give back each interface while COM is still initialised.
        ~Graph()
        {
            display.reset();
            renderer.reset();
            audio.reset();
            events.reset();
            position.reset();
            control.reset();
            builder.reset();
            CoUninitialize();
        }

        void showIn (HWND window)
        {
            // The ASSERT macros leave only this method, not the test that called it. The
            // destination rectangle is the client area at this moment; it does not follow a later
            // resize.
            ASSERT_EQ (display->SetVideoWindow (window), S_OK);
            RECT client {};
            GetClientRect (window, &client);
            MFVideoNormalizedRect whole { 0.0f, 0.0f, 1.0f, 1.0f };
            ASSERT_EQ (display->SetVideoPosition (&whole, &client), S_OK);
        }

        /** Renders the file into the window and pauses, and waits until its first picture is drawn. */
        void showPaused (const char* file, HWND window)
        {
            // A fatal failure returns from this method alone, so tests wrap the call in
            // ASSERT_NO_FATAL_FAILURE to stop there as well.
            ASSERT_TRUE (runLoopUntil ([&] { return IsWindowVisible (window); }));
            const auto path = wideFixture (file);
            ASSERT_EQ (builder->RenderFile (path.c_str(), nullptr), S_OK);
            showIn (window);
            // Pausing brings up the first picture without starting the clock. The result is not
            // looked at; the wait for the drawn flag below decides whether it worked.
            control->Pause();
            ASSERT_TRUE (runLoopUntil ([&] { return DirectShowStandIn::presentation (window).drawn; }));
        }

        // Asks the renderer's first pin for its peer. A connected pin means that RenderFile built
        // a path for pictures; any failure on the way counts as not connected.
        bool rendererConnected()
        {
            Ptr<IEnumPins> pins;
            if (FAILED (renderer->EnumPins (reinterpret_cast<IEnumPins**> (pins.out()))))
                return false;
            Ptr<IPin> pin, peer;
            // Next reports S_FALSE, a success code, when it has fewer pins than asked for, so a
            // FAILED test would let a null pin through.
            if (pins->Next (1, reinterpret_cast<IPin**> (pin.out()), nullptr) != S_OK)
                return false;
            return pin->ConnectedTo (reinterpret_cast<IPin**> (peer.out())) == S_OK;
        }

        // The first five members are interfaces of one graph object, each with its own reference,
        // so the graph lives until the last of them is reset. The renderer is a separate object
        // that the graph also uses.
        Ptr<IGraphBuilder> builder;
        Ptr<IMediaControl> control;
        Ptr<IMediaPosition> position;
        Ptr<IMediaEventEx> events;
        Ptr<IBasicAudio> audio;
        Ptr<IBaseFilter> renderer;
        Ptr<IMFVideoDisplayControl> display;
    };

    double positionOf (Graph& g)
    {
        // Starts at a value no position should have, so a call that writes nothing cannot pass for
        // position 0.
        REFTIME t = -1.0;
        EXPECT_EQ (g.position->get_CurrentPosition (&t), S_OK);
        return t;
    }

    /** Seeks a quarter frame (at 25 fps) before each frame in turn; the window shows that frame. */
    void expectSeeksShowTheirFrames (Graph& g, HWND window, std::initializer_list<int> frames)
    {
        for (int frame : frames)
        {
            // For frame 10 this seeks to 0.39 s, which still lies in frame 9's span of 0.36 to
            // 0.40 s; the nearest frame is wanted, not the one already begun. For frame 0 the sum
            // is -0.01, and max lifts it to 0.
            g.position->put_CurrentPosition (std::max (0.0, frame * 0.04 - 0.01));
            EXPECT_TRUE (runLoopUntil ([&] { return std::abs (DirectShowStandIn::presentation (window).frameTime - frame * 0.04) < 1e-6; }, 2000))
                << "frame " << frame;
            // The reported time alone does not prove the picture, so the frame number seen in the
            // window has to agree with it.
            EXPECT_EQ (frameNumberShown (window), frame);
        }
    }
}

//==============================================================================
TEST (ComStandIn, ObjectsNeedAnInitialisedThreadAndAKnownClass)
{
    IUnknown* object = nullptr;
    // Holds only if no earlier test left COM initialised on this thread, which is why each
    // initialisation in these tests is paired with a CoUninitialize.
    EXPECT_EQ (CoCreateInstance (CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, (void**) &object), CO_E_NOTINITIALIZED);
    EXPECT_EQ (object, nullptr);

    EXPECT_EQ (CoInitialize (nullptr), S_OK);
    // S_FALSE is still a success and counts as an initialisation, so this test has to uninitialise
    // twice.
    EXPECT_EQ (CoInitialize (nullptr), S_FALSE);

    const GUID unknownClass = { 0x12345678, 0x1234, 0x1234, { 1, 2, 3, 4, 5, 6, 7, 8 } };
    EXPECT_EQ (CoCreateInstance (unknownClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, (void**) &object), REGDB_E_CLASSNOTREG);
    // The outer object is not a real address: aggregation has to be refused before the pointer is
    // used.
    EXPECT_EQ (CoCreateInstance (CLSID_FilterGraph, (IUnknown*) 0x1, CLSCTX_INPROC_SERVER, IID_IUnknown, (void**) &object), CLASS_E_NOAGGREGATION);
    // The class is known but does not offer this interface. The pointer has to stay null, and the
    // live count checked at the end of the test would reveal a graph left behind by the refusal.
    EXPECT_EQ (CoCreateInstance (CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IMFVideoDisplayControl, (void**) &object), E_NOINTERFACE);
    EXPECT_EQ (object, nullptr);

    // Every interface of one object answers the same identity and shares its count.
    IGraphBuilder* builder = nullptr;
    ASSERT_EQ (CoCreateInstance (CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, (void**) &builder), S_OK);
    IMediaControl* control = nullptr;
    ASSERT_EQ (builder->QueryInterface (IID_IMediaControl, (void**) &control), S_OK);
    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    control->QueryInterface (IID_IUnknown, (void**) &a);
    builder->QueryInterface (IID_IUnknown, (void**) &b);
    EXPECT_EQ (a, b);
    a->Release();
    b->Release();
    builder->Release();
    // The control interface still holds the object, so releasing the builder it was obtained from
    // must not destroy it. Only the last Release brings the count to 0.
    EXPECT_GT (DirectShowStandIn::liveObjectCount(), 0);
    control->Release();
    EXPECT_EQ (DirectShowStandIn::liveObjectCount(), 0);

    CoUninitialize();
    CoUninitialize();
}

TEST (ComStandIn, HresultFromWin32LeavesZeroAndFailuresAlone)
{
    // Error 126 is 0x7E, placed in the low 16 bits under 0x8007. E_NOINTERFACE, 0x80004002, is
    // already a failure code and has to pass unchanged instead of becoming 0x80074002.
    EXPECT_EQ (HRESULT_FROM_WIN32 (ERROR_MOD_NOT_FOUND), (HRESULT) 0x8007007E);
    EXPECT_EQ (HRESULT_FROM_WIN32 (0), S_OK);
    EXPECT_EQ (HRESULT_FROM_WIN32 ((DWORD) E_NOINTERFACE), E_NOINTERFACE);
}

//==============================================================================
struct RenderCase
{
    const char* file;
    HRESULT result;
    // False does not mean refused: a file with sound alone renders with S_OK and leaves the
    // renderer unconnected, with a native size of 0 x 0.
    bool pictureConnected;
    int width, height;
    double duration;   // seconds, when it opens
};

// GoogleTest finds this overload by the argument's type and prints the file name in place of the
// raw bytes of the struct.
void PrintTo (const RenderCase& c, std::ostream* os)   { *os << c.file; }

class RenderFileOutcome : public ::testing::TestWithParam<RenderCase> {};

TEST_P (RenderFileOutcome, OpensRealFilesAndRefusesTheRest)
{
    const auto& c = GetParam();
    {
        // The inner block ends the graph's life before the live object count is taken; within the
        // same scope the count could not be 0.
        Graph g;
        const auto path = wideFixture (c.file);
        const HRESULT hr = g.builder->RenderFile (path.c_str(), nullptr);
        EXPECT_EQ (hr, c.result) << c.file;
        EXPECT_EQ (g.rendererConnected(), c.pictureConnected);

        // Without a picture the size has to be written as 0 x 0 with S_OK; starting from -1 shows
        // whether the call wrote it.
        SIZE size { -1, -1 };
        EXPECT_EQ (g.display->GetNativeVideoSize (&size, nullptr), S_OK);
        EXPECT_EQ (size.cx, c.width);
        EXPECT_EQ (size.cy, c.height);

        REFTIME duration = 0.0;
        if (SUCCEEDED (hr))
        {
            EXPECT_EQ (g.position->get_Duration (&duration), S_OK);
            EXPECT_NEAR (duration, c.duration, 0.1);
        }
        else
        {
            // A refused file has no duration to ask for, and the call has to fail. That differs
            // from a raw stream, where it succeeds and gives 0.
            EXPECT_TRUE (FAILED (g.position->get_Duration (&duration)));
        }
    }
    EXPECT_EQ (DirectShowStandIn::liveObjectCount(), 0);
}

// The result for the missing file is Win32 error 2, file not found, in HRESULT form. The last
// argument names the cases; GoogleTest accepts only unique names of letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P (Files, RenderFileOutcome, ::testing::Values (
    RenderCase { "pattern320.mp4", S_OK, true, 320, 240, 2.0 },
    RenderCase { "pattern640.mp4", S_OK, true, 640, 360, 2.0 },
    RenderCase { "tone.m4a", S_OK, false, 0, 0, 2.0 },
    RenderCase { "still.mjpeg", S_OK, true, 160, 120, 0.0 },   // a raw stream knows no duration
    RenderCase { "onekey.ts", S_OK, true, 320, 240, 2.0 },      // its only keyframe is the first
    RenderCase { "notes.mp4", VFW_E_UNKNOWN_FILE_TYPE, false, 0, 0, 0.0 },
    RenderCase { "empty.mp4", VFW_E_UNKNOWN_FILE_TYPE, false, 0, 0, 0.0 },
    RenderCase { "missing.mp4", (HRESULT) 0x80070002, false, 0, 0, 0.0 }),
    [] (const auto& info) { return nameOf (info.param.file); });

TEST (FilterGraphStandIn, FaultSwitchesFailTheNamedCallAfterThePassCount)
{
    Graph g;
    // A pass count of 1 lets the first call through and fails the next. The count spans graphs:
    // the first graph uses up the pass, and the second one meets the fault.
    DirectShowStandIn::setFault ("IGraphBuilder::RenderFile", VFW_E_CANNOT_RENDER, 1);
    const auto path = wideFixture ("pattern320.mp4");
    EXPECT_EQ (g.builder->RenderFile (path.c_str(), nullptr), S_OK);

    Graph second;
    EXPECT_EQ (second.builder->RenderFile (path.c_str(), nullptr), VFW_E_CANNOT_RENDER);

    // Set only after both graphs exist, because Graph's constructor asks for IBasicAudio itself.
    // With no pass count given, the very next request fails.
    DirectShowStandIn::setFault ("QueryInterface:IBasicAudio", E_NOINTERFACE);
    IBasicAudio* audio = nullptr;
    EXPECT_EQ (g.builder->QueryInterface (IID_IBasicAudio, (void**) &audio), E_NOINTERFACE);
    EXPECT_EQ (audio, nullptr);

    // Faults outlast the graph they were set for, so they are cleared before another test can run
    // into them.
    DirectShowStandIn::clearFaults();
    EXPECT_EQ (g.builder->QueryInterface (IID_IBasicAudio, (void**) &audio), S_OK);
    audio->Release();
}

TEST (FilterGraphStandIn, ClockFollowsRunPauseSeekAndRate)
{
    Graph g;
    const auto path = wideFixture ("pattern320.mp4");
    ASSERT_EQ (g.builder->RenderFile (path.c_str(), nullptr), S_OK);

    g.control->Pause();
    EXPECT_EQ (positionOf (g), 0.0);

    g.control->Run();
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    g.control->Pause();
    const double afterRun = positionOf (g);
    // Sleeping may overrun, so anything from 0.15 to 0.45 s is accepted. The comparison after the
    // next sleep is exact, because a paused clock must not move at all.
    EXPECT_NEAR (afterRun, 0.3, 0.15);
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_EQ (positionOf (g), afterRun);   // paused: the clock stands

    EXPECT_EQ (g.position->put_CurrentPosition (0.5), S_OK);
    EXPECT_EQ (positionOf (g), 0.5);
    EXPECT_EQ (g.position->put_CurrentPosition (7.0), S_OK);
    EXPECT_NEAR (positionOf (g), 2.0, 0.05);   // clamped to the end
    // Back to the start, so that the position measured below comes from the run at double rate
    // alone.
    EXPECT_EQ (g.position->put_CurrentPosition (0.0), S_OK);

    EXPECT_EQ (g.position->put_Rate (-1.0), E_INVALIDARG);
    EXPECT_EQ (g.position->put_Rate (2.0), S_OK);
    g.control->Run();
    std::this_thread::sleep_for (std::chrono::milliseconds (250));
    g.control->Pause();
    // 250 ms at rate 2 gives about 0.5 s. At the normal rate it would be about 0.25 s, below the
    // accepted 0.3, so an ignored rate fails here.
    EXPECT_NEAR (positionOf (g), 0.5, 0.2);
}

TEST (FilterGraphStandIn, EndOfMovieRaisesCompletionThroughTheNotifyWindow)
{
    // Declared before the graph and therefore destroyed after it, so the notify window exists for
    // as long as the graph may post to it.
    PlainWindow window;
    PlainWindow::resetCounts();
    Graph g;
    const auto path = wideFixture ("pattern320.mp4");
    ASSERT_EQ (g.builder->RenderFile (path.c_str(), nullptr), S_OK);
    ASSERT_EQ (g.events->SetNotifyWindow ((OAHWND) window.hwnd, 0xC3F0, 77), S_OK);

    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    // The queue has to be empty before playing, or the completion found below might not come from
    // reaching the end. A timeout of 0 means no waiting.
    EXPECT_EQ (g.events->GetEvent (&code, &p1, &p2, 0), E_ABORT);

    g.position->put_CurrentPosition (1.8);
    g.control->Run();
    // The message only says that something is queued; the event itself still has to be fetched
    // with GetEvent. Starting at 1.8 s leaves about 0.2 s to play.
    ASSERT_TRUE (runLoopUntil ([] { return PlainWindow::count (0xC3F0) > 0; }, 3000));
    EXPECT_EQ (PlainWindow::lastParam (0xC3F0), 77);

    ASSERT_EQ (g.events->GetEvent (&code, &p1, &p2, 0), S_OK);
    EXPECT_EQ (code, EC_COMPLETE);
    EXPECT_EQ (g.events->GetEvent (&code, &p1, &p2, 0), E_ABORT);   // raised once
    EXPECT_NEAR (positionOf (g), 2.0, 1e-9);

    // A seek while running plays on to the end again.
    g.position->put_CurrentPosition (1.9);
    ASSERT_EQ (g.events->GetEvent (&code, &p1, &p2, 2000), S_OK);
    EXPECT_EQ (code, EC_COMPLETE);

    // Running again at the end, after a pause or a stop, ends again at once; a Run while
    // running changes nothing.
    EXPECT_EQ (g.control->Run(), S_OK);
    EXPECT_EQ (g.events->GetEvent (&code, &p1, &p2, 100), E_ABORT);
    for (auto halt : { &IMediaControl::Pause, &IMediaControl::Stop })
    {
        // Ptr has no operator for member pointers, so the call goes through the raw pointer.
        // Neither Pause nor Stop may raise an event or move the position from the end, which is
        // why the next Run completes at once at 2.0 s.
        EXPECT_EQ ((g.control.p->*halt)(), S_OK);
        EXPECT_EQ (g.events->GetEvent (&code, &p1, &p2, 100), E_ABORT);
        EXPECT_EQ (g.control->Run(), S_OK);
        ASSERT_EQ (g.events->GetEvent (&code, &p1, &p2, 1000), S_OK);
        EXPECT_EQ (code, EC_COMPLETE);
        EXPECT_NEAR (positionOf (g), 2.0, 1e-9);
        EXPECT_EQ (g.events->GetEvent (&code, &p1, &p2, 100), E_ABORT);
    }
}

TEST (FilterGraphStandIn, EventsQueuedOnOtherThreadsArriveOnTheMessageThread)
{
    PlainWindow window;
    PlainWindow::resetCounts();
    Graph g;
    ASSERT_EQ (g.events->SetNotifyWindow ((OAHWND) window.hwnd, 0xC3F0, 0), S_OK);

    std::thread other ([&] { DirectShowStandIn::queueEvent (DirectShowStandIn::currentGraph(), EC_ERRORABORT, E_FAIL, 0); });
    // Joining first makes sure the event is queued before the loop below starts waiting for its
    // message.
    other.join();
    ASSERT_TRUE (runLoopUntil ([] { return PlainWindow::count (0xC3F0) == 1; }));

    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    ASSERT_EQ (g.events->GetEvent (&code, &p1, &p2, 0), S_OK);
    EXPECT_EQ (code, EC_ERRORABORT);
    EXPECT_EQ (p1, (LONG_PTR) E_FAIL);

    // No window, no message; the event still waits in the queue.
    g.events->SetNotifyWindow (0, 0, 0);
    DirectShowStandIn::queueEvent (DirectShowStandIn::currentGraph(), EC_REPAINT, 0, 0);
    // Gives a stray message time to arrive; the count must then still be the 1 left by the first
    // event.
    runLoopFor (50);
    EXPECT_EQ (PlainWindow::count (0xC3F0), 1);
    EXPECT_EQ (g.events->GetEvent (&code, &p1, &p2, 0), S_OK);
    EXPECT_EQ (code, EC_REPAINT);
}

TEST (FilterGraphStandIn, VolumeIsKeptWithinItsRange)
{
    Graph g;
    const auto path = wideFixture ("pattern320.mp4");
    ASSERT_EQ (g.builder->RenderFile (path.c_str(), nullptr), S_OK);

    // 1 lies outside the valid range, so it cannot be mistaken for a volume that was read.
    LONG v = 1;
    EXPECT_EQ (g.audio->get_Volume (&v), S_OK);
    EXPECT_EQ (v, 0);
    EXPECT_EQ (g.audio->put_Volume (-7500), S_OK);
    // Volume is in hundredths of a decibel, from -10000 to 0. These two calls try the first value
    // beyond each end, and the refused values must leave the -7500 in place.
    EXPECT_EQ (g.audio->put_Volume (1), E_INVALIDARG);
    EXPECT_EQ (g.audio->put_Volume (-10001), E_INVALIDARG);
    EXPECT_EQ (g.audio->get_Volume (&v), S_OK);
    EXPECT_EQ (v, -7500);
}

//==============================================================================
TEST (RendererStandIn, DrawsTheFrameOfThePositionLetterboxed)
{
    PlainWindow window (600, 300);
    Graph g;
    ASSERT_NO_FATAL_FAILURE (g.showPaused ("frames.mp4", window.hwnd));

    auto shownFrameTime = [&] { return DirectShowStandIn::presentation (window.hwnd).frameTime; };
    EXPECT_EQ (shownFrameTime(), 0.0);
    EXPECT_EQ (frameNumberShown (window.hwnd), 0);

    // 4:3 in 600 x 300: a 400 x 300 picture in the middle, black bars beside it.
    const auto rect = DirectShowStandIn::presentation (window.hwnd).pictureRect;
    // The height is the limit: 300 * 4 / 3 gives a width of 400, and (600 - 400) / 2 leaves 100 on
    // each side.
    EXPECT_EQ (rect.left, 100);
    EXPECT_EQ (rect.right, 500);
    EXPECT_EQ (rect.top, 0);
    EXPECT_EQ (rect.bottom, 300);

    // A seek a quarter frame before frame 10 shows frame 10, also backwards.
    expectSeeksShowTheirFrames (g, window.hwnd, { 10, 37, 3 });

    // Playing moves the picture on with the clock; pausing keeps it.
    g.control->Run();
    ASSERT_TRUE (runLoopUntil ([&] { return shownFrameTime() >= 0.4; }, 2000));
    g.control->Pause();
    // Lets a frame that was under way at the pause reach the window before the time to be held is
    // read.
    runLoopFor (100);
    const double held = shownFrameTime();
    const int heldFrame = (int) std::lround (held / 0.04);
    runLoopFor (150);
    EXPECT_EQ (shownFrameTime(), held);
    EXPECT_EQ (frameNumberShown (window.hwnd), heldFrame);
    // The clock can stand anywhere within the 0.04 s of the frame on show; the extra 0.001 allows
    // for rounding.
    EXPECT_NEAR (positionOf (g), held, 0.041);
}

TEST (RendererStandIn, SeeksInAStreamWithOneKeyframeDecodeOnToTheFrame)
{
    PlainWindow window;
    Graph g;
    ASSERT_NO_FATAL_FAILURE (g.showPaused ("onekey.ts", window.hwnd));
    EXPECT_EQ (DirectShowStandIn::presentation (window.hwnd).frameTime, 0.0);
    EXPECT_EQ (frameNumberShown (window.hwnd), 0);

    // Going from 37 back to 3 means returning to the keyframe at the start and decoding forward
    // again. Frame 49, at 1.96 s, is the last one before the 2.0 s end.
    expectSeeksShowTheirFrames (g, window.hwnd, { 10, 37, 3, 49, 0 });
}

TEST (RendererStandIn, SleepsWhilePausedUntilThereIsWork)
{
    PlainWindow window;
    Graph g;
    ASSERT_NO_FATAL_FAILURE (g.showPaused ("frames.mp4", window.hwnd));
    std::this_thread::sleep_for (std::chrono::milliseconds (150));   // the window's own events settle

    // Paused, the renderer wakes only to draw the picture again, when another program's window
    // uncovers it: every wake then draws.
    auto wakes = [] { return DirectShowStandIn::rendererWakeCount(); };
    auto draws = [&] { return DirectShowStandIn::presentation (window.hwnd).drawCount; };
    // A wake that draws raises both counters and leaves the difference alone, so the difference
    // grows only with idle wakes. Its starting value does not matter, since it is compared only
    // with itself.
    auto wakesWithoutDrawing = [&] { return wakes() - draws(); };
    const int idle = wakesWithoutDrawing();
    std::this_thread::sleep_for (std::chrono::milliseconds (400));
    EXPECT_EQ (wakesWithoutDrawing(), idle);

    // A seek while paused is work: the new frame is drawn.
    const int beforeSeek = wakes();
    g.position->put_CurrentPosition (10 * 0.04 - 0.01);
    ASSERT_TRUE (runLoopUntil ([&] { return frameNumberShown (window.hwnd) == 10; }, 2000));
    EXPECT_GT (wakes(), beforeSeek);

    // Running, each frame falls due: 25 a second.
    const int beforeRun = wakes();
    const int drawsBeforeRun = draws();
    g.control->Run();
    std::this_thread::sleep_for (std::chrono::milliseconds (400));
    g.control->Pause();
    // 0.4 s at 25 frames a second makes about 10 draws; asking for half of them leaves room for a
    // slow machine.
    EXPECT_GE (draws() - drawsBeforeRun, 5);
    EXPECT_GE (wakes() - beforeRun, 5);

    // And paused again, it sleeps again.
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    const int pausedAgain = wakesWithoutDrawing();
    std::this_thread::sleep_for (std::chrono::milliseconds (400));
    EXPECT_EQ (wakesWithoutDrawing(), pausedAgain);
}

TEST (RendererStandIn, ThePictureReachesTheScreen)
{
    // A corner of the screen that no other test's window covers, so the screen can be read.
    PlainWindow window (80, 60, 1150, 920);
    ASSERT_TRUE (runLoopUntil ([&] { return IsWindowVisible (window.hwnd); }));
    Graph g;
    const auto path = wideFixture ("frames.mp4");
    ASSERT_EQ (g.builder->RenderFile (path.c_str(), nullptr), S_OK);
    g.showIn (window.hwnd);
    g.control->Pause();

    for (int frame : { 0, 20, 45 })
    {
        g.position->put_CurrentPosition (frame * 0.04 - 0.01);
        ASSERT_TRUE (runLoopUntil ([&] {
            raise (window.hwnd);   // uncovered, the renderer draws it again on the exposure
            // Frame n is drawn as a grey of luma 16 + 4n, so frame 20 is 96 and frame 45 is 196.
            // Rounding absorbs small colour conversion errors: 97 still gives 20. The pixel is the
            // middle of the 80 x 60 window.
            return std::lround ((lumaOf (pixelAt (window.hwnd, 40, 30)) - 16) / 4.0) == frame;
        }, 2000)) << frame;
    }
}

TEST (RendererStandIn, ADestroyedWindowIsNotDrawnAndDoesNotHurt)
{
    Graph g;
    const auto path = wideFixture ("frames.mp4");
    ASSERT_EQ (g.builder->RenderFile (path.c_str(), nullptr), S_OK);
    HWND gone = nullptr;
    {
        // Unlike in the other tests, the window is made after the graph and in an inner block, so
        // that it is destroyed while the renderer still has it as its target.
        PlainWindow window;
        gone = window.hwnd;
        g.showIn (window.hwnd);
        g.control->Pause();
        // The renderer has to have drawn here at least once; otherwise an unchanged draw count
        // later would prove nothing.
        ASSERT_TRUE (runLoopUntil ([&] { return DirectShowStandIn::presentation (gone).drawn; }));
    }
    const int draws = DirectShowStandIn::presentation (gone).drawCount;
    // Repainting and running would each cause drawing in a live window. The count kept under the
    // old handle has to stand still through both.
    g.display->RepaintVideo();
    g.control->Run();
    runLoopFor (200);
    EXPECT_EQ (DirectShowStandIn::presentation (gone).drawCount, draws);
    EXPECT_EQ (g.display->SetVideoWindow (gone), E_INVALIDARG);
}
