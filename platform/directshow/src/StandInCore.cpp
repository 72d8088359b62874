// COM initialisation, the class registry, CoCreateInstance and the stand-in's test controls.

#include "StandInCore.h"
#include "FilterGraph.h"
#include "EnhancedVideoRenderer.h"

#include <text/Utf8.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace
{
    // A switch set on one call point: the first passCount calls go through, the next failCount
    // calls answer result, and later calls pass again although the entry stays in the map. With
    // passCount 2 and failCount 1, calls one and two pass, the third fails and the fourth passes.
    struct Fault
    {
        HRESULT result;
        int passCount;
        int failCount;   // -1: forever
    };

    // State shared by the call points, the graph registry and the test controls, all guarded by
    // the one lock. The mutex is not recursive, so no function that holds it may call another that
    // takes it.
    struct Controls
    {
        std::mutex lock;
        std::map<std::string, Fault> faults;
        std::vector<std::string> log;
        std::map<std::string, int> counts;
        // Plain pointers without a reference: graphMade adds them and graphGone must take them out
        // again.
        std::vector<IUnknown*> graphs;   // live graphs, oldest first
    };

    Controls& controls()
    {
        static Controls* c = new Controls();   // never destroyed: objects may die during exit
        return *c;
    }

    // Atomic and outside the controls' lock, so objects can be made and destroyed on any thread
    // without taking it.
    std::atomic<int> liveObjects { 0 };

    // Counted per thread: CoInitialize on one thread does not let another thread create objects.
    thread_local int comInitCount = 0;

    //==============================================================================
    // A class factory for a built-in class: static lifetime, reference counting is a no-op.
    class BuiltInClassFactory final : public IClassFactory
    {
    public:
        using Creator = HRESULT (*) (REFIID, void**);
        explicit BuiltInClassFactory (Creator c) : creator (c) {}

        HRESULT STDMETHODCALLTYPE QueryInterface (REFIID riid, void** ppv) override
        {
            if (ppv == nullptr)
                return E_POINTER;
            *ppv = nullptr;
            if (riid == IID_IUnknown || riid == IID_IClassFactory)
            {
                *ppv = static_cast<IClassFactory*> (this);
                return S_OK;
            }
            return E_NOINTERFACE;
        }
        // The factories are function statics, so nothing is counted; the fixed answers keep
        // Release from ever reporting zero.
        ULONG STDMETHODCALLTYPE AddRef() override  { return 2; }
        ULONG STDMETHODCALLTYPE Release() override { return 1; }

        HRESULT STDMETHODCALLTYPE CreateInstance (IUnknown* outer, REFIID riid, void** ppv) override
        {
            if (ppv == nullptr)
                return E_POINTER;
            *ppv = nullptr;
            if (outer != nullptr)
                return CLASS_E_NOAGGREGATION;
            return creator (riid, ppv);
        }
        HRESULT STDMETHODCALLTYPE LockServer (BOOL) override { return S_OK; }

    private:
        Creator creator;
    };

    // Builds both factories on the first call and lends a pointer the caller must not delete. An
    // unknown class id gives null, which CoCreateInstance turns into REGDB_E_CLASSNOTREG.
    IClassFactory* findClass (REFCLSID clsid)
    {
        static BuiltInClassFactory filterGraphFactory (&dsi::createFilterGraph);
        static BuiltInClassFactory evrFactory (&dsi::createEnhancedVideoRenderer);

        if (clsid == CLSID_FilterGraph)             return &filterGraphFactory;
        if (clsid == CLSID_EnhancedVideoRenderer)   return &evrFactory;
        return nullptr;
    }
}

//==============================================================================
namespace dsi
{
    // The call is logged and counted before the fault is looked up, so calls that are made to fail
    // show up in callLog and callCount too.
    HRESULT enterCall (const std::string& point)
    {
        auto& c = controls();
        std::lock_guard<std::mutex> g (c.lock);

        // Drops the older half of the log but leaves counts alone, so callCount can exceed the
        // number of matching entries in callLog.
        if (c.log.size() >= 200000)   // a long interactive run must not grow without bound
            c.log.erase (c.log.begin(), c.log.begin() + 100000);
        c.log.push_back (point);
        ++c.counts[point];

        auto f = c.faults.find (point);
        if (f == c.faults.end())
            return S_OK;

        auto& fault = f->second;
        if (fault.passCount > 0)
        {
            --fault.passCount;
            return S_OK;
        }
        // The fault is used up; its entry stays but has no further effect.
        if (fault.failCount == 0)
            return S_OK;
        // A negative count is never decremented, which keeps the fault active until it is replaced
        // or cleared.
        if (fault.failCount > 0)
            --fault.failCount;
        return fault.result;
    }

