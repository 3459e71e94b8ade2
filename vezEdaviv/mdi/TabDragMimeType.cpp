/*
 * Defines the string that both ends of a tab drag compare.
 */
#include "mdi/TabDragMimeType.h"

namespace VezEdaviv {

const QString tabDragMimeType = QStringLiteral("TAB_DRAG");

} // namespace VezEdaviv
