// Window classes, windows, procedures and properties: the user32 part of the stand-in.

#include "StandInWindows.h"
#include "LastError.h"
#include "MessageQueue.h"
#include "WideText.h"
#include "WindowRegistry.h"
#include "X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace
{
    constexpr int defaultTopLevelX = 64, defaultTopLevelY = 64;
    constexpr int defaultTopLevelWidth = 640, defaultTopLevelHeight = 480;
    // The largest signed 16-bit number, so a clamped size also fits in one half of the LPARAM that
    // WM_SIZE carries.
    constexpr int maxXWindowSize = 32767;

    // Lock order: the X lock may be held while taking the registry's, never the other way round.
    //
    // Calls that change a window wait for the X server (XSync) before they return: Win32 calls
    // take effect at once, and other clients (JUCE, the video renderer) act on the window next.
    using RegistryLock = std::lock_guard<std::mutex>;
    using XLock = std::lock_guard<std::recursive_mutex>;

    HINSTANCE normaliseInstance (HINSTANCE instance)
    {
        // A null instance stands for the program itself, as it does for RegisterClass on Windows;
        // registration, creation and unregistration then agree whichever form a caller uses.
        return instance != nullptr ? instance : GetModuleHandleW (nullptr);
    }

    // Negative sizes become 0 and sizes above the limit are cut to it. 0 is kept for the record;
    // the callers raise it to 1 only in the X request, because X refuses an empty window.
    int clampSize (int size)
    {
        return std::clamp (size, 0, maxXWindowSize);
    }

    // Lets a BOOL function set the last error and fail in one return statement.
    bool failWith (DWORD error)
    {
        LastError::set (error);
        return false;
    }

    // Stores the title twice: as the classic WM_NAME through XStoreName, and as UTF-8 in the
    // netWmName property. The callers hold the X lock.
    void setXTitle (Display* d, Window w, const std::wstring& title)
    {
        auto& x = X11Connection::get();
        auto utf8 = WideText::toUtf8 (title.c_str());
        XStoreName (d, w, utf8.c_str());
        XChangeProperty (d, w, x.netWmName, x.utf8String, 8, PropModeReplace,
                         (const unsigned char*) utf8.data(), (int) utf8.size());
    }

    // Tests whether an id names a window by asking the server for its attributes. The trap is
    // there because an id that names no window is an X error, not just a zero status.
    bool isPlainWindow (Display* d, HWND hwnd)
    {
        XWindowAttributes attributes {};
        X11Connection::ErrorTrap trap (d);
        auto status = XGetWindowAttributes (d, (Window) hwnd, &attributes);
        return status != 0 && ! trap.failed();
    }

}

//==============================================================================
// Classes

