#include "engine/JournalText.h"

#include <gtest/gtest.h>

namespace {

RunOutcome Ended(bool interrupted, std::optional<DriveCut> cut = std::nullopt)
{
    RunOutcome outcome;
    outcome.started = true;
    outcome.interrupted = interrupted;
    outcome.driveCut = cut;
    return outcome;
}

} // namespace

TEST(StatusText, SaysHowEachKindOfEndCame)
{
    const std::string full = "23\u202F845";
    struct Case {
        SyncMode mode;
        RunOutcome outcome;
        std::string expected;
    };
    for (const Case& c : {
             Case{UpdateBFromA, Ended(false), "Mise à jour de B terminée."},
             Case{SynchroniseBoth, Ended(false), "Synchronisation terminée."},
             Case{UpdateBFromA, Ended(true), "Mise à jour de B interrompue."},
             Case{UpdateAFromB, Ended(true), "Mise à jour de A interrompue."},
             Case{UpdateBFromA, Ended(true, DriveCut{DriveEnd::Full, 'B', 23845, 784'000'000}),
                  "Mise à jour de B interrompue : plus de place sur B, " + full + " fichiers (784 Mo) non copiés."},
             Case{UpdateAFromB, Ended(true, DriveCut{DriveEnd::Full, 'A', 1, 1500}),
                  "Mise à jour de A interrompue : plus de place sur A, 1 fichiers (1,5 ko) non copiés."},
             Case{SynchroniseBoth, Ended(true, DriveCut{DriveEnd::Full, 'A', 3, 999}),
                  "Synchronisation interrompue : plus de place sur A, 3 fichiers (999 octets) non copiés."},
             Case{UpdateBFromA, Ended(true, DriveCut{DriveEnd::Gone, 'B', 23845, 1}),
                  "Mise à jour de B interrompue : lecteur débranché, " + full + " fichiers non copiés."},
             Case{SynchroniseBoth, Ended(true, DriveCut{DriveEnd::Gone, 'B', 7, 1}),
                  "Synchronisation interrompue : lecteur de B débranché, 7 fichiers non copiés."},
         }) {
        EXPECT_EQ(StatusText(c.mode, c.outcome), c.expected);
    }
}
