/*
    Our own declarations of the part of the After Effects AEGP interface that Glanceway uses:
    basic types, error numbers, handles, hook signatures, the panel function table, the flyout
    record and the suite tables. Written for the Linux stand-in host; the layouts that matter to
    the module (the flyout record, the colour records, the world's pixels) are the host's published
    ones, everything else is ours.

    Every suite function returns an A_Err, 0 for success, with its results in out-parameters.
*/
#pragma once

#include <stdint.h>
#include <stddef.h>

#ifdef _WIN32
 #include <windows.h>
#else
 #include <win32/windows.h>   // HWND: the host's panel container window is a native window
#endif

#ifdef __cplusplus
extern "C" {
#endif

//==============================================================================
// Basic types
typedef int32_t  A_long;
typedef uint32_t A_u_long;
typedef int16_t  A_short;
typedef uint16_t A_u_short;
typedef char     A_char;
typedef uint8_t  A_u_char;
typedef uint8_t  A_Boolean;
typedef uint8_t  PF_Boolean;
typedef double   A_FpLong;
typedef float    A_FpShort;
typedef int64_t  A_longlong;
typedef uint64_t A_u_longlong;
// One UTF-16 unit, 16 bits on both platforms. On Linux wchar_t is 32 bits wide, so host text must
// not be cast to wchar_t there; a character above U+FFFF takes two units.
typedef char16_t A_UTF16Char;
typedef A_long   A_Err;
typedef A_long   SPErr;

// A time in seconds as the fraction value / scale: 48 over 24 is 2 s. Convert both to double
// before dividing, since a negative value divided by the unsigned scale would first turn into a
// huge unsigned number, and test scale for zero.
typedef struct { A_long value; A_u_long scale; } A_Time;
typedef struct { A_long x, y; } A_LPoint;

//==============================================================================
// Error numbers the module relies on
enum
{
    A_Err_NONE                = 0,
    A_Err_GENERIC             = 1,
    A_Err_ALLOC               = 4,
    A_Err_MISSING_SUITE       = 13,
    PF_Err_BAD_CALLBACK_PARAM = 516
};

//==============================================================================
// Opaque host handles (compared by identity, never owned by the module)
typedef struct _AEGP_Item*            AEGP_ItemH;
// Incomplete struct types that differ from one another, so the compiler rejects a comp handle
// where an item handle is wanted, and nothing can be read through one except by a suite call.
typedef struct _AEGP_Comp*            AEGP_CompH;
typedef struct _AEGP_Footage*         AEGP_FootageH;
typedef struct _AEGP_MemHandle*       AEGP_MemHandle;
typedef struct _AEGP_Panel*           AEGP_PanelH;
typedef struct _AEGP_RenderOptions*   AEGP_RenderOptionsH;
typedef struct _AEGP_FrameReceipt*    AEGP_FrameReceiptH;
typedef struct _AEGP_World*           AEGP_WorldH;
typedef struct _AEGP_PersistentBlob*  AEGP_PersistentBlobH;

typedef HWND  AEGP_PlatformViewRef;
// These aliases are plain integers, so the compiler does not notice a command passed as a menu ID.
// AEGP_ItemType and PF_App_ColorType are 16 bits wide, the others here 32, which matters when a
// variable's address is passed as an out-parameter.
typedef A_long AEGP_PluginID;
typedef A_long AEGP_Command;
typedef A_long AEGP_MenuID;
typedef A_long AEGP_HookPriority;
typedef A_long AEGP_WindowType;
typedef A_long AEGP_WorldType;
typedef A_short AEGP_ItemType;
typedef A_long AEGP_ItemFlags;
typedef A_short PF_App_ColorType;
typedef A_long AEGP_FlyoutMenuCmdID;
typedef A_long AEGP_FlyoutMenuIndent;
typedef A_long AEGP_FlyoutMenuMarkType;

// Context pointers that the module hands over at registration and receives back in its hooks. The
// types are never defined: cast the module's own pointer to one and back again, and keep the
// object alive as long as the hook can be called.
typedef struct _AEGP_GlobalRefcon*      AEGP_GlobalRefcon;
typedef struct _AEGP_CommandRefcon*     AEGP_CommandRefcon;
typedef struct _AEGP_UpdateMenuRefcon*  AEGP_UpdateMenuRefcon;
typedef struct _AEGP_DeathRefcon*       AEGP_DeathRefcon;
typedef struct _AEGP_IdleRefcon*        AEGP_IdleRefcon;
typedef struct _AEGP_CreatePanelRefcon* AEGP_CreatePanelRefcon;
typedef struct _AEGP_PanelRefcon*       AEGP_PanelRefcon;
typedef struct _AEGP_CancelRefcon*      AEGP_CancelRefcon;

//==============================================================================
// Values
enum
{
    AEGP_Menu_WINDOW        = 7,
    // Values for after_itemL of AEGP_InsertMenuCommand in place of a position; both are negative
    // so that they cannot be mistaken for one.
    AEGP_MENU_INSERT_SORTED = -2,
    AEGP_MENU_INSERT_AT_BOTTOM = -1,

    AEGP_HP_BeforeAE = 1,
    AEGP_HP_AfterAE  = 2,

    AEGP_WorldType_NONE = 0,
    // The names give the bits per channel. Only this depth matches PF_Pixel8, the pixel type
    // AEGP_GetBaseAddr8 returns.
    AEGP_WorldType_8    = 1,
    AEGP_WorldType_16   = 2,
    AEGP_WorldType_32   = 3,

    // An item has exactly one of these types. Compare with ==; the values 1, 2 and 4 are not a bit
    // mask.
    AEGP_ItemType_NONE    = 0,
    AEGP_ItemType_FOLDER  = 1,
    AEGP_ItemType_COMP    = 2,
    AEGP_ItemType_FOOTAGE = 4
};

enum
{
    // Bits that combine, to be tested with &. A still picture with video, for example, has 0x10 |
    // 0x40 = 0x50.
    AEGP_ItemFlag_MISSING   = 0x1,
    AEGP_ItemFlag_HAS_PROXY = 0x2,
    AEGP_ItemFlag_HAS_VIDEO = 0x10,
    AEGP_ItemFlag_HAS_AUDIO = 0x20,
    AEGP_ItemFlag_STILL     = 0x40
};

enum
{
    // Alternatives rather than bits: an entry is either a separator or has one kind of mark.
    AEGP_FlyoutMenuMarkType_NORMAL    = 0,
    AEGP_FlyoutMenuMarkType_CHECKED   = 1,
    AEGP_FlyoutMenuMarkType_RADIO_BULLET = 2,
    AEGP_FlyoutMenuMarkType_SEPARATOR = 3
};

//==============================================================================
// Records
typedef struct { A_u_short red, green, blue; } PF_App_Color;           // 16-bit channels, no alpha
// Alpha comes first here, while PF_App_Color has none, so converting between them means assigning
// channel by channel and scaling the 16-bit integers to 0..1.
typedef struct { A_FpShort alpha, red, green, blue; } PF_PixelFloat;    // 0..1
// The same channel order as PF_PixelFloat but in doubles, 32 bytes against 16, so a pointer to one
// cannot stand in for the other.
typedef struct { A_FpLong alphaF, redF, greenF, blueF; } AEGP_ColorVal; // 0..1
// Alpha is at the lowest address. Opaque red is the bytes FF FF 00 00, which a little-endian
// machine reads as the 32-bit value 0x0000FFFF, so copying to a BGRA bitmap needs the bytes
// reordered.
typedef struct { A_u_char alpha, red, green, blue; } PF_Pixel8;        // memory order of an 8-bit world

typedef struct
{
    A_FpLong native_fpsF;   // the file's own frame rate
    A_FpLong conform_fpsF;  // the rate the user interprets it at (0 when not conformed)
    // The pixel's width over its height, as a fraction. At 10/11 a picture 720 pixels wide is
    // shown about 654.5 square pixels wide.
    A_long   pixel_aspect_num, pixel_aspect_den;
    A_Boolean has_alpha;
    // Fills up the four bytes begun by has_alpha, so the fields end at 16 + 8 + 4 = 28 bytes.
    A_Boolean pad[3];
} AEGP_FootageInterp;

// One flyout menu entry, 24 bytes.
typedef struct
{
    AEGP_FlyoutMenuIndent   indent;     // 1 top level, 2 inside the submenu of the entry above
    AEGP_FlyoutMenuMarkType type;       // AEGP_FlyoutMenuMarkType_*
    A_Boolean               enabledB;
    // Three padding bytes before this field put it at offset 12 and the pointer at 16: 4 + 4 + 1 +
    // 3 + 4 + 8 = 24 on a 64-bit build. Packing the struct or reordering its fields would break
    // the layout.
    AEGP_FlyoutMenuCmdID    cmdID;      // 0 for separators and submenu titles
    // The record holds only the pointer. The host reads it after PopulateFlyout has returned, so
    // the text must not live in a local buffer of that function.
    const A_u_char*         utf8NameZ;  // null for separators
} AEGP_FlyoutMenuItem;

//==============================================================================
// Hooks and callbacks
typedef A_Err (*AEGP_CommandHook) (AEGP_GlobalRefcon plugin_refconP, AEGP_CommandRefcon refconP,
                                   AEGP_Command command, AEGP_HookPriority hook_priority,
                                   A_Boolean already_handledB, A_Boolean* handledPB);
// The place to enable, disable or check menu commands, as the host calls it when it is about to
// need their state.
typedef A_Err (*AEGP_UpdateMenuHook) (AEGP_GlobalRefcon plugin_refconP, AEGP_UpdateMenuRefcon refconP,
                                      AEGP_WindowType active_window);
typedef A_Err (*AEGP_DeathHook) (AEGP_GlobalRefcon plugin_refconP, AEGP_DeathRefcon refconP);
typedef A_Err (*AEGP_IdleHook) (AEGP_GlobalRefcon plugin_refconP, AEGP_IdleRefcon refconP,
                                A_long* max_sleepPL);

typedef struct
{
    A_Err (*GetSnapSizes) (AEGP_PanelRefcon refcon, A_LPoint* snapSizes, A_long* numSizesP);
    // The count holds the capacity of itemsP on entry and the number of entries written on return;
    // writing more than the capacity runs past the host's array.
    A_Err (*PopulateFlyout) (AEGP_PanelRefcon refcon, AEGP_FlyoutMenuItem* itemsP, A_long* in_out_numItemsP);
    // Receives the cmdID that PopulateFlyout gave the chosen entry, so both functions must work
    // from the same numbering.
    A_Err (*DoFlyoutCommand) (AEGP_PanelRefcon refcon, AEGP_FlyoutMenuCmdID commandID);
} AEGP_PanelFunctions1;

// Builds one panel inside the container window. The hook fills the host's function table and sets
// outRefcon, which the host then passes to the functions in that table; with a separate refcon per
// panel, two panels of the same kind keep their state apart.
typedef A_Err (*AEGP_CreatePanelHook) (AEGP_GlobalRefcon plugin_refconP, AEGP_CreatePanelRefcon refconP,
                                       AEGP_PlatformViewRef container, AEGP_PanelH panelH,
                                       AEGP_PanelFunctions1* outFunctionTable,
                                       AEGP_PanelRefcon* outRefcon);

// Answers through cancelPB while a frame renders; refconP is the pointer given to
// AEGP_RenderAndCheckoutFrame beside this function.
typedef A_Err (*AEGP_RenderSuiteCheckForCancellation) (AEGP_CancelRefcon refconP, A_Boolean* cancelPB);

//==============================================================================
// The basic suite
typedef struct SPBasicSuite
{
    // Returns an untyped table, which the caller casts to the struct belonging to that name and
    // version. A wrong pairing compiles but calls through the wrong slots. Balance each successful
    // acquire with a ReleaseSuite of the same name and version.
    SPErr (*AcquireSuite) (const char* name, A_long version, const void** suite);
    SPErr (*ReleaseSuite) (const char* name, A_long version);
} SPBasicSuite;

// The module's entry point. It has to keep pica_basicP and the plugin ID, as later suite and
// registration calls need them; what it stores in global_refconP comes back as plugin_refconP in
// the hooks.
typedef A_Err (*AEGP_PluginInitFuncPrototype) (SPBasicSuite* pica_basicP, A_long major_versionL,
                                               A_long minor_versionL, AEGP_PluginID aegp_plugin_id,
                                               AEGP_GlobalRefcon* global_refconP);

//==============================================================================
// Suites
#define kAEGPWorkspacePanelSuite        "AEGP Workspace Panel Suite"
// The version requested must agree with the digit at the end of the struct's name. The order of
// the members in a suite table is the interface itself, so a slot must not be moved, inserted or
// dropped; the same goes for the suites below.
#define kAEGPWorkspacePanelSuiteVersion1 1
typedef struct
{
    // The match name is the panel's identity: unregistering, toggling and asking for visibility
    // all find the panel by this same string.
    A_Err (*AEGP_RegisterCreatePanelHook) (AEGP_PluginID pluginID, const A_u_char* utf8_match_nameZ,
                                           AEGP_CreatePanelHook hook, AEGP_CreatePanelRefcon refcon,
                                           A_Boolean paint_backgroundB);
    A_Err (*AEGP_UnRegisterCreatePanelHook) (const A_u_char* utf8_match_nameZ);
    // Changes the text on the tab of one open panel, hence the handle instead of the match name,
    // which stays as it was.
    A_Err (*AEGP_SetPanelTitle) (AEGP_PanelH panelH, const A_u_char* utf8_nameZ);
    A_Err (*AEGP_ToggleVisibility) (const A_u_char* utf8_match_nameZ);
    // Two separate answers: a panel's tab can be present while another tab of the same group is in
    // front.
    A_Err (*AEGP_IsShown) (const A_u_char* utf8_match_nameZ, A_Boolean* tab_is_shownPB,
                           A_Boolean* panel_is_frontmostPB);
} AEGP_WorkspacePanelSuite1;

#define kPFAdvTimeSuite         "PF AE Adv Time Suite"
#define kPFAdvTimeSuiteVersion1 1
typedef struct
{
    A_Err (*PF_GetTimeDisplayPref) (A_long* displayModeP, A_long* frameStartP);
} PF_AdvTimeSuite1;

#define kAEGPRegisterSuite         "AEGP Register Suite"
#define kAEGPRegisterSuiteVersion6 6
typedef struct
{
    // The command number has to exist already, so AEGP_GetUniqueCommand comes before this call.
    A_Err (*AEGP_RegisterCommandHook) (AEGP_PluginID pluginID, AEGP_HookPriority hook_priority,
                                       AEGP_Command command, AEGP_CommandHook command_hook_func,
                                       AEGP_CommandRefcon refconP);
    A_Err (*AEGP_RegisterUpdateMenuHook) (AEGP_PluginID pluginID, AEGP_UpdateMenuHook update_menu_hook_func,
                                          AEGP_UpdateMenuRefcon refconP);
    A_Err (*AEGP_RegisterDeathHook) (AEGP_PluginID pluginID, AEGP_DeathHook death_hook_func,
                                     AEGP_DeathRefcon refconP);
    A_Err (*AEGP_RegisterIdleHook) (AEGP_PluginID pluginID, AEGP_IdleHook idle_hook_func,
                                    AEGP_IdleRefcon refconP);
} AEGP_RegisterSuite6;

#define kAEGPCommandSuite         "AEGP Command Suite"
#define kAEGPCommandSuiteVersion1 1
typedef struct
{
    // First step of adding a menu entry: the number obtained here goes to AEGP_InsertMenuCommand
    // and to AEGP_RegisterCommandHook, and identifies the entry when the hook is called.
    A_Err (*AEGP_GetUniqueCommand) (AEGP_Command* unique_commandP);
    A_Err (*AEGP_InsertMenuCommand) (AEGP_Command command, const A_char* nameZ, AEGP_MenuID menu_id,
                                     A_long after_itemL);
    A_Err (*AEGP_RemoveMenuCommand) (AEGP_Command command);
    A_Err (*AEGP_EnableCommand) (AEGP_Command command);
    A_Err (*AEGP_DisableCommand) (AEGP_Command command);
    A_Err (*AEGP_CheckMarkMenuCommand) (AEGP_Command command, A_Boolean checkB);
} AEGP_CommandSuite1;

#define kAEGPMemorySuite         "AEGP Memory Suite"
#define kAEGPMemorySuiteVersion1 1
typedef struct
{
    // The size is in bytes, and whatZ is a label for memory reports. The contents are reachable
    // only through AEGP_LockMemHandle.
    A_Err (*AEGP_NewMemHandle) (AEGP_PluginID pluginID, const A_char* whatZ, A_u_longlong size,
                                A_long flags, AEGP_MemHandle* memPH);
    A_Err (*AEGP_FreeMemHandle) (AEGP_MemHandle memH);
    // The pointer holds until the matching unlock. Copy the contents out before unlocking, and
    // unlock before freeing.
    A_Err (*AEGP_LockMemHandle) (AEGP_MemHandle memH, void** ptr_to_ptr);
    A_Err (*AEGP_UnlockMemHandle) (AEGP_MemHandle memH);
    // Bytes, not characters: a UTF-16 name of five units with its terminator takes 12.
    A_Err (*AEGP_GetMemHandleSize) (AEGP_MemHandle memH, A_u_longlong* sizeP);
    A_Err (*AEGP_SetMemReportingOn) (A_Boolean turn_OnB);
} AEGP_MemorySuite1;

#define kAEGPItemSuite          "AEGP Item Suite"
#define kAEGPItemSuiteVersion13 13
typedef struct
{
    // Success with a null item means that nothing is active, so test the handle as well as the
    // error.
    A_Err (*AEGP_GetActiveItem) (AEGP_ItemH* itemPH);
    A_Err (*AEGP_IsItemSelected) (AEGP_ItemH itemH, A_Boolean* selectedPB);
    A_Err (*AEGP_GetItemType) (AEGP_ItemH itemH, AEGP_ItemType* item_typeP);
    // The name arrives as UTF-16 in a new memory handle that the caller must free with
    // AEGP_FreeMemHandle.
    A_Err (*AEGP_GetItemName) (AEGP_PluginID pluginID, AEGP_ItemH itemH, AEGP_MemHandle* unicode_namePH);
    A_Err (*AEGP_GetItemID) (AEGP_ItemH itemH, A_long* item_idPL);
    A_Err (*AEGP_GetItemFlags) (AEGP_ItemH itemH, AEGP_ItemFlags* item_flagsP);
    A_Err (*AEGP_GetItemDuration) (AEGP_ItemH itemH, A_Time* durationPT);
    A_Err (*AEGP_GetItemCurrentTime) (AEGP_ItemH itemH, A_Time* curr_timePT);
    A_Err (*AEGP_GetItemDimensions) (AEGP_ItemH itemH, A_long* widthPL, A_long* heightPL);
} AEGP_ItemSuite13;

#define kAEGPFootageSuite          "AEGP Footage Suite"
#define kAEGPFootageSuiteVersion11 11
typedef struct
{
    A_Err (*AEGP_GetMainFootageFromItem) (AEGP_ItemH itemH, AEGP_FootageH* footagePH);
    A_Err (*AEGP_GetFootageNumFiles) (AEGP_FootageH footageH, A_long* num_main_filesPL,
                                      A_long* files_per_framePL);
    // As with item names, the path is UTF-16 in a handle that the caller frees.
    A_Err (*AEGP_GetFootagePath) (AEGP_FootageH footageH, A_long frame_numL, A_long file_indexL,
                                  AEGP_MemHandle* unicode_pathPH);
    // Takes the item, not the footage handle; proxyB chooses between the interpretation of the
    // proxy and that of the main footage.
    A_Err (*AEGP_GetFootageInterpretation) (AEGP_ItemH itemH, A_Boolean proxyB,
                                            AEGP_FootageInterp* interpP);
} AEGP_FootageSuite11;

#define kAEGPCompSuite          "AEGP Comp Suite"
#define kAEGPCompSuiteVersion15 15
typedef struct
{
    // Meant for items of type AEGP_ItemType_COMP, so ask AEGP_GetItemType first.
    A_Err (*AEGP_GetCompFromItem) (AEGP_ItemH itemH, AEGP_CompH* compPH);
    A_Err (*AEGP_GetItemFromComp) (AEGP_CompH compH, AEGP_ItemH* itemPH);
    A_Err (*AEGP_GetCompBGColor) (AEGP_CompH compH, AEGP_ColorVal* bg_colorP);
} AEGP_CompSuite15;

#define kAEGPRenderOptionsSuite         "AEGP Render Options Suite"
#define kAEGPRenderOptionsSuiteVersion3 3
typedef struct
{
    // Starts the render sequence: create the options, set time and world type, render, then
    // dispose of them. The caller owns the options and must dispose of them even when a later step
    // fails.
    A_Err (*AEGP_NewFromItem) (AEGP_PluginID pluginID, AEGP_ItemH itemH, AEGP_RenderOptionsH* optionsPH);
    A_Err (*AEGP_SetTime) (AEGP_RenderOptionsH optionsH, A_Time time);
    A_Err (*AEGP_SetWorldType) (AEGP_RenderOptionsH optionsH, AEGP_WorldType type);
    A_Err (*AEGP_Dispose) (AEGP_RenderOptionsH optionsH);
} AEGP_RenderOptionsSuite3;

#define kAEGPRenderSuite         "AEGP Render Suite"
#define kAEGPRenderSuiteVersion2 2
typedef struct
{
    // The suffix P0 marks arguments that may be null, here for a render without a cancel check. A
    // receipt obtained has to be given back with AEGP_CheckinFrame.
    A_Err (*AEGP_RenderAndCheckoutFrame) (AEGP_RenderOptionsH optionsH,
                                          AEGP_RenderSuiteCheckForCancellation cancel_functionP0,
                                          AEGP_CancelRefcon cancel_function_refconP0,
                                          AEGP_FrameReceiptH* receiptPH);
    A_Err (*AEGP_CheckinFrame) (AEGP_FrameReceiptH receiptH);
    // The world belongs to the receipt, so its handle and pixel address are dead once the frame is
    // checked in; copy the pixels before that.
    A_Err (*AEGP_GetReceiptWorld) (AEGP_FrameReceiptH receiptH, AEGP_WorldH* worldPH);
} AEGP_RenderSuite2;

#define kAEGPWorldSuite         "AEGP World Suite"
#define kAEGPWorldSuiteVersion3 3
typedef struct
{
    A_Err (*AEGP_GetSize) (AEGP_WorldH worldH, A_long* widthPL, A_long* heightPL);
    // The distance between row starts in bytes, which may exceed width * 4. With 100 pixels and
    // 416 row bytes, row 2 starts at byte 832, not 800, so step through rows with a byte pointer.
    A_Err (*AEGP_GetRowBytes) (AEGP_WorldH worldH, A_u_longlong* row_bytesPL);
    A_Err (*AEGP_GetBaseAddr8) (AEGP_WorldH worldH, PF_Pixel8** base_addrP);
} AEGP_WorldSuite3;

#define kAEGPPersistentDataSuite         "AEGP Persistent Data Suite"
#define kAEGPPersistentDataSuiteVersion3 3
typedef struct
{
    A_Err (*AEGP_GetApplicationBlob) (AEGP_PersistentBlobH* blobPH);
    // bufZ is the caller's, max_buf_size its size in bytes; defaultZ is the answer when the key
    // has no value. The last argument may be null.
    A_Err (*AEGP_GetString) (AEGP_PersistentBlobH blobH, const A_char* section_keyZ, const A_char* value_keyZ,
                             const A_char* defaultZ, A_u_long max_buf_size, A_char* bufZ,
                             A_u_long* actual_buf_sizeLu0);
    A_Err (*AEGP_SetString) (AEGP_PersistentBlobH blobH, const A_char* section_keyZ, const A_char* value_keyZ,
                             const A_char* valueZ);
} AEGP_PersistentDataSuite3;

#define kPFAppSuite         "PF AE App Suite"
#define kPFAppSuiteVersion6 6
typedef struct
{
    A_Err (*PF_AppGetBgColor) (PF_App_Color* bg_colorP);
    A_Err (*PF_AppGetColor) (PF_App_ColorType color_type, PF_App_Color* app_colorP);
    // The chosen colour goes to result_colorP, leaving the sample as it was.
    A_Err (*PF_AppColorPickerDialog) (const A_char* dialog_titleZ0, const PF_PixelFloat* sample_colorP,
                                      PF_Boolean use_ws_to_monitor_xformB, PF_PixelFloat* result_colorP);
} PF_AppSuite6;

#ifdef __cplusplus
}
#endif
