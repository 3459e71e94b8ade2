/*
 * Holds the default colours, the comparison and the colour lookup for placement and collision
 * display. The two lookup methods hand out writable references into the colour arrays, and the
 * icon methods draw their swatch from the same lookup, so an edited colour shows in the next icon.
 * Out-of-range placements all share one static colour object.
 */
#include "base/ScoreCollisionOptions.h"

#include <QPainter>
#include <QPixmap>

namespace {

QColor &sharedInvalidColor()
{
    static QColor invalid;
    // Resetting on every call also clears what an earlier caller wrote, and every reference handed
    // out before refers to this same object. It must not be kept as storage.
    invalid = QColor();   // a caller may have written to it
    return invalid;
}

QIcon swatch(const QColor &color)
{
    QPixmap pixmap(128, 128);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(color, Qt::SolidPattern));
    // Radius 48 around the centre (64, 64) leaves a transparent margin of 16 pixels on each side.
    painter.drawEllipse(QPointF(64, 64), 48, 48);
    // Ends painting before the icon takes the pixmap, so that the pixmap is no longer in use as a
    // paint device.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

ScoreCollisionOptions::ScoreCollisionOptions()
{
    objPlacementColors[0] = QColor(78, 135, 0);
    objPlacementColors[1] = QColor(2, 128, 205);
    objPlacementColors[2] = QColor(220, 128, 0);
    lyricsPlacementColors[0] = objPlacementColors[0];
    // Lyrics have no semi-automatic state, so their manual index 1 takes the objects' manual
    // colour at index 2.
    lyricsPlacementColors[1] = objPlacementColors[2];
    // Alpha 64 of 255 makes the highlight about a quarter opaque.
    for (QColor &c : collisionHighlightColors)
        c = QColor(235, 70, 85, 64);
}

ScoreCollisionOptions::ScoreCollisionOptions(const ScoreCollisionOptions &other) = default;
ScoreCollisionOptions::ScoreCollisionOptions(ScoreCollisionOptions &&other) noexcept = default;
ScoreCollisionOptions &ScoreCollisionOptions::operator=(const ScoreCollisionOptions &other) = default;
ScoreCollisionOptions &ScoreCollisionOptions::operator=(ScoreCollisionOptions &&other) noexcept = default;
ScoreCollisionOptions::~ScoreCollisionOptions() = default;

bool ScoreCollisionOptions::operator==(const ScoreCollisionOptions &o) const
{
    if (colorObjPlacement != o.colorObjPlacement || colorLyricsPlacement != o.colorLyricsPlacement
        || collisionHighlightMask != o.collisionHighlightMask || showCollisionMarkers != o.showCollisionMarkers)
        return false;
    for (int i = 0; i < 3; ++i)
        if (objPlacementColors[i] != o.objPlacementColors[i]
            || collisionHighlightColors[i] != o.collisionHighlightColors[i])
            return false;
    for (int i = 0; i < 2; ++i)
        if (lyricsPlacementColors[i] != o.lyricsPlacementColors[i])
            return false;
    return true;
}

// Writing through the result changes this object's colour, which is why the method is not const.
QColor &ScoreCollisionOptions::rcolForObjPlacement(int placement)
{
    if (placement >= 0 && placement < 3)
        return objPlacementColors[placement];
    return sharedInvalidColor();
}

QColor &ScoreCollisionOptions::rcolForLyricsPlacement(int placement)
{
    if (placement >= 0 && placement < 2)
        return lyricsPlacementColors[placement];
    return sharedInvalidColor();
}

QIcon ScoreCollisionOptions::iconForObjPlacement(int placement)
{
    return swatch(rcolForObjPlacement(placement));
}

QIcon ScoreCollisionOptions::iconForLyricsPlacement(int placement)
{
    return swatch(rcolForLyricsPlacement(placement));
}
