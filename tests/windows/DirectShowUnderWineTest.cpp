// The video back-end on Windows' own DirectShow and Enhanced Video Renderer (Wine's): a movie
// loads paused at its first picture, which the renderer shows in the native window over the
// component; it plays, loops or pauses at its end and steps by frames; a file DirectShow cannot
// play shows "Unsupported format". The frame fixture's gray level tells each frame's number.
#include "WindowsTestSupport.h"

#include "DirectShowVideoCompImpl.h"
#include "PreviewSettings.h"
#include "QKDirectShowComponent.h"
#include "QKDirectShowHelpers.h"
#include "VideoPlayerComponent.h"

#include <gtest/gtest.h>

using namespace WindowsTest;

namespace
{
    // frames.avi and frames.mp4: 2 s at 25 frames per second, 320 x 240, frame n all gray 16 + 4 n.
    constexpr int frameCount = 50;

    /** The frame number the picture in the window shows, or -1 when it shows no frame of the
        fixture (nothing drawn yet, or not a uniform gray). */
    int frameShown (HWND window)
    {
        const int c = pixelAt (window, 160, 120);
        const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
        if (c < 0 || std::abs (r - g) > 3 || std::abs (g - b) > 3 || r < 14)
            return -1;
        const int n = juce::roundToInt ((r - 16) / 4.0);
        return n < frameCount ? n : -1;
    }

    /** Why the Enhanced Video Renderer cannot present pictures in this process, or empty when it
        can. Wine 8's EVR needs a Direct3D 9 device for its presenter: with the prefix's Direct3D
        renderer set to "gdi" (without which it crashes on the first picture on a bare X server)
        that device cannot be made, and the renderer answers its video display control with an
        error. */
    std::string evrUnavailableReason()
    {
        CoInitialize (nullptr);
        std::string reason;
        {
            QKComPtr<IBaseFilter> evr;
            QKComPtr<IMFGetService> service;
            QKComPtr<IMFVideoDisplayControl> control;
            HRESULT hr = CoCreateInstance (CLSID_EnhancedVideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, evr.out());
            if (SUCCEEDED (hr))
                hr = evr.queryInterface (IID_IMFGetService, service);
            if (SUCCEEDED (hr))
                hr = service->GetService (MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl, control.out());
            if (FAILED (hr))
                reason = "this Wine's Enhanced Video Renderer has no video display control (HRESULT 0x"
                       + juce::String::toHexString ((int) hr).toStdString() + "): it cannot make its Direct3D device";
        }
        CoUninitialize();
        return reason;
    }

    #define SKIP_WITHOUT_EVR() \
        if (const auto reason = evrUnavailableReason(); ! reason.empty()) GTEST_SKIP() << reason

    class DirectShowUnderWine : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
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

        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        std::unique_ptr<PanelHost> host;
        std::unique_ptr<QKDirectShowComponent> movie;
    };
}

TEST_F (DirectShowUnderWine, AnUncompressedMovieLoadsPausedAtItsFirstPicture)
{
    SKIP_WITHOUT_EVR();
    ASSERT_TRUE (movie->loadMovie (fixture ("frames.avi")));

    EXPECT_TRUE (movie->isMovieOpen());
    EXPECT_FALSE (movie->isPlaying());
    EXPECT_EQ (movie->getPosition(), 0.0);
    EXPECT_NEAR (movie->getMovieDuration(), 2.0, 0.05);
    int w = 0, h = 0;
    movie->getMovieNormalSize (w, h);
    EXPECT_EQ (w, 320);
    EXPECT_EQ (h, 240);

    const HWND window = movie->getNativeWindowHandle();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (IsWindowVisible (window));
    EXPECT_EQ (GetParent (window), peerWindow());
    EXPECT_EQ (rectangleIn (window, peerWindow()), juce::Rectangle<int> (20, 10, 320, 240));

    ASSERT_TRUE (runLoopUntil ([&] { return frameShown (window) == 0; })) << std::hex << pixelAt (window, 160, 120);

    movie->closeMovie();
    EXPECT_FALSE (movie->isMovieOpen());
    EXPECT_FALSE (IsWindow (window));
}

TEST_F (DirectShowUnderWine, PlayRunsTheClockAndThePicture)
{
    SKIP_WITHOUT_EVR();
    ASSERT_TRUE (movie->loadMovie (fixture ("frames.avi")));
    const HWND window = movie->getNativeWindowHandle();
    ASSERT_TRUE (runLoopUntil ([&] { return frameShown (window) == 0; }));

    movie->play();
    EXPECT_TRUE (movie->isPlaying());
    ASSERT_TRUE (runLoopUntil ([&] { return movie->getPosition() > 0.5; }, 4000));
    EXPECT_TRUE (runLoopUntil ([&] { return frameShown (window) >= 10; }, 4000)) << frameShown (window);

    movie->stop();
    EXPECT_FALSE (movie->isPlaying());
    const double stoppedAt = movie->getPosition();
    runLoopFor (300);
    EXPECT_NEAR (movie->getPosition(), stoppedAt, 0.05);
}

