#pragma once

#include <QAbstractListModel>

#include <string>
#include <vector>

// The journal's lines, kept as their UTF-8 bytes end to end: a million lines cost a few dozen
// megabytes, where one string object per line would cost several times more.
class JournalModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void append(const std::vector<std::string>& lines);
    void clear();
    // The row of the line with the most bytes, 0 when there is none: the one that needs the widest view.
    int widestRow() const { return widest; }

private:
    std::string text;
    // Where each line starts in text, and where the next one would.
    std::vector<std::size_t> starts{0};
    int widest = 0;
    std::size_t widestLength = 0;
};
