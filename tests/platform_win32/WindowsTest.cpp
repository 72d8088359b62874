// Window classes, windows, procedures and properties of the Win32 stand-in.

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

using namespace TestSupport;

namespace
{
    // Drives the window calls of the library and compares answers, last-error numbers and message
    // order with what Windows does. Windows mostly come from a TestClass whose procedure is
    // recordingProc or a lambda that calls it, so what a call sends lands in the shared log, where
    // countOf, messagesFor and sequenceOf find it. The fixture empties the log before a test and
    // checks afterwards that no window is left, so a test destroys its windows or lets a TestClass
    // in its body do so. The test without a display has no fixture and works in a child process.
    class WindowsTest : public ::testing::Test
    {
    protected:
        void SetUp() override   { log().clear(); }
        void TearDown() override { EXPECT_EQ (Win32StandIn_LiveWindowCount(), 0) << "a test left windows behind"; }
    };

    // The messages of interest, in the order the procedures saw them.
    std::vector<std::pair<HWND, UINT>> sequenceOf (std::initializer_list<UINT> messages)
    {
        // The log is the outer loop, so the result follows arrival order, whatever the order of
        // the wanted messages. A message listed twice would be added twice.
        std::vector<std::pair<HWND, UINT>> result;

        for (auto& r : log())
            for (auto m : messages)
                if (r.message == m)
                    result.emplace_back (r.hwnd, r.message);

        return result;
    }

    // The least that registration accepts: size, procedure and name. The null instance stands for
    // the program. Only the name's pointer is stored, so the string must outlive the description.
    // Tests start from this and change the field they are about.
    WNDCLASSEXW validClass (LPCWSTR name)
    {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof (wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = name;
        return wc;
    }
}

//==============================================================================
TEST_F (WindowsTest, RegisterClassRefusesIncompleteDescriptions)
{
    struct Case { const char* what; WNDCLASSEXW wc; };
    auto wrongSize = validClass (L"BadClassA");
    // cbSize tells the callee which layout it was given, so a size that is off by four bytes must
    // be refused.
    wrongSize.cbSize = sizeof (wrongSize) - 4;
    auto noProc = validClass (L"BadClassB");
    noProc.lpfnWndProc = nullptr;
    auto noName = validClass (nullptr);
    auto emptyName = validClass (L"");
    // MAKEINTATOM packs a 16-bit number into the pointer. Such a value can name an existing class
    // when a window is made, but a new class needs text, and the pointer must not be read as a
    // string.
    auto atomName = validClass (MAKEINTATOM (0xc123));

    for (auto& c : { Case { "wrong cbSize", wrongSize }, Case { "no procedure", noProc }, Case { "no name", noName },
                     Case { "empty name", emptyName }, Case { "atom as name", atomName } })
    {
        SetLastError (0);
        EXPECT_EQ (RegisterClassExW (&c.wc), 0) << c.what;
        EXPECT_EQ (GetLastError(), (DWORD) ERROR_INVALID_PARAMETER) << c.what;
    }

    SetLastError (0);
    EXPECT_EQ (RegisterClassExW (nullptr), 0);
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_INVALID_PARAMETER);
    // Shows that no refused description was half registered. It counts the whole process, so
    // earlier tests must have unregistered their classes.
    EXPECT_EQ (Win32StandIn_RegisteredClassCount(), 0);
}

TEST_F (WindowsTest, ClassNamesAreUniquePerInstanceWithoutRegardToCase)
{
    auto wc = validClass (L"Glanceway Duplicate");
    auto atom = RegisterClassExW (&wc);
    ASSERT_NE (atom, 0);
    // Atoms made from strings lie in the range 0xC000 to 0xFFFF.
    EXPECT_GE (atom, 0xc000);

    auto upper = validClass (L"GLANCEWAY DUPLICATE");
    SetLastError (0);
    EXPECT_EQ (RegisterClassExW (&upper), 0);
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_CLASS_ALREADY_EXISTS);

    // A null instance and the program's handle are the same instance.
    auto program = validClass (L"glanceway duplicate");
    program.hInstance = GetModuleHandleW (nullptr);
    EXPECT_EQ (RegisterClassExW (&program), 0);
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_CLASS_ALREADY_EXISTS);

    // Another module may use the same name for a class of its own.
    auto otherModule = validClass (L"Glanceway Duplicate");
    // Just a number that differs from the program's handle; no module stands behind it.
    otherModule.hInstance = (HINSTANCE) 0x1234;
    auto otherAtom = RegisterClassExW (&otherModule);
    EXPECT_NE (otherAtom, 0);
    EXPECT_NE (otherAtom, atom);
    EXPECT_EQ (Win32StandIn_RegisteredClassCount(), 2);

    // The lower-case name finds the class registered in mixed case. Each call names its instance,
    // so two calls are needed to bring the count from 2 to 0.
    EXPECT_TRUE (UnregisterClassW (L"glanceway duplicate", nullptr));
    EXPECT_TRUE (UnregisterClassW (L"Glanceway Duplicate", (HINSTANCE) 0x1234));
    EXPECT_EQ (Win32StandIn_RegisteredClassCount(), 0);
}

