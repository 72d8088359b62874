#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <aegp/AEGP.h>

namespace glanceway_host
{

/** The host's memory handles (AEGP_MemHandle): blocks the module allocates itself, and blocks the
    host fills for it (UTF-16 item names and footage paths) that the module must free. Every handle
    is counted from allocation to free, locks included, so a leak or a double free is visible.
    A freed handle's record is kept (without its bytes) so its address is never handed out again.
    Owned by the StandInHost. */
class MemoryHandles
{
public:
    struct Record
    {
        std::vector<std::uint8_t> bytes;   // at least one byte, so a lock always yields an address
        std::uint64_t size = 0;            // the size the module asked for
        std::string what;           // the allocation's label, "item name", "footage path", ...
        int  lockCount = 0;
        bool live = true;
        bool byHost = false;        // filled by the host on the module's behalf
    };

    MemoryHandles() = default;
    MemoryHandles (const MemoryHandles&) = delete;
    MemoryHandles& operator= (const MemoryHandles&) = delete;

    /** A new zero-filled block; null when the size cannot be allocated. */
    AEGP_MemHandle allocate (std::uint64_t size, const std::string& what, bool byHost);
    /** A new block holding the text as zero-terminated UTF-16. */
    AEGP_MemHandle allocateUtf16 (const std::u16string& text, const std::string& what);

    /** The live record of a handle; null for unknown or freed handles. */
    Record* find (AEGP_MemHandle h);
    /** Any record, freed ones included; null for handles the host never made. */
    const Record* findAny (AEGP_MemHandle h) const;

    /** Frees a live handle; false when it is unknown or already freed. */
    bool free (AEGP_MemHandle h);

    std::size_t allocatedCount() const { return allocated; }
    std::size_t freedCount() const     { return freed; }
    std::size_t liveCount() const      { return allocated - freed; }
    /** Labels of the handles still live, in allocation order. */
    std::vector<std::string> liveDescriptions() const;
    /** Handles freed while still locked. */
    std::size_t freedWhileLocked() const { return freedLocked; }

    bool memReportingOn = true;

private:
    std::map<AEGP_MemHandle, std::unique_ptr<Record>> records;
    std::vector<AEGP_MemHandle> order;
    std::size_t allocated = 0, freed = 0, freedLocked = 0;
};

} // namespace glanceway_host
