#pragma once

#include <QTreeView>

class QFileSystemModel;

// A tree of every folder from the root down, hidden ones included, read as nodes are expanded and
// watched for changes. Folders can be renamed in place and created from the context menu.
class FolderTreeView : public QTreeView {
    Q_OBJECT

public:
    explicit FolderTreeView(QWidget* parent = nullptr);

    // The selected folder's path, without a trailing '/' except for the root; empty when none is selected.
    QString Selection() const;
    void selectPath(const QString& path);

private:
    void expandTowardsHome();
    void showContextMenu(const QPoint& position);
    void openInFileManager(const QModelIndex& index);
    void createFolderIn(const QModelIndex& parent);

    QFileSystemModel* folders;
};
