#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glanceway_host
{

/** Reads and writes PNG files as straight (not premultiplied) 8-bit pixels in the memory order
    alpha, red, green, blue, the order of the host's 8-bit worlds. Uses libpng. */
class PngCodec
{
public:
    struct Image
    {
        std::uint32_t width = 0, height = 0;
        std::vector<std::uint8_t> argb;   // width * height * 4 bytes, rows packed
    };

    /** False, with a reason, for a missing, unreadable or broken file. */
    static bool read (const std::string& path, Image& out, std::string& error);
    /** The image's size from its header, without decoding it; false, with a reason, for a file
        that is not a PNG image. */
    static bool readSize (const std::string& path, std::uint32_t& width, std::uint32_t& height, std::string& error);
    /** Rows `rowBytes` apart in `argb`. False, with a reason, when the file cannot be written. */
    static bool write (const std::string& path, std::uint32_t width, std::uint32_t height,
                       const std::uint8_t* argb, std::size_t rowBytes, std::string& error);
};

} // namespace glanceway_host
