#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A temporary folder holding the two sides of a run, "Côté A" and "Côté B", each created empty.
class FolderFixture {
public:
    FolderFixture();

    QString root() const { return dir.path(); }
    QString A() const;
    QString B() const;

    // Creates each file (its content is its own relative path) and the folders above it.
    static void makeFiles(const QString& folder, const QStringList& relativePaths);
    // Many files of a few kilobytes each, a hundred to a folder: a run over them lasts long enough to be
    // watched and stopped. Returns their sorted relative paths.
    static QStringList makeManyFiles(const QString& folder, int count);
    // Every file below the folder, as sorted relative paths.
    static QStringList filesUnder(const QString& folder);

private:
    QTemporaryDir dir;
};
