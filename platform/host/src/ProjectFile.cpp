/*
 * Turns a JSON project document into items of a ProjectModel, in two phases. Reader first checks
 * the document and flattens its tree into a plan, where parents precede their children and refer
 * to each other by index. loadText then checks what needs the whole plan, namely names, ids, layer
 * sources, cycles and the selection, and only after that creates the items, links the layers and
 * applies the selection. Footage properties the document omits are probed from the media file.
 * loadFile wraps this for a file on disk and supplies the folder that relative footage names are
 * resolved against.
 */
#include <host/ProjectFile.h>
#include <host/FootageProbe.h>
#include <host/HostFiles.h>
#include <host/JsonValue.h>
#include <host/ProjectModel.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace glanceway_host
{

namespace
{
    // Limits widths and heights, and also layer offsets, which may run from -16384 to 16384.
    constexpr double maxSide = 16384;

    // Folders nest at most this deep. The document nests about twice as deep (each folder is an
    // object and its "items" array, and the innermost item has arrays of its own), so it is read
    // with room for that: the folder limit, not the reader's, is what a deep project meets.
    constexpr int maxFolderDepth = 32;
    constexpr int maxDocumentDepth = 2 * maxFolderDepth + 8;

    /** One item as the document describes it, checked but not yet in the project. */
    struct Planned
    {
        std::string where;          // "items[2].items[0]", for messages
        std::string kind;
        std::string name;
        std::optional<A_long> id;
        // It is -1 at the top level. Otherwise it is smaller than the item's own index, because a
        // folder enters the plan before its contents.
        int parent = -1;            // index into the plan
        A_long width = 0, height = 0;
        AEGP_ColorVal background { 1.0, 0.0, 0.0, 0.0 };
        // These defaults mean "not given". A duration of 0 is a valid value, hence -1; an fps of 0
        // cannot come from the document, whose minimum is 0.001.
        double duration = -1, fps = 0;
        // audioGiven tells an explicit "audio": false from an absent member; only the absent one
        // may be filled in by probing.
        bool alpha = false, audio = false, audioGiven = false;
        std::vector<std::string> files;
        struct Layer { std::string source; A_long x = 0, y = 0; double opacity = 1; };
        std::vector<Layer> layers;
    };

    class Reader
    {
    public:
        Reader (std::string base) : baseDirectory (std::move (base)) {}

        std::vector<Planned> plan;
        // Holds the message of the failure that stopped the reading. It means something only after
        // a call has returned false.
        std::string error;

        // Calls item for each element, and item calls back here for a folder's contents, so the
        // plan fills depth first in document order. The first failure stops everything and may
        // leave a partial plan, which loadText then discards.
        bool items (const JsonValue& list, const std::string& where, int parent, int depth)
        {
            if (! list.isArray())
                return fail (where, "must be an array");
            for (std::size_t i = 0; i < list.array().size(); ++i)
                if (! item (list.array()[i], where + "[" + std::to_string (i) + "]", parent, depth))
                    return false;
            return true;
        }

        // Returns false in every case, so a check can record its message and leave in one
        // statement.
        bool fail (const std::string& where, const std::string& why)
        {
            error = where + ": " + why;
            return false;
        }

    private:
        std::string baseDirectory;

        std::string resolve (const std::string& file) const
        {
            return HostFiles::resolve (baseDirectory, file);
        }

        // An absent optional member counts as success and leaves the output alone, so the default
        // the caller put there stands. numberIn, whole, flag and colour follow the same rule.
        bool text (const JsonValue& o, const std::string& where, const char* key, std::string& out, bool required)
        {
            const auto* v = o.find (key);
            if (v == nullptr)
                return required ? fail (where, std::string ("\"") + key + "\" is missing") : true;
            if (! v->isString())
                return fail (where, std::string ("\"") + key + "\" must be a string");
            out = v->string();
            return true;
        }

        // Both bounds are inclusive. The value is stored only after the type and range checks
        // pass.
        bool numberIn (const JsonValue& o, const std::string& where, const char* key, double lo, double hi, double& out, bool required)
        {
            const auto* v = o.find (key);
            if (v == nullptr)
                return required ? fail (where, std::string ("\"") + key + "\" is missing") : true;
            if (! v->isNumber() || v->number() < lo || v->number() > hi)
                return fail (where, std::string ("\"") + key + "\" must be a number from " + std::to_string ((long long) lo)
                                        + " to " + std::to_string ((long long) hi));
            out = v->number();
            return true;
        }

        bool whole (const JsonValue& o, const std::string& where, const char* key, double lo, double hi, A_long& out, bool required)
        {
            // Starting from the current value lets an absent optional member come back unchanged
            // through the cast below.
            double d = out;
            if (! numberIn (o, where, key, lo, hi, d, required))
                return false;
            // The range check has already run, so the conversion to A_long cannot overflow with
            // the bounds used here; 12.5 is refused rather than rounded.
            if (std::floor (d) != d)
                return fail (where, std::string ("\"") + key + "\" must be a whole number");
            out = (A_long) d;
            return true;
        }

        bool flag (const JsonValue& o, const std::string& where, const char* key, bool& out)
        {
            const auto* v = o.find (key);
            if (v == nullptr)
                return true;
            if (! v->isBool())
                return fail (where, std::string ("\"") + key + "\" must be true or false");
            out = v->boolean();
            return true;
        }

        bool colour (const JsonValue& o, const std::string& where, AEGP_ColorVal& out)
        {
            const auto* v = o.find ("background");
            if (v == nullptr)
                return true;
            if (! v->isArray() || (v->array().size() != 3 && v->array().size() != 4))
                return fail (where, "\"background\" must be [red, green, blue] or [alpha, red, green, blue], each 0 to 1");
            // Alpha starts at 1 so that a three-channel colour is opaque. With three values the
            // offset is 1: [0.2, 0.4, 0.6] becomes alpha 1, red 0.2, green 0.4, blue 0.6. With
            // four values the offset is 0 and the first one replaces the alpha.
            double c[4] = { 1, 0, 0, 0 };
            const std::size_t offset = v->array().size() == 3 ? 1 : 0;
            for (std::size_t i = 0; i < v->array().size(); ++i)
            {
                const auto& e = v->array()[i];
                if (! e.isNumber() || e.number() < 0 || e.number() > 1)
                    return fail (where, "\"background\" channels must be numbers from 0 to 1");
                c[i + offset] = e.number();
            }
            out = { c[0], c[1], c[2], c[3] };
            return true;
        }

        // Checks one item completely before adding it to the plan, then descends into its
        // children. Anything that depends on other items, such as whether a name is unique or a
        // layer's source exists, is left to loadText, since those items may come later in the
        // document.
        bool item (const JsonValue& o, const std::string& where, int parent, int depth)
        {
            if (! o.isObject())
                return fail (where, "an item must be an object");
            // Unknown members are refused, so a misspelt key is reported instead of silently
            // falling back to a default. A new member has to be listed here and given its types in
            // the onlyFor checks below.
            static const std::set<std::string> known = { "type", "name", "id", "items", "width", "height", "background",
                                                         "duration", "layers", "file", "files", "fps", "alpha", "audio" };
            for (const auto& [key, v] : o.members())
                if (known.count (key) == 0)
                    return fail (where, "unknown member \"" + key + "\"");

            Planned p;
            p.where = where;
            p.parent = parent;
            if (! text (o, where, "type", p.kind, true) || ! text (o, where, "name", p.name, true))
                return false;
            if (o.find ("id") != nullptr)
            {
                A_long id = 0;
                if (! whole (o, where, "id", 0, 2147483647.0, id, true))
                    return false;
                p.id = id;
            }

            static const std::set<std::string> kinds = { "folder", "composition", "still", "sequence", "movie", "sound" };
            if (kinds.count (p.kind) == 0)
                return fail (where, "unknown type \"" + p.kind + "\" (folder, composition, still, sequence, movie or sound)");
            // depth counts the enclosing folders, starting from 0. Folders are accepted at depths
            // 0 to 31, which makes 32 levels; the innermost may still hold items that are not
            // folders.
            if (p.kind == "folder" && depth >= maxFolderDepth)
                return fail (where, "folders nest deeper than " + std::to_string (maxFolderDepth) + " levels");

            // Passes when the key is absent or the item's type is listed. Presence alone counts,
            // so "audio": false on a still is refused although it equals the default.
            auto onlyFor = [&] (const char* key, std::initializer_list<const char*> types)
            {
                if (o.find (key) == nullptr)
                    return true;
                for (const char* t : types)
                    if (p.kind == t)
                        return true;
                return fail (where, std::string ("\"") + key + "\" does not belong to a " + p.kind);
            };
            if (! onlyFor ("items", { "folder" }) || ! onlyFor ("layers", { "composition" }) || ! onlyFor ("background", { "composition" })
                || ! onlyFor ("file", { "still", "movie", "sound" }) || ! onlyFor ("files", { "sequence" })
                || ! onlyFor ("audio", { "movie" }) || ! onlyFor ("alpha", { "still", "sequence", "movie" })
                || ! onlyFor ("fps", { "sequence", "movie", "composition" })
                || ! onlyFor ("width", { "composition", "still", "sequence", "movie" })
                || ! onlyFor ("height", { "composition", "still", "sequence", "movie" })
                || ! onlyFor ("duration", { "composition", "movie", "sound" }))
                return false;

            // A composition has no file to take a size from, so both sides are required and at
            // least 1. For footage they are optional, and 0 means the same as leaving them out:
            // the size is looked up in the file later.
            const bool isComp = p.kind == "composition";
            if (! whole (o, where, "width", isComp ? 1 : 0, maxSide, p.width, isComp)
                || ! whole (o, where, "height", isComp ? 1 : 0, maxSide, p.height, isComp)
                || ! numberIn (o, where, "fps", 0.001, 1000, p.fps, p.kind == "sequence")
                || ! numberIn (o, where, "duration", 0, 86400, p.duration, false)
                || ! flag (o, where, "alpha", p.alpha) || ! flag (o, where, "audio", p.audio) || ! colour (o, where, p.background))
                return false;
            // flag leaves p.audio false when the member is absent, so its presence is recorded
            // separately.
            p.audioGiven = o.find ("audio") != nullptr;

            if (p.kind == "still" || p.kind == "movie" || p.kind == "sound")
            {
                std::string file;
                if (! text (o, where, "file", file, true))
                    return false;
                if (file.empty())
                    return fail (where, "\"file\" is empty");
                p.files.push_back (resolve (file));
            }
            if (p.kind == "sequence")
            {
                // The type check above lets "files" be absent, so this is where a sequence is
                // required to have at least one. The order is kept: the first file is the one
                // probed later, and the count gives the sequence its length.
                const auto* files = o.find ("files");
                if (files == nullptr || ! files->isArray() || files->array().empty())
                    return fail (where, "\"files\" must be a non-empty array of file names");
                for (const auto& f : files->array())
                {
                    if (! f.isString() || f.string().empty())
                        return fail (where, "\"files\" must hold file names");
                    p.files.push_back (resolve (f.string()));
                }
            }
            if (const auto* layers = o.find ("layers"))
            {
                if (! layers->isArray())
                    return fail (where, "\"layers\" must be an array");
                for (std::size_t i = 0; i < layers->array().size(); ++i)
                {
                    const auto& l = layers->array()[i];
                    // Gives messages an exact place, such as items[2].layers[0].
                    const auto at = where + ".layers[" + std::to_string (i) + "]";
                    if (! l.isObject())
                        return fail (at, "a layer must be an object");
                    for (const auto& [key, v] : l.members())
                        if (key != "source" && key != "x" && key != "y" && key != "opacity")
                            return fail (at, "unknown member \"" + key + "\"");
                    // Only the source is required; an omitted position or opacity keeps the
                    // defaults of 0, 0 and 1. The source is still just a name at this point.
                    Planned::Layer layer;
                    if (! text (l, at, "source", layer.source, true) || ! whole (l, at, "x", -maxSide, maxSide, layer.x, false)
                        || ! whole (l, at, "y", -maxSide, maxSide, layer.y, false) || ! numberIn (l, at, "opacity", 0, 1, layer.opacity, false))
                        return false;
                    p.layers.push_back (layer);
                }
            }

            // The item has to be in the plan before its children are read, because they store its
            // index as their parent. An index stays valid while the recursion grows the vector; a
            // reference to the element would not.
            plan.push_back (p);
            const int self = (int) plan.size() - 1;
            // The onlyFor check has made sure that only a folder gets here with "items". A folder
            // without the member is simply empty.
            if (const auto* children = o.find ("items"))
                return items (*children, where + ".items", self, depth + 1);
            return true;
        }
    };

    // Expresses seconds as a value over a scale. With a frame rate the scale is a hundred times
    // the rate, so 29.97 stays exact: 10 seconds become 29970 over 2997. Without one the unit is
    // the millisecond, and 2.5 seconds become 2500 over 1000.
    A_Time secondsAt (double seconds, double fps)
    {
        if (fps > 0)
        {
            const auto scale = (A_u_long) std::llround (fps * 100.0);
            return { (A_long) std::llround (seconds * fps * 100.0), scale };
        }
        return { (A_long) std::llround (seconds * 1000.0), 1000 };
    }
}

// Adds the document's items to whatever the project already holds. When it returns false, error is
// set and the project is unchanged, because each check that can fail runs before the first item is
// created.
bool ProjectFile::loadText (const std::string& textIn, const std::string& baseDirectory, ProjectModel& project, std::string& error)
{
    const auto parsed = JsonValue::parse (textIn, maxDocumentDepth);
    if (! parsed.ok)
    {
        error = parsed.error;
        return false;
    }
    const auto& doc = parsed.value;
    if (! doc.isObject())
    {
        error = "the project must be a JSON object";
        return false;
    }
    for (const auto& [key, v] : doc.members())
        if (key != "items" && key != "selected")
        {
            error = "unknown member \"" + key + "\"";
            return false;
        }

    // The top level has no parent, hence -1, and lies inside no folders, hence depth 0.
    Reader reader (baseDirectory);
    const auto* items = doc.find ("items");
    if (items == nullptr)
    {
        error = "\"items\" is missing";
        return false;
    }
    if (! reader.items (*items, "items", -1, 0))
    {
        error = reader.error;
        return false;
    }

    // Names are how layers and the selection refer to items: each must be unique and known.
    std::map<std::string, int> byName;
    std::set<A_long> ids;
    for (std::size_t i = 0; i < reader.plan.size(); ++i)
    {
        const auto& p = reader.plan[i];
        // emplace does not replace an existing entry, so the second item of a name is the one
        // reported. Names are compared within the document only, not with items already in the
        // project.
        if (! byName.emplace (p.name, (int) i).second)
        {
            error = p.where + ": another item is named \"" + p.name + "\"";
            return false;
        }
        // A fixed id must differ from the others in the document and from those of the items now
        // in the project.
        if (p.id && (! ids.insert (*p.id).second || project.itemById (*p.id) != nullptr))
        {
            error = p.where + ": id " + std::to_string (*p.id) + " is taken";
            return false;
        }
    }
    for (const auto& p : reader.plan)
        for (const auto& l : p.layers)
        {
            // This runs after the name table is complete, so a composition may use an item that
            // appears later in the document.
            auto it = byName.find (l.source);
            if (it == byName.end())
            {
                error = p.where + ": a layer's source \"" + l.source + "\" is not an item of the project";
                return false;
            }
            // Compositions pass as sources, so they can be nested; that is what makes the cycle
            // check below necessary.
            const auto& k = reader.plan[(std::size_t) it->second].kind;
            if (k == "folder" || k == "sound")
            {
                error = p.where + ": a layer's source \"" + l.source + "\" is a " + k + ", not an image";
                return false;
            }
        }
    // A composition that contains itself, directly or through others, cannot be drawn.
    std::function<bool (int, std::set<int>&)> cyclic = [&] (int index, std::set<int>& path) -> bool
    {
        // path holds only the chain from the starting item down to this one. If A uses B and B
        // uses A, the chain is A, B when A comes up again; the insert fails and the cycle is
        // found.
        if (! path.insert (index).second)
            return true;
        for (const auto& l : reader.plan[(std::size_t) index].layers)
            if (cyclic (byName[l.source], path))
                return true;
        // Leaving the chain on the way back lets two compositions share a source: if A uses B and
        // C, and both use D, the second visit to D is not a cycle.
        path.erase (index);
        return false;
    };
    for (std::size_t i = 0; i < reader.plan.size(); ++i)
    {
        // Each item is tried as a starting point with an empty chain, so a cycle that the first
        // items do not lead to is found too.
        std::set<int> path;
        if (cyclic ((int) i, path))
        {
            error = reader.plan[i].where + ": composition \"" + reader.plan[i].name + "\" contains itself";
            return false;
        }
    }
    std::string selectedName;
    // The name is checked here but applied at the very end, when the item exists.
    if (const auto* sel = doc.find ("selected"))
    {
        if (! sel->isString() || byName.count (sel->string()) == 0)
        {
            error = "\"selected\" must name an item of the project";
            return false;
        }
        selectedName = sel->string();
    }

    // Everything checks out: only now does the project change. Ids the host hands out start
    // above every fixed one, so the two never meet.
    for (auto id : ids)
        if (id >= project.nextId)
            project.nextId = id + 1;
    // Runs parallel to the plan: made[i] is the item created from plan[i]. The lookups by parent
    // index and by name below rely on this, so each turn of the loop must push exactly one item.
    std::vector<ProjectItem*> made;
    for (const auto& p : reader.plan)
    {
        // The parent was created in an earlier turn and already carries its final id. 0 stands for
        // the top level.
        const A_long parentId = p.parent >= 0 ? made[(std::size_t) p.parent]->id : 0;
        ProjectItem* item = nullptr;
        if (p.kind == "folder")
            item = &project.addFolder (p.name, parentId);
        else if (p.kind == "composition")
        {
            // A composition that gives neither rate nor duration gets 30 frames per second and 10
            // seconds, stored as 30000 over 3000.
            const double fps = p.fps > 0 ? p.fps : 30;
            item = &project.addComposition (p.name, p.width, p.height, p.background,
                                            secondsAt (p.duration >= 0 ? p.duration : 10, fps), parentId);
            item->nativeFps = fps;
        }
        else
        {
            // What the document leaves out is read from the file itself, as the host does on import.
            Planned q = p;
            // The file is probed only if it exists and a value that matters for its kind was left
            // out. For a sequence the first file stands for all of them.
            if (! q.files.empty() && HostFiles::isRegularFile (q.files.front())
                && (q.width == 0 || q.height == 0 || (q.kind == "movie" && (q.fps == 0 || q.duration < 0 || ! q.audioGiven))
                    || (q.kind == "sound" && q.duration < 0)))
            {
                const auto probe = FootageProbe::probe (q.files.front());
                // A failed probe is not an error: the item is still added, with the values it has.
                if (probe.ok)
                {
                    // Each value is filled in only where the document gave none, so explicit
                    // values win over what the file says.
                    if (q.width == 0 && q.kind != "sound") q.width = probe.width;
                    if (q.height == 0 && q.kind != "sound") q.height = probe.height;
                    if (q.kind == "movie" && q.fps == 0) q.fps = probe.fps;
                    if (q.kind == "movie" && ! q.audioGiven) q.audio = probe.hasAudio;
                    if ((q.kind == "movie" || q.kind == "sound") && q.duration < 0) q.duration = probe.durationSeconds;
                }
            }
            // From here to the end of the block, p means the completed copy and not the plan's
            // entry.
            const Planned& p = q;

            FootageSpec spec;
            spec.name = p.name;
            spec.kind = p.kind == "still" ? FootageKind::still : p.kind == "sequence" ? FootageKind::sequence
                      : p.kind == "movie" ? FootageKind::movie : FootageKind::sound;
            spec.files = p.files;
            spec.width = p.width;
            spec.height = p.height;
            spec.fps = p.fps;
            spec.hasAlpha = p.alpha;
            spec.hasAudio = p.audio;
            spec.parentId = parentId;
            // Without a duration the field stays unset and addFootage picks one, which for a
            // sequence follows from its file count and rate.
            if (p.duration >= 0)
                spec.duration = secondsAt (p.duration, p.fps);
            item = &project.addFootage (spec);
        }
        // Replaces the id given on creation. This has to happen before a later turn reads it as a
        // parent id and before the layers are linked.
        if (p.id)
            item->id = *p.id;
        made.push_back (item);
    }
    // Layers store ids, so they are linked in a second pass: a source may come after its
    // composition in the plan, and by now each item exists with its final id.
    for (std::size_t i = 0; i < reader.plan.size(); ++i)
        for (const auto& l : reader.plan[i].layers)
            made[i]->layers.push_back ({ made[(std::size_t) byName[l.source]]->id, l.x, l.y, l.opacity });
    // select also makes the item the active one.
    if (! selectedName.empty())
        project.select (made[(std::size_t) byName[selectedName]]);
    return true;
}

bool ProjectFile::loadFile (const std::string& path, ProjectModel& project, std::string& error)
{
    // Binary mode hands the parser the bytes as stored, with no line-end translation.
    std::ifstream in (HostFiles::pathOf (path), std::ios::binary);
    if (! in)
    {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    // Footage paths are handed to the module as absolute paths, as After Effects does, whatever
    // folder the host was started in.
    const std::string base = HostFiles::absoluteFolderOf (path);
    if (! loadText (buffer.str(), base, project, error))
    {
        // Puts the project's path in front of the message from loadText, which does not know it.
        error = path + ": " + error;
        return false;
    }
    return true;
}

} // namespace glanceway_host
