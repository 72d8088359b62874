#include <host/PngCodec.h>

#include <png.h>
#include <cstring>

namespace glanceway_host
{

namespace
{
    // Decoded images beyond this are refused: a damaged header must not make the host allocate
    // gigabytes.
    constexpr std::uint64_t maxPixels = 64u * 1024u * 1024u;
}

bool PngCodec::read (const std::string& path, Image& out, std::string& error)
{
    png_image image;
    std::memset (&image, 0, sizeof (image));
    image.version = PNG_IMAGE_VERSION;

    if (png_image_begin_read_from_file (&image, path.c_str()) == 0)
    {
        error = path + ": " + image.message;
        png_image_free (&image);
        return false;
    }
    if ((std::uint64_t) image.width * image.height > maxPixels)
    {
        error = path + ": image too large";
        png_image_free (&image);
        return false;
    }

    image.format = PNG_FORMAT_ARGB;
    std::vector<std::uint8_t> pixels ((std::size_t) PNG_IMAGE_SIZE (image));
    if (png_image_finish_read (&image, nullptr, pixels.data(), 0, nullptr) == 0)
    {
        error = path + ": " + image.message;
        png_image_free (&image);
        return false;
    }
    out.width = image.width;
    out.height = image.height;
    out.argb = std::move (pixels);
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
    if (png_image_write_to_file (&image, path.c_str(), 0, argb, (png_int_32) rowBytes, nullptr) == 0)
    {
        error = path + ": " + image.message;
        return false;
    }
    return true;
}

} // namespace glanceway_host
