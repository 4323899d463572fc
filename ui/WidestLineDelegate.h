#pragma once

#include <QStyledItemDelegate>

// Gives every journal line the size of the widest one, so that a view that takes all its items to be
// as large as one of them still scrolls sideways far enough for any line.
class WidestLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
