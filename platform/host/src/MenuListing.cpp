/*
 * Flattens two kinds of menu, the window menu of a MenuModel and a module's flyout, into one list
 * of rows. The rows can then be printed as text or stepped through with nextChoosable, without
 * regard to where they came from. Rows hold copies of the names and states, so a listing shows the
 * menu as it was when built.
 */
#include <host/MenuListing.h>
#include <host/StandInHost.h>

namespace glanceway_host
{

MenuListing MenuListing::fromWindowMenu (const std::vector<MenuModel::Entry>& entries, const MenuModel& states)
{
    MenuListing listing;
    for (const auto& e : entries)
    {
        // A command with no recorded state gets the default CommandState.
        const auto st = states.state (e.command);
        Row r;
        r.text = e.name;
        r.mark = st.checked ? Mark::check : Mark::none;
        r.enabled = st.enabled;
        r.command = e.command;
        r.fromModule = e.fromModule;
        listing.rows.push_back (r);
    }
    return listing;
}

MenuListing MenuListing::fromFlyout (const FlyoutMenu& menu)
{
    MenuListing listing;
    const auto& entries = menu.entries;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries[i];
        Row r;
        // There is one submenu level only: indent 1 gives depth 0, and 2, 3 or more all give depth
        // 1.
        r.depth = e.indent > 1 ? 1 : 0;
        r.separator = e.mark == AEGP_FlyoutMenuMarkType_SEPARATOR;
        r.mark = e.mark == AEGP_FlyoutMenuMarkType_CHECKED        ? Mark::check
               : e.mark == AEGP_FlyoutMenuMarkType_RADIO_BULLET   ? Mark::radio
                                                                  : Mark::none;
        r.enabled = e.enabled;
        r.command = e.command;
        r.text = e.hasText ? e.text : std::string();
        // A top-level entry followed by indented ones opens a submenu: its title is shown, and
        // the entries beneath it are what the user picks.
        r.heading = ! r.separator && r.depth == 0 && i + 1 < entries.size() && entries[i + 1].indent > 1;
        listing.rows.push_back (r);
    }
    return listing;
}

// A disabled radio row "Fast" at depth 1 with command 12 becomes six spaces, then "o Fast
// (disabled)  [12]". A separator ignores its other fields, and command 0 prints no number.
std::string MenuListing::describe (const Row& row)
{
    if (row.separator)
        return "  --";
    std::string out = "  ";
    if (row.depth > 0)
        out += "    ";
    out += row.mark == Mark::check ? "x " : row.mark == Mark::radio ? "o " : "  ";
    out += row.text;
    if (! row.enabled)
        out += " (disabled)";
    if (row.command != 0)
        out += "  [" + std::to_string (row.command) + "]";
    return out;
}

std::string MenuListing::text() const
{
    std::string out;
    for (const auto& r : rows)
        out += describe (r) + "\n";
    return out;
}

// Only the sign of delta counts. The search wraps round and looks at each row once, ending on from
// itself, so a sole choosable row is found again. Returns -1 if nothing can be chosen.
int MenuListing::nextChoosable (int from, int delta) const
{
    const int n = (int) rows.size();
    if (n == 0 || delta == 0)
        return -1;
    int i = from;
    // A start outside the list is moved just beyond the end the search enters from, so the first
    // step lands on row 0 or on the last row.
    if (i < 0 || i >= n)
        i = delta > 0 ? -1 : n;
    for (int step = 0; step < n; ++step)
    {
        i += delta > 0 ? 1 : -1;
        if (i >= n) i = 0;
        if (i < 0)  i = n - 1;
        if (rows[(std::size_t) i].choosable())
            return i;
    }
    return -1;
}

} // namespace glanceway_host
