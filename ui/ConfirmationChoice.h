#pragma once

#include <QByteArray>

// Whether a run between these two folders is shown and confirmed before it starts; remembered in the
// settings for each pair of folders, A then B.
bool ConfirmationWanted(const QByteArray& folderA, const QByteArray& folderB);
void SetConfirmationWanted(const QByteArray& folderA, const QByteArray& folderB, bool wanted);