TEST_F (DirectShowUnderWine, WithoutLoopingTheEndPausesTheMovie)
{
    SKIP_WITHOUT_EVR();
    ASSERT_TRUE (movie->loadMovie (fixture ("frames.avi")));
    movie->setPosition (1.6);
    movie->play();

    ASSERT_TRUE (runLoopUntil ([&] { return ! movie->isPlaying(); }, 4000));
    EXPECT_TRUE (movie->isMovieOpen());
    EXPECT_GT (movie->getPosition(), 1.9);
    EXPECT_TRUE (runLoopUntil ([&] { return frameShown (movie->getNativeWindowHandle()) == frameCount - 1; }, 2000));
}

TEST_F (DirectShowUnderWine, WithLoopingTheEndGoesBackToTheStartAndKeepsRunning)
{
    SKIP_WITHOUT_EVR();
    ASSERT_TRUE (movie->loadMovie (fixture ("frames.avi")));
    movie->setLooping (true);
    movie->setPosition (1.6);
    movie->play();

    ASSERT_TRUE (runLoopUntil ([&] { return movie->getPosition() > 1.8; }, 4000));
    ASSERT_TRUE (runLoopUntil ([&] { return movie->getPosition() < 1.0; }, 4000));
    EXPECT_TRUE (movie->isPlaying());
    ASSERT_TRUE (runLoopUntil ([&] { return movie->getPosition() > 0.3; }, 4000));
    EXPECT_TRUE (movie->isPlaying());
}

TEST_F (DirectShowUnderWine, AnMp4MoviePlaysThroughWinesGStreamerDecoders)
{
    SKIP_WITHOUT_EVR();
    ASSERT_TRUE (movie->loadMovie (fixture ("pattern.mp4")));
    int w = 0, h = 0;
    movie->getMovieNormalSize (w, h);
    EXPECT_EQ (w, 320);
    EXPECT_EQ (h, 240);
    EXPECT_NEAR (movie->getMovieDuration(), 2.0, 0.1);

    const HWND window = movie->getNativeWindowHandle();
    // The test pattern: something other than the window's empty black.
    EXPECT_TRUE (runLoopUntil ([&] { const int c = pixelAt (window, 40, 40); return c > 0 && c != 0x808080; }));

    movie->play();
    EXPECT_TRUE (runLoopUntil ([&] { return movie->getPosition() > 0.5; }, 4000));
}

TEST_F (DirectShowUnderWine, AFileDirectShowCannotPlayLeavesNoMovieAndNoWindow)
{
    for (const char* name : { "notes.mp4", "empty.mp4", "no-such-movie.avi" })
    {
        const auto started = juce::Time::getMillisecondCounter();
        EXPECT_FALSE (movie->loadMovie (fixture (name))) << name;
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 5000u) << name;
        EXPECT_FALSE (movie->isMovieOpen()) << name;
        EXPECT_EQ (movie->getCurrentMoviePath(), juce::File()) << name;
        EXPECT_EQ (movie->getNativeWindowHandle(), nullptr) << name;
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
namespace
{
    class VideoPlayerUnderWine : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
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

        HWND nativeWindow()
        {
            auto* impl = player->getVideoComponent()->getImpl();
            return static_cast<QKDirectShowComponent*> (impl->getComponent())->getNativeWindowHandle();
        }

        double position()   { return player->getVideoComponent()->getCurrentTime(); }

        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        std::unique_ptr<PanelHost> host;
        std::unique_ptr<juce::VideoPlayerComponent> player;
        juce::VideoControlsComponent* bar = nullptr;
    };
}

TEST_F (VideoPlayerUnderWine, TheFrameButtonsStepOneFrameAndShowIt)
{
    SKIP_WITHOUT_EVR();
    load ("frames.avi");
    ASSERT_TRUE (bar->isEnabled());
    ASSERT_TRUE (runLoopUntil ([this] { return frameShown (nativeWindow()) == 0; }));

    player->buttonClicked (bar->btnNextFrame.get());
    player->buttonClicked (bar->btnNextFrame.get());
    player->buttonClicked (bar->btnNextFrame.get());
    EXPECT_NEAR (position(), 3 / 25.0, 0.005);
    EXPECT_TRUE (runLoopUntil ([this] { return frameShown (nativeWindow()) == 3; })) << frameShown (nativeWindow());

    player->buttonClicked (bar->btnPrevFrame.get());
    EXPECT_NEAR (position(), 2 / 25.0, 0.005);
    EXPECT_TRUE (runLoopUntil ([this] { return frameShown (nativeWindow()) == 2; })) << frameShown (nativeWindow());

    player->buttonClicked (bar->btnFirstFrame.get());
    EXPECT_EQ (position(), 0.0);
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
