#pragma once

#include <string>
#include <vector>

#include <host/ProjectModel.h>

namespace glanceway_host
{

/** The host window's list of project items, apart from its drawing: the rows in folder order
    (an item's contents right after it, indented one level deeper), which row the user's click or
    arrow key means, and the scroll position that keeps the selection in view. It reads and
    changes the ProjectModel's selection; the model stays the owner of the items. */
class ProjectList
{
public:
    struct Row
    {
        A_long itemId = 0;
        int depth = 0;
        std::string name;
        std::string kind;     // "folder", "comp", "still", "sequence", "movie", "sound"
    };

    /** Re-reads the project's items (call when items were added or removed). */
    void rebuild (const ProjectModel& project);
    const std::vector<Row>& rows() const { return list; }

    ProjectItem* itemAt (const ProjectModel& project, int row) const;
    /** The row of an item, or -1. */
    int rowOf (const ProjectItem* item) const;
    /** The row of the first selected item (in row order), or -1. */
    int selectedRow (const ProjectModel& project) const;
    int activeRow (const ProjectModel& project) const;

    /** A click on a row: the item becomes the only selected and the active one. A click below the
        last row clears the selection, as a click on empty space in the Project panel does. */
    void click (ProjectModel& project, int row) const;
    /** The item becomes the active one without being selected (its viewer comes to the front). */
    void activate (ProjectModel& project, int row) const;
    /** Up (-1) or Down (+1): the row next to the selected one (or the active one) is selected; with
        neither, Down starts at the first row and Up at the last. Stays at the ends. */
    void step (ProjectModel& project, int delta) const;

    /** The row under a point, given the top of the first visible row and the row height; -1 above
        the list, rows().size() or more below its last row. */
    int rowAtY (int y, int listTop, int rowHeight) const;

    /** Scrolls just enough that `row` is among the `visibleRows` shown. */
    void scrollToShow (int row, int visibleRows);
    int firstVisible() const { return scroll; }

    static const char* kindName (const ProjectItem& item);

private:
    std::vector<Row> list;
    int scroll = 0;
};

} // namespace glanceway_host
