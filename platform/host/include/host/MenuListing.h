#pragma once

#include <string>
#include <vector>

#include <host/MenuModel.h>

namespace glanceway_host
{

struct FlyoutMenu;

/** A menu as the host shows it to the user: the Window menu with its check marks, or a panel's
    flyout menu as the module filled it in (submenu entries indented under their title, marks,
    separators, greyed entries). The interactive host draws its rows and the script mode prints
    them; both choose entries through it. Plain data, made afresh each time a menu opens. */
class MenuListing
{
public:
    enum class Mark { none, check, radio };

    struct Row
    {
        std::string text;
        int depth = 0;              // 0 top level, 1 inside a submenu
        Mark mark = Mark::none;
        bool separator = false;
        bool heading = false;       // a submenu's title: shown, not chosen
        bool enabled = true;
        long command = 0;           // the flyout command id, or the Window menu command
        bool fromModule = false;    // Window menu: an entry the module added

        /** Whether picking the row does anything. */
        bool choosable() const { return ! separator && ! heading && enabled; }
    };

    static MenuListing fromWindowMenu (const std::vector<MenuModel::Entry>& entries, const MenuModel& states);
    static MenuListing fromFlyout (const FlyoutMenu& menu);

    /** One row as text: "    o Transparency Grid  [30]", "  x Show Info  [40]", "  ----", ... */
    static std::string describe (const Row& row);
    /** Every row, one a line. */
    std::string text() const;

    /** The next choosable row from `from` in steps of delta (+1 or -1), wrapping round; -1 when
        none is choosable. From -1 the first (or, going up, the last) choosable row. */
    int nextChoosable (int from, int delta) const;

    std::vector<Row> rows;
};

} // namespace glanceway_host
