// The main panel inside the stand-in host: the selection rules, which preview each kind of item
// gets, what a failure leaves behind, and the start-up update check.
#include "PanelTestSupport.h"

#include "AudioPlayerComponent.h"
#include "AEModalDialog.h"
#include "AEModalDialogInternal.h"
#include "AppWebserviceInspector.h"
#include "LoopbackHttpServer.h"
#include "QKStringTable.h"
#include "VideoPlayerComponent.h"

using namespace paneltest;

namespace
{
    // Every test here starts with an open panel that shows nothing, and moves it on by changing
    // the host's selection and then ticking.
    struct MainPanel : InProcessPlugin
    {
        void SetUp() override
        {
            InProcessPlugin::SetUp();
            ASSERT_TRUE (load());
            ASSERT_NE (openPanel(), nullptr);
        }

        AEGP_ItemH handle (ProjectItem* item) { return item != nullptr ? ProjectModel::handleOf (*item) : nullptr; }

        // Compares items by name so that failures are readable. A handle the project does not know
        // gives "?", which matches no expected name.
        std::string nameOf (AEGP_ItemH h)
        {
            if (h == nullptr)
                return "none";
            auto* item = host->project().fromHandle (h);
            return item != nullptr ? item->name : "?";
        }

        // The hint needs all three: no item name, a visible label and the hint's own text. The
        // label alone would not do, as it also carries the name and size of a shown item.
        bool showsHint()
        {
            return content().getItemName().isEmpty()
                && content().getNameLabel().isVisible()
                && content().getNameLabel().getText() == QKStringTable::get (QKStringTable::panelHintText);
        }

        void setFrontmost (bool f) { host->setPanelFrontmost (panelMatchName, f); }
    };
}

TEST_F (MainPanel, FollowsTheHostsActiveItemByTheSelectionRules)
{
    auto& a = addComp ("A", 32, 16, { 1, 1, 0, 0 });
    auto& b = addComp ("B", 32, 16, { 1, 0, 1, 0 });
    auto& zero = addComp ("Zero", 32, 16, { 1, 0, 0, 1 });
    // The id is overwritten after creation to reach a value treated specially by the selection
    // rules.
    zero.id = 0;

    // The candidate is the item the panel would show, the shown item the one it has settled on.
    // They part when the panel is behind another tab or locked.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool frontmost;
        const char* candidate;
        const char* shown;
        const char* content;   // the item name the content shows; "" for the hint
    };

    // Each step continues from the state before it. B, active but not selected, does not replace
    // candidate A, while Zero does become candidate and shown item, yet the content stays at the
    // hint. Behind another tab the candidate moves to B and back to A while Zero remains shown,
    // and A appears only once the panel is in front. Locked, the candidate goes to B while A stays
    // until the unlock.
    const std::vector<Step> steps {
        { "nothing active",                         [] {},                                           true,  "none", "none", "" },
        { "A selected",                             [&] { select (&a); },                            true,  "A",    "A",    "A" },
        { "A stays the candidate when deselected",  [&] { host->project().setSelected (&a, false); }, true,  "A",    "A",    "A" },
        { "B active but not selected",              [&] { host->project().setActiveItem (&b); },     true,  "A",    "A",    "A" },
        { "an item with id 0 counts unselected",    [&] { host->project().setActiveItem (&zero); },  true,  "Zero", "Zero", "" },
        { "behind another tab",                     [&] { select (&b); },                            false, "B",    "Zero", "" },
        { "still behind",                           [&] { select (&a); },                            false, "A",    "Zero", "" },
        { "in front again: the latest candidate",   [] {},                                           true,  "A",    "A",    "A" },
        { "lock",                                   [&] { panel()->doFlyoutCommand (41); },           true,  "A",    "A",    "A" },
        { "locked: B selected",                     [&] { select (&b); },                            true,  "B",    "A",    "A" },
        { "unlock: B shows",                        [&] { panel()->doFlyoutCommand (41); },           true,  "B",    "B",    "B" },
        { "nothing active any more",                [&] { select (nullptr); },                       true,  "none", "none", "" },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.act();
        // Set before the tick, because the tick is where the panel decides whether the candidate
        // may be shown.
        setFrontmost (step.frontmost);
        tick();

        EXPECT_EQ (nameOf (panel()->getCandidateItem()), step.candidate);
        EXPECT_EQ (nameOf (panel()->getShownItem()), step.shown);
        EXPECT_EQ (content().getItemName(), juce::String (step.content));

        if (std::string (step.content).empty())
            EXPECT_TRUE (showsHint());
    }
}

