#pragma once

#include <QColor>
#include <QString>

class QSettings;

namespace VezEdaviv {

// The colour stored under `key` as text; `def` when the key is missing or
// holds no text. A text that names no colour gives an invalid colour.
QColor readColor(QSettings& settings, const QString& key, const QColor& def);
// Stores the colour as "#AARRGGBB", an invalid colour as the empty text.
void writeColor(QSettings& settings, const QString& key, const QColor& color);

} // namespace VezEdaviv
