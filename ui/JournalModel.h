#pragma once

#include "engine/SyncUserInterface.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <string>
#include <vector>

// The journal's lines, kept as their UTF-8 bytes end to end: a million lines cost a few dozen
// megabytes, where one string object per line would cost several times more. Each line shows its text
// and, beside it, the folder it is about ("B/Photos/2001/"); the tooltip gives both in full.
class JournalModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { TextColumn, FolderColumn };
    // True for a line that tells of a failure.
    static constexpr int FailureRole = Qt::UserRole;
    // True for a line that tells of a file changed on both sides.
    static constexpr int ConflictRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void append(const std::vector<JournalLine>& lines);
    // Forgets the lines; those added next are about a run between these folders.
    void clear(const QString& folderA = {}, const QString& folderB = {});
    // The number of failure lines.
    std::size_t failureCount() const { return failures; }
    // The text colours of failures and conflicts, readable on the view's rows.
    void setMarkColours(const QColor& failure, const QColor& conflict);

private:
    struct Line {
        std::size_t textStart;
        std::size_t folder; // in `folders`
        char side;
        bool isFailure;
        bool isConflict;
    };

    QString folderText(const Line& line) const;
    QString toolTip(const Line& line, const QString& text) const;
    QVariant mark(const Line& line, int role, int column) const;

    std::string text;
    std::vector<Line> lines;
    // Each folder once for a run of lines about it, as a pass goes folder by folder.
    std::vector<std::string> folders;
    std::size_t failures = 0;
    QString chosenA;
    QString chosenB;
    QColor failureColour;
    QColor conflictColour;
};
