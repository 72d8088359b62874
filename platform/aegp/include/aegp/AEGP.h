/*
    Our own declarations of the After Effects AEGP interface that Glanceway uses: basic types, error
    numbers, handles, hook signatures, records and the suite tables, laid out as the host's
    published SDK lays them out for 64-bit Windows. The host fills the records and calls the tables
    by position, not by name, so:

    - every suite table has the SDK's slots in the SDK's order, up to its last slot; a slot the
      module never calls keeps its place as an `AEGP_UnusedSlot` under its SDK name;
    - every record has the SDK's size and offsets, with fixed-width fields, so the layout is the
      same on LP64 Linux and LLP64 Windows (pointers are 8 bytes on both);
    - the static_asserts at the end pin each record's size, the offset of every field the module
      reads and the slot of every function the module calls, so a wrong layout does not compile.

    The tables keep our names (after the suite's registered version: "AEGP Item Suite" 13 is
    AEGP_ItemSuite13, which the SDK calls AEGP_ItemSuite8); functions keep their SDK names.
    Every suite function returns an A_Err, 0 for success, with its results in out-parameters.
*/
#pragma once

#include <stdint.h>
#include <stddef.h>

// HWND: the host's panel container is a native window.
#ifdef _WIN32
 #include <windows.h>
#else
 #include <win32/windows.h>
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
typedef char     PF_Boolean;
typedef double   A_FpLong;
typedef float    A_FpShort;
typedef uint64_t A_u_longlong;
typedef char16_t A_UTF16Char;
typedef A_long   A_Err;
typedef int32_t  SPErr;
typedef int32_t  SPBoolean;

typedef A_long   AEGP_PluginID;
typedef A_long   AEGP_Command;
typedef A_long   AEGP_MenuID;
typedef A_u_long AEGP_HookPriority;
typedef A_long   AEGP_WindowType;
typedef A_long   AEGP_WorldType;
typedef A_short  AEGP_ItemType;
typedef A_long   AEGP_ItemFlags;
typedef A_long   AEGP_MemFlag;
typedef A_u_long AEGP_MemSize;
typedef A_u_long AEGP_AlphaFlags;
typedef A_long   PF_Field;
typedef A_short  PF_App_ColorType;
typedef A_long   AEGP_FlyoutMenuCmdID;
typedef A_long   AEGP_FlyoutMenuIndent;
typedef A_long   AEGP_FlyoutMenuMarkType;

//==============================================================================
// Error numbers
enum
{
    A_Err_NONE                = 0,
    A_Err_GENERIC             = 1,
    A_Err_STRUCT              = 2,
    A_Err_PARAMETER           = 3,
    A_Err_ALLOC               = 4,
    A_Err_WRONG_THREAD        = 5,
    A_Err_MISSING_SUITE       = 13,
    PF_Err_BAD_CALLBACK_PARAM = 516,

    kSPNoError = 0
};

//==============================================================================
// Opaque host handles (compared by identity, never owned by the module)
typedef struct _AEGP_Item*            AEGP_ItemH;
typedef struct _AEGP_Comp*            AEGP_CompH;
typedef struct _AEGP_Footage*         AEGP_FootageH;
typedef struct _AEGP_MemHandle*       AEGP_MemHandle;
typedef struct _AEGP_Panel*           AEGP_PanelH;
typedef struct _AEGP_RenderOptions*   AEGP_RenderOptionsH;
typedef struct _AEGP_FrameReceipt*    AEGP_FrameReceiptH;
typedef struct _AEGP_World*           AEGP_WorldH;
typedef struct _AEGP_PersistentBlob*  AEGP_PersistentBlobH;
typedef struct _AEGP_Project*         AEGP_ProjectH;

typedef HWND AEGP_PlatformViewRef;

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
    AEGP_Menu_WINDOW           = 7,
    AEGP_MENU_INSERT_SORTED    = -2,
    AEGP_MENU_INSERT_AT_BOTTOM = -1,
    AEGP_MENU_INSERT_AT_TOP    = 0,

    AEGP_HP_BeforeAE = 1,
    AEGP_HP_AfterAE  = 2,

    AEGP_WorldType_NONE = 0,
    AEGP_WorldType_8    = 1,
    AEGP_WorldType_16   = 2,
    AEGP_WorldType_32   = 3,

    AEGP_ItemType_NONE    = 0,
    AEGP_ItemType_FOLDER  = 1,
    AEGP_ItemType_COMP    = 2,
    AEGP_ItemType_FOOTAGE = 4,

    AEGP_MemFlag_NONE  = 0,
    AEGP_MemFlag_CLEAR = 1,
    AEGP_MemFlag_QUIET = 2
};

enum
{
    AEGP_ItemFlag_MISSING          = 0x1,
    AEGP_ItemFlag_HAS_PROXY        = 0x2,
    AEGP_ItemFlag_USING_PROXY      = 0x4,
    AEGP_ItemFlag_MISSING_PROXY    = 0x8,
    AEGP_ItemFlag_HAS_VIDEO        = 0x10,
    AEGP_ItemFlag_HAS_AUDIO        = 0x20,
    AEGP_ItemFlag_STILL            = 0x40,
    AEGP_ItemFlag_HAS_ACTIVE_AUDIO = 0x80
};

enum
{
    AEGP_FlyoutMenuCmdID_NONE            = 0,
    AEGP_FlyoutMenuMarkType_NORMAL       = 0,
    AEGP_FlyoutMenuMarkType_CHECKED      = 1,
    AEGP_FlyoutMenuMarkType_RADIO_BULLET = 2,
    AEGP_FlyoutMenuMarkType_SEPARATOR    = 3
};

