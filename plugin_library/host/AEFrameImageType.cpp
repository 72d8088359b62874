/*
 * Hands out software images whose pixel block is recycled through one shared spare slot. create()
 * builds a FramePixelData, whose constructor takes the spare block if the size matches or
 * allocates a new one, and whose destructor gives the block back. spareLock guards the slot,
 * because images may be made and dropped on different threads.
 */
#include "AEFrameImageType.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace
{
    // The kept block. Constant-initialised, so it is usable from the first image on; the releaser
    // frees it when the module goes, and blocks that come back after that are freed at once.
    std::mutex spareLock;
    void* spareBlock = nullptr;
    size_t spareSize = 0;
    bool spareClosed = false;

    struct SpareReleaser
    {
        ~SpareReleaser()
        {
            // This call takes spareLock itself and std::mutex is not recursive, so it has to come
            // before the lock below.
            AEFrameImageType::releaseSpareMemory();
            const std::lock_guard<std::mutex> lock (spareLock);
            spareClosed = true;
        }
    };

    SpareReleaser spareReleaser;

    void* takeBlock (size_t size)
    {
        {
            const std::lock_guard<std::mutex> lock (spareLock);

            // Only an exact size will do; a block of another size stays kept. Emptying the slot
            // hands the block to one image alone.
            if (spareBlock != nullptr && spareSize == size)
                return std::exchange (spareBlock, nullptr);
        }

        return std::malloc (size);
    }

    void giveBack (void* block, size_t size)
    {
        // Giving back A and then B keeps B and frees A; once the slot is closed, older is still
        // the block itself and that is freed. The free waits until the lock is released.
        void* older = block;

        {
            const std::lock_guard<std::mutex> lock (spareLock);

            if (! spareClosed)
            {
                older = std::exchange (spareBlock, block);
                spareSize = size;
            }
        }

        std::free (older);
    }

    // As JUCE's own software pixel data, with the block from above.
    class FramePixelData : public juce::ImagePixelData
    {
    public:
        FramePixelData (juce::Image::PixelFormat format, int w, int h, bool clearImage)
            : ImagePixelData (format, w, h),
              pixelStride (format == juce::Image::RGB ? 3 : (format == juce::Image::ARGB ? 4 : 1)),
              lineStride ((pixelStride * juce::jmax (1, w) + 3) & ~3),
              size ((size_t) lineStride * (size_t) juce::jmax (1, h)),
              data (static_cast<juce::uint8*> (takeBlock (size)))
        {
            // A reused block still holds the pixels of an earlier frame, so a caller that passes
            // false must write them all.
            if (clearImage && data != nullptr)
                std::memset (data, 0, size);
        }

        ~FramePixelData() override
        {
            // Passing a null block on would push the kept one out of its slot.
            if (data != nullptr)
                giveBack (data, size);
        }

        std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
        {
            sendDataChangeMessage();
            return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
        }

        void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y,
                                   juce::Image::BitmapData::ReadWriteMode mode) override
        {
            // For ARGB at 100 by 100, x 10 and y 2 give 10 * 4 + 2 * 400 = 840, which leaves 39160
            // of the 40000 bytes.
            const auto offset = (size_t) x * (size_t) pixelStride + (size_t) y * (size_t) lineStride;
            bitmap.data = data != nullptr ? data + offset : nullptr;
            bitmap.size = data != nullptr ? size - offset : 0;
            bitmap.pixelFormat = pixelFormat;
            bitmap.lineStride = lineStride;
            bitmap.pixelStride = pixelStride;

            if (mode != juce::Image::BitmapData::readOnly)
                sendDataChangeMessage();
        }

        juce::ImagePixelData::Ptr clone() override
        {
            auto* copy = new FramePixelData (pixelFormat, width, height, false);

            if (copy->data != nullptr && data != nullptr)
                std::memcpy (copy->data, data, size);

            return *copy;
        }

        std::unique_ptr<juce::ImageType> createType() const override
        {
            return std::make_unique<juce::SoftwareImageType>();
        }

    private:
        // Keep this order of declaration: it is the order of initialisation, and lineStride, size
        // and data are computed from the fields before them. An RGB line of 5 pixels needs 15
        // bytes and is padded to 16.
        const int pixelStride, lineStride;
        const size_t size;
        juce::uint8* const data;

        JUCE_LEAK_DETECTOR (FramePixelData)
    };
}

juce::ImagePixelData::Ptr AEFrameImageType::create (juce::Image::PixelFormat format, int width, int height,
                                                    bool clearImage) const
{
    return *new FramePixelData (format, width, height, clearImage);
}

int AEFrameImageType::getTypeID() const
{
    // JUCE compares these ids to decide on a conversion, so frame images pass as software images
    // without one.
    return juce::SoftwareImageType().getTypeID();
}

void AEFrameImageType::releaseSpareMemory()
{
    void* block = nullptr;

    {
        const std::lock_guard<std::mutex> lock (spareLock);
        block = std::exchange (spareBlock, nullptr);
    }

    std::free (block);
}
