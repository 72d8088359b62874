// The video player in a panel: loading with and without autoplay, "Unsupported format", the
// transport buttons, the sliders, the shared sound settings and the timecode labels.

#include "PreviewSettings.h"
#include "DirectShowComponentInspector.h"
#include "QKException.h"
#include "DirectShowVideoCompImpl.h"
#include "VideoPlayerComponent.h"
#include "VideoTestSupport.h"

#include <gtest/gtest.h>

using namespace VideoTest;

namespace
{
    // The bar pointer leads into the player and is valid until TearDown drops the player. The JUCE
    // initialiser is declared first, so it is destroyed last, after the components that need it.
    class VideoPlayerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The settings are static and the tests change them, so they are set again before each
            // player is made.
            PreviewSettings::autoPlay = false;
            PreviewSettings::loopPlayback = false;
            PreviewSettings::soundMuted = false;
            PreviewSettings::soundVolume = 1.0f;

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

        /** Two seconds at the given rate, as the host reports a duration. */
        static A_Time twoSeconds()   { A_Time t; t.value = 2 * 25; t.scale = 25; return t; }

        // Duration and rate come from the caller, as they would from the host, and not from the
        // file. A test can thus pair a movie with values that do not fit it.
        void load (const char* name, double rate = 25.0, A_Time duration = twoSeconds())
        {
            player->loadFile (juce::File (fixture (name)), duration, rate);
        }

        // Calls the listener directly, so the click arrives even from a disabled or hidden button.
        // What is tested is the player's own refusal, not the button's.
        void click (juce::Button& b)   { player->buttonClicked (&b); }

        // QueryInterface adds a reference, hence the Release. Without a graph the result stays 1,
        // which no real volume equals, as DirectShow volumes run from -10000 to 0.
        LONG graphVolume()
        {
            IBasicAudio* audio = nullptr;
            LONG v = 1;
            if (auto* g = DirectShowStandIn::currentGraph(); g != nullptr && SUCCEEDED (g->QueryInterface (IID_IBasicAudio, (void**) &audio)))
            {
                audio->get_Volume (&v);
                audio->Release();
            }
            return v;
        }

        bool playing()   { return player->getVideoComponent()->isPlaying(); }

        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        std::unique_ptr<PanelHost> host;
        std::unique_ptr<juce::VideoPlayerComponent> player;
        juce::VideoControlsComponent* bar = nullptr;
    };
}

//==============================================================================
TEST_F (VideoPlayerTest, StartsEmptyWithTheBarDisabled)
{
    EXPECT_FALSE (bar->isEnabled());
    EXPECT_FALSE (bar->btnPlay->isEnabled());
    EXPECT_TRUE (bar->btnPlay->isVisible());
    EXPECT_FALSE (bar->btnStop->isVisible());
    EXPECT_FALSE (player->getErrorLabel()->isVisible());
    EXPECT_EQ (bar->volumeSlider->getValue(), 100.0);
    EXPECT_TRUE (bar->btnMute->isVisible());
    EXPECT_EQ (player->getVideoComponent()->getName(), "videoComp");
    EXPECT_EQ (bar->getName(), "new component");

    // The bar takes the lowest 50 pixels, from 480 - 50 = 430 on, and the area above it stops one
    // pixel short, at a height of 429.
    EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (0, 430, 640, 50));
    EXPECT_EQ (player->getErrorLabel()->getBounds(), juce::Rectangle<int> (0, 0, 640, 429));
}

