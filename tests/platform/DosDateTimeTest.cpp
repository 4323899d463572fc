/*
 * Checks the packing of a local time into DOS date and time bits, and the years it accepts.
 */
#include "platform/DosDateTime.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

TEST(DosDateTime, PacksLocalTimeAndRefusesYearsOutsideItsRange)
{
    EXPECT_EQ(DosDateTimeOf(LocalTime(1980, 1, 1, 0, 0, 0)), 0x00210000u);
    // Years count from 1980, so 2001 gives 21; seconds are halved, so 31 gives 15.
    EXPECT_EQ(DosDateTimeOf(LocalTime(2001, 7, 14, 13, 45, 31)),
              (21u << 25) | (7u << 21) | (14u << 16) | (13u << 11) | (45u << 5) | 15u);
    // 2107 is 1980 + 127, the most seven bits hold.
    EXPECT_TRUE(DosDateTimeOf(LocalTime(2107, 12, 31, 23, 59, 58)).has_value());
    EXPECT_FALSE(DosDateTimeOf(LocalTime(1979, 12, 31, 23, 59, 59)).has_value());
    EXPECT_FALSE(DosDateTimeOf(LocalTime(1970, 1, 2)).has_value());
    EXPECT_FALSE(DosDateTimeOf(LocalTime(2108, 1, 1, 0, 0, 0)).has_value());
}
