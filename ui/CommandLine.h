#pragma once

#include <QByteArray>

#include <optional>

// The window program's command line: dossaro [--help | --version] [DOSSIER_A [DOSSIER_B]].

// Prints the help or the version and returns true when one is asked for; needs no display, so it is
// called before the application object exists.
bool AnswerInformationOption(int argc, char* argv[]);

// The folders given, as the bytes typed, once the application object has taken out the arguments meant
// for Qt; empty for a side not given. Prints the usage and gives nothing on a wrong command line.
struct GivenFolders {
    QByteArray A;
    QByteArray B;
};
std::optional<GivenFolders> FoldersGiven(int argc, char* argv[]);

// The folder as an absolute path from the current folder, "." and ".." taken out as written: links
// stay as typed, so that the path names what the user named even once a link changes.
QByteArray AbsoluteFolder(const QByteArray& typed);
