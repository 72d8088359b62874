// The graph's timeline: run state, position, rate and the completion of the movie. Shared by
// the graph (which raises EC_COMPLETE) and the video renderer (which shows the frame of the
// position and is told of every change), on any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace dsi
{
    class GraphClock
    {
    public:
        enum class State { stopped, paused, running };

        struct Snapshot
        {
            State state;
            double position;
            double rate;
            double seekPoint;          // where the last seek landed
            std::uint64_t seekCount;   // changes with every seek
            bool completed;
        };

        explicit GraphClock (double durationSeconds) : duration (durationSeconds) {}

        Snapshot snapshot()
        {
            std::lock_guard<std::mutex> g (lock);
            return { state, positionLocked(), rate, seekPoint, seekCount, completed };
        }

        double getDuration() const noexcept   { return duration; }
        double position()                     { std::lock_guard<std::mutex> g (lock); return positionLocked(); }

        /** A change of the run state. Starting to run clears the completion, as the renderers
            do on Run: a movie run at its end completes again at once. */
        void setState (State s)
        {
            std::lock_guard<std::mutex> g (lock);
            base = positionLocked();
            baseTime = Clock::now();
            if (s == State::running && state != State::running)
                completed = false;
            state = s;
            changedLocked();
        }

        /** A seek: clamped to the movie, it clears the completion. */
        void seek (double seconds)
        {
            std::lock_guard<std::mutex> g (lock);
            seconds = seconds < 0.0 ? 0.0 : (seconds > duration ? duration : seconds);
            base = seekPoint = seconds;
            baseTime = Clock::now();
            completed = false;
            ++seekCount;
            changedLocked();
        }

        void setRate (double r)
        {
            std::lock_guard<std::mutex> g (lock);
            base = positionLocked();
            baseTime = Clock::now();
            rate = r;
            changedLocked();
        }

        double getRate()   { std::lock_guard<std::mutex> g (lock); return rate; }

        /** Calls the listener after every change of state, position or rate, on the thread that
            made it and under the clock's lock (so it must not call the clock). Answers the number
            that removes it; once removeListener returns, the listener is not called any more. */
        int addListener (std::function<void()> listener)
        {
            std::lock_guard<std::mutex> g (lock);
            listeners[++lastListener] = std::move (listener);
            return lastListener;
        }

        void removeListener (int id)
        {
            std::lock_guard<std::mutex> g (lock);
            listeners.erase (id);
        }

        /** Waits, on the graph's thread, until a running movie reaches its end; true then (the
            completion is recorded and the position stays at the end), false when asked to quit. */
        bool waitForCompletion (const bool& quit, std::unique_lock<std::mutex>& held);

        std::mutex lock;
        std::condition_variable changed;

    private:
        using Clock = std::chrono::steady_clock;

        void changedLocked()
        {
            changed.notify_all();
            for (auto& l : listeners)
                l.second();
        }

        double positionLocked() const
        {
            if (state != State::running || completed)
                return base;
            const double elapsed = std::chrono::duration<double> (Clock::now() - baseTime).count();
            const double p = base + elapsed * rate;
            return p < duration ? p : duration;
        }

        const double duration;
        State state = State::stopped;
        double base = 0.0;
        Clock::time_point baseTime = Clock::now();
        double rate = 1.0;
        double seekPoint = 0.0;
        std::uint64_t seekCount = 0;
        bool completed = false;
        std::map<int, std::function<void()>> listeners;
        int lastListener = 0;
    };

    inline bool GraphClock::waitForCompletion (const bool& quit, std::unique_lock<std::mutex>& held)
    {
        for (;;)
        {
            if (quit)
                return false;

            if (state == State::running && ! completed)
            {
                const double left = (duration - positionLocked()) / (rate > 0.0 ? rate : 1.0);
                if (left <= 0.0)
                {
                    completed = true;
                    base = duration;
                    baseTime = Clock::now();
                    return true;
                }
                changed.wait_for (held, std::chrono::duration<double> (left));
            }
            else
            {
                changed.wait (held);
            }
        }
    }
}
