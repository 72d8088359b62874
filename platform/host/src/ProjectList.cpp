/*
 * Keeps a flat, indented list of the project's items and turns clicks and key steps on its rows
 * into selection changes in the ProjectModel. rebuild takes a snapshot of ids, depths and names,
 * so it has to run again after the project changes. Rows are resolved through their ids at the
 * time of use, and the model itself holds the selection.
 */
#include <host/ProjectList.h>

#include <algorithm>
#include <functional>
#include <set>

namespace glanceway_host
{

const char* ProjectList::kindName (const ProjectItem& item)
{
    if (item.type == AEGP_ItemType_FOLDER)
        return "folder";
    if (item.type == AEGP_ItemType_COMP)
        return "comp";
    if (item.type != AEGP_ItemType_FOOTAGE)
        return "item";
    switch (item.kind)
    {
        case FootageKind::still:    return "still";
        case FootageKind::sequence: return "sequence";
        case FootageKind::movie:    return "movie";
        case FootageKind::sound:    return "sound";
    }
    return "footage";
}

void ProjectList::rebuild (const ProjectModel& project)
{
    list.clear();
    const auto items = project.items();
    // Ids already listed. This keeps an item from appearing twice and ends the recursion if
    // folders contain each other.
    std::set<A_long> placed;

    // Depth first from the root; an item whose parent is not a folder of the project is shown at
    // the top level rather than lost.
    std::function<void (A_long, int)> addChildren = [&] (A_long parentId, int depth)
    {
        for (const auto* item : items)
        {
            if (item->parentId != parentId || item->id == parentId || placed.count (item->id) != 0)
                continue;
            placed.insert (item->id);
            list.push_back ({ item->id, depth, item->name, kindName (*item) });
            if (item->type == AEGP_ItemType_FOLDER)
                addChildren (item->id, depth + 1);
        }
    };
    addChildren (0, 0);
    // Whatever the walk from the root did not reach goes at depth 0, and the contents of such a
    // folder follow at depth 1.
    for (const auto* item : items)
        if (placed.count (item->id) == 0)
        {
            placed.insert (item->id);
            list.push_back ({ item->id, 0, item->name, kindName (*item) });
            if (item->type == AEGP_ItemType_FOLDER)
                addChildren (item->id, 1);
        }
    // A shorter list may have left the scroll position past its end; an empty list gives 0.
    scroll = std::clamp (scroll, 0, std::max (0, (int) list.size() - 1));
}

// Gives null for a row outside the list, and also for an item removed since the last rebuild.
ProjectItem* ProjectList::itemAt (const ProjectModel& project, int row) const
{
    if (row < 0 || row >= (int) list.size())
        return nullptr;
    return project.itemById (list[(std::size_t) row].itemId);
}

int ProjectList::rowOf (const ProjectItem* item) const
{
    if (item == nullptr)
        return -1;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].itemId == item->id)
            return (int) i;
    return -1;
}

int ProjectList::selectedRow (const ProjectModel& project) const
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (const auto* item = project.itemById (list[i].itemId))
            if (project.isSelected (item))
                return (int) i;
    return -1;
}

int ProjectList::activeRow (const ProjectModel& project) const
{
    return rowOf (project.activeItem());
}

void ProjectList::click (ProjectModel& project, int row) const
{
    // A row without an item passes null on, which clears both the selection and the active item.
    project.select (itemAt (project, row));
}

void ProjectList::activate (ProjectModel& project, int row) const
{
    // Unlike click, this ignores a row without an item. Otherwise it leaves the item active with
    // the old selection dropped.
    if (auto* item = itemAt (project, row))
    {
        for (auto* s : project.selection())
            project.setSelected (s, false);
        project.setActiveItem (item);
    }
}

void ProjectList::step (ProjectModel& project, int delta) const
{
    if (list.empty() || delta == 0)
        return;
    // Moves on from the first selected row, or from the active one if nothing is selected. With
    // neither, stepping down starts at the top and stepping up at the bottom.
    int from = selectedRow (project);
    if (from < 0)
        from = activeRow (project);
    int to = 0;
    if (from < 0)
        to = delta > 0 ? 0 : (int) list.size() - 1;
    else
        to = std::clamp (from + (delta > 0 ? 1 : -1), 0, (int) list.size() - 1);
    click (project, to);
}

int ProjectList::rowAtY (int y, int listTop, int rowHeight) const
{
    if (y < listTop || rowHeight <= 0)
        return -1;
    // With scroll 3, listTop 20 and rowHeight 16, y 55 gives 3 + 35 / 16 = 5. The row may lie past
    // the end of the list; itemAt answers null for it.
    return scroll + (y - listTop) / rowHeight;
}

void ProjectList::scrollToShow (int row, int visibleRows)
{
    if (row < 0 || visibleRows <= 0)
        return;
    // Scrolls no further than needed. With 10 visible rows and scroll 0, row 12 gives 3, so rows 3
    // to 12 show.
    if (row < scroll)
        scroll = row;
    else if (row >= scroll + visibleRows)
        scroll = row - visibleRows + 1;
}

} // namespace glanceway_host
