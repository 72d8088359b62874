// A movie file opened with FFmpeg: what the graph reports about it (duration, picture size,
// streams) and the video decoder that the renderer pulls frames from.
#pragma once

#include <directshow/dshow.h>

#include <memory>
#include <mutex>
#include <string>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace dsi
{
    class MediaSource
    {
    public:
        ~MediaSource();

        /** Opens the file and checks that its streams can be decoded: the video stream must give
            a first picture. Answers the DirectShow error of RenderFile on failure. */
        static HRESULT open (const std::string& path, std::shared_ptr<MediaSource>& result);

        double duration = 0.0;          // seconds
        bool   hasVideo = false;
        bool   hasAudio = false;
        int    width = 0, height = 0;   // native picture size
        double pixelAspect = 1.0;       // sample aspect ratio of the pixels
        double frameRate = 0.0;

        // The decoder. The frame shown for a position: after a seek to s, the first frame that
        // starts at or after s; from then on, the latest frame that has started.
        std::mutex decoderLock;
        /** Positions the decoder for a seek to s seconds; the current frame is the first frame at
            or after s, or the last frame of the stream. */
        bool seek (double seconds);
        /** Moves on to the latest frame that has started by t; true when the frame changed. */
        bool advance (double seconds);
        /** The current frame and its presentation time; null before the first seek. */
        AVFrame* currentFrame() const noexcept      { return haveCurrent ? current : nullptr; }
        double currentFrameTime() const noexcept    { return currentTime; }
        /** When the frame after the current one starts; a negative value when there is none. */
        double nextFrameTime() const noexcept       { return haveNext ? nextTime : -1.0; }

    private:
        MediaSource() = default;
        bool seekNear (double seconds);
        bool seekToStart();
        /** Decodes from where the demuxer stands to the frame shown for a seek to s; false when no
            frame came, or (unless decoding from the start) the first came after s. */
        bool decodeTo (double seconds, bool fromStart);
        bool readFrame (AVFrame* into, double& time);
        double frameTime (const AVFrame*);

        AVFormatContext* format = nullptr;
        AVCodecContext* decoder = nullptr;
        AVPacket* packet = nullptr;
        int videoStream = -1;
        double timeBase = 0.0;
        int64_t startPts = 0;
        bool draining = false, ended = false;

        AVFrame* current = nullptr;
        AVFrame* next = nullptr;
        AVFrame* scratch = nullptr;
        bool haveCurrent = false, haveNext = false;
        double currentTime = 0.0, nextTime = 0.0, lastTime = -1.0;
    };
}
