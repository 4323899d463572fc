#include "ui/JournalModel.h"

int JournalModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(starts.size() - 1);
}

QVariant JournalModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid()) {
        return {};
    }
    const std::size_t row = index.row();
    return QString::fromUtf8(text.data() + starts[row], static_cast<qsizetype>(starts[row + 1] - starts[row]));
}

void JournalModel::append(const std::vector<std::string>& lines)
{
    if (lines.empty()) {
        return;
    }
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(lines.size()) - 1);
    for (const std::string& line : lines) {
        if (line.size() > widestLength) {
            widestLength = line.size();
            widest = static_cast<int>(starts.size() - 1);
        }
        text.append(line);
        starts.push_back(text.size());
    }
    endInsertRows();
}

void JournalModel::clear()
{
    beginResetModel();
    text = {};
    starts = {0};
    widest = 0;
    widestLength = 0;
    endResetModel();
}
