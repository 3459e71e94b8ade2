#pragma once

#include "zoreduv_global.h"

#include <QBrush>
#include <QColor>
#include <QPen>

// How a view decorates its pages in the page modes: frames, the veil over the
// pages other than the marked one, page-number badges and the frame of the
// marked page. A plain value; the view keeps a copy.
class ZOREDUV_EXPORT ScorePageDecorOptions
{
public:
    ScorePageDecorOptions();

    bool pageFrameVisible = false;
    QPen pageFramePen;
    bool pageNumbersVisible = false;
    QColor numberOutlineColors[2];
    QColor numberFillColors[2];
    QColor numberTextColors[2];
    int maxNumberSize = 40;
    QBrush otherPagesBrush;
    QPen currentPagePen;
    bool highlightCurrentNumber = false;
};
