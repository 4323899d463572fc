/*
 * Adjusts colours until text reads on its backgrounds, and sizes headings from the body font.
 * ReadableColour searches the lightness scale both ways from the wanted colour and keeps the
 * nearer hit; each candidate is judged by its worst contrast over the backgrounds. Transparency is
 * not taken into account.
 */
#include "ui/Readability.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Undoes the sRGB curve for a channel from 0 to 1, because luminances add up only in linear light:
// 0.5 becomes about 0.21.
double Linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

double LeastContrast(const QColor& colour, const QList<QColor>& backgrounds)
{
    // 21 is the highest ratio there is, so the first background can only lower it; with no
    // backgrounds it stands, and any colour passes.
    double least = 21;
    for (const QColor& background : backgrounds) {
        least = std::min(least, ContrastRatio(colour, background));
    }
    return least;
}

// The first lightness from `wanted`'s own, one step at a time towards `end`, that reads on every background.
std::optional<QColor> FirstReadable(const QColor& wanted, const QList<QColor>& backgrounds, int end)
{
    const QColor hsl = wanted.toHsl();
    const int step = end < hsl.lightness() ? -1 : 1;
    // Stopping one step past `end` lets `end` itself be tried, even when the search starts there.
    for (int lightness = hsl.lightness(); lightness != end + step; lightness += step) {
        const QColor candidate = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness).toRgb();
        if (LeastContrast(candidate, backgrounds) >= readableContrast) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace

double ContrastRatio(const QColor& first, const QColor& second)
{
    const double one = RelativeLuminance(first);
    const double other = RelativeLuminance(second);
    // The 0.05 keeps black from dividing by zero and sets the scale: white on black is 1.05 / 0.05
    // = 21.
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

QColor ReadableColour(const QColor& wanted, const QList<QColor>& backgrounds)
{
    const std::optional<QColor> darker = FirstReadable(wanted, backgrounds, 0);
    const std::optional<QColor> lighter = FirstReadable(wanted, backgrounds, 255);
    if (darker && lighter) {
        const int lightness = wanted.toHsl().lightness();
        // The smaller change of lightness wins, the darker on a tie: from 120, with hits at 90 and
        // 160, 30 beats 40. A colour that reads already is found by both searches at distance 0.
        return lightness - darker->toHsl().lightness() <= lighter->toHsl().lightness() - lightness ? *darker : *lighter;
    }
    if (darker || lighter) {
        return darker ? *darker : *lighter;
    }
    // Backgrounds too far apart, such as black beside white, can leave no readable lightness; the
    // extreme with the better worst case is taken.
    return LeastContrast(Qt::black, backgrounds) >= LeastContrast(Qt::white, backgrounds) ? QColor(Qt::black)
                                                                                          : QColor(Qt::white);
}

QFont HeadingFont(const QFont& body, qreal scale)
{
    // Only the size and weight are set: the family and the rest still follow the desktop.
    QFont heading;
    heading.setBold(true);
    if (body.pointSizeF() > 0) {
        heading.setPointSizeF(body.pointSizeF() * scale);
    } else {
        // A font set in pixels reports a point size of -1. Pixel sizes are whole numbers, hence
        // the rounding: 13 at 1.4 gives 18.
        heading.setPixelSize(qRound(body.pixelSize() * scale));
    }
    return heading;
}