TEST_F (VideoPlayerTest, WithoutAutoplayALoadWaitsAtFrameZero)
{
    load ("frames.mp4");
    EXPECT_TRUE (player->isLoaded());
    EXPECT_FALSE (playing());
    EXPECT_TRUE (bar->isEnabled());
    EXPECT_TRUE (bar->btnPlay->isEnabled());   // enabled by the reported pause
    EXPECT_TRUE (bar->btnPlay->isVisible());
    EXPECT_FALSE (bar->btnStop->isVisible());
    EXPECT_EQ (bar->lblTime->getText(), "0:00:00:00");
    EXPECT_EQ (bar->lblLength->getText(), "0:00:02:00");
    EXPECT_FALSE (player->getErrorLabel()->isVisible());
    EXPECT_TRUE (player->getVideoComponent()->isVisible());

    // The movie is fitted into the video area, 4:3 in 640 x 429.
    auto* movie = player->getVideoComponent()->getImpl()->getComponent();
    // A 4:3 picture 429 high is 429 * 4 / 3 = 572 wide.
    EXPECT_EQ (movie->getHeight(), 429);
    EXPECT_NEAR (movie->getWidth(), 572, 1);

    auto* native = QKDirectShowComponentInspector::nativeWindow (movie);
    ASSERT_TRUE (runLoopUntil ([&] { return DirectShowStandIn::presentation (native).drawn; }));
    EXPECT_EQ (frameNumberShown (native), 0);
}

TEST_F (VideoPlayerTest, WithAutoplayTheStopButtonShowsAtOnce)
{
    PreviewSettings::autoPlay = true;
    load ("pattern320.mp4");
    EXPECT_TRUE (playing());
    EXPECT_TRUE (bar->btnStop->isVisible());
    EXPECT_FALSE (bar->btnPlay->isVisible());

    // The poll moves the slider and the time label on.
    ASSERT_TRUE (runLoopUntil ([this] { return bar->timeSlider->getValue() > 0.1; }, 2000));
    EXPECT_NE (bar->lblTime->getText(), "0:00:00:00");
}

TEST_F (VideoPlayerTest, AnMpegTsWithASingleKeyframeLoadsAndSteps)
{
    // With a single keyframe, the pictures after it cannot be decoded on their own, so a step has
    // to be decoded from that keyframe on. The label shows the new frame as soon as the click
    // returns, while the picture may follow later, hence the waits on frameNumberShown.
    load ("onekey.ts");
    ASSERT_TRUE (player->isLoaded());
    EXPECT_FALSE (player->getErrorLabel()->isVisible());
    EXPECT_EQ (bar->lblLength->getText(), "0:00:02:00");

    auto* native = QKDirectShowComponentInspector::nativeWindow (player->getVideoComponent()->getImpl()->getComponent());
    ASSERT_TRUE (runLoopUntil ([&] { return frameNumberShown (native) == 0; }));

    for (int i = 0; i < 3; ++i)
        click (*bar->btnNextFrame);
    EXPECT_EQ (bar->lblTime->getText(), "0:00:00:03");
    ASSERT_TRUE (runLoopUntil ([&] { return frameNumberShown (native) == 3; }));
}

struct Unplayable
{
    const char* file;
    double rate;
};

// GoogleTest finds this through the parameter's type and prints it for a failing case. Without it,
// the report would show the raw bytes of the struct.
void PrintTo (const Unplayable& c, std::ostream* os)   { *os << c.file << " at " << c.rate << " fps"; }

class UnsupportedTest : public VideoPlayerTest,
                        public ::testing::WithParamInterface<Unplayable> {};

TEST_P (UnsupportedTest, ShowsUnsupportedFormat)
{
    load ("pattern320.mp4");   // a good one first: the failure replaces it
    load (GetParam().file, GetParam().rate);

    EXPECT_FALSE (player->isLoaded());
    EXPECT_TRUE (player->getErrorLabel()->isVisible());
    EXPECT_EQ (player->getErrorLabel()->getText(), "Unsupported format");
    EXPECT_FALSE (player->getVideoComponent()->isVisible());
    EXPECT_FALSE (bar->isEnabled());
    // The length is the item's duration at the item's rate; a rate of 0 formats as all zeros.
    EXPECT_EQ (bar->lblLength->getText(), GetParam().rate == 0.0 ? "0:00:00:00" : "0:00:02:00");

    // The click reaches the player although the button is disabled, and must not start the movie
    // loaded before.
    click (*bar->btnPlay);
    EXPECT_FALSE (playing());
}

