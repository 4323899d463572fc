/*
 * Builds the folders a test runs on, inside a temporary one, and lists what they hold afterwards.
 * File contents follow from the relative path, so sizes can be worked out in advance: "a.txt"
 * holds 5 bytes.
 */
#include "tests/ui/FolderFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// The file's content is its relative path, written `times` times.
void WriteFile(const QString& folder, const QString& relativePath, int times)
{
    const QString path = QDir(folder).filePath(relativePath);
    // Parents first: QFile creates a file but not the folders above it.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(relativePath.toUtf8().repeated(times)) < 0) {
        qFatal("cannot write the fixture file %s", qPrintable(path));
    }
}

} // namespace

FolderFixture::FolderFixture()
{
    QDir(root()).mkpath(A());
    QDir(root()).mkpath(B());
}

QString FolderFixture::A() const
{
    return dir.filePath(QStringLiteral("Côté A"));
}

QString FolderFixture::B() const
{
    return dir.filePath(QStringLiteral("Côté B"));
}

void FolderFixture::makeFiles(const QString& folder, const QStringList& relativePaths)
{
    for (const QString& relativePath : relativePaths) {
        WriteFile(folder, relativePath, 1);
    }
}

QStringList FolderFixture::makeManyFiles(const QString& folder, int count)
{
    QStringList relativePaths;
    for (int index = 0; index < count; ++index) {
        // Index 12345 gives d123/f012345; the zero padding keeps the list in sorted order up to
        // index 99999.
        relativePaths << QStringLiteral("d%1/f%2").arg(index / 100, 3, 10, QChar(u'0')).arg(index, 6, 10, QChar(u'0'));
    }
    for (const QString& relativePath : relativePaths) {
        // Up to that index a path has 12 characters, so a file holds 12 x 400 = 4800 bytes.
        WriteFile(folder, relativePath, 400);
    }
    return relativePaths;
}

QStringList FolderFixture::filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator found(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        files << QDir(folder).relativeFilePath(found.next());
    }
    files.sort();
    return files;
}
