// Footage probing on Windows: PNG stills by their header (libpng, as the host reads them to
// render), movies and sounds through Media Foundation's source reader, which is what a Windows
// program has for reading media (Wine gives it its GStreamer-backed media sources).
#include <host/FootageProbe.h>
#include <host/HostFiles.h>
#include <host/PngCodec.h>

#include "TextCodec.h"

#include <windows.h>
#include <mfapi.h>
#include <mfidl.h>
#include <mfreadwrite.h>
#include <mferror.h>

#include <cstring>
#include <fstream>

namespace glanceway_host
{

namespace
{
    // Judges by the 8-byte signature, not the file extension. A missing file or one shorter than 8
    // bytes fails the read and is not a PNG.
    bool isPng (const std::string& path)
    {
        std::ifstream in (HostFiles::pathOf (path), std::ios::binary);
        char signature[8] = {};
        return in.read (signature, sizeof signature) && std::memcmp (signature, "\x89PNG\r\n\x1a\n", 8) == 0;
    }

    template <typename T>
    struct Released
    {
        // Holds one COM reference and releases it at the end of the scope. The calls below write
        // straight into p, so a holder must still be empty when it is passed to one.
        T* p = nullptr;
        ~Released() { if (p != nullptr) p->Release(); }
    };

    // COM and Media Foundation for the length of one probe, given back afterwards: the host's
    // thread is the module's user-interface thread, whose COM apartment the module chooses.
    struct MediaFoundation
    {
        bool com = false, started = false;
        MediaFoundation()
        {
            const HRESULT hr = CoInitializeEx (nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
            // S_FALSE, for a thread already initialised, counts as success and must be balanced
            // too. If the thread has another apartment model the call fails, com stays false and
            // CoUninitialize is skipped, while Media Foundation is still tried.
            com = SUCCEEDED (hr);
            started = SUCCEEDED (MFStartup (MF_VERSION, MFSTARTUP_NOSOCKET));
        }
        ~MediaFoundation()
        {
            if (started)
                MFShutdown();
            if (com)
                CoUninitialize();
        }
    };

    std::string hresultText (HRESULT hr)
    {
        char text[16];
        std::snprintf (text, sizeof text, "0x%08lX", (unsigned long) hr);
        return text;
    }
}

FootageProbe::Result FootageProbe::probe (const std::string& path)
{
    Result r;
    // A PNG is answered from its header alone, before Media Foundation is started. hasVideo stays
    // unset, as a still is not moving video.
    if (isPng (path))
    {
        std::uint32_t width = 0, height = 0;
        if (! PngCodec::readSize (path, width, height, r.error))
            return r;
        r.width = (int) width;
        r.height = (int) height;
        r.ok = true;
        return r;
    }

    // Declared before reader so that it is destroyed after it: the reader must be released before
    // MFShutdown and CoUninitialize run.
    MediaFoundation mf;
    if (! mf.started)
    {
        r.error = "Media Foundation is not available to read " + path;
        return r;
    }
    Released<IMFSourceReader> reader;
    const HRESULT opened = MFCreateSourceReaderFromURL (TextCodec::toWide (path).c_str(), nullptr, &reader.p);
    if (FAILED (opened) || reader.p == nullptr)
    {
        r.error = "cannot open " + path + " as media (" + hresultText (opened) + ")";
        return r;
    }

    for (DWORD stream = 0;; ++stream)
    {
        // Declared inside the loop, so each stream's type is released on every way out of the
        // pass, including continue and break.
        Released<IMFMediaType> type;
        // There is no stream count to ask for; the first index that gives no type ends the loop.
        if (FAILED (reader.p->GetNativeMediaType (stream, 0, &type.p)) || type.p == nullptr)
            break;
        GUID major {};
        if (FAILED (type.p->GetGUID (MF_MT_MAJOR_TYPE, &major)))
            continue;
        if (major == MFMediaType_Audio)
            r.hasAudio = true;
        else if (major == MFMediaType_Video && ! r.hasVideo)
        {
            r.hasVideo = true;
            UINT32 width = 0, height = 0, numerator = 0, denominator = 0;
            if (SUCCEEDED (MFGetAttributeSize (type.p, MF_MT_FRAME_SIZE, &width, &height)))
            {
                r.width = (int) width;
                r.height = (int) height;
            }
            if (SUCCEEDED (MFGetAttributeRatio (type.p, MF_MT_FRAME_RATE, &numerator, &denominator)) && numerator > 0 && denominator > 0)
                r.fps = (double) numerator / (double) denominator;
        }
    }

    PROPVARIANT duration;
    PropVariantInit (&duration);
    // The variant is read only if it really holds an unsigned 64-bit value. A value of 25000000
    // gives 2.5 seconds; without one, durationSeconds keeps its initial value.
    if (SUCCEEDED (reader.p->GetPresentationAttribute ((DWORD) MF_SOURCE_READER_MEDIASOURCE, MF_PD_DURATION, &duration))
        && duration.vt == VT_UI8)
        r.durationSeconds = (double) duration.uhVal.QuadPart / 1.0e7;   // 100 ns units
    PropVariantClear (&duration);

    if (! r.hasVideo && ! r.hasAudio)
    {
        r.error = path + " holds neither video nor sound";
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace glanceway_host
