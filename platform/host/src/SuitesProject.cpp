// "AEGP Item Suite" 13, "AEGP Footage Suite" 11, "AEGP Comp Suite" 15, "AEGP Render Options Suite" 3,
// "AEGP Render Suite" 2 and "AEGP World Suite" 3: the project's items and the frames rendered from them.
#include "HostSuites.h"
#include "SuiteCall.h"
#include "TextCodec.h"

namespace glanceway_host
{

namespace
{
    const char* typeName (AEGP_ItemType t)
    {
        switch (t)
        {
            case AEGP_ItemType_FOLDER:  return "folder";
            case AEGP_ItemType_COMP:    return "comp";
            case AEGP_ItemType_FOOTAGE: return "footage";
            default:                    return "none";
        }
    }

    std::string itemText (const ProjectItem* item)
    {
        return item == nullptr ? std::string ("null") : "#" + std::to_string (item->id) + " " + fmt::text (item->name.c_str(), 40);
    }

    /** The item for a handle, or a refusal logged on the call. */
    ProjectItem* itemOf (SuiteCall& call, AEGP_ItemH h)
    {
        auto* item = call.host != nullptr ? call.host->project().fromHandle (h) : nullptr;
        call.arg ("item=" + (item != nullptr ? itemText (item) : fmt::ptr (h)));
        return item;
    }

    //==============================================================================
    A_Err getActiveItem (AEGP_ItemH* itemPH)
    {
        SuiteCall call ("AEGP_GetActiveItem");
        if (const auto e = call.start())
            return e;
        if (itemPH == nullptr)
            return call.refuse ("null out-parameter");
        auto* active = call.host->project().activeItem();
        *itemPH = active != nullptr ? ProjectModel::handleOf (*active) : nullptr;
        call.out ("item=" + itemText (active));
        return call.done();
    }

    A_Err isItemSelected (AEGP_ItemH h, A_Boolean* selectedPB)
    {
        SuiteCall call ("AEGP_IsItemSelected");
        auto* item = itemOf (call, h);
        if (const auto e = call.start())
            return e;
        if (item == nullptr || selectedPB == nullptr)
            return call.refuse (item == nullptr ? "unknown item handle" : "null out-parameter");
        const bool s = call.host->project().isSelected (item);
        *selectedPB = s ? call.host->project().selectedAnswer : 0;
        call.out ("selected=" + fmt::flag (s));
        return call.done();
    }

    A_Err getItemType (AEGP_ItemH h, AEGP_ItemType* typeP)
    {
        SuiteCall call ("AEGP_GetItemType");
        auto* item = itemOf (call, h);
        if (const auto e = call.start())
            return e;
        if (item == nullptr || typeP == nullptr)
            return call.refuse (item == nullptr ? "unknown item handle" : "null out-parameter");
        *typeP = item->type;
        call.out ("type=" + fmt::num (item->type) + " (" + typeName (item->type) + ")");
        return call.done();
    }

    A_Err getItemName (AEGP_PluginID pluginID, AEGP_ItemH h, AEGP_MemHandle* nameP)
    {
        SuiteCall call ("AEGP_GetItemName");
        call.arg ("plugin=" + fmt::num (pluginID));
        auto* item = itemOf (call, h);
        if (const auto e = call.start())
            return e;
        if (item == nullptr || nameP == nullptr)
            return call.refuse (item == nullptr ? "unknown item handle" : "null out-parameter");
        if (pluginID != call.host->loadedPluginId())
            return call.refuse ("unknown plug-in id " + std::to_string (pluginID));
        auto mem = call.host->memory().allocateUtf16 (TextCodec::toUtf16 (item->name), "item name");
        if (mem == nullptr)
            return call.fail ("cannot allocate the name", A_Err_ALLOC);
        *nameP = mem;
        call.out ("handle=" + fmt::ptr (mem));
        return call.done();
    }

    A_Err getItemID (AEGP_ItemH h, A_long* idP)
    {
        SuiteCall call ("AEGP_GetItemID");
        auto* item = itemOf (call, h);
        if (const auto e = call.start())
            return e;
        if (item == nullptr || idP == nullptr)
            return call.refuse (item == nullptr ? "unknown item handle" : "null out-parameter");
        *idP = item->id;
        call.out ("id=" + fmt::num (item->id));
        return call.done();
    }

