#include <host/HostWindows.h>

#include <host/PngCodec.h>
#include <host/StandInHost.h>

#include "TextCodec.h"

#include <string>

namespace glanceway_host
{

namespace
{
    const wchar_t* const containerClass = L"GlancewayHostPanelContainer";

    LRESULT CALLBACK containerProc (HWND w, UINT message, WPARAM wp, LPARAM lp)
    {
        // The host paints nothing of its own into a container (its panel's component covers it):
        // WM_PAINT goes to DefWindowProc, which only validates the window.
        // The close button of the container's frame closes the panel's tab. The window itself
        // must stay: the panel object still holds it until the host has told the module.
        if (message == WM_CLOSE)
        {
            if (auto* host = StandInHost::current())
                host->containerCloseRequested (w);
            return 0;
        }
        return DefWindowProcW (w, message, wp, lp);
    }
}

HostWindows::~HostWindows() = default;

bool HostWindows::registerClass()
{
    if (classRegistered)
        return true;
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof (wc);
    wc.lpfnWndProc = containerProc;
    wc.lpszClassName = containerClass;
    // A host made earlier in this process may have registered the class already.
    classRegistered = RegisterClassExW (&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    return classRegistered;
}

HWND HostWindows::createContainer (const std::string& title, int x, int y, int width, int height)
{
    if (! registerClass())
        return nullptr;
    const auto name = TextCodec::toWide (title);
    windowSizeFor (width, height);
    HWND w = CreateWindowExW (0, containerClass, name.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                              x, y, width, height, nullptr, nullptr, nullptr, nullptr);
    if (w != nullptr)
        ++liveContainers;
    return w;
}

void HostWindows::setTitle (HWND w, const std::string& title)
{
    if (w != nullptr)
        SetWindowTextW (w, TextCodec::toWide (title).c_str());
}

void HostWindows::show (HWND w, bool visible)
{
    if (w != nullptr)
        ShowWindow (w, visible ? SW_SHOWNA : SW_HIDE);
}

void HostWindows::destroy (HWND w)
{
    if (w != nullptr && DestroyWindow (w))
        --liveContainers;
}

bool HostWindows::resize (HWND w, int width, int height)
{
    if (w == nullptr)
        return false;
    // The container takes its new size first and is then told about it: a panel that reads its
    // container's client rectangle on WM_SIZING finds the size it is being given.
    windowSizeFor (width, height);
    if (! SetWindowPos (w, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
        return false;
    RECT r {};
    GetWindowRect (w, &r);
    // WMSZ_BOTTOMRIGHT: the user drags the lower right corner.
    SendMessageW (w, WM_SIZING, 8, (LPARAM) &r);
    return true;
}

bool HostWindows::paint (HWND w)
{
    if (w == nullptr)
        return false;
    SendMessageW (w, WM_PAINT, 0, 0);
    return true;
}

} // namespace glanceway_host
