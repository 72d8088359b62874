/*
 * Keeps the process's windows in a map keyed by handle and its window classes in a map keyed by
 * atom. Single lookups return pointers into these maps, valid until that entry is removed, while
 * the list queries return copied handles. Parent and owner links are plain handles, so removing a
 * window leaves the links in other records as they were.
 */
#include "WindowRegistry.h"
#include "LastError.h"
#include "WideText.h"

#include <algorithm>

WindowRegistry& WindowRegistry::get()
{
    // Never destroyed, for the same reason as the X connection: modules tear down their windows
    // at process exit, possibly after this library's statics.
    static WindowRegistry* instance = new WindowRegistry();
    return *instance;
}

WindowRecord* WindowRegistry::find (HWND hwnd)
{
    auto iter = windows.find (hwnd);
    return iter != windows.end() ? &iter->second : nullptr;
}

WindowRecord* WindowRegistry::findOrSetError (HWND hwnd)
{
    auto* w = find (hwnd);

    if (w == nullptr)
        LastError::set (ERROR_INVALID_WINDOW_HANDLE);

    return w;
}

WindowRecord& WindowRegistry::add (const WindowRecord& record)
{
    // Adding a handle that is already present overwrites its record. The number is assigned after
    // the copy, so any creationOrder the caller passed in is replaced.
    auto& stored = windows[record.hwnd] = record;
    stored.creationOrder = nextCreationOrder++;
    return stored;
}

void WindowRegistry::remove (HWND hwnd)
{
    windows.erase (hwnd);
}

namespace
{
    template <typename Predicate>
    std::vector<HWND> windowsWhere (const std::map<HWND, WindowRecord>& windows, Predicate&& predicate)
    {
        std::vector<const WindowRecord*> found;

        for (auto& entry : windows)
            if (predicate (entry.second))
                found.push_back (&entry.second);

        // The map iterates in handle order, which says nothing about age, so the matches are
        // sorted here.
        std::sort (found.begin(), found.end(),
                   [] (auto* a, auto* b) { return a->creationOrder < b->creationOrder; });

        std::vector<HWND> result;

        for (auto* w : found)
            result.push_back (w->hwnd);

        return result;
    }
}

std::vector<HWND> WindowRegistry::childrenOf (HWND hwnd) const
{
    return windowsWhere (windows, [hwnd] (const WindowRecord& w) { return w.parent == hwnd; });
}

std::vector<HWND> WindowRegistry::ownedBy (HWND hwnd) const
{
    return windowsWhere (windows, [hwnd] (const WindowRecord& w) { return w.owner == hwnd; });
}

std::vector<HWND> WindowRegistry::allWindows() const
{
    std::vector<HWND> result;

    for (auto& entry : windows)
        result.push_back (entry.first);

    return result;
}

bool WindowRegistry::isSameOrDescendant (HWND window, HWND ancestor)
{
    // Climbs parent links only, not owners. The comparison comes before the lookup, so an ancestor
    // without a record still matches. The depth cap ends the walk if the links form a loop.
    for (int depth = 0; window != nullptr && depth < 1000; ++depth)
    {
        if (window == ancestor)
            return true;

        auto* w = find (window);

        if (w == nullptr)
            return false;

        window = w->parent;
    }

    return false;
}

WindowClassRecord* WindowRegistry::findClass (LPCWSTR nameOrAtom, HINSTANCE instance, bool forCreation)
{
    if (nameOrAtom == nullptr)
        return nullptr;

    if (isAtom (nameOrAtom))
        return findClassByAtom ((ATOM) (ULONG_PTR) nameOrAtom);

    auto folded = WideText::foldCase (nameOrAtom);
    WindowClassRecord* global = nullptr;

    for (auto& entry : classes)
    {
        auto& c = *entry.second;

        if (c.foldedName != folded)
            continue;

        // An exact instance match wins at once. A global class is only remembered, since a later
        // entry may still match the instance.
        if (c.instance == instance)
            return &c;

        // Windows lets any module create windows of a class registered with CS_GLOBALCLASS.
        if (forCreation && (c.info.style & CS_GLOBALCLASS) != 0)
            global = &c;
    }

    return global;
}

WindowClassRecord* WindowRegistry::findClassByAtom (ATOM atom)
{
    auto iter = classes.find (atom);
    return iter != classes.end() ? iter->second.get() : nullptr;
}

WindowClassRecord& WindowRegistry::addClass (const WNDCLASSEXW& info, HINSTANCE instance)
{
    auto record = std::make_unique<WindowClassRecord>();
    record->name = info.lpszClassName;
    record->foldedName = WideText::foldCase (info.lpszClassName);
    record->instance = instance;
    record->info = info;
    record->info.hInstance = instance;
    // Points at the record's own string instead of the caller's. The record stays put on the heap
    // when its unique_ptr is moved into the map, so the address remains valid.
    record->info.lpszClassName = record->name.c_str();
    record->info.lpszMenuName = nullptr;    // not kept: this stand-in has no menus

    // Atoms count up from 0xC000 as Windows' string atoms do and are not handed out again until
    // the range wraps, so a stale atom does not at once name a newer class.
    for (;;)
    {
        // ATOM has 16 bits: incrementing 0xFFFF gives 0, which is lifted back to 0xC000 here.
        if (nextAtom < 0xc000)
            nextAtom = 0xc000;

        if (classes.count (nextAtom) == 0)
            break;

        ++nextAtom;
    }

    record->atom = nextAtom++;
    auto& stored = *record;
    classes[record->atom] = std::move (record);
    return stored;
}

void WindowRegistry::removeClass (ATOM atom)
{
    classes.erase (atom);
}
