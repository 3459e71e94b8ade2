#pragma once

#include <QRect>

class QPainter;
class ScrollZoomClientWidget;

// The frame the time views of the transcription paint under their content:
// rect filled light grey, a dark line after the content's right end when the
// content ends inside the view and one above its top when the view is
// scrolled above the content's start (the pen stays dark). Returns the part
// of rect the content covers, empty when there is none.
QRect paintViewBackgrFrame(QPainter* painter, const ScrollZoomClientWidget& view, const QRect& rect);
