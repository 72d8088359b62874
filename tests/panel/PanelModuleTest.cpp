// Glanceway.aex in the stand-in host, seen from the host's side: the Window menu, the panel as a
// native child of the host's container window, opening and reopening, what each kind of item
// makes the module ask and draw, the flyout as the host copies it, and the balance of everything
// the module took from the host.
#include "ModulePanelSupport.h"

using namespace modulepaneltest;

namespace
{
    // Counts the paint messages a container gets, in front of the procedure the panel installed.
    int paintsSeen = 0;
    // Kept at file level because a window procedure receives no extra argument through which it
    // could be handed over.
    WNDPROC panelProc = nullptr;
    LRESULT CALLBACK countPaints (HWND w, UINT message, WPARAM wp, LPARAM lp)
    {
        if (message == WM_PAINT)
            ++paintsSeen;
        return CallWindowProcA (panelProc, w, message, wp, lp);
    }
}

TEST_F (ModulePanel, TheWindowMenuCommandShowsAndHidesThePanel)
{
    bool listed = false;
    // The entry must also come from the module: one of the host's own with the same name would not
    // count.
    for (const auto& e : host->showMenu (AEGP_Menu_WINDOW))
        listed = listed || (e.name == "Glanceway" && e.fromModule);
    ASSERT_TRUE (listed);

    auto outcome = host->chooseMenuEntry (AEGP_Menu_WINDOW, "Glanceway");
    EXPECT_EQ (outcome.error, A_Err_NONE);
    EXPECT_TRUE (outcome.handled);
    // The panel's state is read after an idle tick, here and again after the second choice.
    host->runIdleTicks (1);

    ASSERT_NE (host->panels().find (match), nullptr);
    EXPECT_TRUE (panel().open);
    EXPECT_EQ (panel().timesCreated, 1);
    EXPECT_EQ (panel().title, "Glanceway");
    EXPECT_NE (panel().container, nullptr);

    // The same command now closes the panel. Its record stays with the host, so panel() can still
    // be used and just open changes.
    outcome = host->chooseMenuEntry (AEGP_Menu_WINDOW, "Glanceway");
    EXPECT_TRUE (outcome.handled);
    host->runIdleTicks (1);
    EXPECT_FALSE (panel().open);
}

