/*
 * Formats a colour as tool tip markup, with a shorter text for opaque colours.
 */
#include "color/TooltipForColor.h"

namespace VezEdaviv {

QString TooltipForColor::colorToolTip(const QColor& c)
{
    if (!c.isValid() || c.alpha() == 0)
        return QString();
    QString s = QStringLiteral("<h1><span style='color: %1'>\u2588\u2588</span></h1>").arg(c.name(QColor::HexArgb));
    // Alpha 128 turns "#ff0000 (255, 0, 0)" into "#ff000080 (255, 0, 0, 128)". The swatch above
    // uses HexArgb, which puts alpha first: #80ff0000.
    if (c.alpha() == 255)
        s += QStringLiteral("<p>%1 (%2, %3, %4)</p>").arg(c.name(QColor::HexRgb)).arg(c.red()).arg(c.green()).arg(c.blue());
    else
        s += QStringLiteral("<p>%1%2 (%3, %4, %5, %6)</p>")
                     .arg(c.name(QColor::HexRgb))
                     .arg(c.alpha(), 2, 16, QLatin1Char('0'))
                     .arg(c.red())
                     .arg(c.green())
                     .arg(c.blue())
                     .arg(c.alpha());
    return s;
}

} // namespace VezEdaviv
