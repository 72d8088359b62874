/*
 * Runs a media graph: it keeps named filters, opens one movie, connects its video to a renderer
 * and turns control calls into changes of a shared GraphClock. RenderFile replaces the placeholder
 * clock made by the constructor, then starts the thread that turns the end of playback into an
 * EC_COMPLETE event for GetEvent and the notify window. Three locks divide the state: lock covers
 * the filter list, media, clock pointer and sound levels, eventLock the event queue and notify
 * settings, and the clock's own lock the quitting flag. Filters are mostly called through a
 * referenced snapshot, with lock released.
 */
#include "FilterGraph.h"
#include "EnhancedVideoRenderer.h"
#include "StandInFilter.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

// The top bit is clear, so FAILED() is false for this value: RenderFile uses it to report success
// with the picture left out.
#define VFW_S_PARTIAL_RENDER ((HRESULT) 0x00040242L)

namespace dsi
{
    namespace
    {
        /** The source filter that RenderFile puts into the graph, named after the file, with an
            output pin per stream. */
        class FileSourceFilter final : public StandInFilter
        {
        public:
            // Both pins are built in either case. The two flags decide which of them EnumPins and
            // FindPin reveal, so a file with sound only shows just the "Audio" pin.
            FileSourceFilter (bool video, bool audio)
                : StandInFilter (GUID_NULL), videoPin (*this, PINDIR_OUTPUT, L"Video"), audioPin (*this, PINDIR_OUTPUT, L"Audio"),
                  hasVideo (video), hasAudio (audio) {}

            HRESULT STDMETHODCALLTYPE QueryInterface (REFIID riid, void** ppv) override
            {
                if (ppv == nullptr)
                    return E_POINTER;
                *ppv = nullptr;
                if (auto hr = enterQueryInterface (riid); FAILED (hr))
                    return hr;
                if (isFilterInterface (riid))
                    return answer<IBaseFilter> (this, ppv);
                return E_NOINTERFACE;
            }
            DSI_IMPLEMENT_REFCOUNT

            HRESULT STDMETHODCALLTYPE EnumPins (IEnumPins** out) override
            {
                if (out == nullptr)
                    return E_POINTER;
                // Video comes before audio when both exist. A file with neither stream gives an
                // empty enumerator, not an error.
                std::vector<IPin*> pins;
                if (hasVideo) pins.push_back (&videoPin);
                if (hasAudio) pins.push_back (&audioPin);
                *out = new PinEnumerator (std::move (pins));
                return S_OK;
            }

            HRESULT STDMETHODCALLTYPE FindPin (LPCWSTR id, IPin** out) override
            {
                if (id == nullptr || out == nullptr)
                    return E_POINTER;
                *out = nullptr;
                // The flag is tested before the name, so asking for "Video" in a file without a
                // picture gives VFW_E_NOT_FOUND although the pin object exists.
                StandInPin* p = (hasVideo && videoPin.getName() == id) ? &videoPin
                              : (hasAudio && audioPin.getName() == id) ? &audioPin : nullptr;
                if (p == nullptr)
                    return VFW_E_NOT_FOUND;
                // The caller owns this reference and must release it.
                p->AddRef();
                *out = p;
                return S_OK;
            }

            // Public because RenderFile connects videoPin directly. The pins are members, so a
            // pointer to one is valid only while the filter lives.
            StandInPin videoPin, audioPin;

        private:
            const bool hasVideo, hasAudio;
            RefCount refs;
            LiveObject live;
        };

        // Asks the filter itself for its name instead of reading the graph's list. A filter that
        // fails to answer yields an empty string.
        std::string nameOf (IBaseFilter* f)
        {
            FILTER_INFO info {};
            if (FAILED (f->QueryFilterInfo (&info)))
                return {};
            // QueryFilterInfo hands out pGraph with a reference added. Without this release,
            // asking for a name would keep the graph alive for good.
            if (info.pGraph != nullptr)
                info.pGraph->Release();
            return toUtf8 (info.achName);
        }
    }

