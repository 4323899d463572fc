/*
 * Serves the journal to a Qt view as a two-column table, message and folder, from one growing byte
 * string. append() adds the bytes and records where each line starts, together with its side, its
 * flags and an index into the folder list; data() decodes the line a view asks for back into a
 * QString. Icons, colours and tooltips are derived on request from the same record. clear() starts
 * a new run by emptying the store and keeping the two chosen folders, which the tooltips put
 * before each relative folder.
 */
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

// A screen reader says what the colour and icon show, unless the line already begins with it.
QString Marked(const QString& kind, const QString& lineText)
{
    return lineText.startsWith(kind) ? lineText : kind + QStringLiteral(" : ") + lineText;
}

} // namespace

int JournalModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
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
    // Decoded only for the roles that need it. A line ends where the next one starts, or at the
    // end of the text for the last: with lines of 5 and 7 bytes the starts are 0 and 5, and the
    // second takes 12 - 5 = 7 bytes.
    const auto lineText = [&] {
        const std::size_t end = row + 1 < lines.size() ? lines[row + 1].textStart : text.size();
        return Utf8(text.data() + line.textStart, end - line.textStart);
    };
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == TextColumn ? lineText() : folderText(line);
    case Qt::ToolTipRole:
        return toolTip(line, lineText());
    case Qt::AccessibleTextRole:
        if (index.column() != TextColumn) {
            return folderText(line);
        }
        return line.isConflict  ? Marked(QStringLiteral("Conflit"), lineText())
               : line.isFailure ? Marked(QStringLiteral("Échec"), lineText())
                                : lineText();
    case FailureRole:
        return line.isFailure;
    case ConflictRole:
        return line.isConflict;
    default:
        return mark(line, role, index.column());
    }
}

// The icon and colour that set failures and conflicts apart from the lines that went well.
QVariant JournalModel::mark(const Line& line, int role, int column) const
{
    // Ordinary lines get an empty value for every role handled here, which leaves their look to
    // the view. A line with both flags takes the failure's icon and colour.
    if (!line.isFailure && !line.isConflict) {
        return {};
    }
    if (role == Qt::DecorationRole && column == TextColumn) {
        return QApplication::style()->standardIcon(line.isFailure ? QStyle::SP_MessageBoxWarning
                                                                  : QStyle::SP_MessageBoxQuestion);
    }
    if (role == Qt::ForegroundRole) {
        const QColor& colour = line.isFailure ? failureColour : conflictColour;
        // Until setMarkColours() has given a valid colour, the view keeps its own text colour.
        return colour.isValid() ? QVariant(QBrush(colour)) : QVariant();
    }
    return {};
}

void JournalModel::setMarkColours(const QColor& failure, const QColor& conflict)
{
    failureColour = failure;
    conflictColour = conflict;
    // With no lines there is no last row to name: rowCount() - 1 would be -1.
    if (!lines.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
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
    // Qt wants the last row included: two lines added to three make rows 3 to 4.
    beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
    for (const JournalLine& line : added) {
        // Compared with the last folder only, so lines about X, X, Y, X store X, Y, X, and the
        // line's folder is the entry at the back.
        if (folders.empty() || folders.back() != line.folder) {
            folders.push_back(line.folder);
        }
        // Recorded before the bytes are appended, as the text's size is then this line's start.
        // Offsets stay right when the string moves to a larger buffer, where pointers would not.
        lines.push_back({text.size(), folders.size() - 1, line.side, line.isFailure, line.isConflict});
        text.append(line.text);
        failures += line.isFailure ? 1 : 0;
    }
    endInsertRows();
}

void JournalModel::clear(const QString& folderA, const QString& folderB)
{
    // The reset covers all the stores at once, since each line holds offsets into the text and the
    // folder list. The mark colours are kept from one run to the next.
    beginResetModel();
    text = {};
    lines = {};
    folders = {};
    failures = 0;
    chosenA = folderA;
    chosenB = folderB;
    endResetModel();
}

QString JournalModel::folderText(const Line& line) const
{
    // A side of 0 marks a line about neither folder, so its cell stays empty. Otherwise side B and
    // "Photos/" give "B/Photos/", with the system's separator.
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
    // Escaped because file names may hold "<" or "&", which rich text would take as markup.
    QString tip = QStringLiteral("<qt>") + lineText.toHtmlEscaped();
    const QString& chosen = line.side == 'A' ? chosenA : chosenB;
    if (line.side != 0 && !chosen.isEmpty()) {
        const std::string& folder = folders[line.folder];
        // A root such as "/" already ends with the separator; adding another would show
        // "//Photos/".
        const QString separator = chosen.endsWith(QDir::separator()) ? QString() : QString(QDir::separator());
        tip += QStringLiteral("<br>Dossier : ") +
               (chosen + separator + Utf8(folder.data(), folder.size())).toHtmlEscaped();
    }
    return tip + QStringLiteral("</qt>");
}
