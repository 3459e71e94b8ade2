#pragma once

#include "zoreduv_global.h"

class ZoreduvDoc;

// The view steps of producing a part file: a score view without parent lays out
// every page of the part (so that the automatic placement of every page is
// computed), and then, when asked, resolves the stave collisions of its pages.
ZOREDUV_EXPORT void voiceExtractionLayoutPages(ZoreduvDoc* doc, bool resolveCollisions);