// Interface colour ids: 0 to 80 are named ids, the panel colours start at 1000.
enum
{
    PF_App_Color_NONE               = -1,
    PF_App_Color_FRAME              = 0,
    PF_App_Color_FILL               = 1,
    PF_App_Color_TEXT               = 2,
    PF_App_Color_FILL_LIGHT         = 54,
    PF_App_Color_HOT_TEXT           = 55,
    PF_App_Color_PURE_BLACK         = 79,
    PF_App_Color_PURE_WHITE         = 80,
    PF_App_Color_PANEL_BACKGROUND   = 1000,
    PF_App_Color_LIST_BOX_FILL      = 1001,
    PF_App_Color_DARK_CAPTION_FILL  = 1002,
    PF_App_Color_DARK_CAPTION_TEXT  = 1003,
    PF_App_Color_TEXT_ON_LIGHTER_BG = 1004
};

//==============================================================================
// Records
typedef struct { A_long value; A_u_long scale; } A_Time;
typedef struct { A_long x, y; } A_LPoint;
typedef struct { A_long num; A_u_long den; } A_Ratio;

typedef struct { A_u_short red, green, blue; } PF_App_Color;           // 16-bit channels, no alpha
typedef struct { A_FpShort alpha, red, green, blue; } PF_PixelFloat;    // 0..1
typedef struct { A_FpLong alphaF, redF, greenF, blueF; } AEGP_ColorVal; // 0..1
typedef struct { A_u_char alpha, red, green, blue; } PF_Pixel8;        // memory order of an 8-bit world

// The field order of interlaced footage; the SDK packs it to 2 bytes (18, not 20).
#pragma pack(push, 2)
typedef struct
{
    A_u_long signature;
    A_short  version;
    A_u_long type;
    A_u_long order;
    A_u_long reserved;
} FIEL_Label;
#pragma pack(pop)

typedef struct
{
    AEGP_AlphaFlags flags;
    A_u_char redCu, greenCu, blueCu;   // the colour premultiplied alpha was matted with
} AEGP_AlphaLabel;

typedef struct
{
    A_long loops;
    A_long reserved;
} AEGP_LoopBehavior;

// How the user interprets a footage item; the host writes all 72 bytes.
typedef struct
{
    FIEL_Label        il;
    AEGP_AlphaLabel   al;
    A_long            pd;                 // pull-down phase
    AEGP_LoopBehavior loop;
    A_Ratio           pix_aspect_ratio;
    A_FpLong          native_fpsF;        // the file's own frame rate
    A_FpLong          conform_fpsF;       // the rate the user interprets it at
    A_long            depthL;
    A_Boolean         motion_dB;
} AEGP_FootageInterp;

// One flyout menu entry, 24 bytes.
typedef struct
{
    AEGP_FlyoutMenuIndent   indent;     // 1 top level, 2 inside the submenu of the entry above
    AEGP_FlyoutMenuMarkType type;       // AEGP_FlyoutMenuMarkType_*
    A_Boolean               enabledB;
    AEGP_FlyoutMenuCmdID    cmdID;      // 0 for separators and submenu titles
    const A_u_char*         utf8NameZ;  // null for separators
} AEGP_FlyoutMenuItem;

//==============================================================================
// Hooks and callbacks
typedef A_Err (*AEGP_CommandHook) (AEGP_GlobalRefcon plugin_refconP, AEGP_CommandRefcon refconP,
                                   AEGP_Command command, AEGP_HookPriority hook_priority,
                                   A_Boolean already_handledB, A_Boolean* handledPB);
typedef A_Err (*AEGP_UpdateMenuHook) (AEGP_GlobalRefcon plugin_refconP, AEGP_UpdateMenuRefcon refconP,
                                      AEGP_WindowType active_window);
typedef A_Err (*AEGP_DeathHook) (AEGP_GlobalRefcon plugin_refconP, AEGP_DeathRefcon refconP);
typedef A_Err (*AEGP_IdleHook) (AEGP_GlobalRefcon plugin_refconP, AEGP_IdleRefcon refconP,
                                A_long* max_sleepPL);

typedef struct
{
    A_Err (*GetSnapSizes) (AEGP_PanelRefcon refcon, A_LPoint* snapSizes, A_long* numSizesP);
    A_Err (*PopulateFlyout) (AEGP_PanelRefcon refcon, AEGP_FlyoutMenuItem* itemsP, A_long* in_out_numItemsP);
    A_Err (*DoFlyoutCommand) (AEGP_PanelRefcon refcon, AEGP_FlyoutMenuCmdID commandID);
} AEGP_PanelFunctions1;

typedef A_Err (*AEGP_CreatePanelHook) (AEGP_GlobalRefcon plugin_refconP, AEGP_CreatePanelRefcon refconP,
                                       AEGP_PlatformViewRef container, AEGP_PanelH panelH,
                                       AEGP_PanelFunctions1* outFunctionTable,
                                       AEGP_PanelRefcon* outRefcon);

typedef A_Err (*AEGP_RenderSuiteCheckForCancel) (void* refconP, A_Boolean* cancelPB);

/** A table slot the module never calls. Its parameters are the SDK's; the module has no use for
    them, so the slot is only held in its place. */
typedef A_Err (*AEGP_UnusedSlot) (void);

