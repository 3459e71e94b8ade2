#pragma once

#include "zoreduv_global.h"

#include <QRect>

// How the score view scrolls when it brings something into view: jumping or
// smoothly, into which part of the viewport, whether single-page display turns
// its pages with the rolling animation, and what besides the cursor must be
// seen. A plain value record.
class ZOREDUV_EXPORT ScoreScrollOptions
{
public:
    ScoreScrollOptions() = default;
    ScoreScrollOptions(const ScoreScrollOptions&) = default;
    ScoreScrollOptions& operator=(const ScoreScrollOptions&) = default;

    // Jumping, 300 ms, no page animation, vertical page turns; the rest stays.
    void setFlat()
    {
        smooth = false;
        scrollTime = 300;
        pageAnimation = false;
        pageTurnAxis = 1;
    }
    // Smooth scrolling, 300 ms, page animation, vertical page turns; the rest stays.
    void setSmooth()
    {
        smooth = true;
        scrollTime = 300;
        pageAnimation = true;
        pageTurnAxis = 1;
    }

    // Scroll with the kinetic scroller's animated scroll (only while kinetic scrolling is on).
    bool smooth = false;
    // Duration of a smooth scroll in ms.
    int scrollTime = 300;
    // The part of the viewport (viewport pixels) targets are brought into; null or invalid: all of it.
    QRect visibleArea;
    // Single-page display turns pages with the rolling animation.
    bool pageAnimation = false;
    // 1: pages of single columns roll vertically; 0: horizontally.
    int pageTurnAxis = 1;
    // The full height of the cursor is brought into view as well.
    bool fullCursorHeight = false;
    // The left edge of the cursor's system is brought into view as well.
    bool systemStart = false;
    // Stave-layout index of a stave of the cursor's system whose band is brought into view; -1 none.
    int stave = -1;
    // The view scrolls while the mouse drags near an edge.
    bool edgeAutoScroll = true;
};
