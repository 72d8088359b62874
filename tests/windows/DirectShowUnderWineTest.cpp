// The video back-end on Windows' own DirectShow and Enhanced Video Renderer (Wine's): a movie
// loads paused at its first picture, which the renderer shows in the native window over the
// component; it plays, loops or pauses at its end and steps by frames; a file DirectShow cannot
// play shows "Unsupported format". The frame fixtures' gray level tells each frame's number.
//
// Most cases play frames.tdv through the tests' own source filter (TopDownMovieSource.h), whose
// top-down pictures Wine's renderer takes; what the renderer presented is read back through its
// video display control. The movies of Wine's own parsers and decoders (frames.avi, pattern.mp4)
// are first tried in the renderer probe, a process of their own; so is the native window's own
// picture (WineVideoLimits.h). A case the environment cannot do is skipped with what was seen.
#include "WindowsTestSupport.h"
#include "DirectShowComponentInspector.h"
#include "TopDownMovieSource.h"
#include "WineVideoLimits.h"

#include "DirectShowVideoCompImpl.h"
#include "PreviewSettings.h"
#include "QKDirectShowComponent.h"
#include "QKDirectShowHelpers.h"
#include "VideoPlayerComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace WindowsTest;

namespace
{
    // frames.*: 2 s at 25 frames per second, 320 x 240; frame n gray 16 + 4 n below a red band of
    // 40 rows at its top. pattern.mp4: 2 s, 320 x 240.
    constexpr int frameCount = 50;
    constexpr int red = 0xff0000;

    bool closeTo (int colour, int expected, int tolerance = 3)
    {
        for (int shift : { 16, 8, 0 })
            if (std::abs (((colour >> shift) & 0xff) - ((expected >> shift) & 0xff)) > tolerance)
                return false;
        return true;
    }

    /** The frame number of a gray of the fixture, or -1 for any other colour. */
    int frameOfGray (int colour)
    {
        const int level = (colour >> 16) & 0xff;
        if (colour < 0 || ! closeTo (colour, level * 0x010101) || level < 14)
            return -1;
        const int n = juce::roundToInt ((level - 16) / 4.0);
        return n < frameCount && closeTo (colour, (16 + 4 * n) * 0x010101, 2) ? n : -1;
    }

    /** The frame number that a picture of the fixture shows, at any size (the renderer scales
        it to the window): the red band at its top, the same gray in its middle and near its
        bottom; -1 for anything else. */
    int frameIn (const TopDownMovieSource::Picture& picture)
    {
        const int w = picture.width, h = picture.height;
        if (w < 32 || h < 24 || ! closeTo ((int) picture.at (w / 2, h / 24), red))
            return -1;
        const int centre = (int) picture.at (w / 2, h / 2);
        return closeTo ((int) picture.at (w / 2, h * 23 / 24), centre) ? frameOfGray (centre) : -1;
    }

    /** The frame the native window's pixels show (its middle), or -1. */
    int frameShownIn (HWND window)
    {
        return frameOfGray (pixelAt (window, 160, 120));
    }

    #define SKIP_IF_NOT_EMPTY(check) \
        if (const auto reason = (check); ! reason.empty()) GTEST_SKIP() << reason

    /** The test source's registration in the test's own COM apartment, and the frames that the
        renderer it feeds presented. */
    class TopDownMovies
    {
    public:
        TopDownMovies()     { CoInitialize (nullptr); registration = std::make_unique<TopDownMovieSource::Registration>(); }
        ~TopDownMovies()    { registration.reset(); CoUninitialize(); }

        bool isValid() const   { return registration->isValid(); }

        /** The frame in the picture the renderer presented last: -1 until it presented one. */
        int frameShown()
        {
            TopDownMovieSource::Picture picture;
            if (TopDownMovieSource::readPresentedPicture (picture))
                lastFrame = frameIn (picture);
            return lastFrame;
        }

    private:
        std::unique_ptr<TopDownMovieSource::Registration> registration;
        int lastFrame = -1;
    };