TEST_F (MainPanel, TheSelectionIsAskedOnlyWhenTheActiveItemChanged)
{
    auto& a = addComp ("A", 32, 16, { 1, 1, 0, 0 });
    select (&a);
    // This tick does the work for A. The mark comes after it, so the counts below cover a
    // selection that no longer changes.
    tick();

    const auto mark = host->callLog().mark();
    tick (5);
    // Five ticks make five cheap queries for the active item and nothing else. No new render
    // options means that the preview is not rendered again either.
    EXPECT_EQ (host->callLog().count ("AEGP_GetActiveItem", mark), 5u);
    EXPECT_EQ (host->callLog().count ("AEGP_IsItemSelected", mark), 0u);
    EXPECT_EQ (host->callLog().count ("AEGP_GetItemID", mark), 0u);
    EXPECT_EQ (host->callLog().count ("AEGP_NewFromItem", mark), 0u);
}

TEST_F (MainPanel, LockNeedsAShownItemAndTogglesOtherwise)
{
    // With no shown item there is nothing to hold on to, so the command leaves the panel unlocked
    // instead of locking it empty.
    panel()->doFlyoutCommand (41);
    EXPECT_FALSE (panel()->isLocked());

    auto& a = addComp ("A", 32, 16, { 1, 1, 0, 0 });
    select (&a);
    tick();
    panel()->doFlyoutCommand (41);
    EXPECT_TRUE (panel()->isLocked());

    // Locked with nothing shown any more is still unlockable.
    panel()->doFlyoutCommand (41);
    EXPECT_FALSE (panel()->isLocked());
}

