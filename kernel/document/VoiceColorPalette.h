#pragma once

#include <QColor>
#include <QVector>

// The 14 standard voice colours ("#ff0000", "#cc6600", ... "#ff00ff"): voice i
// of a voice table is drawn in entry i modulo 14. Built once on first use.
const QVector<QColor>& voiceColorPalette();
