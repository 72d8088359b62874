/*
 * Turns the host's calls into what the content component shows. An item passes through two stages
 * in update: candidateItem follows the host's active item, and shownItem takes it over only while
 * the panel is frontmost and unlocked; showItem then chooses a player, a rendered frame or the
 * empty state. The flyout is built from the PreviewSettings globals at each request, and
 * doFlyoutCommand changes those globals before it has the content component apply them. Results of
 * update checks arrive separately, as events, and end in a dialog, a message box or nothing.
 */
#include "GlancewayMainPanel.h"
#include "AboutDialog.h"
#include "AEHostQueries.h"
#include "AEModalDialog.h"
#include "AERenderFrame.h"
#include "AESettingsText.h"
#include "Glanceway.h"
#include "GlancewayJucePanel.h"
#include "PluginVersion.h"
#include "PreviewSettings.h"
#include "QKAppWebservice.h"
#include "QKException.h"
#include "QKPluginUpdateDialog.h"
#include "QKStringTable.h"

#include <algorithm>

namespace
{
    constexpr juce::uint16 compositionItemType = AEGP_ItemType_COMP;
    constexpr juce::uint16 footageItemType     = AEGP_ItemType_FOOTAGE;

    // Value initialisation leaves the fields not set here at zero. Only the pointer to the text is
    // stored, so the text has to outlive the menu array; the callers pass string literals, which
    // do.
    AEGP_FlyoutMenuItem entry (A_long indent, A_long mark, bool enabled, A_long command, const char* text) noexcept
    {
        AEGP_FlyoutMenuItem item {};
        item.indent = indent;
        item.type = mark;
        item.enabledB = enabled ? 1 : 0;
        item.cmdID = command;
        item.utf8NameZ = reinterpret_cast<const A_u_char*> (text);
        return item;
    }

    AEGP_FlyoutMenuItem separator() noexcept
    {
        return entry (1, AEGP_FlyoutMenuMarkType_SEPARATOR, true, 0, nullptr);
    }

    A_long checkMark (bool on) noexcept   { return on ? AEGP_FlyoutMenuMarkType_CHECKED : AEGP_FlyoutMenuMarkType_NORMAL; }
    A_long bullet (bool on) noexcept      { return on ? AEGP_FlyoutMenuMarkType_RADIO_BULLET : AEGP_FlyoutMenuMarkType_NORMAL; }
}

GlancewayMainPanel::GlancewayMainPanel (AEGP_PanelH panelHandle, HWND containerWindow, const AEPanelInfo& info)
    : AEPanel (panelHandle, containerWindow, info)
{
    content = std::make_unique<juce::GlancewayJucePanel>();

    // Only the first main panel after the module was loaded may start the start-up check,
    // however often the panel is closed and opened again; the web service keeps that flag.
    QKAppWebservice::instance().checkForUpdateAtStartup (PreviewSettings::startupUpdateCheck);
}

GlancewayMainPanel::~GlancewayMainPanel()
{
    // The detach comes first, while the content still exists. Both steps belong here and not in
    // the base class, because once this destructor has finished a call to getComponent no longer
    // reaches this class's override.
    detachFromHostWindow();
    content.reset();
}

juce::Component* GlancewayMainPanel::getComponent()
{
    return content.get();
}

//==============================================================================
void GlancewayMainPanel::update (bool frontmost)
{
    const auto active = getActiveItem();

    // An active item that is not selected and has a non-zero ID leaves the candidate as it was, so
    // the preview does not jump to it. This runs ahead of the lock and frontmost test, so the
    // candidate stays current even while nothing may be shown.
    if (active != candidateItem)
    {
        if (active == nullptr)
            candidateItem = nullptr;
        else if (getItemID (active) == 0 || isItemSelected (active))
            candidateItem = active;
    }

    // Showing is postponed here, not dropped: the first frontmost, unlocked tick finds the two
    // items different and shows the latest candidate, skipping those in between.
    if (! frontmost || locked)
        return;

    if (candidateItem != shownItem)
    {
        // Set first: an item whose preview fails is not tried again on every tick.
        shownItem = candidateItem;
        showItem (shownItem);
    }
}