TEST_F (MainPanel, EachKindOfItemGoesToItsPreview)
{
    const std::string still = files.path ("still.png");
    writeSolidPng (still, 40, 30, 0xff336699);
    std::vector<std::string> frames;
    for (int i = 0; i < 3; ++i)
    {
        frames.push_back (files.path ("seq" + std::to_string (i) + ".png"));
        // Each frame gets its own shade of blue (0, 40, 80), so the files differ in content as
        // well as in name.
        writeSolidPng (frames.back(), 24, 12, 0xff000000u | (juce::uint32) (i * 40));
    }
    const std::string movie = PANEL_FIXTURES "/clip.mp4";
    const std::string sound = PANEL_FIXTURES "/tone.wav";

    auto& comp = addComp ("Comp", 64, 48, { 1.0, 0.5, 0.25, 0.0 });
    auto& picture = addStill ("Picture", still, 40, 30);
    auto& sequence = addSequence ("Sequence", frames, 24, 12);
    auto& clip = addMovie ("Clip", movie, true);
    auto& silentClip = addMovie ("Silent clip", movie, false);
    auto& tone = addSound ("Tone", sound, { 44100, 44100 });
    // This path is never written, so the item looks like a movie to the host while its file is
    // missing.
    auto& lost = addMovie ("Lost", files.path ("gone.mp4"), true);
    auto& folder = host->project().addFolder ("Folder");
    auto& plain = addStill ("Plain", still, 40, 30);
    plain.flagsOverride = 0;   // neither video nor sound

    enum class Shows { image, video, audio, nothing };
    // Size and colour are compared for images only, which is why the other rows hold zeros. The
    // colour is the composition's background, and for footage opaque black is expected.
    struct Case { ProjectItem* item; Shows shows; int width, height; juce::uint32 colour; };
    // The order matters, because each row also has to clear away what the previous one left. Tone
    // follows two videos, the missing movie follows a sound, and the composition returns at the
    // end to show that it is rendered afresh after other items.
    const Case cases[] = {
        { &comp,       Shows::image,   64, 48, 0xFF7F3F00u },
        { &picture,    Shows::image,   40, 30, 0xFF000000u },
        { &sequence,   Shows::image,   24, 12, 0xFF000000u },
        { &clip,       Shows::video,   0, 0, 0 },
        { &silentClip, Shows::video,   0, 0, 0 },
        { &tone,       Shows::audio,   0, 0, 0 },
        { &lost,       Shows::nothing, 0, 0, 0 },
        { &folder,     Shows::nothing, 0, 0, 0 },
        { &plain,      Shows::image,   40, 30, 0xFF000000u },
        { &comp,       Shows::image,   64, 48, 0xFF7F3F00u },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item->name);
        // A fresh mark for each row keeps the calls of earlier items out of the counts.
        const auto mark = host->callLog().mark();
        select (c.item);
        tick();

        auto& view = content();
        EXPECT_EQ (view.getImageView().isVisible(), c.shows == Shows::image);
        EXPECT_EQ (view.getBackground().isVisible(), c.shows == Shows::image);
        EXPECT_EQ (view.getVideoPlayer().isVisible(), c.shows == Shows::video);
        EXPECT_EQ (view.getAudioPlayer().isVisible(), c.shows == Shows::audio);
        // The missing movie and the folder leave the name empty, although both have one in the
        // project.
        EXPECT_EQ (view.getItemName(), c.shows == Shows::nothing ? juce::String() : juce::String (c.item->name));

        // Rendered only what is shown as an image, and at time 0.
        EXPECT_EQ (host->callLog().count ("AEGP_RenderAndCheckoutFrame", mark), c.shows == Shows::image ? 1u : 0u);

        if (c.shows == Shows::image)
        {
            EXPECT_EQ (view.getImageWidth(), c.width);
            EXPECT_EQ (view.getImageHeight(), c.height);
            EXPECT_EQ (view.getImageView().getImage().getWidth(), c.width);
            EXPECT_EQ (view.getCompositionColour(), c.colour);
            const auto setTime = host->callLog().callsTo ("AEGP_SetTime", mark);
            // Fatal because the next line reads the first call, and exactly one because a single
            // frame is rendered.
            ASSERT_EQ (setTime.size(), 1u);
            EXPECT_NE (setTime[0].arguments.find ("time=0/1"), std::string::npos);
        }

        if (c.shows == Shows::video)
        {
            EXPECT_TRUE (view.getVideoPlayer().isLoaded());
            EXPECT_FALSE (view.getAudioPlayer().hasFileLoaded());
        }

        if (c.shows == Shows::audio)
        {
            // After the two videos, the player that is no longer needed must have let go of its
            // file and not just be hidden.
            EXPECT_TRUE (view.getAudioPlayer().hasFileLoaded());
            EXPECT_FALSE (view.getVideoPlayer().isLoaded());
        }

        // A folder is turned away by its type, before its name is even asked for.
        if (c.item == &folder)
            EXPECT_EQ (host->callLog().count ("AEGP_GetItemName", mark), 0u);
    }

    // After ten selections, found and missing files alike, the text handles, render options and
    // rendered frames must all have been given back.
    EXPECT_EQ (host->memory().liveCount(), 0u) << host->balance().text();
    EXPECT_EQ (host->renderer().optionsMade, host->renderer().optionsDisposed);
    EXPECT_EQ (host->renderer().framesCheckedOut, host->renderer().framesCheckedIn);
}

