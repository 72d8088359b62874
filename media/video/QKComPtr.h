#pragma once

#include "DirectShowInterface.h"

#include <utility>

/** An owning pointer to a COM interface: holds one reference and releases it when it is
    replaced, cleared or destroyed. Used by the DirectShow back-end for every interface it keeps.
*/
template <class Interface>
class QKComPtr
{
public:
    QKComPtr() noexcept = default;
    QKComPtr (std::nullptr_t) noexcept {}
    ~QKComPtr()                                       { release(); }

    QKComPtr (const QKComPtr& other) noexcept : object (other.object)   { if (object != nullptr) object->AddRef(); }
    QKComPtr (QKComPtr&& other) noexcept : object (std::exchange (other.object, nullptr)) {}

    QKComPtr& operator= (const QKComPtr& other) noexcept
    {
        QKComPtr copy (other);
        std::swap (object, copy.object);
        return *this;
    }

    QKComPtr& operator= (QKComPtr&& other) noexcept
    {
        if (this != &other)
        {
            release();
            object = std::exchange (other.object, nullptr);
        }
        return *this;
    }

    /** Drops the reference, if any. */
    void release() noexcept
    {
        if (auto* o = std::exchange (object, nullptr))
            o->Release();
    }

    /** For a call that hands out a reference: the old one is released first. */
    Interface** resetAndGetPointerAddress() noexcept   { release(); return &object; }
    void** out() noexcept                              { return reinterpret_cast<void**> (resetAndGetPointerAddress()); }

    Interface* get() const noexcept          { return object; }
    Interface* operator->() const noexcept   { return object; }
    operator Interface*() const noexcept     { return object; }
    explicit operator bool() const noexcept  { return object != nullptr; }

    /** Asks the object for another of its interfaces into `result` (cleared first). A success
        that hands back no object counts as E_NOINTERFACE. */
    template <class Other>
    HRESULT queryInterface (REFIID iid, QKComPtr<Other>& result) const
    {
        result.release();
        if (object == nullptr)
            return E_POINTER;
        const HRESULT hr = object->QueryInterface (iid, result.out());
        if (SUCCEEDED (hr) && result.get() == nullptr)
            return E_NOINTERFACE;
        return hr;
    }

private:
    Interface* object = nullptr;
};
