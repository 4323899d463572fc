#pragma once

#include <QString>

class QWidget;

// Every modal box of the program goes through these, so that a test can find and answer it.

// A warning titled "Avertissement" with a single "OK" button.
void ShowWarningBox(const QString& text, QWidget* parent = nullptr);
// An error titled with the application's name and a single "OK" button.
void ShowErrorBox(const QString& text, QWidget* parent = nullptr);
// A refusal to write into a folder emptied since the last run, titled "Avertissement": true when the user
// answers "Oublier la paire et continuer", false on "Annuler" (the default: most often a drive is missing).
bool AskToForgetPair(const QString& refusal, QWidget* parent = nullptr);
