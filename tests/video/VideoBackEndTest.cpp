// The video component and its back-end: frame arithmetic at 25 and 29.97 fps, the composite
// seeks and reports, the position poll, and the missing back-end.

#include "DirectShowVideoCompImpl.h"
#include "DirectShowComponentInspector.h"
#include "QKException.h"
#include "VideoComponent.h"
#include "VideoTestSupport.h"
#include "PreviewSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace VideoTest;

namespace
{
    /** The DirectShow back-end with its rate set directly, for the arithmetic alone. */
    struct RateProbe : DirectShowVideoCompImpl
    {
        // No movie is opened: setting the two fields is enough for the frame conversions. They
        // must agree, as each is the inverse of the other, and the rate must not be 0.
        explicit RateProbe (double rate)   { fps = rate; frameDuration = 1.0 / rate; }
    };

    /** A back-end of raw operations only, for the base class's own arithmetic. */
    struct PlainBackEnd : VideoCompImpl
    {
        explicit PlainBackEnd (double rate)   { fps = rate; frameDuration = 1.0 / rate; }
        void rawPlay() override {}
        juce::Component* getComponent() override   { return nullptr; }
        juce::File getFile() override              { return {}; }
        bool isOpen() override                     { return true; }
        double getDuration() override              { return 0; }
        void getVideoSize (int&, int&) override {}
        void setVideoBounds (juce::Rectangle<int>, juce::RectanglePlacement) override {}
        void setVolume (float) override {}
        float getVolume() override                 { return 0; }
        void setLooping (bool) override {}
        bool isLooping() override                  { return false; }
        bool isPlaying() override                  { return false; }
        void rawPause() override {}
        void rawGoToStart() override {}
        void rawSeek (double p) override           { position = p; }
        double rawGetPosition() override           { return position; }
        void setRate (float) override {}
        bool rawQuery() override                   { return false; }
        bool openFile (const juce::File&) override { return true; }
        void closeFile() override {}
        double position = 0.0;
    };

    // Keeps the reports in the order they came, so a test can compare whole sequences: "state 3"
    // when playing starts, "state 4" on a pause or the end, "state 0" with no video. Position
    // values are not in the list; the last one is in lastPosition, where -1 means that none has
    // come.
    struct Recorder : VideoPlayerDelegate
    {
        void videoStateChanged (int s) override        { events.push_back ("state " + std::to_string (s)); }
        void videoPositionChanged (double t) override  { events.push_back ("position"); lastPosition = t; }
        int count (const std::string& e) const         { return (int) std::count (events.begin(), events.end(), e); }
        std::vector<std::string> events;
        double lastPosition = -1.0;
    };

    // The recorder is declared last and so destroyed first, before the component that was given
    // its address. TearDown therefore drops the component while the recorder still exists, and
    // before the panel that shows it. The JUCE initialiser is declared first and outlives them
    // all.
    class VideoComponentTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            host = std::make_unique<PanelHost>();
            video = std::make_unique<VideoComponent>();
            host->root.addAndMakeVisible (*video);
            video->setDelegate (&recorder);
            video->setVideoBounds ({ 0, 0, 320, 240 }, juce::RectanglePlacement::centred);
            // The setting is static and would carry over from the looping test.
            PreviewSettings::loopPlayback = false;
        }

        void TearDown() override
        {
            video.reset();
            host.reset();
        }

        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        std::unique_ptr<PanelHost> host;
        std::unique_ptr<VideoComponent> video;
        Recorder recorder;
    };
}

//==============================================================================
TEST (FrameArithmetic, WorkedValuesAt25)
{
    // A seek aims a quarter of a frame before the frame's start: 1 * 0.04 - 0.01 = 0.03 and 10 *
    // 0.04 - 0.01 = 0.39. Frame 0 has nothing before it and stays at 0.
    RateProbe b (25.0);
    EXPECT_EQ (b.frameToPosition (0), 0.0);
    EXPECT_NEAR (b.frameToPosition (1), 0.03, 1e-12);
    EXPECT_NEAR (b.frameToPosition (10), 0.39, 1e-12);
    // Reading back rounds to the nearest frame, with half a frame counting up: 0.39 / 0.04 = 9.75
    // gives 10, 0.02 / 0.04 = 0.5 gives 1, and 0.019 / 0.04 = 0.475 gives 0. A negative position
    // counts as frame 0.
    EXPECT_EQ (b.positionToFrame (0.39), 10);
    EXPECT_EQ (b.positionToFrame (0.02), 1);
    EXPECT_EQ (b.positionToFrame (0.019), 0);
    EXPECT_EQ (b.positionToFrame (-0.5), 0);
    // A time, unlike a position, is truncated: 0.079 / 0.04 = 1.975 is still frame 1.
    EXPECT_EQ (b.timeToFrame (0.079), 1);
    EXPECT_DOUBLE_EQ (b.frameToTime (10), 0.4);
}

