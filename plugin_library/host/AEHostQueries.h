#pragma once

#include "AEGPInterface.h"
#include <juce_core/juce_core.h>

/*  Thin wrappers over the host's item, footage, composition and memory suites.

    Each one takes its suite from the library's suite handler, makes exactly one host call (the text
    getters also free the host's memory handle) and returns the result in a library type. A host
    error is never returned: it is thrown as AEException with the host's number; a suite the host
    cannot give is the suite handler's missing-suite error. Host handles are passed through and
    never owned here. Message thread only; nothing is kept between calls.
*/

/** The host's active item; null when there is none. */
AEGP_ItemH getActiveItem();
bool isItemSelected (AEGP_ItemH item);
/** The host's item type code: 2 composition, 4 footage, others are not previewed. */
juce::uint16 getItemType (AEGP_ItemH item);
/** The item's name; the host's memory handle is freed on every path once the host gave it. */
juce::String getItemName (AEGP_ItemH item);
juce::int32 getItemID (AEGP_ItemH item);
/** The host's flag word: 0x10 has video, 0x20 has audio, 0x40 still. */
juce::uint32 getItemFlags (AEGP_ItemH item);
A_Time getItemDuration (AEGP_ItemH item);
A_Time getItemCurrentTime (AEGP_ItemH item);

AEGP_FootageH getMainFootageFromItem (AEGP_ItemH item);
/** The number of main files; the per-frame count the host also reports is dropped. */
juce::int32 getFootageNumFiles (AEGP_FootageH footage);
/** The path of the first file of frame 0; the memory handle is freed as for item names. */
juce::String getFootagePath (AEGP_FootageH footage);
/** The interpretation of the item's main footage, never of its proxy. */
AEGP_FootageInterp getFootageInterpretation (AEGP_ItemH item);

AEGP_CompH getCompFromItem (AEGP_ItemH item);
/** The composition's background colour as packed ARGB: each channel times 255, truncated. */
juce::uint32 getCompBGColor (AEGP_CompH comp);

void disposeRenderOptions (AEGP_RenderOptionsH options);

/** A host colour of four doubles (0..1) as packed ARGB: times 255, truncated toward zero, low
    8 bits kept; no rounding and no clamping. */
juce::uint32 colorValToARGB (const AEGP_ColorVal& colour) noexcept;

/** The UTF-16 text in a host memory handle: locked, read and unlocked again, but not freed.
    A null handle is the empty text and makes no host call. */
juce::String memHandleToString (AEGP_MemHandle handle);
/** A zero-terminated UTF-16 text; surrogate pairs become one character. Null is the empty text. */
juce::String utf16ToString (const A_UTF16Char* text);

// Panel queries on the held Workspace Panel suite; the library offers them for products.
void setPanelTitle (AEGP_PanelH panelHandle, const juce::String& title);
struct AEPanelShownState { bool tabShown = false; bool frontmost = false; };
AEPanelShownState isPanelShown (const juce::String& matchName);
void togglePanelVisibility (const juce::String& matchName);