    // The explicit std::string selects the other overload; passing the pointer on would make this
    // function call itself.
    HRESULT enterCall (const char* point)     { return enterCall (std::string (point)); }

    HRESULT enterQueryInterface (REFIID riid) { return enterCall ("QueryInterface:" + guidName (riid)); }

    // These names become part of call points, so a fault on creating a graph is set under
    // "CoCreateInstance:FilterGraph".
    std::string guidName (REFGUID g)
    {
        struct Known { const GUID* guid; const char* name; };
        static const Known known[] = {
            { &IID_IUnknown, "IUnknown" }, { &IID_IClassFactory, "IClassFactory" },
            { &IID_IPersist, "IPersist" }, { &IID_IMediaFilter, "IMediaFilter" },
            { &IID_IBaseFilter, "IBaseFilter" }, { &IID_IPin, "IPin" }, { &IID_IEnumPins, "IEnumPins" },
            { &IID_IEnumFilters, "IEnumFilters" }, { &IID_IFilterGraph, "IFilterGraph" },
            { &IID_IGraphBuilder, "IGraphBuilder" }, { &IID_IMediaControl, "IMediaControl" },
            { &IID_IMediaPosition, "IMediaPosition" }, { &IID_IBasicAudio, "IBasicAudio" },
            { &IID_IMediaEvent, "IMediaEvent" }, { &IID_IMediaEventEx, "IMediaEventEx" },
            { &IID_IMFGetService, "IMFGetService" }, { &IID_IMFVideoDisplayControl, "IMFVideoDisplayControl" },
            { &CLSID_FilterGraph, "FilterGraph" }, { &CLSID_EnhancedVideoRenderer, "EnhancedVideoRenderer" },
            { &MR_VIDEO_RENDER_SERVICE, "MR_VIDEO_RENDER_SERVICE" },
        };

        for (auto& k : known)
            if (*k.guid == g)
                return k.name;

        // The registry form takes 38 characters with its braces, plus the terminating zero.
        char text[40];
        std::snprintf (text, sizeof (text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                       (unsigned) g.Data1, (unsigned) g.Data2, (unsigned) g.Data3,
                       g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                       g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
        return text;
    }

    std::string toUtf8 (const wchar_t* text)
    {
        return Utf8::fromTerminated (text);
    }

    // Turns each sequence into one wchar_t without surrogate pairs. The bytes E2 82 AC give 0x2000
    // | 0x80 | 0x2C = 0x20AC. A stray continuation byte or a sequence cut off by the end of the
    // text becomes U+FFFD and advances by one byte, so the loop always ends.
    std::wstring fromUtf8 (const std::string& text)
    {
        std::wstring out;
        for (size_t i = 0; i < text.size();)
        {
            auto b = (unsigned char) text[i];
            uint32_t c = 0xFFFD;
            size_t n = 1;
            if (b < 0x80)                                    c = b;
            else if ((b & 0xE0) == 0xC0 && i + 1 < text.size()) { c = ((b & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu); n = 2; }
            else if ((b & 0xF0) == 0xE0 && i + 2 < text.size()) { c = ((b & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3Fu); n = 3; }
            else if ((b & 0xF8) == 0xF0 && i + 3 < text.size()) { c = ((b & 0x07u) << 18) | ((text[i + 1] & 0x3Fu) << 12)
                                                                       | ((text[i + 2] & 0x3Fu) << 6) | (text[i + 3] & 0x3Fu); n = 4; }
            out += (wchar_t) c;
            i += n;
        }
        return out;
    }

    // Cuts the name to fit and always terminates it: with capacity 4, "Video" becomes "Vid". The
    // capacity must be at least 1, because capacity - 1 would wrap around at 0.
    void copyName (WCHAR* destination, size_t capacity, const std::wstring& name)
    {
        const size_t n = std::min (capacity - 1, name.size());
        std::copy (name.begin(), name.begin() + (std::ptrdiff_t) n, destination);
        destination[n] = 0;
    }

    LiveObject::LiveObject() noexcept   { ++liveObjects; }
    LiveObject::~LiveObject()           { --liveObjects; }

    void graphMade (IUnknown* graph)
    {
        auto& c = controls();
        std::lock_guard<std::mutex> g (c.lock);
        c.graphs.push_back (graph);
    }

    // Only compares addresses and never dereferences the argument, so a pointer to a graph that is
    // already gone may be passed.
    bool isLiveGraph (IUnknown* graph)
    {
        auto& c = controls();
        std::lock_guard<std::mutex> g (c.lock);
        return graph != nullptr && std::find (c.graphs.begin(), c.graphs.end(), graph) != c.graphs.end();
    }

    void graphGone (IUnknown* graph)
    {
        auto& c = controls();
        std::lock_guard<std::mutex> g (c.lock);
        c.graphs.erase (std::remove (c.graphs.begin(), c.graphs.end(), graph), c.graphs.end());
    }
}

//==============================================================================
STDAPI CoInitialize (LPVOID)
{
    // An injected failure leaves the count unchanged, so a failed call needs no matching
    // CoUninitialize.
    if (auto hr = dsi::enterCall ("CoInitialize"); FAILED (hr))
        return hr;
    // Nested calls answer S_FALSE, which is still a success and must be balanced as well.
    return comInitCount++ == 0 ? S_OK : S_FALSE;
}

extern "C" GLANCEWAY_DSHOW_API void CoUninitialize (void)
{
    dsi::enterCall ("CoUninitialize");
    // Surplus calls leave the count at zero instead of driving it negative, which would make a
    // later CoInitialize answer S_FALSE.
    if (comInitCount > 0)
        --comInitCount;
}

STDAPI CoCreateInstance (REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;

    // Comes after the null check, so a call without ppv is not logged, and before the other
    // checks, so an injected fault wins over CO_E_NOTINITIALIZED.
    if (auto hr = dsi::enterCall ("CoCreateInstance:" + dsi::guidName (rclsid)); FAILED (hr))
        return hr;
    if (comInitCount == 0)
        return CO_E_NOTINITIALIZED;
    if ((dwClsContext & CLSCTX_INPROC_SERVER) == 0)
        return REGDB_E_CLASSNOTREG;

    auto* factory = findClass (rclsid);
    if (factory == nullptr)
        return REGDB_E_CLASSNOTREG;

    return factory->CreateInstance (pUnkOuter, riid, ppv);
}

//==============================================================================
namespace DirectShowStandIn
{
    // Replaces any fault already set on the point, which restarts both of its counts.
    void setFault (const std::string& point, HRESULT result, int passCount, int failCount)
    {
        auto& c = controls();
        std::lock_guard<std::mutex> g (c.lock);
        c.faults[point] = { result, passCount, failCount };
    }

    void clearFaults()
    {
        auto& c = controls();
        std::lock_guard<std::mutex> g (c.lock);
        c.faults.clear();
    }

    std::vector<std::string> callLog()
    {
        auto& c = controls();
        std::lock_guard<std::mutex> g (c.lock);
        return c.log;
    }

    // Faults survive this, along with whatever is left of their pass and fail counts.
    void clearCallLog()
    {
        auto& c = controls();
        std::lock_guard<std::mutex> g (c.lock);
        c.log.clear();
        c.counts.clear();
    }

    int callCount (const std::string& point)
    {
        auto& c = controls();
        std::lock_guard<std::mutex> g (c.lock);
        // Uses find because operator[] would add an entry for a point that was never called.
        auto i = c.counts.find (point);
        return i == c.counts.end() ? 0 : i->second;
    }

    int liveObjectCount()   { return liveObjects.load(); }

    // Answers the newest graph still alive, without adding a reference; when that one goes, the
    // one made before it becomes current.
    IUnknown* currentGraph()
    {
        auto& c = controls();
        std::lock_guard<std::mutex> g (c.lock);
        return c.graphs.empty() ? nullptr : c.graphs.back();
    }

    std::vector<std::string> filtersAtLastRenderFile (IUnknown* graph)
    {
        // A pointer that fromUnknown answers with null gives an empty list, the same as a graph
        // with no filters recorded.
        auto* g = dsi::FilterGraph::fromUnknown (graph);
        return g != nullptr ? g->filtersAtLastRenderFile() : std::vector<std::string>();
    }

    HRESULT queueEvent (IUnknown* graph, LONG code, LONG_PTR param1, LONG_PTR param2)
    {
        auto* g = dsi::FilterGraph::fromUnknown (graph);
        if (g == nullptr)
            return E_INVALIDARG;
        g->queueEvent (code, param1, param2);
        return S_OK;
    }

    Presentation presentation (HWND window)
    {
        return dsi::presentationOf (window);
    }

    int rendererWakeCount()   { return dsi::rendererWakeCount(); }
}
