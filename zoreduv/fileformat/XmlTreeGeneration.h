#pragma once

#include "zoreduv_global.h"

#include <QtGlobal>

// The tree generation tells whether an element handed out earlier (to a
// script, as a module handle) may still be in its tree: it rises whenever an
// element is deleted from any tree and whenever a new tree is made (a score's
// tree is rebuilt by making a new one). An element recorded with an older
// generation is treated as gone. The counter is process-wide and only ever
// rises: a conservative answer, never a dangling one.
ZOREDUV_EXPORT qint64 xmlTreeGeneration();
ZOREDUV_EXPORT void raiseXmlTreeGeneration();
