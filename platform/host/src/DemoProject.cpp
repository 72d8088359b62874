/*
 * Fills a folder with a small demo project: generated PNG images, a WAV tone, a movie if ffmpeg
 * can make one, then a JSON project and a script that refer to them by name. The media come first
 * because the outcome of the movie decides what the project and the script mention. A missing
 * movie only adds a note; any other failure returns false at once, and files already written stay
 * in the folder.
 */
#include <host/DemoProject.h>
#include <host/HostFiles.h>
#include <host/PngCodec.h>

#include "RunProgram.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace glanceway_host
{

namespace
{
    using Shader = std::uint32_t (*) (std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, int frame);

    // Calls the shader once per pixel, row by row, and stores its 0xAARRGGBB value as the bytes A,
    // R, G, B whatever the machine's byte order: 0xFF202830 becomes FF 20 28 30. Rows are packed,
    // so the stride handed to the codec is w * 4.
    bool image (const std::string& path, std::uint32_t w, std::uint32_t h, int frame, Shader shade, std::string& error)
    {
        // The cast comes first so that the product is computed in std::size_t and not in 32 bits.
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
        // Sampling at pixel centres, hence the 0.5, keeps the disc symmetrical. r is 0 in the
        // middle and 1 where the circle touches the image's sides.
        const double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
        const double r = std::sqrt (dx * dx + dy * dy) * 2;
        // Alpha stays full up to r = 11/12 and falls to zero at r = 1, which on a 160 pixel badge
        // is a rim of about 7 pixels.
        const double a = std::clamp ((1.0 - r) * 12.0, 0.0, 1.0);
        // r exceeds 1 in the corners; the limit keeps red between 110 and 230 there. Green runs
        // from about 200 at the top to 120 at the bottom, so each channel fits its 8 bits.
        const double rc = std::min (r, 1.0);
        const auto red = (std::uint32_t) (230 - 120 * rc), green = (std::uint32_t) (120 + 80 * (0.5 - dy)), blue = 40u;
        return ((std::uint32_t) (a * 255) << 24) | (red << 16) | (green << 8) | blue;
    }

    std::uint32_t sky (std::uint32_t, std::uint32_t y, std::uint32_t, std::uint32_t h, int)
    {
        // t stays below 1 because y is less than h, so the channels end just under 100, 170 and
        // 220 and cannot spill into their neighbours.
        const double t = (double) y / h;
        return 0xFF000000u | ((std::uint32_t) (40 + 60 * t) << 16) | ((std::uint32_t) (80 + 90 * t) << 8) | (std::uint32_t) (160 + 60 * t);
    }

    // Numbered frames: a bar that moves one third of the way on each.
    std::uint32_t frames (std::uint32_t x, std::uint32_t, std::uint32_t w, std::uint32_t, int frame)
    {
        // Multiplying before dividing makes each bar start exactly where the previous one ended,
        // even when w is not a multiple of 3: at 320 wide the bars begin at 0, 106 and 213, and
        // the last ends at 320.
        const bool bar = x >= (std::uint32_t) frame * w / 3 && x < (std::uint32_t) (frame + 1) * w / 3;
        return bar ? 0xFFF0F0F0u : 0xFF202830u;
    }

    // Writes the low byte first, as WAV requires, independent of the machine. bytes must not
    // exceed 4, since a shift by 32 or more is undefined for this type.
    void le (std::ofstream& out, std::uint32_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.put ((char) ((v >> (8 * i)) & 0xFF));
    }

    bool tone (const std::string& path, std::string& error)
    {
        // Two seconds, matching the duration given for tone.wav in the project. With one 16-bit
        // channel that is 88200 samples and 176400 bytes of data.
        const std::uint32_t rate = 44100, samples = rate * 2;
        std::ofstream out (HostFiles::pathOf (path), std::ios::binary | std::ios::trunc);
        // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the fmt chunk
        // and 8 for the data header make the 36 added to the sample bytes.
        out.write ("RIFF", 4); le (out, 36 + samples * 2, 4); out.write ("WAVE", 4);
        // The fmt fields must keep this order: chunk size 16, format 1 (PCM), one channel, sample
        // rate, bytes per second, then bytes per sample frame and bits per sample.
        out.write ("fmt ", 4); le (out, 16, 4); le (out, 1, 2); le (out, 1, 2); le (out, rate, 4); le (out, rate * 2, 4);
        le (out, 2, 2); le (out, 16, 2);
        out.write ("data", 4); le (out, samples * 2, 4);
        for (std::uint32_t i = 0; i < samples; ++i)
        {
            // Fades in and out over 2000 samples, about 45 ms, so that the tone does not click at
            // either end.
            const double envelope = std::min (1.0, std::min (i, samples - i) / 2000.0);
            const auto s = (std::int16_t) (std::sin (2 * 3.14159265358979323846 * 440.0 * i / rate) * 12000 * envelope);
            le (out, (std::uint16_t) s, 2);
        }
        // Flushing before the test brings out errors still hidden in the buffer. A failed open is
        // caught here too, because the stream stays in its failed state.
        out.flush();
        if (! out)
        {
            error = "cannot write " + path;
            return false;
        }
        return true;
    }
    // A two-second test pattern with a tone. H.264 where ffmpeg has it, MPEG-4 part 2 otherwise.
    bool movie (const std::string& ffmpeg, const std::string& path, std::string& note)
    {
        // A name that starts with '-' would read as an option.
        const std::string output = path[0] == '-' ? "./" + path : path;
        int status = -1;
        // Each codec gets a full run; -y lets the second overwrite whatever the first left behind.
        for (const char* codec : { "libx264", "mpeg4" })
        {
            std::vector<std::string> argv = { ffmpeg, "-y", "-v", "error", "-nostdin",
                                              "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2",
                                              "-f", "lavfi", "-i", "sine=frequency=440:duration=2",
                                              "-c:v", codec, "-pix_fmt", "yuv420p", "-g", "25", "-c:a", "aac",
                                              "-shortest", output };
            const auto run = runProgram (argv);
            // A program that cannot start would fail the same way with the other codec, so the
            // loop ends here.
            if (! run.started)
            {
                note = run.notFound ? "no movie: the " + ffmpeg + " program was not found"
                                    : "no movie: " + ffmpeg + " did not start (" + run.startError + ")";
                return false;
            }
            status = run.status;
            std::error_code ec;
            const auto size = std::filesystem::file_size (HostFiles::pathOf (path), ec);
            // A zero exit status is not enough: the file must also exist and hold data. The
            // error_code overload reports a missing file through ec instead of throwing.
            if (status == 0 && ! ec && size > 0)
                return true;
        }
        // Removes a partial file left by the failed attempts; a failure to remove it is ignored.
        // The status in the note is that of the last codec tried.
        std::error_code ignored;
        std::filesystem::remove (HostFiles::pathOf (path), ignored);
        note = "no movie: " + ffmpeg + " could not make one (exit status " + std::to_string (status) + ")";
        return false;
    }

    bool writeText (const std::string& path, const std::string& text, std::string& error)
    {
        std::ofstream out (HostFiles::pathOf (path), std::ios::binary | std::ios::trunc);
        out << text;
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
    std::vector<std::string> notes;
    // The notes are dropped, so this caller is not told when the movie is missing.
    return write (dir, error, notes);
}

bool DemoProject::write (const std::string& dir, std::string& error, std::vector<std::string>& notes,
                         const std::string& ffmpegProgram)
{
    if (dir.empty())
    {
        error = "no folder named for the demo project";
        return false;
    }
    if (! HostFiles::makeDirectory (dir, error))
        return false;
    // The sizes here and in the loop below are repeated in the project text and must be changed
    // together.
    if (! image (dir + "/badge.png", 160, 160, 0, badge, error) || ! image (dir + "/sky.png", 480, 270, 0, sky, error))
        return false;
    for (int f = 0; f < 3; ++f)
        if (! image (dir + "/frame" + std::to_string (f) + ".png", 320, 180, f, frames, error))
            return false;
    if (! tone (dir + "/tone.wav", error))
        return false;
    std::string note;
    const bool haveMovie = movie (ffmpegProgram, dir + "/clip.mp4", note);
    // Appends to the caller's list without clearing it, and carries on: the project is complete
    // without a movie.
    if (! haveMovie)
        notes.push_back (note);

    // The composition leaves a margin of its background colour round the card, and the badge
    // overlaps the card's edge, so both layers and the background are seen.
    std::string project = R"({
  "items": [
    { "type": "folder", "name": "Footage", "items": [
      { "type": "still", "name": "badge.png", "file": "badge.png", "width": 160, "height": 160, "alpha": true },
      { "type": "still", "name": "sky.png", "file": "sky.png", "width": 480, "height": 270 },
      { "type": "sequence", "name": "frame[0-2].png", "files": ["frame0.png", "frame1.png", "frame2.png"],
        "width": 320, "height": 180, "fps": 10 },
)";
    // The movie sits between two other items and brings its own comma, so the list remains valid
    // JSON with or without it.
    if (haveMovie)
        project += R"(      { "type": "movie", "name": "clip.mp4", "file": "clip.mp4" },
)";
    project += R"(      { "type": "sound", "name": "tone.wav", "file": "tone.wav", "duration": 2 } ] },
    { "type": "composition", "name": "Demo Comp", "width": 640, "height": 360, "background": [0.55, 0.16, 0.22],
      "duration": 5, "fps": 25,
      "layers": [ { "source": "badge.png", "x": 420, "y": 150 }, { "source": "sky.png", "x": 40, "y": 45, "opacity": 0.9 } ] }
  ],
  "selected": "Demo Comp"
}
)";
    if (! writeText (dir + "/" + projectFileName, project, error))
        return false;

    // The select lines use the item names from the project text, so renaming an item means
    // changing both. The command shown in the header spells out its file names and does not follow
    // projectFileName or scriptFileName.
    std::string script = R"(# The Glanceway demo for glanceway-host's script mode:
#   glanceway-host --module Glanceway.aex --project project.json --script demo-script.txt --out DIR
# The host opens the panel from its Window menu; the user then selects each item of the demo
# project in turn and works the panel's flyout menu. Every snapshot is a PNG of the panel as it
# is on screen, written to --out DIR (or next to this script).
menu Glanceway
resize 800x500
ticks 10
# Start from known settings: transparency grid, "Fit Up To 100%".
flyout 30
flyout 33
print flyout

select Demo Comp
ticks 10
snapshot 01-composition.png
# "Fit": enlarged to the panel.
flyout 34
ticks 5
snapshot 02-composition-fit.png
# Back to "Fit Up To 100%", then "Show Info" off and on again.
flyout 33
flyout 40
ticks 5
snapshot 03-composition-info-off.png
flyout 40

select badge.png
ticks 10
snapshot 04-still-grid.png
# "Custom Color": the host's picker answers with an orange.
picker 230 120 40
flyout 31
ticks 5
snapshot 05-still-custom-colour.png
# "Composition Background": a footage item brings opaque black.
flyout 32
ticks 5
snapshot 06-still-composition-background.png
flyout 30

select frame[0-2].png
ticks 10
snapshot 07-sequence.png
)";
    // Selects the clip only when the project lists it. Snapshot 08 is then simply absent, and 09
    // and 10 keep their numbers.
    if (haveMovie)
        script += R"(
select clip.mp4
wait 1500
snapshot 08-movie.png
)";
    script += R"(
select tone.wav
wait 1000
snapshot 09-sound.png

# The host's interface switches to its light colours.
scheme light
select Demo Comp
ticks 15
snapshot 10-light-scheme.png
print flyout
)";
    return writeText (dir + "/" + scriptFileName, script, error);
}

} // namespace glanceway_host
