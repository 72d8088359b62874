/*
 * Makes the source filter creatable in this process and reads back the picture its renderer shows.
 * A Registration writes the byte pattern and registers the class factory; CreateInstance then
 * records each filter it hands out as the newest. readPresentedPicture starts from that record,
 * asks the filter for its renderer's display control and converts the image it returns. The record
 * is the state both sides share, and its own mutex guards it.
 */
#include "TopDownMovieSource.h"

#include "TopDownSourceFilter.h"

#include <cstdlib>
#include <mutex>

namespace TopDownMovieSource
{
namespace
{
    const wchar_t* const sourceClassIdText = L"{BF47206C-0588-43F5-AC48-5403E8FFE38E}";

    // The file type's key under the classes' "Media Type": the byte stream major type and a
    // subtype of this filter's own.
    const wchar_t* const patternKey = L"Media Type\\{E436EB83-524F-11CE-9F53-0020AF0BA770}\\{F019796B-E787-462A-9D62-EAC2B7EE8BA8}";
    const wchar_t* const firstBytesPattern = L"0,8,,544F50444F574E2D";   // "TOPDOWN-" at offset 0

    /** The filter made last, for the picture queries. Held for the rest of the process, as its
        graph is (never released: a release at exit would come after COM has gone). */
    struct NewestFilter
    {
        std::mutex lock;
        QKComPtr<SourceFilter> filter;
    };

    NewestFilter& newestFilter()
    {
        static auto* newest = new NewestFilter();
        return *newest;
    }

    //==============================================================================
    /** The class object registered in the process; it lives as long as the program. */
    class ClassFactory final : public IClassFactory
    {
    public:
        STDMETHODIMP QueryInterface (REFIID iid, void** out) override
        {
            return answer (out, iid == IID_IUnknown || iid == IID_IClassFactory ? this : nullptr);
        }
        // The counts are constants because the factory is a static object that no Release may
        // delete.
        STDMETHODIMP_(ULONG) AddRef() override    { return 2; }
        STDMETHODIMP_(ULONG) Release() override   { return 1; }

        STDMETHODIMP CreateInstance (IUnknown* outer, REFIID iid, void** out) override
        {
            if (out == nullptr)
                return E_POINTER;
            *out = nullptr;
            if (outer != nullptr)
                return CLASS_E_NOAGGREGATION;

            // Takes over the maker's reference, so a filter that lacks the requested interface is
            // deleted on return. On success the caller's reference and the record keep it alive.
            const auto filter = adopted (new SourceFilter());
            const HRESULT hr = filter->QueryInterface (iid, out);
            if (SUCCEEDED (hr))
            {
                auto& newest = newestFilter();
                const std::lock_guard<std::mutex> hold (newest.lock);
                newest.filter = filter;
            }
            return hr;
        }

        STDMETHODIMP LockServer (BOOL) override   { return S_OK; }
    };

    ClassFactory classFactory;

    bool writePattern()
    {
        HKEY key = nullptr;
        if (RegCreateKeyExW (HKEY_CLASSES_ROOT, patternKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        const auto setText = [key] (const wchar_t* valueName, const wchar_t* text)
        {
            // The size of a REG_SZ value is in bytes and includes the terminator: the text "0"
            // takes 4 bytes.
            return RegSetValueExW (key, valueName, 0, REG_SZ, (const BYTE*) text,
                                   (DWORD) ((wcslen (text) + 1) * sizeof (wchar_t))) == ERROR_SUCCESS;
        };
        const bool ok = setText (L"0", firstBytesPattern) && setText (L"Source Filter", sourceClassIdText);
        RegCloseKey (key);
        return ok;
    }
}

bool readPresentedPicture (Picture& picture)
{
    QKComPtr<SourceFilter> filter;
    {
        auto& newest = newestFilter();
        const std::lock_guard<std::mutex> hold (newest.lock);
        // Copied under the lock and used after it, so the filter stays alive during the renderer
        // calls while CreateInstance is free to record another.
        filter = newest.filter;
    }
    if (! filter)
        return false;
    const auto control = filter->rendererDisplayControl();
    if (! control)
        return false;

    BITMAPINFOHEADER header {};
    // GetCurrentImage expects the caller to fill in the header's size beforehand.
    header.biSize = sizeof (header);
    BYTE* dib = nullptr;
    DWORD size = 0;
    LONGLONG time = 0;
    const HRESULT hr = control->GetCurrentImage (&header, &dib, &size, &time);
    if (FAILED (hr) || dib == nullptr)
        return false;

    // The height's sign is dropped and the rows are copied in the order they arrive.
    const int width = (int) header.biWidth, height = std::abs ((int) header.biHeight);
    // This bounds the loop below: a picture of 320 x 240 needs at least 307200 bytes.
    const bool ok = header.biBitCount == 32 && width > 0 && height > 0 && size >= (DWORD) width * (DWORD) height * 4;
    if (ok)
    {
        picture.width = width;
        picture.height = height;
        picture.pixels.resize ((size_t) width * (size_t) height);
        // Bytes 10, 20, 30 (hex; blue, green, red) become 0x302010; the fourth byte is left out.
        for (size_t i = 0; i < picture.pixels.size(); ++i)
            picture.pixels[i] = (uint32_t) (dib[i * 4] | (dib[i * 4 + 1] << 8) | (dib[i * 4 + 2] << 16));
    }
    // The image memory belongs to the caller of GetCurrentImage, so it is freed for a rejected
    // format too.
    CoTaskMemFree (dib);
    return ok;
}

Registration::Registration()
{
    patternWritten = writePattern();
    // A cookie of 0 stands for a failed registration, both in isValid and in the destructor, which
    // then has nothing to revoke.
    if (FAILED (CoRegisterClassObject (sourceClassId, &classFactory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie)))
        cookie = 0;
}

Registration::~Registration()
{
    if (cookie != 0)
        CoRevokeClassObject (cookie);
}
}