// Test names must be unique and made of letters, digits and underscores. "notes.mp4" gives
// "notes_mp4", and the good file gets a suffix that tells why it is listed:
// "pattern320_mp4_at_rate_0".
INSTANTIATE_TEST_SUITE_P (Files, UnsupportedTest, ::testing::Values (
    Unplayable { "notes.mp4", 25.0 },
    Unplayable { "empty.mp4", 25.0 },
    Unplayable { "nowhere.mp4", 25.0 },
    Unplayable { "pattern320.mp4", 0.0 }),   // a rate of 0 counts as a failed load
    [] (const auto& info) { return nameOf (std::string (info.param.file) + (info.param.rate == 0.0 ? "_at_rate_0" : "")); });

TEST_F (VideoPlayerTest, ATimeScaleOfZeroIsTheCallersProblem)
{
    A_Time broken;
    broken.value = 50;
    broken.scale = 0;
    try
    {
        // Unlike a file that cannot be played, this does not end in an error label: the exception
        // passes out of loadFile, and the player counts as not loaded.
        load ("pattern320.mp4", 25.0, broken);
        FAIL() << "no exception";
    }
    catch (const QKException& e)
    {
        EXPECT_EQ (e.code, 4);
        EXPECT_EQ (e.message, "invalid time scale");
    }
    EXPECT_FALSE (player->isLoaded());
}

TEST_F (VideoPlayerTest, TransportButtonsDoNothingUntilLoadedAndAfterUnload)
{
    click (*bar->btnPlay);
    click (*bar->btnNextFrame);
    EXPECT_EQ (DirectShowStandIn::currentGraph(), nullptr);

    load ("frames.mp4");
    click (*bar->btnNextFrame);
    click (*bar->btnNextFrame);
    EXPECT_EQ (bar->lblTime->getText(), "0:00:00:02");
    // Frame 2 starts at 0.08 s, and 0.08 / 2 = 0.04 of the duration.
    EXPECT_NEAR (bar->timeSlider->getValue(), 0.04, 1e-9);
    click (*bar->btnPrevFrame);
    EXPECT_EQ (bar->lblTime->getText(), "0:00:00:01");
    click (*bar->btnFirstFrame);
    EXPECT_EQ (bar->lblTime->getText(), "0:00:00:00");
    click (*bar->btnPrevFrame);   // at frame 0 nothing changes
    EXPECT_EQ (bar->lblTime->getText(), "0:00:00:00");

    click (*bar->btnPlay);
    EXPECT_TRUE (playing());
    EXPECT_TRUE (bar->btnStop->isVisible());
    click (*bar->btnStop);
    EXPECT_FALSE (playing());
    EXPECT_TRUE (bar->btnPlay->isVisible());

    player->unload();
    EXPECT_FALSE (bar->btnPlay->isEnabled());
    click (*bar->btnPlay);
    click (*bar->btnNextFrame);
    EXPECT_FALSE (playing());
    click (*bar->btnLastFrame);   // no action of its own
    EXPECT_FALSE (playing());
}

TEST_F (VideoPlayerTest, NextFrameAtTheEndStaysWithinTheDuration)
{
    load ("pattern320.mp4");
    // Frame 49 is the last, and the clicks ask for frames past it. The graph holds at 2.0 s, so
    // the label stops at 0:00:02:00 and the slider stays within its range.
    player->getVideoComponent()->getImpl()->setFrame (49, false);
    for (int i = 0; i < 3; ++i)
        click (*bar->btnNextFrame);
    EXPECT_LE (bar->timeSlider->getValue(), 1.0);
    EXPECT_EQ (bar->lblTime->getText(), "0:00:02:00");
}