//==============================================================================
// The basic suite
typedef struct SPBasicSuite
{
    SPErr (*AcquireSuite) (const char* name, int32_t version, const void** suite);
    SPErr (*ReleaseSuite) (const char* name, int32_t version);
    SPBoolean (*IsEqual) (const char* token1, const char* token2);
    SPErr (*AllocateBlock) (size_t size, void** block);
    SPErr (*FreeBlock) (void* block);
    SPErr (*ReallocateBlock) (void* block, size_t newSize, void** newblock);
    SPErr (*Undefined) (void);
} SPBasicSuite;

typedef A_Err (*AEGP_PluginInitFuncPrototype) (SPBasicSuite* pica_basicP, A_long major_versionL,
                                               A_long minor_versionL, AEGP_PluginID aegp_plugin_id,
                                               AEGP_GlobalRefcon* global_refconP);

//==============================================================================
// Suites

// The SDK's AEGP_PanelSuite1.
#define kAEGPWorkspacePanelSuite         "AEGP Workspace Panel Suite"
#define kAEGPWorkspacePanelSuiteVersion1 1
typedef struct
{
    A_Err (*AEGP_RegisterCreatePanelHook) (AEGP_PluginID pluginID, const A_u_char* utf8_match_nameZ,
                                           AEGP_CreatePanelHook hook, AEGP_CreatePanelRefcon refcon,
                                           A_Boolean paint_backgroundB);
    A_Err (*AEGP_UnRegisterCreatePanelHook) (const A_u_char* utf8_match_nameZ);
    A_Err (*AEGP_SetTitle) (AEGP_PanelH panelH, const A_u_char* utf8_nameZ);
    A_Err (*AEGP_ToggleVisibility) (const A_u_char* utf8_match_nameZ);
    A_Err (*AEGP_IsShown) (const A_u_char* utf8_match_nameZ, A_Boolean* tab_is_shownPB,
                           A_Boolean* panel_is_frontmostPB);
} AEGP_WorkspacePanelSuite1;

// The SDK's PF_AdvTimeSuite1. The module holds it and calls nothing in it.
#define kPFAdvTimeSuite         "PF AE Adv Time Suite"
#define kPFAdvTimeSuiteVersion1 1
typedef struct
{
    AEGP_UnusedSlot PF_FormatTimeActiveItem;
    AEGP_UnusedSlot PF_FormatTime;
    AEGP_UnusedSlot PF_FormatTimePlus;
    AEGP_UnusedSlot PF_GetTimeDisplayPref;
} PF_AdvTimeSuite1;

// The SDK's AEGP_RegisterSuite5.
#define kAEGPRegisterSuite         "AEGP Register Suite"
#define kAEGPRegisterSuiteVersion6 6
typedef struct
{
    A_Err (*AEGP_RegisterCommandHook) (AEGP_PluginID pluginID, AEGP_HookPriority hook_priority,
                                       AEGP_Command command, AEGP_CommandHook command_hook_func,
                                       AEGP_CommandRefcon refconP);
    A_Err (*AEGP_RegisterUpdateMenuHook) (AEGP_PluginID pluginID, AEGP_UpdateMenuHook update_menu_hook_func,
                                          AEGP_UpdateMenuRefcon refconP);
    A_Err (*AEGP_RegisterDeathHook) (AEGP_PluginID pluginID, AEGP_DeathHook death_hook_func,
                                     AEGP_DeathRefcon refconP);
    AEGP_UnusedSlot AEGP_RegisterVersionHook;
    AEGP_UnusedSlot AEGP_RegisterAboutStringHook;
    AEGP_UnusedSlot AEGP_RegisterAboutHook;
    AEGP_UnusedSlot AEGP_RegisterArtisan;
    AEGP_UnusedSlot AEGP_RegisterIO;
    A_Err (*AEGP_RegisterIdleHook) (AEGP_PluginID pluginID, AEGP_IdleHook idle_hook_func,
                                    AEGP_IdleRefcon refconP);
    AEGP_UnusedSlot AEGP_RegisterTracker;
    AEGP_UnusedSlot AEGP_RegisterInteractiveArtisan;
    AEGP_UnusedSlot AEGP_RegisterPresetLocalizationString;
} AEGP_RegisterSuite6;

// The SDK's AEGP_CommandSuite1.
#define kAEGPCommandSuite         "AEGP Command Suite"
#define kAEGPCommandSuiteVersion1 1
typedef struct
{
    A_Err (*AEGP_GetUniqueCommand) (AEGP_Command* unique_commandP);
    A_Err (*AEGP_InsertMenuCommand) (AEGP_Command command, const A_char* nameZ, AEGP_MenuID menu_id,
                                     A_long after_itemL);
    A_Err (*AEGP_RemoveMenuCommand) (AEGP_Command command);
    AEGP_UnusedSlot AEGP_SetMenuCommandName;
    A_Err (*AEGP_EnableCommand) (AEGP_Command command);
    A_Err (*AEGP_DisableCommand) (AEGP_Command command);
    A_Err (*AEGP_CheckMarkMenuCommand) (AEGP_Command command, A_Boolean checkB);
    AEGP_UnusedSlot AEGP_DoCommand;
} AEGP_CommandSuite1;

// The SDK's AEGP_MemorySuite1.
#define kAEGPMemorySuite         "AEGP Memory Suite"
#define kAEGPMemorySuiteVersion1 1
typedef struct
{
    A_Err (*AEGP_NewMemHandle) (AEGP_PluginID pluginID, const A_char* whatZ, AEGP_MemSize size,
                                AEGP_MemFlag flags, AEGP_MemHandle* memPH);
    A_Err (*AEGP_FreeMemHandle) (AEGP_MemHandle memH);
    A_Err (*AEGP_LockMemHandle) (AEGP_MemHandle memH, void** ptr_to_ptr);
    A_Err (*AEGP_UnlockMemHandle) (AEGP_MemHandle memH);
    A_Err (*AEGP_GetMemHandleSize) (AEGP_MemHandle memH, AEGP_MemSize* sizeP);
    AEGP_UnusedSlot AEGP_ResizeMemHandle;
    A_Err (*AEGP_SetMemReportingOn) (A_Boolean turn_OnB);
    AEGP_UnusedSlot AEGP_GetMemStats;
} AEGP_MemorySuite1;

