/*
 * Answers the pin calls whose result is fixed and leaves the others to the filter. Media time is
 * the only time format, so the questions about formats lead back to IsFormatSupported or
 * GetTimeFormat, and a conversion is a plain copy. The pin's one data member is a reference to its
 * filter, so it needs no lock of its own but must not outlive that filter.
 */
#pragma once

// The output pin of the tests' top-down movie source filter (TopDownMovieSource.h), which also
// seeks the stream. It keeps no state of its own: the filter holds the connection and positions.
#include "TopDownComSupport.h"

#include <cstring>

namespace TopDownMovieSource
{
    class SourceFilter;

    // QueryId hands this text out and the filter's FindPin compares with it, so an id obtained
    // from the pin finds the pin again.
    inline const wchar_t* const pinName = L"Output";

    /** The filter's one output pin, which also seeks the stream. Counted with its filter, which it forwards its connection and seeking to. */
    class OutputPin final : public IPin, public IMediaSeeking
    {
    public:
        // Does not count the filter: the filter contains the pin, and a counted reference back
        // would keep its count from ever reaching zero.
        explicit OutputPin (SourceFilter& f) : filter (f) {}

        STDMETHODIMP QueryInterface (REFIID iid, void** out) override
        {
            // Both base interfaces derive from IUnknown, so a cast has to choose one. IUnknown is
            // answered through IPin each time, since COM compares that pointer to tell whether two
            // interfaces belong to one object.
            return answer (out, iid == IID_IUnknown || iid == IID_IPin ? static_cast<IPin*> (this)
                              : iid == IID_IMediaSeeking ? static_cast<IMediaSeeking*> (this)
                              : static_cast<IUnknown*> (nullptr));
        }

        STDMETHODIMP_(ULONG) AddRef() override;
        STDMETHODIMP_(ULONG) Release() override;

        // IPin
        STDMETHODIMP Connect (IPin* receiver, const AM_MEDIA_TYPE* mt) override;
        // Connections are made from this side through Connect; only an input pin receives them.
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
            // One character more for the terminator: "Output" takes 14 bytes. The caller frees the
            // copy with CoTaskMemFree.
            const size_t bytes = (wcslen (pinName) + 1) * sizeof (wchar_t);
            *id = (LPWSTR) CoTaskMemAlloc (bytes);
            std::memcpy (*id, pinName, bytes);
            return S_OK;
        }
        STDMETHODIMP QueryAccept (const AM_MEDIA_TYPE* mt) override;
        STDMETHODIMP EnumMediaTypes (IEnumMediaTypes** types) override;
        STDMETHODIMP QueryInternalConnections (IPin**, ULONG*) override   { return E_NOTIMPL; }
        // This call and the three after it travel downstream with the data, into input pins, so
        // none is expected at an output pin.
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
        // The caller passes in the bits it asks about and gets back those that are supported.
        STDMETHODIMP CheckCapabilities (DWORD* caps) override
        {
            if (caps == nullptr)
                return E_POINTER;
            const DWORD asked = *caps;
            *caps &= capabilities;
            // Absolute seeking plus an unsupported bit gives S_FALSE and leaves the absolute bit;
            // an unsupported bit alone gives E_FAIL. Asking for nothing gives S_OK, since nothing
            // was taken away.
            return *caps == asked ? S_OK : (*caps != 0 ? S_FALSE : E_FAIL);
        }
        // Another format gives S_FALSE, which SUCCEEDED lets through, so callers have to compare
        // with S_OK as SetTimeFormat does.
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
        // A null format ends up as E_INVALIDARG here, not as the E_POINTER of IsFormatSupported.
        STDMETHODIMP SetTimeFormat (const GUID* format) override      { return IsFormatSupported (format) == S_OK ? S_OK : E_INVALIDARG; }
        STDMETHODIMP GetDuration (LONGLONG* duration) override;
        STDMETHODIMP GetStopPosition (LONGLONG* stop) override;
        STDMETHODIMP GetCurrentPosition (LONGLONG* current) override;
        STDMETHODIMP ConvertTimeFormat (LONGLONG* target, const GUID* targetFormat, LONGLONG source, const GUID* sourceFormat) override
        {
            if (target == nullptr)
                return E_POINTER;
            // A null format stands for the current one, which is media time. With both formats
            // null, 5000000 (half a second) comes back as 5000000.
            if ((targetFormat != nullptr && *targetFormat != TIME_FORMAT_MEDIA_TIME)
                 || (sourceFormat != nullptr && *sourceFormat != TIME_FORMAT_MEDIA_TIME))
                return E_INVALIDARG;
            *target = source;
            return S_OK;
        }
        STDMETHODIMP SetPositions (LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
        STDMETHODIMP GetPositions (LONGLONG* current, LONGLONG* stop) override
        {
            const HRESULT hr = GetCurrentPosition (current);
            // The stop position is asked for only once the current one was delivered, so the first
            // failure is the one reported.
            return FAILED (hr) ? hr : GetStopPosition (stop);
        }
        STDMETHODIMP GetAvailable (LONGLONG* earliest, LONGLONG* latest) override
        {
            // Either pointer may be null. The whole movie is in memory once loaded, so the range
            // runs from 0 to its duration; before a movie is loaded getDuration gives 0.
            if (earliest != nullptr)
                *earliest = 0;
            return latest != nullptr ? GetDuration (latest) : S_OK;
        }
        STDMETHODIMP SetRate (double rate) override;
        STDMETHODIMP GetRate (double* rate) override;
        STDMETHODIMP GetPreroll (LONGLONG* preroll) override
        {
            // There is no preroll because the stream leaves out frames before the position instead
            // of sending them ahead.
            if (preroll == nullptr)
                return E_POINTER;
            *preroll = 0;
            return S_OK;
        }

    private:
        SourceFilter& filter;
    };
}
