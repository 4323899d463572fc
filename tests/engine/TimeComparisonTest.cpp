#include "engine/TimeComparison.h"
#include "tests/support/LocalTime.h"

#include <gtest/gtest.h>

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
