#pragma once

#include <QString>

namespace VezEdaviv {

// The MIME type under which the split MDI area drags the tab of a sub-window
// (with empty data); a drag is taken for a tab drag only when its data has
// this type and its source is inside the program. Not translated.
extern const QString tabDragMimeType;

} // namespace VezEdaviv