TEST (FrameArithmetic, WorkedValuesAt2997)
{
    RateProbe b (29.97);
    const double fd = 1.0 / 29.97;
    EXPECT_EQ (b.timeToFrame (0.5), 14);   // 14.985 truncated
    EXPECT_NEAR (b.frameToPosition (14), 14 * fd - 0.25 * fd, 1e-12);
    EXPECT_EQ (b.positionToFrame (b.frameToPosition (b.timeToFrame (0.5))), 14);
}

// Runs both sets of conversions at four rates, since rounding errors differ from rate to rate and
// grow with the frame number. The step of 7 keeps the run short and still reaches frame 19999.
TEST (FrameArithmetic, SeekPositionsReadBackAsTheirFrames)
{
    for (double rate : { 25.0, 29.97, 23.976, 59.94 })
    {
        RateProbe ds (rate);
        PlainBackEnd base (rate);
        for (juce::int64 n = 0; n < 20000; n += 7)
        {
            ASSERT_EQ (ds.positionToFrame (ds.frameToPosition (n)), n) << rate << " frame " << n;
            ASSERT_EQ (base.positionToFrame (base.frameToPosition (n)), n) << rate << " frame " << n;
            ASSERT_LE (ds.frameToPosition (n), ds.frameToTime (n));   // never after the frame's start
        }
    }

    // The base class aims later, not earlier: frame 0 is sought at 1.25 * 0.04 = 0.05, and a
    // position below one duration still reads as frame 0. Its positions and those of the
    // DirectShow back-end must not be mixed.
    PlainBackEnd base (25.0);
    EXPECT_EQ (base.positionToFrame (0.039), 0);   // below one frame duration
    EXPECT_NEAR (base.frameToPosition (0), 0.05, 1e-12);
}

//==============================================================================
TEST_F (VideoComponentTest, FrameStepsSeekAndReportOnTheFrameGrid)
{
    ASSERT_TRUE (video->loadVideo (juce::File (fixture ("frames.mp4")), 25.0));
    auto* impl = video->getImpl();

    video->setPosition (0.0);
    recorder.events.clear();
    video->previousFrame();   // at frame 0: nothing
    EXPECT_TRUE (recorder.events.empty());

    impl->setFrame (10, false);
    // The raw position is 0.39 here; the time handed out is the start of frame 10.
    EXPECT_DOUBLE_EQ (video->getCurrentTime(), 0.4);
    video->previousFrame();
    EXPECT_EQ (impl->getCurrentFrame(), 9);
    // One report for the two calls: the step made it, and setFrame with false stayed silent.
    EXPECT_EQ (recorder.count ("position"), 1);
    EXPECT_DOUBLE_EQ (recorder.lastPosition, 9 * 0.04);

    impl->setFrame (1, false);
    video->previousFrame();
    EXPECT_EQ (impl->rawGetPosition(), 0.0);

    impl->setFrame (49, false);   // the last frame
    video->nextFrame();           // no upper bound: frame 50 is asked for
    // Frame 50 is sought at 50 * 0.04 - 0.01 = 1.99, still inside the two seconds. Frame 51 would
    // be at 2.03 and ends up at 2.0.
    EXPECT_EQ (impl->getCurrentFrame(), 50);
    video->nextFrame();           // past the end the graph keeps its end
    EXPECT_NEAR (impl->rawGetPosition(), 2.0, 1e-6);

    video->goToFirstFrame();
    EXPECT_EQ (impl->rawGetPosition(), 0.0);

    // The picture follows the steps.
    impl->setFrame (17, true);
    const HWND window = QKDirectShowComponentInspector::nativeWindow (*static_cast<QKDirectShowComponent*> (static_cast<DirectShowVideoCompImpl*> (impl)));
    // The picture arrives while the loop turns, so the test waits for the frame time 17 * 0.04 =
    // 0.68 before it reads the luma.
    ASSERT_TRUE (runLoopUntil ([&] { return std::abs (DirectShowStandIn::presentation (window).frameTime - 0.68) < 1e-6; }));
    EXPECT_EQ (frameNumberShown (window), 17);
}

