/*
 * Renders project items into 8-bit ARGB worlds and keeps the handles through which callers reach
 * render options and finished frames. renderAndCheckout looks up the item named by the options,
 * renderInto draws it, calling itself for the layers of a composition, and the finished world is
 * stored in a receipt. That receipt's world can be reached until checkin ends it. Options and
 * receipts are marked as not live instead of being removed from their maps, so a stale handle is
 * recognised and refused.
 */
#include <host/FrameRenderer.h>
#include <host/PngCodec.h>
#include <host/ProjectModel.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace glanceway_host
{

namespace
{
    // Bounds the recursion of renderInto. The outermost item has depth 0, so depth 16 is still
    // drawn and 17 is refused.
    constexpr int maxNesting = 16;
    constexpr A_long maxSide = 16384;

    std::uint8_t toByte (double v)
    {
        // Written as a negation so that NaN, which fails every comparison, also ends up as 0
        // instead of reaching the cast.
        if (! (v > 0)) return 0;
        if (v >= 1) return 255;
        return (std::uint8_t) (v * 255.0 + 0.5);
    }

    // Fills the columns from x0 up to but not including x1 over the full height; a negative x1
    // stands for the full width.
    void fill (World& w, std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b, A_long x0 = 0, A_long x1 = -1)
    {
        if (x1 < 0) x1 = w.width;
        for (A_long y = 0; y < w.height; ++y)
            for (A_long x = x0; x < x1; ++x)
            {
                auto* p = w.pixel (x, y);
                p[0] = a; p[1] = r; p[2] = g; p[3] = b;
            }
    }

    // What the host shows for footage whose file cannot be found.
    void colourBars (World& w)
    {
        static const std::uint32_t bars[7] = { 0xC0C0C0, 0xC0C000, 0x00C0C0, 0x00C000, 0xC000C0, 0xC00000, 0x0000C0 };
        for (int i = 0; i < 7; ++i)
        {
            const auto c = bars[i];
            // Each bar starts exactly where the previous one ends, so rounding leaves no gap: at
            // width 100 the edges are 0, 14, 28, 42, 57, 71, 85 and 100. The 64-bit product keeps
            // a large width from overflowing.
            fill (w, 255, (std::uint8_t) (c >> 16), (std::uint8_t) (c >> 8), (std::uint8_t) c,
                  (A_long) ((std::int64_t) w.width * i / 7), (A_long) ((std::int64_t) w.width * (i + 1) / 7));
        }
    }

    // Straight-alpha "over": the layer's pixels, weighted by the layer's opacity, over the world.
    void drawOver (World& dst, const World& src, A_long atX, A_long atY, double opacity)
    {
        for (A_long y = 0; y < src.height; ++y)
        {
            const A_long dy = atY + y;
            if (dy < 0 || dy >= dst.height)
                continue;
            for (A_long x = 0; x < src.width; ++x)
            {
                const A_long dx = atX + x;
                if (dx < 0 || dx >= dst.width)
                    continue;
                const auto* s = src.pixel (x, y);
                auto* d = dst.pixel (dx, dy);
                // Byte 0 is alpha, bytes 1 to 3 are colour. An opaque source at opacity 0.5 over
                // an opaque pixel gives sa 0.5 and oa 1, so each colour is half source and half
                // destination.
                const double sa = s[0] / 255.0 * opacity, da = d[0] / 255.0;
                const double oa = sa + da * (1.0 - sa);
                // Nothing covers this pixel, and the division by oa below would be by zero.
                if (oa <= 0)
                {
                    d[0] = d[1] = d[2] = d[3] = 0;
                    continue;
                }
                for (int c = 1; c < 4; ++c)
                    d[c] = toByte ((s[c] / 255.0 * sa + d[c] / 255.0 * da * (1.0 - sa)) / oa);
                d[0] = toByte (oa);
            }
        }
    }

    bool fromPng (const std::string& path, World& out, std::uint64_t alignment, std::uint64_t extra, std::string& error)
    {
        PngCodec::Image image;
        if (! PngCodec::read (path, image, error))
            return false;
        out.allocate ((A_long) image.width, (A_long) image.height, alignment, extra);
        // Copied row by row because the image's rows are packed tightly, while the world's rows
        // may carry padding.
        for (A_long y = 0; y < out.height; ++y)
            std::memcpy (out.pixel (0, y), image.argb.data() + (std::size_t) y * image.width * 4, (std::size_t) image.width * 4);
        return true;
    }
}

void World::allocate (A_long w, A_long h, std::uint64_t alignment, std::uint64_t extraPadding)
{
    width = std::max<A_long> (0, w);
    height = std::max<A_long> (0, h);
    const std::uint64_t a = alignment == 0 ? 4 : alignment;
    // Rounds the row up to a multiple of the alignment, then adds the extra padding. Width 3 with
    // alignment 16 and extra 8 gives 12, rounded up to 16, plus 8, so 24 bytes.
    rowBytes = ((std::uint64_t) width * 4 + a - 1) / a * a + extraPadding;
    if (rowBytes == 0)
        rowBytes = a;
    // The whole buffer gets paddingByte first and the pixels are then zeroed, so the marker
    // survives only in the row padding, where code that ignores rowBytes will show up.
    pixels.assign ((std::size_t) (rowBytes * (std::uint64_t) height), paddingByte);
    for (A_long y = 0; y < height; ++y)
        std::memset (pixel (0, y), 0, (std::size_t) width * 4);
}

AEGP_RenderOptionsH FrameRenderer::newOptions (A_long itemId)
{
    auto o = std::make_unique<Options>();
    o->itemId = itemId;
    // The handle is the address of the heap object, which stays the same when the pointer moves
    // into the map. It has to be taken before that move.
    auto h = reinterpret_cast<AEGP_RenderOptionsH> (o.get());
    optionSets.emplace (h, std::move (o));
    ++optionsMade;
    return h;
}

FrameRenderer::Options* FrameRenderer::options (AEGP_RenderOptionsH h)
{
    auto it = optionSets.find (h);
    // A disposed handle gives null just as an unknown one does, which is why a second dispose
    // returns false.
    return it != optionSets.end() && it->second->live ? it->second.get() : nullptr;
}

bool FrameRenderer::dispose (AEGP_RenderOptionsH h)
{
    auto* o = options (h);
    if (o == nullptr)
        return false;
    o->live = false;   // kept, so the handle is never reused
    ++optionsDisposed;
    return true;
}

bool FrameRenderer::renderInto (const ProjectModel& project, const ProjectItem& item, A_Time time, World& out,
                                std::string& error, int depth) const
{
    if (depth > maxNesting)
    {
        error = "compositions nest too deeply (a composition contains itself?)";
        return false;
    }

    if (item.type == AEGP_ItemType_COMP)
    {
        if (item.width <= 0 || item.height <= 0 || item.width > maxSide || item.height > maxSide)
        {
            error = "composition \"" + item.name + "\" has an unusable size";
            return false;
        }
        out.allocate (item.width, item.height, rowAlignment, extraRowPadding);
        fill (out, 255, toByte (item.background.redF), toByte (item.background.greenF), toByte (item.background.blueF));
        // Runs from the last layer to the first, since each one is drawn over what is already
        // there: layers[0] ends up on top.
        for (auto layer = item.layers.rbegin(); layer != item.layers.rend(); ++layer)
        {
            const auto* source = project.itemById (layer->sourceId);
            if (source == nullptr)
            {
                error = "composition \"" + item.name + "\" has a layer of a missing item " + std::to_string (layer->sourceId);
                return false;
            }
            World layerWorld;
            // A nested composition is drawn whole into its own world at the same time value, then
            // blended as a single picture. One failing layer fails the whole composition.
            if (! renderInto (project, *source, time, layerWorld, error, depth + 1))
                return false;
            drawOver (out, layerWorld, layer->x, layer->y, std::clamp (layer->opacity, 0.0, 1.0));
        }
        return true;
    }

    if (item.type != AEGP_ItemType_FOOTAGE)
    {
        error = "\"" + item.name + "\" is not a composition or footage";
        return false;
    }

    if (item.kind == FootageKind::movie || item.kind == FootageKind::sound)
    {
        error = "the host cannot render frames of \"" + item.name + "\" (movie or sound footage)";
        return false;
    }

    std::size_t frame = 0;
    if (item.kind == FootageKind::sequence && item.nativeFps > 0 && time.scale != 0 && ! item.files.empty())
    {
        const double seconds = (double) time.value / (double) time.scale;
        // The small addition keeps a time that lies exactly on a frame from falling to the one
        // before: 3/25 s at 25 fps must give 3 even if the product comes out a hair below it.
        const double index = std::floor (seconds * item.nativeFps + 1e-9);
        // Times before the start show the first file and times past the end hold the last one. The
        // test for empty files above keeps the upper bound from dropping below 0.
        frame = (std::size_t) std::clamp (index, 0.0, (double) item.files.size() - 1);
    }

    // Missing footage is not an error: it renders as bars at the item's own size, or 640 by 480
    // where that is not known.
    if (item.missing || item.files.empty())
    {
        out.allocate (item.width > 0 ? std::min (item.width, maxSide) : 640,
                      item.height > 0 ? std::min (item.height, maxSide) : 480, rowAlignment, extraRowPadding);
        colourBars (out);
        return true;
    }
    return fromPng (item.files[frame], out, rowAlignment, extraRowPadding, error);
}

bool FrameRenderer::renderItem (const ProjectModel& project, const ProjectItem& item, A_Time time, World& out,
                                std::string& error) const
{
    return renderInto (project, item, time, out, error, 0);
}

FrameRenderer::Outcome FrameRenderer::renderAndCheckout (const ProjectModel& project, const Options& o)
{
    Outcome outcome;
    const auto* item = project.itemById (o.itemId);
    if (item == nullptr)
    {
        outcome.error = A_Err_GENERIC;
        outcome.message = "the item of these render options is no longer in the project";
        return outcome;
    }
    if (o.worldType != AEGP_WorldType_8)
    {
        outcome.error = A_Err_GENERIC;
        outcome.message = "the host renders 8-bit worlds only";
        return outcome;
    }

    // Each receipt is a heap object of its own, so the addresses handed out as receipt and world
    // handles stay valid as the map grows. If rendering fails it is simply dropped, and no
    // checkout is counted.
    auto r = std::make_unique<Receipt>();
    if (! renderItem (project, *item, o.time, r->world, outcome.message))
    {
        outcome.error = A_Err_GENERIC;
        return outcome;
    }
    outcome.receipt = reinterpret_cast<AEGP_FrameReceiptH> (r.get());
    receipts.emplace (outcome.receipt, std::move (r));
    ++framesCheckedOut;
    return outcome;
}

bool FrameRenderer::checkin (AEGP_FrameReceiptH h)
{
    auto it = receipts.find (h);
    if (it == receipts.end() || ! it->second->live)
        return false;
    it->second->live = false;
    // Swapping with an empty vector gives the pixel memory back at once, which clear would not.
    // The receipt itself stays, so its address cannot turn up again as a new handle.
    std::vector<std::uint8_t>().swap (it->second->world.pixels);
    ++framesCheckedIn;
    return true;
}

AEGP_WorldH FrameRenderer::receiptWorld (AEGP_FrameReceiptH h)
{
    auto it = receipts.find (h);
    if (it == receipts.end() || ! it->second->live)
        return nullptr;
    return reinterpret_cast<AEGP_WorldH> (&it->second->world);
}

World* FrameRenderer::world (AEGP_WorldH h)
{
    // Compares addresses without following h, so an unknown handle or one whose frame was checked
    // in yields null.
    for (auto& [receipt, r] : receipts)
        if (r->live && reinterpret_cast<AEGP_WorldH> (&r->world) == h)
            return &r->world;
    return nullptr;
}

} // namespace glanceway_host
