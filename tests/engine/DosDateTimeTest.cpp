/*
 * Checks how local times are packed into 32-bit DOS dates and how two file times are ordered in
 * steps of two seconds. Dates outside 1980 to 2107 have no packed form, yet the ordering must
 * still hold for them.
 */
#include "engine/DosDateTime.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

TEST(DosDateTime, PacksLocalTimeAndRefusesYearsOutsideItsRange)
{
    // Year 0 since 1980, month 1 at bit 21 and day 1 at bit 16: 0x200000 + 0x10000.
    EXPECT_EQ(DosDateTimeOf(LocalTime(1980, 1, 1, 0, 0, 0)), 0x00210000u);
    // 2001 is stored as 21, and 31 seconds as 15, the odd second being lost.
    EXPECT_EQ(DosDateTimeOf(LocalTime(2001, 7, 14, 13, 45, 31)),
              (21u << 25) | (7u << 21) | (14u << 16) | (13u << 11) | (45u << 5) | 15u);
    // The last year that fits: 1980 + 127, the most seven bits hold.
    EXPECT_TRUE(DosDateTimeOf(LocalTime(2107, 12, 31, 23, 59, 58)).has_value());
    EXPECT_FALSE(DosDateTimeOf(LocalTime(1979, 12, 31, 23, 59, 59)).has_value());
    EXPECT_FALSE(DosDateTimeOf(LocalTime(1970, 1, 2)).has_value());
    EXPECT_FALSE(DosDateTimeOf(LocalTime(2108, 1, 1, 0, 0, 0)).has_value());
}

struct Ordering {
    const char* what;
    FileTime earlier;
    FileTime later;
    bool strictlyEarlier;
};

class TimeOrdering : public testing::TestWithParam<Ordering> {};

TEST_P(TimeOrdering, ComparesInTwoSecondSteps)
{
    EXPECT_EQ(IsStrictlyEarlier(GetParam().earlier, GetParam().later), GetParam().strictlyEarlier) << GetParam().what;
}

// Steps count, not distance: 10:00:00 and 10:00:01.999999999 share one, while 10:00:01 and
// 10:00:02 do not. The same goes before 1980, where 10 and 11.5 seconds share a step and 10 and 13
// do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeOrdering,
    testing::Values(Ordering{"same instant", LocalTime(2020, 5, 1), LocalTime(2020, 5, 1), false},
                    Ordering{"same step", LocalTime(2020, 5, 1, 10, 0, 0), LocalTime(2020, 5, 1, 10, 0, 1, 999999999),
                             false},
                    Ordering{"next step", LocalTime(2020, 5, 1, 10, 0, 1), LocalTime(2020, 5, 1, 10, 0, 2), true},
                    Ordering{"later one first", LocalTime(2021, 1, 1), LocalTime(2020, 12, 31), false},
                    Ordering{"year apart", LocalTime(2019, 12, 31, 23, 59, 58), LocalTime(2020, 1, 1, 0, 0, 0), true},
                    Ordering{"both before 1980, same step", {10, 0}, {11, 500000000}, false},
                    Ordering{"both before 1980, steps apart", {10, 0}, {13, 0}, true},
                    Ordering{"before 1980 against 2020", LocalTime(1975, 6, 1), LocalTime(2020, 6, 1), true},
                    Ordering{"2020 against before 1980", LocalTime(2020, 6, 1), LocalTime(1975, 6, 1), false},
                    Ordering{"before the epoch", {-5, 0}, {-2, 0}, true}));
