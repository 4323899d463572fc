#pragma once

#include <QByteArray>
#include <QString>

#include <filesystem>

// Paths as the engine and the platform take them: the file system's own bytes on Linux; UTF-8 with `\` on
// Windows, whose file names are UTF-16 and never in the ANSI code page.
QByteArray EnginePath(const QString& qtPath);
// An engine path as Qt's file classes take it.
QString QtPath(const QByteArray& enginePath);
// An engine path for the standard library's file functions, and back.
std::filesystem::path FileSystemPath(const QByteArray& enginePath);
QByteArray EnginePath(const std::filesystem::path& path);
// The separator of engine paths.
char EngineSeparator();
