#pragma once

#include <QString>

class QWidget;

// Every modal box of the program goes through these, so that a test can find and answer it.

// A warning titled "Avertissement" with a single "OK" button.
void ShowWarningBox(const QString& text, QWidget* parent = nullptr);
// An error titled with the application's name and a single "OK" button.
void ShowErrorBox(const QString& text, QWidget* parent = nullptr);
// What the memory of a pair refused, titled "Avertissement", with `advice` below: true when the user answers
// "Oublier la paire et continuer", false on "Annuler" (the default: most often a drive is missing or a
// clock was moved).
bool AskToForgetPair(const QString& refusal, const QString& advice, QWidget* parent = nullptr);
