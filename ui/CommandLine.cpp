/*
 * Reads the command line in two steps, each of which parses it anew: one answers a request for the
 * help or the version, the other extracts up to two folders. Qt's parser only judges the options
 * and counts the folders; a second walk over the arguments collects the folders in the form the
 * engine takes. Making a folder absolute is a separate step, which falls back on the text as
 * typed.
 */
#include "ui/CommandLine.h"
#include "ui/SystemPath.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <filesystem>

namespace {

constexpr const char* usage = "Usage : dossaro [DOSSIER_A [DOSSIER_B]]\n";

constexpr const char* help =
    "Ouvre la fenêtre de Dossaro, qui met à jour un dossier d'après l'autre, ou les deux l'un d'après\n"
    "l'autre : copie chaque fichier absent ou plus ancien de l'autre côté. Ne supprime jamais rien.\n"
    "\n"
    "DOSSIER_A et DOSSIER_B sont choisis dans les arbres à la place des derniers dossiers choisis.\n"
    "\n"
    "Options :\n"
    "  -h, --help  affiche cette aide\n"
    "  --version   affiche la version\n";

struct Parsed {
    bool valid = false;
    bool help = false;
    bool version = false;
};

Parsed Parse(int argc, char* argv[])
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index) {
        arguments << QString::fromLocal8Bit(argv[index]);
    }
    QCommandLineParser parser;
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption versionOption(QStringLiteral("version"));
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    parser.addPositionalArgument(QStringLiteral("DOSSIER_A"), {}, QStringLiteral("[DOSSIER_A [DOSSIER_B]]"));
    // parse() only reports a failure, where process() would print its own message and end the
    // program.
    const bool parsed = parser.parse(arguments);
    // A third folder makes the line invalid, just as an unknown option does.
    return {parsed && parser.positionalArguments().size() <= 2, parser.isSet(helpOption), parser.isSet(versionOption)};
}

// The arguments as paths reach the engine. Taken from argv on Linux rather than from Qt, whose texts would
// lose bytes that are not UTF-8; on Windows argv is in the ANSI code page, and Qt has them as typed.
QList<QByteArray> ArgumentsOf(int argc, char* argv[])
{
    QList<QByteArray> arguments;
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    // Qt's list exists only once the application object does, so this must not run before.
    for (const QString& argument : QCoreApplication::arguments()) {
        arguments << EnginePath(argument);
    }
#else
    for (int index = 0; index < argc; ++index) {
        arguments << QByteArray(argv[index]);
    }
#endif
    return arguments;
}

} // namespace

bool AnswerInformationOption(int argc, char* argv[])
{
    const Parsed parsed = Parse(argc, argv);
    if (parsed.help) {
        std::printf("%s\n%s", usage, help);
    } else if (parsed.version) {
        std::printf("dossaro " DOSSARO_VERSION "\n");
    }
    return parsed.help || parsed.version;
}

std::optional<GivenFolders> FoldersGiven(int argc, char* argv[])
{
    if (!Parse(argc, argv).valid) {
        std::fprintf(stderr, "%sEssayez « dossaro --help ».\n", usage);
        return std::nullopt;
    }
    QList<QByteArray> folders;
    bool optionsEnded = false;
    const QList<QByteArray> arguments = ArgumentsOf(argc, argv);
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QByteArray& argument = arguments[index];
        // Matches the parser's own rules, so that both agree on what a folder is: a lone "-" is
        // one, and so is whatever follows the first "--". With "dossaro -- -x", folder A is "-x"
        // and B stays empty.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (optionsEnded || !argument.startsWith('-') || argument.size() == 1) {
            folders << argument;
        }
    }
    // The check above leaves two folders at most; resizing fills the places not given with empty
    // arrays, so both indexes below exist.
    folders.resize(2);
    return GivenFolders{folders[0], folders[1]};
}

QByteArray AbsoluteFolder(const QByteArray& typed)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(FileSystemPath(typed), error).lexically_normal();
    if (error) {
        return typed;
    }
    QByteArray text = EnginePath(path);
    // A drive's top (C:\) keeps its separator: without it, it names the drive's current folder.
    if (text.size() > 1 && text.back() == EngineSeparator() && !text.endsWith(":\\")) {
        // Normalising keeps a final separator: from /home, "a/../b/" becomes "/home/b/", then
        // "/home/b" here. The size test leaves a bare "/" whole.
        text.chop(1);
    }
    return text;
}
