/*
 * Opens a media file with libavformat and fills a Result with its picture size, frame rate,
 * duration and whether it has moving video or sound.
 */
#include <host/FootageProbe.h>

extern "C"
{
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

namespace glanceway_host
{

namespace
{
    double rate (AVRational r)
    {
        return r.num > 0 && r.den > 0 ? (double) r.num / (double) r.den : 0.0;
    }
}

FootageProbe::Result FootageProbe::probe (const std::string& path)
{
    Result r;
    AVFormatContext* context = nullptr;
    // When opening fails, libavformat frees the context itself, so only the later exits close it.
    if (avformat_open_input (&context, path.c_str(), nullptr, nullptr) != 0)
    {
        r.error = "cannot open " + path + " as media";
        return r;
    }
    if (avformat_find_stream_info (context, nullptr) < 0)
    {
        r.error = "no streams found in " + path;
        avformat_close_input (&context);
        return r;
    }

    const int video = av_find_best_stream (context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audio = av_find_best_stream (context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (video >= 0)
    {
        const AVStream* s = context->streams[video];
        // Cover art and single images are pictures, not moving video.
        const bool picture = (s->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0 || s->nb_frames == 1;
        // A still leaves hasVideo false yet keeps its size, and that width is what lets it past
        // the final check for neither video nor sound.
        r.hasVideo = ! picture;
        r.width = s->codecpar->width;
        r.height = s->codecpar->height;
        // The average rate is preferred; the stream's base rate stands in when the average is
        // unset, which rate reports as 0.
        r.fps = rate (s->avg_frame_rate) > 0 ? rate (s->avg_frame_rate) : rate (s->r_frame_rate);
    }
    r.hasAudio = audio >= 0;
    if (context->duration > 0)
        r.durationSeconds = (double) context->duration / AV_TIME_BASE;
    avformat_close_input (&context);

    if (! r.hasVideo && ! r.hasAudio && r.width == 0)
    {
        r.error = path + " holds neither video nor sound";
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace glanceway_host
