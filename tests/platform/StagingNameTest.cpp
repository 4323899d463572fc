/*
 * Checks which names in a staging folder count as leftovers, and how those names are built from
 * host, process id and two numbers. Each case gives an age, which the test subtracts from a fixed
 * current time, so the result does not depend on the clock. The names come from StagingName::make,
 * so both halves of the class have to agree on the format.
 */
#include "platform/StagingName.h"
#include "tests/support/EndedProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>

namespace {

const time_t now = 1'800'000'000;

struct Entry {
    const char* what;
    std::string name;
    time_t age; // seconds since its status last changed
    bool leftover;
};

void PrintTo(const Entry& entry, std::ostream* out)
{
    *out << entry.what;
}

class StagingEntry : public testing::TestWithParam<Entry> {};

TEST_P(StagingEntry, IsRemovedOnlyWhenNoLiveRunCanOwnIt)
{
    EXPECT_EQ(StagingName::isLeftover(GetParam().name, now - GetParam().age, now), GetParam().leftover)
        << GetParam().name;
}

const std::string host = StagingName::thisHost();
constexpr time_t hour = 60 * 60;
// One second beyond the limit, the smallest age that is past it.
constexpr time_t overADay = StagingName::abandonedAfter + 1;

// Past the limit, age decides alone: even the name of this live process is then a leftover. Below
// it, only a process of this host known to have ended makes one, even at age 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, StagingEntry,
    testing::Values(Entry{"LiveRunOfThisHost", StagingName::make(host, getpid(), 7, 1), hour, false},
                    Entry{"EndedRunOfThisHost", StagingName::make(host, EndedProcessId(), 7, 1), 0, true},
                    Entry{"RunOfAnotherComputer", StagingName::make(host + "-elsewhere", 1, 7, 1), hour, false},
                    Entry{"AbandonedRunOfAnotherComputer", StagingName::make(host + "-elsewhere", 1, 7, 1), overADay,
                          true},
                    Entry{"LiveRunOfThisHostADayOld", StagingName::make(host, getpid(), 7, 1), overADay, true},
                    Entry{"UnknownName", "12", hour, false}, Entry{"UnknownNameADayOld", "12", overADay, true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(StagingNameOf, AnyHostGivesASafeShortName)
{
    // "/../" gives four underscores, the two bytes of "é" two, the space and the dot one each:
    // eight in all.
    EXPECT_EQ(StagingName::make("nas/../é .x", 4'000'000, 0xff, 12), "nas________x.4000000.00000000000000ff.12");
    const std::string longest = StagingName::make(std::string(300, 'h'), 4'000'000, ~0ull, ~0ull);
    EXPECT_EQ(longest, std::string(64, 'h') + ".4000000.ffffffffffffffff.18446744073709551615");
    // 64 + 1 + 7 + 1 + 16 + 1 + 20 = 110 bytes.
    EXPECT_LT(longest.size(), std::size_t{NAME_MAX} / 2);
}

} // namespace
