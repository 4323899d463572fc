#include "ui/TrashAndJournals.h"
#include "platform/HomeTrash.h"
#include "platform/JournalArchive.h"
#include "ui/MessageBox.h"
#include "ui/SystemPath.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

QString Decoded(const std::string& path)
{
    return QtPath(QByteArray::fromStdString(path));
}

bool OpenFolder(const QString& folder)
{
    return QFileInfo(folder).isDir() && QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace

void OpenTrash(QWidget* parent)
{
    const std::string files = HomeTrashFiles();
    if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(DesktopTrashAddress()))) &&
        (files.empty() || !OpenFolder(Decoded(files)))) {
        ShowErrorBox(QStringLiteral("Impossible d'ouvrir la corbeille."), parent);
    }
}

void OpenKeptJournals(QWidget* parent)
{
    const QString folder = Decoded(JournalArchive::DefaultFolder());
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        ShowWarningBox(QStringLiteral("Aucun journal n'a encore été gardé."), parent);
    } else if (!OpenFolder(folder)) {
        ShowErrorBox(QStringLiteral("Impossible d'ouvrir le dossier des journaux « %1 ».").arg(folder), parent);
    }
}
