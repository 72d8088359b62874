/*
 * Wraps the host's suite calls in plain functions that return a value and turn a host error into
 * an exception. The getters preset their result, let the host fill it in and return it. Text
 * arrives in a memory handle: memHandleToString() locks it and has utf16ToString() convert the
 * contents, and takeHostText() also frees the handle. The panel functions at the end use the held
 * panel suite instead of going through AESuiteHandler.
 */
#include "AEHostQueries.h"
#include "AEHostContext.h"
#include "AESuiteHandler.h"
#include "QKException.h"

#include <cmath>
#include <vector>

namespace
{
    // The host hands item names and footage paths over in memory handles that the caller owns.
    // The handle is freed on every path once the host has given it; a failure while reading it is
    // reported only after that, and a failure of the free itself only when nothing failed before.
    juce::String takeHostText (AEGP_MemHandle handle)
    {
        juce::String text;

        try
        {
            text = memHandleToString (handle);
        }
        catch (...)
        {
            if (handle != nullptr)
                AESuiteHandler::getMemorySuite()->AEGP_FreeMemHandle (handle);
            throw;
        }

        if (handle != nullptr)
            throwIfHostError (AESuiteHandler::getMemorySuite()->AEGP_FreeMemHandle (handle));

        return text;
    }

    juce::uint32 channelToByte (double value) noexcept
    {
        // Truncation toward zero, keeping the low 8 bits; out-of-range values wrap as the host's
        // own conversion does. Non-finite values have no integer form and become 0.
        const double scaled = value * 255.0;

        // The cast to a 32-bit integer is undefined beyond its range, so such values are caught
        // before it.
        if (! std::isfinite (scaled) || std::abs (scaled) >= 2147483648.0)
            return 0;

        // 0.5 gives 127.5 and so 0x7F; 1.5 gives 382 and wraps to 0x7E; -0.1 gives -25 and wraps
        // to 0xE7.
        return (juce::uint32) (juce::int32) scaled & 0xffu;
    }
}

//==============================================================================
AEGP_ItemH getActiveItem()
{
    // Stays null if the host reports success without an item, so callers have to expect null.
    AEGP_ItemH item = nullptr;
    throwIfHostError (AESuiteHandler::getItemSuite()->AEGP_GetActiveItem (&item));
    return item;
}

bool isItemSelected (AEGP_ItemH item)
{
    A_Boolean selected = 0;
    throwIfHostError (AESuiteHandler::getItemSuite()->AEGP_IsItemSelected (item, &selected));
    return selected != 0;
}

juce::uint16 getItemType (AEGP_ItemH item)
{
    AEGP_ItemType type = AEGP_ItemType_NONE;
    throwIfHostError (AESuiteHandler::getItemSuite()->AEGP_GetItemType (item, &type));
    return (juce::uint16) type;
}

juce::String getItemName (AEGP_ItemH item)
{
    AEGP_MemHandle handle = nullptr;
    // The host is asked in the name of hostPluginId, so initHostGlobals() has to run first.
    // takeHostText() then frees the handle.
    throwIfHostError (AESuiteHandler::getItemSuite()->AEGP_GetItemName (hostPluginId, item, &handle));
    return takeHostText (handle);
}

juce::int32 getItemID (AEGP_ItemH item)
{
    A_long id = 0;
    throwIfHostError (AESuiteHandler::getItemSuite()->AEGP_GetItemID (item, &id));
    return id;
}

juce::uint32 getItemFlags (AEGP_ItemH item)
{
    AEGP_ItemFlags flags = 0;
    throwIfHostError (AESuiteHandler::getItemSuite()->AEGP_GetItemFlags (item, &flags));
    return (juce::uint32) flags;
}

A_Time getItemDuration (AEGP_ItemH item)
{
    // A time is value over scale; presetting the scale to 1 keeps a division by it defined if the
    // host writes nothing.
    A_Time duration { 0, 1 };
    throwIfHostError (AESuiteHandler::getItemSuite()->AEGP_GetItemDuration (item, &duration));
    return duration;
}

A_Time getItemCurrentTime (AEGP_ItemH item)
{
    A_Time time { 0, 1 };
    throwIfHostError (AESuiteHandler::getItemSuite()->AEGP_GetItemCurrentTime (item, &time));
    return time;
}

//==============================================================================
AEGP_FootageH getMainFootageFromItem (AEGP_ItemH item)
{
    AEGP_FootageH footage = nullptr;
    throwIfHostError (AESuiteHandler::getFootageSuite()->AEGP_GetMainFootageFromItem (item, &footage));
    return footage;
}

juce::int32 getFootageNumFiles (AEGP_FootageH footage)
{
    // The host call fills in both counts; filesPerFrame is there only to satisfy it and is
    // dropped.
    A_long numFiles = 0, filesPerFrame = 0;
    throwIfHostError (AESuiteHandler::getFootageSuite()->AEGP_GetFootageNumFiles (footage, &numFiles, &filesPerFrame));
    return numFiles;
}

juce::String getFootagePath (AEGP_FootageH footage)
{
    AEGP_MemHandle handle = nullptr;
    throwIfHostError (AESuiteHandler::getFootageSuite()->AEGP_GetFootagePath (footage, 0, 0, &handle));
    return takeHostText (handle);
}

