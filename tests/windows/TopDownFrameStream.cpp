/*
 * Agrees on a sample allocator with the downstream input pin, then runs one thread that copies
 * movie frames into that allocator's samples and passes them on. chooseAllocator is for the time
 * of connecting; start commits the allocator and launches deliver on the thread, and stop ends
 * both. After a start, even one whose stream has run out, stop must be called before the next
 * start has an effect.
 */
#include "TopDownFrameStream.h"

#include <algorithm>
#include <cstring>

namespace TopDownMovieSource
{
HRESULT FrameStream::chooseAllocator (IMemInputPin& input, const Movie& movie, QKComPtr<IMemAllocator>& allocator)
{
    HRESULT hr = input.GetAllocator (allocator.resetAndGetPointerAddress());
    if (FAILED (hr))
        hr = CoCreateInstance (CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator, allocator.out());
    if (FAILED (hr))
        return hr;

    ALLOCATOR_PROPERTIES wanted {}, got {};
    input.GetAllocatorRequirements (&wanted);
    // The pin's wishes are only ever raised. A pin that states none leaves zeros and gets 2
    // buffers of one frame with alignment 1.
    wanted.cBuffers = std::max<long> (wanted.cBuffers, 2);
    wanted.cbBuffer = std::max<long> (wanted.cbBuffer, (long) movie.frameBytes());
    wanted.cbAlign = std::max<long> (wanted.cbAlign, 1);
    hr = allocator->SetProperties (&wanted, &got);
    // The allocator may grant less than asked, and deliver copies a whole frame into each buffer.
    if (SUCCEEDED (hr) && got.cbBuffer < (long) movie.frameBytes())
        hr = E_FAIL;
    if (SUCCEEDED (hr))
        hr = input.NotifyAllocator (allocator, FALSE);
    if (FAILED (hr))
        allocator.release();
    return hr;
}

void FrameStream::start (std::shared_ptr<const Movie> movie, Downstream downstream, Segment segment)
{
    // A thread that has finished stays joinable until stop joins it.
    if (thread.joinable() || movie == nullptr || ! downstream.receiver || ! downstream.input
         || ! downstream.allocator || FAILED (downstream.allocator->Commit()))
        return;

    committed = downstream.allocator;
    stopRequested = false;
    thread = std::thread ([this, movie = std::move (movie), downstream = std::move (downstream), segment]() mutable
    {
        CoInitializeEx (nullptr, COINIT_MULTITHREADED);
        deliver (*movie, downstream, segment, stopRequested);
        // This thread's references go before its COM apartment does.
        downstream = {};
        movie.reset();
        CoUninitialize();
    });
}

void FrameStream::stop()
{
    // The flag is set before the decommit, so a thread woken by it finds the request; the join
    // comes last because it waits for that thread.
    stopRequested = true;
    if (committed)
        committed->Decommit();
    if (thread.joinable())
        thread.join();
    committed.release();
}

void FrameStream::deliver (const Movie& movie, const Downstream& downstream, Segment segment, const std::atomic<bool>& stopRequested)
{
    downstream.receiver->NewSegment (segment.from, segment.to, segment.rate);

    int n = 0;
    // At 25 fps frames start 400000 units apart, so a segment from 500000 begins with frame 2 at
    // 800000.
    while (n < movie.frameCount && movie.frameStart (n) < segment.from)
        ++n;

    for (; n < movie.frameCount && movie.frameStart (n) < segment.to; ++n)
    {
        IMediaSample* given = nullptr;
        if (stopRequested || FAILED (downstream.allocator->GetBuffer (&given, nullptr, nullptr, 0)))
            return;
        const auto sample = adopted (given);

        BYTE* data = nullptr;
        sample->GetPointer (&data);
        std::memcpy (data, movie.frame (n), movie.frameBytes());
        sample->SetActualDataLength ((long) movie.frameBytes());
        // With a segment from 800000 at rate 2 and 25 fps, frame 3 runs from 200000 to 400000. The
        // end is the next frame's start, so no gaps arise.
        REFERENCE_TIME start = (REFERENCE_TIME) ((double) (movie.frameStart (n) - segment.from) / segment.rate);
        REFERENCE_TIME end = (REFERENCE_TIME) ((double) (movie.frameStart (n + 1) - segment.from) / segment.rate);
        sample->SetTime (&start, &end);
        sample->SetSyncPoint (TRUE);

        // S_FALSE is a success code but means that no more samples are wanted, hence the test
        // against S_OK.
        if (downstream.input->Receive (sample) != S_OK)
            return;
    }

    if (! stopRequested)
        downstream.receiver->EndOfStream();
}
}
