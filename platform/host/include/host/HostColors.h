#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>

#include <aegp/AEGP.h>

namespace glanceway_host
{

/** One of the host's interface brightness schemes: the panel background colour and the interface
    colour ids 0 to 63 and 1000 to 1007, as the current host (API major version 112 and later)
    numbers them. Channels are 16-bit, as PF_App_Color carries them. */
struct ColorScheme
{
    std::string name;
    PF_App_Color background {};
    std::map<int, PF_App_Color> colors;

    static ColorScheme dark();
    static ColorScheme light();
    /** 8-bit RGB (0xRRGGBB) to 16-bit channels: each byte repeated, 0x3F -> 0x3F3F. */
    static PF_App_Color fromRgb (unsigned rgb);
};

/** The host's interface colours as "PF AE App Suite" 6 reports them, switchable between schemes at
    run time, and the host's colour picker, which answers from a script (a colour, or a cancel).
    Hosts of API version 111 number their colour ids differently (three more ids before id 54, so
    ids from 54 on, 1000 and up included, sit three higher); the lookup follows the host version it
    plays. Owned by the StandInHost. */
class HostColors
{
public:
    HostColors();

    /** "dark" or "light"; false for an unknown name. */
    bool setScheme (const std::string& name);
    void setScheme (const ColorScheme& scheme) { current = scheme; }
    const ColorScheme& scheme() const          { return current; }
    ColorScheme& scheme()                      { return current; }

    /** The colour of a host id as a host of the given API major version numbers it. */
    bool lookup (A_short id, A_long hostMajorVersion, PF_App_Color& out) const;

    int backgroundReads = 0;   // PF_AppGetBgColor calls answered
    int colorReads = 0;        // PF_AppGetColor calls answered

    /** The picker's next answers, used in order. With no answer scripted the user cancels. */
    struct PickerAnswer
    {
        bool confirmed = false;
        PF_PixelFloat color {};
        A_Err cancelError = A_Err_GENERIC;   // what a cancel returns (non-zero)
    };
    void scriptPickerColor (PF_PixelFloat color);
    void scriptPickerCancel (A_Err error = A_Err_GENERIC);
    PickerAnswer nextPickerAnswer();

    /** What the picker was last opened with. */
    struct PickerRequest
    {
        std::string title;
        bool hadTitle = false;
        PF_PixelFloat sample {};
        bool workingSpaceToMonitor = false;
    };
    std::deque<PickerRequest> pickerRequests;

    /** Asked, with the request, when no answer is scripted: the interactive host's own picker,
        which lets the user choose. Without one, an unscripted picker is cancelled. */
    std::function<PickerAnswer (const PickerRequest&)> interactivePicker;
    /** The scripted answer if there is one, else the interactive picker's, else a cancel. */
    PickerAnswer answerPicker (const PickerRequest& request);

private:
    ColorScheme current;
    std::deque<PickerAnswer> pickerScript;
};

} // namespace glanceway_host
