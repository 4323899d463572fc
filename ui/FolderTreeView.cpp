#include "ui/FolderTreeView.h"
#include "platform/FolderRename.h"
#include "ui/MessageBox.h"
#include "ui/SystemPath.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QUrl>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// "Nouveau dossier", or "Nouveau dossier (2)" and so on when that name is taken.
QString FreeFolderName(const QDir& parent)
{
    const QString base = QStringLiteral("Nouveau dossier");
    QString name = base;
    for (int number = 2; parent.exists(name); ++number) {
        name = QStringLiteral("%1 (%2)").arg(base).arg(number);
    }
    return name;
}

// Why the folder could not take the new name; empty when it was renamed. Never replaces another folder.
QString Rename(const QString& from, const QString& to, const QString& newName)
{
    if (newName.contains(u'/')) {
        return QStringLiteral("un nom ne peut pas contenir « / »");
    }
    const std::error_code error = RenameFolder(EnginePath(from).toStdString(), EnginePath(to).toStdString());
    return error ? QString::fromLocal8Bit(error.message()) : QString();
}

} // namespace

FolderTreeView::FolderTreeView(QWidget* parent)
    : QTreeView(parent)
    , folders(new QFileSystemModel(this))
{
    folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    folders->setReadOnly(false);
#ifdef Q_OS_WIN
    // The drives, as "Ce PC" shows them.
    folders->setRootPath(QString());
#else
    folders->setRootPath(QDir::rootPath());
#endif
    setModel(folders);
    for (int column = 1; column < folders->columnCount(); ++column) {
        hideColumn(column);
    }
    setHeaderHidden(true);
    // A deep folder scrolls sideways instead of having its name cut off.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Not on a click on the chosen folder: a slip would rename it.
    setEditTriggers(EditKeyPressed);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &FolderTreeView::showContextMenu);
    // Emitted on the release of a left click only.
    connect(this, &QAbstractItemView::clicked, this, &FolderTreeView::chooseByUser);
    // Looked at once the model has settled: a rename through the tree removes the old row first.
    connect(folders, &QAbstractItemModel::rowsRemoved, this, &FolderTreeView::dropVanishedChoice, Qt::QueuedConnection);
    // A folder renamed away and back outside the tree comes back as a new row, not highlighted.
    connect(folders, &QAbstractItemModel::rowsInserted, this, &FolderTreeView::highlightChoice, Qt::QueuedConnection);
    connect(folders, &QFileSystemModel::directoryLoaded, this, [this] {
        if (showingChoice) {
            showChoice();
        }
    });
    expandTowardsHome();
}

void FolderTreeView::choose(const QByteArray& path)
{
    showingChoice = true;
    setChoice(path, false);
    showChoice();
}

// Folders are listed as they are read: each folder read on the way may push the choice out of sight.
void FolderTreeView::showChoice()
{
    const QModelIndex index = choiceIndex();
    for (QModelIndex above = index.parent(); above.isValid(); above = above.parent()) {
        expand(above);
    }
    highlightChoice();
    if (index.isValid()) {
        scrollTo(index, PositionAtCenter);
    }
}

// Invalid when there is no choice or the tree cannot show it (gone, or a name its model cannot hold).
QModelIndex FolderTreeView::choiceIndex() const
{
    if (chosen.isEmpty()) {
        return {};
    }
    const QModelIndex index = folders->index(QtPath(chosen));
    return index.isValid() && EnginePath(folders->filePath(index)) == chosen ? index : QModelIndex();
}

// Leaves an editor alone: changing the current row would close it.
void FolderTreeView::highlightChoice()
{
    if (state() == EditingState) {
        return;
    }
    const QModelIndex index = choiceIndex();
    if (!index.isValid()) {
        selectionModel()->clear();
    } else if (currentIndex() != index) {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    } else if (selectionModel()->selectedIndexes() != QModelIndexList{index}) {
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    }
}

void FolderTreeView::followRename(const QByteArray& from, const QByteArray& to)
{
    if (chosen == from || chosen.startsWith(from + EngineSeparator())) {
        setChoice(to + chosen.mid(from.size()), false);
    }
}

void FolderTreeView::dropChoice()
{
    setChoice({}, false);
}

void FolderTreeView::setChoiceLocked(bool lock)
{
    locked = lock;
    if (!locked) {
        dropVanishedChoice();
    }
}

bool FolderTreeView::isFolder(const QByteArray& path)
{
    std::error_code error;
    return std::filesystem::is_directory(FileSystemPath(path), error);
}

// Only the left button chooses; the others must not move the highlight either.
void FolderTreeView::mousePressEvent(QMouseEvent* event)
{
    showingChoice = false;
    if (event->button() == Qt::LeftButton) {
        QTreeView::mousePressEvent(event);
    }
}

// A press dragged away and released elsewhere chooses nothing: the highlight goes back to the choice.
void FolderTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    highlightChoice();
}

