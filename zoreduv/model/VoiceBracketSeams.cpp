// Placeholder of the tuplet brackets that a chord-sequence insertion makes,
// until the lines, shapes and pictures issue builds the bracket kind: a
// bracket on the first object with the record distance as note range, number
// 3 (1 when the number flag is clear) and orientation 2, automatic, when the
// orientation flag is clear. No drawing object can exist in memory before that
// issue, so no bracket is made and the insertion's bracket list stays empty.
// The lines, shapes and pictures issue replaces this file.
#include "model/VoiceBracketSeams.h"

DrawObj* voiceMakeTupletBracket(NoteObj* /*owner*/, int /*noteRange*/, bool /*orientationFlag*/, bool /*numberFlag*/)
{
    return nullptr;
}
