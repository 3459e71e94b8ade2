#pragma once

#include "edit/RecogSelTone.h"

#include <QRectF>
#include <QVector>

class RecogView;

// The tones whose boxes lie completely inside a rectangle of the tone
// carpet (widget pixels), sorted by voice and tone index.
QVector<RecogSelTone> tonesInSelectionRect(RecogView* view, const QRectF& rect);
