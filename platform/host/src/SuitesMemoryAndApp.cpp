// "AEGP Memory Suite" 1, "AEGP Persistent Data Suite" 3 and "PF AE App Suite" 6: the host's
// memory handles, its application preferences and its interface colours and colour picker.
#include "HostSuites.h"
#include "SuiteCall.h"

#include <cstring>

namespace glanceway_host
{

namespace
{
    // Allocates from the host's memory store and writes *memPH only once everything has succeeded,
    // so a refused or failed call leaves the caller's variable as it was. The suite functions
    // below share one pattern: note the arguments on a SuiteCall, let start() decide whether to go
    // on, test the arguments, act, log the result and return done().
    A_Err newMemHandle (AEGP_PluginID pluginID, const A_char* what, AEGP_MemSize size, AEGP_MemFlag flags, AEGP_MemHandle* memPH)
    {
        SuiteCall call ("AEGP_NewMemHandle");
        call.arg ("plugin=" + fmt::num (pluginID)).arg ("what=" + fmt::text (what))
            .arg ("size=" + fmt::num ((long long) size)).arg ("flags=" + fmt::num (flags));
        // A non-zero code from start() ends the call before any work is done. Code above this test
        // must not assume that call.host is set; code below it dereferences the host without a
        // check.
        if (const auto e = call.start())
            return e;
        if (memPH == nullptr)
            return call.refuse ("null out-parameter");
        if (pluginID != call.host->loadedPluginId())
            return call.refuse ("unknown plug-in id " + std::to_string (pluginID));
        auto h = call.host->memory().allocate (size, what != nullptr ? what : "unnamed", false);
        // Running out of memory goes through fail() with A_Err_ALLOC, so the plug-in can tell it
        // from a misuse, which goes through refuse().
        if (h == nullptr)
            return call.fail ("cannot allocate " + std::to_string (size) + " bytes", A_Err_ALLOC);
        *memPH = h;
        call.out ("handle=" + fmt::ptr (h));
        return call.done();
    }

    A_Err freeMemHandle (AEGP_MemHandle h)
    {
        SuiteCall call ("AEGP_FreeMemHandle");
        call.arg ("handle=" + fmt::ptr (h));
        if (const auto e = call.start())
            return e;
        auto& mem = call.host->memory();
        // find() knows live handles, while findAny() also knows freed ones. That is how a second
        // free gets its own message instead of being taken for a handle the host never gave out.
        if (mem.find (h) == nullptr)
            return call.refuse (mem.findAny (h) != nullptr ? "handle freed twice" : "unknown handle");
        const auto* r = mem.find (h);
        // The label is logged before free(), because r points into the store's own record and must
        // not be read once the handle is gone.
        call.out ("what=" + fmt::text (r->what.c_str()));
        mem.free (h);
        return call.done();
    }

    A_Err lockMemHandle (AEGP_MemHandle h, void** ptr)
    {
        SuiteCall call ("AEGP_LockMemHandle");
        call.arg ("handle=" + fmt::ptr (h));
        if (const auto e = call.start())
            return e;
        auto* r = call.host->memory().find (h);
        // If both arguments are wrong, the message names the handle. The count is raised only
        // after this test, so a refused lock needs no matching unlock.
        if (r == nullptr || ptr == nullptr)
            return call.refuse (r == nullptr ? "unknown or freed handle" : "null out-parameter");
        // Locks nest by counting: two locks and one unlock leave lockCount at 1. The address
        // handed out is that of the record's own bytes, not a copy, so it must not be used after
        // the handle is freed.
        ++r->lockCount;
        *ptr = r->bytes.data();
        call.out ("locks=" + fmt::num (r->lockCount));
        return call.done();
    }

