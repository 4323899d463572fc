#include "ui/JournalModel.h"

#include <QApplication>
#include <QBrush>
#include <QDir>
#include <QIcon>
#include <QPalette>
#include <QStyle>

namespace {

QString Utf8(const char* bytes, std::size_t size)
{
    return QString::fromUtf8(bytes, static_cast<qsizetype>(size));
}

} // namespace

int JournalModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(lines.size());
}

int JournalModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant JournalModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return {};
    }
    const std::size_t row = index.row();
    const Line& line = lines[row];
    const auto lineText = [&] {
        const std::size_t end = row + 1 < lines.size() ? lines[row + 1].textStart : text.size();
        return Utf8(text.data() + line.textStart, end - line.textStart);
    };
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == TextColumn ? lineText() : folderText(line);
    case Qt::ToolTipRole:
        return toolTip(line, lineText());
    case FailureRole:
        return line.isFailure;
    case Qt::DecorationRole:
        if (line.isFailure && index.column() == TextColumn) {
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        }
        return {};
    case Qt::ForegroundRole:
        if (line.isFailure) {
            return QBrush(QColor(0xb0, 0x00, 0x20));
        }
        return {};
    default:
        return {};
    }
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    return section == TextColumn ? QStringLiteral("Message") : QStringLiteral("Dossier");
}

void JournalModel::append(const std::vector<JournalLine>& added)
{
    if (added.empty()) {
        return;
    }
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
    for (const JournalLine& line : added) {
        if (line.text.size() > widestLength) {
            widestLength = line.text.size();
            widest = static_cast<int>(lines.size());
        }
        if (folders.empty() || folders.back() != line.folder) {
            folders.push_back(line.folder);
        }
        lines.push_back({text.size(), folders.size() - 1, line.side, line.isFailure});
        text.append(line.text);
        failures += line.isFailure ? 1 : 0;
    }
    endInsertRows();
}

void JournalModel::clear(const QString& folderA, const QString& folderB)
{
    beginResetModel();
    text = {};
    lines = {};
    folders = {};
    failures = 0;
    chosenA = folderA;
    chosenB = folderB;
    widest = 0;
    widestLength = 0;
    endResetModel();
}

QString JournalModel::folderText(const Line& line) const
{
    if (line.side == 0) {
        return {};
    }
    const std::string& folder = folders[line.folder];
    return QString(QChar::fromLatin1(line.side)) + QDir::separator() + Utf8(folder.data(), folder.size());
}

// The line in full, which a narrow window cuts, and where its folder is on the disk; as rich text, which
// a tooltip wraps to the screen.
QString JournalModel::toolTip(const Line& line, const QString& lineText) const
{
    QString tip = QStringLiteral("<qt>") + lineText.toHtmlEscaped();
    const QString& chosen = line.side == 'A' ? chosenA : chosenB;
    if (line.side != 0 && !chosen.isEmpty()) {
        const std::string& folder = folders[line.folder];
        const QString separator = chosen.endsWith(QDir::separator()) ? QString() : QString(QDir::separator());
        tip += QStringLiteral("<br>Dossier : ") +
               (chosen + separator + Utf8(folder.data(), folder.size())).toHtmlEscaped();
    }
    return tip + QStringLiteral("</qt>");
}
