/*
 * Sets the default page decoration; in the number arrays, entry 0 gives dark digits on white and
 * entry 1 white digits on dark blue.
 */
#include "items/ScorePageDecorOptions.h"

ScorePageDecorOptions::ScorePageDecorOptions()
    : pageFramePen(QColor(64, 64, 64), 1.0)
    , otherPagesBrush(QColor(0, 0, 0, 50))
    , currentPagePen(QBrush(QColor(0, 49, 85)), 3.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin)
{
    numberOutlineColors[0] = QColor(0, 118, 205);
    numberOutlineColors[1] = QColor(255, 255, 255);
    numberFillColors[0] = QColor(255, 255, 255);
    numberFillColors[1] = QColor(0, 49, 85);
    numberTextColors[0] = QColor(0, 49, 85);
    numberTextColors[1] = QColor(255, 255, 255);
}