TEST_F (ModulePanel, ThePanelIsANativeChildOfTheContainerAndFollowsItsSize)
{
    ASSERT_EQ (host->openPanel (match), A_Err_NONE);
    host->runIdleTicks (2);
    pump (50);

    const HWND container = panel().container;
    ASSERT_NE (container, nullptr);
    // Exactly one child is expected, filling the container at the 480 by 360 set in the fixture's
    // options.
    EXPECT_EQ (childSizes (container), (std::vector<std::pair<int, int>> { { 480, 360 } }));

    ASSERT_TRUE (host->resizePanel (match, 520, 300));
    pump (30);
    EXPECT_EQ (childSizes (container), (std::vector<std::pair<int, int>> { { 520, 300 } }));

    // A size change that comes only with WM_SIZE is caught up with at the next paint.
    ASSERT_TRUE (SetWindowPos (container, nullptr, 0, 0, 400, 250, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    SendMessageA (container, WM_SIZE, SIZE_RESTORED, (LPARAM) ((250 << 16) | 400));
    pump (30);
    // Messages have been pumped before this look, so the old size means that WM_SIZE was not
    // followed, not that it was still waiting.
    EXPECT_EQ (childSizes (container), (std::vector<std::pair<int, int>> { { 520, 300 } }));
    ASSERT_TRUE (host->paintPanel (match));
    pump (30);
    EXPECT_EQ (childSizes (container), (std::vector<std::pair<int, int>> { { 400, 250 } }));
}

TEST_F (ModulePanel, APaintIsAnsweredOnceAndDoesNotComeBackForEver)
{
    ASSERT_EQ (host->openPanel (match), A_Err_NONE);
    pump (50);
    const HWND container = panel().container;

    // SetWindowLongPtrA returns the procedure it replaces. That value is what countPaints forwards
    // to, so the panel goes on getting its messages.
    panelProc = reinterpret_cast<WNDPROC> (SetWindowLongPtrA (container, GWLP_WNDPROC, reinterpret_cast<LONG_PTR> (countPaints)));
    ASSERT_NE (panelProc, nullptr);

    paintsSeen = 0;
    ASSERT_TRUE (host->paintPanel (match));
    // Thirty rounds give a paint that queues itself again enough time to push the count far past
    // the limit.
    pump (300);

    // The panel invalidates the client area while it handles WM_PAINT; the default procedure then
    // validates it, so the paint does not queue itself again and again.
    EXPECT_GE (paintsSeen, 1);
    // The upper bound leaves room for a few extra paints from the window system without accepting
    // an endless run.
    EXPECT_LE (paintsSeen, 3);

    // Puts the panel's procedure back before TearDown unloads the module, so countPaints does not
    // stay in front of code that is going away.
    SetWindowLongPtrA (container, GWLP_WNDPROC, reinterpret_cast<LONG_PTR> (panelProc));
}

TEST_F (ModulePanel, ReopeningMakesANewPanelInTheNewContainer)
{
    ASSERT_EQ (host->openPanel (match), A_Err_NONE);
    pump (30);
    const HWND first = panel().container;
    // One child in the first container is the starting point; without it, the checks on the second
    // would prove little.
    ASSERT_EQ (childSizes (first).size(), 1u);

    host->closePanel (match);
    host->runIdleTicks (2);
    ASSERT_EQ (host->openPanel (match), A_Err_NONE);
    host->runIdleTicks (2);
    pump (30);

    EXPECT_EQ (panel().timesCreated, 2);
    const HWND second = panel().container;
    ASSERT_NE (second, nullptr);
    EXPECT_NE (second, first);
    EXPECT_FALSE (IsWindow (first));   // the host destroyed the old one after the new panel was made
    EXPECT_EQ (childSizes (second).size(), 1u);

    // The new panel works: a paint and a resize reach it.
    ASSERT_TRUE (host->resizePanel (match, 300, 200));
    pump (30);
    EXPECT_EQ (childSizes (second), (std::vector<std::pair<int, int>> { { 300, 200 } }));

    // Creation and title are counted over the whole test, so two of each means one per opening and
    // no hidden extra panel.
    EXPECT_EQ (host->callLog().count ("createPanelHook"), 2u);
    EXPECT_EQ (host->callLog().count ("AEGP_SetTitle"), 2u);
}

TEST_F (ModulePanel, EachKindOfItemMakesTheModuleAskForWhatItsPreviewNeeds)
{
    auto& comp = host->project().addComposition ("Comp", 120, 80, { 1.0, 0.2, 0.4, 0.6 });
    FootageSpec tone;
    tone.name = "Tone";
    tone.kind = FootageKind::sound;
    tone.files = { PANEL_FIXTURES "/tone.wav" };
    // A_Time is a value over a scale: 1/1 is one second here, and 25/25 below is also one second,
    // or 25 frames at 25 fps.
    tone.duration = A_Time { 1, 1 };
    auto& sound = host->project().addFootage (tone);
    FootageSpec movie;
    movie.name = "Clip";
    movie.kind = FootageKind::movie;
    movie.files = { PANEL_FIXTURES "/clip.mp4" };
    movie.width = 160;
    movie.height = 120;
    movie.fps = 25;
    movie.duration = A_Time { 25, 25 };
    movie.hasAudio = true;
    auto& clip = host->project().addFootage (movie);
    auto& folder = host->project().addFolder ("Folder");

    ASSERT_EQ (host->openPanel (match), A_Err_NONE);

    struct Case { ProjectItem* item; bool renders; bool readsPath; };
    // The composition comes twice, first and last. The second time it must be rendered again,
    // although it was shown before the other items.
    for (const Case c : { Case { &comp, true, false }, Case { &sound, false, true }, Case { &clip, false, true },
                          Case { &folder, false, false }, Case { &comp, true, false } })
    {
        SCOPED_TRACE (c.item->name);
        // Counts start from this mark, so the calls made for earlier items do not add to the
        // present case.
        const auto mark = host->callLog().mark();
        host->project().select (c.item);
        // One tick has to be enough for the module to notice the new selection and do all its
        // asking.
        host->runIdleTicks (1);

        auto& log = host->callLog();
        EXPECT_EQ (log.count ("AEGP_RenderAndCheckoutFrame", mark), c.renders ? 1u : 0u);
        EXPECT_EQ (log.count ("AEGP_GetCompBGColor", mark), c.renders ? 1u : 0u);
        EXPECT_EQ (log.count ("AEGP_GetFootagePath", mark), c.readsPath ? 1u : 0u);
        EXPECT_EQ (log.count ("AEGP_GetFootageInterpretation", mark), c.readsPath ? 1u : 0u);
        // The folder is the one item whose name is not asked for. It is neither rendered nor read
        // from a path.
        EXPECT_EQ (log.count ("AEGP_GetItemName", mark), c.item == &folder ? 0u : 1u);
        // Checked inside the loop, so a memory handle left behind is reported against the item
        // that caused it.
        EXPECT_EQ (host->memory().liveCount(), 0u);
    }
}

TEST_F (ModulePanel, TheFlyoutReachesTheHostWhole)
{
    ASSERT_EQ (host->openPanel (match), A_Err_NONE);

    // Room for 64 entries is more than the menu needs, so the 20 reported are the whole menu.
    const auto menu = host->panelFlyout (match, 64);
    ASSERT_EQ (menu.error, A_Err_NONE);
    EXPECT_EQ (menu.reportedCount, 20);
    ASSERT_EQ (menu.entries.size(), 20u);
    EXPECT_EQ (menu.entries[1].text, "Lock Current Item");
    EXPECT_FALSE (menu.entries[1].enabled);
    EXPECT_EQ (menu.entries[19].text, "About Glanceway");
    EXPECT_EQ (menu.entries[19].command, 42);
    EXPECT_EQ (menu.entries[0].mark, 3);
    EXPECT_FALSE (menu.entries[0].hasText);

    // With room for five, the menu is cut to its first five entries, and the reported count is the
    // number delivered, not the full 20.
    const auto small = host->panelFlyout (match, 5);
    EXPECT_EQ (small.reportedCount, 5);
    EXPECT_EQ (small.entries.size(), 5u);
}

TEST_F (ModulePanel, ACancelledColourPickerLeavesTheStoredSettingsAlone)
{
    ASSERT_EQ (host->openPanel (match), A_Err_NONE);

    // The picker's answer is scripted before the command, because the command asks for it while it
    // runs.
    host->colors().scriptPickerCancel();
    EXPECT_EQ (host->panelFlyoutCommand (match, 31), A_Err_NONE);
    // Shows that the picker really was asked. Without this, a command that did nothing would also
    // leave the marks unchanged.
    EXPECT_EQ (host->colors().pickerRequests.size(), 1u);
    EXPECT_EQ (host->panelFlyout (match).entries[5].mark, 0);   // "Custom Color" not chosen
    EXPECT_EQ (host->panelFlyout (match).entries[4].mark, 2);   // the grid still is

    // The channels are alpha, red, green and blue. Each 1.0 becomes FF and each 0.0 becomes 00,
    // which gives the number looked for below.
    host->colors().scriptPickerColor ({ 1.0f, 0.0f, 1.0f, 0.0f });
    EXPECT_EQ (host->panelFlyoutCommand (match, 31), A_Err_NONE);
    EXPECT_EQ (host->panelFlyout (match).entries[5].mark, 2);

    // Unloaded here so that the stored settings are read after the module has finished. TearDown
    // then finds nothing loaded and skips its own balance check, hence the one at the end.
    EXPECT_EQ (host->unload(), A_Err_NONE);
    const auto stored = host->persistentData().get ("BrindlecoveGlanceway", "settings").value_or ("");
    EXPECT_NE (stored.find ("backgroundType=\"2\""), std::string::npos) << stored;
    EXPECT_NE (stored.find ("backgroundColor=\"4278255360\""), std::string::npos) << stored;   // 0xFF00FF00
    EXPECT_TRUE (host->balance().ok()) << host->balance().text();
}

TEST_F (ModulePanel, HostFailuresDuringTheIdleWorkAreSwallowedAndNothingLeaks)
{
    // Two compositions take turns, so each call of the idle hooks below meets a changed selection
    // and has work to do.
    auto& a = host->project().addComposition ("A", 40, 30, { 1, 1, 0, 0 });
    auto& b = host->project().addComposition ("B", 40, 30, { 1, 0, 1, 0 });
    ASSERT_EQ (host->openPanel (match), A_Err_NONE);

    // These calls fail at different points of the idle work, from finding the active item to
    // reading the rendered pixels. Each leaves a different set of things to give back.
    for (const char* function : { "AEGP_GetItemName", "AEGP_LockMemHandle", "AEGP_RenderAndCheckoutFrame",
                                  "AEGP_GetReceiptWorld", "AEGP_GetBaseAddr8", "AEGP_GetActiveItem" })
    {
        SCOPED_TRACE (function);
        host->faults().failFunction (function, 6);
        host->project().select (&a);
        EXPECT_EQ (host->callIdleHooks(), A_Err_NONE);
        // The fault is cleared before B is selected, so each failure is followed by a normal round
        // in the same module.
        host->faults().clear();
        host->project().select (&b);
        EXPECT_EQ (host->callIdleHooks(), A_Err_NONE);
    }

    EXPECT_EQ (host->memory().liveCount(), 0u) << host->balance().text();
    // Render options are counted apart from memory handles. Equal numbers mean that the early
    // exits disposed of theirs too.
    EXPECT_EQ (host->renderer().optionsMade, host->renderer().optionsDisposed);
}
