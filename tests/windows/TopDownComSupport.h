#pragma once

// The COM plumbing of the tests' top-down movie source filter (TopDownMovieSource.h): counted
// references through the product's QKComPtr, the objects' own reference count, QueryInterface
// answers and the one-item enumerators of its pin and its picture type.
#include "DirectShowInterface.h"
#include "QKComPtr.h"

#include <atomic>
#include <cstddef>

namespace TopDownMovieSource
{
    /** A reference of its own to an object the caller was lent. */
    template <class Interface>
    QKComPtr<Interface> retained (Interface* object)
    {
        QKComPtr<Interface> p;
        if (object != nullptr)
        {
            object->AddRef();
            *p.resetAndGetPointerAddress() = object;
        }
        return p;
    }

    /** Takes over the reference a call handed out (the filter of a PIN_INFO, a media sample). */
    template <class Interface>
    QKComPtr<Interface> adopted (Interface* object)
    {
        QKComPtr<Interface> p;
        *p.resetAndGetPointerAddress() = object;
        return p;
    }

    /** Hands the caller a reference of its own through an out parameter (null for none). */
    template <class Interface>
    void handOut (const QKComPtr<Interface>& p, Interface** out)
    {
        *out = p.get();
        if (*out != nullptr)
            (*out)->AddRef();
    }

    /** A QueryInterface answer: the interface found, counted once more, or E_NOINTERFACE. */
    inline HRESULT answer (void** out, IUnknown* found)
    {
        if (out == nullptr)
            return E_POINTER;
        *out = found;
        if (found == nullptr)
            return E_NOINTERFACE;
        found->AddRef();
        return S_OK;
    }

    inline void freeMediaType (AM_MEDIA_TYPE& mt)
    {
        CoTaskMemFree (mt.pbFormat);
        mt.pbFormat = nullptr;
        mt.cbFormat = 0;
        if (mt.pUnk != nullptr)
            mt.pUnk->Release();
        mt.pUnk = nullptr;
    }

    /** An object's own count of references: its maker holds the first; the last Release deletes it. */
    class ReferenceCount
    {
    public:
        ULONG add() noexcept   { return ++refs; }

        template <class Object>
        ULONG drop (Object* object)
        {
            const ULONG left = --refs;
            if (left == 0)
                delete object;
            return left;
        }

    private:
        std::atomic<ULONG> refs { 1 };
    };

    /** Enumerates one item again and again from its start: the pin or the picture type. Keeps
        the object that owns the item alive. */
    template <class Interface, class Item, const IID& iid>
    class SingleItemEnumerator final : public Interface
    {
    public:
        using Fill = void (*) (void* source, Item* out);

        SingleItemEnumerator (IUnknown* owner, void* s, Fill f, size_t at = 0)
            : keepAlive (retained (owner)), source (s), fill (f), index (at) {}

        STDMETHODIMP QueryInterface (REFIID wanted, void** out) override
        {
            return answer (out, wanted == IID_IUnknown || wanted == iid ? this : nullptr);
        }
        STDMETHODIMP_(ULONG) AddRef() override    { return refs.add(); }
        STDMETHODIMP_(ULONG) Release() override   { return refs.drop (this); }

        STDMETHODIMP Next (ULONG count, Item* items, ULONG* fetched) override
        {
            if (items == nullptr || (count > 1 && fetched == nullptr))
                return E_POINTER;
            ULONG n = 0;
            for (; n < count && index < 1; ++n, ++index)
                fill (source, items + n);
            if (fetched != nullptr)
                *fetched = n;
            return n == count ? S_OK : S_FALSE;
        }
        STDMETHODIMP Skip (ULONG count) override
        {
            index += count;
            return index <= 1 ? S_OK : S_FALSE;
        }
        STDMETHODIMP Reset() override   { index = 0; return S_OK; }
        STDMETHODIMP Clone (Interface** copy) override
        {
            if (copy == nullptr)
                return E_POINTER;
            *copy = new SingleItemEnumerator (keepAlive.get(), source, fill, index);
            return S_OK;
        }

    private:
        ReferenceCount refs;
        QKComPtr<IUnknown> keepAlive;
        void* source;
        Fill fill;
        size_t index;
    };

    using PinEnumerator = SingleItemEnumerator<IEnumPins, IPin*, IID_IEnumPins>;
    using MediaTypeEnumerator = SingleItemEnumerator<IEnumMediaTypes, AM_MEDIA_TYPE*, IID_IEnumMediaTypes>;
}
