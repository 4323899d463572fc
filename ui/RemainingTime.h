#pragma once

#include "engine/SyncUserInterface.h"
#include "ui/ProgressText.h"

#include <chrono>
#include <optional>

// How long the pass under way should still take, judged from its pace since it began comparing: the
// share of its bytes done so far (of its files when they hold none) took the time gone by. With the box's
// announcement, what is done is what is copied.
class RemainingTime {
public:
    using Clock = std::chrono::steady_clock;
    // A pace measured over less is mostly noise.
    static constexpr auto settling = std::chrono::seconds(5);

    // The time left at `now`; nothing while the source is scanned, in the pass's first seconds, or
    // before anything is done.
    std::optional<std::chrono::seconds> estimate(const PassProgress& progress, Clock::time_point now,
                                                 const std::optional<AnnouncedCopies>& announced = std::nullopt);

private:
    char timedPass = 0; // the target of the pass being timed; 0 while none is
    Clock::time_point passStart;
};
