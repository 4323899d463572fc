/*
 * Estimates the time left from the share done since the first call that saw the pass comparing. It
 * has to be called during the scan too: only a zero total or a new target restarts the clock.
 */
#include "ui/RemainingTime.h"

std::optional<std::chrono::seconds> RemainingTime::estimate(const PassProgress& progress, Clock::time_point now,
                                                            const std::optional<AnnouncedCopies>& announced)
{
    if (progress.total == 0) {
        // Forgetting the letter makes the next pass start afresh, even towards the same target.
        timedPass = 0;
        return std::nullopt;
    }
    if (progress.targetLetter != timedPass) {
        timedPass = progress.targetLetter;
        passStart = now;
    }
    const auto elapsed = std::chrono::duration<double>(now - passStart);
    const PassShare share = ShareOf(progress, announced);
    const double done = share.totalBytes > 0   ? double(share.bytes) / double(share.totalBytes)
                        : share.totalFiles > 0 ? double(share.files) / double(share.totalFiles)
                                               : 0;
    if (elapsed < settling || done <= 0) {
        return std::nullopt;
    }
    // 30 seconds for a quarter done leave 30 * 0.75 / 0.25 = 90. The cast below truncates, so 0.5
    // is added to round.
    const double left = done >= 1 ? 0 : elapsed.count() * (1 - done) / done;
    return std::chrono::seconds(static_cast<std::chrono::seconds::rep>(left + 0.5));
}
