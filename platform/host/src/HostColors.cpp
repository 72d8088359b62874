#include <host/HostColors.h>

namespace glanceway_host
{

namespace
{
    // The dark interface: id n of 0..63 at index n, then ids 1000..1007.
    const unsigned darkIds[64] =
    {
        0x3F3F3F, 0x3F3F3F, 0xBCBCBC, 0x3F3F3F, 0x3F3F3F, 0xBCBCBC, 0x141414, 0x131313,
        0x393939, 0xBCBCBC, 0x4E4E4E, 0x3F3F3F, 0x4E4E4E, 0x272727, 0x060606, 0x2F2F2F,
        0xBCBCBC, 0x4E4E4E, 0x3F3F3F, 0x4E4E4E, 0x272727, 0x3F3F3F, 0x3F3F3F, 0x666666,
        0x3F3F3F, 0x3F3F3F, 0x666666, 0x2F2F2F, 0x2F2F2F, 0x3F3F3F, 0x666666, 0x4E4E4E,
        0x3F3F3F, 0x4E4E4E, 0x3F3F3F, 0x2F2F2F, 0x3E3E3E, 0x666666, 0x4E4E4E, 0x3F3F3F,
        0x4E4E4E, 0x3F3F3F, 0x000000, 0xA6A6A6, 0x4E4E4E, 0x850021, 0x858563, 0x007A00,
        0x666666, 0xFD0000, 0x10C020, 0x1020C0, 0x10C020, 0x7CB581, 0x7C81B5, 0x7CB581,
        0x9F9F9F, 0xC69100, 0xC6AB63, 0x666666, 0xE65757, 0x000000, 0xFFFFFF, 0x5F5F5F
    };
    const unsigned darkHighIds[8] = { 0x3F3F3F, 0x3F3F3F, 0x262626, 0xFFFFFF, 0xFFFFFF, 0x2A2A2A, 0x8A8A8A, 0x1E90FF };

    // A light interface keeps the accent colours and mirrors the greys, so light text becomes
    // dark text on a light background.
    unsigned lighten (unsigned rgb)
    {
        const unsigned r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        if (r != g || g != b)
            return rgb;
        // Mirror and lift a little, keeping a distance from pure white so that panels stay
        // distinguishable from paper.
        const unsigned v = 0xFF - r + 0x18;
        const unsigned grey = v > 0xE8 ? 0xE8 : v;
        return (grey << 16) | (grey << 8) | grey;
    }

    // Colours of the three ids that hosts of API version 111 keep before id 54.
    const unsigned legacyExtraIds[3] = { 0x555555, 0x5A5A5A, 0x606060 };
}

PF_App_Color ColorScheme::fromRgb (unsigned rgb)
{
    PF_App_Color c;
    c.red   = (A_u_short) (((rgb >> 16) & 0xFF) * 0x101);
    c.green = (A_u_short) (((rgb >> 8) & 0xFF) * 0x101);
    c.blue  = (A_u_short) ((rgb & 0xFF) * 0x101);
    return c;
}

ColorScheme ColorScheme::dark()
{
    ColorScheme s;
    s.name = "dark";
    // Close to the module's built-in defaults, yet not equal to them, so a module that shows
    // its defaults instead of the host's colours is told apart.
    s.background = fromRgb (0x404040);
    for (int i = 0; i < 64; ++i)
        s.colors[i] = fromRgb (darkIds[i]);
    s.colors[2] = fromRgb (0xC2C2C2);
    for (int k = 0; k < 8; ++k)
        s.colors[1000 + k] = fromRgb (darkHighIds[k]);
    return s;
}

ColorScheme ColorScheme::light()
{
    ColorScheme s;
    s.name = "light";
    s.background = fromRgb (lighten (0x404040));
    for (int i = 0; i < 64; ++i)
        s.colors[i] = fromRgb (lighten (darkIds[i]));
    s.colors[2] = fromRgb (lighten (0xC2C2C2));
    for (int k = 0; k < 8; ++k)
        s.colors[1000 + k] = fromRgb (lighten (darkHighIds[k]));
    return s;
}

HostColors::HostColors() : current (ColorScheme::dark()) {}

bool HostColors::setScheme (const std::string& name)
{
    if (name == "dark")  { current = ColorScheme::dark();  return true; }
    if (name == "light") { current = ColorScheme::light(); return true; }
    return false;
}

bool HostColors::lookup (A_short id, A_long hostMajorVersion, PF_App_Color& out) const
{
    int canonical = id;
    if (hostMajorVersion == 111)
    {
        if (id >= 54 && id <= 56)
        {
            out = ColorScheme::fromRgb (legacyExtraIds[id - 54]);
            return true;
        }
        if (id >= 1000 && id <= 1002)
        {
            out = ColorScheme::fromRgb (legacyExtraIds[id - 1000]);
            return true;
        }
        if (id >= 57)
            canonical = id - 3;
    }
    auto it = current.colors.find (canonical);
    if (it == current.colors.end())
        return false;
    out = it->second;
    return true;
}

void HostColors::scriptPickerColor (PF_PixelFloat color)
{
    PickerAnswer a;
    a.confirmed = true;
    a.color = color;
    pickerScript.push_back (a);
}

void HostColors::scriptPickerCancel (A_Err error)
{
    PickerAnswer a;
    a.confirmed = false;
    a.cancelError = error != A_Err_NONE ? error : A_Err_GENERIC;
    pickerScript.push_back (a);
}

HostColors::PickerAnswer HostColors::nextPickerAnswer()
{
    if (pickerScript.empty())
        return PickerAnswer {};
    auto a = pickerScript.front();
    pickerScript.pop_front();
    return a;
}

HostColors::PickerAnswer HostColors::answerPicker (const PickerRequest& request)
{
    if (pickerScript.empty() && interactivePicker)
        return interactivePicker (request);
    return nextPickerAnswer();
}

} // namespace glanceway_host
