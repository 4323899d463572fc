#pragma once

#include "engine/SyncUserInterface.h"

#include <QString>

// Where a pass is, for the status line: "Recherche des fichiers de A : 12 345 trouvés" while its source
// is scanned, then "Mise à jour de B : 1 234 / 100 000 fichiers".
QString ProgressText(const PassProgress& progress);
