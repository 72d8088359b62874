// The window operations that the window calls and the message loop share.

#include "StandInWindows.h"
#include "LastError.h"
#include "MessageQueue.h"
#include "WindowRegistry.h"
#include "X11Connection.h"

#include <algorithm>
#include <set>

namespace
{
    // Lock order: the X lock may be held while taking the registry's, never the other way round.
    // Changes wait for the X server (XSync) before they return, as Win32 calls take effect at once.
    using RegistryLock = std::lock_guard<std::mutex>;
    using XLock = std::lock_guard<std::recursive_mutex>;

    std::vector<HWND> listOf (HWND hwnd, bool owned)
    {
        auto& registry = WindowRegistry::get();
        RegistryLock sl (registry.lock());
        return owned ? registry.ownedBy (hwnd) : registry.childrenOf (hwnd);
    }

    bool markDestroying (HWND hwnd)
    {
        auto& registry = WindowRegistry::get();
        RegistryLock sl (registry.lock());
        auto* w = registry.find (hwnd);

        if (w == nullptr || w->destroying)
            return false;

        w->destroying = true;
        return true;
    }

    void destroyCollecting (HWND, std::vector<std::pair<HWND, bool>>& removed);

    // WM_DESTROY to the window, then to its children, each while everything below it still exists.
    void sendDestroyMessages (HWND hwnd, std::vector<HWND>& tree, std::vector<std::pair<HWND, bool>>& removed)
    {
        tree.push_back (hwnd);
        StandInWindows::send (hwnd, WM_DESTROY, 0, 0);

        for (auto child : listOf (hwnd, false))
        {
            for (auto owned : listOf (child, true))
                destroyCollecting (owned, removed);

            if (markDestroying (child))
                sendDestroyMessages (child, tree, removed);
        }
    }

    // WM_NCDESTROY after the children have had theirs; then the window leaves the tables.
    void freeWindow (HWND hwnd, const std::vector<HWND>& tree, std::vector<std::pair<HWND, bool>>& removed)
    {
        for (auto child : listOf (hwnd, false))
            if (std::find (tree.begin(), tree.end(), child) != tree.end())
                freeWindow (child, tree, removed);

        StandInWindows::send (hwnd, WM_NCDESTROY, 0, 0);

        auto& registry = WindowRegistry::get();
        RegistryLock sl (registry.lock());

        if (auto* w = registry.find (hwnd))
        {
            if (auto* c = registry.findClassByAtom (w->classAtom))
                --c->windowCount;

            removed.emplace_back (hwnd, (w->style & WS_CHILD) != 0);
            registry.remove (hwnd);
        }
    }

    // The order of DestroyWindow on Windows: the windows it owns go first, each completely; then
    // WM_DESTROY to the window and its children, parents before children; then WM_NCDESTROY,
    // children before parents.
    void destroyCollecting (HWND hwnd, std::vector<std::pair<HWND, bool>>& removed)
    {
        if (! markDestroying (hwnd))
            return;

        for (auto owned : listOf (hwnd, true))
            destroyCollecting (owned, removed);

        std::vector<HWND> tree;
        sendDestroyMessages (hwnd, tree, removed);
        freeWindow (hwnd, tree, removed);
    }
}

long StandInWindows::eventMask (bool pointerInput)
{
    long mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask;

    if (pointerInput)
        mask |= ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

    return mask;
}

LRESULT StandInWindows::send (HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc = nullptr;

    {
        auto& registry = WindowRegistry::get();
        RegistryLock sl (registry.lock());
        auto* w = registry.findOrSetError (hwnd);

        if (w == nullptr)
            return 0;

        proc = w->proc;
    }

    return proc != nullptr ? proc (hwnd, message, wParam, lParam) : 0;
}

void StandInWindows::destroyTree (HWND hwnd, bool xWindowGone)
{
    std::vector<std::pair<HWND, bool>> removed;   // window, is a WS_CHILD
    destroyCollecting (hwnd, removed);

    if (removed.empty())
        return;

    if (auto* d = X11Connection::get().displayIfOpen())
    {
        XLock xl (X11Connection::get().lock());

        // Destroying an X window takes its X children with it; owned top-level windows are not X
        // children and go separately.
        for (auto& [h, isChild] : removed)
            if ((h == hwnd && ! xWindowGone) || (h != hwnd && ! isChild))
                XDestroyWindow (d, (Window) h);

        XSync (d, False);
    }

    std::set<HWND> gone;

    for (auto& entry : removed)
        gone.insert (entry.first);

    MessageQueue::get().removeMessagesFor ([&gone] (HWND h) { return gone.count (h) != 0; });
}

bool StandInWindows::setVisible (HWND hwnd, bool visible)
{
    bool wasVisible = false;

    {
        auto& registry = WindowRegistry::get();
        RegistryLock sl (registry.lock());
        auto* w = registry.find (hwnd);

        if (w == nullptr)
            return false;

        wasVisible = w->visible;

        if (wasVisible == visible)
            return wasVisible;

        w->visible = visible;
        w->style = visible ? (w->style | WS_VISIBLE) : (w->style & ~(DWORD) WS_VISIBLE);
    }

    send (hwnd, WM_SHOWWINDOW, visible ? TRUE : FALSE, 0);
    syncMapping (hwnd);
    return wasVisible;
}

void StandInWindows::syncMapping (HWND hwnd)
{
    bool shouldMap = false;

    {
        auto& registry = WindowRegistry::get();
        RegistryLock sl (registry.lock());
        auto* w = registry.find (hwnd);

        if (w == nullptr)
            return;

        shouldMap = w->visible && w->width > 0 && w->height > 0;

        if (shouldMap == w->mapped)
            return;

        w->mapped = shouldMap;
    }

    if (auto* d = X11Connection::get().displayIfOpen())
    {
        XLock xl (X11Connection::get().lock());

        if (shouldMap)
            XMapWindow (d, (Window) hwnd);
        else
            XUnmapWindow (d, (Window) hwnd);

        XSync (d, False);
    }
}

void StandInWindows::updatePointerInput (HWND hwnd)
{
    bool pointerInput = send (hwnd, WM_NCHITTEST, 0, 0) != HTTRANSPARENT;

    {
        auto& registry = WindowRegistry::get();
        RegistryLock sl (registry.lock());
        auto* w = registry.find (hwnd);

        if (w == nullptr || w->pointerInput == pointerInput)
            return;

        w->pointerInput = pointerInput;
    }

    if (auto* d = X11Connection::get().displayIfOpen())
    {
        XLock xl (X11Connection::get().lock());
        XSelectInput (d, (Window) hwnd, eventMask (pointerInput));
        XSync (d, False);
    }
}

bool StandInWindows::isShown (HWND hwnd)
{
    auto& registry = WindowRegistry::get();
    RegistryLock sl (registry.lock());

    for (int depth = 0; depth < 1000; ++depth)
    {
        auto* w = registry.find (hwnd);

        if (w == nullptr)
            return depth > 0;   // a parent of another client (JUCE's window) counts as shown

        if (! w->visible)
            return false;

        if ((w->style & WS_CHILD) == 0)
            return true;

        hwnd = w->parent;
    }

    return false;
}

