#pragma once

#include "engine/TrashUsed.h"

#include <QString>

#include <cstddef>
#include <vector>

class QWidget;

// The places a run leaves things for the user to look at later, opened by the desktop.

// The trash, where replaced versions are kept: the desktop's own view of it (trash:/), which gathers
// the trash of every drive, else the home trash's folder. Says so in a box when neither opens.
void OpenTrash(QWidget* parent);
// A drive's trash, by the folder of its files, as file managers show it; the home one as above.
void OpenTrash(const TrashUsed& trash, QWidget* parent);
// "la corbeille", "la corbeille de la clé CLE_USB", "la corbeille du lecteur DONNEES".
QString TrashName(const TrashUsed& trash);
// The home trash first, which a user knows best; the others in the order given.
std::vector<TrashUsed> HomeTrashFirst(std::vector<TrashUsed> trashes);
// "1 version remplacée a été mise dans la corbeille de la clé CLE_USB.": where the `count` versions a run
// replaced were kept, each drive once, the home trash first.
QString KeptVersionsText(std::size_t count, const std::vector<TrashUsed>& trashes);
// The folder of the kept journals, created when no run has kept one yet.
void OpenKeptJournals(QWidget* parent);
