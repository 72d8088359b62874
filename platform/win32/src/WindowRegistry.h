#pragma once

#include <win32/windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A registered window class: what RegisterClassExW was given, under its case-folded name.
struct WindowClassRecord
{
    WNDCLASSEXW info {};         // lpszClassName points at name below
    std::wstring name;           // as registered
    std::wstring foldedName;
    HINSTANCE instance = nullptr;
    ATOM atom = 0;
    int windowCount = 0;
};

// What the library knows about one window besides its X11 window.
struct WindowRecord
{
    HWND hwnd = nullptr;
    ATOM classAtom = 0;
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;              // the WS_CHILD parent; may be a window of another client
    HWND owner = nullptr;               // the owner of a top-level window
    DWORD style = 0, exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool visible = false;               // WS_VISIBLE
    bool mapped = false;                // the X window is mapped (visible and not empty)
    bool needsPaint = false;            // has a non-empty update region
    bool destroying = false;
    bool pointerInput = true;           // selects mouse events (not HTTRANSPARENT)
    unsigned long lastConfigureSerial = 0;
    uint64_t creationOrder = 0;
    std::wstring title;
    std::vector<std::pair<std::string, HANDLE>> properties;  // case-folded name -> data
};

// The tables behind the window and class calls, shared by everything in the process that uses
// Win32 (host and module), as user32's are on Windows. All access is under one mutex, which is
// never held while a window procedure runs: callers copy what they need and let go.
// Process-wide, reached through WindowRegistry::get().
class WindowRegistry
{
public:
    static WindowRegistry& get();

    WindowRegistry (const WindowRegistry&) = delete;
    WindowRegistry& operator= (const WindowRegistry&) = delete;

    std::mutex& lock() noexcept     { return mutex; }

    // Everything below expects lock() to be held.
    WindowRecord* find (HWND);
    // The window a call names, or null after setting ERROR_INVALID_WINDOW_HANDLE as the calling
    // thread's last error: how every call that needs the window answers a stale handle.
    WindowRecord* findOrSetError (HWND);
    WindowRecord& add (const WindowRecord&);
    void remove (HWND);
    std::vector<HWND> childrenOf (HWND) const;       // WS_CHILD children, oldest first
    std::vector<HWND> ownedBy (HWND) const;          // top-level windows it owns, oldest first
    std::vector<HWND> allWindows() const;
    bool isSameOrDescendant (HWND window, HWND ancestor);
    int windowCount() const noexcept { return (int) windows.size(); }

    // The class that CreateWindowExW means by name or atom and instance; null when none.
    WindowClassRecord* findClass (LPCWSTR nameOrAtom, HINSTANCE instance, bool forCreation);
    WindowClassRecord* findClassByAtom (ATOM);
    WindowClassRecord& addClass (const WNDCLASSEXW&, HINSTANCE instance);
    void removeClass (ATOM);
    int classCount() const noexcept { return (int) classes.size(); }

    static bool isAtom (LPCWSTR nameOrAtom) noexcept   { return (ULONG_PTR) nameOrAtom < 0x10000; }

private:
    WindowRegistry() = default;

    std::mutex mutex;
    std::map<HWND, WindowRecord> windows;
    std::map<ATOM, std::unique_ptr<WindowClassRecord>> classes;
    ATOM nextAtom = 0xc000;
    uint64_t nextCreationOrder = 1;
};
