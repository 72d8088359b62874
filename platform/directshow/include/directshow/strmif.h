/*
    The DirectShow filter graph as the video back-end uses it: filters and pins, the graph
    builder, media control, position, events and audio, with the GUIDs, HRESULTs and event codes
    of DirectShow. Implemented on Linux by glanceway_directshow over FFmpeg.
*/
#pragma once

#include "com.h"

//==============================================================================
// Class and interface ids
GLANCEWAY_GUID (CLSID_FilterGraph,  0xE436EBB3, 0x524F, 0x11CE, 0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
GLANCEWAY_GUID (IID_IPersist,       0x0000010C, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
// These ids differ from one another in Data1 alone, and IsEqualGUID compares all sixteen bytes. A
// slip in that first field would therefore make one interface answer for another without a compile
// error.
GLANCEWAY_GUID (IID_IMediaFilter,   0x56A86899, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
GLANCEWAY_GUID (IID_IBaseFilter,    0x56A86895, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
GLANCEWAY_GUID (IID_IPin,           0x56A86891, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
GLANCEWAY_GUID (IID_IEnumPins,      0x56A86892, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
GLANCEWAY_GUID (IID_IEnumFilters,   0x56A86893, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
GLANCEWAY_GUID (IID_IFilterGraph,   0x56A8689F, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
GLANCEWAY_GUID (IID_IGraphBuilder,  0x56A868A9, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
GLANCEWAY_GUID (IID_IMediaControl,  0x56A868B1, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
GLANCEWAY_GUID (IID_IMediaPosition, 0x56A868B2, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
GLANCEWAY_GUID (IID_IBasicAudio,    0x56A868B3, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
GLANCEWAY_GUID (IID_IMediaEvent,    0x56A868B6, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
GLANCEWAY_GUID (IID_IMediaEventEx,  0x56A868C0, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);

//==============================================================================
// DirectShow results
#define VFW_S_DUPLICATE_NAME       ((HRESULT) 0x0004022DL)
// From here on the values have the top bit set, so FAILED accepts them. VFW_S_DUPLICATE_NAME above
// is positive: SUCCEEDED accepts it although it differs from S_OK, so a caller that tests hr ==
// S_OK would take a renamed filter for a failure.
#define VFW_E_NOT_CONNECTED        ((HRESULT) 0x80040209L)
#define VFW_E_NOT_IN_GRAPH         ((HRESULT) 0x8004020AL)
#define VFW_E_CANNOT_RENDER        ((HRESULT) 0x80040218L)
#define VFW_E_INVALID_FILE_FORMAT  ((HRESULT) 0x8004022FL)
#define VFW_E_NOT_FOUND            ((HRESULT) 0x80040216L)
#define VFW_E_UNKNOWN_FILE_TYPE    ((HRESULT) 0x80040240L)
#define VFW_E_UNSUPPORTED_STREAM   ((HRESULT) 0x80040265L)
#define VFW_E_DUPLICATE_NAME       ((HRESULT) 0x8004028EL)

//==============================================================================
// Event codes (IMediaEvent::GetEvent)
#define EC_COMPLETE       0x01
#define EC_USERABORT      0x02
#define EC_ERRORABORT     0x03
#define EC_REPAINT        0x05
#define EC_DEVICE_LOST    0x1F
#define EC_ERRORABORTEX   0x45

//==============================================================================
typedef enum _PinDirection { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 } PIN_DIRECTION;
// IMediaControl::GetState returns these numbers through an OAFilterState, which is a plain LONG,
// so the values are part of the interface and must not be renumbered.
typedef enum _FilterState  { State_Stopped = 0, State_Paused = 1, State_Running = 2 } FILTER_STATE;

// Both limits count the terminating null, so a name holds at most 127 characters; a longer one has
// to be cut before it is copied into the arrays below.
#define MAX_FILTER_NAME 128
#define MAX_PIN_NAME    128

// Declared ahead because the info structures and the enumerators refer to these interfaces before
// their definitions, and filters, pins and graphs refer to each other in a circle.
class IBaseFilter;
class IFilterGraph;
class IEnumPins;
class IEnumFilters;

// Filled by QueryFilterInfo. The caller owns the reference in pGraph and must release it after
// use, even when it wanted just the name, or the graph stays alive.
typedef struct _FilterInfo
{
    WCHAR         achName[MAX_FILTER_NAME];
    IFilterGraph* pGraph;   // holds a reference when not null
} FILTER_INFO;

// Filled by QueryPinInfo. The pFilter reference belongs to the caller in the same way; forgetting
// to release it keeps the filter alive after the graph has dropped it.
typedef struct _PinInfo
{
    IBaseFilter*  pFilter;  // holds a reference when not null
    PIN_DIRECTION dir;
    WCHAR         achName[MAX_PIN_NAME];
} PIN_INFO;

class IPin : public IUnknown
{
public:
    /** The pin this one is connected to (with a reference), or VFW_E_NOT_CONNECTED. */
    virtual HRESULT STDMETHODCALLTYPE ConnectedTo (IPin** pPin) = 0;
    virtual HRESULT STDMETHODCALLTYPE Disconnect() = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryPinInfo (PIN_INFO* pInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryDirection (PIN_DIRECTION* pPinDir) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryId (LPWSTR* Id) = 0;

protected:
    // Protected and not virtual, as in the other interfaces: deleting through an interface pointer
    // does not compile, and no destructor slots are added to the method table, whose order has to
    // stay that of Windows.
    ~IPin() = default;
};

// A cursor over the pins of a filter. Next moves it forward, Reset takes it back to the first pin,
// and Clone makes a second cursor at the same position.
class IEnumPins : public IUnknown
{
public:
    // Follows the COM enumerator contract: up to cPins pointers are stored, each with a reference
    // the caller releases, and S_FALSE means fewer were left than asked for. Asking for 2 pins of
    // a filter that has one gives 1 pin and S_FALSE, so a loop must test for S_OK and not with
    // SUCCEEDED.
    virtual HRESULT STDMETHODCALLTYPE Next (ULONG cPins, IPin** ppPins, ULONG* pcFetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip (ULONG cPins) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone (IEnumPins** ppEnum) = 0;

protected:
    ~IEnumPins() = default;
};

class IEnumFilters : public IUnknown
{
public:
    // Same contract as IEnumPins::Next: each filter handed out carries a reference, and S_FALSE
    // marks the end.
    virtual HRESULT STDMETHODCALLTYPE Next (ULONG cFilters, IBaseFilter** ppFilter, ULONG* pcFetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip (ULONG cFilters) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone (IEnumFilters** ppEnum) = 0;

protected:
    ~IEnumFilters() = default;
};

class IPersist : public IUnknown
{
public:
    virtual HRESULT STDMETHODCALLTYPE GetClassID (CLSID* pClassID) = 0;

protected:
    ~IPersist() = default;
};

// The state calls of a single filter. Applications normally change state through IMediaControl,
// which acts on the whole graph and so keeps its filters in step.
class IMediaFilter : public IPersist
{
public:
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
    // REFERENCE_TIME counts units of 100 ns, so one second is 10,000,000. IMediaPosition uses
    // seconds in a double instead; mixing the two compiles without complaint, since the types
    // convert implicitly.
    virtual HRESULT STDMETHODCALLTYPE Run (REFERENCE_TIME tStart) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetState (DWORD dwMilliSecsTimeout, FILTER_STATE* State) = 0;

protected:
    ~IMediaFilter() = default;
};

// The chain IUnknown, IPersist, IMediaFilter, IBaseFilter is single inheritance, so one method
// table serves all four and a filter can answer a query for any of them with its IBaseFilter
// pointer.
class IBaseFilter : public IMediaFilter
{
public:
    virtual HRESULT STDMETHODCALLTYPE EnumPins (IEnumPins** ppEnum) = 0;
    // The pin found is returned with a reference; an unknown id gives VFW_E_NOT_FOUND.
    virtual HRESULT STDMETHODCALLTYPE FindPin (LPCWSTR Id, IPin** ppPin) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryFilterInfo (FILTER_INFO* pInfo) = 0;
    /** Called by the graph on AddFilter (graph and name) and RemoveFilter (nulls). The filter
        does not hold a reference to the graph. */
    virtual HRESULT STDMETHODCALLTYPE JoinFilterGraph (IFilterGraph* pGraph, LPCWSTR pName) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryVendorInfo (LPWSTR* pVendorInfo) = 0;

protected:
    ~IBaseFilter() = default;
};

class IFilterGraph : public IUnknown
{
public:
    // The graph keeps a reference to the filter and tells it so through JoinFilterGraph. As the
    // filter holds none in return, there is no reference cycle that would keep both alive.
    virtual HRESULT STDMETHODCALLTYPE AddFilter (IBaseFilter* pFilter, LPCWSTR pName) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFilter (IBaseFilter* pFilter) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumFilters (IEnumFilters** ppEnum) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFilterByName (LPCWSTR pName, IBaseFilter** ppFilter) = 0;

protected:
    ~IFilterGraph() = default;
};

class IGraphBuilder : public IFilterGraph
{
public:
    /** Opens the file and connects its streams to renderers; fails on what cannot be played. */
    virtual HRESULT STDMETHODCALLTYPE RenderFile (LPCWSTR lpcwstrFile, LPCWSTR lpcwstrPlayList) = 0;
    virtual HRESULT STDMETHODCALLTYPE Abort() = 0;
    virtual HRESULT STDMETHODCALLTYPE ShouldOperationContinue() = 0;

protected:
    ~IGraphBuilder() = default;
};

class IMediaControl : public IUnknown
{
public:
    virtual HRESULT STDMETHODCALLTYPE Run() = 0;
    virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    // The number stored is a FILTER_STATE, for example 2 for State_Running. The timeout is signed
    // here but a DWORD in IMediaFilter::GetState.
    virtual HRESULT STDMETHODCALLTYPE GetState (LONG msTimeout, OAFilterState* pfs) = 0;
    virtual HRESULT STDMETHODCALLTYPE StopWhenReady() = 0;

protected:
    ~IMediaControl() = default;
};

// Times are seconds in a double: 1.5 here is the same moment as 15,000,000 in REFERENCE_TIME.
class IMediaPosition : public IUnknown
{
public:
    virtual HRESULT STDMETHODCALLTYPE get_Duration (REFTIME* plength) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CurrentPosition (REFTIME llTime) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentPosition (REFTIME* pllTime) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_StopTime (REFTIME* pllTime) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_StopTime (REFTIME llTime) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PrerollTime (REFTIME* pllTime) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_PrerollTime (REFTIME llTime) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Rate (double dRate) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Rate (double* pdRate) = 0;
    virtual HRESULT STDMETHODCALLTYPE CanSeekForward (LONG* pCanSeekForward) = 0;
    virtual HRESULT STDMETHODCALLTYPE CanSeekBackward (LONG* pCanSeekBackward) = 0;

protected:
    ~IMediaPosition() = default;
};

class IMediaEvent : public IUnknown
{
public:
    virtual HRESULT STDMETHODCALLTYPE GetEventHandle (OAHWND* hEvent) = 0;
    /** The next queued event; E_ABORT when none arrives within msTimeout. */
    virtual HRESULT STDMETHODCALLTYPE GetEvent (LONG* lEventCode, LONG_PTR* lParam1, LONG_PTR* lParam2, LONG msTimeout) = 0;
    virtual HRESULT STDMETHODCALLTYPE WaitForCompletion (LONG msTimeout, LONG* pEvCode) = 0;
    virtual HRESULT STDMETHODCALLTYPE CancelDefaultHandling (LONG lEvCode) = 0;
    virtual HRESULT STDMETHODCALLTYPE RestoreDefaultHandling (LONG lEvCode) = 0;
    // To be called once for each event taken with GetEvent, with the same code and both
    // parameters, because some events carry strings or other resources in them.
    virtual HRESULT STDMETHODCALLTYPE FreeEventParams (LONG lEvCode, LONG_PTR lParam1, LONG_PTR lParam2) = 0;

protected:
    ~IMediaEvent() = default;
};

class IMediaEventEx : public IMediaEvent
{
public:
    /** Every queued event posts lMsg (wParam 0, lParam lInstanceData) to hwnd, from whatever
        thread queued it; a null window stops the posting. */
    virtual HRESULT STDMETHODCALLTYPE SetNotifyWindow (OAHWND hwnd, LONG lMsg, LONG_PTR lInstanceData) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetNotifyFlags (LONG lNoNotifyFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNotifyFlags (LONG* lplNoNotifyFlags) = 0;

protected:
    ~IMediaEventEx() = default;
};

class IBasicAudio : public IUnknown
{
public:
    /** Volume in 1/100 dB, -10000 (silence) to 0 (full). */
    virtual HRESULT STDMETHODCALLTYPE put_Volume (LONG lVolume) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Volume (LONG* plVolume) = 0;
    // Balance uses the scale of the volume, with 0 as the centre and the sign choosing which
    // channel is attenuated.
    virtual HRESULT STDMETHODCALLTYPE put_Balance (LONG lBalance) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Balance (LONG* plBalance) = 0;

protected:
    ~IBasicAudio() = default;
};