TEST_F (VideoComponentTest, SetPositionTruncatesToTheFrameAt2997)
{
    ASSERT_TRUE (video->loadVideo (juce::File (fixture ("pattern640.mp4")), 29.97));
    // 0.5 * 29.97 = 14.985 truncates to frame 14. The seek goes to about 0.4588, and the delegate
    // is told 0.4671, the start of that frame, not the 0.5 asked for.
    video->setPosition (0.5);
    const double fd = 1.0 / 29.97;
    EXPECT_NEAR (video->getImpl()->rawGetPosition(), 14 * fd - 0.25 * fd, 1e-9);
    EXPECT_DOUBLE_EQ (recorder.lastPosition, 14 * fd);
}

TEST_F (VideoComponentTest, LoadRulesForRatesAndFailures)
{
    DirectShowStandIn::clearCallLog();
    try
    {
        video->loadVideo (juce::File (fixture ("pattern320.mp4")), 0.0);
        FAIL() << "no exception";
    }
    catch (const QKException& e)
    {
        EXPECT_EQ (e.code, 5);
        EXPECT_EQ (e.message, "fps = 0");
    }
    EXPECT_EQ (DirectShowStandIn::callCount ("CoCreateInstance:FilterGraph"), 0);

    ASSERT_TRUE (video->loadVideo (juce::File (fixture ("pattern320.mp4")), 25.0));
    EXPECT_TRUE (recorder.events.empty());   // loads do not report
    // A failed load does not keep the movie that was open: it is closed, and the current frame
    // falls back to 0.
    EXPECT_FALSE (video->loadVideo (juce::File (fixture ("notes.mp4")), 25.0));
    EXPECT_FALSE (video->getImpl()->isOpen());
    EXPECT_EQ (video->getImpl()->getCurrentFrame(), 0);
    EXPECT_EQ (video->getImpl()->frameToTime (100), 0.0);   // the rate went with the movie
}

TEST_F (VideoComponentTest, PlayWithNothingOpenReportsNoVideoAndStopsPolling)
{
    video->play();
    EXPECT_EQ (recorder.count ("state 3"), 0);
    ASSERT_TRUE (runLoopUntil ([this] { return recorder.count ("state 0") == 1; }, 1000));
    auto* timed = static_cast<DirectShowVideoCompImpl*> (video->getImpl());
    EXPECT_FALSE (timed->isPolling());
    // A poll still running would report again in this time.
    runLoopFor (250);
    EXPECT_EQ (recorder.count ("state 0"), 1);
}

TEST_F (VideoComponentTest, PollReportsPositionsThenTheEnd)
{
    ASSERT_TRUE (video->loadVideo (juce::File (fixture ("pattern320.mp4")), 25.0));
    video->applyLoopSetting();
    video->setPosition (1.6);
    recorder.events.clear();

    video->play();
    ASSERT_EQ (recorder.events, std::vector<std::string> { "state 3" });
    ASSERT_TRUE (runLoopUntil ([this] { return recorder.count ("state 4") == 1; }, 3000));

    // The end: positions while playing, then the last position and the pause; the poll stops.
    EXPECT_GE (recorder.count ("position"), 2);
    EXPECT_EQ (recorder.events.back(), "state 4");
    EXPECT_EQ (recorder.events[recorder.events.size() - 2], "position");
    // The position is reported on the frame grid, so the tolerance is just over one frame of 0.04
    // s.
    EXPECT_NEAR (recorder.lastPosition, 2.0, 0.041);
    EXPECT_FALSE (static_cast<DirectShowVideoCompImpl*> (video->getImpl())->isPolling());
}

TEST_F (VideoComponentTest, LoopingKeepsPlayingAndReporting)
{
    PreviewSettings::loopPlayback = true;
    ASSERT_TRUE (video->loadVideo (juce::File (fixture ("pattern320.mp4")), 25.0));
    video->applyLoopSetting();
    video->setPosition (1.8);
    video->play();
    // setPosition has already reported a value near 1.8, so one below 0.5 means that the movie was
    // rewound. The lower bound shuts out the initial -1.
    ASSERT_TRUE (runLoopUntil ([this] { return recorder.lastPosition >= 0.0 && recorder.lastPosition < 0.5; }, 3000));
    EXPECT_TRUE (video->isPlaying());
    EXPECT_EQ (recorder.count ("state 4"), 0);
}