    A_Err unlockMemHandle (AEGP_MemHandle h)
    {
        SuiteCall call ("AEGP_UnlockMemHandle");
        call.arg ("handle=" + fmt::ptr (h));
        if (const auto e = call.start())
            return e;
        auto* r = call.host->memory().find (h);
        if (r == nullptr)
            return call.refuse ("unknown or freed handle");
        // An unlock without a matching lock is refused instead of being counted, so this function
        // never takes lockCount below zero.
        if (r->lockCount <= 0)
            return call.refuse ("handle is not locked");
        --r->lockCount;
        call.out ("locks=" + fmt::num (r->lockCount));
        return call.done();
    }

    A_Err getMemHandleSize (AEGP_MemHandle h, AEGP_MemSize* sizeP)
    {
        SuiteCall call ("AEGP_GetMemHandleSize");
        call.arg ("handle=" + fmt::ptr (h));
        if (const auto e = call.start())
            return e;
        auto* r = call.host->memory().find (h);
        if (r == nullptr || sizeP == nullptr)
            return call.refuse (r == nullptr ? "unknown or freed handle" : "null out-parameter");
        *sizeP = (AEGP_MemSize) r->size;   // a handle is never larger than a 32-bit size says
        call.out ("size=" + fmt::num ((long long) r->size));
        return call.done();
    }

    A_Err setMemReportingOn (A_Boolean on)
    {
        SuiteCall call ("AEGP_SetMemReportingOn");
        call.arg ("on=" + fmt::flag (on != 0));
        if (const auto e = call.start())
            return e;
        // Any non-zero A_Boolean counts as on. The choice is only stored on the host's memory
        // store; none of the suite functions here reads it back.
        call.host->memory().memReportingOn = on != 0;
        return call.done();
    }

