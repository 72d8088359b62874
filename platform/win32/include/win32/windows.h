/*
    The Win32 calls that Glanceway and the stand-in host make, implemented on Linux by the shared
    library glanceway_win32 (our user32/kernel32): windows are real X11 windows, window
    procedures, properties and classes live in this library's tables, and the message loop also
    drives the event sources that a module registers (JUCE's message queue and X connection).

    On Linux an HWND *is* the X11 window id, so a window handle can be handed to anything that
    wants a native X parent (JUCE's Component::addToDesktop) without conversion.

    Wide strings are wchar_t, as in Windows code; on Linux that is UTF-32, which the library
    accepts as such.

    How the stand-in behaves where it matters:
    - A child's parent may be any X window, also one of another client (a JUCE peer); when that
      window goes, the child gets its WM_DESTROY and WM_NCDESTROY on the next loop turn.
    - DestroyWindow follows Windows' order: owned windows first, then WM_DESTROY parents before
      children, then WM_NCDESTROY children before parents; queued messages for them are dropped.
    - Window changes (SetWindowPos, ShowWindow, ...) have reached the X server when the call
      returns; WM_MOVE/WM_SIZE/WM_SHOWWINDOW are sent during the call. A resize by anyone else
      (a window manager) arrives as WM_SIZE from the loop.
    - WM_PAINT comes from the loop for windows with an update region (exposure, InvalidateRect),
      one per window and turn; handing it to a procedure validates, and DefWindowProc(WM_PAINT)
      validates again what the procedure invalidated meanwhile. Nothing is ever erased: windows
      have no X background and the class brush is not painted.
    - A procedure that answers WM_NCHITTEST with HTTRANSPARENT (asked when the procedure or the
      user data change) gets no mouse input: clicks go to its parent.
    - A and W calls are the same calls; messages are not converted between them.
    - X errors are recorded, never fatal, on every X connection of the process (the handler is
      installed when the library loads).
*/
#pragma once

#include <stdint.h>
#include <stddef.h>
#include <wchar.h>

#if defined(__GNUC__)
 #define GLANCEWAY_WIN32_API __attribute__((visibility("default")))
#else
 #define GLANCEWAY_WIN32_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

//==============================================================================
typedef struct HWND__*      HWND;
typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE           HMODULE;
typedef void*               HANDLE;
typedef void*               HBRUSH;
typedef void*               HICON;
typedef void*               HCURSOR;
typedef void*               HMENU;
typedef void*               HDC;
typedef void*               LPVOID;
typedef int                 BOOL;
typedef unsigned int        UINT;
typedef uint32_t            DWORD;
typedef uint16_t            WORD;
typedef uint16_t            ATOM;
typedef int32_t             LONG;
typedef intptr_t            LONG_PTR;
typedef uintptr_t           ULONG_PTR;
typedef uintptr_t           WPARAM;
typedef intptr_t            LPARAM;
typedef intptr_t            LRESULT;
typedef int32_t             HRESULT;
typedef char                CHAR;
typedef wchar_t             WCHAR;
typedef const char*         LPCSTR;
typedef const wchar_t*      LPCWSTR;
typedef wchar_t*            LPWSTR;
typedef intptr_t (*FARPROC) (void);

#define WINAPI
#define CALLBACK
#define TRUE  1
#define FALSE 0

typedef LRESULT (CALLBACK* WNDPROC) (HWND, UINT, WPARAM, LPARAM);

typedef struct tagRECT  { LONG left, top, right, bottom; } RECT, *LPRECT;
typedef struct tagPOINT { LONG x, y; } POINT;

typedef struct tagMSG
{
    HWND   hwnd;
    UINT   message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD  time;
    POINT  pt;
} MSG, *LPMSG;

typedef struct tagWNDCLASSEXW
{
    UINT      cbSize;
    UINT      style;
    WNDPROC   lpfnWndProc;
    int       cbClsExtra;
    int       cbWndExtra;
    HINSTANCE hInstance;
    HICON     hIcon;
    HCURSOR   hCursor;
    HBRUSH    hbrBackground;
    LPCWSTR   lpszMenuName;
    LPCWSTR   lpszClassName;
    HICON     hIconSm;
} WNDCLASSEXW;

