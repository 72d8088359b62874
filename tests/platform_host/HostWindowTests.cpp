// The interactive host: its project list and menus as logic (no display needed), and its window
// worked through the messages a user's input makes (needs a display).
#include "TestSupport.h"
#include "fixture/FixtureState.h"

#include <host/HostWindow.h>
#include <host/MenuListing.h>
#include <host/PngCodec.h>
#include <host/ProjectList.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

using namespace glanceway_host;
using namespace host_tests;

namespace
{
    // Tests the interactive host at two levels. ProjectList and MenuListing are checked as plain
    // logic on models, without a window. The HostWindowTest fixture then loads the fixture module
    // into a StandInHost and opens a HostWindow on it. Input reaches that window through keyDown
    // or as posted messages that pump lets the loop handle; much of it only queues an action,
    // which runQueuedActions carries out before the results are checked. This string is the name
    // the fixture's panel is looked up by.
    const std::string match = "Fixture Panel Match";

    // Prefixes two spaces per level of depth, so a single vector comparison checks both order and
    // nesting: "T" at depth 2 becomes four spaces and "T".
    std::vector<std::string> names (const ProjectList& list)
    {
        std::vector<std::string> out;
        for (const auto& r : list.rows())
            out.push_back (std::string (r.depth * 2, ' ') + r.name);
        return out;
    }

    // The image path does not exist, so these items suit only tests that work from the item's data
    // and never need its pixels.
    FootageSpec still (const std::string& name, A_long parent)
    {
        FootageSpec s;
        s.name = name;
        s.files = { "/nonexistent/" + name + ".png" };
        s.width = s.height = 8;
        s.parentId = parent;
        return s;
    }
}

//==============================================================================
TEST (ProjectList, ShowsFolderContentsIndentedRightAfterTheirFolder)
{
    ProjectModel project;
    project.addComposition ("A", 8, 8, { 1, 0, 0, 0 });
    // f is used again after another item has been added, so this relies on the project keeping
    // existing items in place as it grows.
    auto& f = project.addFolder ("F");
    project.addComposition ("X", 8, 8, { 1, 0, 0, 0 });
    project.addFootage (still ("S", f.id));
    auto& g = project.addFolder ("G", f.id);
    project.addFootage (still ("T", g.id));
    project.addFootage (still ("Lost", 999));   // its folder is not in the project: shown, at the top

    ProjectList list;
    list.rebuild (project);
    // Top-level rows keep the order in which they were added. S, G and T were added after X, yet
    // come before it because they belong under F.
    EXPECT_EQ (names (list), (std::vector<std::string> { "A", "F", "  S", "  G", "    T", "X", "Lost" }));
    EXPECT_EQ (list.rows()[1].kind, "folder");
    EXPECT_EQ (list.rows()[2].kind, "still");
    EXPECT_EQ (list.rows()[0].kind, "comp");
}

TEST (ProjectList, ClicksAndArrowKeysSelectAsTheProjectPanelDoes)
{
    ProjectModel project;
    for (const char* n : { "One", "Two", "Three" })
        project.addComposition (n, 8, 8, { 1, 0, 0, 0 });
    ProjectList list;
    list.rebuild (project);
    auto* one = project.itemNamed ("One");
    auto* three = project.itemNamed ("Three");

    // Nothing selected: Down starts at the top, Up at the bottom.
    list.step (project, 1);
    EXPECT_EQ (project.activeItem(), one);
    // Clearing the selection also clears the active item, which puts the list back to its starting
    // state for the Up case.
    project.select (nullptr);
    list.step (project, -1);
    EXPECT_EQ (project.activeItem(), three);
    EXPECT_TRUE (project.isSelected (three));

    // At the ends it stays.
    list.step (project, 1);
    EXPECT_EQ (project.activeItem(), three);
    list.click (project, 0);
    list.step (project, -1);
    EXPECT_EQ (project.activeItem(), one);
    EXPECT_EQ (project.selection().size(), 1u);

    // Active only (no selection): the next arrow key moves on from it.
    list.activate (project, 1);
    // Active and selected are separate states: row 1 is active while selectedRow reports -1.
    // Stepping starts from the active row, so Down goes to row 2.
    EXPECT_TRUE (project.selection().empty());
    EXPECT_EQ (project.activeItem(), project.itemNamed ("Two"));
    EXPECT_EQ (list.activeRow (project), 1);
    EXPECT_EQ (list.selectedRow (project), -1);
    list.step (project, 1);
    EXPECT_EQ (project.activeItem(), three);

    // A click below the last row clears the selection and leaves no active item.
    list.click (project, 3);
    // There are three rows, 0 to 2, so the click on row 3 landed one past the last.
    EXPECT_EQ (project.activeItem(), nullptr);
    EXPECT_TRUE (project.selection().empty());
}

