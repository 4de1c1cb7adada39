#pragma once
// The run and pause timer of the pipeline's stages.

#include <cstdint>

class Stopwatch {
public:
    Stopwatch();

    // Running from now on; the totals stay as they were.
    void Start();
    // Running: the interval joins the run time, and the watch pauses. Answers the run time.
    double Pause();
    // Paused or stopped: the interval joins the paused time, and the watch runs.
    void Resume();
    // Ends the current interval (run or paused) and stops. Answers the run time.
    double Stop();

    double GetRunSeconds() const { return runSeconds; }
    double GetPausedSeconds() const { return pausedSeconds; }

private:
    enum State { Running = 0, Paused = 1, Stopped = 2 };

    std::int64_t Counter() const;
    double Interval();

    int state = Stopped;
    std::int64_t start = 0;
    std::int64_t now = 0;
    std::int64_t frequency;
    std::int64_t overhead = 0;
    double runSeconds = 0;
    double pausedSeconds = 0;
};
