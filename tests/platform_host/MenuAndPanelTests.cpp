// The Command suite's menus and the Workspace Panel suite's panels.
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace glanceway_host;
using namespace host_tests;

namespace
{
    // Exercises the host's menus and panels from both sides: a test calls the suite's function
    // table as a module would, then looks at the host's own model to see what the call did. Menu
    // tests take a command id from the host first, because insertion refuses an id it did not give
    // out. Panel tests that open something load the fixture module beforehand, since its
    // create-panel hook is what fills the panel. Refusals are checked as any result other than
    // A_Err_NONE, not as a particular code.
    std::vector<std::string> moduleEntries (StandInHost& host)
    {
        std::vector<std::string> out;
        for (const auto& e : host.menus().entries (AEGP_Menu_WINDOW))
            if (e.fromModule)
                out.push_back (e.name);
        return out;
    }
}

TEST (WindowMenu, SortedInsertionKeepsTheMenuSortedByName)
{
    StandInHost host (windowlessOptions());
    auto* cmd = acquireSuite<AEGP_CommandSuite1> (host, kAEGPCommandSuite, 1);
    // The names arrive out of order and in mixed case, so appending them or comparing bytes would
    // both fail. By bytes "Zz Top" would come before "info panel" and "zebra"; ignoring case it
    // comes last.
    for (const char* name : { "Glanceway", "zebra", "Aardvark", "info panel", "Zz Top" })
    {
        AEGP_Command c = 0;
        ASSERT_EQ (cmd->AEGP_GetUniqueCommand (&c), A_Err_NONE);
        ASSERT_EQ (cmd->AEGP_InsertMenuCommand (c, name, AEGP_Menu_WINDOW, AEGP_MENU_INSERT_SORTED), A_Err_NONE) << name;
    }
    const auto names = host.menus().names (AEGP_Menu_WINDOW);
    // The check uses the menu's own comparison, because the default string order puts capitals
    // before small letters.
    EXPECT_TRUE (std::is_sorted (names.begin(), names.end(), MenuModel::sortsBefore));
    EXPECT_EQ (names.front(), "Aardvark");
    // A name that is not in the menu gives names.size(), so an absent entry cannot pass the
    // neighbour checks below by looking like index 0.
    const auto at = [&] (const std::string& n) { return std::find (names.begin(), names.end(), n) - names.begin(); };
    // The host's own entries take part in the sorting: a module's entry lands between them, not in
    // a block of its own.
    EXPECT_EQ (at ("Glanceway"), at ("Effects & Presets") + 1);
    EXPECT_EQ (at ("info panel"), at ("Info") + 1);
    EXPECT_EQ (moduleEntries (host), (std::vector<std::string> { "Aardvark", "Glanceway", "info panel", "zebra", "Zz Top" }));
}

TEST (WindowMenu, OtherPositionsAndRefusals)
{
    StandInHost host (windowlessOptions());
    auto* cmd = acquireSuite<AEGP_CommandSuite1> (host, kAEGPCommandSuite, 1);
    AEGP_Command a = 0, b = 0;
    cmd->AEGP_GetUniqueCommand (&a);
    cmd->AEGP_GetUniqueCommand (&b);
    EXPECT_NE (a, b);

    EXPECT_EQ (cmd->AEGP_InsertMenuCommand (a, "Bottom", AEGP_Menu_WINDOW, AEGP_MENU_INSERT_AT_BOTTOM), A_Err_NONE);
    EXPECT_EQ (host.menus().names (AEGP_Menu_WINDOW).back(), "Bottom");
    // A plain number is the index of the entry to insert after, so 0 puts the new entry at index
    // 1.
    EXPECT_EQ (cmd->AEGP_InsertMenuCommand (b, "Second", AEGP_Menu_WINDOW, 0), A_Err_NONE);
    EXPECT_EQ (host.menus().names (AEGP_Menu_WINDOW)[1], "Second");

    // The first refusal is for a command that already has an entry, here "Bottom". The others try
    // an id the host never gave out, an unknown menu and a null name.
    EXPECT_NE (cmd->AEGP_InsertMenuCommand (a, "Again", AEGP_Menu_WINDOW, AEGP_MENU_INSERT_SORTED), A_Err_NONE);
    EXPECT_NE (cmd->AEGP_InsertMenuCommand (999999, "Made up", AEGP_Menu_WINDOW, AEGP_MENU_INSERT_SORTED), A_Err_NONE);
    EXPECT_NE (cmd->AEGP_InsertMenuCommand (a, "Nowhere", 77, AEGP_MENU_INSERT_SORTED), A_Err_NONE);
    EXPECT_NE (cmd->AEGP_InsertMenuCommand (a, nullptr, AEGP_Menu_WINDOW, AEGP_MENU_INSERT_SORTED), A_Err_NONE);
    // Four refused insertions leave four misuses, so the accepted calls before them recorded none.
    EXPECT_EQ (host.balance().misuses.size(), 4u);

    EXPECT_EQ (cmd->AEGP_DisableCommand (a), A_Err_NONE);
    EXPECT_EQ (cmd->AEGP_CheckMarkMenuCommand (a, 1), A_Err_NONE);
    EXPECT_FALSE (host.menus().state (a).enabled);
    EXPECT_TRUE (host.menus().state (a).checked);
    // A disabled entry cannot be chosen.
    EXPECT_FALSE (host.chooseMenuEntry (AEGP_Menu_WINDOW, "Bottom").handled);

    EXPECT_EQ (cmd->AEGP_RemoveMenuCommand (a), A_Err_NONE);
    // Looking up a name that is gone gives 0, which stands for no command.
    EXPECT_EQ (host.menus().commandNamed (AEGP_Menu_WINDOW, "Bottom"), 0);
}

