/*
 * Sizes any row as the journal's widest one; the view's model must itself be a JournalModel.
 */
#include "ui/WidestLineDelegate.h"
#include "ui/JournalModel.h"

QSize WidestLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* journal = static_cast<const JournalModel*>(index.model());
    return QStyledItemDelegate::sizeHint(option, journal->index(journal->widestRow()));
}
