// The voice's half of inserting a chord sequence: every ScoreChord record that
// the host program hands over becomes a rest or a chord of this voice.
#include "model/VozOvudo.h"

#include "base/LibraryContext.h"
#include "base/Tuplet.h"
#include "drawobj/CBracketObj.h"
#include "model/NChord.h"
#include "model/Rest.h"
#include "model/ScoreChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudoDrawObjSteps.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvInputState.h"

#include <QColor>

namespace {

// The tuplet bracket of a chord sequence over noteRange following objects,
// attached to owner: number 3 (1, none shown, when the number flag is clear),
// orientation none when the orientation flag is clear.
DrawObj* vozOvudoChordSequenceBracket(NoteObj* owner, int noteRange, bool orientationFlag, bool numberFlag)
{
    auto* bracket = new CBracketObj(owner);
    bracket->SetNoteRange(noteRange);
    bracket->number = numberFlag ? 3 : 1;
    if (!orientationFlag)
        bracket->orientation = CBracketObj::OrientationNone;
    owner->InsertDrawObj(bracket);
    return bracket;
}

// A chord of the record's used notes; null when none could be placed.
NChord* vozOvudoChordSequenceChord(const ScoreChord& record, bool singleHead, const Clef& clef, const Key& key)
{
    QVector<int> used;
    if (singleHead)
        used.append(record.highestNoteInd());
    else
        for (int n = 0; n < record.notes.size(); ++n)
            used.append(n);

    // Head pitches count staff steps from the key's tonic; alterations are kept relative to the key.
    const int offset = key.DiatonicPitch() + clef.Base();
    const LibraryContext* impl = LibraryContext::instance();
    const int shape = impl ? impl->input().curHeadShape() : 0;
    NChord* chord = nullptr;
    for (int n : qAsConst(used)) {
        const int pitch = record.notes.at(n).first - offset;
        const int alter = record.notes.at(n).second - key.Alteration(pitch);
        if (!chord) {
            chord = new NChord(record.duration, (record.flags & ScoreChord::Dotted) ? 1 : 0, pitch, alter, shape);
            continue;
        }
        // A step named twice takes the earlier head off again; a sixteenth head is refused.
        const int head = chord->ToggleHead(pitch);
        if (head >= 0)
            chord->heads[head].SetAlter(alter);
    }
    return chord;
}

} // namespace

void VozOvudo::InsertChordSequence(const QVector<ScoreChord>& chords, int start, int bracketOptions,
                                   QVector<DrawObj*>* brackets, const QColor& colour)
{
    start = qBound(0, start, objects.size());
    const Clef clef = CurrentClef(start);
    const Key key = CurrentKey(start);
    if (brackets)
        brackets->clear();
    const Score* score = stave && stave->system ? stave->system->score : nullptr;
    const bool singleHead = score && (score->editConstraints & 1);
    const bool percussion = clef.Form() == Clef::FORM_PERCUSSION || (stave && stave->IsPercussion());
    const bool coloured = colour != QColor();
    const quint32 packedColour = coloured ? quint32(colour.red() + colour.green() * 256 + colour.blue() * 65536) : 0;

    for (int i = 0; i < chords.size(); ++i) {
        const ScoreChord& record = chords.at(i);
        DurationalObj* obj = nullptr;
        if (!record.notes.isEmpty()) {
            NChord* chord = vozOvudoChordSequenceChord(record, singleHead, clef, key);
            chord->SetTies((record.flags & ScoreChord::TieFromPrevious) != 0, (record.flags & ScoreChord::TieToNext) != 0);
            // Eighths and shorter may be forced into or split from a beam group.
            if (record.duration > 2) {
                if (record.flags & ScoreChord::BeamForce)
                    chord->SetBeam(DurationalObj::BeamForce);
                else if (record.flags & ScoreChord::BeamSplit)
                    chord->SetBeam(DurationalObj::BeamSplit);
            }
            chord->noAutoXShift = percussion;
            obj = chord;
        } else {
            obj = new Rest(record.duration, (record.flags & ScoreChord::Dotted) ? 1 : 0);
        }
        if (record.flags & ScoreChord::Triplet) {
            Tuplet t;
            t.SetTriplet();
            obj->SetTuplet(t);
        }
        if (record.flags & ScoreChord::Invisible)
            obj->SetInvisible(true);
        if (coloured)
            obj->color = packedColour;
        InsertElem(obj, start + i);
        voiceAttachRecordDrawObjs(obj, record.drawObjects);
    }

    if (!(bracketOptions & (ChordSequenceBracketOrientation | ChordSequenceBracketNumber)))
        return;
    for (int i = 0; i < chords.size(); ++i) {
        if (!(chords.at(i).flags & ScoreChord::BracketBegins))
            continue;
        int j = i + 1;
        while (j < chords.size() && !(chords.at(j).flags & ScoreChord::BracketEnds))
            ++j;
        if (j == chords.size())
            continue;
        DrawObj* bracket = vozOvudoChordSequenceBracket(GetNoteObj(start + i), j - i,
                                                         (bracketOptions & ChordSequenceBracketOrientation) != 0,
                                                         (bracketOptions & ChordSequenceBracketNumber) != 0);
        if (bracket && brackets)
            brackets->append(bracket);
    }
}