TEST (ProjectList, RowsUnderThePointerFollowTheScrollPosition)
{
    ProjectModel project;
    for (int i = 0; i < 10; ++i)
        project.addComposition ("C" + std::to_string (i), 8, 8, { 1, 0, 0, 0 });
    ProjectList list;
    list.rebuild (project);

    // The arguments are the pointer's y, the top of the list and the row height. y = 43 is just
    // above the list. y = 91 is 47 pixels into it, and 47 / 16 gives row 2, on that row's last
    // pixel.
    EXPECT_EQ (list.rowAtY (43, 44, 16), -1);
    EXPECT_EQ (list.rowAtY (44, 44, 16), 0);
    EXPECT_EQ (list.rowAtY (44 + 16 * 2 + 15, 44, 16), 2);
    // With four rows in view, the list scrolls just far enough to put row 6 at the bottom: 6 - 4 +
    // 1 = 3. The second row on screen is then row 4.
    list.scrollToShow (6, 4);
    EXPECT_EQ (list.firstVisible(), 3);
    EXPECT_EQ (list.rowAtY (44 + 16, 44, 16), 4);
    list.scrollToShow (4, 4);
    EXPECT_EQ (list.firstVisible(), 3);   // already in view
    // Row 1 lies above the view, so it becomes the first visible row.
    list.scrollToShow (1, 4);
    EXPECT_EQ (list.firstVisible(), 1);
}

//==============================================================================
TEST (MenuListing, AFlyoutShowsSubmenusMarksSeparatorsAndGreyedEntries)
{
    FlyoutMenu menu;
    // A null text gives an entry with no text at all, which hasText keeps apart from an empty
    // label.
    auto entry = [] (A_long indent, A_long mark, bool enabled, A_long command, const char* text)
    {
        FlyoutEntry e;
        e.indent = indent;
        e.mark = mark;
        e.enabled = enabled;
        e.command = command;
        e.hasText = text != nullptr;
        e.text = text != nullptr ? text : "";
        return e;
    };
    menu.entries = {
        entry (1, AEGP_FlyoutMenuMarkType_SEPARATOR, true, 0, nullptr),
        entry (1, AEGP_FlyoutMenuMarkType_NORMAL, false, 41, "Lock Current Item"),
        entry (1, AEGP_FlyoutMenuMarkType_NORMAL, true, 0, "Scaling Mode"),
        entry (2, AEGP_FlyoutMenuMarkType_NORMAL, true, 34, "Fit"),
        entry (2, AEGP_FlyoutMenuMarkType_RADIO_BULLET, true, 33, "Fit Up To 100%"),
        entry (1, AEGP_FlyoutMenuMarkType_CHECKED, true, 40, "Show Info"),
    };
    // Flyout indents start at 1 and listing depths at 0, so indent 2 becomes depth 1. An entry
    // turns into a heading when the next one is indented deeper, as "Scaling Mode" is followed by
    // "Fit".
    const auto listing = MenuListing::fromFlyout (menu);
    const auto& r = listing.rows;
    ASSERT_EQ (r.size(), 6u);
    EXPECT_TRUE (r[0].separator);
    EXPECT_FALSE (r[1].choosable());            // greyed
    EXPECT_TRUE (r[2].heading);                 // opens the submenu below it
    // A heading cannot be picked even though its entry is enabled.
    EXPECT_FALSE (r[2].choosable());
    EXPECT_EQ (r[3].depth, 1);
    EXPECT_EQ (r[4].mark, MenuListing::Mark::radio);
    EXPECT_EQ (r[5].mark, MenuListing::Mark::check);
    EXPECT_FALSE (r[5].heading);

    // Each line has two spaces, four more per level of depth, then the mark or a blank, a space
    // and the label. The command follows in brackets, but headings and separators show none.
    EXPECT_EQ (listing.text(), "  --\n"
                               "    Lock Current Item (disabled)  [41]\n"
                               "    Scaling Mode\n"
                               "        Fit  [34]\n"
                               "      o Fit Up To 100%  [33]\n"
                               "  x Show Info  [40]\n");

    // Keys move over what can be picked only, and wrap round.
    EXPECT_EQ (listing.nextChoosable (-1, 1), 3);
    // Only rows 3, 4 and 5 can be picked. Down from 5 wraps past 0, 1 and 2 to 3, and Up from 3
    // wraps to 5. A start of -1 means nothing is highlighted yet, so Up begins at the last one.
    EXPECT_EQ (listing.nextChoosable (3, 1), 4);
    EXPECT_EQ (listing.nextChoosable (5, 1), 3);
    EXPECT_EQ (listing.nextChoosable (3, -1), 5);
    EXPECT_EQ (listing.nextChoosable (-1, -1), 5);

    MenuListing nothing;
    // A separator, a greyed entry and a heading leave nothing to pick, and the search must end
    // with -1 instead of going round for ever.
    nothing.rows = { r[0], r[1], r[2] };
    EXPECT_EQ (nothing.nextChoosable (-1, 1), -1);
}

