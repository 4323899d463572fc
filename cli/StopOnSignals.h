#pragma once

#include <signal.h>

#include <array>

class SyncEngine;

// While it lives, SIGINT, SIGTERM and SIGHUP ask the engine to stop after the file in hand, and a
// second one ends the program at once. A signal ignored when the program started (nohup, a background
// job) stays ignored. Only one may live at a time.
class StopOnSignals {
public:
    explicit StopOnSignals(SyncEngine& engine);
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;
    ~StopOnSignals();

    // The number of the first signal received, 0 when none was.
    int received() const;

private:
    static constexpr std::array<int, 3> stopSignals{SIGINT, SIGTERM, SIGHUP};
    std::array<struct sigaction, stopSignals.size()> previous{};
};