void GlancewayMainPanel::showItem (AEGP_ItemH item)
{
    if (item == nullptr || getItemID (item) == 0)
    {
        content->clear();
        return;
    }

    const auto type = getItemType (item);

    // Other kinds of item have no preview; clearing keeps the previous item from staying on view
    // under the new selection.
    if (type != compositionItemType && type != footageItemType)
    {
        content->clear();
        return;
    }

    const auto name = getItemName (item);

    if (type == footageItemType)
    {
        const auto flags = getItemFlags (item);
        const bool hasAudio = (flags & AEGP_ItemFlag_HAS_AUDIO) != 0;
        // A still has video but does not move. A film with sound gives true and true and goes to
        // the video player; a sound file gives true and false and is passed on as audio only; a
        // silent still gives false and false and falls through to the renderer.
        const bool hasMovingVideo = (flags & AEGP_ItemFlag_HAS_VIDEO) != 0 && (flags & AEGP_ItemFlag_STILL) == 0;

        if (hasAudio || hasMovingVideo)
        {
            const auto footage = getMainFootageFromItem (item);

            // A player needs one file; an image sequence is rendered like a still.
            if (getFootageNumFiles (footage) == 1)
            {
                const auto path = getFootagePath (footage);
                const double frameRate = getFootageInterpretation (item).native_fpsF;
                const auto duration = getItemDuration (item);

                content->showMedia (name, path, hasAudio && ! hasMovingVideo, duration, frameRate);
                return;
            }
        }
    }

    // A QKException from the colour query or the render ends in the empty state. Because update
    // has already set shownItem, the same item is tried again only after a different candidate has
    // been shown.
    try
    {
        juce::uint32 backgroundColour = 0xff000000u;

        if (type == compositionItemType)
            backgroundColour = getCompBGColor (getCompFromItem (item));

        const auto image = renderItemFrame (item, A_Time { 0, 1 });
        content->showImage (name, image, backgroundColour);
    }
    catch (const QKException&)
    {
        content->clear();
    }
}

//==============================================================================
std::array<AEGP_FlyoutMenuItem, GlancewayMainPanel::numFlyoutEntries> GlancewayMainPanel::buildFlyoutMenu() const
{
    using namespace PreviewSettings;

    // The list and numFlyoutEntries have to change together: surplus entries do not compile, while
    // missing ones would leave zeroed entries at the end. Headings and separators carry command 0,
    // which doFlyoutCommand ignores. The lock entry stays enabled while locked so that the lock
    // can be released.
    return {{
        separator(),
        entry (1, checkMark (locked), locked || shownItem != nullptr, lockCurrentItemCommand, "Lock Current Item"),
        separator(),
        entry (1, 0, true, 0, "Preview Background"),
        entry (2, bullet (backgroundType == transparencyGrid),      true, transparencyGridCommand,      "Transparency Grid"),
        entry (2, bullet (backgroundType == customColor),           true, customColorCommand,           "Custom Color"),
        entry (2, bullet (backgroundType == compositionBackground), true, compositionBackgroundCommand, "Composition Background"),
        entry (1, 0, true, 0, "Scaling Mode"),
        entry (2, bullet (scalingMode == fit),        true, fitCommand,        "Fit"),
        entry (2, bullet (scalingMode == fitUpTo100), true, fitUpTo100Command, "Fit Up To 100%"),
        separator(),
        entry (1, checkMark (showInfo), true, showInfoCommand, "Show Info"),
        separator(),
        entry (1, checkMark (autoPlay),     true, autoplayCommand,     "Autoplay"),
        entry (1, checkMark (loopPlayback), true, loopPlaybackCommand, "Loop Playback"),
        separator(),
        entry (1, checkMark (startupUpdateCheck), true, startupUpdateCheckCommand, "Check For Update On Startup"),
        entry (1, 0, true, checkForUpdateNowCommand, "Check For Update Now"),
        separator(),
        entry (1, 0, true, aboutCommand, "About Glanceway")
    }};
}

