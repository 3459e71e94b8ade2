#pragma once

#include "base/Clef.h"
#include "base/Key.h"
#include "zoreduv_global.h"

class StreamArchive;

// State that the legacy stream records of note objects share during one pass
// over one stream: the extension block (chord and rest details of later
// revisions), the last clef and key read and the switch that turns the base
// part off for page-background objects. Streams are read and written one at
// a time, on the GUI thread.
namespace LegacyNoteRecords {

// Capacity of the extension block; the writer never fills more and the reader
// refuses a block announced longer.
constexpr int ExtensionCapacity = 80;

// Revision of the stream being read or written (0 "/r00", 1 "/r01", 2 "-v:a",
// 3 "-v:b" and later), taken from the XML write mode the stream entry point set.
ZOREDUV_EXPORT int revision();
// The code page of the lyric texts of the current revision.
ZOREDUV_EXPORT int lyricCodePage();

ZOREDUV_EXPORT Clef lastClefRead();
ZOREDUV_EXPORT Key lastKeyRead();
// Empties the extension block and forgets the last clef and key (start of a stream).
ZOREDUV_EXPORT void resetState();

} // namespace LegacyNoteRecords