    class DirectShowUnderWine : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (movies.isValid());
            host = std::make_unique<PanelHost>();
            movie = std::make_unique<QKDirectShowComponent>();
            host->root.addAndMakeVisible (*movie);
            movie->setBounds (20, 10, 320, 240);
            runLoopFor (20);
        }

        void TearDown() override
        {
            movie.reset();
            host.reset();
        }

        HWND peerWindow()   { return (HWND) host->root.getPeer()->getNativeHandle(); }

        /** Plays from 1.6 s to the end of the movie, which does not loop. */
        void playToTheEnd()
        {
            ASSERT_TRUE (movie->loadMovie (fixture ("frames.tdv")));
            movie->setPosition (1.6);
            movie->play();
            ASSERT_TRUE (runLoopUntil ([&] { return ! movie->isPlaying(); }, 8000));
        }

        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        TopDownMovies movies;
        std::unique_ptr<PanelHost> host;
        std::unique_ptr<QKDirectShowComponent> movie;
    };
}

TEST_F (DirectShowUnderWine, AMovieLoadsPausedWithItsFirstPictureInTheWindowOverTheComponent)
{
    SKIP_IF_NOT_EMPTY (rendererHasNoDisplayControl());
    ASSERT_TRUE (movie->loadMovie (fixture ("frames.tdv")));

    EXPECT_TRUE (movie->isMovieOpen());
    EXPECT_FALSE (movie->isPlaying());
    EXPECT_EQ (movie->getPosition(), 0.0);
    EXPECT_NEAR (movie->getMovieDuration(), 2.0, 0.05);
    int w = 0, h = 0;
    movie->getMovieNormalSize (w, h);
    EXPECT_EQ (w, 320);
    EXPECT_EQ (h, 240);

    const HWND window = QKDirectShowComponentInspector::nativeWindow (*movie);
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (IsWindowVisible (window));
    EXPECT_EQ (GetParent (window), peerWindow());
    EXPECT_EQ (rectangleIn (window, peerWindow()), juce::Rectangle<int> (20, 10, 320, 240));

    EXPECT_TRUE (runLoopUntil ([&] { return movies.frameShown() == 0; })) << movies.frameShown();
    runLoopFor (300);
    EXPECT_FALSE (movie->isPlaying());
    EXPECT_EQ (movie->getPosition(), 0.0);

    movie->closeMovie();
    EXPECT_FALSE (movie->isMovieOpen());
    EXPECT_FALSE (IsWindow (window));
}

TEST_F (DirectShowUnderWine, TheNativeWindowShowsTheRenderersPicture)
{
    SKIP_IF_NOT_EMPTY (rendererHasNoDisplayControl());
    SKIP_IF_NOT_EMPTY (childWindowsHideDirect3D());
    ASSERT_TRUE (movie->loadMovie (fixture ("frames.tdv")));
    const HWND window = QKDirectShowComponentInspector::nativeWindow (*movie);

    EXPECT_TRUE (runLoopUntil ([&] { return frameShownIn (window) == 0; })) << std::hex << pixelAt (window, 160, 120);
    EXPECT_TRUE (closeTo (pixelAt (window, 160, 10), red)) << std::hex << pixelAt (window, 160, 10);

    movie->setPosition (1.0);
    EXPECT_TRUE (runLoopUntil ([&] { return frameShownIn (window) == 25; })) << frameShownIn (window);
}

TEST_F (DirectShowUnderWine, PlayRunsTheClockAndThePicture)
{
    SKIP_IF_NOT_EMPTY (rendererHasNoDisplayControl());
    ASSERT_TRUE (movie->loadMovie (fixture ("frames.tdv")));
    ASSERT_TRUE (runLoopUntil ([&] { return movies.frameShown() == 0; }));

    movie->play();
    EXPECT_TRUE (movie->isPlaying());
    ASSERT_TRUE (runLoopUntil ([&] { return movie->getPosition() > 0.5; }, 8000));
    EXPECT_TRUE (runLoopUntil ([&] { return movies.frameShown() >= 10; }, 8000)) << movies.frameShown();

    movie->stop();
    EXPECT_FALSE (movie->isPlaying());
    const double stoppedAt = movie->getPosition();
    runLoopFor (300);
    EXPECT_NEAR (movie->getPosition(), stoppedAt, 0.05);
}

