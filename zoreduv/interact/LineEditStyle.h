#pragma once

#include "zoreduv_global.h"

#include <QProxyStyle>

// The style of the in-place editors: a text cursor 40 units wide (the editor
// is drawn in score units, so the caret stays visible at small zoom).
class ZOREDUV_EXPORT LineEditStyle : public QProxyStyle
{
public:
    explicit LineEditStyle(QStyle* base = nullptr);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};
