#pragma once

// The paper formats offered for a score export, shared by the export dialog
// and the assistant's layout page.

#include <QPageSize>
#include <QSize>
#include <QtGlobal>

namespace exportpaper {

const QPageSize::PageSizeId kPageSizes[] = {QPageSize::A4, QPageSize::A5,     QPageSize::A3,    QPageSize::B4,
                                            QPageSize::B5, QPageSize::Letter, QPageSize::Legal, QPageSize::Tabloid};
constexpr int kPageSizeCount = int(sizeof(kPageSizes) / sizeof(kPageSizes[0]));

// The page size in whole millimetres times 100.
inline QSize pageSizeHundredths(QPageSize::PageSizeId id)
{
    const QSizeF mm = QPageSize::size(id, QPageSize::Millimeter);
    return QSize(qRound(mm.width()) * 100, qRound(mm.height()) * 100);
}

// The first offered format of that portrait size (each side rounded to an
// integer); -1 when none matches.
inline int pageSizeIndex(double width, double height)
{
    const QSize stored(qRound(width), qRound(height));
    for (int i = 0; i < kPageSizeCount; ++i) {
        if (pageSizeHundredths(kPageSizes[i]) == stored)
            return i;
    }
    return -1;
}

} // namespace exportpaper
