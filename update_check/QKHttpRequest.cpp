#include "QKHttpRequest.h"
#include "QKHttpConnection.h"
#include "QKHttpTransferLimits.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

namespace
{
    std::atomic<int> currentPollIntervalMs      { QKHttpTransferLimits().pollIntervalMs };
    std::atomic<int> currentTransferLimitMs     { QKHttpTransferLimits().transferLimitMs };
    std::atomic<int> currentConnectionTimeoutMs { QKHttpTransferLimits().connectionTimeoutMs };
    std::atomic<int> currentMaxBodyBytes        { QKHttpTransferLimits().maxBodyBytes };

    using Clock = std::chrono::steady_clock;

    /** What one attempt's job and its read task share.

        The read task opens the connection and reads the body on a thread of its own, so that the
        job can stop it at any moment by cancelling the connection: while it connects, sends,
        waits for the reply or reads. Everything the task touches lives here and is owned
        jointly (the task holds a share), and the job waits for the task after cancelling it,
        which wakes the connection's wait at once. So no read task outlives its job.
    */
    struct Transfer
    {
        enum class Phase { connecting, connected, finished };

        Transfer (const QKHttpRequest& request, int timeoutMs, int bodyLimit)
            : connection (std::make_unique<QKHttpConnection> (request, timeoutMs)),
              targetFile (request.targetFile),
              maxBody (bodyLimit)
        {
        }

        // Guarded by `lock`; the task writes its results before it sets `phase`.
        std::mutex lock;
        std::condition_variable changed;
        Phase phase = Phase::connecting;
        bool goAhead = false, abandoned = false;
        bool opened = false, brokeOff = false, tooLarge = false, writeFailed = false;
        int statusCode = 0;
        juce::StringPairArray headers { true };
        juce::MemoryBlock body;

        // Read by the job for its progress calls while the task reads.
        std::atomic<juce::int64> position { 0 }, totalLength { -1 };

        const std::unique_ptr<QKHttpConnection> connection;
        const juce::String targetFile;
        const int maxBody;
    };

    void setPhase (Transfer& t, Transfer::Phase phase)
    {
        {
            const std::lock_guard<std::mutex> guard (t.lock);
            t.phase = phase;
        }

        t.changed.notify_all();
    }

    void readBody (Transfer& t)
    {
        constexpr int chunkSize = 8192;
        juce::HeapBlock<char> chunk (chunkSize);
        std::unique_ptr<juce::FileOutputStream> file;
        bool tooLarge = false, writeFailed = false;

        if (t.targetFile.isNotEmpty())
        {
            file = std::make_unique<juce::FileOutputStream> (juce::File (t.targetFile), 1024);
            writeFailed = file->failedToOpen();
        }

        juce::MemoryBlock body;

        while (! writeFailed)
        {
            const int numRead = t.connection->read (chunk, chunkSize);

            if (numRead <= 0)
                break;

            if (file != nullptr)
            {
                if (! file->write (chunk, (size_t) numRead))
                    writeFailed = true;
            }
            else if ((juce::int64) body.getSize() + numRead > (juce::int64) t.maxBody)
            {
                tooLarge = true;
                break;
            }
            else
            {
                body.append (chunk, (size_t) numRead);
            }

            t.position += numRead;
        }

        const auto total = t.totalLength.load();
        const bool brokeOff = ! tooLarge && ! writeFailed
                               && (t.connection->hasFailed() || (total >= 0 && t.position.load() != total));

        if (file != nullptr)
        {
            file->flush();
            writeFailed = writeFailed || file->getStatus().failed();
            file.reset();
        }

        const std::lock_guard<std::mutex> guard (t.lock);
        t.body = std::move (body);
        t.tooLarge = tooLarge;
        t.writeFailed = writeFailed;
        t.brokeOff = brokeOff;
    }

