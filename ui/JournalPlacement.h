#pragma once

#include <QRect>

// Where the journal's frame goes beside the main window's frame `main`, within `screen`, never over
// `keepClear` (the main window's status line and buttons): right of it, left of it, below it or above it,
// the first that holds the whole journal; failing all, at the screen's top right, shortened to end above
// `keepClear` but not below `minimumHeight`.
QRect JournalPlacement(const QRect& screen, const QRect& main, const QRect& keepClear, const QSize& journal,
                       int minimumHeight);
