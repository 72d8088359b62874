#pragma once

// The media-sample side of the tests' top-down movie source filter (TopDownMovieSource.h): the
// allocator agreed with the downstream input pin, and the streaming thread that fills its samples
// with the movie's frames and hands them downstream.
#include "TopDownComSupport.h"
#include "TopDownMovie.h"

#include <atomic>
#include <memory>
#include <thread>

namespace TopDownMovieSource
{
    class FrameStream
    {
    public:
        /** Where a stream runs: the frames that start at or after `from` and before `to`, with
            times relative to `from`, at `rate`. */
        struct Segment
        {
            LONGLONG from = 0, to = 0;
            double rate = 1.0;
        };

        /** What the stream delivers to: the connected input pin, its memory side and allocator. */
        struct Downstream
        {
            QKComPtr<IPin> receiver;
            QKComPtr<IMemInputPin> input;
            QKComPtr<IMemAllocator> allocator;
        };

        FrameStream() = default;
        ~FrameStream()   { stop(); }

        /** An allocator the input pin agreed to, of at least two buffers of a frame each. */
        static HRESULT chooseAllocator (IMemInputPin& input, const Movie& movie, QKComPtr<IMemAllocator>& allocator);

        /** Commits the allocator and starts the thread, which holds references of its own to the
            movie and to everything downstream it uses. Not while a stream runs. */
        void start (std::shared_ptr<const Movie> movie, Downstream downstream, Segment segment);

        /** Ends the stream: a thread waiting for a buffer is woken by the decommit, one held in
            Receive by the downstream filter's flush or stop. */
        void stop();

    private:
        static void deliver (const Movie& movie, const Downstream& downstream, Segment segment, const std::atomic<bool>& stopRequested);

        std::thread thread;
        QKComPtr<IMemAllocator> committed;
        std::atomic<bool> stopRequested { false };

        FrameStream (const FrameStream&) = delete;
        FrameStream& operator= (const FrameStream&) = delete;
    };
}