AEGP_FootageInterp getFootageInterpretation (AEGP_ItemH item)
{
    AEGP_FootageInterp interpretation {};
    throwIfHostError (AESuiteHandler::getFootageSuite()->AEGP_GetFootageInterpretation (item, false, &interpretation));
    return interpretation;
}

//==============================================================================
AEGP_CompH getCompFromItem (AEGP_ItemH item)
{
    AEGP_CompH comp = nullptr;
    throwIfHostError (AESuiteHandler::getCompSuite()->AEGP_GetCompFromItem (item, &comp));
    return comp;
}

juce::uint32 colorValToARGB (const AEGP_ColorVal& colour) noexcept
{
    // Channels are cut to 8 bits before the shift, so none spills into its neighbour: alpha 1, red
    // 0.5, green 0, blue 1 gives 0xFF7F00FF.
    return (channelToByte (colour.alphaF) << 24)
         | (channelToByte (colour.redF)   << 16)
         | (channelToByte (colour.greenF) << 8)
         |  channelToByte (colour.blueF);
}

juce::uint32 getCompBGColor (AEGP_CompH comp)
{
    AEGP_ColorVal colour {};
    throwIfHostError (AESuiteHandler::getCompSuite()->AEGP_GetCompBGColor (comp, &colour));
    return colorValToARGB (colour);
}

void disposeRenderOptions (AEGP_RenderOptionsH options)
{
    // A failing dispose throws, so a destructor that calls this has to catch the exception itself.
    throwIfHostError (AESuiteHandler::getRenderOptionsSuite()->AEGP_Dispose (options));
}

//==============================================================================
juce::String utf16ToString (const A_UTF16Char* text)
{
    if (text == nullptr || text[0] == 0)
        return {};

    // The host's text is taken as it comes: a pair of surrogates is one character, and a lone
    // surrogate (which no valid UTF-16 text holds) becomes U+FFFD rather than a broken character.
    std::vector<juce::juce_wchar> utf32;

    for (size_t i = 0; text[i] != 0; ++i)
    {
        const juce::uint32 unit = (juce::uint16) text[i];

        if (unit >= 0xd800 && unit <= 0xdbff)
        {
            // Reading one ahead stays inside the text because text[i] is not the terminator; if
            // the next unit is, its 0 fails the test below.
            const juce::uint32 next = (juce::uint16) text[i + 1];

            if (next >= 0xdc00 && next <= 0xdfff)
            {
                // The pair 0xD83D 0xDE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600.
                utf32.push_back ((juce::juce_wchar) (0x10000 + ((unit - 0xd800) << 10) + (next - 0xdc00)));
                ++i;
                continue;
            }

            // The next unit is not consumed: 0xD83D followed by 0x0041 gives U+FFFD and then the
            // letter A.
            utf32.push_back (0xfffd);
        }
        else if (unit >= 0xdc00 && unit <= 0xdfff)
        {
            utf32.push_back (0xfffd);
        }
        else
        {
            utf32.push_back ((juce::juce_wchar) unit);
        }
    }

    // The string is read up to a zero, so the vector has to end in one.
    utf32.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (utf32.data()));
}

juce::String memHandleToString (AEGP_MemHandle handle)
{
    // A null handle reads as empty text. Otherwise the handle is only locked and read here;
    // freeing it is left to the caller.
    if (handle == nullptr)
        return {};

    auto* memory = AESuiteHandler::getMemorySuite();

    void* address = nullptr;
    throwIfHostError (memory->AEGP_LockMemHandle (handle, &address));

    juce::String text;

    try
    {
        // The text is copied while the handle is locked, since the address holds only until the
        // unlock.
        text = utf16ToString (static_cast<const A_UTF16Char*> (address));
    }
    catch (...)
    {
        // The result is ignored so that the first failure is the one that reaches the caller.
        memory->AEGP_UnlockMemHandle (handle);
        throw;
    }

    throwIfHostError (memory->AEGP_UnlockMemHandle (handle));
    return text;
}

//==============================================================================
namespace
{
    AEGP_WorkspacePanelSuite1& heldPanelSuite()
    {
        // The pointer is null before initHostGlobals() and after clearHostGlobals(), so a panel
        // call made then throws instead of using it.
        if (hostPanelSuite == nullptr)
            throw QKException (5, "no panel suite");

        return *hostPanelSuite;
    }
}

void setPanelTitle (AEGP_PanelH panelHandle, const juce::String& title)
{
    // The UTF-8 pointer belongs to title, which outlives this call.
    throwIfHostError (heldPanelSuite().AEGP_SetTitle (panelHandle, (const A_u_char*) title.toRawUTF8()));
}

AEPanelShownState isPanelShown (const juce::String& matchName)
{
    A_Boolean tabShown = 0, frontmost = 0;
    throwIfHostError (heldPanelSuite().AEGP_IsShown ((const A_u_char*) matchName.toRawUTF8(), &tabShown, &frontmost));
    return { tabShown != 0, frontmost != 0 };
}

void togglePanelVisibility (const juce::String& matchName)
{
    throwIfHostError (heldPanelSuite().AEGP_ToggleVisibility ((const A_u_char*) matchName.toRawUTF8()));
}
