#pragma once

#include <win32/windows.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

// Helpers shared by the stand-in's tests: a log of the messages that test window procedures
// receive, a class registered for the length of a test, and loop driving with a time limit.
namespace TestSupport
{
    struct Received
    {
        HWND hwnd;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::thread::id thread;
    };

    // Every message that recordingProc saw, in order (WM_NCHITTEST left out: the library asks it
    // whenever a procedure changes).
    std::vector<Received>& log();
    std::vector<Received> messagesFor (HWND, UINT message);
    int countOf (HWND, UINT message);

    // Records, then answers as DefWindowProcW.
    LRESULT CALLBACK recordingProc (HWND, UINT, WPARAM, LPARAM);

    // A window class registered with the given procedure under a name of its own. When the
    // object goes, the windows made through it that are still there are destroyed (so that a
    // failed test leaves none for the next one) and the class is unregistered.
    class TestClass
    {
    public:
        explicit TestClass (WNDPROC proc = recordingProc, UINT style = 0, HINSTANCE instance = nullptr);
        ~TestClass();

        LPCWSTR name() const noexcept   { return className.c_str(); }
        ATOM atom() const noexcept      { return registeredAtom; }

        HWND createTopLevel (int x = 20, int y = 20, int width = 200, int height = 150, bool visible = true) const;
        HWND createChild (HWND parent, int x, int y, int width, int height, bool visible = true, int id = 0) const;

    private:
        HWND remember (HWND) const;

        std::wstring className;
        HINSTANCE instance;
        ATOM registeredAtom = 0;
        mutable std::vector<HWND> made;
    };

    // Turns the stand-in loop until the condition holds; false when it did not within timeoutMs.
    bool runLoopUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

    // Turns the loop for about this long, for checks that nothing (more) arrives.
    void runLoopFor (int milliseconds);
}
