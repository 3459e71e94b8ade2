#include "views/overlays/ToneRectSelection.h"

// The tone boxes overlay is not built yet: without tone boxes no tone lies in
// a rectangle.
QVector<RecogSelTone> tonesInSelectionRect(RecogView*, const QRectF&)
{
    return {};
}