// What WM_CREATE carries in its lParam.
typedef struct tagCREATESTRUCTW
{
    LPVOID    lpCreateParams;
    HINSTANCE hInstance;
    HMENU     hMenu;
    HWND      hwndParent;
    int       cy;
    int       cx;
    int       y;
    int       x;
    LONG      style;
    LPCWSTR   lpszName;
    LPCWSTR   lpszClass;
    DWORD     dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;

//==============================================================================
// Messages
#define WM_NULL          0x0000
#define WM_CREATE        0x0001
#define WM_DESTROY       0x0002
#define WM_MOVE          0x0003
#define WM_SIZE          0x0005
#define WM_SETFOCUS      0x0007
#define WM_KILLFOCUS     0x0008
#define WM_PAINT         0x000F
#define WM_CLOSE         0x0010
#define WM_QUIT          0x0012
#define WM_ERASEBKGND    0x0014
#define WM_SHOWWINDOW    0x0018
#define WM_DISPLAYCHANGE 0x007E
#define WM_NCHITTEST     0x0084
#define WM_NCDESTROY     0x0082
#define WM_KEYDOWN       0x0100
#define WM_KEYUP         0x0101
#define WM_CHAR          0x0102
#define WM_COMMAND       0x0111
#define WM_TIMER         0x0113
#define WM_MOUSEMOVE     0x0200
#define WM_LBUTTONDOWN   0x0201
#define WM_LBUTTONUP     0x0202
#define WM_RBUTTONDOWN   0x0204
#define WM_RBUTTONUP     0x0205
#define WM_MBUTTONDOWN   0x0207
#define WM_MBUTTONUP     0x0208
#define WM_MOUSEWHEEL    0x020A
#define WM_SIZING        0x0214
#define WM_USER          0x0400
#define WM_APP           0x8000

// WM_NCHITTEST answers: HTTRANSPARENT lets the mouse through to the window beneath (the parent).
#define HTTRANSPARENT (-1)
#define HTNOWHERE     0
#define HTCLIENT      1

// WM_SIZE wParam
#define SIZE_RESTORED 0

// Mouse message wParam: buttons and modifiers held
#define MK_LBUTTON  0x0001
#define MK_RBUTTON  0x0002
#define MK_SHIFT    0x0004
#define MK_CONTROL  0x0008
#define MK_MBUTTON  0x0010
#define WHEEL_DELTA 120

// Virtual-key codes (WM_KEYDOWN/WM_KEYUP wParam); letters and digits are their upper-case ASCII.
#define VK_BACK     0x08
#define VK_TAB      0x09
#define VK_RETURN   0x0D
#define VK_SHIFT    0x10
#define VK_CONTROL  0x11
#define VK_MENU     0x12
#define VK_PAUSE    0x13
#define VK_CAPITAL  0x14
#define VK_ESCAPE   0x1B
#define VK_SPACE    0x20
#define VK_PRIOR    0x21
#define VK_NEXT     0x22
#define VK_END      0x23
#define VK_HOME     0x24
#define VK_LEFT     0x25
#define VK_UP       0x26
#define VK_RIGHT    0x27
#define VK_DOWN     0x28
#define VK_INSERT   0x2D
#define VK_DELETE   0x2E
#define VK_NUMPAD0  0x60
#define VK_F1       0x70

#define PM_NOREMOVE 0x0000
#define PM_REMOVE   0x0001

// GetWindowLongPtr / SetWindowLongPtr
#define GWLP_WNDPROC   (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_ID        (-12)
#define GWLP_USERDATA  (-21)

// Window styles
#define WS_OVERLAPPED       0x00000000L
#define WS_CHILD            0x40000000L
#define WS_VISIBLE          0x10000000L
#define WS_DISABLED         0x08000000L
#define WS_CLIPSIBLINGS     0x04000000L
#define WS_CLIPCHILDREN     0x02000000L
#define WS_CAPTION          0x00C00000L
#define WS_SYSMENU          0x00080000L
#define WS_THICKFRAME       0x00040000L
#define WS_OVERLAPPEDWINDOW 0x00CF0000L
#define WS_POPUP            0x80000000L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define CW_USEDEFAULT       ((int) 0x80000000)

// ShowWindow
#define SW_HIDE           0
#define SW_SHOWNORMAL     1
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW           5
#define SW_SHOWNA         8

// SetWindowPos
#define SWP_NOSIZE         0x0001
#define SWP_NOMOVE         0x0002
#define SWP_NOZORDER       0x0004
#define SWP_NOREDRAW       0x0008
#define SWP_NOACTIVATE     0x0010
#define SWP_SHOWWINDOW     0x0040
#define SWP_HIDEWINDOW     0x0080
#define SWP_NOOWNERZORDER  0x0200
#define HWND_TOP    ((HWND) 0)
#define HWND_BOTTOM ((HWND) 1)

// Class styles
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_OWNDC   0x0020
#define CS_GLOBALCLASS 0x4000

// Errors (GetLastError)
#define ERROR_SUCCESS              0L
#define ERROR_FILE_NOT_FOUND       2L
#define ERROR_PATH_NOT_FOUND       3L
#define ERROR_ACCESS_DENIED        5L
#define ERROR_INVALID_HANDLE       6L
#define ERROR_NOT_ENOUGH_MEMORY    8L
#define ERROR_BAD_FORMAT           11L
#define ERROR_INVALID_PARAMETER    87L
#define ERROR_MOD_NOT_FOUND        126L
#define ERROR_PROC_NOT_FOUND       127L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_TLW_WITH_WSCHILD     1406L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_HAS_WINDOWS    1412L
#define ERROR_INVALID_INDEX        1413L

// File attributes
#define INVALID_FILE_ATTRIBUTES   ((DWORD) -1)
#define FILE_ATTRIBUTE_READONLY   0x00000001
#define FILE_ATTRIBUTE_DIRECTORY  0x00000010
#define FILE_ATTRIBUTE_NORMAL     0x00000080

#define MAKEINTATOM(a)      ((LPWSTR) (ULONG_PTR) (WORD) (a))
#define MAKEINTRESOURCEW(i) ((LPWSTR) (ULONG_PTR) (WORD) (i))
#define LOWORD(l) ((WORD) (((ULONG_PTR) (l)) & 0xffff))
#define HIWORD(l) ((WORD) ((((ULONG_PTR) (l)) >> 16) & 0xffff))
#define MAKELPARAM(l, h) ((LPARAM) (DWORD) (((WORD) (l)) | (((DWORD) (WORD) (h)) << 16)))

//==============================================================================
// Window classes and windows
GLANCEWAY_WIN32_API ATOM    RegisterClassExW (const WNDCLASSEXW*);
GLANCEWAY_WIN32_API BOOL    UnregisterClassW (LPCWSTR className, HINSTANCE);
GLANCEWAY_WIN32_API HWND    CreateWindowExW (DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                                             int x, int y, int width, int height, HWND parent, HMENU,
                                             HINSTANCE, LPVOID param);
GLANCEWAY_WIN32_API BOOL    DestroyWindow (HWND);
GLANCEWAY_WIN32_API BOOL    IsWindow (HWND);
GLANCEWAY_WIN32_API HWND    GetParent (HWND);
GLANCEWAY_WIN32_API BOOL    ShowWindow (HWND, int cmdShow);
GLANCEWAY_WIN32_API BOOL    IsWindowVisible (HWND);
GLANCEWAY_WIN32_API BOOL    SetWindowPos (HWND, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
GLANCEWAY_WIN32_API BOOL    MoveWindow (HWND, int x, int y, int width, int height, BOOL repaint);
GLANCEWAY_WIN32_API BOOL    GetClientRect (HWND, LPRECT);
GLANCEWAY_WIN32_API BOOL    GetWindowRect (HWND, LPRECT);
GLANCEWAY_WIN32_API BOOL    InvalidateRect (HWND, const RECT*, BOOL erase);
GLANCEWAY_WIN32_API BOOL    UpdateWindow (HWND);
GLANCEWAY_WIN32_API BOOL    SetWindowTextW (HWND, LPCWSTR);

// A window's device context. Drawing goes through X11 on the window itself (HWND is its X id), so
// the handle only has to be valid and balanced: GetDC answers a non-null token, ReleaseDC 1.
GLANCEWAY_WIN32_API HDC     GetDC (HWND);
GLANCEWAY_WIN32_API int     ReleaseDC (HWND, HDC);

GLANCEWAY_WIN32_API LONG_PTR GetWindowLongPtrA (HWND, int index);
GLANCEWAY_WIN32_API LONG_PTR SetWindowLongPtrA (HWND, int index, LONG_PTR value);
GLANCEWAY_WIN32_API LONG_PTR GetWindowLongPtrW (HWND, int index);
GLANCEWAY_WIN32_API LONG_PTR SetWindowLongPtrW (HWND, int index, LONG_PTR value);

GLANCEWAY_WIN32_API BOOL    SetPropA (HWND, LPCSTR name, HANDLE data);
GLANCEWAY_WIN32_API HANDLE  GetPropA (HWND, LPCSTR name);
GLANCEWAY_WIN32_API HANDLE  RemovePropA (HWND, LPCSTR name);

GLANCEWAY_WIN32_API LRESULT DefWindowProcA (HWND, UINT, WPARAM, LPARAM);
GLANCEWAY_WIN32_API LRESULT DefWindowProcW (HWND, UINT, WPARAM, LPARAM);
GLANCEWAY_WIN32_API LRESULT CallWindowProcA (WNDPROC, HWND, UINT, WPARAM, LPARAM);
GLANCEWAY_WIN32_API LRESULT CallWindowProcW (WNDPROC, HWND, UINT, WPARAM, LPARAM);

//==============================================================================
// Messages. SendMessage runs the window procedure at once on the calling thread; PostMessage may
// be called from any thread and is delivered on the thread that runs the message loop.
GLANCEWAY_WIN32_API LRESULT SendMessageW (HWND, UINT, WPARAM, LPARAM);
GLANCEWAY_WIN32_API LRESULT SendMessageA (HWND, UINT, WPARAM, LPARAM);
GLANCEWAY_WIN32_API BOOL    PostMessageW (HWND, UINT, WPARAM, LPARAM);
GLANCEWAY_WIN32_API BOOL    PostMessageA (HWND, UINT, WPARAM, LPARAM);
GLANCEWAY_WIN32_API BOOL    GetMessageW (LPMSG, HWND, UINT filterMin, UINT filterMax);
GLANCEWAY_WIN32_API BOOL    PeekMessageW (LPMSG, HWND, UINT filterMin, UINT filterMax, UINT removeMsg);
GLANCEWAY_WIN32_API BOOL    TranslateMessage (const MSG*);
GLANCEWAY_WIN32_API LRESULT DispatchMessageW (const MSG*);
GLANCEWAY_WIN32_API void    PostQuitMessage (int exitCode);

//==============================================================================
// Modules, errors, files
GLANCEWAY_WIN32_API HMODULE LoadLibraryW (LPCWSTR fileName);
GLANCEWAY_WIN32_API FARPROC GetProcAddress (HMODULE, LPCSTR procName);
GLANCEWAY_WIN32_API BOOL    FreeLibrary (HMODULE);
GLANCEWAY_WIN32_API HMODULE GetModuleHandleW (LPCWSTR moduleName);
GLANCEWAY_WIN32_API HMODULE GetModuleHandleA (LPCSTR moduleName);
GLANCEWAY_WIN32_API DWORD   GetLastError (void);
GLANCEWAY_WIN32_API void    SetLastError (DWORD);
GLANCEWAY_WIN32_API DWORD   GetFileAttributesW (LPCWSTR fileName);

//==============================================================================
// Linux-only: what a Windows message loop gets for free.

// An event source that the message loop serves on every turn, beside its X connection and its
// posted messages: a module that runs its own event machinery on the UI thread (JUCE) registers
// one. getFds writes up to maxFds file descriptors that should wake the loop and returns how many;
// pump is called on every turn of the loop, on the loop's thread. The same source and context
// added twice count once; a source removed during a turn (even from inside a pump) is not
// called again.
typedef struct
{
    int  (*getFds) (void* context, int* fds, int maxFds);
    void (*pump) (void* context);
} Win32StandInEventSource;

GLANCEWAY_WIN32_API void Win32StandIn_AddEventSource (const Win32StandInEventSource*, void* context);
GLANCEWAY_WIN32_API void Win32StandIn_RemoveEventSource (const Win32StandInEventSource*, void* context);

// One turn of the message loop: waits at most timeoutMs for anything to do, then dispatches the
// X events, posted messages and event sources that are ready. Returns FALSE once WM_QUIT was
// posted (the turn that meets it takes it off the queue, as GetMessageW would). The thread that
// first calls it (or GetMessageW/PeekMessageW) is the message thread. GetMessageW and
// PeekMessageW serve the event sources too while they look for messages, as Windows delivers
// sent messages inside them.
GLANCEWAY_WIN32_API BOOL Win32StandIn_RunLoopOnce (int timeoutMs);

// Counters for tests: live windows, registered classes and registered event sources.
GLANCEWAY_WIN32_API int Win32StandIn_LiveWindowCount (void);
GLANCEWAY_WIN32_API int Win32StandIn_RegisteredClassCount (void);
GLANCEWAY_WIN32_API int Win32StandIn_EventSourceCount (void);

#ifdef __cplusplus
}
#endif