TEST_F (DirectShowUnderWine, WithoutLoopingTheEndPausesTheMovieAtItsLastPicture)
{
    SKIP_IF_NOT_EMPTY (rendererHasNoDisplayControl());
    ASSERT_NO_FATAL_FAILURE (playToTheEnd());

    EXPECT_TRUE (movie->isMovieOpen());
    EXPECT_GT (movie->getPosition(), 1.9);
    EXPECT_TRUE (runLoopUntil ([&] { return movies.frameShown() == frameCount - 1; }, 2000)) << movies.frameShown();
}

TEST_F (DirectShowUnderWine, PlayAtTheEndOfAMovieThatDoesNotLoopEndsItAgain)
{
    SKIP_IF_NOT_EMPTY (rendererHasNoDisplayControl());
    ASSERT_NO_FATAL_FAILURE (playToTheEnd());

    // The graph, run at its end, reports the end again, so the movie pauses itself once more
    // instead of staying "playing" with nothing left to play.
    movie->play();
    EXPECT_TRUE (movie->isPlaying());
    EXPECT_TRUE (runLoopUntil ([&] { return ! movie->isPlaying(); }, 2000));
    EXPECT_TRUE (movie->isMovieOpen());
    EXPECT_GT (movie->getPosition(), 1.9);
}

TEST_F (DirectShowUnderWine, WithLoopingTheEndGoesBackToTheFirstPictureAndKeepsRunning)
{
    SKIP_IF_NOT_EMPTY (rendererHasNoDisplayControl());
    ASSERT_TRUE (movie->loadMovie (fixture ("frames.tdv")));
    movie->setLooping (true);
    movie->setPosition (1.6);
    movie->play();

    ASSERT_TRUE (runLoopUntil ([&] { return movies.frameShown() >= 45; }, 8000)) << movies.frameShown();
    ASSERT_TRUE (runLoopUntil ([&] { return movies.frameShown() < 10; }, 8000)) << movies.frameShown();
    EXPECT_TRUE (movie->isPlaying());
    EXPECT_TRUE (runLoopUntil ([&] { const int frame = movies.frameShown(); return frame >= 10 && frame < 40; }, 8000))
        << movies.frameShown();
    EXPECT_TRUE (movie->isPlaying());
}

TEST_F (DirectShowUnderWine, WithLoopingThePositionStartsAgainFromZero)
{
    SKIP_IF_NOT_EMPTY (rendererHasNoDisplayControl());
    SKIP_IF_NOT_EMPTY (graphKeepsItsEndPositionAfterASeek (fixture ("frames.tdv")));
    ASSERT_TRUE (movie->loadMovie (fixture ("frames.tdv")));
    movie->setLooping (true);
    movie->setPosition (1.6);
    movie->play();

    ASSERT_TRUE (runLoopUntil ([&] { return movie->getPosition() > 1.8; }, 8000));
    ASSERT_TRUE (runLoopUntil ([&] { return movie->getPosition() < 1.0; }, 8000));
    EXPECT_TRUE (movie->isPlaying());
    ASSERT_TRUE (runLoopUntil ([&] { return movie->getPosition() > 0.3; }, 8000));
    EXPECT_TRUE (movie->isPlaying());
}

namespace
{
    /** Movies that Wine's own parsers and decoders give the renderer: frames.avi needs no codec,
        pattern.mp4 is decoded through GStreamer. */
    class WinesOwnMovies : public DirectShowUnderWine,
                           public ::testing::WithParamInterface<const char*> {};
}

TEST_P (WinesOwnMovies, LoadPausedAtTheStartAndPlay)
{
    SKIP_IF_NOT_EMPTY (rendererHasNoDisplayControl());
    SKIP_IF_NOT_EMPTY (rendererEndsItsProcessWith (fixture (GetParam())));

    ASSERT_TRUE (movie->loadMovie (fixture (GetParam())));
    EXPECT_FALSE (movie->isPlaying());
    EXPECT_EQ (movie->getPosition(), 0.0);
    EXPECT_NEAR (movie->getMovieDuration(), 2.0, 0.1);
    int w = 0, h = 0;
    movie->getMovieNormalSize (w, h);
    EXPECT_EQ (w, 320);
    EXPECT_EQ (h, 240);

    movie->play();
    EXPECT_TRUE (runLoopUntil ([&] { return movie->getPosition() > 0.5; }, 8000));
    EXPECT_TRUE (movie->isPlaying());
}

INSTANTIATE_TEST_SUITE_P (Movies, WinesOwnMovies, ::testing::Values ("frames.avi", "pattern.mp4"));

