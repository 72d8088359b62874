#include "AEPanel.h"
#include "AEHostContext.h"
#include "AEPanelInfo.h"
#include "QKException.h"

AEPanel::AEPanel (AEGP_PanelH handle, HWND container, const AEPanelInfo& info)
    : containerWindow (container),
      panelHandle (handle),
      matchName (info.matchName),
      title (info.title)
{
    if (hostPanelSuite == nullptr)
        throw QKException (5);

    throwIfHostError (hostPanelSuite->AEGP_SetTitle (panelHandle, (const A_u_char*) title.toRawUTF8()));

    juce::Desktop::getInstance().addGlobalMouseListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

AEPanel::~AEPanel()
{
    // Normally the derived panel has detached already. If not, at least give the container its own
    // procedure back: a window left pointing at a freed panel would crash on its next message.
    // The component is not touched here; the derived destructor may have deleted it.
    if (attached)
    {
        SetWindowLongPtrA (containerWindow, GWLP_WNDPROC, savedWindowProc);
        RemovePropA (containerWindow, panelPropertyName);
        attached = false;
    }

    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void AEPanel::getSnapSizes (A_LPoint* snapSizes, A_long* numSizes)
{
    if (snapSizes == nullptr || numSizes == nullptr)
        throw QKException (4, "no snap size array");

    // The count is out only: the host need not set it before the call.
    snapSizes[0] = { 100, 100 };
    snapSizes[1] = { 200, 400 };
    *numSizes = 2;
}

void AEPanel::populateFlyout (AEGP_FlyoutMenuItem*, A_long* numItems) { *numItems = 0; }
void AEPanel::doFlyoutCommand (AEGP_FlyoutMenuCmdID) {}
void AEPanel::update (bool) {}
void AEPanel::slowUpdate (bool) {}
void AEPanel::shown() {}
void AEPanel::hidden() {}

void AEPanel::initialiseGui()
{
    if (guiInitialised)
        throw QKException (5, "gui already initialized");

    guiInitialised = true;
    attachToHostWindow();
    getComponent()->setWantsKeyboardFocus (true);
}

void AEPanel::attachToHostWindow()
{
    // Attaching twice would save our own procedure as the container's and recurse on every message.
    if (attached)
        return;

    auto* component = getComponent();

    if (component == nullptr)
        throw QKException (5, "Gui component cannot be NULL");

    component->setOpaque (true);
    component->addToDesktop (0, (void*) containerWindow);
    component->setVisible (true);

    savedWindowProc = SetWindowLongPtrA (containerWindow, GWLP_WNDPROC, (LONG_PTR) &panelWindowProc);
    SetPropA (containerWindow, panelPropertyName, (HANDLE) this);
    attached = true;
}

void AEPanel::detachFromHostWindow() noexcept
{
    try
    {
        if (auto* component = getComponent())
            if (component->isOnDesktop())
                component->removeFromDesktop();
    }
    catch (...) {}

    if (attached)
    {
        SetWindowLongPtrA (containerWindow, GWLP_WNDPROC, savedWindowProc);
        RemovePropA (containerWindow, panelPropertyName);
        attached = false;
    }
}

LRESULT AEPanel::handleHostMessage (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT || message == WM_SIZING)
    {
        try
        {
            if (auto* component = getComponent())
            {
                RECT r {};
                GetClientRect (window, &r);
                component->setBounds (component->getX(), component->getY(),
                                      r.right - r.left, r.bottom - r.top);
                InvalidateRect (window, &r, FALSE);
            }
        }
        catch (...) {}   // the message is passed on whatever happened
    }

    if (message == WM_PAINT || savedWindowProc == 0)
        return DefWindowProcA (window, message, wParam, lParam);

    return CallWindowProcA ((WNDPROC) savedWindowProc, window, message, wParam, lParam);
}

LRESULT CALLBACK panelWindowProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (auto* panel = static_cast<AEPanel*> (GetPropA (window, AEPanel::panelPropertyName)))
        return panel->handleHostMessage (window, message, wParam, lParam);

    return DefWindowProcA (window, message, wParam, lParam);
}