void FolderTreeView::wheelEvent(QWheelEvent* event)
{
    showingChoice = false;
    QTreeView::wheelEvent(event);
}

// A choice made before the window is shown, its folders already read, is brought into view once the tree
// has its size: scrolling a tree with no height does nothing.
void FolderTreeView::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    if (showingChoice) {
        showChoice();
    }
}

void FolderTreeView::keyPressEvent(QKeyEvent* event)
{
    showingChoice = false;
    const QPersistentModelIndex before = currentIndex();
    QTreeView::keyPressEvent(event);
    if (currentIndex().isValid() && currentIndex() != before) {
        chooseByUser(currentIndex());
    }
    highlightChoice();
}

bool FolderTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // A rename above or of a chosen folder would move it under its run.
    if (locked) {
        return false;
    }
    const bool editing = QTreeView::edit(index, trigger, event);
    if (editing) {
        edited = index;
    }
    return editing;
}

// Renames the folder here rather than through the model, which gives no reason when it refuses. Once
// only: the editor commits again when it loses the focus, to a box or as it closes.
void FolderTreeView::commitData(QWidget* editor)
{
    const auto* line = qobject_cast<QLineEdit*>(editor);
    const QModelIndex index = edited;
    edited = QPersistentModelIndex();
    const QString newName = line ? line->text() : QString();
    const QString oldName = folders->fileName(index);
    if (!index.isValid() || newName.isEmpty() || newName == oldName) {
        return;
    }
    const QString from = folders->filePath(index);
    const QString to = QDir(folders->filePath(index.parent())).filePath(newName);
    const QString refusal = Rename(from, to, newName);
    if (!refusal.isEmpty()) {
        // Once the editor has closed: a box taking the focus from it would close it twice.
        QMetaObject::invokeMethod(
            this,
            [this,
             text = QStringLiteral("Impossible de renommer « %1 » en « %2 » : %3.").arg(oldName, newName, refusal)] {
                ShowWarningBox(text, this);
            },
            Qt::QueuedConnection);
        return;
    }
    emit folderRenamed(EnginePath(from), EnginePath(to));
    // Once the editor has closed: the model is to drop the old row, and the editor with it.
    QMetaObject::invokeMethod(
        this,
        [this, to] {
            highlightChoice();
            scrollTo(folders->index(to));
        },
        Qt::QueuedConnection);
}

void FolderTreeView::setChoice(const QByteArray& path, bool byUser)
{
    chosen = path;
    highlightChoice();
    emit choiceChanged(byUser);
}

// While locked, a click or a key chooses nothing: the highlight then goes back to the choice.
void FolderTreeView::chooseByUser(const QModelIndex& index)
{
    if (!locked) {
        setChoice(EnginePath(folders->filePath(index)), true);
    }
}

// A run keeps the folder it opened, moved or not: its label keeps saying which until the run ends.
void FolderTreeView::dropVanishedChoice()
{
    if (!locked && !chosen.isEmpty() && !isFolder(chosen)) {
        dropChoice();
    }
}

// The root's folders, /media and /mnt among them, are in sight, and the home folder one level down.
void FolderTreeView::expandTowardsHome()
{
    for (QModelIndex index = folders->index(QDir::homePath()).parent(); index.isValid(); index = index.parent()) {
        expand(index);
    }
}

void FolderTreeView::showContextMenu(const QPoint& position)
{
    const QPersistentModelIndex index = indexAt(position);
    if (!index.isValid()) {
        return;
    }
    QMenu menu(this);
    const QAction* open = menu.addAction(QStringLiteral("Ouvrir dans le gestionnaire de fichiers"));
    QAction* rename = menu.addAction(QStringLiteral("Renommer"));
    QAction* create = menu.addAction(QStringLiteral("Nouveau dossier"));
    rename->setEnabled(!locked);
    create->setEnabled(!locked);
    // Acted on once the menu has closed and given the focus back, or an editor opened from it would
    // lose the focus at once and close.
    const QAction* chosenAction = menu.exec(viewport()->mapToGlobal(position));
    if (chosenAction == open) {
        openInFileManager(index);
    } else if (chosenAction == rename) {
        edit(index);
    } else if (chosenAction == create) {
        createFolderIn(index);
    }
}

void FolderTreeView::openInFileManager(const QModelIndex& index)
{
    const QString path = folders->filePath(index);
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        ShowErrorBox(QStringLiteral("Impossible d'ouvrir « %1 ».").arg(path), this);
    }
}

void FolderTreeView::createFolderIn(const QModelIndex& parent)
{
    const QString parentPath = folders->filePath(parent);
    const QModelIndex created = folders->mkdir(parent, FreeFolderName(QDir(parentPath)));
    if (!created.isValid()) {
        ShowErrorBox(QStringLiteral("Impossible de créer un dossier dans « %1 ».").arg(parentPath), this);
        return;
    }
    expand(parent);
    edit(created);
}