    A_Err getItemFlags (AEGP_ItemH h, AEGP_ItemFlags* flagsP)
    {
        SuiteCall call ("AEGP_GetItemFlags");
        auto* item = itemOf (call, h);
        if (const auto e = call.start())
            return e;
        if (item == nullptr || flagsP == nullptr)
            return call.refuse (item == nullptr ? "unknown item handle" : "null out-parameter");
        *flagsP = item->flags();
        char b[24];
        std::snprintf (b, sizeof b, "flags=0x%X", (unsigned) *flagsP);
        call.out (b);
        return call.done();
    }

    A_Err getItemDuration (AEGP_ItemH h, A_Time* durationP)
    {
        SuiteCall call ("AEGP_GetItemDuration");
        auto* item = itemOf (call, h);
        if (const auto e = call.start())
            return e;
        if (item == nullptr || durationP == nullptr)
            return call.refuse (item == nullptr ? "unknown item handle" : "null out-parameter");
        if (item->type == AEGP_ItemType_FOLDER)
            return call.refuse ("a folder has no duration");
        *durationP = item->duration;
        call.out ("duration=" + fmt::time (item->duration));
        return call.done();
    }

    A_Err getItemCurrentTime (AEGP_ItemH h, A_Time* timeP)
    {
        SuiteCall call ("AEGP_GetItemCurrentTime");
        auto* item = itemOf (call, h);
        if (const auto e = call.start())
            return e;
        if (item == nullptr || timeP == nullptr)
            return call.refuse (item == nullptr ? "unknown item handle" : "null out-parameter");
        if (item->type == AEGP_ItemType_FOLDER)
            return call.refuse ("a folder has no current time");
        *timeP = item->currentTime;
        call.out ("time=" + fmt::time (item->currentTime));
        return call.done();
    }

    A_Err getItemDimensions (AEGP_ItemH h, A_long* widthP, A_long* heightP)
    {
        SuiteCall call ("AEGP_GetItemDimensions");
        auto* item = itemOf (call, h);
        if (const auto e = call.start())
            return e;
        if (item == nullptr || widthP == nullptr || heightP == nullptr)
            return call.refuse (item == nullptr ? "unknown item handle" : "null out-parameter");
        if (item->type == AEGP_ItemType_FOLDER)
            return call.refuse ("a folder has no dimensions");
        *widthP = item->width;
        *heightP = item->height;
        call.out ("size=" + fmt::num (item->width) + "x" + fmt::num (item->height));
        return call.done();
    }

    const AEGP_ItemSuite13 itemSuite
    {
        getActiveItem, isItemSelected, getItemType, getItemName, getItemID, getItemFlags,
        getItemDuration, getItemCurrentTime, getItemDimensions
    };

    //==============================================================================
    A_Err getMainFootageFromItem (AEGP_ItemH h, AEGP_FootageH* footageP)
    {
        SuiteCall call ("AEGP_GetMainFootageFromItem");
        auto* item = itemOf (call, h);
        if (const auto e = call.start())
            return e;
        if (item == nullptr || footageP == nullptr)
            return call.refuse (item == nullptr ? "unknown item handle" : "null out-parameter");
        if (item->type != AEGP_ItemType_FOOTAGE)
            return call.refuse ("the item is not footage");
        *footageP = ProjectModel::footageOf (*item);
        call.out ("footage=" + fmt::ptr (*footageP));
        return call.done();
    }

    ProjectItem* footageItemOf (SuiteCall& call, AEGP_FootageH f)
    {
        auto* item = call.host != nullptr ? call.host->project().fromFootage (f) : nullptr;
        call.arg ("footage=" + (item != nullptr ? itemText (item) : fmt::ptr (f)));
        return item;
    }

    A_Err getFootageNumFiles (AEGP_FootageH f, A_long* numFilesP, A_long* filesPerFrameP)
    {
        SuiteCall call ("AEGP_GetFootageNumFiles");
        auto* item = footageItemOf (call, f);
        if (const auto e = call.start())
            return e;
        if (item == nullptr || numFilesP == nullptr)
            return call.refuse (item == nullptr ? "unknown footage handle" : "null out-parameter");
        *numFilesP = (A_long) item->files.size();
        if (filesPerFrameP != nullptr)
            *filesPerFrameP = 1;
        call.out ("files=" + fmt::num ((long long) item->files.size()) + " per_frame=1");
        return call.done();
    }

