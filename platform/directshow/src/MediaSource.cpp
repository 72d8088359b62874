/*
 * Opens a movie with FFmpeg, gathers its properties and decodes its video with one frame of
 * look-ahead. Opening ends with a seek to 0, which proves that a first picture can be decoded. A
 * seek moves the demuxer, flushes the decoder and decodes up to the wanted time; advancing then
 * steps forward through the frame already held as next. The three frame pointers trade places, so
 * pictures are not copied. Nothing here takes decoderLock: callers on several threads must hold it
 * around seek, advance and their use of the current frame.
 */
#include "MediaSource.h"
#include "StandInCore.h"

// The FFmpeg headers are plain C; without this the linker would look for C++ names and not find
// the functions.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

#include <algorithm>
#include <cmath>
#include <sys/stat.h>
#include <utility>

namespace dsi
{
    namespace
    {
        // One microsecond, in seconds. It absorbs rounding in times computed from ticks, so a seek
        // to a frame's own time finds that frame and not the one after.
        constexpr double epsilon = 1.0e-6;

        bool decoderExists (const AVStream* s)
        {
            return avcodec_find_decoder (s->codecpar->codec_id) != nullptr;
        }
    }

    MediaSource::~MediaSource()
    {
        // These functions accept a pointer to null, so a source given up halfway through open is
        // freed correctly too.
        av_frame_free (&current);
        av_frame_free (&next);
        av_frame_free (&scratch);
        av_packet_free (&packet);
        avcodec_free_context (&decoder);
        avformat_close_input (&format);
    }

    HRESULT MediaSource::open (const std::string& path, std::shared_ptr<MediaSource>& result)
    {
        static const bool quiet = [] { av_log_set_level (AV_LOG_QUIET); return true; }();
        (void) quiet;

        // Checked before FFmpeg sees the path, since avformat_open_input would also take a URL. A
        // folder exists but is no regular file, so it gets the unknown type error.
        struct stat st {};
        if (path.empty() || ::stat (path.c_str(), &st) != 0)
            return HRESULT_FROM_WIN32 (ERROR_FILE_NOT_FOUND);
        if (! S_ISREG (st.st_mode))
            return VFW_E_UNKNOWN_FILE_TYPE;

        // The private constructor rules out make_shared. From here on, an early return frees
        // whatever was opened through the destructor.
        std::shared_ptr<MediaSource> m (new MediaSource());

        if (avformat_open_input (&m->format, path.c_str(), nullptr, nullptr) < 0)
            return VFW_E_UNKNOWN_FILE_TYPE;
        if (avformat_find_stream_info (m->format, nullptr) < 0)
            return VFW_E_INVALID_FILE_FORMAT;

        // Cover art of a sound file is a picture, not moving video.
        int video = -1;
        for (unsigned i = 0; i < m->format->nb_streams; ++i)
        {
            auto* s = m->format->streams[i];
            if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && (s->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0)
            {
                video = (int) i;
                break;
            }
        }
        // The best stream is chosen without regard to decoders, so its decoder is looked up
        // separately. Sound is only detected here, not decoded.
        const int audio = av_find_best_stream (m->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        m->hasAudio = audio >= 0 && decoderExists (m->format->streams[audio]);

        if (video < 0 && ! m->hasAudio)
            return VFW_E_CANNOT_RENDER;

        if (m->format->duration != AV_NOPTS_VALUE && m->format->duration > 0)
            m->duration = (double) m->format->duration / AV_TIME_BASE;

        if (video >= 0)
        {
            auto* s = m->format->streams[video];
            const AVCodec* codec = avcodec_find_decoder (s->codecpar->codec_id);
            if (codec == nullptr)
                return VFW_E_UNSUPPORTED_STREAM;

            m->decoder = avcodec_alloc_context3 (codec);
            m->packet = av_packet_alloc();
            m->current = av_frame_alloc();
            m->next = av_frame_alloc();
            m->scratch = av_frame_alloc();
            if (m->decoder == nullptr || m->packet == nullptr || m->current == nullptr || m->next == nullptr || m->scratch == nullptr)
                return E_OUTOFMEMORY;

            if (avcodec_parameters_to_context (m->decoder, s->codecpar) < 0)
                return VFW_E_UNSUPPORTED_STREAM;
            m->decoder->thread_count = 1;
            if (avcodec_open2 (m->decoder, codec, nullptr) < 0)
                return VFW_E_UNSUPPORTED_STREAM;

            m->videoStream = video;
            m->timeBase = av_q2d (s->time_base);
            // Some streams do not start at tick 0. With a start of 126000 and 1/90000 s ticks,
            // tick 216000 becomes 1.0 s.
            m->startPts = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
            m->width = s->codecpar->width;
            m->height = s->codecpar->height;
            if (s->codecpar->sample_aspect_ratio.num > 0 && s->codecpar->sample_aspect_ratio.den > 0)
                m->pixelAspect = av_q2d (s->codecpar->sample_aspect_ratio);

            const AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
            m->frameRate = rate.num > 0 && rate.den > 0 ? av_q2d (rate) : 0.0;

            if (m->duration <= 0.0 && s->duration != AV_NOPTS_VALUE)
                m->duration = (double) s->duration * m->timeBase;

            // This seek needs videoStream, timeBase, startPts and frameRate, so it comes after
            // them. It also leaves the first picture ready as the current frame.
            if (m->width <= 0 || m->height <= 0 || ! m->seek (0.0))
                return VFW_E_UNSUPPORTED_STREAM;

            m->hasVideo = true;
        }

        if (m->duration < 0.0 || ! std::isfinite (m->duration))
            m->duration = 0.0;

        result = std::move (m);
        return S_OK;
    }

    // Without a timestamp the time is guessed from the frame before: 1.00 is followed by 1.04 at
    // 25 frames per second, and also when the rate is unknown. A negative lastTime means no frame
    // since the flush.
    double MediaSource::frameTime (const AVFrame* f)
    {
        int64_t ts = f->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE)
            ts = f->pts;
        if (ts == AV_NOPTS_VALUE)
            return lastTime < 0.0 ? 0.0 : lastTime + (frameRate > 0.0 ? 1.0 / frameRate : 0.04);
        return (double) (ts - startPts) * timeBase;
    }

