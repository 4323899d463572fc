#include "engine/DosDateTime.h"

namespace {

std::int64_t twoSecondStep(const timespec& time)
{
    const std::int64_t seconds = time.tv_sec;
    return seconds >= 0 ? seconds / 2 : (seconds - 1) / 2;
}

} // namespace

std::optional<std::uint32_t> DosDateTimeOf(const timespec& time)
{
    std::tm local{};
    if (localtime_r(&time.tv_sec, &local) == nullptr) {
        return std::nullopt;
    }
    const int year = local.tm_year + 1900;
    if (year < 1980 || year > 2107) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(year - 1980) << 25 | static_cast<std::uint32_t>(local.tm_mon + 1) << 21 |
           static_cast<std::uint32_t>(local.tm_mday) << 16 | static_cast<std::uint32_t>(local.tm_hour) << 11 |
           static_cast<std::uint32_t>(local.tm_min) << 5 | static_cast<std::uint32_t>(local.tm_sec / 2);
}

bool IsStrictlyEarlier(const timespec& earlier, const timespec& later)
{
    // Instants, not local clock readings: when the clocks go back, an hour repeats locally but not here.
    return twoSecondStep(earlier) < twoSecondStep(later);
}
