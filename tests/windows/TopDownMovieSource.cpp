/*
 * Feeds raw top-down BGRA movies into DirectShow through a source filter that lives inside the
 * process. Registration writes a file pattern to the registry and registers a class factory, which
 * builds a filter for a request and remembers the newest one. Load reads the whole file into
 * memory, connecting agrees on the movie's picture type and an allocator, and leaving the stopped
 * state starts a thread that copies frames into samples and pushes them downstream. The output pin
 * keeps no state of its own: it shares the filter's reference count and forwards to it, and the
 * filter's lock guards the connection, state and positions that callers share. A file must be
 * loaded before the pin can connect, and a seek on a live stream flushes, joins the thread and
 * starts it anew. readPresentedPicture goes the other way, from the newest filter through its
 * connected renderer to the image on display.
 */
#include "TopDownMovieSource.h"

#include "DirectShowInterface.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace TopDownMovieSource
{
namespace
{
    // {BF47206C-0588-43F5-AC48-5403E8FFE38E}
    const CLSID sourceClassId = { 0xbf47206c, 0x0588, 0x43f5, { 0xac, 0x48, 0x54, 0x03, 0xe8, 0xff, 0xe3, 0x8e } };
    const wchar_t* const sourceClassIdText = L"{BF47206C-0588-43F5-AC48-5403E8FFE38E}";

    // The file type's key under the classes' "Media Type": the byte stream major type and a
    // subtype of this filter's own.
    const wchar_t* const patternKey = L"Media Type\\{E436EB83-524F-11CE-9F53-0020AF0BA770}\\{F019796B-E787-462A-9D62-EAC2B7EE8BA8}";
    // The fields are offset, byte count, mask and value. The mask is left out, so the eight bytes
    // are compared whole. They are also the start of the header that Movie::load expects, so the
    // two must change together.
    const wchar_t* const firstBytesPattern = L"0,8,,544F50444F574E2D";   // "TOPDOWN-" at offset 0

    constexpr REFERENCE_TIME unitsPerSecond = 10000000;
    const wchar_t* const pinName = L"Output";

    // Frees what the type points to, not the AM_MEDIA_TYPE itself, which may sit on the stack as
    // in Filter::connect. The pointers and size are cleared afterwards, so a second call on the
    // same type does nothing.
    void freeMediaType (AM_MEDIA_TYPE& mt)
    {
        CoTaskMemFree (mt.pbFormat);
        mt.pbFormat = nullptr;
        mt.cbFormat = 0;
        if (mt.pUnk != nullptr)
            mt.pUnk->Release();
        mt.pUnk = nullptr;
    }

    /** A QueryInterface answer: the interface found, counted once more, or E_NOINTERFACE. */
    HRESULT answer (void** out, IUnknown* found)
    {
        if (out == nullptr)
            return E_POINTER;
        *out = found;
        // The null has already been stored in *out at this point, as COM asks of a failed
        // QueryInterface.
        if (found == nullptr)
            return E_NOINTERFACE;
        found->AddRef();
        return S_OK;
    }

    /** Drops one of an object's references; the last one deletes the object. */
    template <class Object>
    ULONG dropReference (std::atomic<ULONG>& refs, Object* object)
    {
        // The count is taken from the decrement itself and kept in a local. Reading refs again
        // could see another thread's change, and after the delete it would read freed memory,
        // since refs is a member of the object.
        const ULONG left = --refs;
        if (left == 0)
            delete object;
        return left;
    }

    /** The movie of one file: its size, rate and frames. */
    struct Movie
    {
        int width = 0, height = 0;
        double fps = 0;
        int frameCount = 0;
        // The frames back to back without padding, four bytes a pixel, as they follow the header
        // line in the file.
        std::vector<BYTE> pixels;

        size_t frameBytes() const     { return (size_t) width * (size_t) height * 4; }
        const BYTE* frame (int n) const { return pixels.data() + (size_t) n * frameBytes(); }

        /** Start of frame n in 100 ns units. */
        REFERENCE_TIME frameStart (int n) const { return (REFERENCE_TIME) std::llround ((double) n * unitsPerSecond / fps); }
        // The start of the frame after the last one, so 50 frames at 25 fps last 20000000 units,
        // or two seconds.
        REFERENCE_TIME duration() const         { return frameStart (frameCount); }

        // Reads the file in one go and parses a text line followed by raw frames. With the header
        // "TOPDOWN-BGRA 4 2 25" a frame takes 4 * 2 * 4 = 32 bytes, so 80 bytes of pixels give two
        // frames and the last 16 bytes are not counted. On failure frameCount is still 0 for a
        // fresh movie, which is what the filter tests to see whether it has anything to offer.
        HRESULT load (const wchar_t* path)
        {
            HANDLE file = CreateFileW (path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            if (file == INVALID_HANDLE_VALUE)
                return HRESULT_FROM_WIN32 (GetLastError());

            LARGE_INTEGER size {};
            std::vector<BYTE> bytes;
            DWORD read = 0;
            // The steps depend on each other and run left to right, stopping at the first failure:
            // the size must be known before the buffer grows, and the buffer must exist before the
            // read. The comma expression just turns the resize into a true value. Sizes from 1 GiB
            // up are refused, which also keeps the byte count within ReadFile's DWORD. An empty
            // file skips the read and passes here, then fails below for want of a line end.
            const bool ok = GetFileSizeEx (file, &size) && size.QuadPart < (1 << 30)
                         && (bytes.resize ((size_t) size.QuadPart), true)
                         && (bytes.empty() || ReadFile (file, bytes.data(), (DWORD) bytes.size(), &read, nullptr))
                         && read == bytes.size();
            CloseHandle (file);
            if (! ok)
                return VFW_E_INVALID_FILE_FORMAT;

            // The pixels are binary and may contain newline bytes too, so the first newline ends
            // the header and whatever follows is picture data.
            const auto lineEnd = std::find (bytes.begin(), bytes.end(), (BYTE) '\n');
            if (lineEnd == bytes.end())
                return VFW_E_INVALID_FILE_FORMAT;
            const std::string header (bytes.begin(), lineEnd);
            // The 8192 limit keeps a frame at 8192 * 8192 * 4 = 268435456 bytes at most, which
            // fits the 32-bit sizes used in the media type and the allocator. Writing the rate
            // test as ! (fps > 0) turns away NaN as well as zero and negative rates, and
            // frameStart divides by fps.
            if (std::sscanf (header.c_str(), "TOPDOWN-BGRA %d %d %lf", &width, &height, &fps) != 3
                 || width <= 0 || height <= 0 || width > 8192 || height > 8192 || ! (fps > 0))
                return VFW_E_INVALID_FILE_FORMAT;

            pixels.assign (lineEnd + 1, bytes.end());
            frameCount = (int) (pixels.size() / frameBytes());
            return frameCount > 0 ? S_OK : VFW_E_INVALID_FILE_FORMAT;
        }

        /** The one picture type: 32-bit RGB with a negative height, that is top row first. */
        void fillMediaType (AM_MEDIA_TYPE& mt) const
        {
            // Clears pUnk and the other fields not set below. The old contents are overwritten
            // without being freed, so the caller must pass a type that owns nothing. It then owns
            // the format block and gives it back with freeMediaType or CoTaskMemFree.
            mt = {};
            auto* info = (VIDEOINFOHEADER*) CoTaskMemAlloc (sizeof (VIDEOINFOHEADER));
            *info = {};
            // At 30 fps this is 333333 units. It is a rounded nominal value; the sample times come
            // from frameStart for each frame number, so the rounding does not add up over the
            // movie.
            info->AvgTimePerFrame = frameStart (1);
            info->bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
            info->bmiHeader.biWidth = width;
            info->bmiHeader.biHeight = -height;
            info->bmiHeader.biPlanes = 1;
            info->bmiHeader.biBitCount = 32;
            info->bmiHeader.biCompression = BI_RGB;
            info->bmiHeader.biSizeImage = (DWORD) frameBytes();

            mt.majortype = MEDIATYPE_Video;
            mt.subtype = MEDIASUBTYPE_RGB32;
            mt.bFixedSizeSamples = TRUE;
            mt.lSampleSize = (ULONG) frameBytes();
            mt.formattype = FORMAT_VideoInfo;
            mt.cbFormat = sizeof (VIDEOINFOHEADER);
            mt.pbFormat = (BYTE*) info;
        }

        bool accepts (const AM_MEDIA_TYPE& mt) const
        {
            // The pointer is merely cast here. It is read in the last two lines of the condition,
            // after the format type, the block's size and the null check have shown that a
            // VIDEOINFOHEADER is there. A positive height of the same size is refused, because
            // that would mean bottom row first.
            const auto* info = (const VIDEOINFOHEADER*) mt.pbFormat;
            return mt.majortype == MEDIATYPE_Video && mt.subtype == MEDIASUBTYPE_RGB32
                && mt.formattype == FORMAT_VideoInfo && mt.cbFormat >= sizeof (VIDEOINFOHEADER) && info != nullptr
                && info->bmiHeader.biWidth == width && info->bmiHeader.biHeight == -height
                && info->bmiHeader.biBitCount == 32 && info->bmiHeader.biCompression == BI_RGB;
        }
    };

    // Declared ahead because the pin holds a reference to its filter. The pin's methods that call
    // into Filter are therefore defined below that class, where its members are known.
    class Filter;

    //==============================================================================
    /** The filter's one output pin, which also seeks the stream. Counted with its filter. */
    class OutputPin final : public IPin, public IMediaSeeking
    {
    public:
        explicit OutputPin (Filter& f) : filter (f) {}

        STDMETHODIMP QueryInterface (REFIID iid, void** out) override
        {
            // Both bases derive from IUnknown, so a plain conversion of this would be ambiguous.
            // IID_IUnknown gets the IPin pointer each time, which keeps the pin's COM identity
            // stable. The filter's own interfaces are not reachable from here, although the two
            // share a count.
            return answer (out, iid == IID_IUnknown || iid == IID_IPin ? static_cast<IPin*> (this)
                              : iid == IID_IMediaSeeking ? static_cast<IMediaSeeking*> (this)
                              : static_cast<IUnknown*> (nullptr));
        }

        STDMETHODIMP_(ULONG) AddRef() override;
        STDMETHODIMP_(ULONG) Release() override;

        // IPin
        STDMETHODIMP Connect (IPin* receiver, const AM_MEDIA_TYPE* mt) override;
        // An output pin starts the connection itself through Connect, so being connected to from
        // outside is refused. EndOfStream, the flush calls and NewSegment are refused below for a
        // like reason: they travel downstream and belong to input pins.
        STDMETHODIMP ReceiveConnection (IPin*, const AM_MEDIA_TYPE*) override   { return E_UNEXPECTED; }
        STDMETHODIMP Disconnect() override;
        STDMETHODIMP ConnectedTo (IPin** pin) override;
        STDMETHODIMP ConnectionMediaType (AM_MEDIA_TYPE* mt) override;
        STDMETHODIMP QueryPinInfo (PIN_INFO* info) override;
        STDMETHODIMP QueryDirection (PIN_DIRECTION* direction) override
        {
            if (direction == nullptr)
                return E_POINTER;
            *direction = PINDIR_OUTPUT;
            return S_OK;
        }
        STDMETHODIMP QueryId (LPWSTR* id) override
        {
            if (id == nullptr)
                return E_POINTER;
            // Counts the terminating zero too: "Output" takes (6 + 1) * 2 = 14 bytes. The caller
            // frees the copy with CoTaskMemFree, and FindPin accepts the same text as an id.
            const size_t bytes = (wcslen (pinName) + 1) * sizeof (wchar_t);
            *id = (LPWSTR) CoTaskMemAlloc (bytes);
            std::memcpy (*id, pinName, bytes);
            return S_OK;
        }
        STDMETHODIMP QueryAccept (const AM_MEDIA_TYPE* mt) override;
        STDMETHODIMP EnumMediaTypes (IEnumMediaTypes** types) override;
        STDMETHODIMP QueryInternalConnections (IPin**, ULONG*) override   { return E_NOTIMPL; }
        STDMETHODIMP EndOfStream() override                                { return E_UNEXPECTED; }
        STDMETHODIMP BeginFlush() override                                 { return E_UNEXPECTED; }
        STDMETHODIMP EndFlush() override                                   { return E_UNEXPECTED; }
        STDMETHODIMP NewSegment (REFERENCE_TIME, REFERENCE_TIME, double) override { return E_UNEXPECTED; }

        // IMediaSeeking, in 100 ns units only
        static constexpr DWORD capabilities = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards
                                            | AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;

        STDMETHODIMP GetCapabilities (DWORD* caps) override
        {
            if (caps == nullptr)
                return E_POINTER;
            *caps = capabilities;
            return S_OK;
        }
        STDMETHODIMP CheckCapabilities (DWORD* caps) override
        {
            if (caps == nullptr)
                return E_POINTER;
            // The request is kept because *caps is cut down to what is supported. All of it
            // supported gives S_OK, a part gives S_FALSE and nothing gives E_FAIL. Asking for no
            // capability at all leaves 0 equal to 0 and so gives S_OK.
            const DWORD asked = *caps;
            *caps &= capabilities;
            return *caps == asked ? S_OK : (*caps != 0 ? S_FALSE : E_FAIL);
        }
        // An unsupported format is S_FALSE, which SUCCEEDED counts as success, so callers must
        // compare with S_OK as SetTimeFormat does.
        STDMETHODIMP IsFormatSupported (const GUID* format) override   { return format == nullptr ? E_POINTER : (*format == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE); }
        STDMETHODIMP QueryPreferredFormat (GUID* format) override      { return GetTimeFormat (format); }
        STDMETHODIMP GetTimeFormat (GUID* format) override
        {
            if (format == nullptr)
                return E_POINTER;
            *format = TIME_FORMAT_MEDIA_TIME;
            return S_OK;
        }
        STDMETHODIMP IsUsingTimeFormat (const GUID* format) override  { return IsFormatSupported (format); }
        STDMETHODIMP SetTimeFormat (const GUID* format) override      { return IsFormatSupported (format) == S_OK ? S_OK : E_INVALIDARG; }
        STDMETHODIMP GetDuration (LONGLONG* duration) override;
        STDMETHODIMP GetStopPosition (LONGLONG* stop) override;
        STDMETHODIMP GetCurrentPosition (LONGLONG* current) override;
        STDMETHODIMP ConvertTimeFormat (LONGLONG* target, const GUID* targetFormat, LONGLONG source, const GUID* sourceFormat) override
        {
            if (target == nullptr)
                return E_POINTER;
            // A null format stands for the current one, which is media time here. Both sides can
            // thus be nothing but media time, and the conversion is a plain copy.
            if ((targetFormat != nullptr && *targetFormat != TIME_FORMAT_MEDIA_TIME)
                 || (sourceFormat != nullptr && *sourceFormat != TIME_FORMAT_MEDIA_TIME))
                return E_INVALIDARG;
            *target = source;
            return S_OK;
        }
        STDMETHODIMP SetPositions (LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
        STDMETHODIMP GetPositions (LONGLONG* current, LONGLONG* stop) override
        {
            // Both pointers are required, since the two getters answer null with E_POINTER. If
            // just stop is null, current has already been written when the call fails.
            const HRESULT hr = GetCurrentPosition (current);
            return FAILED (hr) ? hr : GetStopPosition (stop);
        }
        STDMETHODIMP GetAvailable (LONGLONG* earliest, LONGLONG* latest) override
        {
            if (earliest != nullptr)
                *earliest = 0;
            // Either pointer may be null here, unlike in GetPositions. The whole movie is in
            // memory, so all of it is available from 0 to its duration.
            return latest != nullptr ? GetDuration (latest) : S_OK;
        }
        STDMETHODIMP SetRate (double rate) override;
        STDMETHODIMP GetRate (double* rate) override;
        STDMETHODIMP GetPreroll (LONGLONG* preroll) override
        {
            if (preroll == nullptr)
                return E_POINTER;
            *preroll = 0;
            return S_OK;
        }

    private:
        // A plain reference suffices: the pin is a member of the filter, and counting the filter
        // from here would keep it alive for good.
        Filter& filter;
    };

    //==============================================================================
    /** Enumerates one item again and again from its start: the pin or the picture type. */
    template <class Interface, class Item, const IID& iid>
    class SingleItemEnumerator final : public Interface
    {
    public:
        using Fill = void (*) (void* source, Item* out);

        // The object starts with one reference, which belongs to whoever asked for the enumerator.
        // Source points into the owner (the filter or its movie), so the owner must outlive the
        // enumerator and is counted until the destructor.
        SingleItemEnumerator (IUnknown* owner, void* s, Fill f, size_t at = 0)
            : keepAlive (owner), source (s), fill (f), index (at)
        {
            keepAlive->AddRef();
        }

        ~SingleItemEnumerator()   { keepAlive->Release(); }

        STDMETHODIMP QueryInterface (REFIID wanted, void** out) override
        {
            return answer (out, wanted == IID_IUnknown || wanted == iid ? this : nullptr);
        }
        STDMETHODIMP_(ULONG) AddRef() override    { return ++refs; }
        STDMETHODIMP_(ULONG) Release() override   { return dropReference (refs, this); }

        STDMETHODIMP Next (ULONG count, Item* items, ULONG* fetched) override
        {
            // The number fetched may be left out when at most one item is asked for, because the
            // return value then tells it.
            if (items == nullptr || (count > 1 && fetched == nullptr))
                return E_POINTER;
            ULONG n = 0;
            // Index is 0 before the item and 1 or more after it. From the start, Next (3) fills
            // one entry, reports 1 and returns S_FALSE; a further Next (1) reports 0. Next (0)
            // returns S_OK without touching the item.
            for (; n < count && index < 1; ++n, ++index)
                fill (source, items + n);
            if (fetched != nullptr)
                *fetched = n;
            return n == count ? S_OK : S_FALSE;
        }
        STDMETHODIMP Skip (ULONG count) override
        {
            // From the start, Skip (1) lands just behind the item and is S_OK, while Skip (2) goes
            // past it and is S_FALSE. An index above 1 does no harm, as Next tests for less than 1
            // and Reset sets it back.
            index += count;
            return index <= 1 ? S_OK : S_FALSE;
        }
        STDMETHODIMP Reset() override   { index = 0; return S_OK; }
        STDMETHODIMP Clone (Interface** copy) override
        {
            // The copy starts at the current index, so a clone taken after the item was fetched is
            // at its end too. It takes its own reference on the owner.
            if (copy == nullptr)
                return E_POINTER;
            *copy = new SingleItemEnumerator (keepAlive, source, fill, index);
            return S_OK;
        }

    private:
        std::atomic<ULONG> refs { 1 };
        IUnknown* keepAlive;
        void* source;
        Fill fill;
        size_t index;
    };

    using PinEnumerator = SingleItemEnumerator<IEnumPins, IPin*, IID_IEnumPins>;
    using MediaTypeEnumerator = SingleItemEnumerator<IEnumMediaTypes, AM_MEDIA_TYPE*, IID_IEnumMediaTypes>;

    //==============================================================================
    /** The source filter: the file's movie, its state, its connection and the streaming thread
        that delivers the frames from the seek position on. */
    class Filter final : public IBaseFilter, public IFileSourceFilter
    {
    public:
        Filter()    { InitializeCriticalSection (&lock); }

        ~Filter()
        {
            // The thread must be joined first: it uses the connection's pointers, and destroying a
            // std::thread that is still joinable ends the process. The critical section goes last
            // because both calls here enter it.
            stopStreaming();
            releaseConnection();
            if (clock != nullptr)
                clock->Release();
            DeleteCriticalSection (&lock);
        }

        STDMETHODIMP QueryInterface (REFIID iid, void** out) override
        {
            // The identities form one inheritance chain, so a single IBaseFilter pointer answers
            // for all of them. IFileSourceFilter is a separate base and needs a cast of its own.
            const bool isFilter = iid == IID_IUnknown || iid == IID_IPersist || iid == IID_IMediaFilter || iid == IID_IBaseFilter;
            return answer (out, isFilter ? static_cast<IBaseFilter*> (this)
                              : iid == IID_IFileSourceFilter ? static_cast<IFileSourceFilter*> (this)
                              : static_cast<IUnknown*> (nullptr));
        }
        STDMETHODIMP_(ULONG) AddRef() override    { return ++refs; }
        STDMETHODIMP_(ULONG) Release() override   { return dropReference (refs, this); }

        // IPersist, IMediaFilter
        STDMETHODIMP GetClassID (CLSID* id) override
        {
            if (id == nullptr)
                return E_POINTER;
            *id = sourceClassId;
            return S_OK;
        }

        STDMETHODIMP Stop() override
        {
            // The state changes under the lock, but the thread is joined outside it. The thread
            // may be inside a downstream Receive that asks this filter for something guarded by
            // the lock, and joining while holding it would then deadlock.
            EnterCriticalSection (&lock);
            const bool wasActive = state != State_Stopped;
            state = State_Stopped;
            LeaveCriticalSection (&lock);

            // Downstream filters stop first, so a frame held by a paused renderer is released.
            if (wasActive)
                stopStreaming();
            return S_OK;
        }

        STDMETHODIMP Pause() override   { return changeState (State_Paused); }
        STDMETHODIMP Run (REFERENCE_TIME) override   { return changeState (State_Running); }

        // The timeout is unused because the state is switched at once in Stop and changeState.
        // There is no intermediate state to wait for.
        STDMETHODIMP GetState (DWORD, FILTER_STATE* s) override   { return copyLocked (s, state); }

        STDMETHODIMP SetSyncSource (IReferenceClock* c) override
        {
            // The new clock is counted before the old one is released, so passing the current
            // clock again cannot destroy it in between. The clock is stored and handed back but
            // not used for delivery: frames go out as fast as downstream takes them, and their
            // time stamps leave the pacing to the renderer.
            EnterCriticalSection (&lock);
            if (c != nullptr)
                c->AddRef();
            if (clock != nullptr)
                clock->Release();
            clock = c;
            LeaveCriticalSection (&lock);
            return S_OK;
        }

        STDMETHODIMP GetSyncSource (IReferenceClock** c) override
        {
            if (c == nullptr)
                return E_POINTER;
            // Copying and counting happen under one lock, or SetSyncSource could release the clock
            // between the two steps. Having no clock is S_OK with a null pointer.
            EnterCriticalSection (&lock);
            *c = clock;
            if (clock != nullptr)
                clock->AddRef();
            LeaveCriticalSection (&lock);
            return S_OK;
        }

        // IBaseFilter
        STDMETHODIMP EnumPins (IEnumPins** pins) override
        {
            if (pins == nullptr)
                return E_POINTER;
            *pins = new PinEnumerator (static_cast<IBaseFilter*> (this), this, [] (void* self, IPin** out)
            {
                *out = &static_cast<Filter*> (self)->pin;
                (*out)->AddRef();
            });
            return S_OK;
        }

        STDMETHODIMP FindPin (LPCWSTR id, IPin** found) override
        {
            if (id == nullptr || found == nullptr)
                return E_POINTER;
            // Ids are compared exactly, case included, with the name that QueryId gives out.
            if (wcscmp (id, pinName) != 0)
            {
                *found = nullptr;
                return VFW_E_NOT_FOUND;
            }
            *found = &pin;
            pin.AddRef();
            return S_OK;
        }

        STDMETHODIMP QueryFilterInfo (FILTER_INFO* info) override
        {
            if (info == nullptr)
                return E_POINTER;
            wcscpy_s (info->achName, MAX_FILTER_NAME, name.c_str());
            // The graph is counted for the caller, who has to release it. A null graph is a valid
            // answer.
            info->pGraph = graph;
            if (graph != nullptr)
                graph->AddRef();
            return S_OK;
        }

        STDMETHODIMP JoinFilterGraph (IFilterGraph* g, LPCWSTR n) override
        {
            // Wine 8's Enhanced Video Renderer ends the process when its input is disconnected
            // once it has been connected with a Direct3D device (its mixer reads the cleared
            // media type), which the release of a graph always does. So the graph this filter
            // joins is held for the rest of the process and never releases its filters.
            if (g != nullptr && graph == nullptr)
                g->AddRef();
            if (g != nullptr)
                graph = g;
            // A std::wstring cannot be built from a null pointer, so a missing name becomes an
            // empty one.
            name = n != nullptr ? n : L"";
            return S_OK;
        }

        STDMETHODIMP QueryVendorInfo (LPWSTR*) override   { return E_NOTIMPL; }

        // IFileSourceFilter
        STDMETHODIMP Load (LPCOLESTR path, const AM_MEDIA_TYPE*) override
        {
            if (path == nullptr)
                return E_POINTER;
            // A filter takes one file in its life. This lets connections, enumerators and the
            // streaming thread read the movie without the lock. A load that failed leaves fileName
            // empty, so another path can still be tried.
            if (! fileName.empty())
                return E_UNEXPECTED;
            const HRESULT hr = movie.load (path);
            if (FAILED (hr))
                return hr;
            fileName = path;
            // Until a caller sets another stop, the stream runs to the end of the movie.
            stopPosition = movie.duration();
            return S_OK;
        }

        STDMETHODIMP GetCurFile (LPOLESTR* path, AM_MEDIA_TYPE* mt) override
        {
            if (path == nullptr)
                return E_POINTER;
            // Before a file is loaded this gives an empty string and S_OK. The string is the
            // caller's to free, and the zeroed media type owns nothing.
            const size_t bytes = (fileName.size() + 1) * sizeof (wchar_t);
            *path = (LPOLESTR) CoTaskMemAlloc (bytes);
            std::memcpy (*path, fileName.c_str(), bytes);
            if (mt != nullptr)
                *mt = {};
            return S_OK;
        }

        //==============================================================================
        // What the pin asks of its filter.
        HRESULT connect (IPin* receiver, const AM_MEDIA_TYPE* proposed)
        {
            // Connects in steps that can be undone: check the state, offer the one picture type,
            // then settle the transport and the allocator. The members are filled in when
            // everything has succeeded, so a failed attempt leaves the filter unconnected.
            if (receiver == nullptr)
                return E_POINTER;
            if (movie.frameCount == 0)
                return VFW_E_NO_TYPES;

            // The lock covers just the look at the members, not the calls to the receiver further
            // down, which run foreign code that may call back. An existing connection is reported
            // ahead of a filter that is not stopped.
            EnterCriticalSection (&lock);
            const bool busy = peer != nullptr || state != State_Stopped;
            const HRESULT busyResult = peer != nullptr ? VFW_E_ALREADY_CONNECTED : VFW_E_NOT_STOPPED;
            LeaveCriticalSection (&lock);
            if (busy)
                return busyResult;

            AM_MEDIA_TYPE mt;
            movie.fillMediaType (mt);
            // The proposal may be partial, so it is used as a filter on our own type and the
            // complete type is what the receiver gets. A null proposal leaves the choice to this
            // filter.
            if (proposed != nullptr && ! isPartOf (*proposed, mt))
            {
                freeMediaType (mt);
                return VFW_E_TYPE_NOT_ACCEPTED;
            }

            HRESULT hr = receiver->ReceiveConnection (&pin, &mt);
            freeMediaType (mt);
            if (FAILED (hr))
                return hr;

            // Both start as null so that the failure path can tell what was obtained.
            // chooseAllocator cleans up its own allocator, which leaves input to release there.
            IMemInputPin* input = nullptr;
            IMemAllocator* allocator = nullptr;
            hr = receiver->QueryInterface (IID_IMemInputPin, (void**) &input);
            if (SUCCEEDED (hr))
                hr = chooseAllocator (input, allocator);

            if (FAILED (hr))
            {
                if (input != nullptr)
                    input->Release();
                // The receiver has accepted the connection by now and must be told to drop it, or
                // it would go on believing that it has a peer.
                receiver->Disconnect();
                return hr;
            }

            EnterCriticalSection (&lock);
            // The receiver was borrowed from the caller and needs a reference of its own. Input
            // and allocator already carry the references obtained above, which pass to the members
            // and are returned by releaseConnection.
            receiver->AddRef();
            peer = receiver;
            peerInput = input;
            frameAllocator = allocator;
            LeaveCriticalSection (&lock);
            return S_OK;
        }

        HRESULT disconnect()
        {
            EnterCriticalSection (&lock);
            // A running or paused filter keeps its connection, because the streaming thread uses
            // its pointers without the lock. Not being connected is S_FALSE, not an error. The
            // peer is not called: each side of a connection is disconnected on its own.
            const HRESULT hr = state != State_Stopped ? VFW_E_NOT_STOPPED : (peer == nullptr ? S_FALSE : S_OK);
            LeaveCriticalSection (&lock);
            if (hr == S_OK)
                releaseConnection();
            return hr;
        }

        HRESULT connectedTo (IPin** out)
        {
            if (out == nullptr)
                return E_POINTER;
            EnterCriticalSection (&lock);
            *out = peer;
            if (peer != nullptr)
                peer->AddRef();
            LeaveCriticalSection (&lock);
            // Tests the caller's copy and not peer, which may have changed since the lock was
            // left.
            return *out != nullptr ? S_OK : VFW_E_NOT_CONNECTED;
        }

        HRESULT connectionMediaType (AM_MEDIA_TYPE* mt)
        {
            if (mt == nullptr)
                return E_POINTER;
            EnterCriticalSection (&lock);
            const bool connected = peer != nullptr;
            LeaveCriticalSection (&lock);
            if (! connected)
            {
                *mt = {};
                return VFW_E_NOT_CONNECTED;
            }
            // The type is built afresh instead of being stored at connection time. That gives the
            // agreed type, since connect offers no other and the movie cannot change once loaded.
            movie.fillMediaType (*mt);
            return S_OK;
        }

        HRESULT pinInfo (PIN_INFO* info)
        {
            if (info == nullptr)
                return E_POINTER;
            info->pFilter = this;
            // The caller gets a counted pointer to the filter and must release it, as
            // rendererDisplayControl does with the info it asks of its peer.
            AddRef();
            info->dir = PINDIR_OUTPUT;
            wcscpy_s (info->achName, MAX_PIN_NAME, pinName);
            return S_OK;
        }

        HRESULT queryAccept (const AM_MEDIA_TYPE* mt)
        {
            if (mt == nullptr)
                return E_POINTER;
            return movie.accepts (*mt) ? S_OK : S_FALSE;
        }

        HRESULT enumMediaTypes (IEnumMediaTypes** types)
        {
            if (types == nullptr)
                return E_POINTER;
            // Without a movie there is no size to describe, so no enumerator is made.
            if (movie.frameCount == 0)
                return VFW_E_NOT_CONNECTED;
            *types = new MediaTypeEnumerator (static_cast<IBaseFilter*> (this), &movie, [] (void* m, AM_MEDIA_TYPE** out)
            {
                *out = (AM_MEDIA_TYPE*) CoTaskMemAlloc (sizeof (AM_MEDIA_TYPE));
                // The block and the format inside it are two allocations, and both pass to the
                // caller.
                static_cast<Movie*> (m)->fillMediaType (**out);
            });
            return S_OK;
        }

        /** The video display control of the renderer this filter's pin feeds, or null. */
        IMFVideoDisplayControl* rendererDisplayControl()
        {
            // Walks from the connected pin to the filter that owns it, and from there through the
            // service interface to the display control. The peer is counted under the lock so that
            // a disconnect on another thread cannot free it during the walk. A step that fails
            // leaves control null; otherwise the caller owns the reference.
            EnterCriticalSection (&lock);
            IPin* receiver = peer;
            if (receiver != nullptr)
                receiver->AddRef();
            LeaveCriticalSection (&lock);
            if (receiver == nullptr)
                return nullptr;

            PIN_INFO info {};
            IMFVideoDisplayControl* control = nullptr;
            if (SUCCEEDED (receiver->QueryPinInfo (&info)) && info.pFilter != nullptr)
            {
                IMFGetService* service = nullptr;
                if (SUCCEEDED (info.pFilter->QueryInterface (IID_IMFGetService, (void**) &service)))
                {
                    service->GetService (MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl, (void**) &control);
                    service->Release();
                }
                // QueryPinInfo hands out the filter with a reference, so it is released whether or
                // not the service was found.
                info.pFilter->Release();
            }
            receiver->Release();
            return control;
        }

        HRESULT getDuration (LONGLONG* duration)
        {
            if (duration == nullptr)
                return E_POINTER;
            *duration = movie.duration();
            return S_OK;
        }

        HRESULT getStopPosition (LONGLONG* stop)         { return copyLocked (stop, stopPosition); }
        HRESULT getCurrentPosition (LONGLONG* current)   { return copyLocked (current, position); }

        /** A new segment: while the stream runs, downstream is flushed and the frames are
            delivered again from the new position. */
        HRESULT setPositions (LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags)
        {
            // The low bits say how to move and the rest are options such as AM_SEEKING_ReturnTime.
            // They must be masked off before comparing, or a position with an option set would
            // match none of the cases.
            const DWORD currentHow = currentFlags & AM_SEEKING_PositioningBitsMask;
            const DWORD stopHow = stopFlags & AM_SEEKING_PositioningBitsMask;
            if ((currentHow != AM_SEEKING_NoPositioning && current == nullptr)
                 || (stopHow != AM_SEEKING_NoPositioning && stop == nullptr))
                return E_POINTER;
            // Incremental means relative to the current position, which makes sense for a stop
            // time alone.
            if (currentHow == AM_SEEKING_IncrementalPositioning)
                return E_INVALIDARG;

            EnterCriticalSection (&lock);
            // Current is settled before stop because an incremental stop counts from it. Seeking
            // to 20000000 with an incremental stop of 5000000 plays from 2 s to 2.5 s. A relative
            // stop adds to the old stop instead.
            if (currentHow == AM_SEEKING_AbsolutePositioning)
                position = *current;
            else if (currentHow == AM_SEEKING_RelativePositioning)
                position += *current;
            if (stopHow == AM_SEEKING_AbsolutePositioning)
                stopPosition = *stop;
            else if (stopHow == AM_SEEKING_RelativePositioning)
                stopPosition += *stop;
            else if (stopHow == AM_SEEKING_IncrementalPositioning)
                stopPosition = position + *stop;
            position = std::max<LONGLONG> (0, position);

            // The caller's values are overwritten with the absolute results, after the clamp to
            // zero, so they show where the stream will start.
            if (current != nullptr && (currentFlags & AM_SEEKING_ReturnTime) != 0)
                *current = position;
            if (stop != nullptr && (stopFlags & AM_SEEKING_ReturnTime) != 0)
                *stop = stopPosition;

            // Changing the stop alone does not restart: the thread works on copies taken at its
            // start, so a new stop counts from the next start. Without a thread the new position
            // simply waits for startStreaming.
            const bool restart = currentHow != AM_SEEKING_NoPositioning && state != State_Stopped && peer != nullptr;
            IPin* receiver = peer;
            LeaveCriticalSection (&lock);

            if (restart)
            {
                // The order matters. BeginFlush makes downstream let go of a frame held in
                // Receive, without which the join in stopStreaming could wait for good. EndFlush
                // must come before the new thread starts, since a flushing pin refuses samples,
                // and after the old one has ended, so that none of its frames slip in.
                receiver->BeginFlush();
                stopStreaming();
                receiver->EndFlush();
                startStreaming();
            }
            return S_OK;
        }

        HRESULT setRate (double r)
        {
            // Written this way the test also refuses NaN. Deliver divides by the rate, so zero
            // must not get through, and reverse play is not offered.
            if (! (r > 0))
                return E_INVALIDARG;
            EnterCriticalSection (&lock);
            rate = r;   // from the next segment on
            LeaveCriticalSection (&lock);
            return S_OK;
        }

        HRESULT getRate (double* r)   { return copyLocked (r, rate); }

        std::atomic<ULONG> refs { 1 };

    private:
        /** Hands a field, read under the lock, to the caller. */
        template <class Value>
        HRESULT copyLocked (Value* out, const Value& field)
        {
            if (out == nullptr)
                return E_POINTER;
            // The field comes in by reference so that it is read here, inside the lock. Passed by
            // value it would be read by the caller before the lock is taken.
            EnterCriticalSection (&lock);
            *out = field;
            LeaveCriticalSection (&lock);
            return S_OK;
        }

        /** Whether a proposed type, whose GUID_NULL fields match anything, names our type. */
        static bool isPartOf (const AM_MEDIA_TYPE& proposed, const AM_MEDIA_TYPE& ours)
        {
            // Just the three GUIDs are compared. A proposal naming MEDIATYPE_Video with the rest
            // GUID_NULL matches, and a size or rate in its format block has no say.
            const auto matches = [] (const GUID& p, const GUID& o) { return p == GUID_NULL || p == o; };
            return matches (proposed.majortype, ours.majortype) && matches (proposed.subtype, ours.subtype)
                && matches (proposed.formattype, ours.formattype);
        }

        // Settles on the memory for the frames, preferably the receiver's own allocator so that it
        // can use memory it likes. On success the reference in allocator belongs to the caller; on
        // failure it is released and null.
        HRESULT chooseAllocator (IMemInputPin* input, IMemAllocator*& allocator)
        {
            HRESULT hr = input->GetAllocator (&allocator);
            if (FAILED (hr))
                hr = CoCreateInstance (CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator, (void**) &allocator);
            if (FAILED (hr))
                return hr;

            ALLOCATOR_PROPERTIES wanted {}, got {};
            // The result is not needed: a receiver without wishes leaves the zeros, and the
            // minimums below fill them in. Larger wishes are kept.
            input->GetAllocatorRequirements (&wanted);
            wanted.cBuffers = std::max<long> (wanted.cBuffers, 2);
            // A buffer must take a whole frame, because deliver copies one in a single step. For
            // 640 by 480 that is 1228800 bytes.
            wanted.cbBuffer = std::max<long> (wanted.cbBuffer, (long) movie.frameBytes());
            wanted.cbAlign = std::max<long> (wanted.cbAlign, 1);
            hr = allocator->SetProperties (&wanted, &got);
            // SetProperties may succeed and still grant less than was asked, so the granted size
            // is what counts.
            if (SUCCEEDED (hr) && got.cbBuffer < (long) movie.frameBytes())
                hr = E_FAIL;
            // The receiver must be told which allocator the samples come from. FALSE says that
            // they are not read-only, so it may change them in place.
            if (SUCCEEDED (hr))
                hr = input->NotifyAllocator (allocator, FALSE);
            if (FAILED (hr))
            {
                allocator->Release();
                allocator = nullptr;
            }
            return hr;
        }

        void releaseConnection()
        {
            // The pointers are moved out under the lock and released after it, since a last
            // Release may run foreign code. The cleared members make a second call, such as the
            // destructor's after a disconnect, do nothing.
            EnterCriticalSection (&lock);
            IPin* p = peer;
            IMemInputPin* i = peerInput;
            IMemAllocator* a = frameAllocator;
            peer = nullptr;
            peerInput = nullptr;
            frameAllocator = nullptr;
            LeaveCriticalSection (&lock);

            if (a != nullptr)
                a->Release();
            if (i != nullptr)
                i->Release();
            if (p != nullptr)
                p->Release();
        }

        HRESULT changeState (FILTER_STATE newState)
        {
            EnterCriticalSection (&lock);
            // Just the step out of State_Stopped starts a thread. Going from paused to running
            // leaves the stream as it is, so frames queued while paused are not sent twice.
            // Without a peer the state changes all the same and nothing is streamed.
            const bool starting = state == State_Stopped && peer != nullptr;
            state = newState;
            LeaveCriticalSection (&lock);

            if (starting)
                startStreaming();
            return S_OK;
        }

        // The previous thread must have been joined before this runs, because assigning to a
        // joinable std::thread ends the process. Stop and setPositions both see to that, also for
        // a thread that has reached the end of the movie by itself.
        void startStreaming()
        {
            // The thread gets its range and rate as copies, so later seeks and rate changes do not
            // reach a segment that is under way.
            EnterCriticalSection (&lock);
            IMemAllocator* allocator = frameAllocator;
            const LONGLONG from = position, to = stopPosition;
            const double r = rate;
            LeaveCriticalSection (&lock);

            // An allocator hands out no buffers until it is committed, so this comes before the
            // thread. Without a connection the allocator is null and nothing starts.
            if (allocator == nullptr || FAILED (allocator->Commit()))
                return;
            // Cleared before the thread exists; cleared later, it could wipe out a stop request
            // meant for the new thread.
            stopRequested = false;
            streamer = std::thread ([this, from, to, r] { deliver (from, to, r); });
        }

        /** Ends the streaming thread; a thread waiting for a buffer is woken by the decommit, one
            held in Receive by the downstream filter's flush or stop. */
        void stopStreaming()
        {
            // The flag goes up first so that a thread between two frames ends at its next check.
            // The decommit must precede the join, as a thread blocked in GetBuffer does not look
            // at the flag. With no thread or connection the remaining steps are skipped.
            stopRequested = true;
            EnterCriticalSection (&lock);
            IMemAllocator* allocator = frameAllocator;
            LeaveCriticalSection (&lock);
            if (allocator != nullptr)
                allocator->Decommit();
            if (streamer.joinable())
                streamer.join();
        }

        /** The streaming thread: the frames that start at or after `from` and before `to`, with
            times relative to `from`, then the end of the stream. */
        void deliver (LONGLONG from, LONGLONG to, double r)
        {
            // COM is set up per thread, and this one calls into COM objects of the allocator and
            // the receiver.
            CoInitializeEx (nullptr, COINIT_MULTITHREADED);
            // Peer, peerInput and frameAllocator are read here without the lock. They stay in
            // place during streaming because disconnect refuses unless the filter is stopped.
            peer->NewSegment (from, to, r);

            int n = 0;
            // At 10 fps with from = 1500000 the frames at 0 and 1000000 are passed over, and the
            // first one sent is frame 2 at 2000000.
            while (n < movie.frameCount && movie.frameStart (n) < from)
                ++n;

            // Stays true when the loop runs out of frames, and also when the range holds none, so
            // an empty range still ends with an EndOfStream.
            bool delivered = true;
            for (; n < movie.frameCount && movie.frameStart (n) < to; ++n)
            {
                IMediaSample* sample = nullptr;
                // GetBuffer waits while all buffers are in use downstream, which holds this thread
                // back to the renderer's pace. It fails once stopStreaming has decommitted the
                // allocator.
                if (stopRequested || FAILED (frameAllocator->GetBuffer (&sample, nullptr, nullptr, 0)))
                {
                    delivered = false;
                    break;
                }

                BYTE* data = nullptr;
                sample->GetPointer (&data);
                std::memcpy (data, movie.frame (n), movie.frameBytes());
                sample->SetActualDataLength ((long) movie.frameBytes());
                // Times count from the seek position and shrink with the rate. For frame 2 at 10
                // fps and from = 1500000, rate 1 gives 500000 to 1500000 and rate 2 gives 250000
                // to 750000. An end is computed like the next frame's start, so frames meet
                // without gaps.
                REFERENCE_TIME start = (REFERENCE_TIME) ((double) (movie.frameStart (n) - from) / r);
                REFERENCE_TIME end = (REFERENCE_TIME) ((double) (movie.frameStart (n + 1) - from) / r);
                sample->SetTime (&start, &end);
                // The frames are uncompressed and stand alone, so a decoder or renderer may start
                // at any of them.
                sample->SetSyncPoint (TRUE);

                const HRESULT hr = peerInput->Receive (sample);
                // Gives back this thread's reference. The buffer returns to the allocator when
                // downstream has dropped its own.
                sample->Release();
                // S_FALSE also ends the stream: downstream uses it to say that it takes no more
                // samples, as during a flush, and FAILED would miss it.
                if (hr != S_OK)
                {
                    delivered = false;
                    break;
                }
            }

            // The end is announced just when the range was sent completely. After a stop, a flush
            // or a refusal, it would make the renderer report a finished movie.
            if (delivered && ! stopRequested)
                peer->EndOfStream();
            CoUninitialize();
        }

        // Guards the state, clock, connection, positions and rate. It is not held across calls to
        // the peer or while joining the thread. The movie needs no lock, since it is loaded once,
        // before a connection is possible.
        CRITICAL_SECTION lock;
        FILTER_STATE state = State_Stopped;
        IFilterGraph* graph = nullptr;
        std::wstring name;
        IReferenceClock* clock = nullptr;

        std::wstring fileName;
        Movie movie;
        // Both in 100 ns units. The position is where the next segment starts; deliver does not
        // advance it, so a stop followed by a run plays from there again.
        LONGLONG position = 0, stopPosition = 0;
        double rate = 1.0;

        IPin* peer = nullptr;
        IMemInputPin* peerInput = nullptr;
        IMemAllocator* frameAllocator = nullptr;

        // Joinable from startStreaming until stopStreaming, even when the thread's work is done.
        std::thread streamer;
        std::atomic<bool> stopRequested { false };

    public:
        // Part of the filter and handed out by address. Its references count for the filter, so a
        // client holding just the pin keeps both alive.
        OutputPin pin { *this };
    };

    //==============================================================================
    ULONG OutputPin::AddRef()    { return filter.AddRef(); }
    // Dropping the last reference deletes the filter and this pin with it, so no member may be
    // touched after the call.
    ULONG OutputPin::Release()   { return filter.Release(); }
    HRESULT OutputPin::Connect (IPin* receiver, const AM_MEDIA_TYPE* mt)   { return filter.connect (receiver, mt); }
    HRESULT OutputPin::Disconnect()                                        { return filter.disconnect(); }
    HRESULT OutputPin::ConnectedTo (IPin** pin)                            { return filter.connectedTo (pin); }
    HRESULT OutputPin::ConnectionMediaType (AM_MEDIA_TYPE* mt)             { return filter.connectionMediaType (mt); }
    HRESULT OutputPin::QueryPinInfo (PIN_INFO* info)                       { return filter.pinInfo (info); }
    HRESULT OutputPin::QueryAccept (const AM_MEDIA_TYPE* mt)               { return filter.queryAccept (mt); }
    HRESULT OutputPin::EnumMediaTypes (IEnumMediaTypes** types)            { return filter.enumMediaTypes (types); }
    HRESULT OutputPin::GetDuration (LONGLONG* duration)                    { return filter.getDuration (duration); }
    HRESULT OutputPin::GetStopPosition (LONGLONG* stop)                    { return filter.getStopPosition (stop); }
    HRESULT OutputPin::GetCurrentPosition (LONGLONG* current)              { return filter.getCurrentPosition (current); }
    HRESULT OutputPin::SetPositions (LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags)
    {
        return filter.setPositions (current, currentFlags, stop, stopFlags);
    }
    HRESULT OutputPin::SetRate (double rate)                               { return filter.setRate (rate); }
    HRESULT OutputPin::GetRate (double* rate)                              { return filter.getRate (rate); }

    /** The filter made last, held for the picture queries (its graph is held anyway). */
    Filter* newestFilter = nullptr;

    //==============================================================================
    /** The class object registered in the process; it lives as long as the program. */
    class ClassFactory final : public IClassFactory
    {
    public:
        STDMETHODIMP QueryInterface (REFIID iid, void** out) override
        {
            return answer (out, iid == IID_IUnknown || iid == IID_IClassFactory ? this : nullptr);
        }
        // The factory is a static object and not counted. The fixed answers tell callers that it
        // is still in use, and nothing here deletes it.
        STDMETHODIMP_(ULONG) AddRef() override    { return 2; }
        STDMETHODIMP_(ULONG) Release() override   { return 1; }

        STDMETHODIMP CreateInstance (IUnknown* outer, REFIID iid, void** out) override
        {
            if (out == nullptr)
                return E_POINTER;
            *out = nullptr;
            if (outer != nullptr)
                return CLASS_E_NOAGGREGATION;
            // A new filter starts with one reference, and QueryInterface adds one for the caller.
            // On success the first passes to newestFilter, replacing the reference on the filter
            // before it. On failure it is released, which deletes the filter, and the caller's
            // pointer stays null.
            auto* filter = new Filter();
            const HRESULT hr = filter->QueryInterface (iid, out);
            if (SUCCEEDED (hr))
            {
                if (newestFilter != nullptr)
                    newestFilter->Release();
                newestFilter = filter;
            }
            else
            {
                filter->Release();
            }
            return hr;
        }

        STDMETHODIMP LockServer (BOOL) override   { return S_OK; }
    };

    ClassFactory classFactory;

    // Ties the file pattern to this filter's class, so that DirectShow can find the source by a
    // file's first bytes. An existing key is opened and its values are overwritten, so repeated
    // runs are harmless. Returns false when the key cannot be opened for writing, for example for
    // lack of rights.
    bool writePattern()
    {
        HKEY key = nullptr;
        if (RegCreateKeyExW (HKEY_CLASSES_ROOT, patternKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        const auto setText = [key] (const wchar_t* valueName, const wchar_t* text)
        {
            // The size is in bytes and includes the terminating zero, as REG_SZ data requires.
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
    // Needs a filter that is connected to a renderer offering the display control. In the failure
    // cases picture is left as it was.
    if (newestFilter == nullptr)
        return false;
    IMFVideoDisplayControl* control = newestFilter->rendererDisplayControl();
    if (control == nullptr)
        return false;

    BITMAPINFOHEADER header {};
    // The size must be filled in before the call, since GetCurrentImage checks it to know the
    // structure it is given.
    header.biSize = sizeof (header);
    BYTE* dib = nullptr;
    DWORD size = 0;
    LONGLONG time = 0;
    const HRESULT hr = control->GetCurrentImage (&header, &dib, &size, &time);
    control->Release();
    if (FAILED (hr) || dib == nullptr)
        return false;

    // The height's sign tells the row order and is dropped here. The rows are copied in the order
    // in which they arrive.
    const int width = (int) header.biWidth, height = std::abs ((int) header.biHeight);
    // The loop reads four bytes a pixel, so the block must hold that many: 640 by 480 needs
    // 1228800.
    const bool ok = header.biBitCount == 32 && width > 0 && height > 0 && size >= (DWORD) width * (DWORD) height * 4;
    if (ok)
    {
        picture.width = width;
        picture.height = height;
        picture.pixels.resize ((size_t) width * (size_t) height);
        // Bytes come as blue, green, red and a fourth that is dropped. The bytes 0x10, 0x20, 0x30
        // become 0x302010, with red in the highest place in use and the top byte zero.
        for (size_t i = 0; i < picture.pixels.size(); ++i)
            picture.pixels[i] = (uint32_t) (dib[i * 4] | (dib[i * 4 + 1] << 8) | (dib[i * 4 + 2] << 16));
    }
    // The image was allocated for the caller, so it is freed here whether or not its format was
    // usable.
    CoTaskMemFree (dib);
    return ok;
}

Registration::Registration()
{
    // The result is just recorded. The class is registered even if the pattern could not be
    // written, because a filter can still be created by its class id.
    patternWritten = writePattern();
    // COM must be initialised on this thread beforehand. REGCLS_MULTIPLEUSE lets the one factory
    // serve repeated requests. A cookie of 0 marks a failed registration for the destructor.
    if (FAILED (CoRegisterClassObject (sourceClassId, &classFactory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie)))
        cookie = 0;
}

Registration::~Registration()
{
    // Withdraws the class when it was registered. The registry key is left in place.
    if (cookie != 0)
        CoRevokeClassObject (cookie);
}
}