TEST_F (WindowsTest, WindowsAreMadeByClassNameOrAtomOnlyForTheirInstance)
{
    // Both classes belong to made-up modules, neither of them the program, so the lookups below
    // with a null instance differ only in CS_GLOBALCLASS.
    TestClass local (recordingProc, 0, (HINSTANCE) 0x5000);
    TestClass global (recordingProc, CS_GLOBALCLASS, (HINSTANCE) 0x6000);

    // The atom takes the place of the name, and the instance still has to match the class's own.
    auto byAtom = CreateWindowExW (0, MAKEINTATOM (local.atom()), L"", WS_OVERLAPPED, 0, 0, 50, 50,
                                   nullptr, nullptr, (HINSTANCE) 0x5000, nullptr);
    EXPECT_NE (byAtom, nullptr);

    SetLastError (0);
    EXPECT_EQ (CreateWindowExW (0, local.name(), L"", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr),
               nullptr) << "a local class of another module";
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_CANNOT_FIND_WND_CLASS);

    auto fromGlobal = CreateWindowExW (0, global.name(), L"", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE (fromGlobal, nullptr) << "CS_GLOBALCLASS serves every module";

    SetLastError (0);
    EXPECT_EQ (CreateWindowExW (0, L"No Such Class", L"", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_CANNOT_FIND_WND_CLASS);

    // These were made directly and not through the TestClass objects, which therefore do not know
    // them. Left alive, they would keep the destructors from unregistering the classes.
    DestroyWindow (byAtom);
    DestroyWindow (fromGlobal);
}

TEST_F (WindowsTest, UnregisteringAClassInUseFailsUntilItsWindowsAreGone)
{
    // Registered by hand, since the answers of UnregisterClassW are what is tested here and
    // TestClass drops them.
    auto wc = validClass (L"Glanceway In Use");
    wc.lpfnWndProc = recordingProc;
    ASSERT_NE (RegisterClassExW (&wc), 0);
    auto hwnd = CreateWindowExW (0, L"Glanceway In Use", L"", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE (hwnd, nullptr);

    SetLastError (0);
    EXPECT_FALSE (UnregisterClassW (L"Glanceway In Use", nullptr));
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_CLASS_HAS_WINDOWS);

    DestroyWindow (hwnd);
    EXPECT_TRUE (UnregisterClassW (L"Glanceway In Use", nullptr));

    // A class that is gone gives another number than a class in use, so a caller can tell "not
    // yet" from "already done".
    SetLastError (0);
    EXPECT_FALSE (UnregisterClassW (L"Glanceway In Use", nullptr));
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_CLASS_DOES_NOT_EXIST);
}

