#pragma once

#include <QByteArray>
#include <QSize>

class QPicture;

namespace Zuroridi {

// Converts WMF (plain or with the placeable header) or EMF bytes into a new
// picture (owned by the caller) whose bounding rectangle is the metafile's
// frame in scene units (1/100 mm); null when the bytes are not a metafile
// that can be read. size, when given and the answer is not null, receives
// the natural size in scene units. Records are read with bounds on every
// size, count and offset; unknown records are skipped, and the work spent on
// one file is bounded.
QPicture* convertMetafile(const QByteArray& bytes, QSize* size);

} // namespace Zuroridi
