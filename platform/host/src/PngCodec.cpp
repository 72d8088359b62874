/*
 * Reads and writes PNG files through libpng's simplified png_image interface, with pixels held as
 * four bytes each, alpha first. The read calls share one opening step that parses the header and
 * leaves the stream open, after which a caller either decodes the pixels or takes just the size.
 * Failures come back as false with a message that starts with the path.
 */
#include <host/PngCodec.h>

#include <host/HostFiles.h>

#include <png.h>
#include <cstring>
#include <memory>

namespace glanceway_host
{

namespace
{
    // Decoded images beyond this are refused: a damaged header must not make the host allocate
    // gigabytes.
    constexpr std::uint64_t maxPixels = 64u * 1024u * 1024u;

    // libpng reads and writes C streams; the file is opened by its UTF-8 name on every platform.
    struct FileCloser { void operator() (std::FILE* f) const { std::fclose (f); } };
    using File = std::unique_ptr<std::FILE, FileCloser>;

    File openFile (const std::string& path, const char* mode, std::string& error)
    {
        File f (HostFiles::open (path, mode));
        if (f == nullptr)
            error = path + ": " + (mode[0] == 'r' ? "cannot be read" : "cannot be written");
        return f;
    }

    bool beginRead (const std::string& path, png_image& image, File& file, std::string& error)
    {
        // libpng expects a zeroed structure with the version set before the first call; stack
        // garbage in its opaque pointer would be taken for live state.
        std::memset (&image, 0, sizeof (image));
        image.version = PNG_IMAGE_VERSION;
        // The stream goes to the caller because decoding continues from it after the header.
        file = openFile (path, "rb", error);
        if (file == nullptr)
            return false;
        if (png_image_begin_read_from_stdio (&image, file.get()) == 0)
        {
            error = path + ": " + image.message;
            png_image_free (&image);
            return false;
        }
        return true;
    }
}

bool PngCodec::read (const std::string& path, Image& out, std::string& error)
{
    png_image image;
    File file;
    if (! beginRead (path, image, file, error))
        return false;
    // Widening to 64 bits first keeps the product from wrapping. 8192 x 8192 is exactly the limit
    // and passes.
    if ((std::uint64_t) image.width * image.height > maxPixels)
    {
        error = path + ": image too large";
        png_image_free (&image);
        return false;
    }

    // The format must be set before PNG_IMAGE_SIZE, which derives the byte count from it.
    image.format = PNG_FORMAT_ARGB;
    std::vector<std::uint8_t> pixels ((std::size_t) PNG_IMAGE_SIZE (image));
    // A stride of 0 means tightly packed rows.
    if (png_image_finish_read (&image, nullptr, pixels.data(), 0, nullptr) == 0)
    {
        error = path + ": " + image.message;
        png_image_free (&image);
        return false;
    }
    // The output is touched only after a full decode, so a failed read leaves it as it was.
    out.width = image.width;
    out.height = image.height;
    out.argb = std::move (pixels);
    return true;
}

bool PngCodec::readSize (const std::string& path, std::uint32_t& width, std::uint32_t& height, std::string& error)
{
    png_image image;
    File file;
    if (! beginRead (path, image, file, error))
        return false;
    width = image.width;
    height = image.height;
    // No pixels are decoded on this path, so libpng's read state has to be released by hand.
    png_image_free (&image);
    return true;
}

bool PngCodec::write (const std::string& path, std::uint32_t width, std::uint32_t height,
                      const std::uint8_t* argb, std::size_t rowBytes, std::string& error)
{
    png_image image;
    std::memset (&image, 0, sizeof (image));
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_ARGB;
    auto file = openFile (path, "wb", error);
    if (file == nullptr)
        return false;
    if (png_image_write_to_stdio (&image, file.get(), 0, argb, (png_int_32) rowBytes, nullptr) == 0)
    {
        error = path + ": " + image.message;
        return false;
    }
    // FileCloser drops the result of fclose, so buffered bytes are pushed out here, where a full
    // disk can still be reported.
    if (std::fflush (file.get()) != 0 || std::ferror (file.get()) != 0)
    {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

} // namespace glanceway_host
