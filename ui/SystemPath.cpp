/*
 * Converts paths between Qt, the engine and the standard library. The engine's form is the hub:
 * each conversion goes to or from it, and the two directions for a type must use the same
 * encoding, or a name would not survive the round trip.
 */
#include "ui/SystemPath.h"

#include <QDir>
#include <QFile>

QByteArray EnginePath(const QString& qtPath)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(qtPath).toUtf8();
#else
    return QFile::encodeName(qtPath);
#endif
}

QString QtPath(const QByteArray& enginePath)
{
#ifdef Q_OS_WIN
    return QDir::fromNativeSeparators(QString::fromUtf8(enginePath));
#else
    return QFile::decodeName(enginePath);
#endif
}

std::filesystem::path FileSystemPath(const QByteArray& enginePath)
{
#ifdef Q_OS_WIN
    // A std::string would be read in the ANSI code page.
    return std::filesystem::path(std::u8string(enginePath.begin(), enginePath.end()));
#else
    // On this side the path takes the bytes unchanged, whatever their encoding.
    return enginePath.toStdString();
#endif
}

QByteArray EnginePath(const std::filesystem::path& path)
{
#ifdef Q_OS_WIN
    // The characters are char8_t, which QByteArray does not take, hence the cast; the bytes are
    // copied before `text` goes.
    const std::u8string text = path.u8string();
    return QByteArray(reinterpret_cast<const char*>(text.data()), static_cast<qsizetype>(text.size()));
#else
    return QByteArray::fromStdString(path.native());
#endif
}

char EngineSeparator()
{
    return QDir::separator().toLatin1();
}