    bool MediaSource::readFrame (AVFrame* into, double& time)
    {
        for (;;)
        {
            const int r = avcodec_receive_frame (decoder, into);
            if (r == 0)
            {
                time = frameTime (into);
                lastTime = time;
                return true;
            }
            // EAGAIN means the decoder wants another packet. Once draining there are none left to
            // give, so any answer but a frame is the end.
            if (r != AVERROR (EAGAIN) || draining)
            {
                ended = true;
                return false;
            }

            if (av_read_frame (format, packet) < 0)
            {
                avcodec_send_packet (decoder, nullptr);   // flush the frames still held
                draining = true;
                continue;
            }
            if (packet->stream_index == videoStream)
                avcodec_send_packet (decoder, packet);    // a broken packet is skipped
            // Packets of other streams carry a reference as well, so each one read is released,
            // used or not.
            av_packet_unref (packet);
        }
    }

    bool MediaSource::seek (double seconds)
    {
        if (decoder == nullptr)
            return false;

        // A timestamp seek need not land on the keyframe before the time: without an index (MPEG-TS)
        // it lands on a packet near it, which may lie past the keyframe it needs, and then nothing
        // can be decoded up to the time. Such a seek starts further back, in the end from the
        // start of the file, and decodes on to the frame.
        seconds = std::max (0.0, seconds);
        if (seekNear (seconds) && decodeTo (seconds, false))
            return true;
        // The step back doubles: a seek to 10 s tries from 9, 8, 6 and 2 s, and then from the
        // start of the file.
        for (double back = 1.0; seconds - back > 0.0; back *= 2.0)
            if (seekNear (seconds - back) && decodeTo (seconds, false))
                return true;
        return seekToStart() && decodeTo (seconds, true);
    }

    bool MediaSource::seekNear (double seconds)
    {
        // Rounded down so that the target does not lie past the time: 1.5 s with 1/1000 s ticks
        // and a start of 500 gives tick 2000.
        const auto target = startPts + (int64_t) std::floor (seconds / timeBase);
        return av_seek_frame (format, videoStream, target, AVSEEK_FLAG_BACKWARD) >= 0;
    }

    bool MediaSource::seekToStart()
    {
        // Byte 0 where the format can read from any byte; an indexed format's first keyframe otherwise.
        if ((format->iformat->flags & AVFMT_NO_BYTE_SEEK) == 0 && av_seek_frame (format, -1, 0, AVSEEK_FLAG_BYTE) >= 0)
            return true;
        return av_seek_frame (format, videoStream, startPts, AVSEEK_FLAG_BACKWARD) >= 0;
    }

    bool MediaSource::decodeTo (double seconds, bool fromStart)
    {
        // Drops frames from before the jump and lets a drained decoder take packets again.
        avcodec_flush_buffers (decoder);
        draining = ended = false;
        haveCurrent = haveNext = false;
        lastTime = -1.0;

        double t = 0.0;
        // At 25 frames per second a seek to 0.1 decodes 0, 0.04 and 0.08 on the way, stops at 0.12
        // and reads 0.16 ahead. If the stream ends earlier, its last frame stays current.
        while (readFrame (scratch, t))
        {
            // The first picture after the time: the seek landed too late (only from the start
            // is that the movie's own first picture).
            if (! haveCurrent && ! fromStart && t > seconds + epsilon)
            {
                av_frame_unref (scratch);
                return false;
            }

            std::swap (current, scratch);
            av_frame_unref (scratch);
            currentTime = t;
            haveCurrent = true;
            if (t >= seconds - epsilon)
                break;
        }

        haveNext = haveCurrent && readFrame (next, nextTime);
        return haveCurrent;
    }

    bool MediaSource::advance (double seconds)
    {
        bool changed = false;
        // With 0.16 next, a call for 0.25 passes 0.16 and 0.20 and stops at 0.24. An earlier time
        // changes nothing; going back takes a seek. The replaced frame is reused for reading
        // ahead, so a pointer from currentFrame must not be kept across this call.
        while (haveNext && nextTime <= seconds + epsilon)
        {
            std::swap (current, next);
            currentTime = nextTime;
            haveNext = readFrame (next, nextTime);
            changed = true;
        }
        return changed;
    }
}