// The SDK's AEGP_ItemSuite8.
#define kAEGPItemSuite          "AEGP Item Suite"
#define kAEGPItemSuiteVersion13 13
typedef struct
{
    AEGP_UnusedSlot AEGP_GetFirstProjItem;
    AEGP_UnusedSlot AEGP_GetNextProjItem;
    A_Err (*AEGP_GetActiveItem) (AEGP_ItemH* itemPH);
    A_Err (*AEGP_IsItemSelected) (AEGP_ItemH itemH, A_Boolean* selectedPB);
    AEGP_UnusedSlot AEGP_SelectItem;
    A_Err (*AEGP_GetItemType) (AEGP_ItemH itemH, AEGP_ItemType* item_typeP);
    AEGP_UnusedSlot AEGP_GetTypeName;
    A_Err (*AEGP_GetItemName) (AEGP_PluginID pluginID, AEGP_ItemH itemH, AEGP_MemHandle* unicode_namePH);
    AEGP_UnusedSlot AEGP_SetItemName;
    A_Err (*AEGP_GetItemID) (AEGP_ItemH itemH, A_long* item_idPL);
    A_Err (*AEGP_GetItemFlags) (AEGP_ItemH itemH, AEGP_ItemFlags* item_flagsP);
    AEGP_UnusedSlot AEGP_SetItemUseProxy;
    AEGP_UnusedSlot AEGP_GetItemParentFolder;
    AEGP_UnusedSlot AEGP_SetItemParentFolder;
    A_Err (*AEGP_GetItemDuration) (AEGP_ItemH itemH, A_Time* durationPT);
    A_Err (*AEGP_GetItemCurrentTime) (AEGP_ItemH itemH, A_Time* curr_timePT);
    A_Err (*AEGP_GetItemDimensions) (AEGP_ItemH itemH, A_long* widthPL, A_long* heightPL);
    AEGP_UnusedSlot AEGP_GetItemPixelAspectRatio;
    AEGP_UnusedSlot AEGP_DeleteItem;
    AEGP_UnusedSlot AEGP_CreateNewFolder;
    AEGP_UnusedSlot AEGP_SetItemCurrentTime;
    AEGP_UnusedSlot AEGP_GetItemCommentLength;
    AEGP_UnusedSlot AEGP_GetItemComment;
    AEGP_UnusedSlot AEGP_SetItemComment;
    AEGP_UnusedSlot AEGP_GetItemLabel;
    AEGP_UnusedSlot AEGP_SetItemLabel;
    AEGP_UnusedSlot AEGP_GetItemMRUView;
} AEGP_ItemSuite13;

// The SDK's AEGP_FootageSuite5.
#define kAEGPFootageSuite          "AEGP Footage Suite"
#define kAEGPFootageSuiteVersion11 11
typedef struct
{
    A_Err (*AEGP_GetMainFootageFromItem) (AEGP_ItemH itemH, AEGP_FootageH* footagePH);
    AEGP_UnusedSlot AEGP_GetProxyFootageFromItem;
    A_Err (*AEGP_GetFootageNumFiles) (AEGP_FootageH footageH, A_long* num_main_filesPL0,
                                      A_long* files_per_framePL0);
    A_Err (*AEGP_GetFootagePath) (AEGP_FootageH footageH, A_long frame_numL, A_long file_indexL,
                                  AEGP_MemHandle* unicode_pathPH);
    AEGP_UnusedSlot AEGP_GetFootageSignature;
    AEGP_UnusedSlot AEGP_NewFootage;
    AEGP_UnusedSlot AEGP_AddFootageToProject;
    AEGP_UnusedSlot AEGP_SetItemProxyFootage;
    AEGP_UnusedSlot AEGP_ReplaceItemMainFootage;
    AEGP_UnusedSlot AEGP_DisposeFootage;
    A_Err (*AEGP_GetFootageInterpretation) (AEGP_ItemH itemH, A_Boolean proxyB, AEGP_FootageInterp* interpP);
    AEGP_UnusedSlot AEGP_SetFootageInterpretation;
    AEGP_UnusedSlot AEGP_GetFootageLayerKey;
    AEGP_UnusedSlot AEGP_NewPlaceholderFootage;
    AEGP_UnusedSlot AEGP_NewPlaceholderFootageWithPath;
    AEGP_UnusedSlot AEGP_NewSolidFootage;
    AEGP_UnusedSlot AEGP_GetSolidFootageColor;
    AEGP_UnusedSlot AEGP_SetSolidFootageColor;
    AEGP_UnusedSlot AEGP_SetSolidFootageDimensions;
    AEGP_UnusedSlot AEGP_GetFootageSoundDataFormat;
    AEGP_UnusedSlot AEGP_GetFootageSequenceImportOptions;
} AEGP_FootageSuite11;

