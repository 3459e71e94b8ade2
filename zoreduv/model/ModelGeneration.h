#pragma once

#include "zoreduv_global.h"

#include <QtGlobal>

// The model generation tells whether a pointer handed out earlier (to a
// script, as a module handle) may still point at a live model object: it
// rises whenever a score, system, stave or note object is destroyed and
// whenever a system, stave or voice is taken out of its owner, and a pointer
// recorded with an older generation is treated as gone. The
// counter is process-wide and only ever rises, so a deletion in one score
// also retires the handles of another: a conservative answer, never a
// dangling one.
ZOREDUV_EXPORT qint64 modelGeneration();
ZOREDUV_EXPORT void raiseModelGeneration();
