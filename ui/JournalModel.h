#pragma once

#include "engine/SyncUserInterface.h"

#include <QAbstractTableModel>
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

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void append(const std::vector<JournalLine>& lines);
    // Forgets the lines; those added next are about a run between these folders.
    void clear(const QString& folderA = {}, const QString& folderB = {});
    // The row of the line with the most bytes, 0 when there is none: the one that needs the widest view.
    int widestRow() const { return widest; }
    // The number of failure lines.
    std::size_t failureCount() const { return failures; }

private:
    struct Line {
        std::size_t textStart;
        std::size_t folder; // in `folders`
        char side;
        bool isFailure;
    };

    QString folderText(const Line& line) const;
    QString toolTip(const Line& line, const QString& text) const;

    std::string text;
    std::vector<Line> lines;
    // Each folder once for a run of lines about it, as a pass goes folder by folder.
    std::vector<std::string> folders;
    std::size_t failures = 0;
    QString chosenA;
    QString chosenB;
    int widest = 0;
    std::size_t widestLength = 0;
};
