/*
 * Words the status line of a pass under way. ShareOf first decides what is counted: files
 * compared, or copies settled when an announcement is given; ProgressText then picks the phase
 * from the totals and appends failures and time left. The same ShareOf serves the time estimate,
 * so the figures shown and the time left rest on one measure.
 */
#include "ui/ProgressText.h"

#include "engine/JournalText.h"

#include <QStringList>

#include <algorithm>

namespace {

QString FailuresText(std::size_t failures)
{
    return failures == 1 ? QStringLiteral("1 échec") : QStringLiteral("%1 échecs").arg(Grouped(failures));
}

} // namespace

// Both letters must match, since the two passes of a two-way run use the same letters swapped. A
// pass that is not found gives an announcement of zero, which is not the same as none: ShareOf
// still counts copies for it.
AnnouncedCopies AnnouncementFor(const std::vector<PassSummary>& passes, const PassProgress& progress)
{
    const auto pass = std::ranges::find_if(passes, [&](const PassSummary& announced) {
        return announced.sourceLetter == progress.sourceLetter && announced.targetLetter == progress.targetLetter;
    });
    return pass == passes.end() ? AnnouncedCopies{} : AnnouncedCopies{pass->newFiles + pass->newerFiles, pass->bytes};
}

PassShare ShareOf(const PassProgress& progress, const std::optional<AnnouncedCopies>& announced)
{
    // Without an announcement the files compared are the measure. With one, 10 files announced and
    // 12 settled give 12 of 12, never more than the whole.
    if (!announced) {
        return {progress.handled, progress.total, progress.bytesHandled, progress.bytesFound};
    }
    // Files changed since the box may add copies: the total is never less than what is done.
    return {progress.copiesSettled, std::max<std::uint64_t>(announced->files, progress.copiesSettled),
            progress.bytesSettled, std::max(announced->bytes, progress.bytesSettled)};
}

QString ComparisonText(const PassProgress& progress)
{
    return QStringLiteral("Comparaison avec %1 : %2 / %3 fichiers")
        .arg(QChar::fromLatin1(progress.targetLetter), Grouped(progress.handled), Grouped(progress.total));
}

QString ProgressText(const PassProgress& progress, std::optional<std::chrono::seconds> timeLeft,
                     const std::optional<AnnouncedCopies>& announced)
{
    QStringList parts;
    const PassShare share = ShareOf(progress, announced);
    if (progress.total == 0) {
        parts << QStringLiteral("Recherche des fichiers de %1 : %2 trouvés")
                     .arg(QChar::fromLatin1(progress.sourceLetter), Grouped(progress.found));
    } else if (share.totalFiles == 0 && announced) {
        // Nothing was announced and nothing has been copied since, so "0 / 0" would say nothing of
        // the progress. The first copy settled raises totalFiles to 1, and the line turns to "Mise
        // à jour".
        parts << ComparisonText(progress);
    } else {
        parts << QStringLiteral("Mise à jour de %1 : %2 / %3 fichiers")
                     .arg(QChar::fromLatin1(progress.targetLetter), Grouped(share.files), Grouped(share.totalFiles));
        // Files that are all empty have no bytes to show, and the percentage below would divide by
        // zero.
        if (share.totalBytes > 0) {
            // The percentage is rounded down, so 100 shows only once every byte is done: 1999 of
            // 2000 gives 99.
            parts << QStringLiteral("%1 / %2 (%3 %)")
                         .arg(SizeText(share.bytes), SizeText(share.totalBytes))
                         .arg(share.bytes * 100 / share.totalBytes);
        }
    }
    if (progress.failures > 0) {
        parts << FailuresText(progress.failures);
    }
    if (timeLeft) {
        parts << TimeLeftText(*timeLeft);
    }
    return parts.join(QStringLiteral(", "));
}

QString Grouped(std::uint64_t number)
{
    return QString::fromStdString(CountText(number));
}

QString SizeText(std::uint64_t bytes)
{
    return QString::fromStdString(ByteSizeText(bytes));
}

QString TimeLeftText(std::chrono::seconds left)
{
    if (left < std::chrono::minutes(1)) {
        return QStringLiteral("moins d'une minute restante");
    }
    // Rounded up, so as not to promise too little: 61 seconds give 2 minutes, and only exactly 60
    // give 1.
    const auto minutes = std::chrono::ceil<std::chrono::minutes>(left).count();
    if (minutes == 1) {
        return QStringLiteral("environ 1 min restante");
    }
    if (minutes < 60) {
        return QStringLiteral("environ %1 min restantes").arg(minutes);
    }
    // The minutes are padded to two digits: 65 minutes split into 1 and 5, shown as "1 h 05".
    return QStringLiteral("environ %1 h %2 min restantes").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
}
