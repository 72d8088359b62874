// The DirectShow playback component in a panel: loading, every way a load can fail, the end of
// the movie, graph events, the volume scale and the native window that follows the component.

#include "QKDirectShowComponent.h"
#include "DirectShowComponentInspector.h"
#include "VideoTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace VideoTest;

namespace
{
    class DirectShowComponentTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            DirectShowStandIn::clearCallLog();
            host = std::make_unique<PanelHost>();
            movie = std::make_unique<QKDirectShowComponent>();
            host->root.addAndMakeVisible (*movie);
            movie->setBounds (20, 10, 320, 240);
            runLoopFor (20);
            // Counted with the panel up and no movie loaded, so a later equal count means that a
            // load left no window behind.
            baselineWindows = Win32StandIn_LiveWindowCount();
        }

        void TearDown() override
        {
            // The component goes before the panel that shows it. Faults are cleared last, so those
            // a test left planted are still in force while the component is destroyed.
            movie.reset();
            host.reset();
            DirectShowStandIn::clearFaults();
        }

        bool load (const char* name)   { return movie->loadMovie (juce::File (fixture (name))); }

        // Gives the place of the first entry with this name. A call that is not in the log gives
        // the log's length, which sorts after every logged call.
        size_t indexInLog (const std::string& point)
        {
            auto log = DirectShowStandIn::callLog();
            return (size_t) (std::find (log.begin(), log.end(), point) - log.begin());
        }

        // Declared before the panel and the component so that it is constructed first and
        // destroyed last; JUCE components need its message manager for their whole life.
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        std::unique_ptr<PanelHost> host;
        std::unique_ptr<QKDirectShowComponent> movie;
        int baselineWindows = 0;
    };
}

//==============================================================================
TEST_F (DirectShowComponentTest, ALoadedMovieWaitsPausedAtItsFirstPicture)
{
    DirectShowStandIn::clearCallLog();
    ASSERT_TRUE (load ("frames.mp4"));

    EXPECT_TRUE (movie->isMovieOpen());
    EXPECT_EQ (movie->getCurrentMoviePath(), juce::File (fixture ("frames.mp4")));
    EXPECT_FALSE (movie->isPlaying());
    EXPECT_EQ (movie->getPosition(), 0.0);
    EXPECT_NEAR (movie->getMovieDuration(), 2.0, 0.05);
    int w = 0, h = 0;
    movie->getMovieNormalSize (w, h);
    EXPECT_EQ (w, 320);
    EXPECT_EQ (h, 240);

    // The graph is built in order and left paused, the picture in a window over the component.
    EXPECT_LT (indexInLog ("IGraphBuilder::RenderFile"), indexInLog ("IMediaEventEx::SetNotifyWindow"));
    EXPECT_LT (indexInLog ("IMediaEventEx::SetNotifyWindow"), indexInLog ("IMediaControl::Pause"));
    // This list is taken at the moment of RenderFile. The renderer has to be in the graph by then,
    // because RenderFile connects the movie to filters already present before it looks for others.
    EXPECT_EQ (DirectShowStandIn::filtersAtLastRenderFile (DirectShowStandIn::currentGraph()), std::vector<std::string> { "EVR" });

    const HWND window = QKDirectShowComponentInspector::nativeWindow (*movie);
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (IsWindowVisible (window));
    EXPECT_EQ (windowGeometry (window), juce::Rectangle<int> (20, 10, 320, 240));

    // Loading only prepares the picture; the drawing comes with a later message, so the loop has
    // to run first.
    ASSERT_TRUE (runLoopUntil ([&] { return DirectShowStandIn::presentation (window).drawn; }));
    EXPECT_EQ (DirectShowStandIn::presentation (window).frameTime, 0.0);
    EXPECT_EQ (frameNumberShown (window), 0);

    movie->closeMovie();
    EXPECT_FALSE (movie->isMovieOpen());
    EXPECT_EQ (movie->getCurrentMoviePath(), juce::File());
    EXPECT_EQ (DirectShowStandIn::liveObjectCount(), 0);
    EXPECT_FALSE (isWindowAlive (window));
}

