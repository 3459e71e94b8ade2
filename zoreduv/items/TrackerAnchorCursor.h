#pragma once

#include <QCursor>

// The cursor over a tracker's anchor handles. The library's anchor cursor
// (the "anchor" icon) is not built yet: until it is, the pointing hand
// stands in for it.
inline QCursor trackerAnchorCursor()
{
    return QCursor(Qt::PointingHandCursor);
}
