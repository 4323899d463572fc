#include "ui/MessageBox.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

void ShowMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text, QWidget* parent)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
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