// A thread that is in the multithreaded apartment already refuses CoInitialize with
// RPC_E_CHANGED_MODE; the context must then not uninitialise the apartment the host made.
TEST_F (DirectShowComponentTest, COMIsUninitialisedOnlyAfterItsInitialisationSucceeded)
{
    constexpr HRESULT changedMode = (HRESULT) 0x80010106L;   // RPC_E_CHANGED_MODE

    struct Case { const char* name; HRESULT fault; int uninitialisations; };
    // The last case plants no fault. The fixture's player has already initialised COM on this
    // thread, so the second call answers S_FALSE, which is a success and must be balanced by one
    // CoUninitialize.
    for (auto c : { Case { "the thread is in the other apartment", changedMode, 0 },
                    Case { "COM is out of memory", E_OUTOFMEMORY, 0 },
                    Case { "accepted (S_FALSE: the thread was initialised already)", S_OK, 1 } })
    {
        SCOPED_TRACE (c.name);
        DirectShowStandIn::clearFaults();
        if (FAILED (c.fault))
            DirectShowStandIn::setFault ("CoInitialize", c.fault);

        // The fixture's own player has already called CoInitialize, so the calls are compared as
        // differences and not as totals.
        const int initialised = DirectShowStandIn::callCount ("CoInitialize");
        const int uninitialised = DirectShowStandIn::callCount ("CoUninitialize");
        {
            // The inner block ends the player's life before the counts are read, as the
            // uninitialisation belongs to its destruction.
            QKDirectShowComponent player;
        }
        EXPECT_EQ (DirectShowStandIn::callCount ("CoInitialize") - initialised, 1);
        EXPECT_EQ (DirectShowStandIn::callCount ("CoUninitialize") - uninitialised, c.uninitialisations);
    }
    DirectShowStandIn::clearFaults();

    // The fixture's own player still has its initialisation: its movie loads.
    EXPECT_TRUE (load ("frames.mp4"));
}

// The renderer joins the graph before the file is rendered, when it is not yet known whether there
// is a picture. With sound alone it has to be taken out again, and the movie stays open with a
// size of 0 by 0.
TEST_F (DirectShowComponentTest, AMovieWithSoundOnlyDropsTheRenderer)
{
    ASSERT_TRUE (load ("tone.m4a"));
    // Starting from -1 shows that the zeros were written by the call and were not simply left
    // there.
    int w = -1, h = -1;
    movie->getMovieNormalSize (w, h);
    EXPECT_EQ (w, 0);
    EXPECT_EQ (h, 0);
    EXPECT_EQ (DirectShowStandIn::callCount ("IFilterGraph::RemoveFilter"), 1);

    // Without a picture size there is no ratio to keep, so the component takes the whole area.
    movie->setBoundsWithCorrectAspectRatio ({ 0, 0, 600, 349 }, juce::RectanglePlacement::centred);
    EXPECT_EQ (movie->getBounds(), juce::Rectangle<int> (0, 0, 600, 349));

    movie->play();
    EXPECT_TRUE (movie->isPlaying());
}

//==============================================================================
struct LoadFailure
{
    const char* fault;   // a call made to fail, or null for a file that cannot be played
    const char* file;
};

// GoogleTest finds this by overload lookup and prints the failing call or the file name in its
// messages, in place of the raw bytes of the struct.
void PrintTo (const LoadFailure& c, std::ostream* os)   { *os << (c.fault != nullptr ? c.fault : c.file); }

class LoadFailureTest : public DirectShowComponentTest,
                        public ::testing::WithParamInterface<LoadFailure> {};