TEST_F (VideoPlayerTest, MuteKeepsTheGainAtZeroWhileTheSliderMoves)
{
    load ("pattern320.mp4");
    // The gain maps in a straight line onto the graph's volume: 1.0 gives 0, 0.5 gives -5000 and
    // 0.25 gives -7500. Mute sends -10000 and leaves soundVolume alone, so the slider can move
    // unheard, and unmuting picks up its new value.
    EXPECT_EQ (graphVolume(), 0);

    click (*bar->btnMute);
    EXPECT_TRUE (PreviewSettings::soundMuted);
    EXPECT_EQ (graphVolume(), -10000);
    EXPECT_TRUE (bar->btnUnmute->isVisible());
    EXPECT_FALSE (bar->btnMute->isVisible());

    bar->volumeSlider->setValue (50.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (PreviewSettings::soundVolume, 0.5f);
    EXPECT_EQ (graphVolume(), -10000);

    click (*bar->btnUnmute);
    EXPECT_FALSE (PreviewSettings::soundMuted);
    EXPECT_EQ (graphVolume(), -5000);

    // A change made elsewhere (the audio player) shows at the next volume update.
    PreviewSettings::soundVolume = 0.25f;
    // Play is what applies the volume here: it brings the shared setting to both the slider and
    // the graph.
    click (*bar->btnPlay);
    EXPECT_EQ (bar->volumeSlider->getValue(), 25.0);
    EXPECT_EQ (graphVolume(), -7500);
    runLoopFor (50);   // the slider's own notification settles without change
    EXPECT_FLOAT_EQ (PreviewSettings::soundVolume, 0.25f);
}

TEST_F (VideoPlayerTest, DraggingTheTimeSliderSeeksAndResumesOnlyWhatWasPlaying)
{
    load ("frames.mp4");

    player->sliderDragStarted (bar->timeSlider.get());
    bar->timeSlider->setValue (0.5, juce::sendNotificationSync);
    // Half of two seconds is 1.0 s, the start of frame 25. The seek goes a quarter of a frame
    // earlier, to 0.99, while the label shows the frame itself.
    EXPECT_NEAR (player->getVideoComponent()->getImpl()->rawGetPosition(), 25 * 0.04 - 0.01, 1e-9);
    EXPECT_EQ (bar->lblTime->getText(), "0:00:01:00");
    // The movie was paused when the drag began, so the end of the drag leaves it paused.
    player->sliderDragEnded (bar->timeSlider.get());
    EXPECT_FALSE (playing());

    click (*bar->btnPlay);
    // This time the movie is playing: the start of the drag pauses it, and the end of the drag
    // sets it going again.
    player->sliderDragStarted (bar->timeSlider.get());
    EXPECT_FALSE (playing());
    bar->timeSlider->setValue (0.25, juce::sendNotificationSync);
    player->sliderDragEnded (bar->timeSlider.get());
    EXPECT_TRUE (playing());
}

TEST_F (VideoPlayerTest, AtTheEndWithoutLoopingThePlayButtonComesBack)
{
    load ("pattern320.mp4");
    player->getVideoComponent()->setPosition (1.7);
    click (*bar->btnPlay);
    // The click hides the play button at once, so seeing it again means that the end was reached.
    ASSERT_TRUE (runLoopUntil ([this] { return bar->btnPlay->isVisible(); }, 3000));
    EXPECT_FALSE (playing());
    EXPECT_EQ (bar->lblTime->getText(), "0:00:02:00");
    EXPECT_NEAR (bar->timeSlider->getValue(), 1.0, 1e-9);
}

TEST_F (VideoPlayerTest, PlayAtTheEndWithoutLoopingEndsAgainAtOnce)
{
    load ("pattern320.mp4");
    player->getVideoComponent()->setPosition (1.8);
    click (*bar->btnPlay);
    ASSERT_TRUE (runLoopUntil ([this] { return bar->btnPlay->isVisible(); }, 3000));

    // The movie starts and ends at once: the stop button shows, then the play button comes back.
    click (*bar->btnPlay);
    EXPECT_TRUE (bar->btnStop->isVisible());
    ASSERT_TRUE (runLoopUntil ([this] { return bar->btnPlay->isVisible(); }, 1000));
    EXPECT_FALSE (playing());
    EXPECT_EQ (bar->lblTime->getText(), "0:00:02:00");
    EXPECT_NEAR (bar->timeSlider->getValue(), 1.0, 1e-9);
}

TEST_F (VideoPlayerTest, AMovieThatCannotAdvanceStopsAtItsEndEvenWhenLooping)
{
    // Duration 0: rewound, it would end again at once, for ever.
    PreviewSettings::loopPlayback = true;
    PreviewSettings::autoPlay = true;
    // Made before the load, which may itself block under autoplay. A blocked message thread would
    // not get back to runLoopUntil to check the time limit there, so a second thread has to end
    // the program.
    Watchdog watchdog (30, "the message thread never came back from a movie of duration 0");
    A_Time none;
    none.value = 0;
    none.scale = 25;
    load ("still.mjpeg", 25.0, none);
    ASSERT_TRUE (player->isLoaded());
    ASSERT_TRUE (runLoopUntil ([this] { return bar->btnPlay->isVisible(); }, 2000));
    EXPECT_FALSE (playing());

    // The player stays usable: Play ends again, once, without a rewind.
    DirectShowStandIn::clearCallLog();
    click (*bar->btnPlay);
    ASSERT_TRUE (runLoopUntil ([this] { return bar->btnPlay->isVisible(); }, 2000));
    runLoopFor (200);
    EXPECT_FALSE (playing());
    // One event freed means that the end came once, and no put_CurrentPosition means that no
    // rewind was tried. The 200 ms above leave time for a second round to show up.
    EXPECT_EQ (DirectShowStandIn::callCount ("IMediaEvent::FreeEventParams"), 1);
    EXPECT_EQ (DirectShowStandIn::callCount ("IMediaPosition::put_CurrentPosition"), 0);
    EXPECT_EQ (bar->lblTime->getText(), "0:00:00:00");
    EXPECT_EQ (bar->timeSlider->getValue(), 0.0);
}

TEST_F (VideoPlayerTest, WithLoopingPlaybackGoesOn)
{
    PreviewSettings::loopPlayback = true;
    load ("pattern320.mp4");
    player->getVideoComponent()->setPosition (1.8);
    click (*bar->btnPlay);
    // The slider starts at 1.8 / 2 = 0.9, so a value below 0.3 means that the movie has wrapped.
    // The bound above 0 shows that it also moves on after the rewind.
    ASSERT_TRUE (runLoopUntil ([this] { return bar->timeSlider->getValue() < 0.3 && bar->timeSlider->getValue() > 0.0; }, 3000));
    EXPECT_TRUE (playing());
    EXPECT_TRUE (bar->btnStop->isVisible());

    // The Loop Playback command turns it off for the movie already loaded.
    PreviewSettings::loopPlayback = false;
    player->applyLoopSetting();
    EXPECT_FALSE (static_cast<DirectShowVideoCompImpl*> (player->getVideoComponent()->getImpl())->isLooping());
}

TEST_F (VideoPlayerTest, AVideoThatClosesItselfDisablesTheBar)
{
    PreviewSettings::autoPlay = true;
    load ("pattern320.mp4");
    // The event is queued and not yet handled: it is met while the loop turns, and the movie is
    // then closed and the bar disabled. The object count of 0 shows that no COM object outlives
    // the close.
    DirectShowStandIn::queueEvent (DirectShowStandIn::currentGraph(), EC_ERRORABORT, 0, 0);
    ASSERT_TRUE (runLoopUntil ([this] { return ! bar->isEnabled(); }, 2000));
    EXPECT_FALSE (player->getVideoComponent()->isVisible());
    EXPECT_FALSE (bar->btnPlay->isEnabled());
    EXPECT_EQ (DirectShowStandIn::liveObjectCount(), 0);
}
