#pragma once

#include "zoreduv_global.h"

#include <QColor>
#include <QIcon>

// How a view colours the placement of objects and lyrics and highlights
// collisions.
class ZOREDUV_EXPORT ScoreCollisionOptions
{
public:
    bool colorObjPlacement = false;      // colour drawing objects by their placement
    QColor objPlacementColors[3];        // automatic, semi-automatic, manual
    bool colorLyricsPlacement = false;   // colour lyrics by their voice's lyrics placement
    QColor lyricsPlacementColors[2];     // automatic, manual
    int collisionHighlightMask = 0;      // collision marks highlighted: bits 1, 2, 4
    QColor collisionHighlightColors[3];  // for mark 1, 2, 4
    bool showCollisionMarkers = false;

    ScoreCollisionOptions();
    ScoreCollisionOptions(const ScoreCollisionOptions &other);
    ScoreCollisionOptions(ScoreCollisionOptions &&other) noexcept;
    ScoreCollisionOptions &operator=(const ScoreCollisionOptions &other);
    ScoreCollisionOptions &operator=(ScoreCollisionOptions &&other) noexcept;
    ~ScoreCollisionOptions();

    bool operator==(const ScoreCollisionOptions &other) const;
    bool operator!=(const ScoreCollisionOptions &other) const { return !(*this == other); }

    // The colour of placement 0 … 2 (lyrics 0 … 1); any other value answers a
    // shared invalid colour.
    QColor &rcolForObjPlacement(int placement);
    QColor &rcolForLyricsPlacement(int placement);
    // A round swatch of that colour.
    QIcon iconForObjPlacement(int placement);
    QIcon iconForLyricsPlacement(int placement);
};
