/*
 * Registers menu commands and create-panel hooks with the host, and routes the host's panel
 * callbacks to the panel objects. A record's index in the registry travels as the refcon and is
 * turned back into a record on each callback. createPanelHook runs the record's factory and stores
 * the result, which the three other callbacks then reach through the record.
 */
#include "AEPanelInfo.h"
#include "AEHostContext.h"
#include "AEPanel.h"
#include "AEPlugin.h"
#include "AESuiteHandler.h"
#include "QKException.h"

#include <cstdlib>
#include <cstring>

std::vector<AEPanelInfo>& panelRegistry()
{
    static std::vector<AEPanelInfo> registry;
    return registry;
}

//==============================================================================
ZeroingByteBuffer::ZeroingByteBuffer (size_t numBytes)
{
    // Size 0 keeps a null block: calloc may answer null for it, which the check below would take
    // for a failed allocation.
    if (numBytes == 0)
        return;

    data = static_cast<juce::uint8*> (std::calloc (numBytes, 1));

    if (data == nullptr)
        throw QKException (2);

    size = numBytes;
}

ZeroingByteBuffer::~ZeroingByteBuffer()
{
    if (data != nullptr)
    {
        // volatile, so the clearing of a block about to be freed is not optimised away
        volatile juce::uint8* p = data;
        for (size_t i = 0; i < size; ++i)
            p[i] = 0;

        std::free (data);
    }
}

std::unique_ptr<ZeroingByteBuffer> ZeroingByteBuffer::fromString (const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    const size_t numBytes = utf8.sizeInBytes() - 1;   // without JUCE's own terminator

    // The extra byte stays zero from calloc and ends the text: "abc" copies 3 bytes into a block
    // of 4, and an empty text still gets 1.
    auto buffer = std::make_unique<ZeroingByteBuffer> (numBytes + 1);
    std::memcpy (buffer->getData(), utf8.getAddress(), numBytes);
    return buffer;
}

std::unique_ptr<ZeroingByteBuffer> toHostText (const juce::String& text)
{
    return ZeroingByteBuffer::fromString (text);
}

//==============================================================================
A_long getUniqueCommand()
{
    AEGP_Command command = 0;
    throwIfHostError (AESuiteHandler::getCommandSuite()->AEGP_GetUniqueCommand (&command));
    return command;
}

void insertMenuCommand (A_long commandId, const juce::String& name)
{
    const auto text = toHostText (name);   // made before the suite is asked for, zeroed on every path
    throwIfHostError (AESuiteHandler::getCommandSuite()->AEGP_InsertMenuCommand (
        commandId, (const A_char*) text->getData(), AEGP_Menu_WINDOW, AEGP_MENU_INSERT_SORTED));
}

void registerCreatePanelHook (const juce::String& matchName, size_t index)
{
    if (hostPanelSuite == nullptr)
        throw QKException (5);

    // The index is passed, not the record's address, because a growing vector moves its records.
    throwIfHostError (hostPanelSuite->AEGP_RegisterCreatePanelHook (
        hostPluginId, (const A_u_char*) matchName.toRawUTF8(), &createPanelHook,
        (AEGP_CreatePanelRefcon) (uintptr_t) index, true));
}

//==============================================================================
namespace
{
    // Panel callbacks answer 1 for every failure, whatever it was.
    template <typename Body>
    A_Err panelBoundary (Body&& body) noexcept
    {
        try
        {
            body();
            return A_Err_NONE;
        }
        catch (...)
        {
            return A_Err_GENERIC;
        }
    }

    // Index 0 arrives as a null refcon and is valid. An index past the end throws, which
    // panelBoundary turns into the generic error.
    AEPanelInfo& recordFor (const void* refcon)
    {
        return AEPlugin::getPanelInfo ((size_t) (uintptr_t) refcon);
    }
}

A_Err createPanelHook (AEGP_GlobalRefcon, AEGP_CreatePanelRefcon refcon, AEGP_PlatformViewRef container,
                       AEGP_PanelH panelHandle, AEGP_PanelFunctions1* functions, AEGP_PanelRefcon* panelRefcon)
{
    return panelBoundary ([&]
    {
        auto& info = recordFor (refcon);

        functions->GetSnapSizes    = &panelGetSnapSizes;
        functions->PopulateFlyout  = &panelPopulateFlyout;
        functions->DoFlyoutCommand = &panelDoFlyoutCommand;

        // The old panel (if this was its last reference) goes before the new one is made.
        info.panel.reset();

        // If the factory or initialiseGui throws, the record is left without a panel, since the
        // old one is already gone.
        auto panel = info.factory (container, panelHandle, info);

        if (panel != nullptr)
            panel->initialiseGui();

        // A null panel from the factory is accepted too: the later callbacks then do nothing and
        // report success.
        info.panel = std::move (panel);
        info.containerWindow = container;
        // Starting as shown means the idle loop calls shown() only after the panel has been hidden
        // once.
        info.shown = true;
        *panelRefcon = (AEGP_PanelRefcon) refcon;
    });
}

A_Err panelGetSnapSizes (AEGP_PanelRefcon refcon, A_LPoint* snapSizes, A_long* numSizes)
{
    return panelBoundary ([&]
    {
        // The local shared_ptr keeps the panel alive during the call, even if its record is reset
        // meanwhile.
        if (auto panel = recordFor (refcon).panel)
            panel->getSnapSizes (snapSizes, numSizes);
    });
}

A_Err panelPopulateFlyout (AEGP_PanelRefcon refcon, AEGP_FlyoutMenuItem* items, A_long* numItems)
{
    return panelBoundary ([&]
    {
        if (auto panel = recordFor (refcon).panel)
            panel->populateFlyout (items, numItems);
    });
}

A_Err panelDoFlyoutCommand (AEGP_PanelRefcon refcon, AEGP_FlyoutMenuCmdID commandId)
{
    return panelBoundary ([&]
    {
        if (auto panel = recordFor (refcon).panel)
            panel->doFlyoutCommand (commandId);
    });
}
