/*
 * Packs an instant into 32 bits of local date and time, and compares two instants by two-second
 * steps that no time zone affects.
 */
#include "engine/DosDateTime.h"

#include <ctime>
#include <mutex>

namespace {

std::int64_t twoSecondStep(const FileTime& time)
{
    const std::int64_t seconds = time.seconds;
    // Rounds down below zero too: -1 and -2 both give step -1, where plain division would put -1
    // in step 0 beside 1.
    return seconds >= 0 ? seconds / 2 : (seconds - 1) / 2;
}

} // namespace

std::optional<std::uint32_t> DosDateTimeOf(const FileTime& time)
{
    std::tm local{};
    {
        // std::localtime hands every caller the same result.
        static std::mutex sharedResult;
        const std::lock_guard lock(sharedResult);
        const std::time_t seconds = static_cast<std::time_t>(time.seconds);
        const std::tm* converted = std::localtime(&seconds);
        if (converted == nullptr) {
            return std::nullopt;
        }
        local = *converted;
    }
    const int year = local.tm_year + 1900;
    // The year gets seven bits counted from 1980, so 2107 (127) is the last that fits.
    if (year < 1980 || year > 2107) {
        return std::nullopt;
    }
    // Seconds are halved to fit five bits: 59 is kept as 29.
    return static_cast<std::uint32_t>(year - 1980) << 25 | static_cast<std::uint32_t>(local.tm_mon + 1) << 21 |
           static_cast<std::uint32_t>(local.tm_mday) << 16 | static_cast<std::uint32_t>(local.tm_hour) << 11 |
           static_cast<std::uint32_t>(local.tm_min) << 5 | static_cast<std::uint32_t>(local.tm_sec / 2);
}

bool IsStrictlyEarlier(const FileTime& earlier, const FileTime& later)
{
    // Instants, not local clock readings: when the clocks go back, an hour repeats locally but not here.
    return twoSecondStep(earlier) < twoSecondStep(later);
}