    HRESULT createFilterGraph (REFIID riid, void** ppv)
    {
        auto* g = new FilterGraph();
        const HRESULT hr = g->QueryInterface (riid, ppv);
        // Drops the creation reference whatever the query gave. On success the caller's reference
        // keeps the graph alive; on failure, including a null ppv, this deletes it.
        g->Release();
        return hr;
    }

    //==============================================================================
    FilterGraph::FilterGraph() : clock (std::make_shared<GraphClock> (0.0))
    {
        // Registers the IGraphBuilder address, the same one QueryInterface answers for
        // IID_IUnknown. fromUnknown relies on the two being equal.
        graphMade (static_cast<IGraphBuilder*> (this));
    }

    FilterGraph::~FilterGraph()
    {
        graphGone (static_cast<IGraphBuilder*> (this));

        // The thread uses members of this object, so it has to end before anything is torn down.
        // It exists only if RenderFile got as far as starting it.
        if (completionThread.joinable())
        {
            {
                // The flag is set under the lock the thread waits with. Otherwise the change could
                // fall between its test of the flag and its going to sleep, the notification would
                // be lost and join would hang.
                std::lock_guard<std::mutex> g (clock->lock);
                quitting = true;
            }
            clock->changed.notify_all();
            completionThread.join();
        }

        // The stream is taken from the renderer before its pin is disconnected, and both happen
        // while the graph still holds the reference that RenderFile got from QueryInterface.
        if (connectedSink != nullptr)
        {
            connectedSink->disconnectStream();
            connectedSink->inputPin().breakConnection();
            connectedSink->Release();
        }
        if (sourceVideoPin != nullptr)
            sourceVideoPin->breakConnection();

        for (auto& e : filters)
        {
            // A filter is told that it has left the graph before the list's reference is dropped,
            // since that release may destroy it.
            e.filter->JoinFilterGraph (nullptr, nullptr);
            e.filter->Release();
        }
    }

    FilterGraph* FilterGraph::fromUnknown (IUnknown* u)
    {
        // The downcast is valid only for the address registered in the constructor, so the pointer
        // is looked up first. An unknown one gives null.
        return isLiveGraph (u) ? static_cast<FilterGraph*> (static_cast<IGraphBuilder*> (u)) : nullptr;
    }

    std::vector<std::string> FilterGraph::filtersAtLastRenderFile()
    {
        std::lock_guard<std::mutex> g (lock);
        return namesAtRenderFile;
    }

    HRESULT FilterGraph::QueryInterface (REFIID riid, void** ppv)
    {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = nullptr;
        if (auto hr = enterQueryInterface (riid); FAILED (hr))
            return hr;

        // COM identity needs the same pointer for each request for IUnknown. The class has several
        // interface bases, so that answer is fixed to the IGraphBuilder one.
        if (riid == IID_IUnknown || riid == IID_IFilterGraph || riid == IID_IGraphBuilder)
            return answer<IGraphBuilder> (this, ppv);
        if (riid == IID_IMediaControl)
            return answer<IMediaControl> (this, ppv);
        if (riid == IID_IMediaPosition)
            return answer<IMediaPosition> (this, ppv);
        if (riid == IID_IMediaEvent || riid == IID_IMediaEventEx)
            return answer<IMediaEventEx> (this, ppv);
        if (riid == IID_IBasicAudio)
            return answer<IBasicAudio> (this, ppv);
        return E_NOINTERFACE;
    }

    ULONG FilterGraph::AddRef()   { return refs.addRef(); }

    ULONG FilterGraph::Release()
    {
        // The count is copied to a local because the member is gone after delete.
        const ULONG left = refs.release();
        if (left == 0)
            delete this;
        return left;
    }

    // Copies the list with a reference added per filter, so that filters can be called without the
    // lock and cannot vanish if RemoveFilter runs meanwhile. The caller must release each entry.
    std::vector<IBaseFilter*> FilterGraph::filterSnapshot()
    {
        std::lock_guard<std::mutex> g (lock);
        std::vector<IBaseFilter*> all;
        for (auto& e : filters)
        {
            e.filter->AddRef();
            all.push_back (e.filter);
        }
        return all;
    }

