#pragma once

#include "zoreduv_global.h"

#include <QFont>
#include <QHash>
#include <QRect>
#include <QString>

// Text measurements of the view in the advance metrics of a font, cached per
// font and text. GUI thread only. The least form: one cache without limits,
// filled on demand; the view's own rules (eviction, screen fonts) come later.
class ZOREDUV_EXPORT FontMetrCache
{
public:
    struct Metrics
    {
        int height = 0;
        int ascent = 0;
        int descent = 0;
    };

    Metrics metrics(const QFont& font);
    // The advance rectangle of a one-line text (left 0, top at -ascent).
    QRect boundingRect(const QString& text, const QFont& font);
    void clear();

private:
    QHash<QString, Metrics> m_metrics;
    QHash<QString, QRect> m_rects;
};