//==============================================================================
TEST_F (WindowsTest, CreationSendsWmCreateWithTheCreationData)
{
    // Only a lambda without captures converts to a WNDPROC, so what it shares with the test has to
    // be static. Statics outlive the test, hence the separate reset of the counter for repeated
    // runs in one process.
    static CREATESTRUCTW seen {};
    static int creates = 0;
    creates = 0;

    TestClass cls ([] (HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT
    {
        if (m == WM_CREATE)
        {
            ++creates;
            // lParam points to a structure that is good only during the message, so it is copied
            // for the checks after creation.
            seen = *(const CREATESTRUCTW*) l;
            EXPECT_TRUE (IsWindow (h)) << "the window exists while it is being created";
        }

        return recordingProc (h, m, w, l);
    });

    int payload = 7;
    auto parent = cls.createTopLevel();
    // For a WS_CHILD window the menu argument is the child id, which is why 42 comes back both as
    // hMenu and through GWLP_ID. The payload pointer must arrive unchanged.
    auto hwnd = CreateWindowExW (WS_EX_NOPARENTNOTIFY, cls.name(), L"named", WS_CHILD, 5, 6, 70, 80,
                                 parent, (HMENU) 42, nullptr, &payload);
    ASSERT_NE (hwnd, nullptr);
    // One for the parent and one for the child. The child came last, so seen describes the child.
    EXPECT_EQ (creates, 2);
    EXPECT_EQ (seen.lpCreateParams, &payload);
    EXPECT_EQ (seen.hwndParent, parent);
    EXPECT_EQ (seen.hMenu, (HMENU) 42);
    EXPECT_EQ (seen.x, 5);
    EXPECT_EQ (seen.y, 6);
    EXPECT_EQ (seen.cx, 70);
    EXPECT_EQ (seen.cy, 80);
    EXPECT_EQ ((DWORD) seen.style, (DWORD) WS_CHILD);
    EXPECT_EQ (seen.dwExStyle, (DWORD) WS_EX_NOPARENTNOTIFY);
    EXPECT_EQ (std::wstring (seen.lpszName), L"named");
    EXPECT_EQ (GetWindowLongPtrW (hwnd, GWLP_ID), 42);
    EXPECT_EQ (GetParent (hwnd), parent);

    // The child was made directly, but it goes with its parent and needs no call of its own.
    DestroyWindow (parent);
    EXPECT_FALSE (IsWindow (hwnd));
}

TEST_F (WindowsTest, AWindowThatRefusesCreationIsDestroyedAgain)
{
    // Records every message, then answers WM_CREATE with -1, which tells CreateWindowExW to give
    // up.
    TestClass cls ([] (HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT
    {
        recordingProc (h, m, w, l);
        return m == WM_CREATE ? -1 : DefWindowProcW (h, m, w, l);
    });

    EXPECT_EQ (cls.createTopLevel(), nullptr);
    EXPECT_EQ (Win32StandIn_LiveWindowCount(), 0);

    // Creation returned null, so there is no handle to filter by and the whole log is searched.
    // The size is asserted first because the next lines index into the result.
    auto sequence = sequenceOf ({ WM_CREATE, WM_DESTROY, WM_NCDESTROY });
    ASSERT_EQ (sequence.size(), 3u);
    EXPECT_EQ (sequence[1].second, (UINT) WM_DESTROY);
    EXPECT_EQ (sequence[2].second, (UINT) WM_NCDESTROY);
}

TEST_F (WindowsTest, ChildWindowsNeedAParentThatExists)
{
    TestClass cls;

    SetLastError (0);
    // A child without any parent and a child with an invalid parent fail with different numbers.
    EXPECT_EQ (cls.createChild (nullptr, 0, 0, 10, 10), nullptr);
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_TLW_WITH_WSCHILD);

    // Neither ours nor any X window.
    SetLastError (0);
    EXPECT_EQ (cls.createChild ((HWND) 0x7ffffff0, 0, 0, 10, 10), nullptr);
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_INVALID_WINDOW_HANDLE);

    // An owner must be one of the process's windows.
    SetLastError (0);
    // With WS_POPUP in place of WS_CHILD the same argument names an owner and not a parent.
    EXPECT_EQ (CreateWindowExW (0, cls.name(), L"", WS_POPUP, 0, 0, 10, 10, (HWND) 0x7ffffff0, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_INVALID_WINDOW_HANDLE);
}

//==============================================================================
TEST_F (WindowsTest, DestroyingAWindowTakesItsOwnedWindowsAndChildrenInWindowsOrder)
{
    // Shared with the procedure below, which cannot capture. The flag starts false, so it also
    // fails the test if WM_DESTROY never reaches the parent.
    static HWND parentDuringDestroy = nullptr;
    static bool childrenAliveAtParentDestroy = false;
    static std::vector<HWND> children;

    TestClass cls ([] (HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT
    {
        if (m == WM_DESTROY && h == parentDuringDestroy)
        {
            // Starts from true and turns false for good at the first window that is gone.
            childrenAliveAtParentDestroy = true;

            for (auto c : children)
                childrenAliveAtParentDestroy = childrenAliveAtParentDestroy && IsWindow (c);
        }

        return recordingProc (h, m, w, l);
    });

    auto parent = cls.createTopLevel();
    auto first = cls.createChild (parent, 0, 0, 50, 50);
    auto grandchild = cls.createChild (first, 0, 0, 20, 20);
    auto second = cls.createChild (parent, 60, 0, 50, 50);
    // WS_POPUP makes parent the owner of this window, so it is not among the children but still
    // has to go with it.
    auto owned = CreateWindowExW (0, cls.name(), L"", WS_POPUP, 0, 0, 30, 30, parent, nullptr, nullptr, nullptr);
    ASSERT_TRUE (parent && first && grandchild && second && owned);
    // Set so that the check after destruction can show that the property went with its window.
    ASSERT_TRUE (SetPropA (first, "Data", (HANDLE) 1));
    EXPECT_EQ (Win32StandIn_LiveWindowCount(), 5);

    parentDuringDestroy = parent;
    children = { first, grandchild, second };
    // Drops the creation messages; from here on the log holds only what DestroyWindow causes.
    log().clear();
    EXPECT_TRUE (DestroyWindow (parent));

    // Owned windows go first, completely; then WM_DESTROY from the parent down, WM_NCDESTROY
    // from the children up, as Windows orders them.
    std::vector<std::pair<HWND, UINT>> expected {
        { owned, WM_DESTROY }, { owned, WM_NCDESTROY },
        { parent, WM_DESTROY }, { first, WM_DESTROY }, { grandchild, WM_DESTROY }, { second, WM_DESTROY },
        { grandchild, WM_NCDESTROY }, { first, WM_NCDESTROY }, { second, WM_NCDESTROY }, { parent, WM_NCDESTROY } };
    EXPECT_EQ (sequenceOf ({ WM_DESTROY, WM_NCDESTROY }), expected);
    EXPECT_TRUE (childrenAliveAtParentDestroy) << "WM_DESTROY comes while the children still exist";

    for (auto h : { parent, first, grandchild, second, owned })
        EXPECT_FALSE (IsWindow (h));

    EXPECT_EQ (GetPropA (first, "Data"), nullptr);
    EXPECT_EQ (Win32StandIn_LiveWindowCount(), 0);

    SetLastError (0);
    EXPECT_FALSE (DestroyWindow (parent));
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F (WindowsTest, DestroyWindowInsideWmDestroyIsHarmless)
{
    // Calls DestroyWindow for the window that is just being destroyed. The inner call has to
    // succeed without sending WM_DESTROY again, or the two would call each other without end.
    TestClass cls ([] (HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT
    {
        if (m == WM_DESTROY)
            EXPECT_TRUE (DestroyWindow (h));

        return recordingProc (h, m, w, l);
    });

    auto hwnd = cls.createTopLevel();
    DestroyWindow (hwnd);
    // Recorded after the inner call returns, so a second round would show up as a count of 2.
    EXPECT_EQ (countOf (hwnd, WM_DESTROY), 1);
    EXPECT_EQ (countOf (hwnd, WM_NCDESTROY), 1);
}

//==============================================================================
namespace Subclass
{
    // A window procedure gets no context argument, so the saved procedure and the counters live at
    // namespace scope. The test resets the counters, as they outlast it.
    WNDPROC original = nullptr;
    int kept = 0, passedOn = 0;

    // Answers WM_APP + 1 itself and lets the original procedure see everything else.
    LRESULT CALLBACK proc (HWND h, UINT m, WPARAM w, LPARAM l)
    {
        if (m == WM_APP + 1)
        {
            // Returns without calling the original, so this message never reaches the log.
            ++kept;
            return 1234;
        }

        if (m == WM_APP + 2)
            ++passedOn;

        // Adds 1 to the original's answer for WM_APP + 2. recordingProc answers 0, so the sender
        // sees 0 + 1 = 1, which proves that the answer came back through this procedure.
        return CallWindowProcA (original, h, m, w, l) + (m == WM_APP + 2 ? 1 : 0);
    }
}

TEST_F (WindowsTest, SubclassingRoundTripChainsToTheSavedProcedure)
{
    TestClass cls;
    auto hwnd = cls.createTopLevel();
    // The counts below are exact, so they must start from zero even when the test is repeated.
    Subclass::kept = Subclass::passedOn = 0;

    EXPECT_EQ ((WNDPROC) GetWindowLongPtrA (hwnd, GWLP_WNDPROC), (WNDPROC) recordingProc);

    // The returned procedure has to be kept: proc needs it to pass messages on, and it is what
    // gets restored later.
    Subclass::original = (WNDPROC) SetWindowLongPtrA (hwnd, GWLP_WNDPROC, (LONG_PTR) Subclass::proc);
    EXPECT_EQ (Subclass::original, (WNDPROC) recordingProc) << "SetWindowLongPtr answers the previous procedure";
    EXPECT_EQ ((WNDPROC) GetWindowLongPtrA (hwnd, GWLP_WNDPROC), (WNDPROC) Subclass::proc);

    log().clear();
    EXPECT_EQ (SendMessageA (hwnd, WM_APP + 1, 1, 2), 1234);
    EXPECT_EQ (SendMessageA (hwnd, WM_APP + 2, 3, 4), 1) << "the original's answer, passed through the subclass";
    EXPECT_EQ (countOf (hwnd, WM_APP + 1), 0) << "the subclass kept this one";
    // Asserted and not just expected, because the next lines read element 0.
    ASSERT_EQ (countOf (hwnd, WM_APP + 2), 1);
    EXPECT_EQ (messagesFor (hwnd, WM_APP + 2)[0].wParam, 3u);
    EXPECT_EQ (messagesFor (hwnd, WM_APP + 2)[0].lParam, 4);
    EXPECT_EQ (Subclass::kept, 1);
    EXPECT_EQ (Subclass::passedOn, 1);

    // Posted messages and the loop's own messages go through the current procedure as well.
    PostMessageW (hwnd, WM_APP + 1, 0, 0);
    InvalidateRect (hwnd, nullptr, FALSE);
    // The posted message raises kept from 1 to 2, and WM_PAINT reaches the log only because proc
    // passes it on. Both arrive through the loop, so the test waits for them with a time limit.
    ASSERT_TRUE (runLoopUntil ([hwnd] { return Subclass::kept == 2 && countOf (hwnd, WM_PAINT) >= 1; }));

    EXPECT_EQ ((WNDPROC) SetWindowLongPtrA (hwnd, GWLP_WNDPROC, (LONG_PTR) Subclass::original), (WNDPROC) Subclass::proc);
    log().clear();
    // The answer is now 0 and no longer 1234, and kept stays at 2: proc is out of the chain.
    EXPECT_EQ (SendMessageA (hwnd, WM_APP + 1, 0, 0), 0);
    EXPECT_EQ (countOf (hwnd, WM_APP + 1), 1) << "back to the original procedure";
    EXPECT_EQ (Subclass::kept, 2);

    DestroyWindow (hwnd);
}

TEST_F (WindowsTest, WindowLongsKeepTheirValuesAndRefuseUnknownIndexes)
{
    TestClass cls;
    auto parent = cls.createTopLevel();
    auto child = cls.createChild (parent, 0, 0, 10, 10, true, 17);

    EXPECT_EQ (GetWindowLongPtrW (child, GWLP_ID), 17);
    EXPECT_EQ (GetWindowLongPtrW (child, GWLP_USERDATA), 0);
    // Each set answers the value it replaces: first 0, then 0x1234, leaving 0x5678.
    EXPECT_EQ (SetWindowLongPtrW (child, GWLP_USERDATA, 0x1234), 0);
    EXPECT_EQ (SetWindowLongPtrW (child, GWLP_USERDATA, 0x5678), 0x1234);
    EXPECT_EQ (GetWindowLongPtrA (child, GWLP_USERDATA), 0x5678) << "A and W forms see the same data";
    // The class was registered with a null instance, yet the window reports the program's real
    // handle.
    EXPECT_EQ ((HINSTANCE) GetWindowLongPtrW (child, GWLP_HINSTANCE), (HINSTANCE) GetModuleHandleW (nullptr));

    SetLastError (0);
    // Zero is also a proper value, as for the user data above, so only the last error tells a
    // failure from a stored zero.
    EXPECT_EQ (GetWindowLongPtrW (child, 12345), 0);
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_INVALID_INDEX);
    SetLastError (0);
    EXPECT_EQ (SetWindowLongPtrW (child, 12345, 1), 0);
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_INVALID_INDEX);

    // Takes the child along, so the calls below work on a handle that was valid a moment ago.
    DestroyWindow (parent);
    SetLastError (0);
    EXPECT_EQ (GetWindowLongPtrW (child, GWLP_USERDATA), 0);
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ (SetWindowLongPtrW (child, GWLP_WNDPROC, 0), 0);
}

//==============================================================================
TEST_F (WindowsTest, PropertiesAreKeptPerWindowUnderCaseInsensitiveNames)
{
    TestClass cls;
    auto a = cls.createTopLevel();
    auto b = cls.createTopLevel();
    // Only the addresses matter, as two values that can be told apart. A property stores the
    // pointer and does not own what it points to.
    int panel = 0, other = 0;

    EXPECT_EQ (GetPropA (a, "QKAEPanelPtr"), nullptr);
    EXPECT_TRUE (SetPropA (a, "QKAEPanelPtr", &panel));
    EXPECT_TRUE (SetPropA (b, "QKAEPanelPtr", &other));
    EXPECT_EQ (GetPropA (a, "QKAEPanelPtr"), &panel);
    EXPECT_EQ (GetPropA (a, "qkaepanelptr"), &panel);
    EXPECT_EQ (GetPropA (b, "QKAEPanelPtr"), &other);

    // Another spelling must replace the value and not add a second property; the single
    // RemovePropA below then leaves nothing under the name.
    EXPECT_TRUE (SetPropA (a, "QKAEPANELPTR", &other)) << "the same property, replaced";
    EXPECT_EQ (GetPropA (a, "QKAEPanelPtr"), &other);

    EXPECT_EQ (RemovePropA (a, "QKAEPanelPtr"), &other);
    EXPECT_EQ (GetPropA (a, "QKAEPanelPtr"), nullptr);
    EXPECT_EQ (RemovePropA (a, "QKAEPanelPtr"), nullptr);
    EXPECT_EQ (GetPropA (b, "QKAEPanelPtr"), &other) << "the other window keeps its own";

    SetLastError (0);
    EXPECT_FALSE (SetPropA ((HWND) 0x7ffffff0, "QKAEPanelPtr", &panel));
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE (SetPropA (a, nullptr, &panel));

    // Window b still has its property at this point; the last check shows that it does not outlive
    // the window.
    DestroyWindow (a);
    DestroyWindow (b);
    EXPECT_EQ (GetPropA (b, "QKAEPanelPtr"), nullptr);
}

//==============================================================================
TEST_F (WindowsTest, DefWindowProcClosesOnWmCloseAndAnswersZeroOtherwise)
{
    TestClass cls;
    auto hwnd = cls.createTopLevel();

    EXPECT_EQ (DefWindowProcA (hwnd, WM_APP, 1, 2), 0);
    // The exception to the zero answer: a point counts as inside the client area.
    EXPECT_EQ (DefWindowProcA (hwnd, WM_NCHITTEST, 0, 0), HTCLIENT);
    // A null procedure is accepted and gives the default answer.
    EXPECT_EQ (CallWindowProcA (nullptr, hwnd, WM_APP, 0, 0), 0);
    EXPECT_TRUE (IsWindow (hwnd));

    // Sending is synchronous. recordingProc passes WM_CLOSE to DefWindowProcW, which destroys the
    // window, so the handle is dead when the call returns.
    EXPECT_EQ (SendMessageW (hwnd, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE (IsWindow (hwnd));
    // The log keeps its entries after the window is gone.
    EXPECT_EQ (countOf (hwnd, WM_NCDESTROY), 1);

    SetLastError (0);
    EXPECT_EQ (SendMessageW (hwnd, WM_APP, 0, 0), 0);
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F (WindowsTest, GetParentAnswersParentsOfChildrenAndOwnersOfPopups)
{
    TestClass cls;
    auto top = cls.createTopLevel();
    auto child = cls.createChild (top, 0, 0, 10, 10);
    // Both windows get top as their owner and differ only in style. GetParent reports the owner of
    // the popup but answers null for the overlapped one, although that is owned too, as its end
    // together with top shows.
    auto popup = CreateWindowExW (0, cls.name(), L"", WS_POPUP, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    auto ownedOverlapped = CreateWindowExW (0, cls.name(), L"", WS_OVERLAPPED, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);

    EXPECT_EQ (GetParent (top), nullptr);
    EXPECT_EQ (GetParent (child), top);
    EXPECT_EQ (GetParent (popup), top);
    EXPECT_EQ (GetParent (ownedOverlapped), nullptr);

    DestroyWindow (top);
    EXPECT_FALSE (IsWindow (popup)) << "owned windows go with their owner";
    EXPECT_FALSE (IsWindow (ownedOverlapped));
}

//==============================================================================
TEST_F (WindowsTest, ShowWindowAnswersThePreviousStateAndVisibilityFollowsTheParents)
{
    TestClass cls;
    // Made hidden, while the child below has the visible style from the start. That separates a
    // window's own state from what can be seen.
    auto top = cls.createTopLevel (20, 20, 200, 150, false);
    auto child = cls.createChild (top, 0, 0, 50, 50, true);

    EXPECT_FALSE (IsWindowVisible (top));
    EXPECT_FALSE (IsWindowVisible (child)) << "a visible child of a hidden window is not shown";
    // Sent at creation for the child's own state, although the hidden parent keeps it off the
    // screen.
    EXPECT_EQ (countOf (child, WM_SHOWWINDOW), 1);

    // The answer is the state before the call, so false means that the window was hidden and not
    // that the call failed.
    EXPECT_FALSE (ShowWindow (top, SW_SHOWNA));
    EXPECT_TRUE (IsWindowVisible (top));
    EXPECT_TRUE (IsWindowVisible (child));
    EXPECT_TRUE (ShowWindow (top, SW_SHOW));
    EXPECT_EQ (countOf (top, WM_SHOWWINDOW), 1) << "no message when nothing changes";

    EXPECT_TRUE (ShowWindow (child, SW_HIDE));
    EXPECT_FALSE (IsWindowVisible (child));
    auto shows = messagesFor (child, WM_SHOWWINDOW);
    // One from creation and one from hiding. Showing the parent in between sent the child nothing,
    // since its own state did not change.
    ASSERT_EQ (shows.size(), 2u);
    EXPECT_EQ (shows[1].wParam, (WPARAM) FALSE);

    DestroyWindow (top);
}

TEST_F (WindowsTest, SetWindowPosMovesAndSizesAndSendsWmMoveAndWmSize)
{
    TestClass cls;
    auto top = cls.createTopLevel (100, 120, 300, 200);
    auto child = cls.createChild (top, 0, 0, 0, 0, false);

    RECT client {};
    EXPECT_TRUE (GetClientRect (top, &client));
    // The client area is as large as the size asked for, so no frame is taken off even for
    // WS_OVERLAPPEDWINDOW.
    EXPECT_EQ (client.right, 300);
    EXPECT_EQ (client.bottom, 200);

    // Drops the messages from creation, so that the counts below belong to SetWindowPos alone.
    log().clear();
    EXPECT_TRUE (SetWindowPos (child, nullptr, 10, 20, 120, 90, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER));
    ASSERT_EQ (countOf (child, WM_SIZE), 1);
    // WM_SIZE packs the width into the low word and the height into the high word: 120 and 90 give
    // 0x005A0078. WM_MOVE packs x and y in the same way.
    EXPECT_EQ (LOWORD (messagesFor (child, WM_SIZE)[0].lParam), 120);
    EXPECT_EQ (HIWORD (messagesFor (child, WM_SIZE)[0].lParam), 90);
    ASSERT_EQ (countOf (child, WM_MOVE), 1);
    EXPECT_EQ (LOWORD (messagesFor (child, WM_MOVE)[0].lParam), 10);
    EXPECT_EQ (HIWORD (messagesFor (child, WM_MOVE)[0].lParam), 20);

    EXPECT_TRUE (GetClientRect (child, &client));
    EXPECT_EQ (client.left, 0);
    EXPECT_EQ (client.right, 120);
    EXPECT_EQ (client.bottom, 90);

    // The same rectangle again changes nothing and sends nothing.
    EXPECT_TRUE (SetWindowPos (child, nullptr, 10, 20, 120, 90, SWP_NOZORDER));
    EXPECT_EQ (countOf (child, WM_SIZE), 1);

    // Only the size, keeping the position.
    EXPECT_TRUE (SetWindowPos (child, nullptr, 999, 999, 60, 30, SWP_NOMOVE | SWP_NOZORDER));
    // The count stays at 1 because SWP_NOMOVE makes the call ignore the 999s; the screen position
    // below confirms it.
    EXPECT_EQ (countOf (child, WM_MOVE), 1);

    RECT onScreen {};
    EXPECT_TRUE (GetWindowRect (child, &onScreen));
    // 100 + 10 = 110 across and 120 + 20 = 140 down.
    EXPECT_EQ (onScreen.left, 110) << "screen coordinates: the top-level window's position plus the child's";
    EXPECT_EQ (onScreen.top, 140);
    EXPECT_EQ (onScreen.right - onScreen.left, 60);
    EXPECT_EQ (onScreen.bottom - onScreen.top, 30);

    EXPECT_TRUE (MoveWindow (child, 1, 2, 3, 4, FALSE));
    EXPECT_TRUE (GetWindowRect (child, &onScreen));
    // The parent's 100 plus the new x of 1.
    EXPECT_EQ (onScreen.left, 101);

    SetLastError (0);
    EXPECT_FALSE (GetClientRect ((HWND) 0x7ffffff0, &client));
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE (SetWindowPos ((HWND) 0x7ffffff0, nullptr, 0, 0, 1, 1, 0));

    DestroyWindow (top);
}

TEST_F (WindowsTest, AnEmptyWindowStaysUnmappedUntilItHasASize)
{
    // The video window is made 0 x 0 and hidden, then placed and shown; X cannot show an empty
    // window, so it must stay unmapped while it is "visible" but empty.
    Display* observer = XOpenDisplay (nullptr);
    // A second connection asks the X server itself, so the test does not rely on what the library
    // believes about its windows.
    ASSERT_NE (observer, nullptr);

    // An HWND has the value of the X window id, so it can be cast. IsViewable needs all ancestors
    // mapped as well, which is why the top-level window is made visible.
    auto mapState = [observer] (HWND h)
    {
        XWindowAttributes a {};
        XGetWindowAttributes (observer, (Window) h, &a);
        return a.map_state;
    };

    TestClass cls;
    auto top = cls.createTopLevel();
    auto child = cls.createChild (top, 0, 0, 0, 0, false);

    ShowWindow (child, SW_SHOWNA);
    EXPECT_TRUE (IsWindowVisible (child));
    // Win32 calls the window visible while X has it unmapped; the two differ only as long as it is
    // empty.
    EXPECT_EQ (mapState (child), IsUnmapped);

    SetWindowPos (child, nullptr, 5, 5, 40, 30, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ (mapState (child), IsViewable);

    // A single zero side is enough: 0 x 30 has to be unmapped again.
    SetWindowPos (child, nullptr, 0, 0, 0, 30, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ (mapState (child), IsUnmapped);

    // Hidden first and sized second, so that gaining a size alone must not map the window. Mapping
    // takes both the visible state and a non-empty size.
    ShowWindow (child, SW_HIDE);
    SetWindowPos (child, nullptr, 0, 0, 40, 30, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ (mapState (child), IsUnmapped) << "hidden stays hidden";

    DestroyWindow (top);
    XCloseDisplay (observer);
}

TEST_F (WindowsTest, GetDcAnswersATokenThatReleaseDcBalances)
{
    TestClass cls;
    auto hwnd = cls.createTopLevel();
    auto dc = GetDC (hwnd);
    EXPECT_NE (dc, nullptr);
    // ReleaseDC answers 1 when the context was released, and it is given the same window that
    // GetDC was asked for.
    EXPECT_EQ (ReleaseDC (hwnd, dc), 1);

    DestroyWindow (hwnd);
    SetLastError (0);
    EXPECT_EQ (GetDC (hwnd), nullptr);
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_INVALID_WINDOW_HANDLE);
}

//==============================================================================
TEST (NoDisplayTest, WindowCreationFailsCleanlyAndTheLoopStillRuns)
{
    // In a fresh process of its own, so that no X connection was made before DISPLAY goes.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // The statement runs in a child process, where a failed expectation would not reach this test,
    // so the results are gathered in ok and handed over as the exit code. Once ok is false, &&
    // skips the remaining calls. Registering a class works without a display and only making a
    // window fails. Messages posted to no window still go through the thread's queue, and after
    // PostQuitMessage a turn of the loop answers false. std::exit does not run the destructor of
    // cls.
    EXPECT_EXIT (
    {
        unsetenv ("DISPLAY");
        bool ok = true;

        TestClass cls;
        ok = ok && cls.atom() != 0;
        SetLastError (0);
        ok = ok && cls.createTopLevel() == nullptr;
        ok = ok && GetLastError() == (DWORD) ERROR_ACCESS_DENIED;
        ok = ok && Win32StandIn_LiveWindowCount() == 0;
        ok = ok && GetDC (nullptr) == nullptr;

        ok = ok && Win32StandIn_RunLoopOnce (10);
        ok = ok && PostMessageW (nullptr, WM_APP, 5, 0);
        MSG msg {};
        ok = ok && PeekMessageW (&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_APP && msg.wParam == 5;

        PostQuitMessage (0);
        ok = ok && ! Win32StandIn_RunLoopOnce (10);
        std::exit (ok ? 0 : 1);
    }, ::testing::ExitedWithCode (0), "");
}
