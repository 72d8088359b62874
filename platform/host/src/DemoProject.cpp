#include <host/DemoProject.h>
#include <host/PngCodec.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <vector>

namespace glanceway_host
{

namespace
{
    using Shader = std::uint32_t (*) (std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, int frame);

    bool image (const std::string& path, std::uint32_t w, std::uint32_t h, int frame, Shader shade, std::string& error)
    {
        std::vector<std::uint8_t> argb ((std::size_t) w * h * 4);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x)
            {
                const auto c = shade (x, y, w, h, frame);
                auto* p = argb.data() + ((std::size_t) y * w + x) * 4;
                p[0] = (std::uint8_t) (c >> 24);
                p[1] = (std::uint8_t) (c >> 16);
                p[2] = (std::uint8_t) (c >> 8);
                p[3] = (std::uint8_t) c;
            }
        return PngCodec::write (path, w, h, argb.data(), (std::size_t) w * 4, error);
    }

    // A round badge, opaque inside and transparent around it, with a soft edge.
    std::uint32_t badge (std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, int)
    {
        const double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
        const double r = std::sqrt (dx * dx + dy * dy) * 2;
        const double a = std::clamp ((1.0 - r) * 12.0, 0.0, 1.0);
        const double rc = std::min (r, 1.0);
        const auto red = (std::uint32_t) (230 - 120 * rc), green = (std::uint32_t) (120 + 80 * (0.5 - dy)), blue = 40u;
        return ((std::uint32_t) (a * 255) << 24) | (red << 16) | (green << 8) | blue;
    }

    std::uint32_t sky (std::uint32_t, std::uint32_t y, std::uint32_t, std::uint32_t h, int)
    {
        const double t = (double) y / h;
        return 0xFF000000u | ((std::uint32_t) (40 + 60 * t) << 16) | ((std::uint32_t) (80 + 90 * t) << 8) | (std::uint32_t) (160 + 60 * t);
    }

    // Numbered frames: a bar that moves one third of the way on each.
    std::uint32_t frames (std::uint32_t x, std::uint32_t, std::uint32_t w, std::uint32_t, int frame)
    {
        const bool bar = x >= (std::uint32_t) frame * w / 3 && x < (std::uint32_t) (frame + 1) * w / 3;
        return bar ? 0xFFF0F0F0u : 0xFF202830u;
    }

    void le (std::ofstream& out, std::uint32_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.put ((char) ((v >> (8 * i)) & 0xFF));
    }

    bool tone (const std::string& path, std::string& error)
    {
        const std::uint32_t rate = 44100, samples = rate * 2;
        std::ofstream out (path, std::ios::binary | std::ios::trunc);
        out.write ("RIFF", 4); le (out, 36 + samples * 2, 4); out.write ("WAVE", 4);
        out.write ("fmt ", 4); le (out, 16, 4); le (out, 1, 2); le (out, 1, 2); le (out, rate, 4); le (out, rate * 2, 4);
        le (out, 2, 2); le (out, 16, 2);
        out.write ("data", 4); le (out, samples * 2, 4);
        for (std::uint32_t i = 0; i < samples; ++i)
        {
            const double envelope = std::min (1.0, std::min (i, samples - i) / 2000.0);
            const auto s = (std::int16_t) (std::sin (2 * M_PI * 440.0 * i / rate) * 12000 * envelope);
            le (out, (std::uint16_t) s, 2);
        }
        out.flush();
        if (! out)
        {
            error = "cannot write " + path;
            return false;
        }
        return true;
    }
}

bool DemoProject::write (const std::string& dir, std::string& error)
{
    if (::mkdir (dir.c_str(), 0755) != 0 && errno != EEXIST)
    {
        error = "cannot make " + dir + ": " + std::strerror (errno);
        return false;
    }
    if (! image (dir + "/badge.png", 160, 160, 0, badge, error) || ! image (dir + "/sky.png", 640, 360, 0, sky, error))
        return false;
    for (int f = 0; f < 3; ++f)
        if (! image (dir + "/frame" + std::to_string (f) + ".png", 320, 180, f, frames, error))
            return false;
    if (! tone (dir + "/tone.wav", error))
        return false;

    std::ofstream out (dir + "/project.json", std::ios::trunc);
    out << R"({
  "items": [
    { "type": "folder", "name": "Footage", "items": [
      { "type": "still", "name": "badge.png", "file": "badge.png", "width": 160, "height": 160, "alpha": true },
      { "type": "still", "name": "sky.png", "file": "sky.png", "width": 640, "height": 360 },
      { "type": "sequence", "name": "frame[0-2].png", "files": ["frame0.png", "frame1.png", "frame2.png"],
        "width": 320, "height": 180, "fps": 10 },
      { "type": "sound", "name": "tone.wav", "file": "tone.wav", "duration": 2 } ] },
    { "type": "composition", "name": "Demo Comp", "width": 640, "height": 360, "background": [0.1, 0.12, 0.16],
      "duration": 5, "fps": 25,
      "layers": [ { "source": "badge.png", "x": 240, "y": 100 }, { "source": "sky.png", "opacity": 0.8 } ] }
  ],
  "selected": "Demo Comp"
}
)";
    out.flush();
    if (! out)
    {
        error = "cannot write " + dir + "/project.json";
        return false;
    }
    return true;
}

} // namespace glanceway_host
