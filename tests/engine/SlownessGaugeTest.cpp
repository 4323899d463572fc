#include "engine/SlownessGauge.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

struct Pattern {
    const char* what;
    int slowEvery; // every n-th operation is slow; 1: all of them
    int operations;
    bool slow;
};

class SlownessGaugeTest : public testing::TestWithParam<Pattern> {};

TEST_P(SlownessGaugeTest, CallsSlowOnlyWhatIsMostlySlow)
{
    SlownessGauge gauge(300us);
    bool slow = false;
    for (int operation = 1; operation <= GetParam().operations; ++operation) {
        slow = gauge.isSlowAfter(operation % GetParam().slowEvery == 0 ? 5ms : 2us);
    }
    EXPECT_EQ(slow, GetParam().slow);
}

INSTANTIATE_TEST_SUITE_P(Patterns, SlownessGaugeTest,
                         testing::Values(Pattern{"ShareFromTheSixteenthLookUp", 1, 16, true},
                                         Pattern{"NotBeforeThat", 1, 15, false},
                                         Pattern{"StallsOfALocalDisk", 3, 1000, false},
                                         Pattern{"HalfSlow", 2, 64, true}),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