// The SDK's AEGP_CompSuite7.
#define kAEGPCompSuite          "AEGP Comp Suite"
#define kAEGPCompSuiteVersion15 15
typedef struct
{
    A_Err (*AEGP_GetCompFromItem) (AEGP_ItemH itemH, AEGP_CompH* compPH);
    A_Err (*AEGP_GetItemFromComp) (AEGP_CompH compH, AEGP_ItemH* itemPH);
    AEGP_UnusedSlot AEGP_GetCompDownsampleFactor;
    AEGP_UnusedSlot AEGP_SetCompDownsampleFactor;
    A_Err (*AEGP_GetCompBGColor) (AEGP_CompH compH, AEGP_ColorVal* bg_colorP);
    AEGP_UnusedSlot AEGP_SetCompBGColor;
    AEGP_UnusedSlot AEGP_GetCompFlags;
    AEGP_UnusedSlot AEGP_GetCompFramerate;
    AEGP_UnusedSlot AEGP_SetCompFrameRate;
    AEGP_UnusedSlot AEGP_GetCompShutterAnglePhase;
    AEGP_UnusedSlot AEGP_GetCompShutterFrameRange;
    AEGP_UnusedSlot AEGP_GetCompSuggestedMotionBlurSamples;
    AEGP_UnusedSlot AEGP_SetCompSuggestedMotionBlurSamples;
    AEGP_UnusedSlot AEGP_GetCompWorkAreaStart;
    AEGP_UnusedSlot AEGP_GetCompWorkAreaDuration;
    AEGP_UnusedSlot AEGP_SetCompWorkAreaStartAndDuration;
    AEGP_UnusedSlot AEGP_CreateSolidInComp;
    AEGP_UnusedSlot AEGP_CreateCameraInComp;
    AEGP_UnusedSlot AEGP_CreateLightInComp;
    AEGP_UnusedSlot AEGP_CreateComp;
    AEGP_UnusedSlot AEGP_GetNewCollectionFromCompSelection;
    AEGP_UnusedSlot AEGP_SetSelection;
    AEGP_UnusedSlot AEGP_GetCompDisplayStartTime;
    AEGP_UnusedSlot AEGP_SetCompDisplayStartTime;
    AEGP_UnusedSlot AEGP_SetCompDuration;
    AEGP_UnusedSlot AEGP_CreateNullInComp;
    AEGP_UnusedSlot AEGP_SetCompPixelAspectRatio;
    AEGP_UnusedSlot AEGP_CreateTextLayerInComp;
    AEGP_UnusedSlot AEGP_SetCompDimensions;
    AEGP_UnusedSlot AEGP_DuplicateComp;
    AEGP_UnusedSlot AEGP_GetCompFrameDuration;
    AEGP_UnusedSlot AEGP_GetMostRecentlyUsedComp;
    AEGP_UnusedSlot AEGP_CreateVectorLayerInComp;
    AEGP_UnusedSlot AEGP_GetNewCompMarkerStream;
} AEGP_CompSuite15;

// The SDK's AEGP_RenderOptionsSuite3.
#define kAEGPRenderOptionsSuite         "AEGP Render Options Suite"
#define kAEGPRenderOptionsSuiteVersion3 3
typedef struct
{
    A_Err (*AEGP_NewFromItem) (AEGP_PluginID pluginID, AEGP_ItemH itemH, AEGP_RenderOptionsH* optionsPH);
    AEGP_UnusedSlot AEGP_Duplicate;
    A_Err (*AEGP_Dispose) (AEGP_RenderOptionsH optionsH);
    A_Err (*AEGP_SetTime) (AEGP_RenderOptionsH optionsH, A_Time time);
    AEGP_UnusedSlot AEGP_GetTime;
    AEGP_UnusedSlot AEGP_SetTimeStep;
    AEGP_UnusedSlot AEGP_GetTimeStep;
    AEGP_UnusedSlot AEGP_SetFieldRender;
    AEGP_UnusedSlot AEGP_GetFieldRender;
    A_Err (*AEGP_SetWorldType) (AEGP_RenderOptionsH optionsH, AEGP_WorldType type);
    AEGP_UnusedSlot AEGP_GetWorldType;
    AEGP_UnusedSlot AEGP_SetDownsampleFactor;
    AEGP_UnusedSlot AEGP_GetDownsampleFactor;
    AEGP_UnusedSlot AEGP_SetRegionOfInterest;
    AEGP_UnusedSlot AEGP_GetRegionOfInterest;
    AEGP_UnusedSlot AEGP_SetMatteMode;
    AEGP_UnusedSlot AEGP_GetMatteMode;
    AEGP_UnusedSlot AEGP_SetChannelOrder;
    AEGP_UnusedSlot AEGP_GetChannelOrder;
    AEGP_UnusedSlot AEGP_GetRenderGuideLayers;
    AEGP_UnusedSlot AEGP_SetRenderGuideLayers;
} AEGP_RenderOptionsSuite3;

// The SDK's AEGP_RenderSuite2.
#define kAEGPRenderSuite         "AEGP Render Suite"
#define kAEGPRenderSuiteVersion2 2
typedef struct
{
    A_Err (*AEGP_RenderAndCheckoutFrame) (AEGP_RenderOptionsH optionsH,
                                          AEGP_RenderSuiteCheckForCancel cancel_functionP0,
                                          AEGP_CancelRefcon cancel_function_refconP0,
                                          AEGP_FrameReceiptH* receiptPH);
    A_Err (*AEGP_CheckinFrame) (AEGP_FrameReceiptH receiptH);
    A_Err (*AEGP_GetReceiptWorld) (AEGP_FrameReceiptH receiptH, AEGP_WorldH* worldPH);
    AEGP_UnusedSlot AEGP_GetRenderedRegion;
    AEGP_UnusedSlot AEGP_IsRenderedFrameSufficient;
    AEGP_UnusedSlot AEGP_RenderNewItemSoundData;
    AEGP_UnusedSlot AEGP_GetCurrentTimestamp;
    AEGP_UnusedSlot AEGP_HasItemChangedSinceTimestamp;
    AEGP_UnusedSlot AEGP_IsItemWorthwhileToRender;
    AEGP_UnusedSlot AEGP_CheckinRenderedFrame;
} AEGP_RenderSuite2;

