// Clamping a position to what the score holds.
#include "scoredoc/Score.h"

#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoreedit/TPos.h"

namespace {

// The column that follows the object at index of voice: the object's own
// position-list index, unless column already lies inside the object's span
// (a cursor inside a filler rest); behind the last object the voice's end position.
int scoreMakeValidColumn(const ::System& system, const VozOvudo& voice, int index, int column)
{
    if (system._systemPositions.isEmpty())
        return 0;
    const int end = system.PositionIndexAtEnd(&voice);
    if (index >= voice.NNoteObjs())
        return end;
    const int first = system.PositionIndexOf(voice.GetNoteObj(index));
    const int next = index + 1 < voice.NNoteObjs() ? system.PositionIndexOf(voice.GetNoteObj(index + 1)) : end;
    return column >= first && column < next ? column : first;
}

} // namespace

void Score::MakeValid(TPos& pos) const
{
    if (pos.IsBackgr()) {
        pos.system = -1;
        pos.stave = pos.voice = pos.object = pos.column = 0;
        pos.page = qBound(0, pos.page, qMax(0, pageCount - 1));
        return;
    }
    pos.system = qMax(0, pos.system);
    pos.stave = qMax(0, pos.stave);
    pos.voice = qMax(0, pos.voice);
    pos.object = qMax(0, pos.object);
    pos.column = qMax(0, pos.column);
    if (systems.isEmpty()) {
        pos.system = pos.stave = pos.voice = pos.object = pos.column = 0;
        return;
    }
    pos.system = qMin(pos.system, systems.size() - 1);
    const ::System* system = systems.at(pos.system);
    const int nStaves = system->NStaves();
    if (nStaves == 0) {
        pos.stave = pos.voice = pos.object = pos.column = 0;
        return;
    }
    int stave = system->StaveNotSuppressedNext(qMin(pos.stave, nStaves - 1));
    if (stave >= nStaves)
        stave = system->StaveNotSuppressedPrev(nStaves - 1);
    pos.stave = stave >= 0 && stave < nStaves ? stave : 0;
    const Stave* s = system->GetStave(pos.stave);
    const int nVoices = s->NVoices();
    if (nVoices == 0) {
        pos.voice = pos.object = pos.column = 0;
        return;
    }
    int voice = s->VoiceNotSuppressedNext(qMin(pos.voice, nVoices - 1));
    if (voice >= nVoices)
        voice = s->VoiceNotSuppressedPrev(nVoices - 1);
    pos.voice = voice >= 0 && voice < nVoices ? voice : nVoices - 1;
    const VozOvudo* v = s->GetVoice(pos.voice);
    pos.object = qMin(pos.object, v->NNoteObjs());
    pos.column = scoreMakeValidColumn(*system, *v, pos.object, pos.column);
}
