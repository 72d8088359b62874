#pragma once

#include <string>
#include <vector>

namespace glanceway_host
{

/** The steps of a host script: what a user does with the host, one step a line, for the program's
    script mode (ScriptRunner carries them out). Blank lines and lines starting with '#' are skipped;
    words are separated by spaces or tabs.

        menu Glanceway          choose a Window menu entry (opens or closes the panel)
        select Demo Comp        the user clicks a project item: it becomes the only selected and active item
        activate Demo Comp      the item becomes the active one without being selected (its viewer in front)
        deselect                nothing selected, no active item
        ticks 30                idle ticks at the host's rate (as fast as possible with --fast)
        wait 500                idle ticks in real time for so many milliseconds
        flyout 34               the user picks a flyout command of the panel
        scheme light            the host's interface colours: dark or light
        frontmost off           another tab comes in front of the panel (on: the panel's tab again)
        resize 800x500          the user drags the panel's frame to a new size
        picker 230 120 40       the colour picker's next answer, 8-bit red, green, blue
        picker cancel           the colour picker's next answer is a cancel
        snapshot comp.png       a PNG of the panel as it is on screen (relative: in the output folder)
        print flyout            the panel's flyout menu as the module fills it in
        print log               the host's call log since the last "print log"
        fail AEGP_IsShown 7     every call of the host function returns 7 instead of running
        fail AEGP_IsShown 7 on 3     only its 3rd call from now does
        fail AEGP_IsShown 7 from 3   its 3rd call from now and every later one do
        restore AEGP_IsShown    the function runs again
        missing suite AEGP Item Suite 13    AcquireSuite answers that the suite is missing
        restore suite AEGP Item Suite 13    the suite can be acquired again

    A script with a bad line is refused as a whole: every bad line is reported with its number. */
class HostScript
{
public:
    struct Step
    {
        enum class Kind
        {
            select, activate, deselect, ticks, wait, flyout, menu, scheme, frontmost, resize,
            pickerColor, pickerCancel, snapshot, printFlyout, printLog,
            failFunction, restoreFunction, missingSuite, restoreSuite
        };
        enum class When { always, onlyNth, fromNth };   // which calls a failFunction step fails

        Kind kind = Kind::ticks;
        int line = 0;             // 1-based line number in the script
        std::string source;       // the line as written, trimmed
        std::string text;         // item or menu entry name, scheme name, snapshot file, function or suite name
        long number = 0;          // ticks, milliseconds, flyout command id, error number, suite version
        When when = When::always;
        long nth = 1;             // the call a failFunction step counts to (1 is the next call)
        bool on = false;          // frontmost
        int width = 0, height = 0;
        int red = 0, green = 0, blue = 0;
    };

    struct Problem
    {
        int line = 0;             // 0: the script as a whole (it could not be read)
        std::string message;
    };

    static HostScript parse (const std::string& text);
    static HostScript parseFile (const std::string& path);

    bool ok() const { return problems.empty(); }
    /** "script.txt:3: unknown step "frobnicate"", one line per problem. */
    std::string problemText (const std::string& scriptName) const;

    std::vector<Step> steps;
    std::vector<Problem> problems;

    // Limits that keep a typing error from running the host for hours.
    static constexpr long maxTicks = 1000000;
    static constexpr long maxWaitMs = 600000;
    static constexpr int maxPanelSide = 8192;
};

} // namespace glanceway_host
