// The stand-in filter graph manager: filters added by the caller, a file source made by
// RenderFile over FFmpeg, the timeline, the event queue with its notify window, and the volume.
#pragma once

#include "EnhancedVideoRenderer.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dsi
{
    HRESULT createFilterGraph (REFIID riid, void** ppv);

    // One QueryInterface, AddRef and Release serve all five bases. Each base brings its own
    // IUnknown, so a conversion to IUnknown has to go through one chosen base, and the same one
    // each time, because COM compares IUnknown pointers to tell whether two interfaces belong to
    // one object.
    class FilterGraph final : public IGraphBuilder,
                              public IMediaControl,
                              public IMediaPosition,
                              public IMediaEventEx,
                              public IBasicAudio
    {
    public:
        FilterGraph();
        ~FilterGraph();

        /** The graph behind a pointer from currentGraph(), or null when it is not a live graph. */
        static FilterGraph* fromUnknown (IUnknown*);

        std::vector<std::string> filtersAtLastRenderFile();
        void queueEvent (LONG code, LONG_PTR param1, LONG_PTR param2);

        // IUnknown
        HRESULT STDMETHODCALLTYPE QueryInterface (REFIID riid, void** ppv) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;

        // IFilterGraph, IGraphBuilder
        HRESULT STDMETHODCALLTYPE AddFilter (IBaseFilter* filter, LPCWSTR name) override;
        HRESULT STDMETHODCALLTYPE RemoveFilter (IBaseFilter* filter) override;
        HRESULT STDMETHODCALLTYPE EnumFilters (IEnumFilters** out) override;
        HRESULT STDMETHODCALLTYPE FindFilterByName (LPCWSTR name, IBaseFilter** out) override;
        HRESULT STDMETHODCALLTYPE RenderFile (LPCWSTR file, LPCWSTR playList) override;
        HRESULT STDMETHODCALLTYPE Abort() override;
        HRESULT STDMETHODCALLTYPE ShouldOperationContinue() override;

        // IMediaControl
        HRESULT STDMETHODCALLTYPE Run() override;
        HRESULT STDMETHODCALLTYPE Pause() override;
        HRESULT STDMETHODCALLTYPE Stop() override;
        HRESULT STDMETHODCALLTYPE GetState (LONG msTimeout, OAFilterState* state) override;
        HRESULT STDMETHODCALLTYPE StopWhenReady() override;

        // IMediaPosition
        HRESULT STDMETHODCALLTYPE get_Duration (REFTIME* length) override;
        // In seconds. The clock's seek clamps to the movie, so in a 10 s movie 12 lands on 10 and
        // -1 on 0; it also clears a completion.
        HRESULT STDMETHODCALLTYPE put_CurrentPosition (REFTIME time) override;
        HRESULT STDMETHODCALLTYPE get_CurrentPosition (REFTIME* time) override;
        HRESULT STDMETHODCALLTYPE get_StopTime (REFTIME* time) override;
        HRESULT STDMETHODCALLTYPE put_StopTime (REFTIME time) override;
        HRESULT STDMETHODCALLTYPE get_PrerollTime (REFTIME* time) override;
        HRESULT STDMETHODCALLTYPE put_PrerollTime (REFTIME time) override;
        // GraphClock::setRate fixes the position reached at the old rate before it takes the new
        // one, so the position does not jump: at 4 s, a change from 1 to 2 leads to 6 s one second
        // later.
        HRESULT STDMETHODCALLTYPE put_Rate (double rate) override;
        HRESULT STDMETHODCALLTYPE get_Rate (double* rate) override;
        HRESULT STDMETHODCALLTYPE CanSeekForward (LONG* can) override;
        HRESULT STDMETHODCALLTYPE CanSeekBackward (LONG* can) override;

        // IMediaEvent, IMediaEventEx
        HRESULT STDMETHODCALLTYPE GetEventHandle (OAHWND* handle) override;
        HRESULT STDMETHODCALLTYPE GetEvent (LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) override;
        HRESULT STDMETHODCALLTYPE WaitForCompletion (LONG msTimeout, LONG* code) override;
        HRESULT STDMETHODCALLTYPE CancelDefaultHandling (LONG code) override;
        HRESULT STDMETHODCALLTYPE RestoreDefaultHandling (LONG code) override;
        HRESULT STDMETHODCALLTYPE FreeEventParams (LONG code, LONG_PTR param1, LONG_PTR param2) override;
        HRESULT STDMETHODCALLTYPE SetNotifyWindow (OAHWND window, LONG message, LONG_PTR instanceData) override;
        HRESULT STDMETHODCALLTYPE SetNotifyFlags (LONG flags) override;
        HRESULT STDMETHODCALLTYPE GetNotifyFlags (LONG* flags) override;

        // IBasicAudio
        HRESULT STDMETHODCALLTYPE put_Volume (LONG volume) override;
        HRESULT STDMETHODCALLTYPE get_Volume (LONG* volume) override;
        HRESULT STDMETHODCALLTYPE put_Balance (LONG balance) override;
        HRESULT STDMETHODCALLTYPE get_Balance (LONG* balance) override;

    private:
        // Copying or erasing an entry does not touch the count behind the raw pointer, so code
        // that drops an entry must release its filter once.
        struct Entry
        {
            IBaseFilter* filter;   // holds a reference
            std::wstring name;
        };

        struct Event
        {
            LONG code;
            LONG_PTR param1, param2;
        };

        HRESULT addFilter (IBaseFilter* filter, LPCWSTR name);
        void setAllFilters (GraphClock::State);
        // GraphClock::waitForCompletion sleeps for the time left, (10 - 8) / 2 = 1 s for a 10 s
        // movie at 8 s and rate 2, and wakes early on a change. It returns with the clock's lock
        // still held; calling snapshot, seek or setState before letting go would deadlock, as
        // std::mutex is not recursive.
        void watchForCompletion();
        // The caller releases each pointer. A FilterEnumerator built from the list adds references
        // of its own, so those of the snapshot still have to be given back.
        std::vector<IBaseFilter*> filterSnapshot();   // with references

        std::mutex lock;
        std::vector<Entry> filters;
        std::vector<std::string> namesAtRenderFile;
        std::shared_ptr<MediaSource> media;
        std::shared_ptr<GraphClock> clock;
        IBaseFilter* source = nullptr;             // also in `filters`
        // A pin shares its filter's reference count, so this pointer is good only while the source
        // filter lives.
        StandInPin* sourceVideoPin = nullptr;
        IStandInVideoSink* connectedSink = nullptr; // holds a reference

        std::mutex eventLock;
        std::condition_variable eventArrived;
        std::deque<Event> events;
        HWND notifyWindow = nullptr;
        UINT notifyMessage = 0;
        LONG_PTR notifyInstance = 0;
        LONG notifyFlags = 0;

        // In hundredths of a decibel: 0 is full volume and centred, and a volume of -10000 is
        // silence.
        LONG volume = 0, balance = 0;

        std::thread completionThread;
        // GraphClock::waitForCompletion rereads its quit flag after each wake. Set it under the
        // clock's lock and then notify `changed`: a change made without the lock can fall between
        // the check and the sleep and be missed.
        bool quitting = false;   // guarded by the clock's lock

        RefCount refs;
        LiveObject live;
    };
}
