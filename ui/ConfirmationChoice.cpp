/*
 * Keeps in the settings a list of the folder pairs that run without confirmation; a pair that is
 * not listed, as when nothing is stored yet, is to be confirmed.
 */
#include "ui/ConfirmationChoice.h"

#include <QSettings>
#include <QVariantList>

namespace {

const QString unconfirmedPairs = QStringLiteral("confirmation/sansDemander");

// No path holds a NUL byte: it keeps the two apart, whatever they hold.
QByteArray Pair(const QByteArray& folderA, const QByteArray& folderB)
{
    return folderA + '\0' + folderB;
}

} // namespace

bool ConfirmationWanted(const QByteArray& folderA, const QByteArray& folderB)
{
    return !QSettings().value(unconfirmedPairs).toList().contains(Pair(folderA, folderB));
}

void SetConfirmationWanted(const QByteArray& folderA, const QByteArray& folderB, bool wanted)
{
    QSettings settings;
    QVariantList pairs = settings.value(unconfirmedPairs).toList();
    const QByteArray pair = Pair(folderA, folderB);
    // Removed in both cases, so that turning confirmation off twice does not list the pair twice.
    pairs.removeAll(pair);
    if (!wanted) {
        pairs << pair;
    }
    settings.setValue(unconfirmedPairs, pairs);
}