TEST_F (MainPanel, TheInfoTextFollowsTheItemAndTheShowInfoSetting)
{
    auto& comp = addComp ("Comp \xE2\x9C\x93 \xF0\x9F\x8E\xAC", 1920, 1080, { 1, 0, 0, 0 });
    auto& tone = addSound ("Tone", PANEL_FIXTURES "/tone.wav", { 1, 1 });

    select (&comp);
    tick();
    // The label has the name on the first line and width x height on the second. The name holds
    // characters from inside and outside the basic plane, so a lossy conversion would show here.
    EXPECT_EQ (content().getNameLabel().getText(), juce::String::fromUTF8 ("Comp \xE2\x9C\x93 \xF0\x9F\x8E\xAC\n1920x1080"));
    // The shadow is a second label with its own text, so it has to be updated and hidden together
    // with the first.
    EXPECT_EQ (content().getNameShadowLabel().getText(), content().getNameLabel().getText());
    EXPECT_TRUE (content().getNameLabel().isVisible());

    panel()->doFlyoutCommand (40);   // Show Info off
    EXPECT_FALSE (PreviewSettings::showInfo);
    // No tick in between: the command itself must update the labels of the item already shown.
    EXPECT_FALSE (content().getNameLabel().isVisible());
    EXPECT_FALSE (content().getNameShadowLabel().isVisible());

    select (nullptr);
    tick();
    EXPECT_TRUE (showsHint());   // the hint shows whatever the setting

    // Switches Show Info back on, since the setting outlasts the change of item.
    panel()->doFlyoutCommand (40);
    select (&tone);
    tick();
    // Sound has no size, so the second line stays empty but the line break remains.
    EXPECT_EQ (content().getNameLabel().getText(), "Tone\n");
}

TEST_F (MainPanel, AFailedPreviewIsNotRetriedUntilAnotherItemWasTheCandidate)
{
    auto& a = addComp ("A", 32, 16, { 1, 1, 0, 0 });
    auto& b = addComp ("B", 32, 16, { 1, 0, 1, 0 });

    // The type query fails during the first attempt to preview A.
    host->faults().failFunction ("AEGP_GetItemType", 5);
    select (&a);
    tick();
    // Cleared before the next ticks, so a retry would succeed and be noticed.
    host->faults().clear();
    // A counts as shown even though its preview failed. That is what keeps the following ticks
    // from trying again.
    EXPECT_EQ (nameOf (panel()->getShownItem()), "A");
    EXPECT_TRUE (showsHint());

    const auto mark = host->callLog().mark();
    tick (3);
    EXPECT_EQ (host->callLog().count ("AEGP_GetItemType", mark), 0u);
    EXPECT_TRUE (showsHint());

    // Going to B and back makes A a new candidate, and this time the preview succeeds.
    select (&b);
    tick();
    select (&a);
    tick();
    EXPECT_EQ (content().getItemName(), "A");
}

TEST_F (MainPanel, ARenderFailureClearsThePreview)
{
    auto& a = addComp ("A", 32, 16, { 1, 1, 0, 0 });
    auto& b = addComp ("B", 32, 16, { 1, 0, 1, 0 });
    select (&a);
    tick();
    ASSERT_EQ (content().getItemName(), "A");

    // These fail at different stages: the render itself, the colour query, and access to the
    // pixels of a frame already checked out. After the last one the frame still has to be checked
    // in, which the totals at the end of the test verify.
    for (const char* function : { "AEGP_RenderAndCheckoutFrame", "AEGP_GetCompBGColor", "AEGP_GetBaseAddr8" })
    {
        SCOPED_TRACE (function);
        host->faults().failFunction (function, 8);
        // B is chosen because A is already shown and would not be previewed again.
        select (&b);
        tick();
        EXPECT_TRUE (showsHint());
        EXPECT_FALSE (content().getImageView().isVisible());
        host->faults().clear();

        // Puts an image back, so the next failure again has something to clear, and makes B a new
        // candidate for the next round.
        select (&a);
        tick();
        EXPECT_EQ (content().getItemName(), "A");
    }

    // Taken over the three failures and the successful previews between them, so a frame or
    // options kept by one error path would leave the pair unequal.
    EXPECT_EQ (host->renderer().framesCheckedOut, host->renderer().framesCheckedIn);
    EXPECT_EQ (host->renderer().optionsMade, host->renderer().optionsDisposed);
}

