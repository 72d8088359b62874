#include "AEPanel.h"
#include "AEHostContext.h"
#include "AEPanelInfo.h"
#include "QKException.h"

#include <cmath>

#if JUCE_WINDOWS
namespace juce { JUCE_API double getScaleFactorForWindow (HWND); }
#endif

namespace
{
    /** The display scale of the host's container window: its DPI over 96, as Windows gives it to
        a DPI-aware host (1.5 at 150%). A host that is not DPI aware is told 96 and has its windows
        stretched by Windows itself. The Linux stand-in has no display scaling. */
    float containerScaleFactor ([[maybe_unused]] HWND container)
    {
       #if JUCE_WINDOWS
        const double scale = juce::getScaleFactorForWindow (container);   // 1 where the system cannot tell
        if (scale > 0.0)
            return (float) scale;
       #endif
        return 1.0f;
    }

    /** The module's windows are drawn at the scale of the display its panel lives on. JUCE, inside
        a host's process, leaves the system's scale to the plug-in: its peers work in the window's
        physical pixels, and the desktop scale factor turns those into the components' units. */
    void followContainerScale (HWND container)
    {
        const float scale = containerScaleFactor (container);
        auto& desktop = juce::Desktop::getInstance();
        if (! juce::approximatelyEqual (desktop.getGlobalScaleFactor(), scale))
            desktop.setGlobalScaleFactor (scale);
    }

    /** A physical length of the container in the component's units, rounded up: the component's
        window, scaled back to physical pixels, then covers the whole client area. */
    int toComponentUnits (LONG physical, float scale)
    {
        if (scale == 1.0f)
            return (int) physical;
        return (int) std::ceil ((double) physical / (double) scale - 1.0e-6);
    }
}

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
    followContainerScale (containerWindow);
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
                // The client rectangle is in physical pixels; the component's size is in units of
                // the display's scale.
                followContainerScale (window);
                const float scale = juce::Desktop::getInstance().getGlobalScaleFactor();
                RECT r {};
                GetClientRect (window, &r);
                component->setBounds (component->getX(), component->getY(),
                                      toComponentUnits (r.right - r.left, scale),
                                      toComponentUnits (r.bottom - r.top, scale));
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
