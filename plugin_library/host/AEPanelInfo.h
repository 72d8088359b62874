#pragma once

#include "AEGPInterface.h"
#include "AEWindows.h"
#include <juce_core/juce_core.h>
#include <functional>
#include <memory>
#include <vector>

class AEPanel;
struct AEPanelInfo;

/** Makes a panel object from the container window, the host's panel handle and its record. */
using AEPanelFactory = std::function<std::shared_ptr<AEPanel> (HWND, AEGP_PanelH, const AEPanelInfo&)>;

/** The registration record of one panel; its position in the panel list is its hooks' refcon. */
struct AEPanelInfo
{
    juce::String matchName;
    juce::String title;
    A_long commandId = 0;
    std::shared_ptr<AEPanel> panel;
    AEPanelFactory factory;
    HWND containerWindow = nullptr;
    bool shown = false;
};

/** The process-wide list of panel records, in registration order. Records are only appended
    while the plug-in runs and all go together when the plug-in object is destroyed. */
std::vector<AEPanelInfo>& panelRegistry();

/** A heap block handed to the host as text: zero-filled when made and again before it is freed. */
class ZeroingByteBuffer
{
public:
    explicit ZeroingByteBuffer (size_t size);
    ~ZeroingByteBuffer();

    /** The text's UTF-8 bytes followed by one zero byte. */
    static std::unique_ptr<ZeroingByteBuffer> fromString (const juce::String& text);

    size_t getSize() const noexcept { return size; }
    juce::uint8* getData() const noexcept { return data; }

private:
    size_t size = 0;
    juce::uint8* data = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ZeroingByteBuffer)
};

/** The zero-terminated UTF-8 form of a menu name, as the Window-menu registration hands it over. */
std::unique_ptr<ZeroingByteBuffer> toHostText (const juce::String& text);

A_long getUniqueCommand();
void insertMenuCommand (A_long commandId, const juce::String& name);
void registerCreatePanelHook (const juce::String& matchName, size_t index);

extern "C"
{
A_Err createPanelHook (AEGP_GlobalRefcon, AEGP_CreatePanelRefcon refcon, AEGP_PlatformViewRef container,
                       AEGP_PanelH panelHandle, AEGP_PanelFunctions1* functions, AEGP_PanelRefcon* panelRefcon);
A_Err panelGetSnapSizes (AEGP_PanelRefcon refcon, A_LPoint* snapSizes, A_long* numSizes);
A_Err panelPopulateFlyout (AEGP_PanelRefcon refcon, AEGP_FlyoutMenuItem* items, A_long* numItems);
A_Err panelDoFlyoutCommand (AEGP_PanelRefcon refcon, AEGP_FlyoutMenuCmdID commandId);
}