// The SDK's AEGP_WorldSuite3.
#define kAEGPWorldSuite         "AEGP World Suite"
#define kAEGPWorldSuiteVersion3 3
typedef struct
{
    AEGP_UnusedSlot AEGP_New;
    AEGP_UnusedSlot AEGP_Dispose;
    AEGP_UnusedSlot AEGP_GetType;
    A_Err (*AEGP_GetSize) (AEGP_WorldH worldH, A_long* widthPL, A_long* heightPL);
    A_Err (*AEGP_GetRowBytes) (AEGP_WorldH worldH, A_u_long* row_bytesPL);
    A_Err (*AEGP_GetBaseAddr8) (AEGP_WorldH worldH, PF_Pixel8** base_addrP);
    AEGP_UnusedSlot AEGP_GetBaseAddr16;
    AEGP_UnusedSlot AEGP_GetBaseAddr32;
    AEGP_UnusedSlot AEGP_FillOutPFEffectWorld;
    AEGP_UnusedSlot AEGP_FastBlur;
    AEGP_UnusedSlot AEGP_NewPlatformWorld;
    AEGP_UnusedSlot AEGP_DisposePlatformWorld;
    AEGP_UnusedSlot AEGP_NewReferenceFromPlatformWorld;
} AEGP_WorldSuite3;

// The SDK's AEGP_PersistentDataSuite3.
#define kAEGPPersistentDataSuite         "AEGP Persistent Data Suite"
#define kAEGPPersistentDataSuiteVersion3 3
typedef struct
{
    A_Err (*AEGP_GetApplicationBlob) (AEGP_PersistentBlobH* blobPH);
    AEGP_UnusedSlot AEGP_GetNumSections;
    AEGP_UnusedSlot AEGP_GetSectionKeyByIndex;
    AEGP_UnusedSlot AEGP_DoesKeyExist;
    AEGP_UnusedSlot AEGP_GetNumKeys;
    AEGP_UnusedSlot AEGP_GetValueKeyByIndex;
    AEGP_UnusedSlot AEGP_GetDataHandle;
    AEGP_UnusedSlot AEGP_GetData;
    A_Err (*AEGP_GetString) (AEGP_PersistentBlobH blobH, const A_char* section_keyZ, const A_char* value_keyZ,
                             const A_char* defaultZ0, A_u_long buf_sizeLu, A_char* bufZ,
                             A_u_long* actual_buf_sizeLu0);
    AEGP_UnusedSlot AEGP_GetLong;
    AEGP_UnusedSlot AEGP_GetFpLong;
    AEGP_UnusedSlot AEGP_SetDataHandle;
    AEGP_UnusedSlot AEGP_SetData;
    A_Err (*AEGP_SetString) (AEGP_PersistentBlobH blobH, const A_char* section_keyZ, const A_char* value_keyZ,
                             const A_char* strZ);
    AEGP_UnusedSlot AEGP_SetLong;
    AEGP_UnusedSlot AEGP_SetFpLong;
    AEGP_UnusedSlot AEGP_DeleteEntry;
    AEGP_UnusedSlot AEGP_GetPrefsDirectory;
} AEGP_PersistentDataSuite3;

// The SDK's PFAppSuite4.
#define kPFAppSuite         "PF AE App Suite"
#define kPFAppSuiteVersion6 6
typedef struct
{
    A_Err (*PF_AppGetBgColor) (PF_App_Color* bg_colorP);
    A_Err (*PF_AppGetColor) (PF_App_ColorType color_type, PF_App_Color* app_colorP);
    AEGP_UnusedSlot PF_GetPersonalInfo;
    AEGP_UnusedSlot PF_GetFontStyleSheet;
    AEGP_UnusedSlot PF_SetCursor;
    AEGP_UnusedSlot PF_IsRenderEngine;
    A_Err (*PF_AppColorPickerDialog) (const A_char* dialog_titleZ0, const PF_PixelFloat* sample_colorP,
                                      PF_Boolean use_ws_to_monitor_xformB, PF_PixelFloat* new_colorP);
    AEGP_UnusedSlot PF_GetMouse;
    AEGP_UnusedSlot PF_InvalidateRect;
    AEGP_UnusedSlot PF_ConvertLocalToGlobal;
    AEGP_UnusedSlot PF_GetColorAtGlobalPoint;
} PF_AppSuite6;

#ifdef __cplusplus
}
#endif

