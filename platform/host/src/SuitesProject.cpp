// "AEGP Item Suite" 13, "AEGP Footage Suite" 11, "AEGP Comp Suite" 15, "AEGP Render Options Suite" 3,
// "AEGP Render Suite" 2 and "AEGP World Suite" 3: the project's items and the frames rendered from them.
#include "HostSuites.h"
#include "SuiteCall.h"
#include "TextCodec.h"

namespace glanceway_host
{

namespace
{
    // Words for the log only; the plug-in gets the numeric type. Any value other than the three
    // named ones reads "none".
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

    // Describes an item for the log by its id and name, as in "#7" followed by the name. Null is
    // accepted, which lets getActiveItem log the case of no active item without a branch.
    std::string itemText (const ProjectItem* item)
    {
        return item == nullptr ? std::string ("null") : "#" + std::to_string (item->id) + " " + fmt::text (item->name.c_str(), 40);
    }

    /** The item for a handle, or a refusal logged on the call. */
    ProjectItem* itemOf (SuiteCall& call, AEGP_ItemH h)
    {
        // This runs before call.start(), so that the item is among the arguments already noted
        // when the call starts; hence the null test on the host. It does not refuse anything
        // itself: it returns null for an unknown handle, and the caller refuses after start(). An
        // unknown handle is logged by its raw address, since there is no name to show.
        auto* item = call.host != nullptr ? call.host->project().fromHandle (h) : nullptr;
        call.arg ("item=" + (item != nullptr ? itemText (item) : fmt::ptr (h)));
        return item;
    }

    //==============================================================================
    A_Err getActiveItem (AEGP_ItemH* itemPH)
    {
        // Having no active item is a normal answer: the call succeeds and writes a null handle. A
        // plug-in has to test the handle as well as the error code.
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
        // The item test comes first in the condition and in the message, so a call with both a bad
        // handle and a null pointer is reported as a bad handle. The item getters below keep this
        // order.
        if (item == nullptr || selectedPB == nullptr)
            return call.refuse (item == nullptr ? "unknown item handle" : "null out-parameter");
        // For a selected item the answer is the project's selectedAnswer, not a fixed 1, so a
        // plug-in should test it against zero. The log shows only the plain yes or no.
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

    // Returns the name as UTF-16 text in a new handle from the host's memory store, the one behind
    // the Memory Suite. The plug-in owns it: it locks the handle to read the text and frees it
    // with AEGP_FreeMemHandle. Each call allocates again, so two calls need two frees.
    A_Err getItemName (AEGP_PluginID pluginID, AEGP_ItemH h, AEGP_MemHandle* nameP)
    {
        SuiteCall call ("AEGP_GetItemName");
        call.arg ("plugin=" + fmt::num (pluginID));
        auto* item = itemOf (call, h);
        if (const auto e = call.start())
            return e;
        if (item == nullptr || nameP == nullptr)
            return call.refuse (item == nullptr ? "unknown item handle" : "null out-parameter");
        // Only this getter of the Item Suite takes a plug-in id, and an id other than that of the
        // loaded plug-in is refused before anything is allocated.
        if (pluginID != call.host->loadedPluginId())
            return call.refuse ("unknown plug-in id " + std::to_string (pluginID));
        auto mem = call.host->memory().allocateUtf16 (TextCodec::toUtf16 (item->name), "item name");
        if (mem == nullptr)
            return call.fail ("cannot allocate the name", A_Err_ALLOC);
        *nameP = mem;
        call.out ("handle=" + fmt::ptr (mem));
        return call.done();
    }

    // Gives the number that itemText logs after the "#". newFromItem ties render options to this
    // same id.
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
        // The text needs at most 17 bytes for a 32-bit value: "flags=0x", 8 hex digits and the
        // terminating zero.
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
        // Only folders are refused here. A still image or any other item passes with whatever
        // duration the project holds for it.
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
        // As with the duration, a folder is refused with an error instead of being given a time of
        // zero, which a plug-in could take for a real one.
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
        // Both out-parameters are required, and all tests come before the first write, so the
        // plug-in never gets a width without a height.
        if (item == nullptr || widthP == nullptr || heightP == nullptr)
            return call.refuse (item == nullptr ? "unknown item handle" : "null out-parameter");
        if (item->type == AEGP_ItemType_FOLDER)
            return call.refuse ("a folder has no dimensions");
        *widthP = item->width;
        *heightP = item->height;
        call.out ("size=" + fmt::num (item->width) + "x" + fmt::num (item->height));
        return call.done();
    }

