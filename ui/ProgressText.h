#pragma once

#include "engine/SyncUserInterface.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

// Where a pass is, for the status line: "Recherche des fichiers de A : 12 345 trouvés" while its source
// is scanned, then "Mise à jour de B : 1 234 / 100 000 fichiers, 1,2 Go / 9,8 Go (13 %)", with the
// failures so far and the time left when there are any.
QString ProgressText(const PassProgress& progress, std::optional<std::chrono::seconds> timeLeft = std::nullopt);

// The engine's texts, for the windows to say counts and sizes as the journal does.
// Digits in groups of three, separated by a narrow no-break space: "12 345".
QString Grouped(std::uint64_t number);
// A size in decimal units: "900 octets", "1,5 ko", "12 Mo", "3,2 Go".
QString SizeText(std::uint64_t bytes);
// "moins d'une minute restante", "environ 4 min restantes", "environ 1 h 05 min restantes".
QString TimeLeftText(std::chrono::seconds left);
