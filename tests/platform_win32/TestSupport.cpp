/*
 * Collects what window procedures receive in one process-wide log and hands out copies of matching
 * entries, so a test can send or post a message, turn the loop and then compare what arrived.
 * TestClass pairs a registered class with the windows made through it and undoes both in its
 * destructor. The two loop functions turn the message loop on the calling thread until a condition
 * or a deadline ends them.
 */
#include "TestSupport.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace
{
    // Held while recordingProc appends and messagesFor copies. log() takes no lock, so use it
    // directly only while no other thread records.
    std::mutex logMutex;
}

std::vector<TestSupport::Received>& TestSupport::log()
{
    static std::vector<Received> entries;
    return entries;
}

std::vector<TestSupport::Received> TestSupport::messagesFor (HWND hwnd, UINT message)
{
    std::lock_guard<std::mutex> sl (logMutex);
    std::vector<Received> result;

    for (auto& r : log())
        if (r.hwnd == hwnd && r.message == message)
            result.push_back (r);

    return result;
}

int TestSupport::countOf (HWND hwnd, UINT message)
{
    return (int) messagesFor (hwnd, message).size();
}

LRESULT CALLBACK TestSupport::recordingProc (HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_NCHITTEST)
    {
        // The lock must end before DefWindowProcW: on WM_CLOSE that destroys the window, which
        // sends messages back into this procedure on the same thread, and a std::mutex cannot be
        // locked twice.
        std::lock_guard<std::mutex> sl (logMutex);
        log().push_back ({ hwnd, message, wParam, lParam, std::this_thread::get_id() });
    }

    return DefWindowProcW (hwnd, message, wParam, lParam);
}

TestSupport::TestClass::TestClass (WNDPROC proc, UINT style, HINSTANCE instanceToUse)
    : instance (instanceToUse)
{
    // Gives GlancewayTestClass1, GlancewayTestClass2 and so on, so objects alive together never
    // collide.
    static std::atomic<int> counter { 0 };
    className = L"GlancewayTestClass" + std::to_wstring (++counter);

    WNDCLASSEXW wc {};
    wc.cbSize = sizeof (wc);
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.lpszClassName = className.c_str();
    registeredAtom = RegisterClassExW (&wc);
}

TestSupport::TestClass::~TestClass()
{
    // Destroying a parent takes its children along, so later entries may be gone already. Windows
    // go before the class, since a class in use cannot be unregistered.
    for (auto hwnd : made)
        if (IsWindow (hwnd))
            DestroyWindow (hwnd);

    UnregisterClassW (className.c_str(), instance);
}

HWND TestSupport::TestClass::remember (HWND hwnd) const
{
    if (hwnd != nullptr)
        made.push_back (hwnd);

    return hwnd;
}

HWND TestSupport::TestClass::createTopLevel (int x, int y, int width, int height, bool visible) const
{
    return remember (CreateWindowExW (0, className.c_str(), L"test window", WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0),
                                      x, y, width, height, nullptr, nullptr, instance, nullptr));
}

HWND TestSupport::TestClass::createChild (HWND parent, int x, int y, int width, int height, bool visible, int id) const
{
    // For a child window the menu argument carries its id.
    return remember (CreateWindowExW (0, className.c_str(), L"", WS_CHILD | (visible ? WS_VISIBLE : 0),
                                      x, y, width, height, parent, (HMENU) (intptr_t) id, instance, nullptr));
}

bool TestSupport::runLoopUntil (const std::function<bool()>& condition, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    // The condition is tested before the clock, so one that already holds succeeds without a turn
    // of the loop.
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        Win32StandIn_RunLoopOnce (10);
    }

    return true;
}

void TestSupport::runLoopFor (int milliseconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);

    while (std::chrono::steady_clock::now() < deadline)
        Win32StandIn_RunLoopOnce (10);
}