TEST_F (DirectShowUnderWine, AFileDirectShowCannotPlayLeavesNoMovieAndNoWindow)
{
    for (const char* name : { "notes.mp4", "empty.mp4", "no-such-movie.avi" })
    {
        const auto started = juce::Time::getMillisecondCounter();
        EXPECT_FALSE (movie->loadMovie (fixture (name))) << name;
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 5000u) << name;
        EXPECT_FALSE (movie->isMovieOpen()) << name;
        EXPECT_EQ (movie->getCurrentMoviePath(), juce::File()) << name;
        EXPECT_EQ (QKDirectShowComponentInspector::nativeWindow (*movie), nullptr) << name;
        EXPECT_EQ (movie->getPosition(), 0.0) << name;
        EXPECT_FALSE (movie->isPlaying()) << name;
    }
}

TEST (VideoRendererUnderWine, TheVmr7RendererTakesAGraphAndReportsTheMovieSize)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    PanelHost host;
    ASSERT_TRUE (SUCCEEDED (CoInitialize (nullptr)));
    {
        QKComPtr<IGraphBuilder> graph;
        ASSERT_EQ (CoCreateInstance (CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.out()), S_OK);

        QKDirectShowHelpers::VMR7 renderer;
        QKComPtr<IBaseFilter> filter;
        ASSERT_EQ (renderer.create (graph, filter, host.window), S_OK);
        ASSERT_NE (filter.get(), nullptr);
        ASSERT_EQ (graph->RenderFile (fixture ("frames.avi").getFullPathName().toWideCharPointer(), nullptr), S_OK);

        int w = 0, h = 0;
        EXPECT_EQ (renderer.getVideoSize (w, h), S_OK);
        EXPECT_EQ (w, 320);
        EXPECT_EQ (h, 240);
        renderer.setVideoPosition (host.window, w, h);
        renderer.displayModeChanged();


        renderer.setVideoWindow (nullptr);
    }
    CoUninitialize();
}

//==============================================================================
// The player's COM initialisation on a thread that a host set up itself.
namespace
{
    struct Apartment
    {
        HRESULT result = E_FAIL;
        APTTYPE type = APTTYPE_CURRENT;
        APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;

        bool operator== (const Apartment& o) const { return result == o.result && type == o.type && qualifier == o.qualifier; }
    };

    std::ostream& operator<< (std::ostream& out, const Apartment& a)
    {
        return out << "result 0x" << std::hex << (unsigned long) a.result << std::dec << ", type " << (int) a.type
                   << ", qualifier " << (int) a.qualifier;
    }

    Apartment apartmentOfThisThread()
    {
        Apartment a;
        a.result = CoGetApartmentType (&a.type, &a.qualifier);
        return a;
    }

    /** What one more initialisation of the thread answers (S_FALSE: the thread was initialised
        in that apartment already; S_OK: it was not), undone again. */
    HRESULT furtherInitialisation (DWORD model)
    {
        const HRESULT answer = CoInitializeEx (nullptr, model);
        if (SUCCEEDED (answer))
            CoUninitialize();
        return answer;
    }

    /** Runs `work` on a thread of its own while this one, the message thread, dispatches: the
        work makes and destroys the player under JUCE's message lock. */
    void onAThreadOfItsOwn (const std::function<void()>& work)
    {
        std::atomic<bool> done { false };
        std::thread thread ([&] { work(); done = true; });
        EXPECT_TRUE (runLoopUntil ([&] { return done.load(); }, 20000));
        thread.join();
    }
}

TEST (DirectShowContextUnderWine, APlayerOnAThreadInTheMultithreadedApartmentLeavesThatApartmentAsItWas)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    HRESULT entered = E_FAIL, afterPlayer = E_FAIL;
    Apartment before, after;

    onAThreadOfItsOwn ([&]
    {
        entered = CoInitializeEx (nullptr, COINIT_MULTITHREADED);
        before = apartmentOfThisThread();
        {
            const juce::MessageManagerLock lock;
            QKDirectShowComponent player;
        }
        after = apartmentOfThisThread();
        afterPlayer = furtherInitialisation (COINIT_MULTITHREADED);

        if (SUCCEEDED (entered))
            CoUninitialize();
    });

    ASSERT_EQ (entered, S_OK);
    EXPECT_EQ (before, (Apartment { S_OK, APTTYPE_MTA, APTTYPEQUALIFIER_NONE }));
    EXPECT_EQ (after, before);
    EXPECT_EQ (afterPlayer, S_FALSE) << "the thread's own initialisation was taken away";
}

