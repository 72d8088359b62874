#include <host/MemoryHandles.h>

#include <cstring>
#include <new>

namespace glanceway_host
{

namespace
{
    // Blocks beyond this are refused as an allocation failure rather than attempted: a module
    // that asks for gigabytes has computed a size wrongly.
    constexpr std::uint64_t maxBlockSize = 256u * 1024u * 1024u;
}

AEGP_MemHandle MemoryHandles::allocate (std::uint64_t size, const std::string& what, bool byHost)
{
    if (size > maxBlockSize)
        return nullptr;

    std::unique_ptr<Record> r;
    try
    {
        r = std::make_unique<Record>();
        r->bytes.assign ((std::size_t) (size > 0 ? size : 1), 0);
        r->size = size;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    r->what = what;
    r->byHost = byHost;
    // The record's own address is the handle: unique while the record exists, and records are
    // never destroyed before the host is.
    auto h = reinterpret_cast<AEGP_MemHandle> (r.get());
    records.emplace (h, std::move (r));
    order.push_back (h);
    ++allocated;
    return h;
}

AEGP_MemHandle MemoryHandles::allocateUtf16 (const std::u16string& text, const std::string& what)
{
    const auto bytes = (text.size() + 1) * sizeof (char16_t);
    auto h = allocate (bytes, what, true);
    if (h != nullptr)
        std::memcpy (find (h)->bytes.data(), text.c_str(), bytes);
    return h;
}

MemoryHandles::Record* MemoryHandles::find (AEGP_MemHandle h)
{
    auto it = records.find (h);
    return it != records.end() && it->second->live ? it->second.get() : nullptr;
}

const MemoryHandles::Record* MemoryHandles::findAny (AEGP_MemHandle h) const
{
    auto it = records.find (h);
    return it != records.end() ? it->second.get() : nullptr;
}

bool MemoryHandles::free (AEGP_MemHandle h)
{
    auto* r = find (h);
    if (r == nullptr)
        return false;
    if (r->lockCount > 0)
        ++freedLocked;
    r->live = false;
    r->lockCount = 0;
    std::vector<std::uint8_t>().swap (r->bytes);
    ++freed;
    return true;
}

std::vector<std::string> MemoryHandles::liveDescriptions() const
{
    std::vector<std::string> out;
    for (auto h : order)
    {
        const auto& r = *records.at (h);
        if (r.live)
            out.push_back (r.what + " (" + std::to_string (r.size) + " bytes"
                           + (r.lockCount > 0 ? ", locked" : "") + ")");
    }
    return out;
}

} // namespace glanceway_host