void GlancewayMainPanel::populateFlyout (AEGP_FlyoutMenuItem* items, A_long* numItems)
{
    if (numItems == nullptr)
        throw QKException (4, "no item count");

    // The count the host gets is the number of entries written into its array: a host that
    // offers fewer places than the menu has must never be told about entries it did not receive.
    const auto menu = buildFlyoutMenu();
    // On entry the count is the room in the host's array. Room for 12 gives the first 12 entries,
    // room for 30 gives all 20, and a negative count or a null array gives 0, so the copy never
    // touches a null pointer.
    const A_long capacity = items != nullptr ? *numItems : 0;
    const A_long written = std::clamp<A_long> (capacity, 0, numFlyoutEntries);

    std::copy (menu.begin(), menu.begin() + written, items);
    *numItems = written;
}

void GlancewayMainPanel::doFlyoutCommand (AEGP_FlyoutMenuCmdID commandId)
{
    using namespace PreviewSettings;

    // Each case that affects the display changes the setting first and calls the content component
    // second, since that component reads the globals and would otherwise apply the old value.
    switch (commandId)
    {
        case transparencyGridCommand:
            backgroundType = transparencyGrid;
            content->updateBackground();
            break;

        case customColorCommand:
        {
            juce::uint32 picked = 0;

            // A cancelled or failed picker means no colour: both settings stay as they were.
            if (pickColor (backgroundColor, picked))
            {
                backgroundColor = picked;
                backgroundType = customColor;
            }

            content->updateBackground();
            break;
        }

        case compositionBackgroundCommand:
            backgroundType = compositionBackground;
            content->updateBackground();
            break;

        case fitUpTo100Command:
        case fitCommand:
        case actualSizeCommand:
            scalingMode = commandId == fitUpTo100Command ? fitUpTo100
                        : commandId == fitCommand        ? fit
                                                         : actualSize;
            content->updateScalingMode();
            // The background covers exactly the area of the image, and the scaling mode changes
            // that area, so the background is updated after the image view.
            content->updateBackground();
            break;

        case autoplayCommand:
            autoPlay = ! autoPlay;
            content->updatePlaybackSettings();
            break;

        case loopPlaybackCommand:
            loopPlayback = ! loopPlayback;
            content->updatePlaybackSettings();
            break;

        case showInfoCommand:
            showInfo = ! showInfo;
            content->updatePlaybackSettings();
            break;

        case startupUpdateCheckCommand:
            // Nothing is applied at once: the flag is read when a panel is constructed, and the
            // menu reads it for its check mark.
            startupUpdateCheck = ! startupUpdateCheck;
            break;

        case checkForUpdateNowCommand:
            QKAppWebservice::instance().checkForUpdate (true);
            break;

        case lockCurrentItemCommand:
            // Releasing the lock is always possible, but locking needs an item on view. Neither
            // redraws anything; after a release, the next frontmost tick in update catches up with
            // the candidate.
            if (locked)
                locked = false;
            else if (shownItem != nullptr)
                locked = true;
            break;

        case aboutCommand:
            showModalDialog (new AboutDialog(), getComponent(), {});
            break;

        default:
            break;
    }
}

//==============================================================================
void GlancewayMainPanel::onUpdateCheckReceived (const WSUpdateCheckReceivedEvent& event)
{
    // An available update is announced whoever started the check. A negative result is reported
    // only when the user asked for it, so a start-up check that finds nothing stays silent.
    if (event.updateRequired)
    {
        showModalDialog (new QKPluginUpdateDialog (event.newVersion, event.url, event.releaseNotes),
                         getComponent(), {});
    }
    else if (event.userInitiated)
    {
        const auto message = QKStringTable::get (QKStringTable::noUpdateMessage)
                                 .replace ("@VERSION@", getPluginVersionString());
        showInfoMessageBox (message);
    }
}