TEST (Panels, OpeningClosingAndReopeningMakesANewPanelEachTime)
{
    StandInHost host (windowlessOptions());
    ASSERT_EQ (host.loadModule (HOST_FIXTURE), A_Err_NONE);
    const std::string match = "Fixture Panel Match";
    auto* panels = acquireSuite<AEGP_WorkspacePanelSuite1> (host, kAEGPWorkspacePanelSuite, 1);
    auto shown = [&]
    {
        // Both flags start at 9, a value the call would not write, so a flag left untouched shows
        // up in the comparison.
        A_Boolean s = 9, f = 9;
        EXPECT_EQ (panels->AEGP_IsShown (reinterpret_cast<const A_u_char*> (match.c_str()), &s, &f), A_Err_NONE);
        return std::make_pair ((int) s, (int) f);
    };

    // A panel that is registered but not yet opened is a valid question with the answer "not
    // shown", not an error.
    EXPECT_EQ (shown(), std::make_pair (0, 0));
    ASSERT_EQ (host.openPanel (match), A_Err_NONE);
    // The record found here is used until the end of the test: closing and reopening the panel
    // must keep the record and change its contents.
    auto* p = host.panels().find (match);
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->title, "Fixture");
    EXPECT_EQ (shown(), std::make_pair (1, 1));
    // A copy is kept because reopening puts a new handle in the same record.
    const auto firstHandle = p->handle;

    host.setPanelFrontmost (match, false);
    EXPECT_EQ (shown(), std::make_pair (1, 0));
    // Toggling a panel behind another tab brings it to the front, toggling a front one closes it.
    host.togglePanel (match);
    EXPECT_EQ (shown(), std::make_pair (1, 1));
    host.togglePanel (match);
    EXPECT_EQ (shown(), std::make_pair (0, 0));
    // A closed panel's handle is stale.
    EXPECT_NE (panels->AEGP_SetTitle (firstHandle, reinterpret_cast<const A_u_char*> ("x")), A_Err_NONE);

    ASSERT_EQ (host.openPanel (match), A_Err_NONE);
    EXPECT_EQ (p->timesCreated, 2);
    EXPECT_NE (p->handle, firstHandle);
    EXPECT_EQ (host.callLog().count ("createPanelHook"), 2u);
    // Gives back the one suite reference this test took for itself.
    host.basicSuite()->ReleaseSuite (kAEGPWorkspacePanelSuite, 1);
}

TEST (Panels, SnapSizesAndTheFlyoutComeFromThePanelsFunctionTable)
{
    StandInHost host (windowlessOptions());
    ASSERT_EQ (host.loadModule (HOST_FIXTURE), A_Err_NONE);
    const std::string match = "Fixture Panel Match";
    std::vector<A_LPoint> sizes;
    EXPECT_NE (host.panelSnapSizes (match, sizes), A_Err_NONE);   // not open yet
    ASSERT_EQ (host.openPanel (match), A_Err_NONE);

    ASSERT_EQ (host.panelSnapSizes (match, sizes), A_Err_NONE);
    // Stops here on a wrong count, since the next lines index the second size.
    ASSERT_EQ (sizes.size(), 2u);
    EXPECT_EQ (sizes[1].x, 200);
    EXPECT_EQ (sizes[1].y, 400);

    auto menu = host.panelFlyout (match);
    ASSERT_EQ (menu.error, A_Err_NONE);
    ASSERT_EQ (menu.entries.size(), 3u);
    EXPECT_EQ (menu.entries[0].text, "Lock");
    EXPECT_EQ (menu.entries[0].mark, AEGP_FlyoutMenuMarkType_CHECKED);
    EXPECT_FALSE (menu.entries[1].hasText);
    EXPECT_FALSE (menu.entries[2].enabled);

    // A small capacity gets only what fits, the count says how many there are.
    menu = host.panelFlyout (match, 2);
    // With room for 2 of the 3 entries the call still reports 3, so a caller can tell that its
    // list was cut short.
    EXPECT_EQ (menu.reportedCount, 3);
    EXPECT_EQ (menu.entries.size(), 2u);

    EXPECT_EQ (host.panelFlyoutCommand (match, 42), A_Err_NONE);
    EXPECT_EQ (host.callLog().lines ("DoFlyoutCommand").back(), "DoFlyoutCommand(match=\"Fixture Panel Match\", command=42) -> 0");
}

TEST (Panels, ToggleVisibilityOfAnUnregisteredPanelIsRefused)
{
    StandInHost host (windowlessOptions());
    auto* panels = acquireSuite<AEGP_WorkspacePanelSuite1> (host, kAEGPWorkspacePanelSuite, 1);
    EXPECT_NE (panels->AEGP_ToggleVisibility (reinterpret_cast<const A_u_char*> ("Nobody")), A_Err_NONE);
    // A refused toggle must not stay queued, or the host's loop would later act on a panel that
    // does not exist.
    EXPECT_TRUE (host.panels().pendingToggles.empty());
    // Both flags start at 1, so the zero sum at the end proves that the call wrote them.
    A_Boolean s = 1, f = 1;
    // The null flag pointer is what is refused here. The same unknown name with both pointers
    // succeeds on the next line and reads as not shown.
    EXPECT_NE (panels->AEGP_IsShown (reinterpret_cast<const A_u_char*> ("Nobody"), &s, nullptr), A_Err_NONE);
    EXPECT_EQ (panels->AEGP_IsShown (reinterpret_cast<const A_u_char*> ("Nobody"), &s, &f), A_Err_NONE);
    EXPECT_EQ (s + f, 0);
}
