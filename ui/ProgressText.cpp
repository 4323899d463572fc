#include "ui/ProgressText.h"

namespace {

// Digits in groups of three, separated by a space.
QString Grouped(std::size_t number)
{
    QString digits = QString::number(number);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) {
        digits.insert(at, u' ');
    }
    return digits;
}

} // namespace

QString ProgressText(const PassProgress& progress)
{
    if (progress.total == 0) {
        return QStringLiteral("Recherche des fichiers de %1 : %2 trouvés")
            .arg(QChar::fromLatin1(progress.sourceLetter), Grouped(progress.found));
    }
    return QStringLiteral("Mise à jour de %1 : %2 / %3 fichiers")
        .arg(QChar::fromLatin1(progress.targetLetter), Grouped(progress.handled), Grouped(progress.total));
}
