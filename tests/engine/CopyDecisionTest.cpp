/*
 * Checks DecideCopy against a table: each row gives a source time, what stands at the target and
 * whether a side keeps local time, then the action and refusal expected. One parameterised test
 * runs them all with Paris as the time zone. The times lie around the moment its clocks go back,
 * where local readings can order two files the wrong way round.
 */
#include "engine/CopyDecision.h"
#include "tests/support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>

namespace {

// 25 October 2026, 01:00 UTC: in Paris 03:00 summer time becomes 02:00, so 02:00-03:00 local comes twice.
constexpr time_t clocksGoBack = 1792890000;

// The size of every source, and of a target unless its row says otherwise.
constexpr std::uint64_t sourceSize = 1000;
// How far apart a drive that keeps local time may show the same file once the clocks have changed.
constexpr std::int64_t hour = 3600;

FileInfo targetOf(FileInfo::Kind kind, FileTime lastWrite, std::uint64_t size = sourceSize)
{
    FileInfo target;
    target.kind = kind;
    target.lastWrite = lastWrite;
    target.size = size;
    return target;
}

} // namespace

// Outside the unnamed namespace, since GoogleTest finds it through the namespace of its argument's
// type.
void PrintTo(CopyDecision::Action action, std::ostream* out)
{
    // Indexed by the enumerator's value: the names must follow the order of CopyDecision::Action.
    static const char* const names[] = {"Copy", "Replace", "CompareContents", "Leave", "Refuse"};
    *out << names[static_cast<int>(action)];
}

struct Decision {
    const char* what;
    FileTime source;
    FileInfo target;
    CopyDecision::Action action;
    // The errno value that goes with Refuse, 0 for the other actions.
    int refusal;
    // Last and false by default, so that rows where both sides keep UTC can leave it out.
    bool aSideKeepsLocalTime = false;
};

// Without it GoogleTest would show a failing row as raw bytes.
void PrintTo(const Decision& decision, std::ostream* out)
{
    *out << decision.what;
}

class CopyDecisionCases : public testing::TestWithParam<Decision> {};

TEST_P(CopyDecisionCases, DecidesFromWhatStandsAtTheTarget)
{
    // Local readings of these times repeat an hour: the decision must not depend on them.
    const ScopedVariable zone("TZ", "Europe/Paris");
    const CopyDecision decision =
        DecideCopy(GetParam().source, sourceSize, GetParam().target, GetParam().aSideKeepsLocalTime);
    EXPECT_EQ(decision.action, GetParam().action);
    EXPECT_EQ(decision.refusal, GetParam().refusal);
}

using Action = CopyDecision::Action;
using Kind = FileInfo::Kind;

// With t the clock change, a source at t+1.999999999 shares the two-second step of a target at t
// and is left; at t+3 it replaces it. A source at t+600 reads 02:10 and a target at t-1800 reads
// 02:30, yet the source is 2400 seconds newer: Replace. Where a side keeps local time, t+3600 and
// t+3601 against t ask for a comparison of contents, while t+3602 or another size means Replace.
// The folder and the other kind are refused although their time, 0, is older: the kind counts
// before the time.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyDecisionCases,
    testing::Values(
        Decision{"nothing there", {clocksGoBack, 0}, targetOf(Kind::Absent, {}), Action::Copy, 0},
        Decision{"older by more than two seconds",
                 {clocksGoBack + 3, 0},
                 targetOf(Kind::RegularFile, {clocksGoBack, 0}),
                 Action::Replace,
                 0},
        Decision{"older within the same two-second step",
                 {clocksGoBack + 1, 999999999},
                 targetOf(Kind::RegularFile, {clocksGoBack, 0}),
                 Action::Leave,
                 0},
        Decision{"newer", {clocksGoBack, 0}, targetOf(Kind::RegularFile, {clocksGoBack + 60, 0}), Action::Leave, 0},
        Decision{"written 02:10 local after the change, target 02:30 local before it",
                 {clocksGoBack + 600, 0},
                 targetOf(Kind::RegularFile, {clocksGoBack - 1800, 0}),
                 Action::Replace,
                 0},
        Decision{"written 02:30 local before the change, target 02:10 local after it",
                 {clocksGoBack - 1800, 0},
                 targetOf(Kind::RegularFile, {clocksGoBack + 600, 0}),
                 Action::Leave,
                 0},
        Decision{"an hour older on a drive that keeps local time, same size",
                 {clocksGoBack + hour, 0},
                 targetOf(Kind::RegularFile, {clocksGoBack, 0}),
                 Action::CompareContents,
                 0,
                 true},
        Decision{"an hour older and a second, a FAT step apart",
                 {clocksGoBack + hour + 1, 0},
                 targetOf(Kind::RegularFile, {clocksGoBack, 0}),
                 Action::CompareContents,
                 0,
                 true},
        Decision{"an hour and two seconds older: a real edit",
                 {clocksGoBack + hour + 2, 0},
                 targetOf(Kind::RegularFile, {clocksGoBack, 0}),
                 Action::Replace,
                 0,
                 true},
        Decision{"an hour older with another size",
                 {clocksGoBack + hour, 0},
                 targetOf(Kind::RegularFile, {clocksGoBack, 0}, sourceSize + 1),
                 Action::Replace,
                 0,
                 true},
        Decision{"an hour older where both sides keep UTC",
                 {clocksGoBack + hour, 0},
                 targetOf(Kind::RegularFile, {clocksGoBack, 0}),
                 Action::Replace,
                 0},
        Decision{"an hour newer on a drive that keeps local time",
                 {clocksGoBack, 0},
                 targetOf(Kind::RegularFile, {clocksGoBack + hour, 0}),
                 Action::Leave,
                 0,
                 true},
        Decision{"older folder", {clocksGoBack, 0}, targetOf(Kind::Folder, {0, 0}), Action::Refuse, EISDIR},
        Decision{"older FIFO, device or dangling link",
                 {clocksGoBack, 0},
                 targetOf(Kind::Other, {0, 0}),
                 Action::Refuse,
                 EEXIST}));
