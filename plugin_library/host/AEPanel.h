#pragma once

#include "AEGPInterface.h"
#include "AEWindows.h"
#include <juce_gui_basics/juce_gui_basics.h>

struct AEPanelInfo;

/** Base of every dockable panel the library hosts.

    A product derives one class per panel; the panel's factory makes its objects when the host opens
    the panel. The base sets the panel's title in the host, offers the operations through which the
    host and the idle hook drive the panel, and puts the panel's component into the host's container
    window: the component becomes a native child of it, and the container is subclassed (window
    property "QKAEPanelPtr") so that the component follows the container's size.

    A derived panel calls detachFromHostWindow() in its own destructor, while its component still
    exists; the base destructor detaches too, as a safety net, if that was not done.
*/
class AEPanel : public juce::MouseListener,
                public juce::FocusChangeListener
{
public:
    AEPanel (AEGP_PanelH panelHandle, HWND containerWindow, const AEPanelInfo& info);
    ~AEPanel() override;

    void mouseDown (const juce::MouseEvent&) override {}

    virtual void getSnapSizes (A_LPoint* snapSizes, A_long* numSizes);
    virtual void populateFlyout (AEGP_FlyoutMenuItem* items, A_long* numItems);
    virtual void doFlyoutCommand (AEGP_FlyoutMenuCmdID commandId);
    virtual void update (bool frontmost);
    virtual void slowUpdate (bool frontmost);
    virtual void shown();
    virtual void hidden();
    virtual juce::Component* getComponent() = 0;

    void globalFocusChanged (juce::Component*) override {}

    /** Called once by the create-panel hook right after the factory made the panel. */
    void initialiseGui();
    void attachToHostWindow();
    /** Gives the container its own procedure back and removes the property; never throws. */
    void detachFromHostWindow() noexcept;

    LRESULT handleHostMessage (HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND getContainerWindow() const noexcept       { return containerWindow; }
    AEGP_PanelH getPanelHandle() const noexcept    { return panelHandle; }
    const juce::String& getMatchName() const noexcept { return matchName; }
    const juce::String& getTitle() const noexcept  { return title; }
    bool isAttached() const noexcept               { return attached; }

    static constexpr const char* panelPropertyName = "QKAEPanelPtr";

protected:
    HWND containerWindow;
    AEGP_PanelH panelHandle;
    juce::String matchName, title;
    bool guiInitialised = false;
    LONG_PTR savedWindowProc = 0;

private:
    bool attached = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AEPanel)
};

/** The window procedure installed on a container window while a panel is attached to it. */
LRESULT CALLBACK panelWindowProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam);