TEST (MenuListing, TheWindowMenuCarriesTheCommandsStates)
{
    MenuModel menus;
    const auto c = menus.newUniqueCommand();
    ASSERT_EQ (menus.insert (c, "Glanceway", AEGP_Menu_WINDOW, AEGP_MENU_INSERT_SORTED), MenuModel::InsertResult::inserted);
    menus.setChecked (c, true);
    const auto d = menus.newUniqueCommand();
    ASSERT_EQ (menus.insert (d, "Greyed", AEGP_Menu_WINDOW, AEGP_MENU_INSERT_AT_BOTTOM), MenuModel::InsertResult::inserted);
    menus.setEnabled (d, false);

    // The checked and enabled states were set on the model by command, so the listing needs the
    // model as well as the entries.
    const auto listing = MenuListing::fromWindowMenu (menus.entries (AEGP_Menu_WINDOW), menus);
    // The checks sit inside a loop, so without these flags an entry missing from the listing would
    // pass unnoticed.
    bool sawGlanceway = false, sawGreyed = false;
    for (const auto& row : listing.rows)
    {
        if (row.text == "Glanceway")
        {
            sawGlanceway = true;
            EXPECT_EQ (row.mark, MenuListing::Mark::check);
            EXPECT_TRUE (row.choosable());
            EXPECT_EQ (row.command, (long) c);
        }
        if (row.text == "Greyed")
        {
            sawGreyed = true;
            EXPECT_FALSE (row.choosable());
        }
    }
    EXPECT_TRUE (sawGlanceway);
    EXPECT_TRUE (sawGreyed);
}

//==============================================================================
class HostWindowTest : public ::testing::Test
{
protected:
    // A skip here also skips the test body, but TearDown still runs, with both pointers null.
    // Otherwise the module is loaded before its state symbol can be looked up, and the window
    // comes last because it works on the host.
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display";
        auto options = windowlessOptions();
        options.useWindows = true;
        host = std::make_unique<StandInHost> (options);
        ASSERT_EQ (host->loadModule (HOST_FIXTURE), A_Err_NONE);
        // The pointer leads into the loaded module, so it may be used only while the host keeps
        // that module loaded.
        state = static_cast<FixtureState*> (host->moduleSymbol ("Fixture_State"));
        // The order matters: Comp becomes row 0 and Folder row 1, which is what the tests pass to
        // rowY.
        host->project().addComposition ("Comp", 64, 48, { 1, 0.5, 0.5, 0.5 });
        host->project().addFolder ("Folder");
        window = std::make_unique<HostWindow> (*host);
        std::string error;
        ASSERT_TRUE (window->open (0, 0, 400, 560, error)) << error;
    }

    // The window was built on a reference to the host, so it has to go first.
    void TearDown() override
    {
        window.reset();
        host.reset();
    }

    // The loop turns until the window has handled what was posted to it.
    void pump (int ms = 100)
    {
        // Turns the loop for the whole time given and does not stop early when the queue is empty,
        // so every call costs at least ms milliseconds.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
        while (std::chrono::steady_clock::now() < end)
            host->pumpMessages (5);
    }

    // Only puts the message in the queue; nothing is handled until the loop turns. A failed ASSERT
    // leaves this helper but not the test that called it.
    void post (UINT message, WPARAM wp, int x = 0, int y = 0)
    {
        ASSERT_TRUE (PostMessageW (window->handle(), message, wp, MAKELPARAM (x, y)));
    }

    // Aims 5 pixels below the row's top edge and takes no account of scrolling, so it holds while
    // the list shows its first row at the top.
    int rowY (int row) const { return HostWindow::Layout::listTop + row * HostWindow::Layout::rowHeight + 5; }

    std::unique_ptr<StandInHost> host;
    FixtureState* state = nullptr;
    std::unique_ptr<HostWindow> window;
};

