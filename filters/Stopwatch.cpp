/*
 * Splits steady-clock time into a running total and a paused total. Counter supplies raw ticks,
 * and Interval turns the ticks since start into seconds. Pause and Resume close the current
 * interval into one of the totals and take a new start, while Start only opens an interval and
 * drops one that is still open.
 */
#include "filters/Stopwatch.h"

#include <chrono>

Stopwatch::Stopwatch() : frequency(std::chrono::steady_clock::period::den / std::chrono::steady_clock::period::num)
{
    const std::int64_t a = Counter();
    const std::int64_t b = Counter();
    overhead = b - a;
}

std::int64_t Stopwatch::Counter() const
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

// Seconds since the last transition, with the cost of one counter read taken off.
double Stopwatch::Interval()
{
    now = Counter();
    // With start 1000, now 1500 and overhead 40 this gives 460 ticks. An interval no longer than
    // the overhead comes out as zero or less and counts as 0.0 seconds, so a total never shrinks.
    const std::int64_t ticks = now - overhead - start;
    return ticks > 0 ? double(ticks) / double(frequency) : 0.0;
}

void Stopwatch::Start()
{
    start = Counter();
    state = Running;
}

double Stopwatch::Pause()
{
    if (state == Running) {
        runSeconds += Interval();
        state = Paused;
        // Read again after the sum, so that the time spent on the sum falls in neither total.
        start = Counter();
    }
    return runSeconds;
}

void Stopwatch::Resume()
{
    if (state == Paused || state == Stopped) {
        pausedSeconds += Interval();
        state = Running;
        start = Counter();
    }
}

double Stopwatch::Stop()
{
    if (state == Running)
        runSeconds += Interval();
    else if (state == Paused)
        pausedSeconds += Interval();
    state = Stopped;
    return runSeconds;
}
