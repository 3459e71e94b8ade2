// The score's search for a chord that can carry a syllable.
#include "scoredoc/Score.h"

#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/VozOvudo.h"
#include "scoreedit/TPos.h"

namespace {

bool scoreLyricsQualifies(const NoteObj* obj, bool withLyrics)
{
    if (!obj || obj->Type() != NoteObj::TypeChord)
        return false;
    return !withLyrics || static_cast<const NChord*>(obj)->hasLyrics();
}

} // namespace

bool Score::FindLyricsPos(TPos& pos, bool withLyrics) const
{
    const VozOvudo* voice = pos.IsBackgr() ? nullptr : VoiceAt(pos);
    if (!voice || voice->NNoteObjs() == 0)
        return false;
    const int n = voice->NNoteObjs();
    // Behind the last object the search starts one horizontal cursor step back
    // (the step only moves the position, never the score).
    TPos at = pos;
    if (at.object >= n)
        const_cast<Score*>(this)->CursorStep(at, -1, 0);
    const int start = qBound(0, at.object, n - 1);
    for (int i = start; i >= 1; --i) {
        if (scoreLyricsQualifies(voice->GetNoteObj(i), withLyrics)) {
            pos = at;
            pos.object = i;
            return true;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (scoreLyricsQualifies(voice->GetNoteObj(i), withLyrics)) {
            pos = at;
            pos.object = i;
            return true;
        }
    }
    return false;
}