TEST_F (HostWindowTest, TheWindowMenuOpensThePanelAndItsFlyoutSendsTheChosenCommand)
{
    // The module may have been asked for menu updates during loading, so the test counts from
    // here: opening the menu must ask exactly once more.
    const int menuUpdates = state->updateMenuCalls;
    window->keyDown ('W');
    EXPECT_EQ (window->overlay(), HostWindow::Overlay::none);   // nothing happens inside the window procedure
    window->runQueuedActions();
    ASSERT_EQ (window->overlay(), HostWindow::Overlay::windowMenu);
    EXPECT_EQ (state->updateMenuCalls, menuUpdates + 1);
    ASSERT_GE (window->highlighted(), 0);
    EXPECT_EQ (window->overlayMenu().rows[(std::size_t) window->highlighted()].text, "Fixture Panel");

    // Return closes the menu at once, but its command is only queued. runQueuedActions passes it
    // on, and the panel opens in the idle tick after that.
    window->keyDown (VK_RETURN);
    EXPECT_EQ (window->overlay(), HostWindow::Overlay::none);
    window->runQueuedActions();
    host->runIdleTicks (1);   // the host carries out the toggle on its next loop turn
    ASSERT_NE (host->panels().find (match), nullptr);
    EXPECT_TRUE (host->panels().find (match)->open);

    window->keyDown ('F');
    window->runQueuedActions();
    ASSERT_EQ (window->overlay(), HostWindow::Overlay::flyout);
    ASSERT_EQ (window->overlayMenu().rows.size(), 3u);
    // "About" is greyed and the separator cannot be picked: the keys stay on "Lock".
    EXPECT_EQ (window->highlighted(), 0);
    // With one row to pick, Down wraps round to the same row.
    window->keyDown (VK_DOWN);
    EXPECT_EQ (window->highlighted(), 0);
    window->keyDown (VK_RETURN);
    window->runQueuedActions();
    // The module itself recorded this command, so the choice went all the way from the menu to the
    // module.
    EXPECT_EQ (state->flyoutCommand, 41);
    EXPECT_EQ (window->overlay(), HostWindow::Overlay::none);

    // T puts another tab in front of the panel, and the panel back.
    window->keyDown ('T');
    window->runQueuedActions();
    EXPECT_FALSE (host->panels().find (match)->frontmost);
    window->keyDown ('T');
    window->runQueuedActions();
    EXPECT_TRUE (host->panels().find (match)->frontmost);
}

TEST_F (HostWindowTest, TheFlyoutNeedsAnOpenPanel)
{
    // The panel was never opened in this test, so F has no flyout to show: it leaves a notice and
    // the module gets no command.
    window->keyDown ('F');
    window->runQueuedActions();
    EXPECT_EQ (window->overlay(), HostWindow::Overlay::none);
    EXPECT_NE (window->notice().find ("not open"), std::string::npos) << window->notice();
    EXPECT_EQ (state->flyoutCommand, 0);
}

TEST_F (HostWindowTest, ClicksOnTheListSelectOrActivateItems)
{
    auto& project = host->project();
    // Rows: Comp, Folder.
    post (WM_LBUTTONDOWN, MK_LBUTTON, 60, rowY (1));
    pump();
    window->runQueuedActions();
    EXPECT_EQ (project.activeItem(), project.itemNamed ("Folder"));
    EXPECT_TRUE (project.isSelected (project.itemNamed ("Folder")));

    // A right click makes the item active without selecting it, and it drops the selection the
    // left click made.
    post (WM_RBUTTONDOWN, MK_RBUTTON, 60, rowY (0));
    pump();
    window->runQueuedActions();
    EXPECT_EQ (project.activeItem(), project.itemNamed ("Comp"));
    EXPECT_TRUE (project.selection().empty());

    post (WM_KEYDOWN, VK_ESCAPE);
    pump();
    window->runQueuedActions();
    EXPECT_EQ (project.activeItem(), nullptr);

    // A click on a button is its key.
    const auto l = window->layout();
    // Three pixels in from the button's left edge is enough to hit it, and taking x from the
    // layout keeps the test valid if the buttons move.
    post (WM_LBUTTONDOWN, MK_LBUTTON, l.buttons[2].x + 3, 10);   // the colour scheme
    pump();
    window->runQueuedActions();
    EXPECT_EQ (host->colors().scheme().name, "light");
}

