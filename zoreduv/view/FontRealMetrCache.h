#pragma once

#include "zoreduv_global.h"

#include <QFont>
#include <QHash>
#include <QRectF>
#include <QString>

// Tight glyph rectangles of texts (the ink, not the advance), cached per font
// and text. GUI thread only; the least form the layout needs.
class ZOREDUV_EXPORT FontRealMetrCache
{
public:
    QRectF boundingRect(const QString& text, const QFont& font);
    void clear() { m_rects.clear(); }

private:
    QHash<QString, QRectF> m_rects;
};
