/*
 * Shows the host's project, a row of buttons, menus and a colour picker in one Win32 window and
 * turns keys and clicks into host calls. Messages reach handleMessage through procedure; input
 * that changes the project or calls the module is queued with later, and run carries it out
 * between turns of the host's loop. run also compares a text signature of the visible state to
 * know when to repaint. The Window menu, the flyout and the picker share one overlay, made of
 * menu, highlight and shownOverlay, and the picker turns a message loop of its own until it is
 * answered.
 */
#include <host/HostWindow.h>
#include <host/HostWindows.h>
#include <host/StandInHost.h>

#include "HostWindowDrawing.h"

#include <algorithm>
#include <cstdint>

namespace glanceway_host
{

namespace
{
    const wchar_t* const windowClass = L"GlancewayHostWindow";

    // The host's palette for the colour picker: the user picks one of these, keeps the colour
    // the module offered, or cancels.
    struct Swatch { const char* name; unsigned rgb; };
    const Swatch swatches[] = {
        { "White", 0xFFFFFF }, { "Light grey", 0xC0C0C0 }, { "Mid grey", 0x808080 }, { "Black", 0x000000 },
        { "Red", 0xE03030 },   { "Orange", 0xF08020 },     { "Yellow", 0xF0E040 },   { "Green", 0x40B040 },
        { "Teal", 0x30A0A0 },  { "Blue", 0x3060E0 },       { "Purple", 0x8040C0 },   { "Pink", 0xF070B0 },
    };

    // 0x80 gives 128.5 / 255, about 0.5039, and multiplying by 255 and truncating gives 128 again.
    // 0xFF would come out above 1 and is capped at 1.0.
    A_FpShort channelOf (unsigned rgb, int shift)
    {
        // Half a step up, so that a module that multiplies by 255 and truncates gets the byte back.
        return (A_FpShort) std::min (1.0, (((rgb >> shift) & 0xFF) + 0.5) / 255.0);
    }

    // Truncates, so 0.5 gives 127. The clamp keeps a channel outside 0 to 1 from spilling into its
    // neighbour when runPicker packs three bytes into one number.
    unsigned byteOf (A_FpShort f)
    {
        return (unsigned) std::clamp ((int) (f * 255.0f), 0, 255);
    }

    // The right and bottom edges are outside, so two rows that touch never both claim a pixel.
    bool inside (const RECT& r, int x, int y)
    {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    }

