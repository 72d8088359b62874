// The host interface as the host's SDK lays it out for 64-bit Windows: every number below is typed
// in from the host's published layout, never taken from our own declarations.
#include "AEGPInterface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

namespace
{
    // One number from our declarations beside the number the host uses. Sizes, offsets, slot
    // positions, constants and signedness are all reduced to this form, so they can share one
    // table and one loop, and a new check needs only a new row.
    struct Fact
    {
        // Built by the macros from their own arguments, so a failing row names its type, field or
        // slot. It points at a string literal and needs no owner.
        const char* what;
        // Wide and signed, so that it takes sizes and offsets as well as negative constants such
        // as AEGP_MENU_INSERT_SORTED, which is -2.
        long long actual;
        long long expected;
    };

    // Catches types whose width depends on the platform. A plain long has 4 bytes on 64-bit
    // Windows but 8 on 64-bit Linux, so an A_long declared that way would match the host in one
    // build and not in the other.
    #define SIZE(type, bytes)          Fact { "size of " #type, (long long) sizeof (type), bytes }
    // Offsets catch swapped fields and wrong padding that leave the total size right. In
    // AEGP_FootageInterp, il takes 18 bytes and al starts at 20, after 2 bytes of padding; al
    // takes 8, which puts pd at 28. In FIEL_Label, type starts at 6 and order at 10, so those
    // records need different packing from one that aligns four-byte fields to multiples of four.
    #define AT(record, field, offset)  Fact { #record "::" #field, (long long) offsetof (record, field), offset }
    // Holds for tables made of pointers alone, where the size divided by the pointer size is the
    // number of entries: SPBasicSuite with 7 entries takes 56 bytes in a 64-bit build. An entry
    // missing or added changes the count even where no SLOT row covers it.
    #define SLOTS(table, count)        Fact { "slots of " #table, (long long) (sizeof (table) / sizeof (void*)), count }
    // A call through a suite uses whatever pointer sits at that position in the host's table. A
    // function declared one place off would compile and then call its neighbour with the wrong
    // arguments, so the position is checked, counting from 0.
    #define SLOT(table, function, i)   Fact { #table "::" #function, (long long) AEGP_SLOT_INDEX (table, function), i }
    // The # operator does not expand its operand, so the label keeps the constant's name even if
    // that is a macro, while (name) gives its value.
    #define VALUE(name, number)        Fact { #name, (long long) (name), number }
    // Needed beside SIZE because A_long and A_u_long both have 4 bytes and differ only in sign.
    // The trait is false for enums as well, so 0 means "not an unsigned arithmetic type".
    #define UNSIGNED(type, yes)        Fact { #type " is unsigned", (long long) std::is_unsigned_v<type>, yes }

