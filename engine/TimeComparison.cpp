#include "engine/TimeComparison.h"

#include <cstdint>

namespace {

std::int64_t twoSecondStep(const FileTime& time)
{
    const std::int64_t seconds = time.seconds;
    return seconds >= 0 ? seconds / 2 : (seconds - 1) / 2;
}

} // namespace

bool IsStrictlyEarlier(const FileTime& earlier, const FileTime& later)
{
    // Instants, not local clock readings: when the clocks go back, an hour repeats locally but not here.
    return twoSecondStep(earlier) < twoSecondStep(later);
}

bool IsOneHourApart(const FileTime& x, const FileTime& y)
{
    constexpr std::int64_t hourInSteps = 3600 / 2;
    const std::int64_t apart = twoSecondStep(x) - twoSecondStep(y);
    return apart == hourInSteps || apart == -hourInSteps;
}