    void runReadTask (Transfer& t)
    {
        const bool opened = t.connection->open();

        {
            const std::lock_guard<std::mutex> guard (t.lock);
            t.opened = opened;
            t.statusCode = juce::jmax (0, t.connection->getStatusCode());

            if (opened)
            {
                t.headers = t.connection->getResponseHeaders();
                t.totalLength = t.connection->getTotalLength();
            }

            t.phase = Transfer::Phase::connected;
        }

        t.changed.notify_all();

        if (! opened)
            return;

        {
            std::unique_lock<std::mutex> guard (t.lock);
            t.changed.wait (guard, [&t] { return t.goAhead || t.abandoned; });

            if (t.abandoned)
                return;
        }

        readBody (t);
        setPhase (t, Transfer::Phase::finished);
    }

    /** Stops the task wherever it is; the cancel wakes it, and it returns at once. */
    void abandon (Transfer& t)
    {
        {
            const std::lock_guard<std::mutex> guard (t.lock);
            t.abandoned = true;
        }

        t.changed.notify_all();
        t.connection->cancel();
    }

    /** Waits until the task has left the given phase or the deadline has passed; early wake-ups
        wait again until the deadline. True when the phase was left. */
    bool waitToLeave (Transfer& t, Transfer::Phase phase, Clock::time_point deadline)
    {
        std::unique_lock<std::mutex> guard (t.lock);
        return t.changed.wait_until (guard, deadline, [&t, phase] { return t.phase != phase; });
    }

    QKHttpResponse failure (int result, int statusCode = 0)
    {
        QKHttpResponse response;
        response.result = result;
        response.statusCode = statusCode;
        return response;
    }
}

//==============================================================================
QKHttpRequest::QKHttpRequest (const juce::URL& a) : address (a) {}

QKHttpRequest::QKHttpRequest (const juce::URL& a, bool post, const juce::String& target)
    : address (a), usePost (post), targetFile (target)
{
}

//==============================================================================
QKHttpTransferLimits QKHttpTransferLimits::get()
{
    QKHttpTransferLimits limits;
    limits.pollIntervalMs      = currentPollIntervalMs.load();
    limits.transferLimitMs     = currentTransferLimitMs.load();
    limits.connectionTimeoutMs = currentConnectionTimeoutMs.load();
    limits.maxBodyBytes        = currentMaxBodyBytes.load();
    return limits;
}

void QKHttpTransferLimits::set (const QKHttpTransferLimits& newLimits)
{
    currentPollIntervalMs      = juce::jmax (1, newLimits.pollIntervalMs);
    currentTransferLimitMs     = juce::jmax (1, newLimits.transferLimitMs);
    currentConnectionTimeoutMs = juce::jmax (1, newLimits.connectionTimeoutMs);
    currentMaxBodyBytes        = juce::jmax (0, newLimits.maxBodyBytes);
}

