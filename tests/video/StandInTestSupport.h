#pragma once

#include <directshow/DirectShowStandIn.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// Helpers for the video tests: fixture paths, driving the stand-in message loop, a plain
// window to draw into, and reading back what is on screen in a window.
namespace VideoTest
{
    std::string fixture (const std::string& name);
    /** A text made fit for a test's name: letters and digits, the rest as "_". */
    std::string nameOf (const std::string& text);
    std::wstring wideFixture (const std::string& name);
    std::string demuxFolder (const std::string& variant);

    /** Ends the test program with a message unless it is destroyed within the time given: for a
        step that, when it goes wrong, never gives the thread back. */
    class Watchdog
    {
    public:
        Watchdog (int seconds, std::string what);
        ~Watchdog();

    private:
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        std::thread thread;
    };

    /** Turns the stand-in loop until the condition holds; false when it did not in time. */
    bool runLoopUntil (const std::function<bool()>& condition, int timeoutMs = 5000);
    void runLoopFor (int milliseconds);

    /** A visible top-level window of a class of its own, whose messages are counted. */
    class PlainWindow
    {
    public:
        PlainWindow (int width = 400, int height = 300, int x = 10, int y = 10);
        ~PlainWindow();

        HWND hwnd = nullptr;
        /** How many times `message` reached the window, with the last lParam seen. */
        static int count (UINT message);
        static LPARAM lastParam (UINT message);
        static void resetCounts();
    };

    /** Puts an X window above its siblings, so that what it shows can be read back. */
    void raise (HWND window);

    /** The pixel (0xRRGGBB) at (x, y) of an X window, read from the server; -1 when unreadable. */
    int64_t pixelAt (HWND window, int x, int y);

    /** Luma of an RGB pixel (what the frame fixture encodes its frame number in). */
    int lumaOf (int64_t rgb);

    /** The frame number of the frame fixture (luma = 16 + 4 n) in the picture drawn last into the
        window. Read from what the renderer sent to the X server rather than from the screen, which
        other test processes' windows may cover. */
    int frameNumberShown (HWND window);
}
