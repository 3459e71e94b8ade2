#pragma once

// Process-wide constant tables. They are complete before main runs and are
// only read afterwards, so any thread may read them without locking.

#include <QList>
#include <QPageSize>
#include <QRgb>

#include <array>

// The gray scale of the spectrum picture: entry i is opaque gray of level
// 255 - i (ARGB, alpha in the top byte), so entry 0 is white and entry 255
// black. The reader clamps its intensity to 0 .. 255 before the lookup.
extern const std::array<QRgb, 256> grayRampDown;

// The page formats that the export settings offer, in the order of their
// choice boxes: A4, A5, A3, B4, B5, Letter, Legal, Tabloid. A position in a
// box is a position in this list.
extern const QList<QPageSize::PageSizeId> pageSizeIds;