    // Colours are 0xRRGGBB. paint fills this by position, so the order of the fields must match
    // the two lists there.
    struct Palette
    {
        unsigned background, text, dim, accent, accentText, popup, border, button;
    };
}

// The fixed-width fonts of the host window draw Latin-1; other characters show as '?'.
std::string latin1 (const std::string& utf8)
{
    // The result holds one byte per character, so its size is the number of columns;
    // overlayGeometry and paint measure text by it.
    std::string out;
    for (std::size_t i = 0; i < utf8.size();)
    {
        const auto c = (unsigned char) utf8[i];
        std::uint32_t cp = c;
        std::size_t n = 1;
        // The lead byte gives the length and the top bits. For C3 A9, cp starts as 3 with n = 2,
        // and the loop below makes (3 << 6) | 0x29 = 0xE9, which fits Latin-1. A stray
        // continuation byte becomes '?'.
        if (c >= 0xF0)      { cp = c & 0x07; n = 4; }
        else if (c >= 0xE0) { cp = c & 0x0F; n = 3; }
        else if (c >= 0xC0) { cp = c & 0x1F; n = 2; }
        else if (c >= 0x80) { cp = '?'; n = 1; }
        // A sequence cut off by the end of the text becomes '?' instead of reading past it.
        for (std::size_t k = 1; k < n; ++k)
            cp = i + k < utf8.size() ? (cp << 6) | ((unsigned char) utf8[i + k] & 0x3F) : '?';
        out += cp < 0x100 ? (char) cp : '?';
        i += n;
    }
    return out;
}

//==============================================================================
HostWindow::HostWindow (StandInHost& h) : host (h)
{
}

HostWindow::~HostWindow()
{
    // The hook holds a pointer to this object, so it must be gone before the object is.
    host.colors().interactivePicker = nullptr;
    close();
}

bool HostWindow::open (int x, int y, int w, int h, std::string& error)
{
    // An open window is left where it is; the new position and size are ignored.
    if (window != nullptr)
        return true;

    WNDCLASSEXW wc {};
    wc.cbSize = sizeof (wc);
    wc.lpfnWndProc = procedure;
    wc.lpszClassName = windowClass;
    // The class stays registered after a window closes, so finding it there already is no error.
    if (RegisterClassExW (&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    {
        error = "the host window's class could not be registered";
        return false;
    }
    // These are outer sizes for a start. WM_SIZE, which can arrive while CreateWindowExW is still
    // running, replaces them with the client size, so setting them after the call would undo that.
    width = w;
    height = h;
    HWND made = CreateWindowExW (0, windowClass, L"Glanceway host: project", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 x, y, w, h, nullptr, nullptr, nullptr, this);
    if (made == nullptr)
    {
        error = "the host window could not be made (no display?)";
        return false;
    }
    window = made;
    // Messages can arrive before this is set, which is why paint checks drawing for null.
    drawing = HostWindowDrawing::create (window, error);
    if (drawing == nullptr)
    {
        close();
        return false;
    }

    list.rebuild (host.project());
    itemCount = host.project().items().size();
    // Installed last, once there is a window to show the picker in. It stays after close, when
    // runPicker answers with a cancel.
    host.colors().interactivePicker = [this] (const HostColors::PickerRequest& r) { return runPicker (r); };
    invalidate();
    return true;
}

void HostWindow::close()
{
    // DestroyWindow sends WM_DESTROY before it returns, and that handler clears window as well.
    if (window != nullptr)
        DestroyWindow (window);
    window = nullptr;
}

void HostWindow::run()
{
    host.runRealTimeWhile ([this] (int)
    {
        // Comes before the isOpen test because a queued action, such as Q, may close the window.
        runQueuedActions();
        if (! isOpen())
            return false;
        // A flyout that belongs to a panel that went away is no longer the panel's menu.
        if (shownOverlay == Overlay::flyout && host.firstOpenPanel().empty())
            closeOverlay();
        const auto signature = stateSignature();
        // Catches changes that came without any input here, for example a panel title set by the
        // module.
        if (signature != lastSignature)
        {
            lastSignature = signature;
            invalidate();
        }
        return true;
    });
}

//==============================================================================
LRESULT CALLBACK HostWindow::procedure (HWND w, UINT message, WPARAM wp, LPARAM lp)
{
    // CreateWindowExW passes this object along in lpCreateParams; from here on the window's user
    // data leads back to it.
    if (message == WM_CREATE)
    {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*> (lp);
        SetWindowLongPtrW (w, GWLP_USERDATA, (LONG_PTR) create->lpCreateParams);
    }
    auto* self = reinterpret_cast<HostWindow*> (GetWindowLongPtrW (w, GWLP_USERDATA));
    // Windows sends some messages before WM_CREATE, and those find no object yet.
    if (self == nullptr)
        return DefWindowProcW (w, message, wp, lp);
    // The last message a window gets; clearing the pointer makes sure nothing reaches the object
    // through this handle afterwards.
    if (message == WM_NCDESTROY)
    {
        SetWindowLongPtrW (w, GWLP_USERDATA, 0);
        return DefWindowProcW (w, message, wp, lp);
    }
    // CreateWindowExW has not returned yet, so open hasn't stored the handle, but messages sent
    // during creation already need it.
    if (message == WM_CREATE)
        self->window = w;
    return self->handleMessage (message, wp, lp);
}

LRESULT HostWindow::handleMessage (UINT message, WPARAM wp, LPARAM lp)
{
    // Kept in a local because WM_DESTROY clears the member before DefWindowProcW at the end still
    // needs the handle.
    const HWND w = window;
    switch (message)
    {
        // Goes on to DefWindowProcW, which marks the area as painted; an area left invalid would
        // bring WM_PAINT again and again.
        case WM_PAINT:
            paint();
            break;
        case WM_SIZE:
            width = LOWORD (lp);
            height = HIWORD (lp);
            invalidate();
            break;
        case WM_KEYDOWN:
            keyDown (wp);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            // Coordinates are signed 16-bit values: without the cast, -1 would arrive as 65535.
            mouseDown ((int) (int16_t) LOWORD (lp), (int) (int16_t) HIWORD (lp), message == WM_RBUTTONDOWN);
            return 0;
        case WM_CLOSE:
            // Closing the host window ends the session; the program then unloads the module.
            quitting = true;
            DestroyWindow (w);
            return 0;
        case WM_DESTROY:
            // Setting pickerDone ends the modal loop in runPicker when the window goes away under
            // it.
            window = nullptr;
            pickerDone = true;
            break;
        default:
            break;
    }
    return DefWindowProcW (w, message, wp, lp);
}

void HostWindow::invalidate()
{
    // No erasing is asked for, since paint fills the whole client area itself and a separate erase
    // would flicker.
    if (window != nullptr)
        InvalidateRect (window, nullptr, FALSE);
}

void HostWindow::later (std::function<void()> action)
{
    // Runs at the next turn of run, outside the window procedure, so an action may call the
    // module, open the picker or close the window.
    queued.push_back (std::move (action));
}

void HostWindow::runQueuedActions()
{
    if (queued.empty())
        return;
    // Taken out first because an action may call later: its entry then waits for the next turn,
    // and the vector being walked doesn't change.
    auto actions = std::move (queued);
    queued.clear();
    for (auto& a : actions)
        a();
    invalidate();
}

std::string HostWindow::panelName() const
{
    const auto open = host.firstOpenPanel();
    if (! open.empty())
        return open;
    // With no panel open, the first registered one stands in, so that the status line can say it
    // isn't open.
    const auto names = host.modulePanelNames();
    return names.empty() ? std::string() : names.front();
}

std::string HostWindow::stateSignature()
{
    auto& project = host.project();
    // Also keeps the list in step with the project: a changed item count rebuilds it before the
    // rows are asked for below.
    if (project.items().size() != itemCount)
    {
        list.rebuild (project);
        itemCount = project.items().size();
    }
    // Holds what decides the look of the window. A new piece of state that paint shows and that
    // can change without input has to be added here, or its change won't cause a repaint.
    std::string s = std::to_string (list.selectedRow (project)) + "/" + std::to_string (list.activeRow (project)) + "/"
                  + host.colors().scheme().name + "/" + std::to_string ((int) shownOverlay);
    const auto name = panelName();
    if (const auto* p = host.panels().find (name))
        s += "/" + std::to_string (p->open) + std::to_string (p->frontmost) + p->title;
    return s + "/" + noticeText;
}

//==============================================================================
HostWindow::Layout HostWindow::layout() const
{
    Layout l;
    l.width = width;
    l.height = height;
    const auto* p = host.panels().find (panelName());
    // Without an open panel the button reads "In front".
    const bool front = p == nullptr || ! p->open || p->frontmost;
    // The letter is the key that mouseDown hands to keyDown, so a click and a key press take the
    // same path. The flyout button must stay second, because overlayGeometry reads its position
    // from buttons[1].
    const std::vector<std::pair<std::string, WPARAM>> labels = {
        { "Window (W)", 'W' },
        { "Flyout (F)", 'F' },
        { "Scheme: " + host.colors().scheme().name + " (S)", 'S' },
        { std::string (front ? "In front" : "Behind") + " (T)", 'T' },
    };
    int x = 4;
    for (const auto& [label, key] : labels)
    {
        Layout::Button b;
        b.label = label;
        b.x = x;
        b.width = (int) label.size() * Layout::charWidth + 12;
        b.key = key;
        x += b.width + 4;
        l.buttons.push_back (b);
    }
    return l;
}

int HostWindow::Layout::visibleRows() const
{
    // At least one row, even when the window is too low to hold any.
    return std::max (1, (height - statusHeight - listTop) / rowHeight);
}

HostWindow::OverlayGeometry HostWindow::overlayGeometry() const
{
    OverlayGeometry g;
    if (shownOverlay == Overlay::none)
        return g;
    // Measured in drawn characters and not UTF-8 bytes; an indented row needs three columns more.
    int widest = 0;
    for (const auto& r : menu.rows)
        widest = std::max (widest, (int) latin1 (r.text).size() + (r.depth > 0 ? 3 : 0));
    // The picker's extra 36 pixels make room for the colour sample, for which paint moves the text
    // 34 to the right.
    const int boxWidth = widest * Layout::charWidth + (shownOverlay == Overlay::picker ? 72 : 36);
    int left = 4;
    const auto l = layout();
    if (shownOverlay == Overlay::flyout && l.buttons.size() > 1)
        left = l.buttons[1].x;
    if (shownOverlay == Overlay::picker)
        left = 24;
    const int top = Layout::toolbarHeight + 2;
    int y = top + 3;
    // One rectangle per menu row, separators included, so that an index means the same row in
    // g.rows and menu.rows. mouseDown and paint rely on that.
    for (const auto& r : menu.rows)
    {
        const int h = r.separator ? 7 : Layout::rowHeight;
        g.rows.push_back ({ left + 3, y, left + boxWidth - 3, y + h });
        y += h;
    }
    g.box = { left, top, left + boxWidth, y + 3 };
    return g;
}

//==============================================================================
void HostWindow::keyDown (WPARAM vk)
{
    // The picker's keys act at once and not through later: run is waiting inside runPicker, so the
    // queue would not be emptied.
    if (shownOverlay == Overlay::picker)
    {
        if (vk == VK_UP || vk == VK_DOWN)
            highlight = menu.nextChoosable (highlight, vk == VK_UP ? -1 : 1);
        else if (vk == VK_RETURN || vk == VK_SPACE)
        {
            if (highlight >= 0)
                pickerDone = true;
        }
        else if (vk == VK_ESCAPE)
        {
            // No highlight is how runPicker recognises a cancel.
            highlight = -1;
            pickerDone = true;
        }
        invalidate();
        return;
    }

    if (shownOverlay != Overlay::none)
    {
        if (vk == VK_UP || vk == VK_DOWN)
            highlight = menu.nextChoosable (highlight, vk == VK_UP ? -1 : 1);
        else if (vk == VK_RETURN || vk == VK_SPACE)
            chooseHighlighted();
        else if (vk == VK_ESCAPE)
            closeOverlay();
        else if (vk == 'W' || vk == 'F')
        {
            // True for W over the Window menu and F over the flyout: the key just closes it. W
            // over the flyout compares true with false, so the flyout closes and the menu is
            // queued to open.
            const bool same = (vk == 'W') == (shownOverlay == Overlay::windowMenu);
            closeOverlay();
            if (! same)
                later ([this, vk] { vk == 'W' ? openWindowMenu() : openFlyout(); });
        }
        invalidate();
        return;
    }

    // The queued actions hold this reference, so the project must still be there when run gets to
    // them.
    auto& project = host.project();
    switch (vk)
    {
        case VK_UP:     later ([this, &project] { list.step (project, -1); }); break;
        case VK_DOWN:   later ([this, &project] { list.step (project, 1); }); break;
        case VK_ESCAPE: later ([&project] { project.select (nullptr); }); break;
        case 'W':       later ([this] { openWindowMenu(); }); break;
        case 'F':       later ([this] { openFlyout(); }); break;
        case 'S':
            later ([this]
            {
                // Read when the action runs and not at the key press, so two quick presses switch
                // there and back.
                const auto next = host.colors().scheme().name == "dark" ? "light" : "dark";
                host.setColorScheme (next);
                noticeText = std::string ("Interface colours: ") + next;
            });
            break;
        case 'T':
            later ([this]
            {
                const auto name = host.firstOpenPanel();
                auto* p = host.panels().find (name);
                if (p == nullptr)
                {
                    noticeText = "The panel is not open: choose it from the Window menu (W)";
                    return;
                }
                host.setPanelFrontmost (name, ! p->frontmost);
                // Read again after the call, so the notice tells the state the panel really has
                // now.
                noticeText = p->frontmost ? "The panel's tab is in front" : "Another tab is in front of the panel";
            });
            break;
        case 'Q':       later ([this] { quitting = true; close(); }); break;
        default:        return;
    }
}

void HostWindow::mouseDown (int x, int y, bool right)
{
    if (shownOverlay != Overlay::none)
    {
        const auto g = overlayGeometry();
        // Rows come first, then the rest of the box, then the outside. A click on a heading,
        // separator or disabled row, or on the margin, does nothing and leaves the overlay open.
        for (std::size_t i = 0; i < g.rows.size(); ++i)
            if (inside (g.rows[i], x, y))
            {
                if (! menu.rows[i].choosable())
                    return;
                highlight = (int) i;
                // The picker only records the choice and ends its loop; runPicker reads highlight
                // afterwards.
                if (shownOverlay == Overlay::picker)
                    pickerDone = true;
                else
                    chooseHighlighted();
                invalidate();
                return;
            }
        if (inside (g.box, x, y))
            return;
        // A click beside an open menu closes it, as menus do; beside the picker it cancels.
        if (shownOverlay == Overlay::picker)
        {
            highlight = -1;
            pickerDone = true;
            return;
        }
        // The click is not used up here: it goes on to the buttons or the list, so clicking an
        // item closes the menu and selects that item.
        closeOverlay();
        invalidate();
    }

    const auto l = layout();
    if (y < Layout::toolbarHeight)
    {
        for (const auto& b : l.buttons)
            if (x >= b.x && x < b.x + b.width)
                keyDown (b.key);
        return;
    }
    if (y >= height - Layout::statusHeight)
        return;
    // The row is worked out now, with the scroll position the user saw when clicking, and the
    // action gets the finished number.
    const int row = list.rowAtY (y, Layout::listTop, Layout::rowHeight);
    if (row < 0)
        return;
    auto& project = host.project();
    if (right)
        later ([this, &project, row] { list.activate (project, row); });
    else
        later ([this, &project, row] { list.click (project, row); });
}

void HostWindow::closeOverlay()
{
    // The three belong together: a highlight kept from an old menu would point into the wrong
    // rows.
    shownOverlay = Overlay::none;
    menu = {};
    highlight = -1;
}

void HostWindow::openWindowMenu()
{
    const auto entries = host.showMenu (AEGP_Menu_WINDOW);
    menu = MenuListing::fromWindowMenu (entries, host.menus());
    highlight = -1;
    // The module's first choosable entry is preferred; if it has none, the first choosable entry
    // of the menu is highlighted.
    for (std::size_t i = 0; i < menu.rows.size(); ++i)
        if (menu.rows[i].fromModule && menu.rows[i].choosable())
        {
            highlight = (int) i;
            break;
        }
    if (highlight < 0)
        highlight = menu.nextChoosable (-1, 1);
    shownOverlay = Overlay::windowMenu;
    noticeText.clear();
}

void HostWindow::openFlyout()
{
    const auto name = host.firstOpenPanel();
    if (name.empty())
    {
        noticeText = "The panel is not open: choose it from the Window menu (W)";
        return;
    }
    const auto flyout = host.panelFlyout (name);
    // The overlay stays closed on an error, and the notice is all the user sees.
    if (flyout.error != A_Err_NONE)
    {
        noticeText = "The panel answered its flyout request with error " + std::to_string (flyout.error);
        return;
    }
    menu = MenuListing::fromFlyout (flyout);
    highlight = menu.nextChoosable (-1, 1);
    shownOverlay = Overlay::flyout;
    noticeText.clear();
}

void HostWindow::chooseHighlighted()
{
    // Covers an empty menu too, where highlight is -1; the menu then simply stays open.
    if (highlight < 0 || highlight >= (int) menu.rows.size() || ! menu.rows[(std::size_t) highlight].choosable())
        return;
    // Row and overlay kind are copied because closeOverlay clears both, and the queued action runs
    // after that.
    const auto row = menu.rows[(std::size_t) highlight];
    const auto which = shownOverlay;
    closeOverlay();
    if (which == Overlay::windowMenu)
        later ([this, row]
        {
            // The entry is found again by its text. Without an error, an entry that nobody handled
            // is reported as doing nothing.
            const auto outcome = host.chooseMenuEntry (AEGP_Menu_WINDOW, row.text);
            noticeText = "Window > " + row.text + (outcome.error != A_Err_NONE ? ": error " + std::to_string (outcome.error)
                                                   : outcome.handled ? "" : ": nothing happens here");
        });
    else if (which == Overlay::flyout)
        later ([this, row]
        {
            // Looked up when the action runs, since the open panel may have changed since the
            // flyout was shown.
            const auto name = host.firstOpenPanel();
            // Set first: a command that opens the colour picker tells its own outcome.
            noticeText = "Flyout > " + row.text;
            const A_Err e = host.panelFlyoutCommand (name, (AEGP_FlyoutMenuCmdID) row.command);
            if (e != A_Err_NONE)
                noticeText = "Flyout > " + row.text + ": error " + std::to_string (e);
        });
}

HostColors::PickerAnswer HostWindow::runPicker (const HostColors::PickerRequest& request)
{
    HostColors::PickerAnswer answer;   // a cancel unless the user picks
    if (! isOpen())
        return answer;

    // Packed as 0xRRGGBB, the same form the swatches have.
    const unsigned current = (byteOf (request.sample.red) << 16) | (byteOf (request.sample.green) << 8) | byteOf (request.sample.blue);
    // The picker borrows the overlay's fields, so what they held is saved here and put back at the
    // end.
    const auto previousOverlay = shownOverlay;
    const auto previousMenu = menu;
    const auto previousHighlight = highlight;

    menu = {};
    pickerColours.clear();

    // Every row of the picker has the colour it stands for beside it (0 for the others).
    const auto addRow = [this] (const std::string& text, unsigned rgb, bool heading, bool separator)
    {
        MenuListing::Row row;
        row.text = text;
        row.heading = heading;
        row.separator = separator;
        menu.rows.push_back (row);
        pickerColours.push_back (rgb);
    };

    // The order is fixed: row 0 is the title, row 1 the current colour, then twelve swatches, a
    // separator and Cancel, which makes cancelRow 15. The start highlight and the check of the
    // answer count on it.
    addRow (request.hadTitle && ! request.title.empty() ? request.title : "Pick a colour", 0, true, false);
    addRow ("Keep the current colour", current, false, false);
    for (const auto& s : swatches)
        addRow (s.name, s.rgb, false, false);
    addRow ({}, 0, false, true);
    addRow ("Cancel", 0, false, false);
    const int cancelRow = (int) menu.rows.size() - 1;

    shownOverlay = Overlay::picker;
    highlight = 1;
    // Cleared before the loop, because an earlier picker leaves it true and this one would end at
    // once.
    pickerDone = false;
    noticeText = "Pick a colour (Up/Down, Enter), Esc cancels";
    invalidate();

    // The picker is modal, as the host's own dialog is: the message loop turns (windows repaint,
    // the module's timers run) but no idle hook is called until the user has answered.
    while (! pickerDone && isOpen())
        HostWindows::runLoopOnce (20);

    // Esc or a click outside gives -1, and choosing Cancel gives cancelRow; both leave the answer
    // unconfirmed, as does a window closed meanwhile.
    if (isOpen() && highlight > 0 && highlight != cancelRow && highlight < (int) pickerColours.size())
    {
        const unsigned rgb = pickerColours[(std::size_t) highlight];
        answer.confirmed = true;
        answer.color = { 1.0f, channelOf (rgb, 16), channelOf (rgb, 8), channelOf (rgb, 0) };
        noticeText = "Colour picked: " + menu.rows[(std::size_t) highlight].text;
    }
    else
        noticeText = "Colour picker cancelled";

    // A picker that was showing before is not brought back: its colours are cleared below, so its
    // rows could not be drawn properly.
    shownOverlay = previousOverlay == Overlay::picker ? Overlay::none : previousOverlay;
    menu = previousMenu;
    highlight = previousHighlight;
    pickerColours.clear();
    invalidate();
    return answer;
}

//==============================================================================
void HostWindow::paint()
{
    // A minimised window has no client area, and during creation there is no drawing yet.
    if (window == nullptr || drawing == nullptr || width <= 0 || height <= 0)
        return;
    auto& d = *drawing;
    // All drawing happens between begin and the show at the end, so an early return added in
    // between would leave the picture unshown.
    d.begin (width, height);

    const auto& bg = host.colors().scheme().background;
    // The upper byte of each scheme channel is used: 0x3A3A gives 0x3A.
    const unsigned background = ((unsigned) (bg.red >> 8) << 16) | ((unsigned) (bg.green >> 8) << 8) | (unsigned) (bg.blue >> 8);
    // A scheme of any name other than "light" gets the dark set of colours; the background comes
    // from the scheme itself in both.
    const bool dark = host.colors().scheme().name != "light";
    const Palette c = dark ? Palette { background, 0xD8D8D8, 0x8C8C8C, 0x2F6BB0, 0xFFFFFF, 0x3A3A3A, 0x111111, 0x4A4A4A }
                           : Palette { background, 0x1A1A1A, 0x707070, 0x3D7BD0, 0xFFFFFF, 0xF6F6F6, 0x6E6E6E, 0xC4C4C4 };
    d.fill (0, 0, width, height, c.background);

    // The button row.
    const auto l = layout();
    for (const auto& b : l.buttons)
    {
        const bool active = (b.key == 'W' && shownOverlay == Overlay::windowMenu) || (b.key == 'F' && shownOverlay == Overlay::flyout);
        d.fill (b.x, 3, b.width, Layout::toolbarHeight - 6, active ? c.accent : c.button);
        d.frame (b.x, 3, b.width, Layout::toolbarHeight - 6, c.border);
        d.text (b.x + 6, 3, Layout::toolbarHeight - 6, b.label, active ? c.accentText : c.text);
    }

    // The project's items.
    auto& project = host.project();
    const int visible = l.visibleRows();
    const int selectedRow = list.selectedRow (project), activeRow = list.activeRow (project);
    // Scrolling is settled here on each repaint: the selected row is kept in view, or the active
    // one when nothing is selected.
    list.scrollToShow (selectedRow >= 0 ? selectedRow : activeRow, visible);
    d.text (6, Layout::toolbarHeight + 2, Layout::rowHeight,
            "Project: " + std::to_string (list.rows().size()) + " items", c.dim);
    const auto& rows = list.rows();
    for (int i = list.firstVisible(); i < (int) rows.size() && i < list.firstVisible() + visible; ++i)
    {
        const auto& r = rows[(std::size_t) i];
        const int top = Layout::listTop + (i - list.firstVisible()) * Layout::rowHeight;
        // Looked up by id because the project may have changed since the list was built; a row
        // whose item is gone is still drawn, unselected.
        const auto* item = project.itemById (r.itemId);
        const bool selected = item != nullptr && project.isSelected (item);
        if (selected)
            d.fill (0, top, width, Layout::rowHeight, c.accent);
        const unsigned fg = selected ? c.accentText : c.text;
        // The active item has its own mark, since it need not be the selected one.
        if (i == activeRow)
            d.text (4, top, Layout::rowHeight, ">", fg);
        const int x = 16 + r.depth * 14;
        const std::string name = (r.kind == std::string ("folder") ? "[" + r.name + "]" : r.name)
                               + (item != nullptr && item->id == 0 ? " (id 0)" : "");
        d.text (x, top, Layout::rowHeight, name, fg);
        // Two columns after the name, counted in drawn characters so that accented names don't
        // push it away.
        d.text (x + ((int) latin1 (name).size() + 2) * Layout::charWidth, top, Layout::rowHeight, r.kind, selected ? c.accentText : c.dim);
    }

    // The status lines.
    const int statusTop = height - Layout::statusHeight;
    d.line (0, statusTop, width, statusTop, c.border);
    const auto name = panelName();
    const auto* panel = host.panels().find (name);
    std::string panelLine;
    if (name.empty())
        panelLine = "The module registered no panel";
    else
    {
        const std::string title = panel != nullptr && ! panel->title.empty() ? panel->title : name;
        panelLine = title + ": " + (panel == nullptr || ! panel->open ? "not open"
                                    : panel->frontmost ? "open, in front" : "open, another tab in front");
    }
    const auto* active = project.activeItem();
    const std::string activeLine = active == nullptr ? "Active item: none"
                                 : "Active item: " + active->name + (project.isSelected (active) ? " (selected)" : " (not selected)");
    // A notice takes the first line and moves the panel's state to the second, where the active
    // item is otherwise shown.
    d.text (6, statusTop + 2, 14, noticeText.empty() ? panelLine : noticeText, noticeText.empty() ? c.text : c.accent);
    d.text (6, statusTop + 14, 14, noticeText.empty() ? activeLine : panelLine, c.text);
    d.text (6, statusTop + 26, 14, "Up/Down, click: select  right click: active only  Esc: none", c.dim);
    d.text (6, statusTop + 38, 14, "W: Window menu  F: flyout  S: scheme  T: tab in front  Q: quit", c.dim);

    // The open menu or picker, over everything.
    if (shownOverlay != Overlay::none)
    {
        const auto g = overlayGeometry();
        // The shadow goes first, three pixels down and right, and the box then covers all but its
        // edge.
        d.fill (g.box.left + 3, g.box.top + 3, g.box.right - g.box.left, g.box.bottom - g.box.top, c.border);
        d.fill (g.box.left, g.box.top, g.box.right - g.box.left, g.box.bottom - g.box.top, c.popup);
        d.frame (g.box.left, g.box.top, g.box.right - g.box.left, g.box.bottom - g.box.top, c.border);
        for (std::size_t i = 0; i < menu.rows.size() && i < g.rows.size(); ++i)
        {
            const auto& r = menu.rows[i];
            const auto& box = g.rows[i];
            const int h = box.bottom - box.top;
            if (r.separator)
            {
                d.line (box.left + 4, box.top + h / 2, box.right - 4, box.top + h / 2, c.dim);
                continue;
            }
            // A highlight on a row that can't be chosen is not shown.
            const bool lit = (int) i == highlight && r.choosable();
            if (lit)
                d.fill (box.left, box.top, box.right - box.left, h, c.accent);
            const unsigned fg = lit ? c.accentText : (! r.enabled || r.heading) ? c.dim : c.text;
            int x = box.left + 18 + r.depth * 18;
            if (r.mark == MenuListing::Mark::check)
            {
                // The tick is drawn twice, one pixel apart, to make its strokes thicker.
                const int mx = x - 14, my = box.top + h / 2;
                d.line (mx, my, mx + 3, my + 3, fg);
                d.line (mx + 3, my + 3, mx + 9, my - 4, fg);
                d.line (mx, my + 1, mx + 3, my + 4, fg);
                d.line (mx + 3, my + 4, mx + 9, my - 3, fg);
            }
            else if (r.mark == MenuListing::Mark::radio)
            {
                d.disc (x - 13, box.top + h / 2 - 3, 7, fg);
            }
            // Colour samples belong to the rows that stand for a colour: the heading is left out,
            // separators were skipped above, and Cancel is recognised by its text.
            if (shownOverlay == Overlay::picker && ! r.heading && i < pickerColours.size() && r.text != "Cancel")
            {
                d.fill (x, box.top + 3, 26, h - 6, pickerColours[i]);
                d.frame (x, box.top + 3, 26, h - 6, c.border);
                x += 34;
            }
            d.text (x, box.top, h, r.text, fg);
        }
    }

    d.show();
}

} // namespace glanceway_host