extern "C" ATOM RegisterClassExW (const WNDCLASSEXW* info)
{
    // The null and atom tests come before lpszClassName[0] is read: an atom is a small number in a
    // pointer's place and cannot be dereferenced.
    if (info == nullptr || info->cbSize != sizeof (WNDCLASSEXW) || info->lpfnWndProc == nullptr
         || info->lpszClassName == nullptr || WindowRegistry::isAtom (info->lpszClassName)
         || info->lpszClassName[0] == 0)
    {
        LastError::set (ERROR_INVALID_PARAMETER);
        return 0;
    }

    auto instance = normaliseInstance (info->hInstance);
    auto& registry = WindowRegistry::get();
    RegistryLock sl (registry.lock());

    // The search and addClass run under one lock, so two threads that register the same name
    // cannot both find it free.
    if (registry.findClass (info->lpszClassName, instance, false) != nullptr)
    {
        LastError::set (ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }

    return registry.addClass (*info, instance).atom;
}

extern "C" BOOL UnregisterClassW (LPCWSTR className, HINSTANCE instance)
{
    auto& registry = WindowRegistry::get();
    RegistryLock sl (registry.lock());
    auto* c = registry.findClass (className, normaliseInstance (instance), false);

    if (c == nullptr)
        return failWith (ERROR_CLASS_DOES_NOT_EXIST);

    // CreateWindowExW raises windowCount when it records a window, and freeWindow lowers it after
    // WM_NCDESTROY. A class therefore outlives its last window, whose record still refers to the
    // class by atom.
    if (c->windowCount > 0)
        return failWith (ERROR_CLASS_HAS_WINDOWS);

    registry.removeClass (c->atom);
    return TRUE;
}

extern "C" int Win32StandIn_RegisteredClassCount (void)
{
    auto& registry = WindowRegistry::get();
    RegistryLock sl (registry.lock());
    return registry.classCount();
}

//==============================================================================
// Windows

extern "C" HWND CreateWindowExW (DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                                 int x, int y, int width, int height, HWND parent, HMENU menu,
                                 HINSTANCE instance, LPVOID param)
{
    // Creation goes in stages that hold one lock at a time: look up the class and parent, create
    // the X window, add the record, then send WM_CREATE with no lock held. The record is in place
    // before WM_CREATE, so the procedure can already pass the new handle to the other calls here.
    instance = normaliseInstance (instance);
    const bool isChild = (style & WS_CHILD) != 0;
    auto& registry = WindowRegistry::get();
    WindowRecord record;
    bool parentIsOurs = false;

    {
        RegistryLock sl (registry.lock());
        auto* c = registry.findClass (className, instance, true);

        if (c == nullptr)
        {
            LastError::set (ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }

        // The atom and procedure are copied because c must not be used after the lock is released:
        // another thread may unregister the class. The atom is looked up again before the record
        // is added.
        record.classAtom = c->atom;
        record.proc = c->info.lpfnWndProc;
        parentIsOurs = parent != nullptr && registry.find (parent) != nullptr;
    }

    if (isChild && parent == nullptr)
    {
        LastError::set (ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }

    // An owner must be one of our windows; a child's parent may also be a window of another
    // client, such as the JUCE peer that the video window lies in.
    if (parent != nullptr && ! isChild && ! parentIsOurs)
    {
        LastError::set (ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }

    auto& x11 = X11Connection::get();
    auto* d = x11.display (true);

    if (d == nullptr)
    {
        // No X server: the same answer a Windows process without access to a desktop gets.
        LastError::set (ERROR_ACCESS_DENIED);
        return nullptr;
    }

    // Only x is tested, and y is then replaced whatever it holds: a top-level window asked for at
    // CW_USEDEFAULT, 10 lands at 64, 64. Width and height work the same way below.
    if (x == CW_USEDEFAULT)
    {
        x = isChild ? 0 : defaultTopLevelX;
        y = isChild ? 0 : defaultTopLevelY;
    }

    if (width == CW_USEDEFAULT)
    {
        width = isChild ? 0 : defaultTopLevelWidth;
        height = isChild ? 0 : defaultTopLevelHeight;
    }

    width = clampSize (width);
    height = clampSize (height);
    Window xWindow = 0;

    {
        XLock xl (x11.lock());

        // A parent found in the registry needs no further test; only a window of another client
        // costs a round trip to the server.
        if (isChild && ! parentIsOurs && ! isPlainWindow (d, parent))
        {
            LastError::set (ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }

        X11Connection::ErrorTrap trap (d);
        XSetWindowAttributes attributes {};
        // The window starts with pointer events selected. updatePointerInput asks the procedure
        // after WM_CREATE whether they should stay.
        attributes.event_mask = StandInWindows::eventMask (true);
        attributes.background_pixmap = None;     // nothing is erased: the procedure paints
        attributes.bit_gravity = ForgetGravity;  // a resize exposes the whole window

        // A width or height of 0 reaches X as 1, while the record keeps 0. syncMapping goes by the
        // record and so leaves such a window unmapped until it gets a real size.
        xWindow = XCreateWindow (d, isChild ? (Window) parent : DefaultRootWindow (d),
                                 x, y, (unsigned) std::max (width, 1), (unsigned) std::max (height, 1), 0,
                                 CopyFromParent, InputOutput, CopyFromParent,
                                 CWEventMask | CWBackPixmap | CWBitGravity, &attributes);

        if (xWindow != 0 && ! isChild)
        {
            // With this protocol set, the window manager sends a client message when the user
            // closes the window, instead of cutting off the whole X connection.
            XSetWMProtocols (d, xWindow, &x11.wmDeleteWindow, 1);

            XSizeHints hints {};
            // These flags tell the window manager to treat the position and size as the user's
            // choice rather than the program's.
            hints.flags = USPosition | USSize;
            hints.x = x;
            hints.y = y;
            hints.width = std::max (width, 1);
            hints.height = std::max (height, 1);
            XSetWMNormalHints (d, xWindow, &hints);

            XClassHint classHint { (char*) "glanceway", (char*) "Glanceway" };
            XSetClassHint (d, xWindow, &classHint);

            setXTitle (d, xWindow, windowName != nullptr ? windowName : L"");

            if (parent != nullptr)
                XSetTransientForHint (d, xWindow, (Window) parent);
        }

        // XCreateWindow hands out an id before the server has judged the request, so a non-zero
        // xWindow does not prove that the window exists. The trap has to be asked as well.
        if (xWindow == 0 || trap.failed())
        {
            auto error = trap.errorCode() == BadAlloc ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER;

            // This runs while the trap is still in scope, because destroying an id that the server
            // refused to create is an X error of its own.
            if (xWindow != 0)
                XDestroyWindow (d, xWindow);

            XFlush (d);
            LastError::set (error);
            return nullptr;
        }

        XSync (d, False);
    }

    // The X window id itself serves as the handle. That is why the functions here cast between
    // HWND and Window without a table in between.
    auto hwnd = (HWND) xWindow;
    record.hwnd = hwnd;
    record.instance = instance;
    // For a child, Win32 passes the control's id in the menu argument; GWLP_ID reads it back.
    record.id = isChild ? (LONG_PTR) menu : 0;
    // The one parent argument becomes either parent or owner, depending on WS_CHILD. Destruction
    // follows the two links separately: owned windows go first and completely, children go
    // together with the window.
    record.parent = isChild ? parent : nullptr;
    record.owner = isChild ? nullptr : parent;
    // WS_VISIBLE is held back until setVisible adds it at the end, so the style does not claim a
    // visible window while WM_CREATE is still running.
    record.style = style & ~(DWORD) WS_VISIBLE;
    record.exStyle = exStyle;
    record.x = x;
    record.y = y;
    record.width = width;
    record.height = height;
    record.title = windowName != nullptr ? windowName : L"";

    bool classStillExists = false;

    {
        RegistryLock sl (registry.lock());

        // The class may have been unregistered by another thread in the meantime.
        if (auto* c = registry.findClassByAtom (record.classAtom))
        {
            // The count and the record change under one lock, so UnregisterClassW sees either no
            // window or one that is already counted.
            ++c->windowCount;
            registry.add (record);
            classStillExists = true;
        }
    }

    if (! classStillExists)
    {
        // The registry lock has been released by now, as the lock order demands before the X lock
        // is taken.
        XLock xl (x11.lock());
        XDestroyWindow (d, xWindow);
        XSync (d, False);
        LastError::set (ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }

    // Position and size are the final values, after defaults and clamping: a top-level window
    // created with CW_USEDEFAULT sees cx 640 and cy 480. The style is the caller's own, with
    // WS_VISIBLE still in it. The structure lives on the stack, so the procedure may use the
    // pointer only during WM_CREATE.
    CREATESTRUCTW create {};
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.cx = width;
    create.cy = height;
    create.x = x;
    create.y = y;
    create.style = (LONG) style;
    create.lpszName = windowName;
    create.lpszClass = className;
    create.dwExStyle = exStyle;

    // An answer of -1 cancels the creation. The window is then destroyed in the normal way, so its
    // procedure still gets WM_DESTROY and WM_NCDESTROY and can free what it had set up.
    if (StandInWindows::send (hwnd, WM_CREATE, 0, (LPARAM) &create) == -1)
    {
        StandInWindows::destroyTree (hwnd, false);
        return nullptr;
    }

    if (! IsWindow (hwnd))   // the procedure destroyed it while it was being created
        return nullptr;

    // Asked only after WM_CREATE, because the procedure may answer WM_NCHITTEST from data it sets
    // up there, and before the window is shown, so that it is not mapped with the wrong event
    // selection.
    StandInWindows::updatePointerInput (hwnd);

    if ((style & WS_VISIBLE) != 0)
        StandInWindows::setVisible (hwnd, true);

    return hwnd;
}

extern "C" BOOL DestroyWindow (HWND hwnd)
{
    {
        auto& registry = WindowRegistry::get();
        RegistryLock sl (registry.lock());
        auto* w = registry.findOrSetError (hwnd);

        if (w == nullptr)
            return FALSE;

        // A procedure that calls DestroyWindow again while handling WM_DESTROY ends here with
        // TRUE, and the running destruction carries on.
        if (w->destroying)
            return TRUE;
    }

    // The lock must be released first: destroyTree takes it again and calls window procedures that
    // may do so too, and the mutex is not recursive.
    StandInWindows::destroyTree (hwnd, false);
    return TRUE;
}

extern "C" BOOL IsWindow (HWND hwnd)
{
    auto& registry = WindowRegistry::get();
    RegistryLock sl (registry.lock());
    return registry.find (hwnd) != nullptr ? TRUE : FALSE;
}

extern "C" HWND GetParent (HWND hwnd)
{
    auto& registry = WindowRegistry::get();
    RegistryLock sl (registry.lock());
    auto* w = registry.findOrSetError (hwnd);

    if (w == nullptr)
        return nullptr;

    // Windows answers the parent of a child and the owner of a pop-up, and null otherwise.
    if ((w->style & WS_CHILD) != 0)
        return w->parent;

    return (w->style & WS_POPUP) != 0 ? w->owner : nullptr;
}

extern "C" BOOL ShowWindow (HWND hwnd, int cmdShow)
{
    if (! IsWindow (hwnd))
        return failWith (ERROR_INVALID_WINDOW_HANDLE);

    // Each command other than SW_HIDE simply shows the window. The result is the earlier
    // visibility, so FALSE for a valid window means that it was hidden, not that the call failed.
    return StandInWindows::setVisible (hwnd, cmdShow != SW_HIDE) ? TRUE : FALSE;
}

extern "C" BOOL IsWindowVisible (HWND hwnd)
{
    return IsWindow (hwnd) && StandInWindows::isShown (hwnd) ? TRUE : FALSE;
}

// Updates the record under the registry lock, then the X window under the X lock, and sends
// messages last with no lock held. The record is thus already new when a procedure reads it while
// handling WM_MOVE or WM_SIZE.
extern "C" BOOL SetWindowPos (HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    auto& registry = WindowRegistry::get();
    bool moved = false, resized = false;
    int newX = 0, newY = 0, newWidth = 0, newHeight = 0;
    HWND sibling = nullptr;

    {
        RegistryLock sl (registry.lock());
        auto* w = registry.findOrSetError (hwnd);

        if (w == nullptr)
            return FALSE;

        newX = (flags & SWP_NOMOVE) != 0 ? w->x : x;
        newY = (flags & SWP_NOMOVE) != 0 ? w->y : y;
        newWidth = (flags & SWP_NOSIZE) != 0 ? w->width : clampSize (cx);
        newHeight = (flags & SWP_NOSIZE) != 0 ? w->height : clampSize (cy);
        // Both comparisons need the old values, so they come before the record is overwritten. For
        // a window at 10, 20, a call with SWP_NOSIZE to 10, 30 sets moved but not resized, and
        // only WM_MOVE follows.
        moved = newX != w->x || newY != w->y;
        resized = newWidth != w->width || newHeight != w->height;
        w->x = newX;
        w->y = newY;
        w->width = newWidth;
        w->height = newHeight;

        // The sibling stays null for the special values and for a handle the registry does not
        // know. The restacking below then lowers the window for HWND_BOTTOM and raises it for the
        // rest.
        if ((flags & SWP_NOZORDER) == 0 && insertAfter != HWND_TOP && insertAfter != HWND_BOTTOM
             && insertAfter != (HWND) -1 && insertAfter != (HWND) -2 && registry.find (insertAfter) != nullptr)
            sibling = insertAfter;
    }

    if (auto* d = X11Connection::get().displayIfOpen())
    {
        XLock xl (X11Connection::get().lock());

        if (moved || resized)
        {
            XWindowChanges changes {};
            changes.x = newX;
            changes.y = newY;
            changes.width = std::max (newWidth, 1);
            changes.height = std::max (newHeight, 1);
            // NextRequest gives the number that the next request will carry, so it is read just
            // before XConfigureWindow, with the X lock held so that no other thread's request
            // takes that number.
            auto serial = NextRequest (d);
            XConfigureWindow (d, (Window) hwnd, CWX | CWY | CWWidth | CWHeight, &changes);

            // ConfigureNotify events older than this request describe sizes we have already
            // replaced; only later ones can be someone else's resize.
            RegistryLock sl (registry.lock());

            // Looked up again because the window may have been destroyed since the first lock was
            // released. Taking the registry's lock inside the X lock is the permitted order.
            if (auto* w = registry.find (hwnd))
                w->lastConfigureSerial = serial;
        }

        if ((flags & SWP_NOZORDER) == 0)
        {
            if (sibling != nullptr)
            {
                XWindowChanges changes {};
                changes.sibling = (Window) sibling;
                // insertAfter names the window that comes before this one in the Z order, so this
                // one goes directly beneath it.
                changes.stack_mode = Below;
                XConfigureWindow (d, (Window) hwnd, CWSibling | CWStackMode, &changes);
            }
            else if (insertAfter == HWND_BOTTOM)
            {
                XLowerWindow (d, (Window) hwnd);
            }
            else
            {
                XRaiseWindow (d, (Window) hwnd);
            }
        }

        XSync (d, False);
    }

    if ((flags & SWP_SHOWWINDOW) != 0)
        StandInWindows::setVisible (hwnd, true);
    else if ((flags & SWP_HIDEWINDOW) != 0)
        StandInWindows::setVisible (hwnd, false);

    // Needed even without a show or hide flag: a visible window that grows from 0 by 0 must be
    // mapped now, and one that shrinks to 0 must be unmapped. If nothing changed, or setVisible
    // has already done it, the call returns early.
    StandInWindows::syncMapping (hwnd);

    // What DefWindowProc makes of WM_WINDOWPOSCHANGED on Windows, sent at once.
    if (moved)
        StandInWindows::send (hwnd, WM_MOVE, 0, MAKELPARAM (newX, newY));

    // Width is the low half and height the high half: 640 by 480 is sent as 0x01e00280.
    if (resized)
        StandInWindows::send (hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM (newWidth, newHeight));

    return TRUE;
}

extern "C" BOOL MoveWindow (HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    // SWP_NOZORDER makes the null insertAfter irrelevant, so the stacking order stays as it is.
    if (! SetWindowPos (hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : (UINT) SWP_NOREDRAW)))
        return FALSE;

    // This follows the move, so the whole client area is marked at its new size, after WM_MOVE and
    // WM_SIZE have been handled.
    if (repaint)
        InvalidateRect (hwnd, nullptr, TRUE);

    return TRUE;
}

extern "C" BOOL GetClientRect (HWND hwnd, LPRECT rect)
{
    auto& registry = WindowRegistry::get();
    RegistryLock sl (registry.lock());
    auto* w = registry.findOrSetError (hwnd);

    if (w == nullptr)
        return FALSE;

    // The handle is tested before the pointer, so a call with both wrong reports the bad window.
    if (rect == nullptr)
        return failWith (ERROR_INVALID_PARAMETER);

    *rect = { 0, 0, w->width, w->height };
    return TRUE;
}

extern "C" BOOL GetWindowRect (HWND hwnd, LPRECT rect)
{
    int left = 0, top = 0, width = 0, height = 0;

    {
        auto& registry = WindowRegistry::get();
        RegistryLock sl (registry.lock());
        auto* w = registry.findOrSetError (hwnd);

        if (w == nullptr)
            return FALSE;

        if (rect == nullptr)
            return failWith (ERROR_INVALID_PARAMETER);

        // For a child these coordinates are relative to its parent. They serve as the answer only
        // if no display is open or the server cannot translate them.
        left = w->x;
        top = w->y;
        width = w->width;
        height = w->height;
    }

    // Screen coordinates: ask the server where the window's origin lies on the root window.
    if (auto* d = X11Connection::get().displayIfOpen())
    {
        // Taken only after the registry lock is released. Holding both here could deadlock with
        // SetWindowPos, which takes the registry's lock inside the X lock.
        XLock xl (X11Connection::get().lock());
        X11Connection::ErrorTrap trap (d);
        Window child = 0;
        int rootX = 0, rootY = 0;

        if (XTranslateCoordinates (d, (Window) hwnd, DefaultRootWindow (d), 0, 0, &rootX, &rootY, &child)
             && ! trap.failed())
        {
            left = rootX;
            top = rootY;
        }
    }

    *rect = { left, top, left + width, top + height };
    return TRUE;
}

// Marks windows as needing paint without queuing a message. The record holds one flag and no
// rectangle, so several calls before the next paint merge into one. A null hwnd addresses all
// windows, and the rectangle is then ignored.
extern "C" BOOL InvalidateRect (HWND hwnd, const RECT* rect, BOOL)
{
    auto& registry = WindowRegistry::get();
    bool marked = false;

    {
        RegistryLock sl (registry.lock());
        std::vector<HWND> targets;

        if (hwnd == nullptr)
            targets = registry.allWindows();
        else if (registry.find (hwnd) != nullptr)
            targets.push_back (hwnd);
        else
            return failWith (ERROR_INVALID_WINDOW_HANDLE);

        for (auto target : targets)
        {
            // The result needs no null test, as the lock has been held since the targets were
            // collected.
            auto* w = registry.find (target);

            // The update region is clipped to the client area: an empty window, or a rectangle
            // outside it, leaves nothing to paint.
            RECT area { 0, 0, w->width, w->height };

            if (rect != nullptr && hwnd != nullptr)
                area = { std::max (area.left, rect->left), std::max (area.top, rect->top),
                         std::min (area.right, rect->right), std::min (area.bottom, rect->bottom) };

            // In a window of 100 by 50, the rectangle 80, 40, 200, 90 is cut to 80, 40, 100, 50
            // and marks it. The rectangle 100, 0, 150, 50 is left with no width and marks nothing.
            if (area.right > area.left && area.bottom > area.top)
            {
                w->needsPaint = true;
                marked = true;
            }
        }
    }

    // One wake is enough for any number of marked windows, and it happens after the registry lock
    // is released.
    if (marked)
        MessageQueue::get().wake();

    return TRUE;
}

extern "C" BOOL UpdateWindow (HWND hwnd)
{
    {
        auto& registry = WindowRegistry::get();
        RegistryLock sl (registry.lock());
        auto* w = registry.findOrSetError (hwnd);

        if (w == nullptr)
            return FALSE;

        if (! w->needsPaint)
            return TRUE;
    }

    // A window that is hidden, or lies in a hidden parent, keeps its flag, so the paint is still
    // due once it is shown. isShown takes the registry lock itself, hence the separate locked
    // blocks around it.
    if (StandInWindows::isShown (hwnd))
    {
        {
            auto& registry = WindowRegistry::get();
            RegistryLock sl (registry.lock());

            // Cleared before WM_PAINT is sent, so that an InvalidateRect made by the procedure
            // while painting can set the flag anew instead of being wiped out afterwards.
            if (auto* w = registry.find (hwnd))
                w->needsPaint = false;
        }

        StandInWindows::send (hwnd, WM_PAINT, 0, 0);
    }

    return TRUE;
}

extern "C" BOOL SetWindowTextW (HWND hwnd, LPCWSTR text)
{
    bool topLevel = false;
    std::wstring title = text != nullptr ? text : L"";

    {
        auto& registry = WindowRegistry::get();
        RegistryLock sl (registry.lock());
        auto* w = registry.findOrSetError (hwnd);

        if (w == nullptr)
            return FALSE;

        w->title = title;
        topLevel = (w->style & WS_CHILD) == 0;
    }

    // A child's title stays in the record only; a top-level window also passes it to X for the
    // window manager.
    if (auto* d = X11Connection::get().displayIfOpen(); d != nullptr && topLevel)
    {
        XLock xl (X11Connection::get().lock());
        setXTitle (d, (Window) hwnd, title);
        XSync (d, False);
    }

    return TRUE;
}

extern "C" HDC GetDC (HWND hwnd)
{
    if (hwnd == nullptr)
    {
        // The screen's context: the root window.
        auto* d = X11Connection::get().display();
        return d != nullptr ? (HDC) (uintptr_t) DefaultRootWindow (d) : nullptr;
    }

    if (! IsWindow (hwnd))
    {
        LastError::set (ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }

    // A device context is merely the window's X id in another type. Nothing is allocated for it,
    // so ReleaseDC has nothing to free.
    return (HDC) hwnd;
}

extern "C" int ReleaseDC (HWND, HDC hdc)
{
    return hdc != nullptr ? 1 : 0;
}

extern "C" int Win32StandIn_LiveWindowCount (void)
{
    auto& registry = WindowRegistry::get();
    RegistryLock sl (registry.lock());
    return registry.windowCount();
}

//==============================================================================
// Window data

namespace
{
    // 0 can be a stored value as well as a failure. A caller that must tell them apart has to
    // clear the last error before the call and read it afterwards.
    LONG_PTR getWindowLong (HWND hwnd, int index)
    {
        auto& registry = WindowRegistry::get();
        RegistryLock sl (registry.lock());
        auto* w = registry.findOrSetError (hwnd);

        if (w == nullptr)
            return 0;

        switch (index)
        {
            case GWLP_WNDPROC:   return (LONG_PTR) w->proc;
            case GWLP_USERDATA:  return w->userData;
            case GWLP_HINSTANCE: return (LONG_PTR) w->instance;
            case GWLP_ID:        return w->id;
            default:             break;
        }

        LastError::set (ERROR_INVALID_INDEX);
        return 0;
    }

    LONG_PTR setWindowLong (HWND hwnd, int index, LONG_PTR value)
    {
        LONG_PTR previous = 0;

        {
            // The old value is read and the new one written under one lock, so two threads that
            // change the same entry each get back the value they replaced.
            auto& registry = WindowRegistry::get();
            RegistryLock sl (registry.lock());
            auto* w = registry.findOrSetError (hwnd);

            if (w == nullptr)
                return 0;

            switch (index)
            {
                // A caller that replaces the procedure keeps the returned one and passes messages
                // on to it through CallWindowProc.
                case GWLP_WNDPROC:   previous = (LONG_PTR) w->proc;     w->proc = (WNDPROC) value;         break;
                case GWLP_USERDATA:  previous = w->userData;            w->userData = value;               break;
                case GWLP_HINSTANCE: previous = (LONG_PTR) w->instance; w->instance = (HINSTANCE) value;   break;
                case GWLP_ID:        previous = w->id;                  w->id = value;                     break;
                default:
                    LastError::set (ERROR_INVALID_INDEX);
                    return 0;
            }
        }

        // A new procedure, or the data it reads, may change whether the window lets the mouse
        // through.
        if (index == GWLP_WNDPROC || index == GWLP_USERDATA)
            StandInWindows::updatePointerInput (hwnd);

        // By now updatePointerInput has sent WM_NCHITTEST to the procedure in place. A newly set
        // procedure is therefore called once before its installer has received the previous
        // pointer, and must cope with that.
        return previous;
    }

    // The atom 49160 becomes "#49160", so a name spelled that way finds the same entry, and
    // "Video" becomes "video". Callers rule out null first, since it would pass for atom 0 here.
    std::string propertyKey (LPCSTR name)
    {
        // Property names are atoms on Windows: compared without case, or given as an atom number.
        if ((ULONG_PTR) name < 0x10000)
            return "#" + std::to_string ((ULONG_PTR) name);

        return WideText::foldCase (name);
    }

    using PropertyList = decltype (WindowRecord::properties);

    // SetPropA keeps each key unique, so the first match is the only one. The iterator is valid
    // only while the caller still holds the registry lock.
    PropertyList::iterator findProperty (WindowRecord& w, const std::string& key)
    {
        return std::find_if (w.properties.begin(), w.properties.end(),
                             [&key] (const PropertyList::value_type& entry) { return entry.first == key; });
    }

    // GetProp and RemoveProp: under the registry's lock, `use` gets the window and its entry for
    // `name`. Neither sets a last error: a missing window, name or entry all answer null.
    template <typename Use>
    HANDLE withProperty (HWND hwnd, LPCSTR name, Use&& use)
    {
        auto& registry = WindowRegistry::get();
        RegistryLock sl (registry.lock());
        auto* w = registry.find (hwnd);

        if (w == nullptr || name == nullptr)
            return nullptr;

        auto entry = findProperty (*w, propertyKey (name));
        // The registry's mutex is not recursive, so `use` must not call anything that locks it.
        return entry != w->properties.end() ? use (*w, entry) : nullptr;
    }
}

// No ANSI/Unicode message conversion: the two forms see the same procedures and messages (the
// character messages carry Unicode code points either way).
extern "C" LONG_PTR GetWindowLongPtrA (HWND hwnd, int index)                 { return getWindowLong (hwnd, index); }
extern "C" LONG_PTR GetWindowLongPtrW (HWND hwnd, int index)                 { return getWindowLong (hwnd, index); }
extern "C" LONG_PTR SetWindowLongPtrA (HWND hwnd, int index, LONG_PTR value) { return setWindowLong (hwnd, index, value); }
extern "C" LONG_PTR SetWindowLongPtrW (HWND hwnd, int index, LONG_PTR value) { return setWindowLong (hwnd, index, value); }

extern "C" BOOL SetPropA (HWND hwnd, LPCSTR name, HANDLE data)
{
    auto& registry = WindowRegistry::get();
    RegistryLock sl (registry.lock());
    auto* w = registry.findOrSetError (hwnd);

    if (w == nullptr)
        return FALSE;

    if (name == nullptr)
        return failWith (ERROR_INVALID_PARAMETER);

    auto key = propertyKey (name);
    auto entry = findProperty (*w, key);

    // Setting a name again replaces its value. A null handle can be stored, but GetPropA then
    // gives the same answer as for a missing entry.
    if (entry != w->properties.end())
        entry->second = data;
    else
        w->properties.emplace_back (key, data);

    return TRUE;
}

extern "C" HANDLE GetPropA (HWND hwnd, LPCSTR name)
{
    return withProperty (hwnd, name, [] (WindowRecord&, PropertyList::iterator entry)
    {
        return entry->second;
    });
}

extern "C" HANDLE RemovePropA (HWND hwnd, LPCSTR name)
{
    return withProperty (hwnd, name, [] (WindowRecord& w, PropertyList::iterator entry)
    {
        // Copied first, because erase invalidates the iterator. The caller gets the handle back,
        // and whatever it refers to is left alone.
        auto data = entry->second;
        w.properties.erase (entry);
        return data;
    });
}

//==============================================================================
// Procedures

namespace
{
    // Answers the messages that a procedure passes on. Those without a case give 0, which for
    // WM_CREATE lets the creation go on, as only -1 stops it.
    LRESULT defaultProcedure (HWND hwnd, UINT message, WPARAM, LPARAM)
    {
        switch (message)
        {
            // A procedure that wants to keep its window open has to handle WM_CLOSE itself and not
            // pass it on.
            case WM_CLOSE:
                DestroyWindow (hwnd);
                return 0;

            case WM_PAINT:
            {
                // What BeginPaint/EndPaint do for a window that lets DefWindowProc paint: the
                // update region is validated, including what was invalidated while handling
                // this WM_PAINT.
                auto& registry = WindowRegistry::get();
                // DestroyWindow above is called without this lock, which it takes itself; each
                // case therefore locks on its own rather than once for the whole switch.
                RegistryLock sl (registry.lock());

                if (auto* w = registry.find (hwnd))
                    w->needsPaint = false;

                return 0;
            }

            case WM_ERASEBKGND:
            {
                auto& registry = WindowRegistry::get();
                RegistryLock sl (registry.lock());

                if (auto* w = registry.find (hwnd))
                    if (auto* c = registry.findClassByAtom (w->classAtom))
                        return c->info.hbrBackground != nullptr ? 1 : 0;

                return 0;
            }

            // updatePointerInput takes any answer but HTTRANSPARENT as wanting the mouse, so a
            // window that leaves this message to the default keeps its pointer events.
            case WM_NCHITTEST:
                return HTCLIENT;

            default:
                return 0;
        }
    }
}

extern "C" LRESULT DefWindowProcA (HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return defaultProcedure (hwnd, message, wParam, lParam);
}

extern "C" LRESULT DefWindowProcW (HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return defaultProcedure (hwnd, message, wParam, lParam);
}

extern "C" LRESULT CallWindowProcA (WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Calls the given pointer without asking the registry, so it also reaches a procedure that has
    // since been replaced on the window.
    return proc != nullptr ? proc (hwnd, message, wParam, lParam) : 0;
}

extern "C" LRESULT CallWindowProcW (WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc != nullptr ? proc (hwnd, message, wParam, lParam) : 0;
}

extern "C" LRESULT SendMessageW (HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Bypasses the queue and runs the procedure at once on the calling thread, even if that is not
    // the message thread. The caller must not hold the registry lock, which send takes to find the
    // procedure.
    return StandInWindows::send (hwnd, message, wParam, lParam);
}

extern "C" LRESULT SendMessageA (HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return StandInWindows::send (hwnd, message, wParam, lParam);
}