    A_Err getFootagePath (AEGP_FootageH f, A_long frame, A_long fileIndex, AEGP_MemHandle* pathP)
    {
        SuiteCall call ("AEGP_GetFootagePath");
        auto* item = footageItemOf (call, f);
        call.arg ("frame=" + fmt::num (frame)).arg ("file_index=" + fmt::num (fileIndex));
        if (const auto e = call.start())
            return e;
        if (item == nullptr || pathP == nullptr)
            return call.refuse (item == nullptr ? "unknown footage handle" : "null out-parameter");
        if (fileIndex != 0)
            return call.refuse ("file index " + std::to_string (fileIndex) + " (one file per frame)");
        if (frame < 0 || (std::size_t) frame >= item->files.size())
            return call.refuse ("frame " + std::to_string (frame) + " of " + std::to_string (item->files.size()) + " files");
        auto mem = call.host->memory().allocateUtf16 (TextCodec::toUtf16 (item->files[(std::size_t) frame]), "footage path");
        if (mem == nullptr)
            return call.fail ("cannot allocate the path", A_Err_ALLOC);
        *pathP = mem;
        call.out ("handle=" + fmt::ptr (mem) + " path=" + fmt::text (item->files[(std::size_t) frame].c_str(), 60));
        return call.done();
    }

    A_Err getFootageInterpretation (AEGP_ItemH h, A_Boolean proxy, AEGP_FootageInterp* interpP)
    {
        SuiteCall call ("AEGP_GetFootageInterpretation");
        auto* item = itemOf (call, h);
        call.arg ("proxy=" + fmt::flag (proxy != 0));
        if (const auto e = call.start())
            return e;
        if (item == nullptr || interpP == nullptr)
            return call.refuse (item == nullptr ? "unknown item handle" : "null out-parameter");
        if (item->type != AEGP_ItemType_FOOTAGE)
            return call.refuse ("the item is not footage");
        if (proxy != 0)
            return call.refuse ("the item has no proxy");
        AEGP_FootageInterp in {};
        in.native_fpsF = item->nativeFps;
        in.conform_fpsF = item->conformFps;
        in.pixel_aspect_num = 1;
        in.pixel_aspect_den = 1;
        in.has_alpha = item->hasAlpha ? 1 : 0;
        *interpP = in;
        call.out ("native_fps=" + std::to_string (item->nativeFps));
        return call.done();
    }

    const AEGP_FootageSuite11 footageSuite
    {
        getMainFootageFromItem, getFootageNumFiles, getFootagePath, getFootageInterpretation
    };

    //==============================================================================
    A_Err getCompFromItem (AEGP_ItemH h, AEGP_CompH* compP)
    {
        SuiteCall call ("AEGP_GetCompFromItem");
        auto* item = itemOf (call, h);
        if (const auto e = call.start())
            return e;
        if (item == nullptr || compP == nullptr)
            return call.refuse (item == nullptr ? "unknown item handle" : "null out-parameter");
        // Like the host, an item that is no composition gives a null composition, not an error.
        *compP = item->type == AEGP_ItemType_COMP ? ProjectModel::compOf (*item) : nullptr;
        call.out ("comp=" + fmt::ptr (*compP));
        return call.done();
    }

    A_Err getItemFromComp (AEGP_CompH c, AEGP_ItemH* itemP)
    {
        SuiteCall call ("AEGP_GetItemFromComp");
        auto* item = call.host != nullptr ? call.host->project().fromComp (c) : nullptr;
        call.arg ("comp=" + (item != nullptr ? itemText (item) : fmt::ptr (c)));
        if (const auto e = call.start())
            return e;
        if (item == nullptr || itemP == nullptr)
            return call.refuse (item == nullptr ? "unknown composition handle" : "null out-parameter");
        *itemP = ProjectModel::handleOf (*item);
        return call.done();
    }