    //==============================================================================
    HRESULT FilterGraph::AddFilter (IBaseFilter* filter, LPCWSTR name)
    {
        if (auto hr = enterCall ("IFilterGraph::AddFilter"); FAILED (hr))
            return hr;
        return addFilter (filter, name);
    }

    // The work behind AddFilter, without its enterCall step. RenderFile comes here directly, so
    // adding its source filter is not announced as an AddFilter call.
    HRESULT FilterGraph::addFilter (IBaseFilter* filter, LPCWSTR name)
    {
        if (filter == nullptr)
            return E_POINTER;

        std::wstring finalName = name != nullptr ? name : L"";
        HRESULT result = S_OK;
        {
            std::lock_guard<std::mutex> g (lock);
            for (auto& e : filters)
                if (e.filter == filter)
                    return E_INVALIDARG;

            auto taken = [this] (const std::wstring& n)
            {
                return std::any_of (filters.begin(), filters.end(), [&] (const Entry& e) { return e.name == n; });
            };
            // Names in the graph stay unique by adding a number. With "Renderer" already present,
            // a second one becomes "Renderer 0001" and a third "Renderer 0002".
            if (taken (finalName))
            {
                const std::wstring base = finalName;
                for (int i = 1; taken (finalName); ++i)
                {
                    // Sixteen characters are enough for the largest int: a space, ten digits and
                    // the terminator take twelve.
                    wchar_t suffix[16];
                    std::swprintf (suffix, 16, L" %04d", i);
                    finalName = base + suffix;
                }
                // A success code: the filter is still added, and the caller learns that its name
                // was changed.
                result = VFW_S_DUPLICATE_NAME;
            }
        }

        // A filter may refuse to join (for example when it is in another graph already).
        if (auto hr = filter->JoinFilterGraph (this, finalName.c_str()); FAILED (hr))
            return hr;

        // The list takes its own reference only after the filter has agreed to join, so a refusal
        // leaves nothing to undo here.
        filter->AddRef();
        std::lock_guard<std::mutex> g (lock);
        filters.push_back ({ filter, finalName });
        return result;
    }

    HRESULT FilterGraph::RemoveFilter (IBaseFilter* filter)
    {
        if (auto hr = enterCall ("IFilterGraph::RemoveFilter"); FAILED (hr))
            return hr;
        if (filter == nullptr)
            return E_POINTER;

        IStandInVideoSink* sink = nullptr;
        {
            std::lock_guard<std::mutex> g (lock);
            auto i = std::find_if (filters.begin(), filters.end(), [filter] (const Entry& e) { return e.filter == filter; });
            if (i == filters.end())
                return VFW_E_NOT_FOUND;
            // Erasing the entry does not release the filter. The list's reference passes to this
            // call, which keeps the filter usable until the Release at the end.
            filters.erase (i);

            // Finds out whether the departing filter is the connected renderer by comparing its
            // sink interface with the stored one. The stored reference then moves to the local
            // variable, so the disconnection can happen after the lock is released.
            if (connectedSink != nullptr)
            {
                IStandInVideoSink* asSink = nullptr;
                if (SUCCEEDED (filter->QueryInterface (IID_IStandInVideoSink, (void**) &asSink)))
                {
                    if (asSink == connectedSink)
                    {
                        sink = connectedSink;
                        connectedSink = nullptr;
                    }
                    asSink->Release();
                }
            }
        }

        if (sink != nullptr)
        {
            sink->disconnectStream();
            sink->inputPin().breakConnection();
            // Gives back the reference kept since RenderFile; the one obtained for the comparison
            // was released above.
            sink->Release();
        }

        filter->JoinFilterGraph (nullptr, nullptr);
        filter->Release();
        return S_OK;
    }

