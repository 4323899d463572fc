/*
 * Tries the four places around the main window in order of preference, each slid back into the
 * screen, and takes the first that fits without covering that window. The last resort may cover
 * part of it.
 */
#include "ui/JournalPlacement.h"

#include <algorithm>

namespace {

constexpr int gap = 8;

// The rectangle moved into the screen along the side it was not placed on.
QRect Within(const QRect& screen, QRect placed)
{
    // QRect's right() is the last column inside, hence the + 1: on columns 0 to 1919, a width of
    // 400 may start at 1520 at most. The inner max keeps clamp's bounds in order when the journal
    // is larger than the screen.
    placed.moveLeft(
        std::clamp(placed.left(), screen.left(), std::max(screen.left(), screen.right() - placed.width() + 1)));
    placed.moveTop(
        std::clamp(placed.top(), screen.top(), std::max(screen.top(), screen.bottom() - placed.height() + 1)));
    return placed;
}

} // namespace

QRect JournalPlacement(const QRect& screen, const QRect& main, const QRect& keepClear, const QSize& journal,
                       int minimumHeight)
{
    const QRect candidates[] = {
        Within(screen, QRect(QPoint(main.right() + 1 + gap, main.top()), journal)),
        Within(screen, QRect(QPoint(main.left() - gap - journal.width(), main.top()), journal)),
        Within(screen, QRect(QPoint(main.left(), main.bottom() + 1 + gap), journal)),
        Within(screen, QRect(QPoint(main.left(), main.top() - gap - journal.height()), journal)),
    };
    for (const QRect& candidate : candidates) {
        // Sliding may have pushed the candidate back over the main window, and one larger than the
        // screen still sticks out.
        if (screen.contains(candidate) && !candidate.intersects(main)) {
            return candidate;
        }
    }
    // With the screen's top at 0 and keepClear at 700, a journal 900 high is cut to 692. The
    // minimum wins over keepClear when the two conflict.
    const int height = std::max(minimumHeight, std::min(journal.height(), keepClear.top() - gap - screen.top()));
    return QRect(screen.right() + 1 - journal.width(), screen.top(), journal.width(), height);
}
