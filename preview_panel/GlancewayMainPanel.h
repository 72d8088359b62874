#pragma once

#include "AEPanel.h"
#include "QKEvent.h"
#include "WSUpdateCheckReceivedEvent.h"
#include <array>
#include <memory>

namespace juce { class GlancewayJucePanel; }

/** The Glanceway panel object: made by the panel's factory when the host opens the panel and
    released by the panel registry when the host opens it again or the plug-in goes.

    It owns the content component shown in the host's panel window, follows the host's active item
    on every idle tick (or keeps the locked one) and decides how an item is previewed: a footage
    file with moving video or sound goes to a player, everything else of a composition or footage
    item is rendered by the host at time 0. It carries the flyout menu and its commands, starts
    the start-up update check once per load of the module, and answers update-check results.
    Message thread only.
*/
class GlancewayMainPanel : public AEPanel,
                           public QKStaticEventListener<WSUpdateCheckReceivedEvent>
{
public:
    GlancewayMainPanel (AEGP_PanelH panelHandle, HWND containerWindow, const AEPanelInfo& info);
    ~GlancewayMainPanel() override;

    void populateFlyout (AEGP_FlyoutMenuItem* items, A_long* numItems) override;
    void doFlyoutCommand (AEGP_FlyoutMenuCmdID commandId) override;
    void update (bool frontmost) override;
    juce::Component* getComponent() override;

    void onEvent (const WSUpdateCheckReceivedEvent& event) override { onUpdateCheckReceived (event); }
    void onUpdateCheckReceived (const WSUpdateCheckReceivedEvent& event);

    /** The command ids of the flyout menu; the host hands them back unchanged. */
    enum PanelMenuCommand
    {
        transparencyGridCommand      = 30,
        customColorCommand           = 31,
        compositionBackgroundCommand = 32,
        fitUpTo100Command            = 33,
        fitCommand                   = 34,
        actualSizeCommand            = 35,   // no entry sends it
        autoplayCommand              = 36,
        loopPlaybackCommand          = 37,
        startupUpdateCheckCommand    = 38,
        checkForUpdateNowCommand     = 39,
        showInfoCommand              = 40,
        lockCurrentItemCommand       = 41,
        aboutCommand                 = 42
    };

    static constexpr int numFlyoutEntries = 20;

    juce::GlancewayJucePanel& getContent() const noexcept { return *content; }
    AEGP_ItemH getCandidateItem() const noexcept           { return candidateItem; }
    AEGP_ItemH getShownItem() const noexcept               { return shownItem; }
    bool isLocked() const noexcept                         { return locked; }

private:
    void showItem (AEGP_ItemH item);
    std::array<AEGP_FlyoutMenuItem, numFlyoutEntries> buildFlyoutMenu() const;

    std::unique_ptr<juce::GlancewayJucePanel> content;
    AEGP_ItemH candidateItem = nullptr;
    AEGP_ItemH shownItem = nullptr;
    bool locked = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlancewayMainPanel)
};