//==============================================================================
// The layout, pinned: a wrong size, offset or slot does not compile.
#ifdef __cplusplus
#define AEGP_SLOT_INDEX(table, function) (offsetof (table, function) / sizeof (void*))
#define AEGP_ASSERT_SLOT(table, function, index) \
    static_assert (AEGP_SLOT_INDEX (table, function) == (index), #table "::" #function " is slot " #index)
#define AEGP_ASSERT_SLOTS(table, count) \
    static_assert (sizeof (table) == (count) * sizeof (void*), #table " has " #count " slots")
#define AEGP_ASSERT_FIELD(record, field, offset) \
    static_assert (offsetof (record, field) == (offset), #record "::" #field " is at " #offset)

static_assert (sizeof (void*) == 8, "the host is a 64-bit program");
static_assert (sizeof (A_long) == 4 && sizeof (A_u_long) == 4 && sizeof (AEGP_MemSize) == 4, "32-bit longs");
static_assert (sizeof (A_short) == 2 && sizeof (A_UTF16Char) == 2 && sizeof (A_Boolean) == 1, "small types");
static_assert (sizeof (AEGP_ItemType) == 2 && sizeof (PF_App_ColorType) == 2, "16-bit ids");
static_assert (sizeof (AEGP_HookPriority) == 4 && sizeof (SPBoolean) == 4, "32-bit flags");

static_assert (sizeof (A_Time) == 8 && sizeof (A_LPoint) == 8 && sizeof (A_Ratio) == 8, "8-byte records");
AEGP_ASSERT_FIELD (A_Time, scale, 4);
AEGP_ASSERT_FIELD (A_LPoint, y, 4);
AEGP_ASSERT_FIELD (A_Ratio, den, 4);
static_assert (sizeof (AEGP_ColorVal) == 32, "AEGP_ColorVal is 32 bytes");
AEGP_ASSERT_FIELD (AEGP_ColorVal, alphaF, 0);
AEGP_ASSERT_FIELD (AEGP_ColorVal, redF, 8);
AEGP_ASSERT_FIELD (AEGP_ColorVal, greenF, 16);
AEGP_ASSERT_FIELD (AEGP_ColorVal, blueF, 24);
static_assert (sizeof (PF_App_Color) == 6, "PF_App_Color is 6 bytes");
AEGP_ASSERT_FIELD (PF_App_Color, green, 2);
AEGP_ASSERT_FIELD (PF_App_Color, blue, 4);
static_assert (sizeof (PF_PixelFloat) == 16, "PF_PixelFloat is 16 bytes");
AEGP_ASSERT_FIELD (PF_PixelFloat, red, 4);
AEGP_ASSERT_FIELD (PF_PixelFloat, green, 8);
AEGP_ASSERT_FIELD (PF_PixelFloat, blue, 12);
static_assert (sizeof (PF_Pixel8) == 4, "PF_Pixel8 is 4 bytes");
AEGP_ASSERT_FIELD (PF_Pixel8, red, 1);
AEGP_ASSERT_FIELD (PF_Pixel8, blue, 3);
static_assert (sizeof (FIEL_Label) == 18, "FIEL_Label is 18 bytes");
AEGP_ASSERT_FIELD (FIEL_Label, type, 6);
AEGP_ASSERT_FIELD (FIEL_Label, reserved, 14);
static_assert (sizeof (AEGP_AlphaLabel) == 8 && sizeof (AEGP_LoopBehavior) == 8, "8-byte labels");
static_assert (sizeof (AEGP_FootageInterp) == 72, "AEGP_FootageInterp is 72 bytes");
AEGP_ASSERT_FIELD (AEGP_FootageInterp, al, 20);
AEGP_ASSERT_FIELD (AEGP_FootageInterp, pd, 28);
AEGP_ASSERT_FIELD (AEGP_FootageInterp, loop, 32);
AEGP_ASSERT_FIELD (AEGP_FootageInterp, pix_aspect_ratio, 40);
AEGP_ASSERT_FIELD (AEGP_FootageInterp, native_fpsF, 48);
AEGP_ASSERT_FIELD (AEGP_FootageInterp, conform_fpsF, 56);
AEGP_ASSERT_FIELD (AEGP_FootageInterp, depthL, 64);
AEGP_ASSERT_FIELD (AEGP_FootageInterp, motion_dB, 68);
static_assert (sizeof (AEGP_FlyoutMenuItem) == 24, "AEGP_FlyoutMenuItem is 24 bytes");
AEGP_ASSERT_FIELD (AEGP_FlyoutMenuItem, type, 4);
AEGP_ASSERT_FIELD (AEGP_FlyoutMenuItem, enabledB, 8);
AEGP_ASSERT_FIELD (AEGP_FlyoutMenuItem, cmdID, 12);
AEGP_ASSERT_FIELD (AEGP_FlyoutMenuItem, utf8NameZ, 16);
AEGP_ASSERT_SLOTS (AEGP_PanelFunctions1, 3);

AEGP_ASSERT_SLOTS (SPBasicSuite, 7);
AEGP_ASSERT_SLOT (SPBasicSuite, AcquireSuite, 0);
AEGP_ASSERT_SLOT (SPBasicSuite, ReleaseSuite, 1);

AEGP_ASSERT_SLOTS (AEGP_WorkspacePanelSuite1, 5);
AEGP_ASSERT_SLOT (AEGP_WorkspacePanelSuite1, AEGP_RegisterCreatePanelHook, 0);
AEGP_ASSERT_SLOT (AEGP_WorkspacePanelSuite1, AEGP_SetTitle, 2);
AEGP_ASSERT_SLOT (AEGP_WorkspacePanelSuite1, AEGP_ToggleVisibility, 3);
AEGP_ASSERT_SLOT (AEGP_WorkspacePanelSuite1, AEGP_IsShown, 4);

AEGP_ASSERT_SLOTS (PF_AdvTimeSuite1, 4);

AEGP_ASSERT_SLOTS (AEGP_RegisterSuite6, 12);
AEGP_ASSERT_SLOT (AEGP_RegisterSuite6, AEGP_RegisterCommandHook, 0);
AEGP_ASSERT_SLOT (AEGP_RegisterSuite6, AEGP_RegisterUpdateMenuHook, 1);
AEGP_ASSERT_SLOT (AEGP_RegisterSuite6, AEGP_RegisterDeathHook, 2);
AEGP_ASSERT_SLOT (AEGP_RegisterSuite6, AEGP_RegisterIdleHook, 8);

AEGP_ASSERT_SLOTS (AEGP_CommandSuite1, 8);
AEGP_ASSERT_SLOT (AEGP_CommandSuite1, AEGP_GetUniqueCommand, 0);
AEGP_ASSERT_SLOT (AEGP_CommandSuite1, AEGP_InsertMenuCommand, 1);
AEGP_ASSERT_SLOT (AEGP_CommandSuite1, AEGP_EnableCommand, 4);
AEGP_ASSERT_SLOT (AEGP_CommandSuite1, AEGP_CheckMarkMenuCommand, 6);

AEGP_ASSERT_SLOTS (AEGP_MemorySuite1, 8);
AEGP_ASSERT_SLOT (AEGP_MemorySuite1, AEGP_FreeMemHandle, 1);
AEGP_ASSERT_SLOT (AEGP_MemorySuite1, AEGP_LockMemHandle, 2);
AEGP_ASSERT_SLOT (AEGP_MemorySuite1, AEGP_UnlockMemHandle, 3);
AEGP_ASSERT_SLOT (AEGP_MemorySuite1, AEGP_SetMemReportingOn, 6);

AEGP_ASSERT_SLOTS (AEGP_ItemSuite13, 27);
AEGP_ASSERT_SLOT (AEGP_ItemSuite13, AEGP_GetActiveItem, 2);
AEGP_ASSERT_SLOT (AEGP_ItemSuite13, AEGP_IsItemSelected, 3);
AEGP_ASSERT_SLOT (AEGP_ItemSuite13, AEGP_GetItemType, 5);
AEGP_ASSERT_SLOT (AEGP_ItemSuite13, AEGP_GetItemName, 7);
AEGP_ASSERT_SLOT (AEGP_ItemSuite13, AEGP_GetItemID, 9);
AEGP_ASSERT_SLOT (AEGP_ItemSuite13, AEGP_GetItemFlags, 10);
AEGP_ASSERT_SLOT (AEGP_ItemSuite13, AEGP_GetItemDuration, 14);
AEGP_ASSERT_SLOT (AEGP_ItemSuite13, AEGP_GetItemCurrentTime, 15);

AEGP_ASSERT_SLOTS (AEGP_FootageSuite11, 21);
AEGP_ASSERT_SLOT (AEGP_FootageSuite11, AEGP_GetMainFootageFromItem, 0);
AEGP_ASSERT_SLOT (AEGP_FootageSuite11, AEGP_GetFootageNumFiles, 2);
AEGP_ASSERT_SLOT (AEGP_FootageSuite11, AEGP_GetFootagePath, 3);
AEGP_ASSERT_SLOT (AEGP_FootageSuite11, AEGP_GetFootageInterpretation, 10);

AEGP_ASSERT_SLOTS (AEGP_CompSuite15, 34);
AEGP_ASSERT_SLOT (AEGP_CompSuite15, AEGP_GetCompFromItem, 0);
AEGP_ASSERT_SLOT (AEGP_CompSuite15, AEGP_GetCompBGColor, 4);

AEGP_ASSERT_SLOTS (AEGP_RenderOptionsSuite3, 21);
AEGP_ASSERT_SLOT (AEGP_RenderOptionsSuite3, AEGP_NewFromItem, 0);
AEGP_ASSERT_SLOT (AEGP_RenderOptionsSuite3, AEGP_Dispose, 2);
AEGP_ASSERT_SLOT (AEGP_RenderOptionsSuite3, AEGP_SetTime, 3);
AEGP_ASSERT_SLOT (AEGP_RenderOptionsSuite3, AEGP_SetWorldType, 9);

AEGP_ASSERT_SLOTS (AEGP_RenderSuite2, 10);
AEGP_ASSERT_SLOT (AEGP_RenderSuite2, AEGP_RenderAndCheckoutFrame, 0);
AEGP_ASSERT_SLOT (AEGP_RenderSuite2, AEGP_CheckinFrame, 1);
AEGP_ASSERT_SLOT (AEGP_RenderSuite2, AEGP_GetReceiptWorld, 2);

AEGP_ASSERT_SLOTS (AEGP_WorldSuite3, 13);
AEGP_ASSERT_SLOT (AEGP_WorldSuite3, AEGP_GetSize, 3);
AEGP_ASSERT_SLOT (AEGP_WorldSuite3, AEGP_GetRowBytes, 4);
AEGP_ASSERT_SLOT (AEGP_WorldSuite3, AEGP_GetBaseAddr8, 5);

AEGP_ASSERT_SLOTS (AEGP_PersistentDataSuite3, 18);
AEGP_ASSERT_SLOT (AEGP_PersistentDataSuite3, AEGP_GetApplicationBlob, 0);
AEGP_ASSERT_SLOT (AEGP_PersistentDataSuite3, AEGP_GetString, 8);
AEGP_ASSERT_SLOT (AEGP_PersistentDataSuite3, AEGP_SetString, 13);

AEGP_ASSERT_SLOTS (PF_AppSuite6, 11);
AEGP_ASSERT_SLOT (PF_AppSuite6, PF_AppGetBgColor, 0);
AEGP_ASSERT_SLOT (PF_AppSuite6, PF_AppGetColor, 1);
AEGP_ASSERT_SLOT (PF_AppSuite6, PF_AppColorPickerDialog, 6);

#undef AEGP_ASSERT_SLOT
#undef AEGP_ASSERT_SLOTS
#undef AEGP_ASSERT_FIELD
#endif
