#pragma once

#include "zoreduv_global.h"

#include <QColor>
#include <QString>

class QSettings;

// The library's table of ten colours (paper, page frame, print frame and the
// highlight colours of the view).
class ZOREDUV_EXPORT ZoreduvColors
{
public:
    static constexpr int NCOLORS = 10;

    ZoreduvColors();
    ZoreduvColors(const ZoreduvColors &other);
    ZoreduvColors(ZoreduvColors &&other) noexcept;
    ZoreduvColors &operator=(const ZoreduvColors &other);
    ZoreduvColors &operator=(ZoreduvColors &&other) noexcept;
    ~ZoreduvColors();

    // Colour 0 … 9; the index is not checked.
    QColor &operator[](int index) { return m_colors[index]; }
    const QColor &operator[](int index) const { return m_colors[index]; }

    // All ten colours equal, in index order.
    bool operator==(const ZoreduvColors &other) const;
    bool operator!=(const ZoreduvColors &other) const { return !(*this == other); }

    // Stores the colours under "color0" to "color9" of the settings group
    // `group` as "#AARRGGBB" texts, or reads them (a missing key or a value
    // that is no text gives that colour's default).
    void serialize(QSettings &settings, const QString &group, bool store);

private:
    QColor m_colors[NCOLORS];
};
