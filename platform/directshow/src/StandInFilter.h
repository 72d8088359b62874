// What the stand-in's filters answer alike: their class id, the state the graph sets on them and
// the graph and name they joined it under.
#pragma once

#include "StandInCore.h"

#include <string>

namespace dsi
{
    /** Base of the stand-in's filters (the file source and the video renderer). The derived filter
        owns its pins and its reference count and answers QueryInterface, EnumPins and FindPin.
        The graph pointer holds no reference: the graph holds its filters, not the other way round. */
    class StandInFilter : public IBaseFilter
    {
    public:
        explicit StandInFilter (const CLSID& id) : classId (id) {}

        /** The interfaces every filter answers as its IBaseFilter; each filter's QueryInterface
            asks this after its own call point. */
        static bool isFilterInterface (REFIID riid)
        {
            return riid == IID_IUnknown || riid == IID_IPersist || riid == IID_IMediaFilter || riid == IID_IBaseFilter;
        }

        // IPersist
        HRESULT STDMETHODCALLTYPE GetClassID (CLSID* id) override
        {
            if (id == nullptr)
                return E_POINTER;
            *id = classId;
            return S_OK;
        }

        // IMediaFilter: the stand-in's filters do no work of their own between states, the graph's
        // clock and the renderer's presenter do; the filter only remembers what it was told.
        HRESULT STDMETHODCALLTYPE Stop() override                  { state = State_Stopped; return S_OK; }
        HRESULT STDMETHODCALLTYPE Pause() override                 { state = State_Paused;  return S_OK; }
        HRESULT STDMETHODCALLTYPE Run (REFERENCE_TIME) override    { state = State_Running; return S_OK; }
        HRESULT STDMETHODCALLTYPE GetState (DWORD, FILTER_STATE* s) override
        {
            if (s == nullptr)
                return E_POINTER;
            *s = state;
            return S_OK;
        }

        // IBaseFilter, the part about the graph
        HRESULT STDMETHODCALLTYPE QueryFilterInfo (FILTER_INFO* info) override
        {
            if (info == nullptr)
                return E_POINTER;
            copyName (info->achName, MAX_FILTER_NAME, name);
            info->pGraph = graph;
            if (graph != nullptr)
                graph->AddRef();
            return S_OK;
        }

        HRESULT STDMETHODCALLTYPE JoinFilterGraph (IFilterGraph* g, LPCWSTR n) override
        {
            graph = g;
            name = n != nullptr ? n : L"";
            return S_OK;
        }

        HRESULT STDMETHODCALLTYPE QueryVendorInfo (LPWSTR*) override   { return E_NOTIMPL; }

    protected:
        ~StandInFilter() = default;   // deleted through the derived filter's Release

    private:
        const CLSID classId;
        IFilterGraph* graph = nullptr;
        std::wstring name;
        FILTER_STATE state = State_Stopped;
    };
}