    A_Err getCompBGColor (AEGP_CompH c, AEGP_ColorVal* colorP)
    {
        SuiteCall call ("AEGP_GetCompBGColor");
        auto* item = call.host != nullptr ? call.host->project().fromComp (c) : nullptr;
        call.arg ("comp=" + (item != nullptr ? itemText (item) : fmt::ptr (c)));
        if (const auto e = call.start())
            return e;
        if (item == nullptr || colorP == nullptr)
            return call.refuse (item == nullptr ? "unknown composition handle" : "null out-parameter");
        *colorP = item->background;
        char b[96];
        std::snprintf (b, sizeof b, "argb=%.4f,%.4f,%.4f,%.4f", item->background.alphaF, item->background.redF,
                       item->background.greenF, item->background.blueF);
        call.out (b);
        return call.done();
    }

    const AEGP_CompSuite15 compSuite { getCompFromItem, getItemFromComp, getCompBGColor };

    //==============================================================================
    A_Err newFromItem (AEGP_PluginID pluginID, AEGP_ItemH h, AEGP_RenderOptionsH* optionsP)
    {
        SuiteCall call ("AEGP_NewFromItem");
        call.arg ("plugin=" + fmt::num (pluginID));
        auto* item = itemOf (call, h);
        if (const auto e = call.start())
            return e;
        if (item == nullptr || optionsP == nullptr)
            return call.refuse (item == nullptr ? "unknown item handle" : "null out-parameter");
        if (pluginID != call.host->loadedPluginId())
            return call.refuse ("unknown plug-in id " + std::to_string (pluginID));
        if (item->type != AEGP_ItemType_COMP && item->type != AEGP_ItemType_FOOTAGE)
            return call.refuse ("a folder cannot be rendered");
        *optionsP = call.host->renderer().newOptions (item->id);
        call.out ("options=" + fmt::ptr (*optionsP));
        return call.done();
    }

    A_Err setTime (AEGP_RenderOptionsH o, A_Time time)
    {
        SuiteCall call ("AEGP_SetTime");
        call.arg ("options=" + fmt::ptr (o)).arg ("time=" + fmt::time (time));
        if (const auto e = call.start())
            return e;
        auto* options = call.host->renderer().options (o);
        if (options == nullptr)
            return call.refuse ("unknown or disposed render options");
        if (time.scale == 0)
            return call.refuse ("time scale 0");
        options->time = time;
        return call.done();
    }

    A_Err setWorldType (AEGP_RenderOptionsH o, AEGP_WorldType type)
    {
        SuiteCall call ("AEGP_SetWorldType");
        call.arg ("options=" + fmt::ptr (o)).arg ("type=" + fmt::num (type));
        if (const auto e = call.start())
            return e;
        auto* options = call.host->renderer().options (o);
        if (options == nullptr)
            return call.refuse ("unknown or disposed render options");
        if (type < AEGP_WorldType_8 || type > AEGP_WorldType_32)
            return call.refuse ("world type " + std::to_string (type));
        options->worldType = type;
        return call.done();
    }

    A_Err dispose (AEGP_RenderOptionsH o)
    {
        SuiteCall call ("AEGP_Dispose");
        call.arg ("options=" + fmt::ptr (o));
        if (const auto e = call.start())
            return e;
        if (! call.host->renderer().dispose (o))
            return call.refuse ("unknown or already disposed render options");
        return call.done();
    }

    const AEGP_RenderOptionsSuite3 renderOptionsSuite { newFromItem, setTime, setWorldType, dispose };

    //==============================================================================
    A_Err renderAndCheckoutFrame (AEGP_RenderOptionsH o, AEGP_RenderSuiteCheckForCancellation cancel,
                                  AEGP_CancelRefcon cancelRefcon, AEGP_FrameReceiptH* receiptP)
    {
        SuiteCall call ("AEGP_RenderAndCheckoutFrame");
        call.arg ("options=" + fmt::ptr (o)).arg ("cancel=" + fmt::ptr (reinterpret_cast<void*> (cancel)));
        if (const auto e = call.start())
            return e;
        auto* options = call.host->renderer().options (o);
        if (options == nullptr || receiptP == nullptr)
            return call.refuse (options == nullptr ? "unknown or disposed render options" : "null out-parameter");
        if (cancel != nullptr)
        {
            A_Boolean cancelled = 0;
            if (const auto e = cancel (cancelRefcon, &cancelled))
                return call.fail ("the cancel check failed", e);
            if (cancelled)
                return call.fail ("cancelled");
        }
        const auto outcome = call.host->renderer().renderAndCheckout (call.host->project(), *options);
        if (outcome.error != A_Err_NONE)
            return call.fail (outcome.message, outcome.error);
        *receiptP = outcome.receipt;
        call.out ("receipt=" + fmt::ptr (outcome.receipt));
        return call.done();
    }

