/*
 * Holds the host's project: its items, which of them are selected and which one is active. The add
 * methods build an item and pass it to adopt, which takes ownership and hands out ids. Removed
 * items leave the live list but are kept in memory, so old pointers do not dangle while the model
 * exists. The lookups search live items only, so a removed item is no longer found by id, name or
 * handle.
 */
#include <host/ProjectModel.h>
#include <host/HostFiles.h>

#include <algorithm>
#include <cmath>

namespace glanceway_host
{

namespace
{
    bool fileExists (const std::string& path)
    {
        return HostFiles::isRegularFile (path);
    }

    // At 29.97 frames per second, 2 seconds become 5994 over 2997; with no rate they become 2000
    // over 1000.
    A_Time secondsToTime (double seconds, double fps)
    {
        // Frame-accurate when a frame rate is known: value counts frames at scale fps (x100 for
        // rates like 29.97).
        if (fps > 0)
        {
            const auto scale = (A_u_long) std::lround (fps * 100.0);
            return { (A_long) std::lround (seconds * fps * 100.0), scale };
        }
        return { (A_long) std::lround (seconds * 1000.0), 1000 };
    }
}

AEGP_ItemFlags ProjectItem::flags() const
{
    // An override replaces the computed flags entirely and is not merged with them.
    if (flagsOverride)
        return *flagsOverride;
    AEGP_ItemFlags f = 0;
    if (type == AEGP_ItemType_COMP)
        f |= AEGP_ItemFlag_HAS_VIDEO;
    if (type == AEGP_ItemType_FOOTAGE)
    {
        if (hasVideo) f |= AEGP_ItemFlag_HAS_VIDEO;
        if (hasAudio) f |= AEGP_ItemFlag_HAS_AUDIO;
        if (kind == FootageKind::still) f |= AEGP_ItemFlag_STILL;
        if (missing) f |= AEGP_ItemFlag_MISSING;
    }
    return f;
}

// An id of 0 means none was assigned yet. The returned reference survives later additions, because
// the vector moves its pointers and not the items.
ProjectItem& ProjectModel::adopt (std::unique_ptr<ProjectItem> item)
{
    if (item->id == 0)
        item->id = nextId++;
    live.push_back (std::move (item));
    return *live.back();
}

ProjectItem& ProjectModel::addFolder (const std::string& name, A_long parentId)
{
    auto item = std::make_unique<ProjectItem>();
    item->type = AEGP_ItemType_FOLDER;
    item->name = name;
    item->parentId = parentId;
    return adopt (std::move (item));
}

ProjectItem& ProjectModel::addComposition (const std::string& name, A_long width, A_long height,
                                           AEGP_ColorVal background, A_Time duration, A_long parentId)
{
    auto item = std::make_unique<ProjectItem>();
    item->type = AEGP_ItemType_COMP;
    item->name = name;
    item->width = width;
    item->height = height;
    item->background = background;
    item->duration = duration;
    item->parentId = parentId;
    item->hasVideo = true;
    return adopt (std::move (item));
}

ProjectItem& ProjectModel::addFootage (const FootageSpec& spec)
{
    auto item = std::make_unique<ProjectItem>();
    item->type = AEGP_ItemType_FOOTAGE;
    item->name = spec.name;
    item->kind = spec.kind;
    item->files = spec.files;
    item->width = spec.width;
    item->height = spec.height;
    item->nativeFps = spec.fps;
    item->hasAlpha = spec.hasAlpha;
    item->parentId = spec.parentId;
    item->hasVideo = spec.kind != FootageKind::sound;
    item->hasAudio = spec.kind == FootageKind::sound || (spec.kind == FootageKind::movie && spec.hasAudio);
    // An explicit value wins. Otherwise only the first file is looked at, and footage without
    // files counts as missing.
    item->missing = spec.missing ? *spec.missing : (spec.files.empty() || ! fileExists (spec.files.front()));

    // A given duration comes first. A sequence is otherwise as long as its frames: 48 files at 24
    // per second make 2 seconds, stored as 4800 over 2400. The rest get zero length, with a scale
    // of 1 so that dividing by it stays valid.
    if (spec.duration)
        item->duration = *spec.duration;
    else if (spec.kind == FootageKind::sequence && spec.fps > 0)
        item->duration = secondsToTime ((double) spec.files.size() / spec.fps, spec.fps);
    else
        item->duration = { 0, 1 };
    return adopt (std::move (item));
}

bool ProjectModel::removeItem (A_long id)
{
    auto it = std::find_if (live.begin(), live.end(), [id] (const auto& p) { return p->id == id; });
    if (it == live.end())
        return false;

    // A folder takes its contents along.
    std::vector<A_long> children;
    for (const auto& p : live)
        if (p->parentId == id)
            children.push_back (p->id);
    // The ids were collected first because each removal erases from live, which would break a loop
    // running over it.
    for (auto c : children)
        removeItem (c);

    // Removing the children may have shifted the elements, so the earlier iterator can no longer
    // be used.
    it = std::find_if (live.begin(), live.end(), [id] (const auto& p) { return p->id == id; });
    ProjectItem* raw = it->get();
    // The selection and active hold plain pointers, so both must let go of the item before it
    // leaves the project.
    setSelected (raw, false);
    if (active == raw)
        active = nullptr;
    // Moving the owning pointer leaves the item at its address.
    removed.push_back (std::move (*it));
    live.erase (it);
    return true;
}

void ProjectModel::clear()
{
    // nextId is not reset, so ids handed out before are not given to new items.
    selected.clear();
    active = nullptr;
    for (auto& p : live)
        removed.push_back (std::move (p));
    live.clear();
}

// Builds a new vector in the order of addition, so the caller can add or remove items while
// looping over it.
std::vector<ProjectItem*> ProjectModel::items() const
{
    std::vector<ProjectItem*> out;
    for (const auto& p : live)
        out.push_back (p.get());
    return out;
}

ProjectItem* ProjectModel::itemById (A_long id) const
{
    for (const auto& p : live)
        if (p->id == id)
            return p.get();
    return nullptr;
}

// Names need not be unique in the model; the item added first wins.
ProjectItem* ProjectModel::itemNamed (const std::string& name) const
{
    for (const auto& p : live)
        if (p->name == name)
            return p.get();
    return nullptr;
}

ProjectItem* ProjectModel::fromHandle (AEGP_ItemH h) const
{
    for (const auto& p : live)
        if (handleOf (*p) == h)
            return p.get();
    return nullptr;
}

ProjectItem* ProjectModel::fromComp (AEGP_CompH h) const
{
    // A composition handle is the address of the item's compTag. It is compared and never
    // dereferenced, so a stale or foreign handle gives null. fromFootage does the same with
    // footageTag.
    for (const auto& p : live)
        if (p->type == AEGP_ItemType_COMP && (AEGP_CompH) &p->compTag == h)
            return p.get();
    return nullptr;
}

ProjectItem* ProjectModel::fromFootage (AEGP_FootageH h) const
{
    for (const auto& p : live)
        if (p->type == AEGP_ItemType_FOOTAGE && (AEGP_FootageH) &p->footageTag == h)
            return p.get();
    return nullptr;
}

// Makes the item both the whole selection and the active item; null clears both.
void ProjectModel::select (ProjectItem* item)
{
    selected.clear();
    if (item != nullptr)
        selected.push_back (item);
    active = item;
}

// Changes one item's selection and leaves active alone. Repeating a call has no effect, so an item
// is in the list at most once.
void ProjectModel::setSelected (ProjectItem* item, bool isOn)
{
    auto it = std::find (selected.begin(), selected.end(), item);
    if (isOn && it == selected.end() && item != nullptr)
        selected.push_back (item);
    if (! isOn && it != selected.end())
        selected.erase (it);
}

bool ProjectModel::isSelected (const ProjectItem* item) const
{
    return std::find (selected.begin(), selected.end(), item) != selected.end();
}

} // namespace glanceway_host