TEST (DirectShowContextUnderWine, APlayerOnAFreshThreadInitialisesCOMForItsLifeAndUndoesItAfter)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    Apartment before, during, after;
    HRESULT whileAlive = E_FAIL, afterPlayer = E_FAIL;

    onAThreadOfItsOwn ([&]
    {
        before = apartmentOfThisThread();
        {
            const juce::MessageManagerLock lock;
            QKDirectShowComponent player;
            during = apartmentOfThisThread();
            whileAlive = furtherInitialisation (COINIT_APARTMENTTHREADED);
        }
        after = apartmentOfThisThread();
        afterPlayer = furtherInitialisation (COINIT_APARTMENTTHREADED);
    });

    EXPECT_TRUE (before.result != S_OK || before.qualifier == APTTYPEQUALIFIER_IMPLICIT_MTA) << before;
    EXPECT_EQ (during.result, S_OK);
    EXPECT_EQ (during.type, APTTYPE_STA);
    EXPECT_EQ (whileAlive, S_FALSE);
    EXPECT_EQ (after, before);
    EXPECT_EQ (afterPlayer, S_OK) << "the player left an initialisation behind";
}

//==============================================================================
namespace
{
    class VideoPlayerUnderWine : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (movies.isValid());
            PreviewSettings::autoPlay = false;
            PreviewSettings::loopPlayback = false;
            host = std::make_unique<PanelHost>();
            player = std::make_unique<juce::VideoPlayerComponent>();
            host->root.addAndMakeVisible (*player);
            player->setBounds (0, 0, 640, 480);
            bar = player->getControls();
        }

        void TearDown() override
        {
            player.reset();
            host.reset();
        }

        void load (const char* name)
        {
            A_Time duration;
            duration.value = frameCount;
            duration.scale = 25;
            player->loadFile (fixture (name), duration, 25.0);
        }

        double position()   { return player->getVideoComponent()->getCurrentTime(); }

        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        TopDownMovies movies;
        std::unique_ptr<PanelHost> host;
        std::unique_ptr<juce::VideoPlayerComponent> player;
        juce::VideoControlsComponent* bar = nullptr;
    };
}

TEST_F (VideoPlayerUnderWine, TheFrameButtonsStepOneFrameAndShowIt)
{
    SKIP_IF_NOT_EMPTY (rendererHasNoDisplayControl());
    load ("frames.tdv");
    ASSERT_TRUE (bar->isEnabled());
    ASSERT_TRUE (runLoopUntil ([this] { return movies.frameShown() == 0; }));

    player->buttonClicked (bar->btnNextFrame.get());
    player->buttonClicked (bar->btnNextFrame.get());
    player->buttonClicked (bar->btnNextFrame.get());
    EXPECT_NEAR (position(), 3 / 25.0, 0.005);
    EXPECT_TRUE (runLoopUntil ([this] { return movies.frameShown() == 3; })) << movies.frameShown();

    player->buttonClicked (bar->btnPrevFrame.get());
    EXPECT_NEAR (position(), 2 / 25.0, 0.005);
    EXPECT_TRUE (runLoopUntil ([this] { return movies.frameShown() == 2; })) << movies.frameShown();

    player->buttonClicked (bar->btnFirstFrame.get());
    EXPECT_EQ (position(), 0.0);
    EXPECT_TRUE (runLoopUntil ([this] { return movies.frameShown() == 0; })) << movies.frameShown();
    EXPECT_FALSE (player->getVideoComponent()->isPlaying());
}

TEST_F (VideoPlayerUnderWine, ABrokenFileShowsUnsupportedFormat)
{
    for (const char* name : { "notes.mp4", "empty.mp4" })
    {
        load (name);
        EXPECT_TRUE (player->getErrorLabel()->isVisible()) << name;
        EXPECT_EQ (player->getErrorLabel()->getText(), "Unsupported format") << name;
        EXPECT_FALSE (bar->isEnabled()) << name;
        EXPECT_FALSE (player->getVideoComponent()->isVisible()) << name;
    }
}