QKHttpResponse QKHttpRequest::perform (const QKHttpProgressCallback& onProgress,
                                       const std::function<bool()>& shouldAbort) const
{
    const auto limits = QKHttpTransferLimits::get();
    const auto poll = std::chrono::milliseconds (limits.pollIntervalMs);

    auto progress = [&onProgress] (int stage, juce::int64 position, juce::int64 total)
    {
        return onProgress == nullptr || onProgress (stage, position, total);
    };

    auto aborting = [&shouldAbort] { return shouldAbort != nullptr && shouldAbort(); };

    // A download must not replace anything and must have somewhere to go; nothing is sent when
    // it cannot.
    if (targetFile.isNotEmpty())
    {
        if (! juce::File::isAbsolutePath (targetFile))
            return failure (QKHttpResult::targetNotWritable);

        const juce::File target (targetFile);

        if (target.exists())
            return failure (QKHttpResult::targetExists);

        const auto folder = target.getParentDirectory();

        if (! folder.isDirectory() && folder.createDirectory().failed())
            return failure (QKHttpResult::targetNotWritable);

        if (! target.hasWriteAccess())
            return failure (QKHttpResult::targetNotWritable);
    }

    if (! progress (stageStarted, 0, 0))
        return failure (QKHttpResult::cancelled);

    // The read task opens the connection and, once told to go ahead, reads the body.
    auto transfer = std::make_shared<Transfer> (*this, limits.connectionTimeoutMs, limits.maxBodyBytes);
    std::future<void> task;

    try
    {
        task = std::async (std::launch::async, [transfer] { runReadTask (*transfer); });
    }
    catch (...)
    {
        progress (stageFailed, 0, 0);
        return failure (QKHttpResult::noConnection);
    }

    // After task.wait() the task has ended, and what it left in the transfer is the job's alone.
    auto giveUp = [&] (int result)
    {
        abandon (*transfer);
        task.wait();
        progress (stageFailed, 0, 0);
        return failure (result, transfer->statusCode);
    };

    // The HTTP stack bounds the connection by the time-out; the job only adds a safety net and
    // listens for a stop request while it waits.
    const auto connectDeadline = Clock::now() + std::chrono::milliseconds (2 * limits.connectionTimeoutMs + 1000);

    while (! waitToLeave (*transfer, Transfer::Phase::connecting, Clock::now() + poll))
    {
        if (aborting())
            return giveUp (QKHttpResult::cancelled);

        if (Clock::now() >= connectDeadline)
            return giveUp (QKHttpResult::noConnection);
    }

    bool opened = false;
    int statusCode = 0;

    {
        // The task is waiting for the go-ahead (or has ended): these no longer change.
        const std::lock_guard<std::mutex> guard (transfer->lock);
        opened = transfer->opened;
        statusCode = transfer->statusCode;
    }

    if (! opened)
    {
        task.wait();
        progress (stageFailed, 0, 0);
        return failure (QKHttpResult::noConnection, statusCode);
    }

    if (! progress (stageTransferring, 0, transfer->totalLength.load()))
    {
        abandon (*transfer);
        task.wait();
        return failure (QKHttpResult::cancelled, statusCode);
    }

    // Let the task read the body.
    {
        const std::lock_guard<std::mutex> guard (transfer->lock);
        transfer->goAhead = true;
    }

    transfer->changed.notify_all();

    // Poll: the body has transferLimitMs, counted in polling cycles rather than on a clock, to
    // arrive. A stop is obeyed at the end of a cycle: the progress callback's, once the body is
    // being read, ends the transfer as a give-up (the body came in part, or not in time); the
    // pool's means the requester is going away and gets no reply at all.
    int elapsedMs = 0;
    bool stopRequested = false;

    for (;;)
    {
        const bool finished = waitToLeave (*transfer, Transfer::Phase::connected, Clock::now() + poll);
        elapsedMs += limits.pollIntervalMs;

        if (! progress (stageTransferring, transfer->position.load(), transfer->totalLength.load()))
            stopRequested = true;

        if (finished)
            break;

        if (aborting())
            return giveUp (QKHttpResult::cancelled);

        if (stopRequested || elapsedMs >= limits.transferLimitMs)
            return giveUp (QKHttpResult::timedOut);
    }

    task.wait();

    QKHttpResponse response;
    response.statusCode = statusCode;

    if (transfer->tooLarge || transfer->writeFailed || transfer->brokeOff)
    {
        response.result = transfer->tooLarge    ? QKHttpResult::bodyTooLarge
                        : transfer->writeFailed ? QKHttpResult::targetNotWritable
                                                : QKHttpResult::noConnection;
        progress (stageFailed, 0, 0);
        return response;
    }

    response.result = QKHttpResult::ok;
    response.headers = transfer->headers;

    if (targetFile.isEmpty())
        response.body = std::move (transfer->body);

    progress (stageFinished, transfer->position.load(), transfer->totalLength.load());

    if (response.headers.size() == 0 && response.body.isEmpty())
        response.result = QKHttpResult::noConnection;

    return response;
}