    // The SLOTS rows count whole tables and the SLOT rows pin single entries. Both are needed:
    // swapping two entries leaves the count right, and an entry missing at the end leaves the
    // earlier positions right. When the module starts to call another entry, that entry needs its
    // own SLOT row.
    const Fact layout[] =
    {
        // Basic types
        SIZE (A_long, 4), UNSIGNED (A_long, 0), SIZE (A_u_long, 4), UNSIGNED (A_u_long, 1),
        SIZE (A_short, 2), UNSIGNED (A_short, 0), SIZE (A_u_short, 2), SIZE (A_UTF16Char, 2), UNSIGNED (A_UTF16Char, 1),
        SIZE (A_Boolean, 1), UNSIGNED (A_Boolean, 1), SIZE (A_u_char, 1), SIZE (A_char, 1), SIZE (PF_Boolean, 1),
        SIZE (A_FpLong, 8), SIZE (A_FpShort, 4), SIZE (A_u_longlong, 8), SIZE (A_Err, 4), SIZE (SPErr, 4),
        SIZE (SPBoolean, 4), UNSIGNED (SPBoolean, 0),
        SIZE (AEGP_PluginID, 4), SIZE (AEGP_Command, 4), SIZE (AEGP_MenuID, 4), SIZE (AEGP_WindowType, 4),
        SIZE (AEGP_WorldType, 4), SIZE (AEGP_ItemFlags, 4), SIZE (AEGP_MemFlag, 4), SIZE (PF_Field, 4),
        SIZE (AEGP_FlyoutMenuCmdID, 4), SIZE (AEGP_FlyoutMenuMarkType, 4), SIZE (AEGP_FlyoutMenuIndent, 4),
        SIZE (AEGP_HookPriority, 4), UNSIGNED (AEGP_HookPriority, 1),
        SIZE (AEGP_MemSize, 4), UNSIGNED (AEGP_MemSize, 1), SIZE (AEGP_AlphaFlags, 4), UNSIGNED (AEGP_AlphaFlags, 1),
        SIZE (AEGP_ItemType, 2), UNSIGNED (AEGP_ItemType, 0), SIZE (PF_App_ColorType, 2), UNSIGNED (PF_App_ColorType, 0),
        SIZE (AEGP_ItemH, 8), SIZE (AEGP_MemHandle, 8), SIZE (AEGP_PlatformViewRef, 8), SIZE (AEGP_PanelRefcon, 8),

        // Records
        SIZE (A_Time, 8), AT (A_Time, value, 0), AT (A_Time, scale, 4),
        SIZE (A_LPoint, 8), AT (A_LPoint, x, 0), AT (A_LPoint, y, 4),
        SIZE (A_Ratio, 8), AT (A_Ratio, num, 0), AT (A_Ratio, den, 4),
        SIZE (AEGP_ColorVal, 32), AT (AEGP_ColorVal, alphaF, 0), AT (AEGP_ColorVal, redF, 8),
        AT (AEGP_ColorVal, greenF, 16), AT (AEGP_ColorVal, blueF, 24),
        SIZE (PF_App_Color, 6), AT (PF_App_Color, red, 0), AT (PF_App_Color, green, 2), AT (PF_App_Color, blue, 4),
        SIZE (PF_PixelFloat, 16), AT (PF_PixelFloat, alpha, 0), AT (PF_PixelFloat, red, 4),
        AT (PF_PixelFloat, green, 8), AT (PF_PixelFloat, blue, 12),
        SIZE (PF_Pixel8, 4), AT (PF_Pixel8, alpha, 0), AT (PF_Pixel8, red, 1), AT (PF_Pixel8, green, 2), AT (PF_Pixel8, blue, 3),
        SIZE (FIEL_Label, 18), AT (FIEL_Label, signature, 0), AT (FIEL_Label, version, 4), AT (FIEL_Label, type, 6),
        AT (FIEL_Label, order, 10), AT (FIEL_Label, reserved, 14),
        SIZE (AEGP_AlphaLabel, 8), AT (AEGP_AlphaLabel, flags, 0), AT (AEGP_AlphaLabel, redCu, 4),
        AT (AEGP_AlphaLabel, greenCu, 5), AT (AEGP_AlphaLabel, blueCu, 6),
        SIZE (AEGP_LoopBehavior, 8), AT (AEGP_LoopBehavior, loops, 0), AT (AEGP_LoopBehavior, reserved, 4),
        SIZE (AEGP_FootageInterp, 72), AT (AEGP_FootageInterp, il, 0), AT (AEGP_FootageInterp, al, 20),
        AT (AEGP_FootageInterp, pd, 28), AT (AEGP_FootageInterp, loop, 32), AT (AEGP_FootageInterp, pix_aspect_ratio, 40),
        AT (AEGP_FootageInterp, native_fpsF, 48), AT (AEGP_FootageInterp, conform_fpsF, 56),
        AT (AEGP_FootageInterp, depthL, 64), AT (AEGP_FootageInterp, motion_dB, 68),
        SIZE (AEGP_FlyoutMenuItem, 24), AT (AEGP_FlyoutMenuItem, indent, 0), AT (AEGP_FlyoutMenuItem, type, 4),
        AT (AEGP_FlyoutMenuItem, enabledB, 8), AT (AEGP_FlyoutMenuItem, cmdID, 12), AT (AEGP_FlyoutMenuItem, utf8NameZ, 16),
        SIZE (AEGP_PanelFunctions1, 24), SLOT (AEGP_PanelFunctions1, GetSnapSizes, 0),
        SLOT (AEGP_PanelFunctions1, PopulateFlyout, 1), SLOT (AEGP_PanelFunctions1, DoFlyoutCommand, 2),

        // The basic suite and every suite slot the module calls
        SLOTS (SPBasicSuite, 7), SLOT (SPBasicSuite, AcquireSuite, 0), SLOT (SPBasicSuite, ReleaseSuite, 1),
        SLOTS (AEGP_WorkspacePanelSuite1, 5), SLOT (AEGP_WorkspacePanelSuite1, AEGP_RegisterCreatePanelHook, 0),
        SLOT (AEGP_WorkspacePanelSuite1, AEGP_SetTitle, 2), SLOT (AEGP_WorkspacePanelSuite1, AEGP_ToggleVisibility, 3),
        SLOT (AEGP_WorkspacePanelSuite1, AEGP_IsShown, 4),
        SLOTS (PF_AdvTimeSuite1, 4),
        SLOTS (AEGP_RegisterSuite6, 12), SLOT (AEGP_RegisterSuite6, AEGP_RegisterCommandHook, 0),
        SLOT (AEGP_RegisterSuite6, AEGP_RegisterUpdateMenuHook, 1), SLOT (AEGP_RegisterSuite6, AEGP_RegisterDeathHook, 2),
        SLOT (AEGP_RegisterSuite6, AEGP_RegisterIdleHook, 8),
        SLOTS (AEGP_CommandSuite1, 8), SLOT (AEGP_CommandSuite1, AEGP_GetUniqueCommand, 0),
        SLOT (AEGP_CommandSuite1, AEGP_InsertMenuCommand, 1), SLOT (AEGP_CommandSuite1, AEGP_EnableCommand, 4),
        SLOT (AEGP_CommandSuite1, AEGP_CheckMarkMenuCommand, 6),
        SLOTS (AEGP_MemorySuite1, 8), SLOT (AEGP_MemorySuite1, AEGP_FreeMemHandle, 1),
        SLOT (AEGP_MemorySuite1, AEGP_LockMemHandle, 2), SLOT (AEGP_MemorySuite1, AEGP_UnlockMemHandle, 3),
        SLOT (AEGP_MemorySuite1, AEGP_SetMemReportingOn, 6),
        SLOTS (AEGP_ItemSuite13, 27), SLOT (AEGP_ItemSuite13, AEGP_GetActiveItem, 2),
        SLOT (AEGP_ItemSuite13, AEGP_IsItemSelected, 3), SLOT (AEGP_ItemSuite13, AEGP_GetItemType, 5),
        SLOT (AEGP_ItemSuite13, AEGP_GetItemName, 7), SLOT (AEGP_ItemSuite13, AEGP_GetItemID, 9),
        SLOT (AEGP_ItemSuite13, AEGP_GetItemFlags, 10), SLOT (AEGP_ItemSuite13, AEGP_GetItemDuration, 14),
        SLOT (AEGP_ItemSuite13, AEGP_GetItemCurrentTime, 15),
        SLOTS (AEGP_FootageSuite11, 21), SLOT (AEGP_FootageSuite11, AEGP_GetMainFootageFromItem, 0),
        SLOT (AEGP_FootageSuite11, AEGP_GetFootageNumFiles, 2), SLOT (AEGP_FootageSuite11, AEGP_GetFootagePath, 3),
        SLOT (AEGP_FootageSuite11, AEGP_GetFootageInterpretation, 10),
        SLOTS (AEGP_CompSuite15, 34), SLOT (AEGP_CompSuite15, AEGP_GetCompFromItem, 0),
        SLOT (AEGP_CompSuite15, AEGP_GetCompBGColor, 4),
        SLOTS (AEGP_RenderOptionsSuite3, 21), SLOT (AEGP_RenderOptionsSuite3, AEGP_NewFromItem, 0),
        SLOT (AEGP_RenderOptionsSuite3, AEGP_Dispose, 2), SLOT (AEGP_RenderOptionsSuite3, AEGP_SetTime, 3),
        SLOT (AEGP_RenderOptionsSuite3, AEGP_SetWorldType, 9),
        SLOTS (AEGP_RenderSuite2, 10), SLOT (AEGP_RenderSuite2, AEGP_RenderAndCheckoutFrame, 0),
        SLOT (AEGP_RenderSuite2, AEGP_CheckinFrame, 1), SLOT (AEGP_RenderSuite2, AEGP_GetReceiptWorld, 2),
        SLOTS (AEGP_WorldSuite3, 13), SLOT (AEGP_WorldSuite3, AEGP_GetSize, 3),
        SLOT (AEGP_WorldSuite3, AEGP_GetRowBytes, 4), SLOT (AEGP_WorldSuite3, AEGP_GetBaseAddr8, 5),
        SLOTS (AEGP_PersistentDataSuite3, 18), SLOT (AEGP_PersistentDataSuite3, AEGP_GetApplicationBlob, 0),
        SLOT (AEGP_PersistentDataSuite3, AEGP_GetString, 8), SLOT (AEGP_PersistentDataSuite3, AEGP_SetString, 13),
        SLOTS (PF_AppSuite6, 11), SLOT (PF_AppSuite6, PF_AppGetBgColor, 0), SLOT (PF_AppSuite6, PF_AppGetColor, 1),
        SLOT (PF_AppSuite6, PF_AppColorPickerDialog, 6),

        // Values the module passes or compares
        VALUE (A_Err_NONE, 0), VALUE (A_Err_GENERIC, 1), VALUE (A_Err_PARAMETER, 3), VALUE (A_Err_ALLOC, 4),
        VALUE (A_Err_MISSING_SUITE, 13), VALUE (PF_Err_BAD_CALLBACK_PARAM, 516),
        VALUE (AEGP_ItemType_NONE, 0), VALUE (AEGP_ItemType_FOLDER, 1), VALUE (AEGP_ItemType_COMP, 2),
        VALUE (AEGP_ItemType_FOOTAGE, 4), VALUE (AEGP_ItemFlag_MISSING, 0x1), VALUE (AEGP_ItemFlag_HAS_VIDEO, 0x10),
        VALUE (AEGP_ItemFlag_HAS_AUDIO, 0x20), VALUE (AEGP_ItemFlag_STILL, 0x40),
        VALUE (AEGP_Menu_WINDOW, 7), VALUE (AEGP_MENU_INSERT_SORTED, -2), VALUE (AEGP_MENU_INSERT_AT_BOTTOM, -1),
        VALUE (AEGP_MENU_INSERT_AT_TOP, 0), VALUE (AEGP_HP_BeforeAE, 1), VALUE (AEGP_HP_AfterAE, 2),
        VALUE (AEGP_WorldType_8, 1), VALUE (AEGP_MemFlag_NONE, 0),
        VALUE (AEGP_FlyoutMenuMarkType_NORMAL, 0), VALUE (AEGP_FlyoutMenuMarkType_CHECKED, 1),
        VALUE (AEGP_FlyoutMenuMarkType_RADIO_BULLET, 2), VALUE (AEGP_FlyoutMenuMarkType_SEPARATOR, 3),
        VALUE (PF_App_Color_TEXT, 2), VALUE (PF_App_Color_HOT_TEXT, 55), VALUE (PF_App_Color_PANEL_BACKGROUND, 1000),
    };