// Each row replaces an open movie by a load that must fail, then checks that neither the old movie
// nor the half-built new one left anything behind.
TEST_P (LoadFailureTest, ReleasesEverythingAndOnlyRenderFileDispatchesMessages)
{
    const auto& c = GetParam();
    ASSERT_TRUE (load ("pattern320.mp4"));   // the old movie goes as well

    if (c.fault != nullptr)
        DirectShowStandIn::setFault (c.fault, E_FAIL);

    bool dispatched = false;
    // The posted message can only run if something dispatches messages before loadMovie returns,
    // so the flag tells whether the load itself ran the loop.
    juce::MessageManager::callAsync ([&] { dispatched = true; });

    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE (load (c.file));
    const auto elapsed = std::chrono::steady_clock::now() - started;

    // A null fault stands for a missing or unplayable file. Those fail at RenderFile too, so they
    // are expected to behave like the planted RenderFile failure.
    const bool renderFileFailed = c.fault == nullptr || std::string (c.fault) == "IGraphBuilder::RenderFile";
    EXPECT_EQ (dispatched, renderFileFailed);
    if (renderFileFailed)
        EXPECT_GE (elapsed, std::chrono::milliseconds (195));

    EXPECT_FALSE (movie->isMovieOpen());
    EXPECT_FALSE (movie->isPlaying());
    EXPECT_EQ (movie->getPosition(), 0.0);
    EXPECT_EQ (QKDirectShowComponentInspector::nativeWindow (*movie), nullptr);
    EXPECT_EQ (DirectShowStandIn::liveObjectCount(), 0);
    EXPECT_EQ (Win32StandIn_LiveWindowCount(), baselineWindows);
    EXPECT_EQ (DirectShowStandIn::currentGraph(), nullptr);

    // And the next load works.
    DirectShowStandIn::clearFaults();
    // The component must be reusable after any failed step; the planted fault has to be cleared
    // first or this load would fail the same way.
    EXPECT_TRUE (load ("pattern320.mp4"));
}

// Fourteen rows make one call fail while the file is good; the last three leave the calls alone
// and use a bad file. Test names may hold only letters, digits and underscores, so strings such as
// "IFilterGraph::AddFilter" go through nameOf.
INSTANTIATE_TEST_SUITE_P (EveryStep, LoadFailureTest, ::testing::Values (
    LoadFailure { "CoCreateInstance:FilterGraph", "pattern320.mp4" },
    LoadFailure { "QueryInterface:IMediaControl", "pattern320.mp4" },
    LoadFailure { "QueryInterface:IMediaPosition", "pattern320.mp4" },
    LoadFailure { "QueryInterface:IMediaEventEx", "pattern320.mp4" },
    LoadFailure { "QueryInterface:IBasicAudio", "pattern320.mp4" },
    LoadFailure { "CoCreateInstance:EnhancedVideoRenderer", "pattern320.mp4" },
    LoadFailure { "IFilterGraph::AddFilter", "pattern320.mp4" },
    LoadFailure { "QueryInterface:IMFGetService", "pattern320.mp4" },
    LoadFailure { "IMFGetService::GetService", "pattern320.mp4" },
    LoadFailure { "IMFVideoDisplayControl::SetVideoWindow", "pattern320.mp4" },
    LoadFailure { "IMFVideoDisplayControl::SetAspectRatioMode", "pattern320.mp4" },
    LoadFailure { "IGraphBuilder::RenderFile", "pattern320.mp4" },
    LoadFailure { "IMFVideoDisplayControl::GetNativeVideoSize", "pattern320.mp4" },
    LoadFailure { "IMediaEventEx::SetNotifyWindow", "pattern320.mp4" },
    LoadFailure { nullptr, "notes.mp4" },
    LoadFailure { nullptr, "empty.mp4" },
    LoadFailure { nullptr, "does-not-exist.mp4" }),
    [] (const auto& info) { return nameOf (info.param.fault != nullptr ? info.param.fault : info.param.file); });

// The native window needs a peer as its parent. The load has to notice its absence before it
// creates the graph, so neither a COM object nor a window is made.
TEST_F (DirectShowComponentTest, WithoutAPeerNothingIsBuilt)
{
    host->detach();
    DirectShowStandIn::clearCallLog();
    EXPECT_FALSE (load ("pattern320.mp4"));
    EXPECT_EQ (DirectShowStandIn::callCount ("CoCreateInstance:FilterGraph"), 0);
    EXPECT_EQ (Win32StandIn_LiveWindowCount(), baselineWindows);
}

