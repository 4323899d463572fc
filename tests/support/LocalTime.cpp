/*
 * Turns calendar fields into a FileTime through mktime, in the process's time zone.
 */
#include "tests/support/LocalTime.h"

#include <ctime>

FileTime LocalTime(int year, int month, int day, int hour, int minute, int second, long nanoseconds)
{
    std::tm local{};
    // tm counts years from 1900 and months from 0: March 2024 is 124 and 2.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // Lets mktime work out whether daylight saving applies.
    local.tm_isdst = -1;
    return {std::mktime(&local), static_cast<std::uint32_t>(nanoseconds)};
}
