#include "FolderFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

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
        const QString path = QDir(folder).filePath(relativePath);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(relativePath.toUtf8()) < 0) {
            qFatal("cannot write the fixture file %s", qPrintable(path));
        }
    }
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
