// The waveform view on its own, over a transport that the test pulls by hand: the time/x mapping,
// zooming and scrolling within the file, the cursor, and the timer's reports.

#include "AudioThumbnailComp.h"
#include "AudioTestSupport.h"

using namespace audio_test;
using juce::AudioThumbnailComp;

namespace
{
    // Compares each channel, alpha included, with a small allowance, since blending and
    // premultiplied alpha round the values. The result carries both colours, so that a failure
    // shows them.
    testing::AssertionResult sameColour (juce::Colour actual, juce::Colour expected, int tolerance = 2)
    {
        auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

        if (close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen())
            && close (actual.getBlue(), expected.getBlue()) && close (actual.getAlpha(), expected.getAlpha()))
            return testing::AssertionSuccess();

        return testing::AssertionFailure() << actual.toDisplayString (true) << " is not " << expected.toDisplayString (true);
    }

    // Keeps the reports in order of arrival, so that a test can check their number and sequence as
    // well as their values.
    struct RecordingListener : juce::AudioThumbnailListener
    {
        void playStateChanged (bool playing) override   { states.push_back (playing); }
        void positionChanged (double seconds) override  { positions.push_back (seconds); }

        std::vector<bool> states;
        std::vector<double> positions;
    };

    // Holds the view, its transport and the source behind it. There is no audio device: sound
    // moves only when a test calls pull(), while the view's timer runs only when a test turns the
    // message loop.
    class WaveformView : public GuiTest
    {
    protected:
        void SetUp() override
        {
            GuiTest::SetUp();
            formats.registerBasicFormats();
            view = std::make_unique<AudioThumbnailComp> (formats, transport);
            // At 500 pixels a 10 s file shown whole takes 50 pixels per second, which the expected
            // positions below rely on.
            view->setSize (500, 120);
        }

        void TearDown() override
        {
            // The order matters: the view goes before the transport is changed under it, and the
            // transport lets go of its source before that is deleted, since it holds only a plain
            // pointer.
            view.reset();
            transport.setSource (nullptr);
            source.reset();
            GuiTest::TearDown();
        }

        /** Shows the file and attaches it to the transport, prepared as a device would. */
        void load (const char* name)
        {
            const auto file = media (name);
            // Detached before the old source is deleted, as in TearDown, because a test may load
            // several files in a row.
            transport.setSource (nullptr);
            source.reset();
            auto* reader = formats.createReaderFor (file);
            ASSERT_NE (reader, nullptr);
            const auto rate = reader->sampleRate;
            // The true hands the reader over to the source, which deletes it; the rate was copied
            // out beforehand.
            source = std::make_unique<juce::AudioFormatReaderSource> (reader, true);
            // No read-ahead and no background thread: samples are read inside the pulling call, so
            // the tests need not wait for a buffer to fill.
            transport.setSource (source.get(), 0, nullptr, rate);
            // Preparing at the file's own rate means that no resampling takes place and transport
            // time matches file time.
            transport.prepareToPlay (blockSize, rate);
            view->setFile (file);
        }

        /** What a device thread would do: pull one block. */
        void pull (int blocks = 1)
        {
            // The source's samples land in this scratch buffer and are dropped; only the
            // transport's progress matters.
            juce::AudioBuffer<float> buffer (2, blockSize);
            for (int i = 0; i < blocks; ++i)
                transport.getNextAudioBlock (juce::AudioSourceChannelInfo (buffer));
        }

        double start() const  { return view->getVisibleRange().getStart(); }
        double end() const    { return view->getVisibleRange().getEnd(); }
        double zoom() const   { return view->getZoomSlider().getValue(); }

        static constexpr int blockSize = 512;
        juce::AudioFormatManager formats;
        juce::AudioTransportSource transport;
        std::unique_ptr<juce::AudioFormatReaderSource> source;
        std::unique_ptr<AudioThumbnailComp> view;
    };

    TEST_F (WaveformView, ShowsTheWholeFileAndMapsTimeToX)
    {
        load ("long.wav");   // 10 s

        EXPECT_EQ (start(), 0.0);
        EXPECT_DOUBLE_EQ (end(), 10.0);
        EXPECT_EQ (zoom(), 0.0);
        EXPECT_EQ (view->timeForX (0.0f), 0.0);
        // Half of 500 pixels is half of 10 s. The other way round, 2.5 s of 10 is a quarter of the
        // width, 125.
        EXPECT_DOUBLE_EQ (view->timeForX (250.0f), 5.0);
        EXPECT_FLOAT_EQ (view->xForTime (2.5), 125.0f);

        // Now 2 s fill the width, so x = 500 is 4 + 2 = 6 s and 5 s lies in the middle. The scroll
        // bar has to follow in the same call.
        view->setRange (4.0, 6.0);
        EXPECT_DOUBLE_EQ (view->timeForX (0.0f), 4.0);
        EXPECT_DOUBLE_EQ (view->timeForX (500.0f), 6.0);
        EXPECT_FLOAT_EQ (view->xForTime (5.0), 250.0f);
        EXPECT_EQ (view->getScrollBar().getCurrentRange(), juce::Range<double> (4.0, 6.0));
    }

    TEST_F (WaveformView, AnEndBeforeTheStartGivesAnEmptyRange)
    {
        load ("long.wav");
        // The end is pulled up to the start, not the two swapped: 3 to 2 becomes 3 to 3.
        view->setRange (3.0, 2.0);
        EXPECT_EQ (view->getVisibleRange(), juce::Range<double> (3.0, 3.0));
    }

    TEST_F (WaveformView, ZoomButtonsStepByATenthWithinZeroAndOne)
    {
        load ("long.wav");
        auto& zoomIn = view->getZoomInButton();
        auto& zoomOut = view->getZoomOutButton();

        view->buttonClicked (&zoomOut);
        EXPECT_EQ (zoom(), 0.0);
        EXPECT_DOUBLE_EQ (end() - start(), 10.0);

        // The width shown is the file's length times (1 - zoom): 10 s at 0.1 gives 9 s.
        view->buttonClicked (&zoomIn);
        EXPECT_NEAR (zoom(), 0.1, 1e-9);
        EXPECT_NEAR (end() - start(), 9.0, 1e-9);

        // More clicks than needed: 0.1 plus fifteen tenths would be 1.6, so the upper limit has to
        // stop it.
        for (int i = 0; i < 15; ++i)
            view->buttonClicked (&zoomIn);
        // (JUCE's var treats doubles within one epsilon as equal, so ten steps of 0.1 may stay a
        // hair below 1.)
        EXPECT_NEAR (zoom(), 1.0, 1e-9);
        // A zoom of 1 shows a hundredth of the file, as 0.99 does.
        EXPECT_NEAR (end() - start(), 0.1, 1e-9);

        // The step counts from the slider's 1, not from the 0.99 used for the range, so it lands
        // on 0.9 and shows 1 s.
        view->buttonClicked (&zoomOut);
        EXPECT_NEAR (zoom(), 0.9, 1e-9);
        EXPECT_NEAR (end() - start(), 1.0, 1e-9);
    }

    TEST_F (WaveformView, ZoomIsAroundTheMiddleOfTheView)
    {
        load ("long.wav");
        view->setRange (2.0, 6.0);

        // The width comes from the whole file, 10 * 0.2 = 2 s, not from the 4 s on view. Only the
        // centre is taken from the current range: (2 + 6) / 2 = 4.
        view->setZoomFactor (0.8);   // 2 s wide, around 4 s

        EXPECT_NEAR (start(), 3.0, 1e-9);
        EXPECT_NEAR (end(), 5.0, 1e-9);
    }

    TEST_F (WaveformView, ZoomNeverShowsLessThanAMillisecond)
    {
        // With a total length of 0 the minimum width does not apply either, and the range stays
        // empty.
        load ("header-only.wav");
        view->setZoomFactor (0.5);    // no samples: nothing to zoom
        EXPECT_EQ (view->getVisibleRange(), juce::Range<double> (0.0, 0.0));

        load ("short.wav");   // 0.3 s
        view->setZoomFactor (5.0);    // limited to 0.99: a hundredth
        EXPECT_NEAR (end() - start(), 0.003, 1e-9);

        load ("blip.wav");    // 50 ms: a hundredth would be half a millisecond
        view->setZoomFactor (0.99);
        EXPECT_NEAR (end() - start(), 0.001, 1e-9);
    }

    // Zooming in near the start would put the range before 0; the scroll bar's constraint brings
    // it back once its report has arrived.
    TEST_F (WaveformView, ZoomNearTheStartIsMovedBackInsideTheFile)
    {
        load ("long.wav");
        view->setRange (0.0, 2.0);
        // Lets the scroll bar's report of the range just set arrive first, so that it cannot move
        // the view after the zoom.
        runFor (20);

        view->setZoomFactor (0.5);   // 5 s around 1 s: -1.5 to 3.5
        // Has to be read before the message loop turns again, as the correction comes with the
        // next report. That shifts the range by 1.5 s and keeps its width of 5 s.
        EXPECT_NEAR (start(), -1.5, 1e-9);

        EXPECT_TRUE (runUntil ([&] { return start() == 0.0; }, 500));
        EXPECT_NEAR (end(), 5.0, 1e-9);
        EXPECT_EQ (view->getScrollBar().getCurrentRange(), juce::Range<double> (0.0, 5.0));
    }

    TEST_F (WaveformView, TheScrollBarMovesTheView)
    {
        load ("long.wav");
        view->setRange (0.0, 2.0);

        // Sent synchronously, so the view has moved by the time the call returns. The width of 2 s
        // is kept.
        view->getScrollBar().setCurrentRangeStart (7.0, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (start(), 7.0);
        EXPECT_DOUBLE_EQ (end(), 9.0);

        // The bar stops at the end of the file.
        view->getScrollBar().setCurrentRangeStart (9.5, juce::sendNotificationSync);
        // A start of 9.5 would put the end at 11.5, so the range is pushed back to end at 10.
        EXPECT_DOUBLE_EQ (start(), 8.0);
        EXPECT_DOUBLE_EQ (end(), 10.0);
    }

    TEST_F (WaveformView, SideWheelScrollsATenthPerUnitAndStopsAtTheEnds)
    {
        load ("long.wav");
        view->setVisible (true);
        view->addToDesktop (0);
        // Above the bottom strip, which starts at 120 - 16 = 104, so that the wheel meets the
        // waveform and not a control.
        const juce::Point<float> inside (250.0f, 40.0f);

        wheel (*view, inside, -1.0f, 0.0f);   // whole file shown: nowhere to go
        EXPECT_EQ (view->getVisibleRange(), juce::Range<double> (0.0, 10.0));

        view->setRange (4.0, 6.0);
        // One unit is a tenth of what is visible, here 0.2 s, not a tenth of the file. A negative
        // delta moves towards later times.
        wheel (*view, inside, -1.0f, 0.0f);
        EXPECT_NEAR (start(), 4.2, 1e-9);
        EXPECT_NEAR (end(), 6.2, 1e-9);
        wheel (*view, inside, 0.5f, 0.0f);
        EXPECT_NEAR (start(), 4.1, 1e-9);

        // Would move by 20 s. The range stops at the end with its width intact instead of
        // shrinking, and does the same at the start.
        wheel (*view, inside, -100.0f, 0.0f);
        EXPECT_DOUBLE_EQ (start(), 8.0);
        EXPECT_DOUBLE_EQ (end(), 10.0);
        wheel (*view, inside, 100.0f, 0.0f);
        EXPECT_EQ (start(), 0.0);
        EXPECT_DOUBLE_EQ (end(), 2.0);
        // The slider still stands at 0 although the range was narrowed, because neither setRange
        // nor scrolling touches it.
        EXPECT_EQ (zoom(), 0.0);
        view->removeFromDesktop();
    }

    TEST_F (WaveformView, WheelTowardsTheUserZoomsInThroughTheSlider)
    {
        load ("long.wav");
        view->setVisible (true);
        view->addToDesktop (0);

        wheel (*view, { 250.0f, 40.0f }, 0.0f, -0.5f);
        // Polled because the slider takes the new value on a later turn of the message loop. The
        // range is awaited separately, as it follows the slider.
        EXPECT_TRUE (runUntil ([&] { return zoom() > 0.0; }, 500));

        EXPECT_DOUBLE_EQ (zoom(), 0.5);
        EXPECT_TRUE (runUntil ([&] { return std::abs ((end() - start()) - 5.0) < 1e-9; }, 500));

        // Zoom falls by the delta: 0.5 - 3 = -2.5, held at 0, which shows the whole 10 s again.
        wheel (*view, { 250.0f, 40.0f }, 0.0f, 3.0f);   // away from the user: out, limited at 0
        EXPECT_TRUE (runUntil ([&] { return zoom() == 0.0; }, 500));
        EXPECT_TRUE (runUntil ([&] { return std::abs ((end() - start()) - 10.0) < 1e-9; }, 500));
        view->removeFromDesktop();
    }

    TEST_F (WaveformView, AFolderChangesNothing)
    {
        load ("long.wav");
        view->setZoomFactor (0.5);
        // Gives the slider the same zoom without a notification, so that a reset would show in it
        // too and the range is not zoomed twice.
        view->getZoomSlider().setValue (0.5, juce::dontSendNotification);
        // Pending scroll bar reports settle first; otherwise the range noted below might still
        // change by itself.
        runFor (20);
        const auto before = view->getVisibleRange();

        view->setFile (media ("folder.wav"));

        EXPECT_EQ (view->getVisibleRange(), before);
        EXPECT_EQ (zoom(), 0.5);
        EXPECT_DOUBLE_EQ (view->getThumbnail().getTotalLength(), 10.0);
    }

    TEST_F (WaveformView, ANewFileResetsTheZoom)
    {
        load ("long.wav");
        // Synchronous, so the zoom is in force before the next file arrives and there is something
        // to reset.
        view->getZoomSlider().setValue (0.7, juce::sendNotificationSync);

        load ("tone.wav");

        EXPECT_EQ (zoom(), 0.0);
        EXPECT_EQ (start(), 0.0);
        EXPECT_NEAR (end(), 1.0, 1e-9);
    }

    TEST_F (WaveformView, AClickOrDragSeeksTheTransportWithoutStartingIt)
    {
        load ("long.wav");
        view->setVisible (true);
        view->addToDesktop (0);
        // 2 s over 500 pixels, or 250 pixels per second, starting at 2 s.
        view->setRange (2.0, 4.0);

        click (*view, { 0.0f, 30.0f });
        EXPECT_NEAR (transport.getCurrentPosition(), 2.0, 1e-3);

        // Pressed at 2.5 s and, with the button still down, moved to 2 + 375 / 250 = 3.5 s. The
        // seek has to follow the drag, not stay at the press.
        mouse (*view, { 125.0f, 30.0f }, true);
        mouse (*view, { 375.0f, 30.0f }, true);   // dragged
        EXPECT_NEAR (transport.getCurrentPosition(), 3.5, 1e-3);
        mouse (*view, { 375.0f, 30.0f }, false);
        EXPECT_FALSE (transport.isPlaying());

        // Left of the view never seeks before the start.
        mouse (*view, { 300.0f, 30.0f }, true);
        // The range is moved during the drag so that the view starts at 0: x = -200 then maps to
        // -0.8 s, a time before the file.
        view->setRange (0.0, 2.0);
        mouse (*view, { -200.0f, 30.0f }, true);
        mouse (*view, { -200.0f, 30.0f }, false);
        EXPECT_EQ (transport.getCurrentPosition(), 0.0);

        // The cursor follows within a tick.
        click (*view, { 250.0f, 30.0f });
        // x = 250 in a range of 0 to 2 s is 1 s. The cursor is left to the view's own timer here,
        // without a call to updateCursorPosition.
        EXPECT_TRUE (runUntil ([&] { return std::abs (view->getCursorArea().getCentreX() - 250.0f) < 0.5f; }, 200));
        view->removeFromDesktop();
    }

    TEST_F (WaveformView, TheCursorIsANarrowBarAboveTheStrip)
    {
        load ("long.wav");
        transport.setPosition (2.5);
        view->updateCursorPosition();

        const auto area = view->getCursorArea();
        // The bar is centred on its time: 2.5 s is x = 125, less half the width of 1.5. It ends
        // where the 16 pixel strip begins.
        EXPECT_FLOAT_EQ (area.getX(), 125.0f - 0.75f);
        EXPECT_FLOAT_EQ (area.getWidth(), 1.5f);
        EXPECT_EQ (area.getY(), 0.0f);
        EXPECT_FLOAT_EQ (area.getBottom(), 120.0f - 16.0f);
    }

    // No file, a file that yields nothing and a file without samples all have an empty range:
    // the cursor has a defined place at the left edge, never a NaN or infinite one.
    TEST_F (WaveformView, TheCursorStaysFiniteWithAnEmptyRange)
    {
        // The same checks for each empty state; the text names the state in a failure message.
        auto check = [this] (const char* what)
        {
            view->updateCursorPosition();
            // Gives the view's timer time to place the cursor as well, so that both ways of
            // updating it are covered.
            runFor (40);
            const auto area = view->getCursorArea();
            EXPECT_TRUE (std::isfinite (area.getX()) && std::isfinite (area.getRight())) << what;
            // Time 0 at x = 0, less half the cursor's width.
            EXPECT_FLOAT_EQ (area.getX(), -0.75f) << what;
            EXPECT_FLOAT_EQ (view->xForTime (1.0), 0.0f) << what;
        };

        check ("before any file");
        view->setFile (juce::File());
        check ("an empty File");
        view->setFile (media ("empty.wav"));
        check ("a zero-byte file");
        load ("header-only.wav");
        pull (3);
        check ("a header without samples");

        // Here the range is valid but the width is 0, the other possible division by zero. Any x
        // then maps to time 0.
        view->setSize (0, 0);
        load ("long.wav");
        EXPECT_EQ (view->timeForX (10.0f), 0.0);
        view->updateCursorPosition();
        EXPECT_TRUE (std::isfinite (view->getCursorArea().getX()));
    }

    TEST_F (WaveformView, TheTimerReportsPositionAndOneStopAtTheEnd)
    {
        RecordingListener listener;
        load ("short.wav");

        runFor (80);     // no listener yet: nothing to report to, and nothing breaks
        view->setListener (&listener);

        transport.start();
        ASSERT_TRUE (runUntil ([&] { return ! listener.states.empty(); }, 500));
        // A single entry: the state is reported when it changes, not on every tick.
        EXPECT_EQ (listener.states, std::vector<bool> { true });

        // Play to the end: the transport stops itself.
        for (int i = 0; i < 1000 && transport.isPlaying(); ++i)
            pull();
        ASSERT_FALSE (transport.isPlaying());
        // Leaves only reports made after the end, which shows that positions still arrive once
        // playback has stopped and that the last one is the file's length.
        listener.positions.clear();
        runFor (150);

        EXPECT_EQ (listener.states, (std::vector<bool> { true, false }));
        ASSERT_GE (listener.positions.size(), 3u);
        EXPECT_NEAR (listener.positions.back(), 0.3, 0.02);
    }

    TEST_F (WaveformView, DrawsTheWaveformInTheTextColourOnADarkHost)
    {
        // Set before painting, so that the colours checked below can only have come from this
        // table.
        AEColors::table()[3] = 0xffd0d0d0;   // light text: a dark interface
        AEColors::table()[16] = 0xff102030;
        load ("long.wav");
        // The thumbnail is filled in the background; painting earlier could find no peaks yet in
        // the middle.
        ASSERT_TRUE (runUntil ([&] { return view->getThumbnail().isFullyLoaded(); }));

        // Starts fully transparent, so an alpha of 0 later means that nothing was drawn there.
        juce::Image image (juce::Image::ARGB, 500, 120, true);
        {
            // The inner scope ends the Graphics object before pixels are read, so that its drawing
            // is complete in the image.
            juce::Graphics g (image);
            view->paint (g);
        }

        // The middle of the waveform area (1, 4, 496, 97) carries the sine's peaks.
        EXPECT_EQ (image.getPixelAt (250, 4 + 97 / 2).getARGB(), 0xffd0d0d0);
        // Nothing above the area, no background fill.
        EXPECT_EQ (image.getPixelAt (250, 1).getAlpha(), 0);
        // The strip's top edge.
        EXPECT_TRUE (sameColour (image.getPixelAt (50, 104).withAlpha ((juce::uint8) 255), juce::Colour (0xff102030)));
    }

    TEST_F (WaveformView, LaysOutTheBottomStrip)
    {
        // The strip starts at 100 - 16 = 84, and the zoom controls sit 2 pixels inside it. The
        // slider joins the left button at 2 + 19 = 21, and the scroll bar takes the rest: 400 -
        // 108 = 292.
        view->setSize (400, 100);

        EXPECT_EQ (view->getScrollBar().getBounds(), juce::Rectangle<int> (108, 84, 292, 16));
        EXPECT_EQ (view->getZoomOutButton().getBounds(), juce::Rectangle<int> (2, 86, 19, 12));
        EXPECT_EQ (view->getZoomSlider().getBounds(), juce::Rectangle<int> (21, 86, 61, 12));
        EXPECT_EQ (view->getZoomInButton().getBounds(), juce::Rectangle<int> (86, 86, 19, 12));
    }

    TEST_F (WaveformView, TheCursorTakesTheNewColourOnAHostColourChange)
    {
        // The table is changed before the event is sent, so that a listener reading it during the
        // event finds the new colour.
        AEColors::table()[55] = 0xff00ff00;
        QKEventListenerContainer::sendEvent (AEColorsChangedEvent());

        load ("long.wav");
        view->updateCursorPosition();
        juce::Image image (juce::Image::ARGB, 500, 120, true);
        {
            juce::Graphics g (image);
            // Draws the child components too, which paint() alone would leave out.
            view->paintEntireComponent (g, false);
        }

        // The cursor at position 0 covers three quarters of column 0.
        const auto pixel = image.getPixelAt (0, 30);
        // Alpha is set aside here and checked on its own below. The cursor spans -0.75 to 0.75, so
        // it covers 0.75 of the column, and 0.75 * 255 is about 191.
        EXPECT_TRUE (sameColour (pixel.withAlpha ((juce::uint8) 255), juce::Colour (0xff00ff00)));
        EXPECT_NEAR (pixel.getAlpha(), 191, 3);
    }
}
