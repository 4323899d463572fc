#pragma once

#include <QColor>
#include <QFont>
#include <QList>

// Text a reader with weaker sight can still read: WCAG's contrast ratio, the least it asks of body text.
constexpr double readableContrast = 4.5;

// From 1 (the same luminance) to 21 (black on white), whichever colour is the lighter.
double ContrastRatio(const QColor& first, const QColor& second);
// `wanted` made as little lighter or darker as it takes to be readable on every one of `backgrounds`,
// its hue kept; black or white when no lightness is.
QColor ReadableColour(const QColor& wanted, const QList<QColor>& backgrounds);
// A heading `scale` times as large as the text around it, bold, so that it grows with the desktop's font.
QFont HeadingFont(const QFont& body, qreal scale);
