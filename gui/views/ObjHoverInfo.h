#pragma once

#include <QVariant>

// One hit on an overlay object and, once chosen, the object's hover: the
// hit's rank (the smallest wins; overlays use a distance or a priority) and
// the overlay's own description of what was hit.
struct ObjHoverInfo
{
    ObjHoverInfo() = default;
    ObjHoverInfo(int distance, const QVariant& data) : distance(distance), data(data) {}

    bool operator==(const ObjHoverInfo& o) const { return distance == o.distance && data == o.data; }
    bool operator!=(const ObjHoverInfo& o) const { return !(*this == o); }

    int distance = 1;
    QVariant data;
};
