#pragma once

class SyncEngine;

// While it lives, the system's requests to stop (SIGINT, SIGTERM and SIGHUP; Ctrl+C and Ctrl+Break on
// Windows) ask the engine to stop after the file in hand, and a second one ends the program at once. A
// request ignored when the program started (nohup, a background job) stays ignored. Only one may live at
// a time.
class StopOnSignals {
public:
    explicit StopOnSignals(SyncEngine& engine);
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;
    ~StopOnSignals();

    // The number of the first signal received (SIGINT for Ctrl+C, SIGBREAK for Ctrl+Break), 0 when none was.
    int received() const;
};
