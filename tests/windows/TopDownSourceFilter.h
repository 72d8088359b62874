#pragma once

// The tests' top-down movie source filter (TopDownMovieSource.h): the file's movie, the filter's
// state, its connection downstream and the positions of the stream, which its pin seeks.
#include "TopDownComSupport.h"
#include "TopDownFrameStream.h"
#include "TopDownMovie.h"
#include "TopDownOutputPin.h"

#include <memory>
#include <mutex>
#include <string>

namespace TopDownMovieSource
{
    // {BF47206C-0588-43F5-AC48-5403E8FFE38E}
    inline const CLSID sourceClassId = { 0xbf47206c, 0x0588, 0x43f5, { 0xac, 0x48, 0x54, 0x03, 0xe8, 0xff, 0xe3, 0x8e } };

    class SourceFilter final : public IBaseFilter, public IFileSourceFilter
    {
    public:
        SourceFilter() = default;
        ~SourceFilter();

        STDMETHODIMP QueryInterface (REFIID iid, void** out) override;
        STDMETHODIMP_(ULONG) AddRef() override    { return refs.add(); }
        STDMETHODIMP_(ULONG) Release() override   { return refs.drop (this); }

        // IPersist, IMediaFilter
        STDMETHODIMP GetClassID (CLSID* id) override;
        STDMETHODIMP Stop() override;
        STDMETHODIMP Pause() override                 { return changeState (State_Paused); }
        STDMETHODIMP Run (REFERENCE_TIME) override    { return changeState (State_Running); }
        STDMETHODIMP GetState (DWORD, FILTER_STATE* s) override   { return copyLocked (s, state); }
        STDMETHODIMP SetSyncSource (IReferenceClock* c) override;
        STDMETHODIMP GetSyncSource (IReferenceClock** c) override;

        // IBaseFilter
        STDMETHODIMP EnumPins (IEnumPins** pins) override;
        STDMETHODIMP FindPin (LPCWSTR id, IPin** found) override;
        STDMETHODIMP QueryFilterInfo (FILTER_INFO* info) override;
        STDMETHODIMP JoinFilterGraph (IFilterGraph* g, LPCWSTR n) override;
        STDMETHODIMP QueryVendorInfo (LPWSTR*) override   { return E_NOTIMPL; }

        // IFileSourceFilter
        STDMETHODIMP Load (LPCOLESTR path, const AM_MEDIA_TYPE*) override;
        STDMETHODIMP GetCurFile (LPOLESTR* path, AM_MEDIA_TYPE* mt) override;

        //==============================================================================
        // What the pin asks of its filter.
        HRESULT connect (IPin* receiver, const AM_MEDIA_TYPE* proposed);
        HRESULT disconnect();
        HRESULT connectedTo (IPin** out);
        HRESULT connectionMediaType (AM_MEDIA_TYPE* mt);
        HRESULT pinInfo (PIN_INFO* info);
        HRESULT queryAccept (const AM_MEDIA_TYPE* mt);
        HRESULT enumMediaTypes (IEnumMediaTypes** types);
        HRESULT getDuration (LONGLONG* duration);
        HRESULT getStopPosition (LONGLONG* stop)         { return copyLocked (stop, stopPosition); }
        HRESULT getCurrentPosition (LONGLONG* current)   { return copyLocked (current, position); }
        /** A new segment: while the stream runs, downstream is flushed and the frames are
            delivered again from the new position. */
        HRESULT setPositions (LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags);
        HRESULT setRate (double r);
        HRESULT getRate (double* r)   { return copyLocked (r, rate); }

        /** The video display control of the renderer this filter's pin feeds, or null. */
        QKComPtr<IMFVideoDisplayControl> rendererDisplayControl();

        OutputPin pin { *this };

    private:
        /** Hands a field, read under the lock, to the caller. */
        template <class Value>
        HRESULT copyLocked (Value* out, const Value& field)
        {
            if (out == nullptr)
                return E_POINTER;
            const std::lock_guard<std::mutex> hold (lock);
            *out = field;
            return S_OK;
        }

        std::shared_ptr<const Movie> loadedMovie() const;
        HRESULT changeState (FILTER_STATE newState);
        /** Starts the stream from the current positions over the current connection; the caller
            holds streamingLock. */
        void startStreaming();

        ReferenceCount refs;

        // Starting and stopping the stream, one caller at a time; taken before `lock`, never by
        // the streaming thread, which holds references of its own to what it uses.
        std::mutex streamingLock;
        FrameStream stream;

        // Guards every field below.
        mutable std::mutex lock;
        FILTER_STATE state = State_Stopped;
        IFilterGraph* graph = nullptr;   // not counted, as a filter keeps its graph (see JoinFilterGraph)
        std::wstring name;
        QKComPtr<IReferenceClock> clock;

        std::wstring fileName;
        std::shared_ptr<const Movie> movie;   // set once by Load
        LONGLONG position = 0, stopPosition = 0;
        double rate = 1.0;

        QKComPtr<IPin> peer;
        QKComPtr<IMemInputPin> peerInput;
        QKComPtr<IMemAllocator> frameAllocator;
    };
}
