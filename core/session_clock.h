#pragma once
// The start and pause readings of a drill session's clock, taken from the steady clock
// (Clock::steadySeconds), so that setting the wall clock, or midnight, means nothing to it.
// Held time (a pause, or a notice between levels) does not count: releasing the clock moves
// the start reading on by the time it was held.
#include <algorithm>

class SessionClock {
public:
    // The clock starts (again) from nothing at `now`.
    void start(double now)
    {
        startTime_ = now;
        pauseTime_ = now;
        held_ = false;
    }
    // A pause or a notice: the time from `now` on does not count until release(). Holding a
    // held clock takes a new reading, so the time between the two readings counts.
    void hold(double now)
    {
        pauseTime_ = now;
        held_ = true;
    }
    // The session goes on; the held time is skipped.
    void release(double now)
    {
        if (held_)
            startTime_ += Between(pauseTime_, now);
        held_ = false;
    }
    // Seconds of session time at `now`; while held, at the hold reading.
    double elapsed(double now) const { return Between(startTime_, held_ ? pauseTime_ : now); }

    bool held() const { return held_; }
    double startTime() const { return startTime_; }
    double pauseTime() const { return pauseTime_; }

    // Seconds from one steady reading to a later one; never negative.
    static double Between(double from, double to) { return std::max(0.0, to - from); }

private:
    double startTime_ = 0;
    double pauseTime_ = 0;
    bool held_ = false;
};
