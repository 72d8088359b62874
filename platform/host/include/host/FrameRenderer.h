#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <aegp/AEGP.h>

namespace glanceway_host
{

class ProjectModel;
struct ProjectItem;

/** An 8-bit world: width x height pixels of four bytes in the memory order alpha, red, green,
    blue, rows `rowBytes` apart. Rows are padded past their pixels and the padding is filled with a
    marker byte, so a reader that ignores rowBytes shows it. */
struct World
{
    A_long width = 0, height = 0;
    std::uint64_t rowBytes = 0;
    std::vector<std::uint8_t> pixels;

    static constexpr std::uint8_t paddingByte = 0xCD;

    void allocate (A_long w, A_long h, std::uint64_t alignment, std::uint64_t extraPadding);
    std::uint8_t* pixel (A_long x, A_long y) { return pixels.data() + (std::size_t) y * rowBytes + (std::size_t) x * 4; }
    const std::uint8_t* pixel (A_long x, A_long y) const { return pixels.data() + (std::size_t) y * rowBytes + (std::size_t) x * 4; }
};

/** The host's renderer: render options made from project items, frames rendered into worlds and
    checked out as receipts, and the counts of both (made vs disposed, checked out vs in).
    Compositions are their background colour with their image layers drawn over it, stills and
    sequence frames are decoded from PNG files, footage whose file is missing shows colour bars.
    Owned by the StandInHost. */
class FrameRenderer
{
public:
    struct Options
    {
        A_long itemId = 0;
        A_Time time { 0, 1 };
        AEGP_WorldType worldType = AEGP_WorldType_8;
        bool live = true;
    };

    /** Row alignment of the worlds the renderer makes, and padding added beyond it. */
    std::uint64_t rowAlignment = 16;
    std::uint64_t extraRowPadding = 16;

    AEGP_RenderOptionsH newOptions (A_long itemId);
    Options* options (AEGP_RenderOptionsH h);
    bool dispose (AEGP_RenderOptionsH h);

    struct Outcome
    {
        A_Err error = A_Err_NONE;
        std::string message;
        AEGP_FrameReceiptH receipt = nullptr;
    };
    /** Renders the options' item at their time and checks the frame out. */
    Outcome renderAndCheckout (const ProjectModel& project, const Options& options);
    bool checkin (AEGP_FrameReceiptH receipt);
    /** The world of a receipt still checked out; null otherwise. */
    AEGP_WorldH receiptWorld (AEGP_FrameReceiptH receipt);
    /** A world of a receipt still checked out; null otherwise. */
    World* world (AEGP_WorldH h);

    /** Renders an item into a world without checking anything out (for the host's own use). */
    bool renderItem (const ProjectModel& project, const ProjectItem& item, A_Time time, World& out, std::string& error) const;

    std::size_t optionsMade = 0, optionsDisposed = 0;
    std::size_t framesCheckedOut = 0, framesCheckedIn = 0;

private:
    struct Receipt
    {
        World world;
        bool live = true;
    };

    bool renderInto (const ProjectModel& project, const ProjectItem& item, A_Time time, World& out,
                     std::string& error, int depth) const;

    std::map<AEGP_RenderOptionsH, std::unique_ptr<Options>> optionSets;
    std::map<AEGP_FrameReceiptH, std::unique_ptr<Receipt>> receipts;
};

} // namespace glanceway_host