TEST_F (DirectShowComponentTest, NoUpdateKeepsAskingWithoutAWindow)
{
    // A load that fails once its window was made leaves the window's update pending.
    DirectShowStandIn::setFault ("IMFGetService::GetService", E_FAIL);
    EXPECT_FALSE (load ("pattern320.mp4"));
    runLoopFor (50);
    // With no window to place, the update has to end and not post itself again; otherwise it would
    // stay pending and keep the message loop busy.
    EXPECT_FALSE (QKDirectShowComponentInspector::isUpdatePending (*movie));

    // So does a movie closed right after a move asked for the update.
    DirectShowStandIn::clearFaults();
    ASSERT_TRUE (load ("pattern320.mp4"));
    movie->setBounds (30, 30, 200, 150);
    // Checked before the loop runs: the move has asked for the update, but it has not been carried
    // out. Closing now removes the window the update was meant for.
    EXPECT_TRUE (QKDirectShowComponentInspector::isUpdatePending (*movie));
    movie->closeMovie();
    runLoopFor (50);
    EXPECT_FALSE (QKDirectShowComponentInspector::isUpdatePending (*movie));
}

//==============================================================================
class EndOfMovieTest : public DirectShowComponentTest,
                       public ::testing::WithParamInterface<bool> {};

// Playback starts at 1.8 s of a 2 s movie, so the end arrives after about 0.2 s and the wait of 3
// s leaves ample room.
TEST_P (EndOfMovieTest, LoopsOrPausesAtTheEnd)
{
    const bool looping = GetParam();
    movie->setLooping (looping);   // kept without a movie and across loads
    ASSERT_TRUE (load ("pattern320.mp4"));
    EXPECT_EQ (movie->isLooping(), looping);

    DirectShowStandIn::clearCallLog();
    movie->setPosition (1.8);
    movie->play();
    EXPECT_TRUE (movie->isPlaying());

    // The log was cleared after loading, so a freed event here is one that came in since then: the
    // component has taken it from the graph.
    ASSERT_TRUE (runLoopUntil ([] { return DirectShowStandIn::callCount ("IMediaEvent::FreeEventParams") > 0; }, 3000));

    if (looping)
    {
        EXPECT_TRUE (movie->isPlaying());
        // A loop starts again from 0, while a movie left at its end would stand at 2.0.
        EXPECT_LT (movie->getPosition(), 0.5);
        runLoopFor (200);
        // A position that was merely reset would still be 0 after another 200 ms; more than 0.1
        // shows that the clock runs.
        EXPECT_GT (movie->getPosition(), 0.1);   // still running
    }
    else
    {
        EXPECT_FALSE (movie->isPlaying());
        // Without looping the movie stays open and paused at its very end, not rewound.
        EXPECT_NEAR (movie->getPosition(), 2.0, 1e-6);
        EXPECT_TRUE (movie->isMovieOpen());
    }
}

INSTANTIATE_TEST_SUITE_P (LoopSetting, EndOfMovieTest, ::testing::Values (true, false),
                          [] (const auto& info) { return std::string (info.param ? "Looping" : "NotLooping"); });

// The parameter pairs an event code with whether that event must close the movie.
class GraphEventTest : public DirectShowComponentTest,
                       public ::testing::WithParamInterface<std::pair<LONG, bool>> {};

