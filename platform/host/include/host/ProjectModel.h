#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <aegp/AEGP.h>

namespace glanceway_host
{

enum class FootageKind { still, sequence, movie, sound };

/** An image layer of a composition: another project item drawn at a position. */
struct CompLayer
{
    A_long sourceId = 0;
    A_long x = 0, y = 0;
    double opacity = 1.0;
};

/** One item of the host's project: a folder, a composition or a footage item. Its address is its
    AEGP_ItemH; a composition's and a footage item's AEGP_CompH and AEGP_FootageH are the addresses
    of the tags inside it. */
struct ProjectItem
{
    A_long        id = 0;
    AEGP_ItemType type = AEGP_ItemType_NONE;
    std::string   name;              // UTF-8
    A_long        parentId = 0;      // 0: the project's root folder
    A_Time        duration { 0, 1 };
    A_Time        currentTime { 0, 1 };
    A_long        width = 0, height = 0;

    // Footage
    FootageKind              kind = FootageKind::still;
    std::vector<std::string> files;  // one for stills, movies and sound; one per frame for sequences
    double nativeFps = 0;
    bool   hasAlpha = false;
    bool   hasVideo = false, hasAudio = false;
    bool   missing = false;
    std::optional<AEGP_ItemFlags> flagsOverride;

    // Composition
    AEGP_ColorVal background { 1.0, 0.0, 0.0, 0.0 };
    std::vector<CompLayer> layers;   // top layer first

    /** The host's flag word: video, audio, still and missing as the item has them. */
    AEGP_ItemFlags flags() const;

    struct Tag { ProjectItem* owner; };
    Tag compTag { this }, footageTag { this };

    ProjectItem() = default;
    ProjectItem (const ProjectItem&) = delete;
    ProjectItem& operator= (const ProjectItem&) = delete;
};

/** What a footage item is made from, for ProjectModel::addFootage. */
struct FootageSpec
{
    std::string name;
    FootageKind kind = FootageKind::still;
    std::vector<std::string> files;
    A_long width = 0, height = 0;
    double fps = 0;                    // native frame rate; sequences and movies
    std::optional<A_Time> duration;    // default: 0 for stills, files / fps for sequences
    bool hasAlpha = false;
    bool hasAudio = false;             // movies: whether they carry sound
    std::optional<bool> missing;       // default: whether the first file is absent
    A_long parentId = 0;
};

/** The host's project: items in a folder tree, the selection and the active item. Item handles
    stay valid (and unique) for the host's life: a removed item is kept aside, not freed, so a
    module holding its handle never meets a new item at the same address. Owned by the StandInHost. */
class ProjectModel
{
public:
    ProjectItem& addFolder (const std::string& name, A_long parentId = 0);
    ProjectItem& addComposition (const std::string& name, A_long width, A_long height, AEGP_ColorVal background,
                                 A_Time duration = { 10, 1 }, A_long parentId = 0);
    ProjectItem& addFootage (const FootageSpec& spec);
    /** Removes an item (a folder with its contents); false when there is no such item. */
    bool removeItem (A_long id);
    void clear();

    /** Items in the order they were added, without removed ones. */
    std::vector<ProjectItem*> items() const;
    ProjectItem* itemById (A_long id) const;
    ProjectItem* itemNamed (const std::string& name) const;

    /** Live items only: null for handles the project does not know (or no longer holds). */
    ProjectItem* fromHandle (AEGP_ItemH h) const;
    ProjectItem* fromComp (AEGP_CompH h) const;
    ProjectItem* fromFootage (AEGP_FootageH h) const;
    static AEGP_ItemH    handleOf (const ProjectItem& item)  { return (AEGP_ItemH) &item; }
    static AEGP_CompH    compOf (ProjectItem& item)          { return (AEGP_CompH) &item.compTag; }
    static AEGP_FootageH footageOf (ProjectItem& item)       { return (AEGP_FootageH) &item.footageTag; }

    /** The user clicks an item in the Project panel: it becomes the only selected item and the
        active one. Null deselects everything and leaves no active item. */
    void select (ProjectItem* item);
    /** The active item without touching the selection (e.g. a composition viewer in front). */
    void setActiveItem (ProjectItem* item) { active = item; }
    void setSelected (ProjectItem* item, bool selected);
    ProjectItem* activeItem() const { return active; }
    bool isSelected (const ProjectItem* item) const;
    std::vector<ProjectItem*> selection() const { return selected; }

    /** The byte AEGP_IsItemSelected writes for a selected item (any non-zero value means yes). */
    A_Boolean selectedAnswer = 1;

    /** Ids from here on (tests give an item id 0 with ProjectItem::id directly). */
    A_long nextId = 1;

private:
    ProjectItem& adopt (std::unique_ptr<ProjectItem> item);

    std::vector<std::unique_ptr<ProjectItem>> live, removed;
    std::vector<ProjectItem*> selected;
    ProjectItem* active = nullptr;
};

} // namespace glanceway_host