    AEGP_MemorySuite1 makeMemorySuite()
    {
        // The empty braces set every entry to null first, so an entry left out of the list below
        // would be a null function pointer for the plug-in. The entries passed to the macro are
        // those with no function of their own here.
        AEGP_MemorySuite1 s {};
        s.AEGP_NewMemHandle = newMemHandle;
        s.AEGP_FreeMemHandle = freeMemHandle;
        s.AEGP_LockMemHandle = lockMemHandle;
        s.AEGP_UnlockMemHandle = unlockMemHandle;
        s.AEGP_GetMemHandleSize = getMemHandleSize;
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_ResizeMemHandle);
        s.AEGP_SetMemReportingOn = setMemReportingOn;
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetMemStats);
        return s;
    }

    //==============================================================================
    A_Err getApplicationBlob (AEGP_PersistentBlobH* blobPH)
    {
        // Hands out the host's one preferences blob. getString and setString compare their blob
        // argument with this same value, so a plug-in has to fetch it here before it can read or
        // write a preference.
        SuiteCall call ("AEGP_GetApplicationBlob");
        if (const auto e = call.start())
            return e;
        if (blobPH == nullptr)
            return call.refuse ("null out-parameter");
        *blobPH = call.host->applicationBlob();
        call.out ("blob=" + fmt::ptr (*blobPH));
        return call.done();
    }

    // Reads a preference in the manner of snprintf: it copies what fits, always ends the text with
    // a zero if there is room for even one byte, and reports the full size needed. A plug-in can
    // call with a null buffer and size 0 to learn the size, then call again with a buffer that
    // large.
    A_Err getString (AEGP_PersistentBlobH blob, const A_char* section, const A_char* key, const A_char* defaultZ,
                     A_u_long maxSize, A_char* buf, A_u_long* actualSize0)
    {
        SuiteCall call ("AEGP_GetString");
        call.arg ("section=" + fmt::text (section)).arg ("key=" + fmt::text (key))
            .arg ("default=" + fmt::text (defaultZ, 40)).arg ("max=" + fmt::num (maxSize));
        if (const auto e = call.start())
            return e;
        if (blob != call.host->applicationBlob())
            return call.refuse ("unknown persistent data blob");
        if (section == nullptr || key == nullptr)
            return call.refuse ("null section or key");
        // A null buffer is allowed only together with size 0, the size query; nothing is copied
        // then.
        if (buf == nullptr && maxSize > 0)
            return call.refuse ("null buffer with a size");

        // The default is used only when there is no entry for the section and key. A null default
        // reads as empty text. The default is not written back to the store.
        const auto stored = call.host->persistentData().get (section, key);
        const std::string value = stored ? *stored : std::string (defaultZ != nullptr ? defaultZ : "");
        // The size counts the terminating zero, so "blue" gives 5.
        const auto full = (A_u_long) (value.size() + 1);
        if (maxSize > 0)
        {
            // One byte is kept for the terminating zero. With "blue" and maxSize 3, copy is min
            // (4, 2) = 2 and the buffer holds "bl" and a zero. The maxSize > 0 test around this
            // matters, since 0 - 1 would wrap to a huge unsigned count.
            const auto copy = std::min<std::size_t> (value.size(), (std::size_t) maxSize - 1);
            std::memcpy (buf, value.data(), copy);
            buf[copy] = 0;
        }
        if (actualSize0 != nullptr)
            *actualSize0 = full;
        // A size query is logged as truncated too, because any full size is greater than a maxSize
        // of 0. The call still succeeds: truncation is no error, and the plug-in sees it by
        // comparing the reported size with its own.
        call.out (std::string (stored ? "stored" : "default") + " size=" + fmt::num (full)
                  + (full > maxSize ? " truncated" : ""));
        return call.done();
    }

    A_Err setString (AEGP_PersistentBlobH blob, const A_char* section, const A_char* key, const A_char* value)
    {
        SuiteCall call ("AEGP_SetString");
        call.arg ("section=" + fmt::text (section)).arg ("key=" + fmt::text (key)).arg ("value=" + fmt::text (value, 40));
        if (const auto e = call.start())
            return e;
        if (blob != call.host->applicationBlob())
            return call.refuse ("unknown persistent data blob");
        if (section == nullptr || key == nullptr || value == nullptr)
            return call.refuse ("null section, key or value");
        call.host->persistentData().set (section, key, value);
        // Counts the terminating zero, so the figure matches the one getString logs for the same
        // value.
        call.out ("size=" + fmt::num ((long long) std::strlen (value) + 1));
        return call.done();
    }

    AEGP_PersistentDataSuite3 makePersistentDataSuite()
    {
        AEGP_PersistentDataSuite3 s {};
        s.AEGP_GetApplicationBlob = getApplicationBlob;
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetNumSections);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetSectionKeyByIndex);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_DoesKeyExist);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetNumKeys);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetValueKeyByIndex);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetDataHandle);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetData);
        s.AEGP_GetString = getString;
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetLong);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetFpLong);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetDataHandle);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetData);
        s.AEGP_SetString = setString;
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetLong);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_SetFpLong);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_DeleteEntry);
        GLANCEWAY_HOST_UNEXPECTED (s, AEGP_GetPrefsDirectory);
        return s;
    }

    //==============================================================================
    std::string colourText (const PF_App_Color& c)
    {
        // The text takes 20 characters: 6 for "rgb16=", three groups of 4 hex digits and 2 commas.
        char b[48];
        std::snprintf (b, sizeof b, "rgb16=%04X,%04X,%04X", c.red, c.green, c.blue);
        return b;
    }

    A_Err appGetBgColor (PF_App_Color* colorP)
    {
        SuiteCall call ("PF_AppGetBgColor");
        if (const auto e = call.start())
            return e;
        if (colorP == nullptr)
            return call.refuse ("null out-parameter");
        *colorP = call.host->colors().scheme().background;
        // Counted only after the null test, so refused calls do not show up in backgroundReads;
        // colorReads below is kept in the same way.
        ++call.host->colors().backgroundReads;
        call.out (colourText (*colorP));
        return call.done();
    }

    A_Err appGetColor (PF_App_ColorType type, PF_App_Color* colorP)
    {
        SuiteCall call ("PF_AppGetColor");
        call.arg ("id=" + fmt::num (type));
        if (const auto e = call.start())
            return e;
        if (colorP == nullptr)
            return call.refuse ("null out-parameter");
        // The lookup depends on the host's major version, so an id can be valid in one version and
        // refused in another. It fills a local colour, which keeps *colorP untouched when the id
        // is refused.
        PF_App_Color c {};
        if (! call.host->colors().lookup (type, call.host->options().majorVersion, c))
            return call.refuse ("no colour id " + std::to_string (type) + " in this host version");
        *colorP = c;
        ++call.host->colors().colorReads;
        call.out (colourText (c));
        return call.done();
    }

    std::string floatColour (const PF_PixelFloat& c)
    {
        char b[96];
        // Alpha comes first, as in PF_PixelFloat. Values from 0 to 1 need 32 characters; snprintf
        // cuts a longer text at the end of the buffer.
        std::snprintf (b, sizeof b, "argb=%.4f,%.4f,%.4f,%.4f", c.alpha, c.red, c.green, c.blue);
        return b;
    }

    A_Err appColorPickerDialog (const A_char* title0, const PF_PixelFloat* sample, PF_Boolean wsToMonitor, PF_PixelFloat* result)
    {
        SuiteCall call ("PF_AppColorPickerDialog");
        call.arg ("title=" + fmt::text (title0)).arg ("sample=" + (sample != nullptr ? floatColour (*sample) : std::string ("null")))
            .arg ("ws_to_monitor=" + fmt::flag (wsToMonitor != 0));
        if (const auto e = call.start())
            return e;
        if (sample == nullptr || result == nullptr)
            return call.refuse ("null sample colour or result");

        // Title and hadTitle together keep a null title apart from an empty one. The sample is
        // copied here, so a plug-in may pass the same pixel as sample and result.
        HostColors::PickerRequest request;
        request.hadTitle = title0 != nullptr;
        request.title = title0 != nullptr ? title0 : "";
        request.sample = *sample;
        request.workingSpaceToMonitor = wsToMonitor != 0;
        // Recorded before the answer is asked for, so a cancelled dialog leaves its request in the
        // list as well.
        call.host->colors().pickerRequests.push_back (request);

        const auto answer = call.host->colors().answerPicker (request);
        if (! answer.confirmed)
        {
            call.out ("cancelled");
            // On cancel *result stays unwritten, and the plug-in gets whatever code the answer
            // carries in cancelError. It must not read the result unless it knows that the dialog
            // was confirmed.
            return call.done (answer.cancelError);
        }
        *result = answer.color;
        call.out (floatColour (answer.color));
        return call.done();
    }

    PF_AppSuite6 makeAppSuite()
    {
        PF_AppSuite6 s {};
        s.PF_AppGetBgColor = appGetBgColor;
        s.PF_AppGetColor = appGetColor;
        GLANCEWAY_HOST_UNEXPECTED (s, PF_GetPersonalInfo);
        GLANCEWAY_HOST_UNEXPECTED (s, PF_GetFontStyleSheet);
        GLANCEWAY_HOST_UNEXPECTED (s, PF_SetCursor);
        GLANCEWAY_HOST_UNEXPECTED (s, PF_IsRenderEngine);
        s.PF_AppColorPickerDialog = appColorPickerDialog;
        GLANCEWAY_HOST_UNEXPECTED (s, PF_GetMouse);
        GLANCEWAY_HOST_UNEXPECTED (s, PF_InvalidateRect);
        GLANCEWAY_HOST_UNEXPECTED (s, PF_ConvertLocalToGlobal);
        GLANCEWAY_HOST_UNEXPECTED (s, PF_GetColorAtGlobalPoint);
        return s;
    }
}

// Each table is built on the first call and kept until the program ends, so the plug-in may hold
// on to the pointer. The initialisation of a local static is thread-safe in C++11 and later.
const AEGP_MemorySuite1* HostSuites::memory()                 { static const auto s = makeMemorySuite(); return &s; }
const AEGP_PersistentDataSuite3* HostSuites::persistentData() { static const auto s = makePersistentDataSuite(); return &s; }
const PF_AppSuite6* HostSuites::app()                         { static const auto s = makeAppSuite(); return &s; }

} // namespace glanceway_host