TEST_P (GraphEventTest, AbortErrorAndDeviceLossCloseTheMovie)
{
    const auto [code, closes] = GetParam();
    ASSERT_TRUE (load ("pattern320.mp4"));
    movie->play();
    const HWND window = QKDirectShowComponentInspector::nativeWindow (*movie);

    DirectShowStandIn::clearCallLog();
    ASSERT_EQ (DirectShowStandIn::queueEvent (DirectShowStandIn::currentGraph(), code, 0, 0), S_OK);
    // This holds for the closing codes as well: the event's parameters are freed even when
    // handling it releases the graph.
    ASSERT_TRUE (runLoopUntil ([] { return DirectShowStandIn::callCount ("IMediaEvent::FreeEventParams") == 1; }));
    runLoopFor (30);

    EXPECT_EQ (movie->isMovieOpen(), ! closes);
    if (closes)
    {
        EXPECT_EQ (movie->getCurrentMoviePath(), juce::File());
        EXPECT_FALSE (movie->isPlaying());
        EXPECT_EQ (DirectShowStandIn::liveObjectCount(), 0);
        EXPECT_FALSE (isWindowAlive (window));
    }
    else
    {
        EXPECT_TRUE (movie->isPlaying());
        EXPECT_TRUE (isWindowAlive (window));
    }
}

// Names use the decimal code, so 0x50 becomes "Code80". The last two rows are events that must
// leave the movie open and playing.
INSTANTIATE_TEST_SUITE_P (Codes, GraphEventTest, ::testing::Values (
    std::make_pair ((LONG) EC_USERABORT, true),
    std::make_pair ((LONG) EC_ERRORABORT, true),
    std::make_pair ((LONG) EC_DEVICE_LOST, true),
    std::make_pair ((LONG) EC_ERRORABORTEX, true),
    std::make_pair ((LONG) EC_REPAINT, false),
    std::make_pair ((LONG) 0x50, false)),
    [] (const auto& info) { return "Code" + std::to_string (info.param.first); });

TEST_F (DirectShowComponentTest, EventsAfterAClosingEventAreNotRead)
{
    ASSERT_TRUE (load ("pattern320.mp4"));
    // A plain pointer, usable only while the movie is open. Both events are therefore queued
    // before the loop runs and the first one closes the movie.
    auto* graph = DirectShowStandIn::currentGraph();
    DirectShowStandIn::clearCallLog();
    DirectShowStandIn::queueEvent (graph, EC_ERRORABORT, 0, 0);
    DirectShowStandIn::queueEvent (graph, EC_REPAINT, 0, 0);
    ASSERT_TRUE (runLoopUntil ([this] { return ! movie->isMovieOpen(); }));
    runLoopFor (30);
    // Two events were waiting but only one was read: once the first has closed the movie, the
    // graph must not be asked again.
    EXPECT_EQ (DirectShowStandIn::callCount ("IMediaEvent::GetEvent"), 1);
}

// If the component read events until none were left, this graph would hold it as long as the flood
// lasts. The test measures how long an ordinary message has to wait meanwhile.
TEST_F (DirectShowComponentTest, AGraphThatNeverRunsOutOfEventsDoesNotHoldTheMessageThread)
{
    ASSERT_TRUE (load ("pattern320.mp4"));
    auto* graph = DirectShowStandIn::currentGraph();
    DirectShowStandIn::clearCallLog();

    // Events come as fast as they are read: a few hundred are always waiting.
    std::atomic<bool> stop { false };
    std::atomic<int> queued { 0 };
    std::thread flood ([&]
    {
        // The flood ends by itself after 3 s, so even a component that never yields gets free
        // again and the test fails on the time limit instead of hanging.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (3);
        while (! stop && std::chrono::steady_clock::now() < end)
        {
            // Keeps the queue about 300 events ahead of the reads: after 50 calls to GetEvent, up
            // to 350 have been queued.
            while (queued < DirectShowStandIn::callCount ("IMediaEvent::GetEvent") + 300)
            {
                DirectShowStandIn::queueEvent (graph, 0x50, 0, 0);   // one the component ignores
                ++queued;
            }
            std::this_thread::yield();
        }
    });
    // Waits for the full backlog, so the message posted next really competes with waiting events.
    while (queued < 300)
        std::this_thread::yield();

    bool served = false;
    juce::MessageManager::callAsync ([&] { served = true; });
    const auto posted = std::chrono::steady_clock::now();
    // The result is kept and checked after the join. An ASSERT here could leave the test early,
    // and destroying a thread that has not been joined ends the program.
    const bool ok = runLoopUntil ([&] { return served; }, 5000);
    const auto waitedMs = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - posted).count();
    stop = true;
    // The thread uses the graph and local variables by reference, so it must have finished before
    // the test returns and the fixture releases the movie.
    flood.join();

    EXPECT_TRUE (ok);
    EXPECT_LT (waitedMs, 1000);
    EXPECT_GT (DirectShowStandIn::callCount ("IMediaEvent::FreeEventParams"), 0);
    EXPECT_TRUE (movie->isMovieOpen());
}

