#pragma once

#include <QImage>
#include <QString>

namespace manualshots {

// The picture with at most 256 colours (a palette picture): exact when it
// holds no more, else each colour is replaced by the mean of its box of a
// median cut, without dithering, so that edges and text stay sharp.
QImage palettised(const QImage& picture);

// Writes the picture as PNG beside path and moves it there once it is
// complete; false with *error otherwise.
bool savePicture(const QImage& picture, const QString& path, QString* error);

} // namespace manualshots
