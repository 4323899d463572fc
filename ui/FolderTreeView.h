#pragma once

#include <QByteArray>
#include <QPersistentModelIndex>
#include <QTreeView>

class QFileSystemModel;

// A tree of every folder from the root down, hidden ones included, read as nodes are expanded and
// watched for changes. The user chooses a folder with a left click or the keyboard; the choice is a
// path, and what the tree highlights is always the choice, or nothing when there is none or the tree
// cannot show it. Folders can be renamed in place (F2 or the context menu) and created from the context
// menu; neither moves the highlight. While the choice is locked, the user may still look around the tree
// but neither choose another folder nor rename or create one.
class FolderTreeView : public QTreeView {
    Q_OBJECT

public:
    explicit FolderTreeView(QWidget* parent = nullptr);

    // The chosen folder's path as bytes, without a trailing '/' except for the root; empty when none is chosen.
    const QByteArray& choice() const { return chosen; }
    // Makes the folder the choice and, when the tree can show it, selects it and brings it into view.
    void choose(const QByteArray& path);
    // A folder was renamed, in this tree or another: a choice in it or below it follows.
    void followRename(const QByteArray& from, const QByteArray& to);
    void dropChoice();
    // Locked while a run is under way on the chosen folders: they must stay the ones it runs on.
    void setChoiceLocked(bool lock);
    static bool isFolder(const QByteArray& path);

signals:
    void choiceChanged(bool byUser);
    void folderRenamed(const QByteArray& from, const QByteArray& to);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    using QTreeView::edit;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;

private:
    void setChoice(const QByteArray& path, bool byUser);
    void chooseByUser(const QModelIndex& index);
    void showChoice();
    QModelIndex choiceIndex() const;
    void highlightChoice();
    void dropVanishedChoice();
    void expandTowardsHome();
    void showContextMenu(const QPoint& position);
    void openInFileManager(const QModelIndex& index);
    void createFolderIn(const QModelIndex& parent);

    QFileSystemModel* folders;
    QByteArray chosen;
    QPersistentModelIndex edited;
    // A choice made by the program, brought into view again as folders are read and push it away,
    // until the user takes the tree in hand.
    bool showingChoice = false;
    bool locked = false;
};
