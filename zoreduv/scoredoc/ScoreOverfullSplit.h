#pragma once

#include "zoreduv_global.h"

class Score;

// Splits a system whose content is too wide at bar starts into as many
// systems as its width asks for. The split positions come from one layout of
// the system: a later piece measures its bars from the x of its first bar,
// placed where the system's own first note stands. The pieces are cut off
// from the end backwards and each is laid out once, so the work grows with
// the system's length, not with its square.
// A system whose content reaches at most half again its width is compressed
// rather than split; evenWhenCompressible splits it all the same (for a
// system that stays wider than its width after compression). The system -1
// (the page-objects system) and a system without a bar to split at are only
// laid out again. Always true.
ZOREDUV_EXPORT bool splitOverfullSystem(Score& score, int index, bool evenWhenCompressible);