TEST_F (MainPanel, MediaWhoseFileIsGoneLeavesThePanelEmpty)
{
    auto& clip = addMovie ("Clip", PANEL_FIXTURES "/clip.mp4", true);
    select (&clip);
    tick();
    // Starts from a video on display, as the empty panel expected below would prove nothing if it
    // had been empty all along.
    ASSERT_TRUE (content().getVideoPlayer().isVisible());

    auto& lost = addSound ("Lost", files.path ("gone.wav"), { 1, 1 });
    select (&lost);
    tick();
    EXPECT_TRUE (showsHint());
    EXPECT_FALSE (content().getVideoPlayer().isVisible());
    EXPECT_FALSE (content().getAudioPlayer().isVisible());
    // The earlier clip is unloaded and not just hidden, so it no longer holds its file.
    EXPECT_FALSE (content().getVideoPlayer().isLoaded());
}

//==============================================================================
namespace
{
    // Opens no panel here, because the first one uses up the start-up check. The service address
    // has to be set before that, and a test has to choose the setting first.
    struct StartupCheck : InProcessPlugin
    {
        void SetUp() override
        {
            InProcessPlugin::SetUp();
            ASSERT_TRUE (load());
            QKAppWebserviceInspector::setServiceAddress (server.url ("/update-check"));
        }

        // A member, so it is listening before SetUp asks for its address and keeps running for the
        // whole test. It answers each request with "no update required".
        LoopbackHttpServer server { [] (const LoopbackHttpServer::Request&, int) {
            return LoopbackHttpServer::reply (R"({"success":true,"result":{"plugin":{"updateRequired":false,"newVersion":"1.1.0","url":"","releaseNotes":""}}})");
        } };
    };
}

TEST_F (StartupCheck, OnlyTheFirstPanelAfterLoadingChecks)
{
    PreviewSettings::startupUpdateCheck = true;

    ASSERT_NE (openPanel(), nullptr);
    // The request comes from the panel just opened, and the wait ends as soon as it arrives.
    EXPECT_TRUE (server.waitForRequests (1, 10000));

    host->closePanel (panelMatchName);
    ASSERT_NE (openPanel(), nullptr);
    // One owner for the second panel: closing the first must not leave a reference that is carried
    // over to the new one.
    EXPECT_EQ (AEPlugin::getPanelInfo (0).panel.use_count(), 1);

    // The condition is never true, so this handles messages for the full time. A second check
    // would need that time to reach the server, and without the wait the count could be read too
    // early.
    dispatchUntil ([] { return false; }, 800);
    EXPECT_EQ (server.numRequests(), 1);
}

TEST_F (StartupCheck, NoCheckWhenTheSettingIsOff)
{
    PreviewSettings::startupUpdateCheck = false;
    // This first panel consumes the one chance to check although it sends nothing.
    ASSERT_NE (openPanel(), nullptr);

    // Turning it on later does not make a later panel check: the first one used the chance.
    PreviewSettings::startupUpdateCheck = true;
    host->closePanel (panelMatchName);
    ASSERT_NE (openPanel(), nullptr);

    dispatchUntil ([] { return false; }, 800);
    // The wait before it gives a late request time to arrive, so 0 means that neither panel asked.
    EXPECT_EQ (server.numRequests(), 0);
}