    A_Err checkinFrame (AEGP_FrameReceiptH r)
    {
        SuiteCall call ("AEGP_CheckinFrame");
        call.arg ("receipt=" + fmt::ptr (r));
        if (const auto e = call.start())
            return e;
        if (! call.host->renderer().checkin (r))
            return call.refuse ("unknown receipt or frame checked in already");
        return call.done();
    }

    A_Err getReceiptWorld (AEGP_FrameReceiptH r, AEGP_WorldH* worldP)
    {
        SuiteCall call ("AEGP_GetReceiptWorld");
        call.arg ("receipt=" + fmt::ptr (r));
        if (const auto e = call.start())
            return e;
        auto w = call.host->renderer().receiptWorld (r);
        if (w == nullptr || worldP == nullptr)
            return call.refuse (w == nullptr ? "unknown receipt or frame checked in already" : "null out-parameter");
        *worldP = w;
        call.out ("world=" + fmt::ptr (w));
        return call.done();
    }

    const AEGP_RenderSuite2 renderSuite { renderAndCheckoutFrame, checkinFrame, getReceiptWorld };

    //==============================================================================
    World* worldOf (SuiteCall& call, AEGP_WorldH h)
    {
        call.arg ("world=" + fmt::ptr (h));
        return call.host != nullptr ? call.host->renderer().world (h) : nullptr;
    }

    A_Err getSize (AEGP_WorldH h, A_long* widthP, A_long* heightP)
    {
        SuiteCall call ("AEGP_GetSize");
        auto* w = worldOf (call, h);
        if (const auto e = call.start())
            return e;
        if (w == nullptr || widthP == nullptr || heightP == nullptr)
            return call.refuse (w == nullptr ? "unknown world (or its frame was checked in)" : "null out-parameter");
        *widthP = w->width;
        *heightP = w->height;
        call.out ("size=" + fmt::num (w->width) + "x" + fmt::num (w->height));
        return call.done();
    }

    A_Err getRowBytes (AEGP_WorldH h, A_u_longlong* rowBytesP)
    {
        SuiteCall call ("AEGP_GetRowBytes");
        auto* w = worldOf (call, h);
        if (const auto e = call.start())
            return e;
        if (w == nullptr || rowBytesP == nullptr)
            return call.refuse (w == nullptr ? "unknown world (or its frame was checked in)" : "null out-parameter");
        *rowBytesP = w->rowBytes;
        call.out ("row_bytes=" + fmt::num ((long long) w->rowBytes));
        return call.done();
    }

    A_Err getBaseAddr8 (AEGP_WorldH h, PF_Pixel8** baseP)
    {
        SuiteCall call ("AEGP_GetBaseAddr8");
        auto* w = worldOf (call, h);
        if (const auto e = call.start())
            return e;
        if (w == nullptr || baseP == nullptr)
            return call.refuse (w == nullptr ? "unknown world (or its frame was checked in)" : "null out-parameter");
        *baseP = w->pixels.empty() ? nullptr : reinterpret_cast<PF_Pixel8*> (w->pixels.data());
        call.out ("base=" + fmt::ptr (*baseP));
        return call.done();
    }

    const AEGP_WorldSuite3 worldSuite { getSize, getRowBytes, getBaseAddr8 };
}

const AEGP_ItemSuite13* HostSuites::item()                   { return &itemSuite; }
const AEGP_FootageSuite11* HostSuites::footage()             { return &footageSuite; }
const AEGP_CompSuite15* HostSuites::comp()                   { return &compSuite; }
const AEGP_RenderOptionsSuite3* HostSuites::renderOptions()  { return &renderOptionsSuite; }
const AEGP_RenderSuite2* HostSuites::render()                { return &renderSuite; }
const AEGP_WorldSuite3* HostSuites::world()                  { return &worldSuite; }

} // namespace glanceway_host
