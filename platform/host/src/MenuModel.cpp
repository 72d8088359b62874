/*
 * Keeps the host's menus as ordered lists of entries, each tied to a command number. A caller
 * first obtains a number from newUniqueCommand and then places it with insert, which refuses
 * commands that are not known. Checked and enabled states are held per command, apart from the
 * entries, so removing an entry leaves its state alone.
 */
#include <host/MenuModel.h>

#include <algorithm>

namespace glanceway_host
{

namespace
{
    // Menu ids of the host's top-level menus.
    enum : AEGP_MenuID { menuFile = 1, menuEdit = 2, menuComposition = 3, menuLayer = 4,
                         menuEffect = 5, menuWindow = AEGP_Menu_WINDOW, menuHelp = 8 };

    // Already in the order of sortsBefore, which sorted insertion into the Window menu relies on.
    const char* const hostWindowEntries[] =
    {
        "Align", "Audio", "Brushes", "Character", "Effect Controls", "Effects & Presets", "Info",
        "Paint", "Paragraph", "Preview", "Project", "Timeline", "Tools", "Tracker"
    };

    // Folds ASCII letters only, so the order does not depend on the locale.
    char lower (char c) { return (c >= 'A' && c <= 'Z') ? (char) (c - 'A' + 'a') : c; }
}

MenuModel::MenuModel()
{
    // Indexing creates an empty list for each id. insert treats an id without a list as an unknown
    // menu.
    for (auto id : { menuFile, menuEdit, menuComposition, menuLayer, menuEffect, menuWindow, menuHelp })
        menus[id];

    for (auto* name : hostWindowEntries)
    {
        Entry e;
        e.command = newUniqueCommand();
        e.name = name;
        menus[menuWindow].push_back (e);
    }
}

AEGP_Command MenuModel::newUniqueCommand()
{
    const auto c = nextCommand++;
    known.insert (c);
    return c;
}

bool MenuModel::sortsBefore (const std::string& a, const std::string& b)
{
    // Compared as unsigned bytes, so non-ASCII names sort after ASCII ones whether or not char is
    // signed.
    return std::lexicographical_compare (a.begin(), a.end(), b.begin(), b.end(),
                                         [] (char x, char y) { return (unsigned char) lower (x) < (unsigned char) lower (y); });
}

// Each refusal returns before the list is changed. The same command may stand in several menus,
// but only once in each.
MenuModel::InsertResult MenuModel::insert (AEGP_Command command, const std::string& name, AEGP_MenuID menu, A_long afterItem)
{
    auto m = menus.find (menu);
    if (m == menus.end())
        return InsertResult::unknownMenu;
    if (! isKnownCommand (command))
        return InsertResult::unknownCommand;
    auto& list = m->second;
    for (const auto& e : list)
        if (e.command == command)
            return InsertResult::alreadyInMenu;

    Entry entry;
    entry.command = command;
    entry.name = name;
    entry.fromModule = true;

    if (afterItem == AEGP_MENU_INSERT_SORTED)
    {
        // Goes before the first entry that sorts after it, so equal names keep their order of
        // arrival. "glance" in the initial Window menu lands between "Effects & Presets" and
        // "Info".
        auto pos = std::find_if (list.begin(), list.end(), [&] (const Entry& e) { return sortsBefore (name, e.name); });
        list.insert (pos, entry);
    }
    else if (afterItem == AEGP_MENU_INSERT_AT_BOTTOM)
        list.push_back (entry);
    else if (afterItem >= 0 && (std::size_t) afterItem < list.size())
        list.insert (list.begin() + afterItem + 1, entry);
    else
        return InsertResult::badPosition;
    return InsertResult::inserted;
}

// Searches all menus, since a command can have an entry in more than one. Returns false if it had
// none.
bool MenuModel::remove (AEGP_Command command)
{
    bool removed = false;
    for (auto& [id, list] : menus)
    {
        const auto before = list.size();
        list.erase (std::remove_if (list.begin(), list.end(), [&] (const Entry& e) { return e.command == command; }), list.end());
        removed = removed || list.size() != before;
    }
    return removed;
}

MenuModel::CommandState MenuModel::state (AEGP_Command command) const
{
    auto it = states.find (command);
    return it != states.end() ? it->second : CommandState {};
}

const std::vector<MenuModel::Entry>& MenuModel::entries (AEGP_MenuID menu) const
{
    // Gives the unknown-menu case something to refer to that outlives the call.
    static const std::vector<Entry> none;
    auto it = menus.find (menu);
    return it != menus.end() ? it->second : none;
}

// Exact, case-sensitive match, unlike the sorting; the first entry wins, and 0 means none was
// found.
AEGP_Command MenuModel::commandNamed (AEGP_MenuID menu, const std::string& name) const
{
    for (const auto& e : entries (menu))
        if (e.name == name)
            return e.command;
    return 0;
}

std::vector<std::string> MenuModel::names (AEGP_MenuID menu) const
{
    std::vector<std::string> out;
    for (const auto& e : entries (menu))
        out.push_back (e.name);
    return out;
}

} // namespace glanceway_host
