/*
 * Breaks a time down into local calendar fields and packs them into 32 bits, the date in the upper
 * half and the time of day in the lower.
 */
#include "platform/DosDateTime.h"

#include <ctime>

std::optional<std::uint32_t> DosDateTimeOf(const FileTime& time)
{
    std::tm local{};
    const std::time_t seconds = static_cast<std::time_t>(time.seconds);
#ifdef _WIN32
    if (localtime_s(&local, &seconds) != 0) {
        return std::nullopt;
    }
#else
    // localtime_r, unlike std::localtime, does not look at the time zone file again at every call.
    if (localtime_r(&seconds, &local) == nullptr) {
        return std::nullopt;
    }
#endif
    const int year = local.tm_year + 1900;
    // The year has the seven bits from bit 25 up, so 1980 + 127 = 2107 is the last that fits.
    if (year < 1980 || year > 2107) {
        return std::nullopt;
    }
    // Months count from 0 in tm but from 1 here; seconds are halved to fit five bits, so 59
    // becomes 29.
    return static_cast<std::uint32_t>(year - 1980) << 25 | static_cast<std::uint32_t>(local.tm_mon + 1) << 21 |
           static_cast<std::uint32_t>(local.tm_mday) << 16 | static_cast<std::uint32_t>(local.tm_hour) << 11 |
           static_cast<std::uint32_t>(local.tm_min) << 5 | static_cast<std::uint32_t>(local.tm_sec / 2);
}
