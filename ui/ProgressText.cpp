#include "ui/ProgressText.h"

#include "engine/JournalText.h"

#include <QStringList>

namespace {

QString FailuresText(std::size_t failures)
{
    return failures == 1 ? QStringLiteral("1 échec") : QStringLiteral("%1 échecs").arg(Grouped(failures));
}

} // namespace

QString ProgressText(const PassProgress& progress, std::optional<std::chrono::seconds> timeLeft)
{
    QStringList parts;
    if (progress.total == 0) {
        parts << QStringLiteral("Recherche des fichiers de %1 : %2 trouvés")
                     .arg(QChar::fromLatin1(progress.sourceLetter), Grouped(progress.found));
    } else {
        parts << QStringLiteral("Mise à jour de %1 : %2 / %3 fichiers")
                     .arg(QChar::fromLatin1(progress.targetLetter), Grouped(progress.handled), Grouped(progress.total));
        if (progress.bytesFound > 0) {
            parts << QStringLiteral("%1 / %2 (%3 %)")
                         .arg(SizeText(progress.bytesHandled), SizeText(progress.bytesFound))
                         .arg(progress.bytesHandled * 100 / progress.bytesFound);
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
    const auto minutes = std::chrono::ceil<std::chrono::minutes>(left).count();
    if (minutes == 1) {
        return QStringLiteral("environ 1 min restante");
    }
    if (minutes < 60) {
        return QStringLiteral("environ %1 min restantes").arg(minutes);
    }
    return QStringLiteral("environ %1 h %2 min restantes").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
}
