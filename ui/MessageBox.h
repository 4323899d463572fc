#pragma once

#include <QString>

class QWidget;

// Every modal box of the program goes through these, so that a test can find and answer it.

// A warning titled "Avertissement" with a single "OK" button.
void ShowWarningBox(const QString& text, QWidget* parent = nullptr);
// An error titled with the application's name and a single "OK" button.
void ShowErrorBox(const QString& text, QWidget* parent = nullptr);
