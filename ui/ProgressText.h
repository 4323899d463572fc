#pragma once

#include "engine/RunOutcome.h"
#include "engine/SyncUserInterface.h"

#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// What the confirmation box announced a pass would copy, before the user started the run.
struct AnnouncedCopies {
    std::size_t files = 0;
    std::uint64_t bytes = 0;
};

// The announcement for the pass `progress` is about: the pass of `passes` with its letters; nothing announced
// for a pass the look ahead did not come to.
AnnouncedCopies AnnouncementFor(const std::vector<PassSummary>& passes, const PassProgress& progress);

// How far a pass has got: with an announcement, its copies settled of those announced, the totals growing
// with copies found since; else its files compared of those found.
struct PassShare {
    std::uint64_t files = 0;
    std::uint64_t totalFiles = 0;
    std::uint64_t bytes = 0;
    std::uint64_t totalBytes = 0;
};
PassShare ShareOf(const PassProgress& progress, const std::optional<AnnouncedCopies>& announced);

// Where a pass is, for the status line: "Recherche des fichiers de A : 12 345 trouvés" while its source
// is scanned, then "Mise à jour de B : 1 234 / 100 000 fichiers, 1,2 Go / 9,8 Go (13 %)" (as ShareOf counts),
// with the failures so far and the time left when there are any. A pass announced with nothing to copy tells
// its comparison: "Comparaison avec A : 1 234 / 100 000 fichiers".
QString ProgressText(const PassProgress& progress, std::optional<std::chrono::seconds> timeLeft = std::nullopt,
                     const std::optional<AnnouncedCopies>& announced = std::nullopt);
// "Comparaison avec B : 1 234 / 100 000 fichiers": the files of a pass compared so far.
QString ComparisonText(const PassProgress& progress);

// The engine's texts, for the windows to say counts and sizes as the journal does.
// Digits in groups of three, separated by a narrow no-break space: "12 345".
QString Grouped(std::uint64_t number);
// A size in decimal units: "900 octets", "1,5 ko", "12 Mo", "3,2 Go".
QString SizeText(std::uint64_t bytes);
// "moins d'une minute restante", "environ 4 min restantes", "environ 1 h 05 min restantes".
QString TimeLeftText(std::chrono::seconds left);