// Reads the shared screen: run one at a time (see CMakeLists.txt).
using HostWindowOnScreen = HostWindowTest;

// The alias uses the same fixture but gives this test a suite name of its own, so it can be run
// apart from the others.
TEST_F (HostWindowOnScreen, TheSelectedRowIsDrawnHighlighted)
{
    host->project().select (host->project().itemNamed ("Folder"));
    // The selection is changed on the project and not through the window's input, so a repaint is
    // requested explicitly before the snapshot.
    InvalidateRect (window->handle(), nullptr, FALSE);
    pump (300);
    TempDir dir;
    std::string error;
    ASSERT_TRUE (HostWindows::snapshot (window->handle(), dir.file ("w.png"), error)) << error;
    PngCodec::Image image;
    ASSERT_TRUE (PngCodec::read (dir.file ("w.png"), image, error)) << error;
    // Pixels take four bytes with alpha first, so red, green and blue are at 1, 2 and 3, and alpha
    // is left out of the comparison.
    auto rgb = [&] (int x, int y)
    {
        const auto* p = image.argb.data() + ((std::size_t) y * image.width + (std::size_t) x) * 4;
        return ((unsigned) p[1] << 16) | ((unsigned) p[2] << 8) | p[3];
    };
    // The project has two items, so row 5 is empty list area and gives the plain background to
    // compare with.
    const unsigned highlight = rgb (350, rowY (1));
    EXPECT_NE (highlight, rgb (350, rowY (0)));
    EXPECT_NE (highlight, rgb (350, rowY (5)));
    EXPECT_EQ (rgb (350, rowY (0)), rgb (350, rowY (5)));   // unselected rows show the window's background
}

TEST_F (HostWindowTest, ThePickerAnswersWithWhatTheUserPicksAndCancelsOnEscape)
{
    HostColors::PickerRequest request;
    request.title = "Pick background color";
    request.hadTitle = true;
    request.sample = { 1, 0, 0, 0 };

    // Rows: title, "keep the current colour", White, Light grey, ...
    post (WM_KEYDOWN, VK_DOWN);
    post (WM_KEYDOWN, VK_DOWN);
    post (WM_KEYDOWN, VK_RETURN);
    // answerPicker returns only once there is an answer and turns the loop itself meanwhile, so
    // the keys must be queued beforehand. The highlight starts on "keep the current colour", since
    // the title cannot be picked; two Downs lead past White to Light grey, whose channels are
    // 0xC0.
    const auto picked = host->colors().answerPicker (request);
    ASSERT_TRUE (picked.confirmed);
    EXPECT_EQ ((int) (picked.color.red * 255), 0xC0);
    EXPECT_EQ ((int) (picked.color.green * 255), 0xC0);
    EXPECT_EQ ((int) (picked.color.blue * 255), 0xC0);
    EXPECT_EQ (window->overlay(), HostWindow::Overlay::none);

    post (WM_KEYDOWN, VK_ESCAPE);
    EXPECT_FALSE (host->colors().answerPicker (request).confirmed);

    // A scripted answer comes first; the window is not asked.
    host->colors().scriptPickerColor ({ 1, 0, 1, 0 });
    // No keys are queued this time, so the answer can only come from the script.
    const auto scripted = host->colors().answerPicker (request);
    EXPECT_TRUE (scripted.confirmed);
    EXPECT_EQ (scripted.color.green, 1.0f);
}

TEST_F (HostWindowTest, ClosingTheWindowEndsTheLoop)
{
    post (WM_CLOSE, 0);
    pump();
    EXPECT_FALSE (window->isOpen());
    // The tick count so far is the baseline: run on a closed window may add one tick at most.
    const int ticks = host->ticksRun();
    window->run();   // returns at once
    EXPECT_LE (host->ticksRun() - ticks, 1);
    // The module is still loaded: the program unloads it next.
    EXPECT_TRUE (host->isLoaded());
}
