#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <host/HostWin32.h>

#include <host/HostColors.h>
#include <host/MenuListing.h>
#include <host/ProjectList.h>

namespace glanceway_host
{

class StandInHost;
class HostWindowDrawing;

/** The interactive host's own window, a plain top-level window (on Linux an X11 window of the
    Win32 stand-in drawn with core X fonts, on Windows a Win32 window drawn with GDI): a button row (Window menu, flyout, colour scheme, panel in front or behind),
    the project's items (folders indented; selected items highlighted, the active one marked with
    '>'), and a status line. It lets the user work the host the way the panel expects After Effects
    to be worked: click or arrow keys select an item, a right click makes an item active without
    selecting it, Esc clears the selection, W opens the Window menu, F the panel's flyout menu, S
    switches the interface colours, T puts another tab in front of the panel (or the panel back),
    Q closes the window. While it is open, the host's colour picker is a palette in this window.

    Input only records what the user asked for; the module is called from run()'s loop, between
    message-loop turns, never from inside the window procedure. Owned by the program for one
    interactive session; the StandInHost must outlive it. */
class HostWindow
{
public:
    explicit HostWindow (StandInHost& host);
    ~HostWindow();
    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

    /** Makes the window; false, with a reason, when there is no display. */
    bool open (int x, int y, int width, int height, std::string& error);
    bool isOpen() const { return window != nullptr; }
    HWND handle() const { return window; }
    void close();

    /** The host's loop: idle ticks at the host's rate until the window is closed. */
    void run();

    enum class Overlay { none, windowMenu, flyout, picker };
    Overlay overlay() const            { return shownOverlay; }
    const MenuListing& overlayMenu() const { return menu; }
    int highlighted() const            { return highlight; }
    const ProjectList& projectList() const { return list; }
    const std::string& notice() const  { return noticeText; }

    /** Input as the window procedure receives it (tests call these directly). */
    void keyDown (WPARAM virtualKey);
    void mouseDown (int x, int y, bool rightButton);
    /** Carries out what the input asked for; run() calls it before every tick. */
    void runQueuedActions();
    bool hasQueuedActions() const { return ! queued.empty(); }

    /** The geometry of the window's parts, from its size. */
    struct Layout
    {
        static constexpr int toolbarHeight = 24, listTop = 44, rowHeight = 16, statusHeight = 60;
        static constexpr int charWidth = 6;
        struct Button { std::string label; int x = 0, width = 0; WPARAM key = 0; };

        std::vector<Button> buttons;
        int width = 0, height = 0;
        int visibleRows() const;
    };
    Layout layout() const;

    /** Where the open overlay's rows are: box and row rectangles. */
    struct OverlayGeometry
    {
        RECT box {};
        std::vector<RECT> rows;
    };
    OverlayGeometry overlayGeometry() const;

private:
    static LRESULT CALLBACK procedure (HWND, UINT, WPARAM, LPARAM);
    LRESULT handleMessage (UINT message, WPARAM wp, LPARAM lp);
    void paint();
    void invalidate();
    void later (std::function<void()> action);

    void openWindowMenu();
    void openFlyout();
    void chooseHighlighted();
    void closeOverlay();
    std::string panelName() const;
    std::string stateSignature();
    HostColors::PickerAnswer runPicker (const HostColors::PickerRequest& request);

    StandInHost& host;
    HWND window = nullptr;
    std::unique_ptr<HostWindowDrawing> drawing;
    int width = 0, height = 0;
    ProjectList list;
    std::size_t itemCount = (std::size_t) -1;

    Overlay shownOverlay = Overlay::none;
    MenuListing menu;
    int highlight = -1;
    std::string pickerTitle;
    std::vector<unsigned> pickerColours;    // 0xRRGGBB of the picker's rows
    bool pickerDone = false;
    HostColors::PickerAnswer pickerAnswer;

    std::vector<std::function<void()>> queued;
    std::string noticeText;
    std::string lastSignature;
    bool quitting = false;
};

} // namespace glanceway_host
