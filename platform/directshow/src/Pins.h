// Pins of the stand-in's filters and the enumerators of pins and filters.
#pragma once

#include "StandInCore.h"

#include <mutex>
#include <string>
#include <vector>

namespace dsi
{
    /** A pin lives inside its filter and shares the filter's reference count, as COM pins do.
        A connection holds a reference to the pin at the other end; the graph breaks it. */
    class StandInPin final : public IPin
    {
    public:
        StandInPin (IBaseFilter& owner, PIN_DIRECTION direction, std::wstring name)
            : owner (owner), direction (direction), name (std::move (name)) {}
        // While both ends stand, each filter holds a reference to the other and neither count can
        // reach zero. A peer still found here is typically one whose own end was cut by
        // Disconnect.
        ~StandInPin() { breakConnection(); }

        HRESULT STDMETHODCALLTYPE QueryInterface (REFIID riid, void** ppv) override
        {
            if (ppv == nullptr)
                return E_POINTER;
            *ppv = nullptr;
            if (auto hr = enterQueryInterface (riid); FAILED (hr))
                return hr;
            if (riid == IID_IUnknown || riid == IID_IPin)
                return answer<IPin> (this, ppv);
            return E_NOINTERFACE;
        }
        // The pin's memory belongs to the filter, so a reference to the pin has to keep the whole
        // filter alive.
        ULONG STDMETHODCALLTYPE AddRef() override    { return owner.AddRef(); }
        ULONG STDMETHODCALLTYPE Release() override   { return owner.Release(); }

        HRESULT STDMETHODCALLTYPE ConnectedTo (IPin** pin) override
        {
            if (pin == nullptr)
                return E_POINTER;
            *pin = nullptr;
            if (auto hr = enterCall ("IPin::ConnectedTo"); FAILED (hr))
                return hr;
            std::lock_guard<std::mutex> g (lock);
            if (peer == nullptr)
                return VFW_E_NOT_CONNECTED;
            // Counted under the lock, so that a Disconnect on another thread cannot drop the
            // peer's last reference between reading the pointer and adding to its count.
            peer->AddRef();
            *pin = peer;
            return S_OK;
        }

        HRESULT STDMETHODCALLTYPE Disconnect() override
        {
            if (auto hr = enterCall ("IPin::Disconnect"); FAILED (hr))
                return hr;
            // Cuts this end alone; the other pin keeps its pointer and its reference to this one
            // until it is disconnected too.
            StandInPin* old = nullptr;
            {
                std::lock_guard<std::mutex> g (lock);
                old = peer;
                peer = nullptr;
            }
            if (old == nullptr)
                return S_FALSE;
            // Done outside the lock: if this destroys the other filter, its pin's destructor calls
            // dropPeer here, which takes the same lock and would deadlock.
            old->Release();
            return S_OK;
        }

        HRESULT STDMETHODCALLTYPE QueryPinInfo (PIN_INFO* info) override
        {
            if (info == nullptr)
                return E_POINTER;
            if (auto hr = enterCall ("IPin::QueryPinInfo"); FAILED (hr))
                return hr;
            info->pFilter = &owner;
            // The caller receives a counted filter pointer and has to release pFilter.
            owner.AddRef();
            info->dir = direction;
            copyName (info->achName, MAX_PIN_NAME, name);
            return S_OK;
        }

        HRESULT STDMETHODCALLTYPE QueryDirection (PIN_DIRECTION* dir) override
        {
            if (dir == nullptr)
                return E_POINTER;
            if (auto hr = enterCall ("IPin::QueryDirection"); FAILED (hr))
                return hr;
            *dir = direction;
            return S_OK;
        }

        HRESULT STDMETHODCALLTYPE QueryId (LPWSTR*) override   { return E_NOTIMPL; }

        /** Connects this pin and `other` both ways (the graph's RenderFile). */
        static void connect (StandInPin& a, StandInPin& b)
        {
            // Each call takes a reference to the far pin, so the two filters keep each other alive
            // until an end is cut. The two locks are not held together; between these lines only
            // `a` is connected.
            a.setPeer (&b);
            b.setPeer (&a);
        }

        /** Drops the connection at both ends. */
        void breakConnection()
        {
            // The peer is cleared before any reference is dropped, so a nested or simultaneous
            // call finds null and cannot release it twice.
            StandInPin* other = nullptr;
            {
                std::lock_guard<std::mutex> g (lock);
                other = peer;
                peer = nullptr;
            }
            if (other != nullptr)
            {
                // The other end gives back its reference to this pin, which may destroy this
                // filter and the pin with it. After this call only the local `other` is used.
                other->dropPeer (this);
                other->Release();
            }
        }

        bool isConnected()     { std::lock_guard<std::mutex> g (lock); return peer != nullptr; }
        const std::wstring& getName() const noexcept   { return name; }

