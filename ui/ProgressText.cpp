#include "ui/ProgressText.h"

#include <QStringList>

#include <array>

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
    QString digits = QString::number(number);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) {
        digits.insert(at, u' ');
    }
    return digits;
}

QString SizeText(std::uint64_t bytes)
{
    if (bytes < 1024) {
        return QStringLiteral("%1 octets").arg(bytes);
    }
    static const std::array units = {u"Ko", u"Mo", u"Go", u"To", u"Po"};
    double value = double(bytes) / 1024;
    std::size_t unit = 0;
    for (; value >= 1024 && unit + 1 < units.size(); ++unit) {
        value /= 1024;
    }
    // One decimal below ten, where it still says something.
    const QString number = value < 10 ? QString::number(value, 'f', 1).replace(u'.', u',')
                                      : Grouped(static_cast<std::uint64_t>(value + 0.5));
    return number + u' ' + QString::fromUtf16(units[unit]);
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
