/*
 * Builds the program's message boxes: two notices with one button that share a helper, and one
 * question with two buttons. Each call blocks in exec() until the box is closed, so the caller's
 * next line runs after the user's answer.
 */
#include "ui/MessageBox.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

void ShowMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text, QWidget* parent)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    // Under Qt's default format, text that looks like HTML is rendered as such; a file name
    // holding tags must show as it is spelled.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void ShowWarningBox(const QString& text, QWidget* parent)
{
    ShowMessageBox(QMessageBox::Warning, QStringLiteral("Avertissement"), text, parent);
}

void ShowErrorBox(const QString& text, QWidget* parent)
{
    ShowMessageBox(QMessageBox::Critical, QCoreApplication::applicationName(), text, parent);
}

bool AskToForgetPair(const QString& refusal, const QString& advice, QWidget* parent)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Avertissement"), refusal, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(advice);
    QPushButton* forget = box.addButton(QStringLiteral("Oublier la paire et continuer"), QMessageBox::AcceptRole);
    box.setDefaultButton(box.addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole));
    box.exec();
    // Escape and the title bar's close button count as the only button with RejectRole, so
    // dismissing the box returns false.
    return box.clickedButton() == forget;
}