    AEGP_ItemSuite13 makeItemSuite()
    {
        // The braces null every entry before the list fills them in. An entry that gains a real
        // function must move from the macro to a plain assignment, and its signature has to match
        // the member's type for this to compile.
        AEGP_ItemSuite13 s {};
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetFirstProjItem);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetNextProjItem);
        s.AEGP_GetActiveItem = getActiveItem;
        s.AEGP_IsItemSelected = isItemSelected;
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SelectItem);
        s.AEGP_GetItemType = getItemType;
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetTypeName);
        s.AEGP_GetItemName = getItemName;
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetItemName);
        s.AEGP_GetItemID = getItemID;
        s.AEGP_GetItemFlags = getItemFlags;
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetItemUseProxy);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetItemParentFolder);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetItemParentFolder);
        s.AEGP_GetItemDuration = getItemDuration;
        s.AEGP_GetItemCurrentTime = getItemCurrentTime;
        s.AEGP_GetItemDimensions = getItemDimensions;
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetItemPixelAspectRatio);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_DeleteItem);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_CreateNewFolder);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetItemCurrentTime);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetItemCommentLength);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetItemComment);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetItemComment);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetItemLabel);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetItemLabel);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetItemMRUView);
        return s;
    }

    //==============================================================================
    A_Err getMainFootageFromItem (AEGP_ItemH h, AEGP_FootageH* footageP)
    {
        // Turns an item handle into a footage handle, the first step towards the file paths: the
        // result goes to getFootageNumFiles and getFootagePath, which find the item again through
        // footageItemOf.
        SuiteCall call ("AEGP_GetMainFootageFromItem");
        auto* item = itemOf (call, h);
        if (const auto e = call.start())
            return e;
        if (item == nullptr || footageP == nullptr)
            return call.refuse (item == nullptr ? "unknown item handle" : "null out-parameter");
        // Compositions and folders are errors here, unlike in getCompFromItem, where an item of
        // the wrong type gives null and no error.
        if (item->type != AEGP_ItemType_FOOTAGE)
            return call.refuse ("the item is not footage");
        *footageP = ProjectModel::footageOf (*item);
        call.out ("footage=" + fmt::ptr (*footageP));
        return call.done();
    }

    // The counterpart of itemOf for footage handles. It too runs before start(), so it tests the
    // host for null, notes the argument and leaves the refusal to the caller.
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
        // Only the file count is required; filesPerFrameP may be null and is then skipped.
        if (item == nullptr || numFilesP == nullptr)
            return call.refuse (item == nullptr ? "unknown footage handle" : "null out-parameter");
        *numFilesP = (A_long) item->files.size();
        if (filesPerFrameP != nullptr)
            *filesPerFrameP = 1;
        // One file per frame is a rule shared with getFootagePath, which refuses any file index
        // but 0. Changing one means changing the other.
        call.out ("files=" + fmt::num ((long long) item->files.size()) + " per_frame=1");
        return call.done();
    }

    // Gives the path of one frame's file as UTF-16 text in a new memory handle, which the plug-in
    // has to free, as with getItemName. Frames count from 0 up to one less than the number that
    // getFootageNumFiles reports.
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
        // With 3 files, frames 0 to 2 are valid and 3 is refused; an item without files refuses
        // every frame. The test for a negative frame stands before the cast, because -1 as a
        // size_t would be a huge number.
        if (frame < 0 || (std::size_t) frame >= item->files.size())
            return call.refuse ("frame " + std::to_string (frame) + " of " + std::to_string (item->files.size()) + " files");
        auto mem = call.host->memory().allocateUtf16 (TextCodec::toUtf16 (item->files[(std::size_t) frame]), "footage path");
        if (mem == nullptr)
            return call.fail ("cannot allocate the path", A_Err_ALLOC);
        *pathP = mem;
        call.out ("handle=" + fmt::ptr (mem) + " path=" + fmt::text (item->files[(std::size_t) frame].c_str(), 60));
        return call.done();
    }

    // Takes an item handle, not a footage handle, so it uses itemOf and has to check the type
    // itself. A request for the proxy is refused, not answered with the main footage's values.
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
        // The whole record, as the host writes it: progressive frames, no pull-down, played once,
        // square pixels, the item's frame rates and its colour depth (8 bits a channel).
        AEGP_FootageInterp in {};
        in.il.signature = 0x4649454Cu;   // 'FIEL'
        in.il.version = 1;
        in.al.flags = 0;
        in.pd = 0;
        in.loop.loops = 1;
        in.pix_aspect_ratio = { 1, 1 };
        in.native_fpsF = item->nativeFps;
        in.conform_fpsF = item->nativeFps;   // footage here is never conformed: its own rate
        // Three channels of 8 bits make 24, and an alpha channel brings it to 32. The record is
        // built in a local variable whose other fields start at zero, then copied whole, so
        // nothing the plug-in had in its own record survives.
        in.depthL = item->hasAlpha ? 32 : 24;
        in.motion_dB = 0;
        *interpP = in;
        call.out ("native_fps=" + std::to_string (item->nativeFps));
        return call.done();
    }

    AEGP_FootageSuite11 makeFootageSuite()
    {
        // The two footage getters that take an AEGP_FootageH depend on a handle from
        // AEGP_GetMainFootageFromItem, the one entry with a function here that gives out footage
        // handles.
        AEGP_FootageSuite11 s {};
        s.AEGP_GetMainFootageFromItem = getMainFootageFromItem;
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetProxyFootageFromItem);
        s.AEGP_GetFootageNumFiles = getFootageNumFiles;
        s.AEGP_GetFootagePath = getFootagePath;
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetFootageSignature);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_NewFootage);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_AddFootageToProject);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetItemProxyFootage);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_ReplaceItemMainFootage);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_DisposeFootage);
        s.AEGP_GetFootageInterpretation = getFootageInterpretation;
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetFootageInterpretation);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetFootageLayerKey);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_NewPlaceholderFootage);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_NewPlaceholderFootageWithPath);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_NewSolidFootage);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetSolidFootageColor);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetSolidFootageColor);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetSolidFootageDimensions);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetFootageSoundDataFormat);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetFootageSequenceImportOptions);
        return s;
    }

    //==============================================================================
    A_Err getCompFromItem (AEGP_ItemH h, AEGP_CompH* compP)
    {
        // Success alone does not mean that there is a composition. For footage or a folder the
        // call returns no error and writes null, so a plug-in can use it to find out whether an
        // item is a composition.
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
        // Maps the composition back to its project item, the reverse of getCompFromItem. The host
        // is tested for null because this, like itemOf, comes before start().
        auto* item = call.host != nullptr ? call.host->project().fromComp (c) : nullptr;
        call.arg ("comp=" + (item != nullptr ? itemText (item) : fmt::ptr (c)));
        if (const auto e = call.start())
            return e;
        if (item == nullptr || itemP == nullptr)
            return call.refuse (item == nullptr ? "unknown composition handle" : "null out-parameter");
        *itemP = ProjectModel::handleOf (*item);
        // No result is logged, since the item's id and name are already on the call as its
        // argument.
        return call.done();
    }

    // A composition's background is kept on its project item, so the handle is first turned back
    // into the item. The colour has floating-point channels, unlike the 16-bit interface colours
    // of the App Suite.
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
        // Alpha is printed first. snprintf never writes past the 96 bytes, so extreme channel
        // values only shorten the log line, while the plug-in still gets the full colour.
        std::snprintf (b, sizeof b, "argb=%.4f,%.4f,%.4f,%.4f", item->background.alphaF, item->background.redF,
                       item->background.greenF, item->background.blueF);
        call.out (b);
        return call.done();
    }

    AEGP_CompSuite15 makeCompSuite()
    {
        // Only three entries have functions: the two conversions between items and compositions,
        // and the background colour. They need no plug-in id and change nothing in the project.
        AEGP_CompSuite15 s {};
        s.AEGP_GetCompFromItem = getCompFromItem;
        s.AEGP_GetItemFromComp = getItemFromComp;
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetCompDownsampleFactor);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetCompDownsampleFactor);
        s.AEGP_GetCompBGColor = getCompBGColor;
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetCompBGColor);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetCompFlags);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetCompFramerate);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetCompFrameRate);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetCompShutterAnglePhase);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetCompShutterFrameRange);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetCompSuggestedMotionBlurSamples);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetCompSuggestedMotionBlurSamples);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetCompWorkAreaStart);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetCompWorkAreaDuration);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetCompWorkAreaStartAndDuration);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_CreateSolidInComp);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_CreateCameraInComp);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_CreateLightInComp);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_CreateComp);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetNewCollectionFromCompSelection);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetSelection);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetCompDisplayStartTime);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetCompDisplayStartTime);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetCompDuration);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_CreateNullInComp);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetCompPixelAspectRatio);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_CreateTextLayerInComp);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetCompDimensions);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_DuplicateComp);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetCompFrameDuration);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetMostRecentlyUsedComp);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_CreateVectorLayerInComp);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetNewCompMarkerStream);
        return s;
    }

    //==============================================================================
    A_Err newFromItem (AEGP_PluginID pluginID, AEGP_ItemH h, AEGP_RenderOptionsH* optionsP)
    {
        // Creates the render options that start the path to a frame: set the time and world type,
        // render, take the world from the receipt, read its pixels, check the frame in, dispose of
        // the options. Each handle returned here needs its own AEGP_Dispose.
        SuiteCall call ("AEGP_NewFromItem");
        call.arg ("plugin=" + fmt::num (pluginID));
        auto* item = itemOf (call, h);
        if (const auto e = call.start())
            return e;
        if (item == nullptr || optionsP == nullptr)
            return call.refuse (item == nullptr ? "unknown item handle" : "null out-parameter");
        if (pluginID != call.host->loadedPluginId())
            return call.refuse ("unknown plug-in id " + std::to_string (pluginID));
        // The test names the types that can be rendered instead of excluding folders, so an item
        // of type none is refused too, with the same message.
        if (item->type != AEGP_ItemType_COMP && item->type != AEGP_ItemType_FOOTAGE)
            return call.refuse ("a folder cannot be rendered");
        *optionsP = call.host->renderer().newOptions (item->id);
        call.out ("options=" + fmt::ptr (*optionsP));
        return call.done();
    }

    // Changes the options in place, and the next render with them uses the new time. The same
    // options can therefore serve several frames, with a new time set before each render.
    A_Err setTime (AEGP_RenderOptionsH o, A_Time time)
    {
        SuiteCall call ("AEGP_SetTime");
        call.arg ("options=" + fmt::ptr (o)).arg ("time=" + fmt::time (time));
        if (const auto e = call.start())
            return e;
        // The lookup gives null for a handle that was never issued as well as for one already
        // disposed of, so stale options are refused before they are touched.
        auto* options = call.host->renderer().options (o);
        if (options == nullptr)
            return call.refuse ("unknown or disposed render options");
        // A_Time is a fraction, value over scale: 50 over 25 is 2 seconds. A scale of 0 would mean
        // a division by zero for whoever turns it into seconds, so it is stopped here. The time is
        // not compared with the item's duration.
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
        // Relies on the order of the enumeration, in which the 16-bit type lies between the 8-bit
        // and 32-bit ones. This refuses AEGP_WorldType_NONE as well as values above the last type.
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
        // The renderer reports whether it still knew the handle, so disposing of the same options
        // twice is refused the second time.
        if (! call.host->renderer().dispose (o))
            return call.refuse ("unknown or already disposed render options");
        return call.done();
    }

    AEGP_RenderOptionsSuite3 makeRenderOptionsSuite()
    {
        // Options can be created, given a time and a world type, and disposed of. The entries that
        // read settings back have no functions here, so a plug-in has to remember what it set.
        AEGP_RenderOptionsSuite3 s {};
        s.AEGP_NewFromItem = newFromItem;
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_Duplicate);
        s.AEGP_Dispose = dispose;
        s.AEGP_SetTime = setTime;
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetTime);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetTimeStep);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetTimeStep);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetFieldRender);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetFieldRender);
        s.AEGP_SetWorldType = setWorldType;
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetWorldType);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetDownsampleFactor);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetDownsampleFactor);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetRegionOfInterest);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetRegionOfInterest);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetMatteMode);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetMatteMode);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetChannelOrder);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetChannelOrder);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetRenderGuideLayers);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetRenderGuideLayers);
        return s;
    }

    //==============================================================================
    A_Err renderAndCheckoutFrame (AEGP_RenderOptionsH o, AEGP_RenderSuiteCheckForCancel cancel,
                                  AEGP_CancelRefcon cancelRefcon, AEGP_FrameReceiptH* receiptP)
    {
        // Renders the frame the options describe and hands out a receipt for it. The receipt is
        // not the picture: the plug-in passes it to getReceiptWorld for the pixels and has to
        // return it through checkinFrame.
        SuiteCall call ("AEGP_RenderAndCheckoutFrame");
        // The callback is cast to void* for the log only; the call itself goes through the typed
        // pointer below.
        call.arg ("options=" + fmt::ptr (o)).arg ("cancel=" + fmt::ptr (reinterpret_cast<void*> (cancel)));
        if (const auto e = call.start())
            return e;
        auto* options = call.host->renderer().options (o);
        if (options == nullptr || receiptP == nullptr)
            return call.refuse (options == nullptr ? "unknown or disposed render options" : "null out-parameter");
        // The callback is optional and is asked once, before rendering starts, not while it runs.
        // It runs plug-in code inside this call.
        if (cancel != nullptr)
        {
            A_Boolean cancelled = 0;
            // An error from the callback is passed on with its own code and takes precedence over
            // the cancelled flag. The flag starts at 0, so a callback that returns no error and
            // leaves it alone does not cancel.
            if (const auto e = cancel (cancelRefcon, &cancelled))
                return call.fail ("the cancel check failed", e);
            if (cancelled)
                return call.fail ("cancelled");
        }
        const auto outcome = call.host->renderer().renderAndCheckout (call.host->project(), *options);
        // The renderer supplies both the message and the code. *receiptP is written only on
        // success, so after an error there is no receipt to check in.
        if (outcome.error != A_Err_NONE)
            return call.fail (outcome.message, outcome.error);
        *receiptP = outcome.receipt;
        call.out ("receipt=" + fmt::ptr (outcome.receipt));
        return call.done();
    }

    // Gives a rendered frame back. From then on the receipt and its world are no longer valid, so
    // a plug-in must have copied the pixels it wants to keep. A second check-in of the same
    // receipt is refused.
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

    // Looks up the world that belongs to a receipt. The plug-in does not own this world and has
    // nothing to free: checking in the receipt ends its life.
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

    AEGP_RenderSuite2 makeRenderSuite()
    {
        // Checkout, world and check-in are the three entries with functions. A plug-in needs the
        // three together for each frame, in that order.
        AEGP_RenderSuite2 s {};
        s.AEGP_RenderAndCheckoutFrame = renderAndCheckoutFrame;
        s.AEGP_CheckinFrame = checkinFrame;
        s.AEGP_GetReceiptWorld = getReceiptWorld;
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetRenderedRegion);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_IsRenderedFrameSufficient);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_RenderNewItemSoundData);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetCurrentTimestamp);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_HasItemChangedSinceTimestamp);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_IsItemWorthwhileToRender);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_CheckinRenderedFrame);
        return s;
    }

    //==============================================================================
    World* worldOf (SuiteCall& call, AEGP_WorldH h)
    {
        // Logs the raw handle even when the world is known, since a world has no name as items do.
        // Like itemOf it runs before start(), so it tests the host for null and returns null for
        // an unknown world; the caller then refuses.
        call.arg ("world=" + fmt::ptr (h));
        return call.host != nullptr ? call.host->renderer().world (h) : nullptr;
    }

    A_Err getSize (AEGP_WorldH h, A_long* widthP, A_long* heightP)
    {
        SuiteCall call ("AEGP_GetSize");
        auto* w = worldOf (call, h);
        if (const auto e = call.start())
            return e;
        // The world's handle is looked up afresh on each call, which is what catches a plug-in
        // that keeps using a world after checking its frame in.
        if (w == nullptr || widthP == nullptr || heightP == nullptr)
            return call.refuse (w == nullptr ? "unknown world (or its frame was checked in)" : "null out-parameter");
        *widthP = w->width;
        *heightP = w->height;
        call.out ("size=" + fmt::num (w->width) + "x" + fmt::num (w->height));
        return call.done();
    }

    // The row length is a field of the world in its own right, not computed here from the width. A
    // reader should step by it: row y starts at the base address plus y times this value, whatever
    // the width suggests.
    A_Err getRowBytes (AEGP_WorldH h, A_u_long* rowBytesP)
    {
        SuiteCall call ("AEGP_GetRowBytes");
        auto* w = worldOf (call, h);
        if (const auto e = call.start())
            return e;
        if (w == nullptr || rowBytesP == nullptr)
            return call.refuse (w == nullptr ? "unknown world (or its frame was checked in)" : "null out-parameter");
        *rowBytesP = (A_u_long) w->rowBytes;   // the largest world's rows are far below 4 GiB
        call.out ("row_bytes=" + fmt::num ((long long) w->rowBytes));
        return call.done();
    }

    // Gives the address of the world's own pixel buffer, not a copy, typed as 8-bit ARGB pixels.
    // It stays usable only until the frame is checked in.
    A_Err getBaseAddr8 (AEGP_WorldH h, PF_Pixel8** baseP)
    {
        SuiteCall call ("AEGP_GetBaseAddr8");
        auto* w = worldOf (call, h);
        if (const auto e = call.start())
            return e;
        if (w == nullptr || baseP == nullptr)
            return call.refuse (w == nullptr ? "unknown world (or its frame was checked in)" : "null out-parameter");
        *baseP = w->pixels.empty() ? nullptr : reinterpret_cast<PF_Pixel8*> (w->pixels.data());
        // A world without pixels is answered with a null base and no error. The explicit null is
        // needed because data() on an empty vector may return a non-null pointer that must not be
        // read.
        call.out ("base=" + fmt::ptr (*baseP));
        return call.done();
    }

    AEGP_WorldSuite3 makeWorldSuite()
    {
        // A plug-in reads a frame through three entries together: size, row bytes and the 8-bit
        // base address. The entries for 16-bit and 32-bit addresses have no functions here,
        // although setWorldType accepts those types.
        AEGP_WorldSuite3 s {};
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_New);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_Dispose);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetType);
        s.AEGP_GetSize = getSize;
        s.AEGP_GetRowBytes = getRowBytes;
        s.AEGP_GetBaseAddr8 = getBaseAddr8;
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetBaseAddr16);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetBaseAddr32);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_FillOutPFEffectWorld);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_FastBlur);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_NewPlatformWorld);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_DisposePlatformWorld);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_NewReferenceFromPlatformWorld);
        return s;
    }
}

// As for the suites of the other file, each table is a local static built on first use, so
// repeated calls return the same address. The tables hold function pointers and no project state;
// the functions find the host through their SuiteCall each time they run.
const AEGP_ItemSuite13* HostSuites::item()                   { static const auto s = makeItemSuite(); return &s; }
const AEGP_FootageSuite11* HostSuites::footage()             { static const auto s = makeFootageSuite(); return &s; }
const AEGP_CompSuite15* HostSuites::comp()                   { static const auto s = makeCompSuite(); return &s; }
const AEGP_RenderOptionsSuite3* HostSuites::renderOptions()  { static const auto s = makeRenderOptionsSuite(); return &s; }
const AEGP_RenderSuite2* HostSuites::render()                { static const auto s = makeRenderSuite(); return &s; }
const AEGP_WorldSuite3* HostSuites::world()                  { static const auto s = makeWorldSuite(); return &s; }

} // namespace glanceway_host