    private:
        void setPeer (StandInPin* p)
        {
            // The new reference comes first, so setting the same peer again cannot let its count
            // fall to zero on the way.
            p->AddRef();
            StandInPin* old = nullptr;
            {
                std::lock_guard<std::mutex> g (lock);
                old = peer;
                peer = p;
            }
            if (old != nullptr)
                old->Release();
        }

        void dropPeer (StandInPin* p)
        {
            StandInPin* old = nullptr;
            {
                std::lock_guard<std::mutex> g (lock);
                // The other end may have been cut or joined to a different pin in the meantime;
                // the reference of that newer connection must stay.
                if (peer == p)
                {
                    old = peer;
                    peer = nullptr;
                }
            }
            if (old != nullptr)
                old->Release();
        }

        IBaseFilter& owner;
        const PIN_DIRECTION direction;
        const std::wstring name;
        std::mutex lock;
        StandInPin* peer = nullptr;
        LiveObject live;
    };

    //==============================================================================
    struct PinEnumTraits
    {
        // The traits supply what differs between the two enumerators: the interface id that
        // QueryInterface accepts and the names passed to enterCall.
        static const IID& iid()  { return IID_IEnumPins; }
        static constexpr const char* next = "IEnumPins::Next";
        static constexpr const char* reset = "IEnumPins::Reset";
    };

    struct FilterEnumTraits
    {
        static const IID& iid()  { return IID_IEnumFilters; }
        static constexpr const char* next = "IEnumFilters::Next";
        static constexpr const char* reset = "IEnumFilters::Reset";
    };

    /** Enumerates a snapshot of interfaces (pins or filters), each held with a reference. */
    template <typename Enumerator, typename Item, typename Traits>
    class SnapshotEnumerator final : public Enumerator
    {
    public:
        // The parameter hides the member and is empty after the move, hence this->items below. The
        // references added are the enumerator's own; the caller keeps those it brought.
        explicit SnapshotEnumerator (std::vector<Item*> items) : items (std::move (items))
        {
            for (auto* i : this->items)
                i->AddRef();
        }
        ~SnapshotEnumerator()
        {
            for (auto* i : items)
                i->Release();
        }

        HRESULT STDMETHODCALLTYPE QueryInterface (REFIID riid, void** ppv) override
        {
            if (ppv == nullptr)
                return E_POINTER;
            *ppv = nullptr;
            if (auto hr = enterQueryInterface (riid); FAILED (hr))
                return hr;
            if (riid == IID_IUnknown || riid == Traits::iid())
                return answer<Enumerator> (this, ppv);
            return E_NOINTERFACE;
        }
        DSI_IMPLEMENT_REFCOUNT

        HRESULT STDMETHODCALLTYPE Next (ULONG count, Item** out, ULONG* fetched) override
        {
            // With a count of 0 or 1 the return value alone tells how many items came, so
            // `fetched` may be null.
            if (out == nullptr || (count > 1 && fetched == nullptr))
                return E_POINTER;
            if (auto hr = enterCall (Traits::next); FAILED (hr))
                return hr;
            ULONG n = 0;
            // With three items, Next (2) gives two and S_OK, and the following Next (2) gives one
            // and S_FALSE. Slots of `out` past the fetched count are left untouched.
            while (n < count && position < items.size())
            {
                out[n] = items[position++];
                out[n]->AddRef();
                ++n;
            }
            if (fetched != nullptr)
                *fetched = n;
            return n == count ? S_OK : S_FALSE;
        }

        HRESULT STDMETHODCALLTYPE Skip (ULONG count) override
        {
            // With three items and position 1, Skip (2) arrives at 3 with S_OK; Skip (5) would
            // reach 6, is cut back to 3 and answers S_FALSE.
            position += count;
            if (position > items.size())
            {
                position = items.size();
                return S_FALSE;
            }
            return S_OK;
        }

        HRESULT STDMETHODCALLTYPE Reset() override
        {
            if (auto hr = enterCall (Traits::reset); FAILED (hr))
                return hr;
            // Starts over on the same snapshot; pins or filters added since do not appear.
            position = 0;
            return S_OK;
        }

        HRESULT STDMETHODCALLTYPE Clone (Enumerator** out) override
        {
            if (out == nullptr)
                return E_POINTER;
            // The clone gets its own copy of the list and its own references, so it can outlive
            // this enumerator. The constructor starts at 0, so the position is copied afterwards.
            auto* c = new SnapshotEnumerator (items);
            c->position = position;
            *out = c;
            return S_OK;
        }

    private:
        std::vector<Item*> items;
        size_t position = 0;
        RefCount refs;
        LiveObject live;
    };

    using PinEnumerator = SnapshotEnumerator<IEnumPins, IPin, PinEnumTraits>;
    using FilterEnumerator = SnapshotEnumerator<IEnumFilters, IBaseFilter, FilterEnumTraits>;
}
