#include "ui/Application.h"
#include "ui/MessageBox.h"

#include <QLibraryInfo>
#include <QLocale>

#include <exception>

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // The name, not the display name: Qt would append a display name to every window title.
    setApplicationName(QStringLiteral("Dossaro"));
    // Settings go to $XDG_CONFIG_HOME/dossaro/Dossaro.conf.
    setOrganizationName(QStringLiteral("dossaro"));
    // Names the installed desktop entry, whose icon and name the task bar shows (on Wayland, only so).
    setDesktopFileName(QStringLiteral(DOSSARO_APP_ID));
    // The program speaks French: so do Qt's own menus and boxes, whatever the locale.
    if (qtTexts.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installTranslator(&qtTexts);
    }
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
        return false;
    }
}