    HRESULT FilterGraph::EnumFilters (IEnumFilters** out)
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (auto hr = enterCall ("IFilterGraph::EnumFilters"); FAILED (hr))
            return hr;
        auto all = filterSnapshot();
        *out = new FilterEnumerator (all);
        // The snapshot's references are needed only until the enumerator has been built.
        for (auto* f : all)
            f->Release();
        return S_OK;
    }

    HRESULT FilterGraph::FindFilterByName (LPCWSTR name, IBaseFilter** out)
    {
        if (name == nullptr || out == nullptr)
            return E_POINTER;
        *out = nullptr;
        std::lock_guard<std::mutex> g (lock);
        for (auto& e : filters)
        {
            // The match is exact, including case and any added number. Since names are unique, the
            // first hit is the only one.
            if (e.name == name)
            {
                e.filter->AddRef();
                *out = e.filter;
                return S_OK;
            }
        }
        return VFW_E_NOT_FOUND;
    }

    HRESULT FilterGraph::RenderFile (LPCWSTR file, LPCWSTR)
    {
        {
            // The names are recorded before any check, so a call that is refused or fails still
            // updates them. This call's own source filter is not among them.
            std::vector<std::string> names;
            for (auto* f : filterSnapshot())
            {
                names.push_back (nameOf (f));
                f->Release();
            }
            std::lock_guard<std::mutex> g (lock);
            namesAtRenderFile = std::move (names);
        }

        if (auto hr = enterCall ("IGraphBuilder::RenderFile"); FAILED (hr))
            return hr;
        if (file == nullptr)
            return E_POINTER;

        {
            std::lock_guard<std::mutex> g (lock);
            // Nothing here sets media back to null, so the refusal lasts for the graph's life. It
            // also protects completionThread: assigning to a thread that is still joinable would
            // end the program.
            if (media != nullptr)
                return E_UNEXPECTED;   // one movie per graph
        }

        std::shared_ptr<MediaSource> opened;
        if (auto hr = MediaSource::open (toUtf8 (file), opened); FAILED (hr))
            return hr;

        auto* sourceFilter = new FileSourceFilter (opened->hasVideo, opened->hasAudio);
        const HRESULT added = addFilter (sourceFilter, file);
        // From here the filter list keeps the source filter alive, and the pointer is used below
        // on that basis. If adding failed, this release destroys the filter.
        sourceFilter->Release();
        if (FAILED (added))
            return added;

        // The first renderer in the graph whose input is free takes the video stream.
        IStandInVideoSink* sink = nullptr;
        if (opened->hasVideo)
        {
            for (auto* f : filterSnapshot())
            {
                IStandInVideoSink* candidate = nullptr;
                // The null test comes first, so later filters are not queried once a sink is
                // found. The chosen candidate keeps its reference, which becomes the one held in
                // connectedSink; a busy one is released at once.
                if (sink == nullptr && SUCCEEDED (f->QueryInterface (IID_IStandInVideoSink, (void**) &candidate)))
                {
                    if (! candidate->inputPin().isConnected())
                        sink = candidate;
                    else
                        candidate->Release();
                }
                f->Release();
            }
        }

        // The new clock carries the movie's duration. A rate or state set before this call went to
        // the placeholder clock and is not copied over.
        auto newClock = std::make_shared<GraphClock> (opened->duration);
        {
            std::lock_guard<std::mutex> g (lock);
            media = opened;
            clock = newClock;
            source = sourceFilter;
            if (sink != nullptr)
            {
                sourceVideoPin = &sourceFilter->videoPin;
                connectedSink = sink;
            }
        }

        if (sink != nullptr)
        {
            // The pins are connected before the renderer receives the stream. It gets the same
            // clock object as the graph, so seeks and state changes reach it without further
            // calls.
            StandInPin::connect (sourceFilter->videoPin, sink->inputPin());
            sink->connectStream (opened, newClock);
        }

        // Started last, because the thread picks up the clock pointer once and must find the
        // movie's clock, not the placeholder.
        completionThread = std::thread ([this] { watchForCompletion(); });

        // Sound is taken by a renderer that plays nothing; a picture without a renderer is left out.
        return opened->hasVideo && sink == nullptr ? VFW_S_PARTIAL_RENDER : S_OK;
    }

    HRESULT FilterGraph::Abort()                     { return S_OK; }
    HRESULT FilterGraph::ShouldOperationContinue()   { return S_OK; }

    void FilterGraph::watchForCompletion()
    {
        // The thread holds its own share of the clock. The destructor signals through the same
        // object, as the clock is not replaced after the thread starts.
        auto c = clock;
        std::unique_lock<std::mutex> held (c->lock);
        while (c->waitForCompletion (quitting, held))
        {
            // The clock's lock is released while the event is queued, so posting it does not hold
            // up calls that need the clock. It is taken again because the wait expects it held.
            held.unlock();
            queueEvent (EC_COMPLETE, S_OK, 0);
            held.lock();
        }
    }

    //==============================================================================
    void FilterGraph::setAllFilters (GraphClock::State s)
    {
        // The filters' results are ignored, so one that fails to change state does not stop the
        // others or the graph.
        for (auto* f : filterSnapshot())
        {
            if (s == GraphClock::State::running)      f->Run (0);
            else if (s == GraphClock::State::paused)  f->Pause();
            else                                      f->Stop();
            f->Release();
        }
    }

    HRESULT FilterGraph::Run()
    {
        if (auto hr = enterCall ("IMediaControl::Run"); FAILED (hr))
            return hr;
        // Filters change state before the clock does, here and in Pause and Stop, so time starts
        // to move only after they were told to run.
        setAllFilters (GraphClock::State::running);
        std::shared_ptr<GraphClock> c;
        { std::lock_guard<std::mutex> g (lock); c = clock; }
        // The pointer is copied under lock because RenderFile may replace it; the copy keeps the
        // clock alive for the call. Without a movie this acts on the placeholder clock.
        c->setState (GraphClock::State::running);
        return S_OK;
    }

    HRESULT FilterGraph::Pause()
    {
        if (auto hr = enterCall ("IMediaControl::Pause"); FAILED (hr))
            return hr;
        setAllFilters (GraphClock::State::paused);
        std::shared_ptr<GraphClock> c;
        { std::lock_guard<std::mutex> g (lock); c = clock; }
        c->setState (GraphClock::State::paused);
        return S_OK;
    }

    HRESULT FilterGraph::Stop()
    {
        if (auto hr = enterCall ("IMediaControl::Stop"); FAILED (hr))
            return hr;
        setAllFilters (GraphClock::State::stopped);
        std::shared_ptr<GraphClock> c;
        { std::lock_guard<std::mutex> g (lock); c = clock; }
        c->setState (GraphClock::State::stopped);
        return S_OK;
    }

    // The timeout is ignored: the answer comes at once from the clock's state, and the filters are
    // not asked.
    HRESULT FilterGraph::GetState (LONG, OAFilterState* state)
    {
        if (state == nullptr)
            return E_POINTER;
        if (auto hr = enterCall ("IMediaControl::GetState"); FAILED (hr))
            return hr;
        std::shared_ptr<GraphClock> c;
        { std::lock_guard<std::mutex> g (lock); c = clock; }
        switch (c->snapshot().state)
        {
            case GraphClock::State::running: *state = State_Running; break;
            case GraphClock::State::paused:  *state = State_Paused;  break;
            default:                         *state = State_Stopped; break;
        }
        return S_OK;
    }

    HRESULT FilterGraph::StopWhenReady()   { return Stop(); }

    //==============================================================================
    HRESULT FilterGraph::get_Duration (REFTIME* length)
    {
        if (length == nullptr)
            return E_POINTER;
        if (auto hr = enterCall ("IMediaPosition::get_Duration"); FAILED (hr))
            return hr;
        std::lock_guard<std::mutex> g (lock);
        if (media == nullptr)
            return E_NOTIMPL;   // nothing in the graph can seek
        *length = clock->getDuration();
        return S_OK;
    }

    HRESULT FilterGraph::put_CurrentPosition (REFTIME time)
    {
        if (auto hr = enterCall ("IMediaPosition::put_CurrentPosition"); FAILED (hr))
            return hr;
        // NaN and infinity are refused before they can reach the clock. A finite time outside the
        // movie is not refused here but passed to seek as it is.
        if (! std::isfinite (time))
            return E_INVALIDARG;
        std::shared_ptr<GraphClock> c;
        {
            std::lock_guard<std::mutex> g (lock);
            if (media == nullptr)
                return E_NOTIMPL;
            c = clock;
        }
        c->seek (time);
        return S_OK;
    }

    HRESULT FilterGraph::get_CurrentPosition (REFTIME* time)
    {
        if (time == nullptr)
            return E_POINTER;
        if (auto hr = enterCall ("IMediaPosition::get_CurrentPosition"); FAILED (hr))
            return hr;
        std::shared_ptr<GraphClock> c;
        {
            std::lock_guard<std::mutex> g (lock);
            if (media == nullptr)
                return E_NOTIMPL;
            c = clock;
        }
        *time = c->position();
        return S_OK;
    }

    // The stop time is the movie's duration, as put_StopTime is not supported.
    HRESULT FilterGraph::get_StopTime (REFTIME* time)
    {
        if (time == nullptr)
            return E_POINTER;
        std::lock_guard<std::mutex> g (lock);
        if (media == nullptr)
            return E_NOTIMPL;
        *time = clock->getDuration();
        return S_OK;
    }

    HRESULT FilterGraph::put_StopTime (REFTIME)   { return E_NOTIMPL; }

    HRESULT FilterGraph::get_PrerollTime (REFTIME* time)
    {
        if (time == nullptr)
            return E_POINTER;
        *time = 0.0;
        return S_OK;
    }

    // Accepted and dropped, so get_PrerollTime still reports 0 afterwards.
    HRESULT FilterGraph::put_PrerollTime (REFTIME)   { return S_OK; }

    HRESULT FilterGraph::put_Rate (double rate)
    {
        if (auto hr = enterCall ("IMediaPosition::put_Rate"); FAILED (hr))
            return hr;
        // Written as a negation so that NaN is caught too, since comparing it gives false. Thus
        // 0.5 and 2.0 pass, while 0, -1 and infinity are refused.
        if (! (rate > 0.0) || ! std::isfinite (rate))
            return E_INVALIDARG;   // no reverse or frozen playback
        std::shared_ptr<GraphClock> c;
        { std::lock_guard<std::mutex> g (lock); c = clock; }
        c->setRate (rate);
        return S_OK;
    }

    HRESULT FilterGraph::get_Rate (double* rate)
    {
        if (rate == nullptr)
            return E_POINTER;
        std::shared_ptr<GraphClock> c;
        { std::lock_guard<std::mutex> g (lock); c = clock; }
        *rate = c->getRate();
        return S_OK;
    }

    // Answers yes even before a movie is loaded, when put_CurrentPosition still returns E_NOTIMPL.
    HRESULT FilterGraph::CanSeekForward (LONG* can)
    {
        if (can == nullptr)
            return E_POINTER;
        *can = -1;   // OATRUE
        return S_OK;
    }

    HRESULT FilterGraph::CanSeekBackward (LONG* can)   { return CanSeekForward (can); }

    //==============================================================================
    void FilterGraph::queueEvent (LONG code, LONG_PTR param1, LONG_PTR param2)
    {
        HWND window;
        UINT message;
        LONG_PTR instance;
        {
            std::lock_guard<std::mutex> g (eventLock);
            events.push_back ({ code, param1, param2 });
            // The flag silences only the window message. The event is queued in either case and
            // GetEvent still returns it.
            window = (notifyFlags & 1) == 0 ? notifyWindow : nullptr;   // AM_MEDIAEVENT_NONOTIFY
            message = notifyMessage;
            instance = notifyInstance;
        }
        eventArrived.notify_all();

        // Posted after eventLock is released, from values copied under it. The message carries
        // only the instance value; the receiver fetches the event itself with GetEvent.
        if (window != nullptr)
            PostMessageW (window, message, 0, instance);
    }

    HRESULT FilterGraph::GetEventHandle (OAHWND*)   { return E_NOTIMPL; }

    HRESULT FilterGraph::GetEvent (LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout)
    {
        if (code == nullptr || param1 == nullptr || param2 == nullptr)
            return E_POINTER;
        if (auto hr = enterCall ("IMediaEvent::GetEvent"); FAILED (hr))
            return hr;

        std::unique_lock<std::mutex> l (eventLock);
        auto ready = [this] { return ! events.empty(); };
        // A negative timeout waits without limit, and 0 only polls, giving E_ABORT at once on an
        // empty queue. The predicate covers events that came before the call as well as false
        // wake-ups; on a timeout the outputs stay untouched.
        if (msTimeout < 0)
            eventArrived.wait (l, ready);
        else if (! eventArrived.wait_for (l, std::chrono::milliseconds (msTimeout), ready))
            return E_ABORT;

        // Events leave in the order they came, and each is handed out once, so several waiting
        // callers do not share one.
        const auto e = events.front();
        events.pop_front();
        *code = e.code;
        *param1 = e.param1;
        *param2 = e.param2;
        return S_OK;
    }

    HRESULT FilterGraph::WaitForCompletion (LONG, LONG*)   { return E_NOTIMPL; }
    HRESULT FilterGraph::CancelDefaultHandling (LONG)       { return S_OK; }
    HRESULT FilterGraph::RestoreDefaultHandling (LONG)      { return S_OK; }

    HRESULT FilterGraph::FreeEventParams (LONG, LONG_PTR, LONG_PTR)
    {
        // Nothing is freed: the completion event carries S_OK and 0, not allocated data.
        return enterCall ("IMediaEvent::FreeEventParams");
    }

    HRESULT FilterGraph::SetNotifyWindow (OAHWND window, LONG message, LONG_PTR instanceData)
    {
        if (auto hr = enterCall ("IMediaEventEx::SetNotifyWindow"); FAILED (hr))
            return hr;
        std::lock_guard<std::mutex> g (eventLock);
        // The three values change together under eventLock, so queueEvent cannot mix an old window
        // with a new message. A null window turns messages off; events already queued are not
        // announced again.
        notifyWindow = (HWND) window;
        notifyMessage = (UINT) message;
        notifyInstance = instanceData;
        return S_OK;
    }

    HRESULT FilterGraph::SetNotifyFlags (LONG flags)
    {
        if (flags != 0 && flags != 1)
            return E_INVALIDARG;
        std::lock_guard<std::mutex> g (eventLock);
        notifyFlags = flags;
        return S_OK;
    }

    HRESULT FilterGraph::GetNotifyFlags (LONG* flags)
    {
        if (flags == nullptr)
            return E_POINTER;
        std::lock_guard<std::mutex> g (eventLock);
        *flags = notifyFlags;
        return S_OK;
    }

    //==============================================================================
    HRESULT FilterGraph::put_Volume (LONG v)
    {
        if (auto hr = enterCall ("IBasicAudio::put_Volume"); FAILED (hr))
            return hr;
        // The scale is hundredths of a decibel: 0 is full volume, -600 is 6 dB quieter and -10000
        // is silence. Values outside it are refused, not clamped, and the old level stays.
        if (v < -10000 || v > 0)
            return E_INVALIDARG;
        std::lock_guard<std::mutex> g (lock);
        volume = v;   // the sound is not played; the level is kept
        return S_OK;
    }

    HRESULT FilterGraph::get_Volume (LONG* v)
    {
        if (v == nullptr)
            return E_POINTER;
        if (auto hr = enterCall ("IBasicAudio::get_Volume"); FAILED (hr))
            return hr;
        std::lock_guard<std::mutex> g (lock);
        *v = volume;
        return S_OK;
    }

    HRESULT FilterGraph::put_Balance (LONG b)
    {
        // Balance runs to both sides of 0, the centre. Like the volume, it is only stored for
        // get_Balance to return.
        if (b < -10000 || b > 10000)
            return E_INVALIDARG;
        std::lock_guard<std::mutex> g (lock);
        balance = b;
        return S_OK;
    }

    HRESULT FilterGraph::get_Balance (LONG* b)
    {
        if (b == nullptr)
            return E_POINTER;
        std::lock_guard<std::mutex> g (lock);
        *b = balance;
        return S_OK;
    }
}
