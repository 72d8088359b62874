#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <aegp/AEGP.h>

namespace glanceway_host
{

/** The host's menus and commands as "AEGP Command Suite" 1 sees them: unique command numbers,
    menus holding entries in order, and each command's enabled and checked state. The Window menu
    (id 7) starts with a few panels of the host's own, so a sorted insertion has neighbours.
    Owned by the StandInHost. */
class MenuModel
{
public:
    struct Entry
    {
        AEGP_Command command = 0;
        std::string  name;         // UTF-8, as the module passed it
        bool         fromModule = false;
    };
    struct CommandState
    {
        bool enabled = true;
        bool checked = false;
    };

    MenuModel();

    AEGP_Command newUniqueCommand();
    bool isKnownCommand (AEGP_Command c) const { return known.count (c) != 0; }

    enum class InsertResult { inserted, unknownMenu, unknownCommand, alreadyInMenu, badPosition };
    /** afterItem: AEGP_MENU_INSERT_SORTED (-2) keeps the menu sorted by name (case-insensitive),
        AEGP_MENU_INSERT_AT_BOTTOM (-1) appends, n >= 0 inserts after the nth entry. */
    InsertResult insert (AEGP_Command command, const std::string& name, AEGP_MenuID menu, A_long afterItem);
    /** Removes the command from every menu; false when it was in none. */
    bool remove (AEGP_Command command);

    void setEnabled (AEGP_Command command, bool enabled) { states[command].enabled = enabled; }
    void setChecked (AEGP_Command command, bool checked) { states[command].checked = checked; }
    CommandState state (AEGP_Command command) const;

    bool hasMenu (AEGP_MenuID menu) const { return menus.count (menu) != 0; }
    const std::vector<Entry>& entries (AEGP_MenuID menu) const;
    /** The command of the first entry with this name in the menu, or 0. */
    AEGP_Command commandNamed (AEGP_MenuID menu, const std::string& name) const;
    std::vector<std::string> names (AEGP_MenuID menu) const;

    /** Case-insensitive (ASCII) name order, the order of a sorted menu. */
    static bool sortsBefore (const std::string& a, const std::string& b);

private:
    std::map<AEGP_MenuID, std::vector<Entry>> menus;
    std::map<AEGP_Command, CommandState> states;
    std::set<AEGP_Command> known;
    AEGP_Command nextCommand = 3000;
};

} // namespace glanceway_host
