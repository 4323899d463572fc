/*
 * Turns a pass's counts into the French sentences that are shown before a run. Counts go through
 * Counted, which picks singular or plural, and sizes through SizeText; the lines about what is
 * left out are worded by the engine, so that they match the journal's. An empty string or list
 * means there is nothing to tell.
 */
#include "ui/PreviewText.h"
#include "engine/JournalText.h"
#include "ui/ProgressText.h"

namespace {

// "1 dossier", "2 dossiers": the noun and its plural.
QString Counted(std::uint64_t count, const QString& one, const QString& many)
{
    // French keeps the singular for zero as well as one, so the plural starts at 2: "0 fichier",
    // "1 fichier", "2 fichiers".
    return Grouped(count) + u' ' + (count > 1 ? many : one);
}

} // namespace

QString PreviewProgressText(const PassProgress& progress)
{
    // While the total is 0 the source is still being searched, and ProgressText has the line for
    // that. Past it, ProgressText could say "Mise à jour", which is untrue of a look ahead, so the
    // comparison is told instead.
    if (progress.total == 0) {
        return ProgressText(progress);
    }
    return ComparisonText(progress);
}

QString PassPreviewText(const PassSummary& pass)
{
    const QString direction =
        QStringLiteral("%1 -> %2 : ").arg(QChar::fromLatin1(pass.sourceLetter), QChar::fromLatin1(pass.targetLetter));
    const std::size_t files = pass.newFiles + pass.newerFiles;
    // Folders and bytes are told only beside files: a pass that would copy none gets this sentence
    // whatever its folder count.
    if (files == 0) {
        return direction + QStringLiteral("aucun fichier à copier.");
    }
    QStringList kinds;
    if (pass.newFiles > 0) {
        kinds << Counted(pass.newFiles, QStringLiteral("nouveau"), QStringLiteral("nouveaux"));
    }
    if (pass.newerFiles > 0) {
        kinds << Counted(pass.newerFiles, QStringLiteral("plus récent"), QStringLiteral("plus récents"));
    }
    QStringList parts{Counted(files, QStringLiteral("fichier à copier"), QStringLiteral("fichiers à copier")) +
                      QStringLiteral(" (%1)").arg(kinds.join(QStringLiteral(", ")))};
    if (pass.folders > 0) {
        parts << Counted(pass.folders, QStringLiteral("dossier à créer"), QStringLiteral("dossiers à créer"));
    }
    parts << SizeText(pass.bytes) + QStringLiteral(" à écrire");
    return direction + parts.join(QStringLiteral(", ")) + u'.';
}

QString NoRoomText(const PassSummary& pass)
{
    // Unknown free space gives no warning, and an exact fit counts as enough room.
    if (!pass.freeSpace || *pass.freeSpace >= pass.bytes) {
        return {};
    }
    return QStringLiteral("Place libre sur %1 : %2 seulement.")
        .arg(QChar::fromLatin1(pass.targetLetter), SizeText(*pass.freeSpace));
}

QStringList LeftOutTexts(const PassSummary& pass)
{
    QStringList texts;
    if (pass.excludedFolders + pass.excludedFiles > 0) {
        texts << QString::fromStdString(ExcludedByRulesLine(pass.excludedFolders, pass.excludedFiles));
    }
    if (pass.hiddenFolders > 0) {
        texts << QString::fromStdString(HiddenFoldersText(pass.hiddenFolders, pass.sourceLetter));
    }
    if (pass.heldBackFiles > 0) {
        texts << QString::fromStdString(
            HeldBackLine(pass.heldBackFiles, pass.heldBackBytes, pass.targetLetter, Tense::Ahead));
    }
    return texts;
}

QString ExcludedCountText(std::uint64_t folders, std::uint64_t files)
{
    // "exclus" is spelled alike in singular and plural, so it can close any pair of counts: 0 and
    // 1 give "0 dossier, 1 fichier exclus".
    return Counted(folders, QStringLiteral("dossier"), QStringLiteral("dossiers")) + QStringLiteral(", ") +
           Counted(files, QStringLiteral("fichier"), QStringLiteral("fichiers")) + QStringLiteral(" exclus");
}
