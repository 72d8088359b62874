/*
 * Loads the movie, keeps the connection and the positions, and starts, stops or restarts the frame
 * stream as state changes and seeks ask for it. Two mutexes order this: streamingLock spans a
 * whole stop, seek or state change, while lock guards the fields for short stretches. Where both
 * are needed, streamingLock is taken first. Connecting, flushing and waiting for the streaming
 * thread happen outside lock, because other filters may call back in. A movie is loaded once and
 * is shared read-only, so a pointer copied under lock stays usable after it.
 */
#include "TopDownSourceFilter.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace TopDownMovieSource
{
namespace
{
    /** Whether a proposed type, whose GUID_NULL fields match anything, names our type. */
    bool isPartOf (const AM_MEDIA_TYPE& proposed, const AM_MEDIA_TYPE& ours)
    {
        // Only the proposal has wildcards: a video major type with a null subtype and format
        // passes. Picture size is not compared here; the receiver sees it in the full type offered
        // to it.
        const auto matches = [] (const GUID& p, const GUID& o) { return p == GUID_NULL || p == o; };
        return matches (proposed.majortype, ours.majortype) && matches (proposed.subtype, ours.subtype)
            && matches (proposed.formattype, ours.formattype);
    }

    /** Wine 8's Enhanced Video Renderer ends the process when its input is disconnected once it
        has been connected with a Direct3D device (its mixer reads the cleared media type), which
        the release of a graph always does. So every graph a filter of ours joins is held here for
        the rest of the process and never releases its filters. */
    void holdForTheRestOfTheProcess (IFilterGraph* graph)
    {
        // Filters may join graphs on different threads, and they all share this one list.
        static std::mutex guard;
        static auto* held = new std::vector<QKComPtr<IFilterGraph>>();   // never released

        const std::lock_guard<std::mutex> hold (guard);
        // A graph that several filters join, or that one joins again, is listed and counted once.
        if (std::none_of (held->begin(), held->end(), [graph] (const auto& g) { return g.get() == graph; }))
            held->push_back (retained (graph));
    }
}

SourceFilter::~SourceFilter()
{
    // The streaming thread holds no reference to the filter yet reads the stream's stop flag, so
    // it has to end before the members are destroyed.
    stream.stop();
}

HRESULT SourceFilter::QueryInterface (REFIID iid, void** out)
{
    // These four interfaces form one line of inheritance, so a single IBaseFilter pointer serves
    // them all.
    const bool isFilter = iid == IID_IUnknown || iid == IID_IPersist || iid == IID_IMediaFilter || iid == IID_IBaseFilter;
    return answer (out, isFilter ? static_cast<IBaseFilter*> (this)
                      : iid == IID_IFileSourceFilter ? static_cast<IFileSourceFilter*> (this)
                      : static_cast<IUnknown*> (nullptr));
}

HRESULT SourceFilter::GetClassID (CLSID* id)
{
    if (id == nullptr)
        return E_POINTER;
    *id = sourceClassId;
    return S_OK;
}

HRESULT SourceFilter::Stop()
{
    // Held until the thread has ended, so a seek or state change on another thread cannot start a
    // new stream in between.
    const std::lock_guard<std::mutex> streaming (streamingLock);
    bool wasActive = false;
    {
        const std::lock_guard<std::mutex> hold (lock);
        // The inner lock is left before stream.stop waits, since the streaming thread may be
        // inside a downstream filter that calls back for it.
        wasActive = state != State_Stopped;
        state = State_Stopped;
    }

    // Downstream filters stop first, so a frame held by a paused renderer is released.
    if (wasActive)
        stream.stop();
    return S_OK;
}

HRESULT SourceFilter::SetSyncSource (IReferenceClock* c)
{
    const std::lock_guard<std::mutex> hold (lock);
    // A null clock is valid and leaves the filter without one.
    clock = retained (c);
    return S_OK;
}

HRESULT SourceFilter::GetSyncSource (IReferenceClock** c)
{
    if (c == nullptr)
        return E_POINTER;
    const std::lock_guard<std::mutex> hold (lock);
    // The reference is added under the lock, so SetSyncSource cannot drop the clock between
    // reading and counting it.
    handOut (clock, c);
    return S_OK;
}

HRESULT SourceFilter::EnumPins (IEnumPins** pins)
{
    // The enumerator holds a counted reference to the filter, which keeps the uncounted source
    // pointer valid in the callback. Each pin it hands out is counted for the caller.
    if (pins == nullptr)
        return E_POINTER;
    *pins = new PinEnumerator (static_cast<IBaseFilter*> (this), this, [] (void* self, IPin** out)
    {
        *out = &static_cast<SourceFilter*> (self)->pin;
        (*out)->AddRef();
    });
    return S_OK;
}

HRESULT SourceFilter::FindPin (LPCWSTR id, IPin** found)
{
    if (id == nullptr || found == nullptr)
        return E_POINTER;
    if (wcscmp (id, pinName) != 0)
    {
        *found = nullptr;
        return VFW_E_NOT_FOUND;
    }
    *found = &pin;
    // Counts the filter, since the pin shares its count.
    pin.AddRef();
    return S_OK;
}

HRESULT SourceFilter::QueryFilterInfo (FILTER_INFO* info)
{
    if (info == nullptr)
        return E_POINTER;
    const std::lock_guard<std::mutex> hold (lock);
    wcscpy_s (info->achName, MAX_FILTER_NAME, name.c_str());
    info->pGraph = graph;
    // The caller releases the graph it gets in the info; without a graph the field is null.
    if (graph != nullptr)
        graph->AddRef();
    return S_OK;
}

HRESULT SourceFilter::JoinFilterGraph (IFilterGraph* g, LPCWSTR n)
{
    // Done for a graph being joined only. A null graph means that the filter leaves, which clears
    // the field below but not the hold on the graph.
    if (g != nullptr)
        holdForTheRestOfTheProcess (g);

    const std::lock_guard<std::mutex> hold (lock);
    graph = g;
    name = n != nullptr ? n : L"";
    return S_OK;
}

HRESULT SourceFilter::Load (LPCOLESTR path, const AM_MEDIA_TYPE*)
{
    if (path == nullptr)
        return E_POINTER;
    // Saves reading a file in vain. The check is repeated under the lock below, because the read
    // runs without it and another Load may finish first.
    if (loadedMovie() != nullptr)
        return E_UNEXPECTED;

    auto loaded = std::make_shared<Movie>();
    const HRESULT hr = loaded->load (path);
    if (FAILED (hr))
        return hr;

    const std::lock_guard<std::mutex> hold (lock);
    if (movie != nullptr)
        return E_UNEXPECTED;
    movie = std::move (loaded);
    fileName = path;
    // The default stop is the end of the last frame, so an unseeked stream delivers every frame.
    stopPosition = movie->duration();
    return S_OK;
}

HRESULT SourceFilter::GetCurFile (LPOLESTR* path, AM_MEDIA_TYPE* mt)
{
    if (path == nullptr)
        return E_POINTER;
    const std::lock_guard<std::mutex> hold (lock);
    // Before a file is loaded the name is empty, and the caller still gets an allocated string
    // holding just the terminator, with S_OK.
    const size_t bytes = (fileName.size() + 1) * sizeof (wchar_t);
    *path = (LPOLESTR) CoTaskMemAlloc (bytes);
    std::memcpy (*path, fileName.c_str(), bytes);
    // An empty type has no format block, so there is nothing in it to free.
    if (mt != nullptr)
        *mt = {};
    return S_OK;
}

//==============================================================================
std::shared_ptr<const Movie> SourceFilter::loadedMovie() const
{
    const std::lock_guard<std::mutex> hold (lock);
    return movie;
}

HRESULT SourceFilter::connect (IPin* receiver, const AM_MEDIA_TYPE* proposed)
{
    if (receiver == nullptr)
        return E_POINTER;

    std::shared_ptr<const Movie> m;
    {
        // The checks come first, under the lock, which is then left: the mutex is not recursive,
        // and the receiver may ask this pin about itself during ReceiveConnection. The connection
        // is recorded only at the end, once the allocator is agreed.
        const std::lock_guard<std::mutex> hold (lock);
        m = movie;
        if (m == nullptr)
            return VFW_E_NO_TYPES;
        if (peer)
            return VFW_E_ALREADY_CONNECTED;
        if (state != State_Stopped)
            return VFW_E_NOT_STOPPED;
    }

    AM_MEDIA_TYPE mt;
    m->fillMediaType (mt);
    if (proposed != nullptr && ! isPartOf (*proposed, mt))
    {
        // fillMediaType allocated the format block, so it is freed on this path as well as after
        // the offer.
        freeMediaType (mt);
        return VFW_E_TYPE_NOT_ACCEPTED;
    }

    HRESULT hr = receiver->ReceiveConnection (&pin, &mt);
    freeMediaType (mt);
    if (FAILED (hr))
        return hr;

    const auto counted = retained (receiver);
    QKComPtr<IMemInputPin> input;
    QKComPtr<IMemAllocator> allocator;
    // Frames travel through IMemInputPin, so a receiver without it cannot be used even though it
    // accepted the type.
    hr = counted.queryInterface (IID_IMemInputPin, input);
    if (SUCCEEDED (hr))
        hr = FrameStream::chooseAllocator (*input, *m, allocator);

    if (SUCCEEDED (hr))
    {
        const std::lock_guard<std::mutex> hold (lock);
        if (peer)
            hr = VFW_E_ALREADY_CONNECTED;   // another connection was made meanwhile
        else
        {
            peer = counted;
            peerInput = std::move (input);
            frameAllocator = std::move (allocator);
            return S_OK;
        }
    }

    // The receiver already took the connection in ReceiveConnection, so it has to be told to drop
    // it; otherwise it would go on regarding itself as connected.
    receiver->Disconnect();
    return hr;
}

HRESULT SourceFilter::disconnect()
{
    QKComPtr<IPin> p;
    QKComPtr<IMemInputPin> i;
    QKComPtr<IMemAllocator> a;

    // Released once the lock is left: a release may call back into the filter.
    const std::lock_guard<std::mutex> hold (lock);
    // Refused while paused or running, since the streaming thread may still be delivering to the
    // peer.
    if (state != State_Stopped)
        return VFW_E_NOT_STOPPED;
    if (! peer)
        return S_FALSE;
    p = std::move (peer);
    i = std::move (peerInput);
    a = std::move (frameAllocator);
    return S_OK;
}

HRESULT SourceFilter::connectedTo (IPin** out)
{
    if (out == nullptr)
        return E_POINTER;
    const std::lock_guard<std::mutex> hold (lock);
    // Writes null when there is no peer, so the out parameter is set in both outcomes.
    handOut (peer, out);
    return *out != nullptr ? S_OK : VFW_E_NOT_CONNECTED;
}

HRESULT SourceFilter::connectionMediaType (AM_MEDIA_TYPE* mt)
{
    if (mt == nullptr)
        return E_POINTER;
    std::shared_ptr<const Movie> m;
    {
        const std::lock_guard<std::mutex> hold (lock);
        // The type is not stored with the connection: a movie has just one, so it is built anew
        // for each caller, who frees its format block.
        if (peer)
            m = movie;
    }
    if (m == nullptr)
    {
        *mt = {};
        return VFW_E_NOT_CONNECTED;
    }
    m->fillMediaType (*mt);
    return S_OK;
}

HRESULT SourceFilter::pinInfo (PIN_INFO* info)
{
    if (info == nullptr)
        return E_POINTER;
    info->pFilter = this;
    // The caller owns this reference and releases it through pFilter.
    AddRef();
    info->dir = PINDIR_OUTPUT;
    wcscpy_s (info->achName, MAX_PIN_NAME, pinName);
    return S_OK;
}

HRESULT SourceFilter::queryAccept (const AM_MEDIA_TYPE* mt)
{
    if (mt == nullptr)
        return E_POINTER;
    const auto m = loadedMovie();
    // Stricter than the proposal check in connect: accepts has no wildcards and also compares
    // size, bit depth and compression. Without a movie the answer is S_FALSE.
    return m != nullptr && m->accepts (*mt) ? S_OK : S_FALSE;
}

HRESULT SourceFilter::enumMediaTypes (IEnumMediaTypes** types)
{
    if (types == nullptr)
        return E_POINTER;
    const auto m = loadedMovie();
    if (m == nullptr)
        return VFW_E_NOT_CONNECTED;
    // The movie, once loaded, lives as long as the filter, which the enumerator keeps alive.
    *types = new MediaTypeEnumerator (static_cast<IBaseFilter*> (this), const_cast<Movie*> (m.get()), [] (void* source, AM_MEDIA_TYPE** out)
    {
        *out = (AM_MEDIA_TYPE*) CoTaskMemAlloc (sizeof (AM_MEDIA_TYPE));
        // The structure and its format block are separate task allocations, and both pass to the
        // caller.
        static_cast<const Movie*> (source)->fillMediaType (**out);
    });
    return S_OK;
}

QKComPtr<IMFVideoDisplayControl> SourceFilter::rendererDisplayControl()
{
    QKComPtr<IPin> receiver;
    {
        const std::lock_guard<std::mutex> hold (lock);
        // A counted copy keeps the pin alive while it is questioned outside the lock.
        receiver = peer;
    }
    if (! receiver)
        return {};

    PIN_INFO info {};
    if (FAILED (receiver->QueryPinInfo (&info)))
        return {};
    // QueryPinInfo hands the filter out already counted, so the reference is taken over and not
    // added to.
    const auto renderer = adopted (info.pFilter);

    QKComPtr<IMFGetService> service;
    QKComPtr<IMFVideoDisplayControl> control;
    // The result of GetService is not passed on: a renderer without the service leaves control
    // empty, which readPresentedPicture tests for.
    if (renderer && SUCCEEDED (renderer.queryInterface (IID_IMFGetService, service)))
        service->GetService (MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl, control.out());
    return control;
}

HRESULT SourceFilter::getDuration (LONGLONG* duration)
{
    if (duration == nullptr)
        return E_POINTER;
    const auto m = loadedMovie();
    *duration = m != nullptr ? m->duration() : 0;
    return S_OK;
}

HRESULT SourceFilter::setPositions (LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags)
{
    // The positioning method is a value within these bits, not a set of flags;
    // AM_SEEKING_ReturnTime lies outside them and is tested separately.
    const DWORD currentHow = currentFlags & AM_SEEKING_PositioningBitsMask;
    const DWORD stopHow = stopFlags & AM_SEEKING_PositioningBitsMask;
    if ((currentHow != AM_SEEKING_NoPositioning && current == nullptr)
         || (stopHow != AM_SEEKING_NoPositioning && stop == nullptr))
        return E_POINTER;
    // Incremental means relative to the current position, which has a meaning for the stop
    // position only.
    if (currentHow == AM_SEEKING_IncrementalPositioning)
        return E_INVALIDARG;

    const std::lock_guard<std::mutex> streaming (streamingLock);
    QKComPtr<IPin> receiver;
    {
        const std::lock_guard<std::mutex> hold (lock);
        if (currentHow == AM_SEEKING_AbsolutePositioning)
            position = *current;
        else if (currentHow == AM_SEEKING_RelativePositioning)
            position += *current;
        // Handled after the current position, so an increment counts from the new one: a seek to
        // 30000000 with an increment of 20000000 stops at 50000000.
        if (stopHow == AM_SEEKING_AbsolutePositioning)
            stopPosition = *stop;
        else if (stopHow == AM_SEEKING_RelativePositioning)
            stopPosition += *stop;
        else if (stopHow == AM_SEEKING_IncrementalPositioning)
            stopPosition = position + *stop;
        // A relative seek by -50000000 from 20000000 would reach -30000000 and ends at 0.
        position = std::max<LONGLONG> (0, position);

        if (current != nullptr && (currentFlags & AM_SEEKING_ReturnTime) != 0)
            *current = position;
        if (stop != nullptr && (stopFlags & AM_SEEKING_ReturnTime) != 0)
            *stop = stopPosition;

        // Only a new current position restarts a stream that is active. A stop position changed
        // alone applies from the next start, because the thread works on its own copy of the
        // segment.
        if (currentHow != AM_SEEKING_NoPositioning && state != State_Stopped)
            receiver = peer;
    }

    if (receiver)
    {
        // The order matters: BeginFlush frees a thread held in Receive, stop can then join it, and
        // EndFlush lets samples in again before the new stream sends its first.
        receiver->BeginFlush();
        stream.stop();
        receiver->EndFlush();
        startStreaming();
    }
    return S_OK;
}

HRESULT SourceFilter::setRate (double r)
{
    // The rate divides the sample times in the stream, so zero, negative values and NaN are
    // refused.
    if (! (r > 0))
        return E_INVALIDARG;
    const std::lock_guard<std::mutex> hold (lock);
    rate = r;   // from the next segment on
    return S_OK;
}

HRESULT SourceFilter::changeState (FILTER_STATE newState)
{
    const std::lock_guard<std::mutex> streaming (streamingLock);
    bool starting = false;
    {
        const std::lock_guard<std::mutex> hold (lock);
        // Only leaving the stopped state starts a thread; going between paused and running keeps
        // the one there is. Without a connection the state changes and nothing is streamed.
        starting = state == State_Stopped && peer;
        state = newState;
    }

    // Called after the inner lock is left, because startStreaming takes that lock itself.
    if (starting)
        startStreaming();
    return S_OK;
}

// The caller must hold streamingLock, which keeps two threads from starting or stopping the stream
// at once.
void SourceFilter::startStreaming()
{
    std::shared_ptr<const Movie> m;
    FrameStream::Downstream downstream;
    FrameStream::Segment segment;
    {
        // Movie, connection and segment are copied in one go, so the stream never mixes values
        // from before and after a seek.
        const std::lock_guard<std::mutex> hold (lock);
        m = movie;
        downstream = { peer, peerInput, frameAllocator };
        segment = { position, stopPosition, rate };
    }
    stream.start (std::move (m), std::move (downstream), segment);
}
}