//==============================================================================
namespace
{
    // Works on the panel's reaction to update results. Events can be sent directly, without a
    // service, and message boxes are recorded instead of shown, so no test waits for a user.
    struct UpdateResults : MainPanel
    {
        void SetUp() override
        {
            MainPanel::SetUp();
            // The hook captures this fixture, so it must not outlive it.
            setMessageBoxHook ([this] (juce::MessageBoxIconType icon, const juce::String& caption, const juce::String& message)
                               { boxes.push_back ({ icon, caption, message }); });
        }

        void TearDown() override
        {
            // Removed before the base class takes the panel down, so a message during the teardown
            // cannot reach the recording list.
            setMessageBoxHook ({});
            MainPanel::TearDown();
        }

        // Hands the panel a finished result the way a completed check would. Only the two flags
        // vary; version, address and notes are the same each time.
        void send (bool updateRequired, bool userInitiated)
        {
            WSUpdateCheckReceivedEvent e;
            e.updateRequired = updateRequired;
            e.userInitiated = userInitiated;
            e.newVersion = "1.2.0";
            e.url = "https://example.invalid/download";
            e.releaseNotes = "Notes";
            QKEventListenerContainer::sendEvent (e);
        }

        static int openDialogs() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

        struct Box { juce::MessageBoxIconType icon; juce::String caption, message; };
        std::vector<Box> boxes;
    };
}

TEST_F (UpdateResults, AnUpdateOpensTheDialogUnlessAnotherOneIsOpen)
{
    send (true, false);
    // Counted directly after sending, with no message loop in between, so the dialog must open
    // while the event is delivered.
    EXPECT_EQ (openDialogs(), 1);
    EXPECT_TRUE (boxes.empty());

    // Even a check the user asked for does not put a second dialog on top of the first.
    send (true, true);   // the first one is still open
    EXPECT_EQ (openDialogs(), 1);

    closeAllModalWindows();
    // The rule covers other dialogs too: with About open, a new update result must not add one.
    panel()->doFlyoutCommand (42);   // About
    ASSERT_EQ (openDialogs(), 1);
    send (true, false);
    EXPECT_EQ (openDialogs(), 1);
    EXPECT_NE (dynamic_cast<juce::DialogWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0)), nullptr);
}

TEST_F (UpdateResults, NoUpdateIsToldOnlyWhenTheUserAsked)
{
    // A check at start-up that finds nothing stays silent: no box and no dialog.
    send (false, false);
    EXPECT_TRUE (boxes.empty());
    EXPECT_EQ (openDialogs(), 0);

    send (false, true);
    // Fatal, because the lines below read the first box.
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (boxes[0].caption, "Glanceway");
    EXPECT_FALSE (boxes[0].message.contains ("@VERSION@"));
    // The placeholder is replaced by 1.1.0, although the event carries 1.2.0 as its new version.
    // The text therefore does not take its number from the event.
    EXPECT_EQ (boxes[0].message, QKStringTable::get (QKStringTable::noUpdateMessage).replace ("@VERSION@", "1.1.0"));
    EXPECT_EQ (openDialogs(), 0);
}

TEST_F (UpdateResults, CheckForUpdateNowAsksTheServiceAndAnswersTheUser)
{
    LoopbackHttpServer server ([] (const LoopbackHttpServer::Request&, int) {
        return LoopbackHttpServer::reply (R"({"success":true,"result":{"plugin":{"updateRequired":false,"newVersion":"1.1.0","url":"","releaseNotes":""}}})");
    });
    // Has to be set before the command, which sends its request to the address known at that
    // moment.
    QKAppWebserviceInspector::setServiceAddress (server.url ("/update-check"));

    panel()->doFlyoutCommand (39);
    ASSERT_TRUE (server.waitForRequests (1, 10000));
    // The server has seen the request by now, but the answer still has to travel back and be
    // handled on the message thread. That happens only while messages are dispatched, so a plain
    // wait would not do.
    EXPECT_TRUE (dispatchUntil ([this] { return ! boxes.empty(); }, 10000));
    // The user asked, so "no update" is answered with exactly one box.
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_TRUE (boxes[0].message.contains ("1.1.0"));
}
