/*
 * Translates X11 key and mouse input into the values that Windows messages carry, keeping no state
 * between calls. The virtual key comes from the unshifted keysym, but the character comes from a
 * lookup that applies the modifiers, so one event can give 'A' for the first and 'a' for the
 * second.
 */
#include "X11Input.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

WPARAM X11Input::virtualKey (XKeyEvent& event)
{
    // Index 0 is the keysym without Shift, so on a US layout Shift+1 still gives '1'.
    auto sym = XLookupKeysym (&event, 0);

    if (sym >= XK_a && sym <= XK_z)    return (WPARAM) ('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z)    return (WPARAM) ('A' + (sym - XK_A));
    if (sym >= XK_0 && sym <= XK_9)    return (WPARAM) ('0' + (sym - XK_0));
    if (sym >= XK_F1 && sym <= XK_F24) return (WPARAM) (VK_F1 + (sym - XK_F1));
    if (sym >= XK_KP_0 && sym <= XK_KP_9) return (WPARAM) (VK_NUMPAD0 + (sym - XK_KP_0));

    switch (sym)
    {
        case XK_BackSpace:      return VK_BACK;
        case XK_Tab:
        case XK_ISO_Left_Tab:   return VK_TAB;
        case XK_Return:
        case XK_KP_Enter:       return VK_RETURN;
        case XK_Shift_L:
        case XK_Shift_R:        return VK_SHIFT;
        case XK_Control_L:
        case XK_Control_R:      return VK_CONTROL;
        case XK_Alt_L:
        case XK_Alt_R:          return VK_MENU;
        case XK_Pause:          return VK_PAUSE;
        case XK_Caps_Lock:      return VK_CAPITAL;
        case XK_Escape:         return VK_ESCAPE;
        case XK_space:          return VK_SPACE;
        case XK_Prior:          return VK_PRIOR;
        case XK_Next:           return VK_NEXT;
        case XK_End:            return VK_END;
        case XK_Home:           return VK_HOME;
        case XK_Left:           return VK_LEFT;
        case XK_Up:             return VK_UP;
        case XK_Right:          return VK_RIGHT;
        case XK_Down:           return VK_DOWN;
        case XK_Insert:         return VK_INSERT;
        case XK_Delete:         return VK_DELETE;
        // The US-layout punctuation keys (VK_OEM_*).
        case XK_semicolon:      return 0xBA;
        case XK_equal:          return 0xBB;
        case XK_comma:          return 0xBC;
        case XK_minus:          return 0xBD;
        case XK_period:         return 0xBE;
        case XK_slash:          return 0xBF;
        case XK_grave:          return 0xC0;
        case XK_bracketleft:    return 0xDB;
        case XK_backslash:      return 0xDC;
        case XK_bracketright:   return 0xDD;
        case XK_apostrophe:     return 0xDE;
        default:                return 0;
    }
}

uint32_t X11Input::character (XKeyEvent& event)
{
    char text[8] = {};
    KeySym sym = NoSymbol;
    // The text is not null-terminated, so length alone tells whether there is any. Ctrl+A yields
    // the single byte 1.
    auto length = XLookupString (&event, text, (int) sizeof (text), &sym, nullptr);

    // Windows types no character for Delete.
    if (sym == XK_Delete || sym == XK_KP_Delete)
        return 0;

    // Without the unsigned char cast, a byte such as 0xE9 could sign-extend to 0xFFFFFFE9.
    if (length > 0)
        return (uint32_t) (unsigned char) text[0];   // Latin-1, control characters included

    // Keysyms beyond Latin-1 that stand for a Unicode character.
    if (sym >= 0x01000100 && sym <= 0x0110ffff)
        return (uint32_t) (sym - 0x01000000);

    return 0;
}

LPARAM X11Input::keyFlags (const XKeyEvent& event, bool release)
{
    // X keycodes start at 8. Keycode 38 becomes scan code 30, giving flags 0x001E0001 with the
    // repeat count of 1; anything below 8 becomes 0 instead of wrapping.
    auto scanCode = (uint32_t) (event.keycode >= 8 ? event.keycode - 8 : 0) & 0xff;
    uint32_t flags = 1u | (scanCode << 16);

    // Bit 30 says the key was down before and bit 31 that it is going up, so releasing keycode 38
    // gives 0xC01E0001.
    if (release)
        flags |= (1u << 30) | (1u << 31);

    return (LPARAM) flags;
}

WPARAM X11Input::mouseKeyState (unsigned int state, unsigned int button, bool press)
{
    WPARAM keys = 0;

    if ((state & Button1Mask) != 0)  keys |= MK_LBUTTON;
    if ((state & Button2Mask) != 0)  keys |= MK_MBUTTON;
    if ((state & Button3Mask) != 0)  keys |= MK_RBUTTON;
    if ((state & ShiftMask) != 0)    keys |= MK_SHIFT;
    if ((state & ControlMask) != 0)  keys |= MK_CONTROL;

    WPARAM buttonFlag = button == Button1 ? MK_LBUTTON : button == Button2 ? MK_MBUTTON
                      : button == Button3 ? MK_RBUTTON : 0;

    // X reports the state from just before the event, so the changing button is added on a press
    // and cleared on a release. Other buttons have a zero flag and leave the mask unchanged.
    return press ? (keys | buttonFlag) : (keys & ~buttonFlag);
}
