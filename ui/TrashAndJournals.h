#pragma once

class QWidget;

// The places a run leaves things for the user to look at later, opened by the desktop.

// The trash, where replaced versions are kept: the desktop's own view of it (trash:/), which gathers
// the trash of every drive, else the home trash's folder. Says so in a box when neither opens.
void OpenTrash(QWidget* parent);
// The folder of the kept journals, created when no run has kept one yet.
void OpenKeptJournals(QWidget* parent);
