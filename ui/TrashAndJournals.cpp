/*
 * Opens the trash folders and kept journals on the desktop, and words where replaced versions
 * went. Engine paths are decoded before they reach Qt, and a folder that cannot be opened ends in
 * a box. DriveOfTrash supplies the one wording of a trash's place, which both the error texts and
 * the summary sentence build on.
 */
#include "ui/TrashAndJournals.h"
#include "platform/HomeTrash.h"
#include "platform/JournalArchive.h"
#include "ui/MessageBox.h"
#include "ui/ProgressText.h"
#include "ui/SystemPath.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace {

QString Decoded(const std::string& path)
{
    return QtPath(QByteArray::fromStdString(path));
}

bool OpenFolder(const QString& folder)
{
    // The folder is checked first because openUrl would hand a plain file to whatever application
    // handles it.
    return QFileInfo(folder).isDir() && QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// " de la clé CLE_USB", " du lecteur DONNEES"; nothing for the home trash, which is the trash to a user.
QString DriveOfTrash(const TrashUsed& trash)
{
    switch (trash.drive) {
    case TrashUsed::Drive::Home:
        return {};
    case TrashUsed::Drive::Removable:
        return QStringLiteral(" de la clé ") + Decoded(trash.driveName);
    case TrashUsed::Drive::Fixed:
        break;
    }
    return QStringLiteral(" du lecteur ") + Decoded(trash.driveName);
}

} // namespace

void OpenTrash(QWidget* parent)
{
    const std::string files = HomeTrashFiles();
    // The desktop's own view of the trash is tried first, then the folder of its files; the error
    // shows only when both fail.
    if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(DesktopTrashAddress()))) &&
        (files.empty() || !OpenFolder(Decoded(files)))) {
        ShowErrorBox(QStringLiteral("Impossible d'ouvrir la corbeille."), parent);
    }
}

void OpenTrash(const TrashUsed& trash, QWidget* parent)
{
    if (trash.drive == TrashUsed::Drive::Home) {
        OpenTrash(parent);
    } else if (!OpenFolder(Decoded(trash.filesFolder))) {
        // Giving both texts to one arg call replaces them in a single pass, so a "%2" inside a
        // drive's name stays as it is.
        ShowErrorBox(QStringLiteral("Impossible d'ouvrir %1 « %2 ».").arg(TrashName(trash), Decoded(trash.filesFolder)),
                     parent);
    }
}

QString TrashName(const TrashUsed& trash)
{
    return QStringLiteral("la corbeille") + DriveOfTrash(trash);
}

std::vector<TrashUsed> HomeTrashFirst(std::vector<TrashUsed> trashes)
{
    // Stable, so the other trashes keep their order: key, home, disk becomes home, key, disk. The
    // list is taken by value, and the caller's own is left alone.
    std::stable_partition(trashes.begin(), trashes.end(),
                          [](const TrashUsed& trash) { return trash.drive == TrashUsed::Drive::Home; });
    return trashes;
}

QString KeptVersionsText(std::size_t count, const std::vector<TrashUsed>& trashes)
{
    // Another user's trash on the same drive is that drive's trash all the same, to the reader.
    QStringList drives;
    // The home trash has an empty drive text, which reads well only in first place: "dans la
    // corbeille". Later on it would leave "et dans celle" with nothing after it.
    for (const TrashUsed& trash : HomeTrashFirst(trashes)) {
        if (!drives.contains(DriveOfTrash(trash))) {
            drives << DriveOfTrash(trash);
        }
    }
    // With no trash listed, the sentence still needs a place and speaks of the plain trash.
    if (drives.isEmpty()) {
        drives << QString();
    }
    QString places = QStringLiteral("dans la corbeille") + drives.takeFirst();
    // The first place is already taken out, so the last one left gets "et": home, a key and a disk
    // give "dans la corbeille, dans celle de la clé CLE_USB et dans celle du lecteur DONNEES".
    for (qsizetype i = 0; i < drives.size(); ++i) {
        places +=
            (i + 1 == drives.size() ? QStringLiteral(" et dans celle") : QStringLiteral(", dans celle")) + drives[i];
    }
    return count == 1 ? QStringLiteral("1 version remplacée a été mise %1.").arg(places)
                      : QStringLiteral("%1 versions remplacées ont été mises %2.").arg(Grouped(count), places);
}

void OpenKeptJournals(QWidget* parent)
{
    const QString folder = Decoded(JournalArchive::DefaultFolder());
    // Tested apart from OpenFolder, so that a folder not made yet gives a mere warning, and one
    // that is there but will not open an error.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        ShowWarningBox(QStringLiteral("Aucun journal n'a encore été gardé."), parent);
    } else if (!OpenFolder(folder)) {
        ShowErrorBox(QStringLiteral("Impossible d'ouvrir le dossier des journaux « %1 ».").arg(folder), parent);
    }
}
