/*
 * Gives the window tests a main window together with temporary folders, and the means to use it as
 * a person would: find widgets by object name, click, wait. A command goes through press, which
 * sets up the answer to its confirmation box and clicks; run then also waits for the end.
 */
#include "tests/ui/Windows.h"
#include "ui/ElidedLabel.h"
#include "ui/FolderTreeView.h"
#include "ui/JournalModel.h"
#include "ui/slogform.h"

#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QTest>

QByteArray Bytes(const QString& path)
{
    // The form takes paths as bytes in the file system's encoding.
    return QFile::encodeName(path);
}

Windows::Windows(std::unique_ptr<PairStore> store)
    : form(nullptr, std::move(store))
{
}

FolderTreeView* Windows::tree(const char* name) const
{
    return form.findChild<FolderTreeView*>(name, Qt::FindDirectChildrenOnly);
}

QFileSystemModel* Windows::model(const char* name) const
{
    return static_cast<QFileSystemModel*>(tree(name)->model());
}

QPushButton* Windows::button(const QString& name) const
{
    // Direct children only: the journal is below the form too and has a "Button1" of its own.
    return form.findChild<QPushButton*>(name, Qt::FindDirectChildrenOnly);
}

QPushButton* Windows::journalButton(const QString& name) const
{
    return form.journal().findChild<QPushButton*>(name);
}

QString Windows::status() const
{
    return form.findChild<ElidedLabel*>("Label3")->fullText();
}

QStringList Windows::journalLines() const
{
    QStringList lines;
    const JournalModel& model = form.journal().lines();
    for (int row = 0; row < model.rowCount(); ++row) {
        lines << model.index(row, JournalModel::TextColumn).data().toString();
    }
    return lines;
}

void Windows::chooseBothSides()
{
    form.choose('A', Bytes(folders.A()));
    form.choose('B', Bytes(folders.B()));
}

bool Windows::shown()
{
    form.show();
    return QTest::qWaitForWindowActive(&form);
}

bool Windows::shownWithRootListed(const char* treeName, int count)
{
    return shown() && listed(treeName, folders.root(), count);
}

void Windows::press(const QString& name, ConfirmationAnswerer::Answer answer, bool dontAskAgain)
{
    // Made before the click, so that it is already waiting when the box opens; it replaces the
    // previous command's answerer.
    confirmation = std::make_unique<ConfirmationAnswerer>(answer, dontAskAgain);
    QTest::mouseClick(button(name), Qt::LeftButton);
}

bool Windows::run(const QString& name, ConfirmationAnswerer::Answer answer, bool dontAskAgain)
{
    press(name, answer, dontAskAgain);
    return finished.wait(runTimeoutMs);
}

void Windows::clickFolder(const char* treeName, const QString& path, Qt::MouseButton mouseButton) const
{
    FolderTreeView* view = tree(treeName);
    const QModelIndex index = model(treeName)->index(path);
    // A row out of sight has no place inside the viewport to click on.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), mouseButton, {}, view->visualRect(index).center());
}

bool Windows::listed(const char* treeName, const QString& folder, int count) const
{
    QFileSystemModel* folders = model(treeName);
    const QModelIndex index = folders->index(folder);
    // QFileSystemModel reads folders lazily and in the background, hence the request and then the
    // wait.
    folders->fetchMore(index);
    return QTest::qWaitFor([&] { return folders->rowCount(index) == count; }, 5000);
}
