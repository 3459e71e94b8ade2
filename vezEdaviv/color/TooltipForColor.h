#pragma once

#include <QColor>
#include <QString>

namespace VezEdaviv {

// Turns a colour into a rich-text tool tip: a swatch, then the name and the
// channel values. Empty for the invalid colour and for alpha 0.
class TooltipForColor
{
public:
    static QString colorToolTip(const QColor& color);
};

} // namespace VezEdaviv
