/*
 * A label that wraps its text over a fixed number of lines and shortens what does not fit. The
 * full text is kept apart from the text shown, which is worked out again from it whenever the
 * text, the line count, the width or the font changes, so widening the label brings the hidden
 * part back.
 */
#include "ui/ElidedLabel.h"

#include <QEvent>
#include <QStringList>
#include <QTextLayout>

#include <algorithm>

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLabel::setFullText(const QString& text)
{
    full = text;
    setToolTip(text);
    elide();
}

void ElidedLabel::setLines(int count)
{
    // At zero, the test for the last line in elide() would never hold and the text would not be
    // cut.
    room = std::max(count, 1);
    updateGeometry();
    elide();
}

QSize ElidedLabel::sizeHint() const
{
    return {QLabel::sizeHint().width(), roomHeight()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {QLabel::minimumSizeHint().width(), roomHeight()};
}

int ElidedLabel::roomHeight() const
{
    const QMargins margins = contentsMargins();
    return fontMetrics().lineSpacing() * room + margins.top() + margins.bottom() + 2 * margin();
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        elide();
    }
}

// Wrapped at words, as a reader expects; the last line of the room takes the rest, cut to fit.
void ElidedLabel::elide()
{
    const int width = contentsRect().width();
    QTextLayout layout(full, font());
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrapping);
    QStringList shown;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With room for 2, the first line is added whole; at the second, 1 + 1 == 2, so it takes
        // everything left, shortened in the middle.
        if (shown.size() + 1 == room) {
            shown << fontMetrics().elidedText(full.mid(line.textStart()), Qt::ElideMiddle, width);
            break;
        }
        shown << full.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    setText(shown.join(u'\n'));
}
