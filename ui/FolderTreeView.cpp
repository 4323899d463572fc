#include "FolderTreeView.h"
#include "MessageBox.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMenu>
#include <QUrl>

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

} // namespace

FolderTreeView::FolderTreeView(QWidget* parent)
    : QTreeView(parent)
    , folders(new QFileSystemModel(this))
{
    folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    folders->setReadOnly(false);
    folders->setRootPath(QDir::rootPath());
    setModel(folders);
    for (int column = 1; column < folders->columnCount(); ++column) {
        hideColumn(column);
    }
    setHeaderHidden(true);
    // A deep folder scrolls sideways instead of having its name cut off.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setEditTriggers(EditKeyPressed | SelectedClicked);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &FolderTreeView::showContextMenu);
    expandTowardsHome();
}

QString FolderTreeView::Selection() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QString() : folders->filePath(selected.front());
}

void FolderTreeView::selectPath(const QString& path)
{
    const QModelIndex index = folders->index(path);
    setCurrentIndex(index);
    scrollTo(index);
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
    setCurrentIndex(index);
    QMenu menu(this);
    const QAction* open = menu.addAction(QStringLiteral("Ouvrir dans le gestionnaire de fichiers"));
    const QAction* rename = menu.addAction(QStringLiteral("Renommer"));
    const QAction* create = menu.addAction(QStringLiteral("Nouveau dossier"));
    // Acted on once the menu has closed and given the focus back, or an editor opened from it would
    // lose the focus at once and close.
    const QAction* chosen = menu.exec(viewport()->mapToGlobal(position));
    if (chosen == open) {
        openInFileManager(index);
    } else if (chosen == rename) {
        edit(index);
    } else if (chosen == create) {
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
    setCurrentIndex(created);
    edit(created);
}