TEST_F (VideoComponentTest, StopPlaybackPausesSilentlyAndThePollTellsTheEnd)
{
    ASSERT_TRUE (video->loadVideo (juce::File (fixture ("pattern320.mp4")), 25.0));
    video->play();
    recorder.events.clear();

    // The call itself tells the delegate nothing. The poll, still running, finds the graph not
    // playing and sends the last position and the pause, in that order.
    video->stopPlayback();
    EXPECT_FALSE (video->isPlaying());
    EXPECT_TRUE (recorder.events.empty());
    ASSERT_TRUE (runLoopUntil ([this] { return recorder.count ("state 4") == 1; }, 1000));
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "position", "state 4" }));
}

TEST_F (VideoComponentTest, APauseWhilePollingIsReportedTwice)
{
    ASSERT_TRUE (video->loadVideo (juce::File (fixture ("pattern320.mp4")), 25.0));
    video->play();
    runLoopFor (150);
    recorder.events.clear();

    // A direct pause reports at once, and the poll then finds the movie paused and reports a
    // position and the pause again. A delegate must accept the second "state 4".
    video->pause();
    ASSERT_EQ (recorder.events, std::vector<std::string> { "state 4" });
    // Paused on the frame grid: the raw position is a seek position.
    auto* impl = video->getImpl();
    EXPECT_NEAR (impl->rawGetPosition(), impl->frameToPosition (impl->getCurrentFrame()), 1e-9);

    ASSERT_TRUE (runLoopUntil ([this] { return recorder.count ("state 4") == 2; }, 1000));
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "state 4", "position", "state 4" }));
}

TEST_F (VideoComponentTest, DeletingWhilePlayingPausesTheGraphFirst)
{
    ASSERT_TRUE (video->loadVideo (juce::File (fixture ("pattern320.mp4")), 25.0));
    video->play();
    DirectShowStandIn::clearCallLog();
    video.reset();

    const auto log = DirectShowStandIn::callLog();
    auto pause = std::find (log.begin(), log.end(), "IMediaControl::Pause");
    auto stop = std::find (log.begin(), log.end(), "IMediaControl::Stop");
    ASSERT_NE (pause, log.end());
    ASSERT_NE (stop, log.end());
    EXPECT_LT (pause, stop);
    EXPECT_EQ (DirectShowStandIn::liveObjectCount(), 0);
}

TEST_F (VideoComponentTest, WithoutABackEndEveryRequestThrows)
{
    video->setImpl (nullptr);
    // The delegate may be set with no back-end, unlike the requests below. The old back-end's
    // component has left the child list by now.
    EXPECT_NO_THROW (video->setDelegate (nullptr));
    EXPECT_EQ (video->getNumChildComponents(), 0);

    const std::vector<std::function<void()>> requests = {
        [&] { video->applyLoopSetting(); }, [&] { video->setVolume (0.5f); }, [&] { video->isPlaying(); },
        [&] { video->setVideoBounds ({}, {}); }, [&] { video->play(); }, [&] { video->pause(); },
        [&] { video->getCurrentTime(); }, [&] { video->previousFrame(); }, [&] { video->nextFrame(); },
        [&] { video->goToFirstFrame(); }, [&] { video->setPosition (1.0); }, [&] { video->stopPlayback(); },
        [&] { video->loadVideo (juce::File (fixture ("pattern320.mp4")), 25.0); },
    };
    // ADD_FAILURE goes on with the loop where FAIL would leave the test, so one request that does
    // not throw cannot hide the others.
    for (auto& request : requests)
    {
        try
        {
            request();
            ADD_FAILURE() << "no exception";
        }
        catch (const QKException& e)
        {
            EXPECT_EQ (e.code, 5);
            EXPECT_EQ (e.message, "VideoCompImpl not set");
        }
    }
}

TEST_F (VideoComponentTest, ANewBackEndGetsTheDelegateAndTheChildSlot)
{
    auto* next = new DirectShowVideoCompImpl();
    // The back-end is handed over as a raw pointer and not deleted here. It receives the delegate
    // that was set before it came, so a caller need not set it again.
    video->setImpl (next);
    EXPECT_EQ (next->getDelegate(), &recorder);
    ASSERT_EQ (video->getNumChildComponents(), 1);
    EXPECT_EQ (video->getChildComponent (0), next->getComponent());
    EXPECT_TRUE (next->getComponent()->isVisible());
}
