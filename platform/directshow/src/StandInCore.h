// Shared machinery of the DirectShow stand-in: call points (log and fault switches), live-object
// counting, reference counting and text conversion.
#pragma once

#include <directshow/dshow.h>
#include <directshow/DirectShowStandIn.h>

#include <atomic>
#include <string>

namespace dsi
{
    /** Logs a call of the named point and answers the fault set for it, or S_OK. */
    HRESULT enterCall (const char* point);
    HRESULT enterCall (const std::string& point);

    /** The fault of "QueryInterface:<name of riid>", logged, or S_OK. */
    HRESULT enterQueryInterface (REFIID riid);

    /** The Windows name of a known interface or class id, else the id in registry form. */
    std::string guidName (REFGUID guid);

    std::string toUtf8 (const wchar_t* text);
    std::wstring fromUtf8 (const std::string& text);
    void copyName (WCHAR* destination, size_t capacity, const std::wstring& name);

    /** Counts itself among the live objects for as long as it exists. */
    struct LiveObject
    {
        LiveObject() noexcept;
        ~LiveObject();
        LiveObject (const LiveObject&) = delete;
        LiveObject& operator= (const LiveObject&) = delete;
    };

    /** The reference count of one COM object that deletes itself at zero. */
    struct RefCount
    {
        std::atomic<ULONG> count { 1 };
        ULONG addRef() noexcept     { return ++count; }
        ULONG release() noexcept    { return --count; }
    };

    template <typename Interface, typename Object>
    HRESULT answer (Object* object, void** ppv)
    {
        *ppv = static_cast<Interface*> (object);
        static_cast<Interface*> (object)->AddRef();
        return S_OK;
    }

    /** Registers a graph so that tests can reach the current one. */
    void graphMade (IUnknown* graph);
    void graphGone (IUnknown* graph);
    bool isLiveGraph (IUnknown* graph);
}

#define DSI_IMPLEMENT_REFCOUNT                                       \
    ULONG STDMETHODCALLTYPE AddRef() override { return refs.addRef(); } \
    ULONG STDMETHODCALLTYPE Release() override                      \
    {                                                                \
        const ULONG left = refs.release();                           \
        if (left == 0)                                               \
            delete this;                                             \
        return left;                                                 \
    }
