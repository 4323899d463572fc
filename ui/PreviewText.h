#pragma once

#include "engine/RunOutcome.h"
#include "engine/SyncUserInterface.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The texts of the look ahead that comes before a run and of the box that asks for it.

// Where the look ahead is, for the status line: "Recherche des fichiers de A : 12 345 trouvés", then
// "Comparaison avec B : 1 234 / 100 000 fichiers".
QString PreviewProgressText(const PassProgress& progress);
// What a pass would do: "A -> B : 3 fichiers à copier (2 nouveaux, 1 plus récent), 1 dossier à créer,
// 1,4 Go à écrire.", or "A -> B : aucun fichier à copier."
QString PassPreviewText(const PassSummary& pass);
// "Place libre sur B : 350 Mo seulement." when the pass's bytes would not fit on its target; else empty.
QString NoRoomText(const PassSummary& pass);
// What a pass would leave out that the count of failures does not tell: what the pair's rules exclude, its
// hidden folders, and the files held back by a target folder that cannot be made or entered. Empty when none.
QStringList LeftOutTexts(const PassSummary& pass);
// What a pair's rules leave out of a folder: "1 dossier, 2 fichiers exclus".
QString ExcludedCountText(std::uint64_t folders, std::uint64_t files);