//==============================================================================
TEST_F (DirectShowComponentTest, VolumeIsLinearInHundredthsOfADecibel)
{
    ASSERT_TRUE (load ("pattern320.mp4"));
    IBasicAudio* audio = nullptr;
    // Reads the volume from the graph's own interface, so the scale is checked apart from the
    // component's getter. The query adds a reference, which is released before the movie is
    // closed.
    ASSERT_EQ (DirectShowStandIn::currentGraph()->QueryInterface (IID_IBasicAudio, (void**) &audio), S_OK);

    // The expected value is gain * 10000 - 10000, with the gain held between 0 and 1. A gain of
    // 0.25 gives 2500 - 10000 = -7500; 1.5 counts as 1 and gives 0; 0.33333 gives -6666.7,
    // expected as -6667.
    const std::pair<float, LONG> table[] = {
        { 1.0f, 0 }, { 1.5f, 0 }, { 0.0f, -10000 }, { -0.2f, -10000 }, { 0.25f, -7500 },
        { 0.5f, -5000 }, { 0.9f, -1000 }, { 0.33333f, -6667 }, { 0.0001f, -9999 },
    };
    for (auto [gain, expected] : table)
    {
        movie->setMovieVolume (gain);
        // Starts at 1, which is outside the scale of -10000 to 0, so a value that was never
        // written cannot match.
        LONG v = 1;
        audio->get_Volume (&v);
        EXPECT_EQ (v, expected) << gain;
        // The getter reports the stored volume and not the gain that was passed in: after 1.5 it
        // gives 1.0, and after 0.33333 it gives 0.3333.
        EXPECT_FLOAT_EQ (movie->getMovieVolume(), (float) (expected + 10000) / 10000.0f);
    }
    audio->Release();

    movie->closeMovie();
    EXPECT_EQ (movie->getMovieVolume(), 0.0f);
}

TEST_F (DirectShowComponentTest, BoundsKeepTheMoviesAspectRatio)
{
    movie->setBoundsWithCorrectAspectRatio ({ 10, 20, 600, 349 }, juce::RectanglePlacement::centred);
    EXPECT_EQ (movie->getBounds(), juce::Rectangle<int> (10, 20, 600, 349));   // no movie: the whole area

    ASSERT_TRUE (load ("pattern320.mp4"));
    movie->setBoundsWithCorrectAspectRatio ({ 0, 0, 600, 349 }, juce::RectanglePlacement::centred);
    // The picture is 320 by 240. The height limits it: 349 / 240 is about 1.454, less than 600 /
    // 320 = 1.875. The width becomes about 465.3, and centring leaves (600 - 465.3) / 2, about
    // 67.3, on the left.
    EXPECT_EQ (movie->getHeight(), 349);
    EXPECT_NEAR (movie->getWidth(), 465, 1);
    EXPECT_NEAR (movie->getX(), 67, 1);

    movie->setBoundsWithCorrectAspectRatio ({ 0, 0, 600, 349 }, juce::RectanglePlacement (0x124));
    // With this placement the picture keeps its own size and is only centred: (600 - 320) / 2 =
    // 140, and (349 - 240) / 2 = 54.5, which ends up as 54.
    EXPECT_EQ (movie->getBounds(), juce::Rectangle<int> (140, 54, 320, 240));

    // An area without width has no room to fit a ratio into and is taken over unchanged.
    movie->setBoundsWithCorrectAspectRatio ({ 0, 0, 0, 349 }, juce::RectanglePlacement::centred);
    EXPECT_EQ (movie->getBounds(), juce::Rectangle<int> (0, 0, 0, 349));
}