    #undef SIZE
    #undef AT
    #undef SLOTS
    #undef SLOT
    #undef VALUE
    #undef UNSIGNED
}

TEST (HostLayout, RecordsTablesAndValuesAreTheHosts)
{
    // EXPECT and not ASSERT, so one run lists all the mismatches. A field of the wrong size shifts
    // the ones behind it, and seeing those rows together leads back to the first.
    for (const auto& fact : layout)
        EXPECT_EQ (fact.actual, fact.expected) << fact.what;
}

// A suite is asked for by name and version together, so one wrong letter or digit means that the
// host does not find it. Tests over FakeBasicSuite may not notice: ColorsTest registers its table
// under kPFAppSuite itself, so a misspelt constant would still match there.
TEST (HostLayout, SuitesAreAcquiredByTheHostsNamesAndVersions)
{
    // Each row sets our constants against literals for the host's. The version also has to fit the
    // struct type used with the suite, because that type describes the table that comes back:
    // version 13 of the item suite goes with AEGP_ItemSuite13.
    const struct { const char* ours; long ourVersion; const char* hosts; long hostVersion; } names[] =
    {
        { kAEGPWorkspacePanelSuite, kAEGPWorkspacePanelSuiteVersion1, "AEGP Workspace Panel Suite", 1 },
        { kPFAdvTimeSuite, kPFAdvTimeSuiteVersion1, "PF AE Adv Time Suite", 1 },
        { kAEGPRegisterSuite, kAEGPRegisterSuiteVersion6, "AEGP Register Suite", 6 },
        { kAEGPCommandSuite, kAEGPCommandSuiteVersion1, "AEGP Command Suite", 1 },
        { kAEGPMemorySuite, kAEGPMemorySuiteVersion1, "AEGP Memory Suite", 1 },
        { kAEGPItemSuite, kAEGPItemSuiteVersion13, "AEGP Item Suite", 13 },
        { kAEGPFootageSuite, kAEGPFootageSuiteVersion11, "AEGP Footage Suite", 11 },
        { kAEGPCompSuite, kAEGPCompSuiteVersion15, "AEGP Comp Suite", 15 },
        { kAEGPRenderOptionsSuite, kAEGPRenderOptionsSuiteVersion3, "AEGP Render Options Suite", 3 },
        { kAEGPRenderSuite, kAEGPRenderSuiteVersion2, "AEGP Render Suite", 2 },
        { kAEGPWorldSuite, kAEGPWorldSuiteVersion3, "AEGP World Suite", 3 },
        { kAEGPPersistentDataSuite, kAEGPPersistentDataSuiteVersion3, "AEGP Persistent Data Suite", 3 },
        { kPFAppSuite, kPFAppSuiteVersion6, "PF AE App Suite", 6 },
    };
    for (const auto& n : names)
    {
        // Compares the characters. EXPECT_EQ on two const char* would compare addresses, which can
        // differ for equal text.
        EXPECT_STREQ (n.ours, n.hosts);
        // A wrong version alone would print just two numbers, so the suite's name is added;
        // EXPECT_STREQ prints both strings by itself.
        EXPECT_EQ (n.ourVersion, n.hostVersion) << n.hosts;
    }
}