TEST_F (DirectShowComponentTest, PaintsGreyWithoutAMovie)
{
    EXPECT_EQ (snapshotPixel (*movie, 10, 10), juce::Colour (0xff808080));
}

TEST_F (DirectShowComponentTest, NativeWindowFollowsMovesSizesAndVisibility)
{
    ASSERT_TRUE (load ("pattern320.mp4"));
    const HWND window = QKDirectShowComponentInspector::nativeWindow (*movie);

    movie->setBounds (50, 60, 200, 150);
    // No loop runs between the move and this check: the window has to follow within setBounds
    // itself. The same goes for hiding and showing it below.
    EXPECT_EQ (windowGeometry (window), juce::Rectangle<int> (50, 60, 200, 150));

    host->root.setTopLeftPosition (0, 0);
    movie->setBounds (50, 60, 0, 150);   // nothing to cover: the window stays
    EXPECT_EQ (windowGeometry (window), juce::Rectangle<int> (50, 60, 200, 150));

    movie->setVisible (false);
    EXPECT_FALSE (IsWindowVisible (window));
    movie->setVisible (true);
    EXPECT_TRUE (IsWindowVisible (window));

    // The picture is placed in the window again on the next update.
    movie->setBounds (0, 0, 300, 200);
    // The picture keeps 4:3 inside the 300 by 200 window: 200 * 4 / 3 = 266.7, so 267 wide at full
    // height. Unlike the window's bounds, this rectangle changes in a later message and has to be
    // waited for.
    ASSERT_TRUE (runLoopUntil ([&] {
        auto r = DirectShowStandIn::presentation (window).pictureRect;
        return r.right - r.left == 267 && r.bottom - r.top == 200;
    }));
}

// The native window belongs to the peer it was made in, so a new peer needs a new window. The
// graph lives on throughout, and the movie stays open with its position.
TEST_F (DirectShowComponentTest, ANewPeerGetsANewWindowOnTheNextTurn)
{
    ASSERT_TRUE (load ("frames.mp4"));
    const HWND first = QKDirectShowComponentInspector::nativeWindow (*movie);

    host->moveToNewHostWindow();
    // The handle may be null between the old window and the new one, so a mere change is not
    // enough to wait for.
    ASSERT_TRUE (runLoopUntil ([&] { return QKDirectShowComponentInspector::nativeWindow (*movie) != first && QKDirectShowComponentInspector::nativeWindow (*movie) != nullptr; }));
    const HWND second = QKDirectShowComponentInspector::nativeWindow (*movie);
    EXPECT_FALSE (isWindowAlive (first));
    ASSERT_TRUE (runLoopUntil ([&] { return DirectShowStandIn::presentation (second).drawn; }));

    // The events now reach the new window.
    movie->setPosition (1.9);
    movie->play();
    // From 1.9 s the end is about 0.1 s away. Playing stops only when the end event is handled,
    // which shows that the graph now notifies the new window.
    ASSERT_TRUE (runLoopUntil ([this] { return ! movie->isPlaying(); }, 3000));

    // Taken out of the panel, the window cannot be made; put back, it is made again.
    host->root.removeChildComponent (movie.get());
    runLoopFor (50);
    EXPECT_EQ (QKDirectShowComponentInspector::nativeWindow (*movie), nullptr);
    // The update gives up while there is no peer instead of asking again; adding the component
    // back is what starts it anew.
    EXPECT_FALSE (QKDirectShowComponentInspector::isUpdatePending (*movie));
    host->root.addAndMakeVisible (*movie);
    ASSERT_TRUE (runLoopUntil ([this] { return QKDirectShowComponentInspector::nativeWindow (*movie) != nullptr; }));
    EXPECT_TRUE (movie->isMovieOpen());
    // The movie stands paused at its end, so the new window gets its picture from a redraw and not
    // from running playback.
    ASSERT_TRUE (runLoopUntil ([this] { return DirectShowStandIn::presentation (QKDirectShowComponentInspector::nativeWindow (*movie)).drawn; }));
}
