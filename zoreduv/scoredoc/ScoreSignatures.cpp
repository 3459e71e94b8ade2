// Inserting or changing clef, key and time signature at a position, with the
// notes behind it following the new key or clef.
#include "scoredoc/Score.h"

#include "base/LibraryContext.h"
#include "base/ZoreduvPropsGeneral.h"
#include "model/ClefObj.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoreedit/CmdChangeClef.h"
#include "scoreedit/CmdChangeKey.h"
#include "scoreedit/CmdChangeMeter.h"
#include "scoreedit/CmdDelete.h"
#include "scoreedit/CmdEditNoteObj.h"
#include "scoreedit/CmdInsert.h"
#include "scoreedit/CmdStaveFormat.h"

namespace {

// The step of a key's tonic counted from C: 7 in place of 0 for key code 0.
int scoreSignaturesTonicStep(const Key& key)
{
    // Example: code 7 gives 28 % 7 = 0 and code 8 gives 32 % 7 = 4. Code 0 gives 7 because its
    // tonic lies 11 semitones up by the formula in InsertSignature, next to the upper C and not
    // the lower one.
    const int step = (4 * int(key.Code())) % 7;
    return key.Code() == 0 ? 7 : step;
}

bool scoreSignaturesSameClef(const Clef& a, const Clef& b)
{
    return static_cast<unsigned char>(a) == static_cast<unsigned char>(b);
}

// The new pitches and alterations of a chord's heads under a key change from oldKey
// to newKey that keeps their sound; false when a head would leave the MIDI range.
bool scoreSignaturesRespell(const NChord* chord, const Key& oldKey, const Key& newKey, QVector<int>& pitches,
                            QVector<int>& alters)
{
    // Pitch plus tonic step stays the same under both keys. Example: from code 7 to code 8 the
    // shift is 0 - 4 = -4, so pitch 0 becomes -4.
    const int shift = scoreSignaturesTonicStep(oldKey) - scoreSignaturesTonicStep(newKey);
    for (int h = 0; h < chord->NHeads(); ++h) {
        const int p = chord->heads[h].Pitch();
        const int a = chord->heads[h].Alter();
        const int p2 = p + shift;
        // What the old key altered and the new one does not moves into the head's own alteration.
        // Example: 1 from the old key, 0 on the head and 0 from the new key give 1.
        const int a2 = oldKey.Alteration(p) + a - newKey.Alteration(p2);
        const int midi = Clef::ChromaticAtLine(chord->clef, newKey.Code(), p2, a2);
        // The lists may already hold the heads before this one, so the caller must not use them
        // after a result of false.
        if (midi < 0 || midi > 127)
            return false;
        pitches << p2;
        alters << a2;
    }
    return true;
}

} // namespace

// Handles meter, key and clef in that order, each in the same way: a sign at the position that
// repeats what is already in effect is deleted, another one is changed, and a missing one is
// inserted where needed. ci, ki and mi are the indexes of the signs at the position, or -1. Each
// insertion or deletion in front of a sign must correct its index, as the later steps rely on it.
// The result is false if there is nothing to set or no voice.
bool Score::InsertSignature(TPos& pos, const Clef& clef, const Key& key, const Meter& meter, int invisible, int space,
                            bool* changed)
{
    if (clef.IsUnchanged() && key.IsUnchanged() && meter.IsUnchanged())
        return false;
    if (changed)
        *changed = false;
    VozOvudo* voice = VoiceAt(pos);
    if (!voice || !voice->stave)
        return false;
    Stave* stave = voice->stave;
    voice->CalcTimes();
    const int k = qBound(0, pos.object, voice->NNoteObjs());
    const bool t0 = int(voice->TimeAt(k)) == 0;
    Clef clefE;
    Key keyE;
    Meter meterE;
    // The values ending in E are in effect before the position; those ending in G, read below,
    // belong to the signs standing at it.
    voice->GetSignsBefore(k, &clefE, &keyE, &meterE);
    Clef clefG;
    Key keyG;
    Meter meterG;
    int ci = -1;
    int ki = -1;
    int mi = -1;
    voice->GetSigns(k, &clefG, &ci, &keyG, &ki, &meterG, &mi);
    const auto startsAtZero = [voice](int i) { return i >= 0 && int(voice->GetNoteObj(i)->time) == 0; };
    Clef noClef;
    noClef.SetUnchanged();
    // The value a new clef is compared with. A sign at time zero has nothing before it and is
    // compared itself; a later one is compared with the clef in effect before it. With no sign at
    // time zero the unchanged value stands for none, so that a clef still gets inserted.
    const Clef oldClef = ci >= 0 ? (startsAtZero(ci) ? clefG : clefE) : (t0 ? noClef : clefE);
    const Key oldKey = ki >= 0 && startsAtZero(ki) ? keyG : keyE;
    Meter noMeter;
    noMeter.SetUnchanged();
    const Meter oldMeter = mi >= 0 ? (startsAtZero(mi) ? meterG : meterE) : (t0 ? noMeter : meterE);
    // At the start no sign counts as redundant. Further on, example: with treble in effect,
    // changing a later bass clef to treble makes it redundant, so it is deleted instead.
    const bool clefRedundant = scoreSignaturesSameClef(clef, oldClef) && !t0;
    const bool keyRedundant = key == oldKey && !t0;
    const bool meterRedundant = meter == oldMeter && !t0;
    const auto at = [&pos](int index) { return TPos(pos.system, pos.stave, pos.voice, index, 0, 0, 0); };
    const LibraryContext* impl = LibraryContext::instance();
    const bool transposeKey = impl && impl->propsGeneral().transposeKey;
    const bool transposeClef = impl && impl->propsGeneral().transposeClef;

    // Time signature.
    if (!meter.IsUnchanged()) {
        if (mi >= 0 && meterRedundant) {
            DoCommand(new CmdDelete(voice, at(mi)));
            // The deleted sign stood in front of the position, which therefore moves down by one.
            if (mi < pos.object)
                --pos.object;
            mi = -1;
            if (changed)
                *changed = true;
        } else if (mi >= 0) {
            const auto* existing = static_cast<const MeterObj*>(voice->GetNoteObj(mi));
            // A space below -1 keeps the spacing of the existing sign.
            DoCommand(new CmdChangeMeter(stave, at(mi), meter, space < -1 ? existing->space : space, invisible == 1));
            if (changed)
                *changed = true;
        } else if (meter != oldMeter) {
            auto* obj = new MeterObj(meter);
            if (((meter.Word() >> 16) & 0xFFu) == 0xFFu)
                obj->space = 0;
            else if (space >= 0)
                obj->space = space;
            if (invisible >= 0)
                obj->invisible = invisible == 1;
            // At time zero the meter is also set in the stave's format, whose other values are
            // passed on as they are.
            if (t0)
                DoCommand(new CmdStaveFormat(stave, stave->extraDistTop, stave->extraDistBottom, stave->lineColor, meter));
            // Keeps the order clef, key, meter: behind the key if there is one, else behind the
            // clef, else at the position.
            TPos insertAt = at(ki >= 0 ? ki + 1 : (ci >= 0 ? ci + 1 : k));
            DoInsert(insertAt, obj, true);
            mi = voice->INoteObj(obj);
        }
        UpdateSystemsFrom(pos.system, false);
    }

    // Key signature.
    if (!key.IsUnchanged()) {
        voice->CalcTimes();
        const int first = qBound(0, pos.object, voice->NNoteObjs());
        // Only objects up to the next key change are adapted; those behind it stand under a key of
        // their own.
        const int end = voice->NextKeyChangeIndex(first);
        const Key reference = ki >= 0 ? keyG : keyE;
        // The distance between the two tonics. Example: from code 7 to code 8 it is 67 % 12 - 60 %
        // 12 = 7, and -7 the other way.
        const int semitones = ((int(key.Code()) * 7 + 11) % 12) - ((int(reference.Code()) * 7 + 11) % 12);
        for (int i = first; i < end && i < voice->NNoteObjs(); ++i) {
            NoteObj* obj = voice->GetNoteObj(i);
            // With transposeKey the musical objects move by that distance along with the key;
            // without it, only chords are changed, and their heads are respelt to keep their
            // sound.
            if (transposeKey) {
                if (!obj->IsMusical())
                    continue;
                AddCommand(new CmdEditNoteObj(this, voice, obj, i));
                obj->Transpose(semitones);
                obj->key = key;
            } else {
                if (obj->Type() != NoteObj::TypeChord)
                    continue;
                auto* chord = static_cast<NChord*>(obj);
                QVector<int> pitches;
                QVector<int> alters;
                // Every head is tested first: a chord that would leave the range keeps all its heads.
                // It still gets the new key cached, as the next layout would give it, so that its
                // element in the kept tree is written under the key it stands in.
                const bool respelt = scoreSignaturesRespell(chord, reference, key, pitches, alters);
                AddCommand(new CmdEditNoteObj(this, voice, obj, i));
                chord->key = key;
                // respelt is part of the condition because a failed respelling can leave the lists
                // partly filled.
                for (int h = 0; respelt && h < pitches.size(); ++h) {
                    chord->heads[h].SetPitch(pitches.at(h));
                    chord->heads[h].SetAlter(alters.at(h));
                }
            }
            changeOpen = true;
            UpdateNoteObjNode(obj, nullptr);
            MarkSystemChanged(pos.system, 0);
        }
        if (ki >= 0 && keyRedundant) {
            if (ki < pos.object)
                CursorStep(pos, -1, 0);
            DoCommand(new CmdDelete(voice, at(ki)));
            // The meter stands behind the deleted key and moves down with the rest.
            if (mi > 0)
                --mi;
            ki = -1;
            if (changed)
                *changed = true;
        } else if (ki >= 0) {
            DoCommand(new CmdChangeKey(stave, at(ki), key));
            if (changed)
                *changed = true;
        }
        if (ki < 0 && (key != keyE || (oldClef.Form() == 3 && key.Code() == 7))) {
            // The key goes behind the clef, or else in front of the meter. In both cases a meter
            // at the position moves up by one.
            TPos insertAt = at(ci >= 0 ? ci + 1 : (mi >= 0 ? mi : k));
            auto* obj = new KeyObj(key);
            DoInsert(insertAt, obj, true);
            ki = voice->INoteObj(obj);
            if (mi >= 0)
                ++mi;
        }
        UpdateSystemsFrom(pos.system, false);
    }

    // Clef.
    if (!clef.IsUnchanged()) {
        voice->CalcTimes();
        const int first = qBound(0, pos.object, voice->NNoteObjs());
        const int end = voice->NextClefChangeIndex(first);
        const Clef reference = ci >= 0 ? clefG : oldClef;
        // An octave is seven steps. Example: a clef one octave higher than the reference, with the
        // same FormOct, gives a shift of 7, which is added to the pitch of each head unless
        // transposeClef is set.
        const int shift = 7 * (clef.Oct() - reference.Oct()) + clef.FormOct() - reference.FormOct();
        for (int i = first; i < end && i < voice->NNoteObjs(); ++i) {
            NoteObj* obj = voice->GetNoteObj(i);
            if (obj->Type() != NoteObj::TypeChord)
                continue;
            auto* chord = static_cast<NChord*>(obj);
            AddCommand(new CmdEditNoteObj(this, voice, obj, i));
            changeOpen = true;
            chord->clef = clef;
            if (!transposeClef) {
                for (int h = 0; h < chord->NHeads(); ++h)
                    chord->heads[h].SetPitch(chord->heads[h].Pitch() + shift);
            }
            UpdateNoteObjNode(obj, nullptr);
            MarkSystemChanged(pos.system, 0);
        }
        if (ci < 0) {
            if (!scoreSignaturesSameClef(oldClef, clef)) {
                auto* obj = new ClefObj(clef);
                if (invisible >= 0)
                    obj->invisible = invisible > 0;
                // The clef stands in front of the other signs, so a key and a meter at the
                // position both move up by one.
                DoCommand(new CmdInsert(voice, at(ki >= 0 ? ki : (mi >= 0 ? mi : first)), obj));
                if (ki >= 0)
                    ++ki;
                if (mi >= 0)
                    ++mi;
            }
        } else {
            if (clefRedundant) {
                DoCommand(new CmdDelete(voice, at(ci)));
                // A key or meter at the position stands behind the deleted clef, so its index is
                // above zero and drops by one.
                if (ki > 0)
                    --ki;
                if (mi > 0)
                    --mi;
            } else {
                const auto* existing = static_cast<const ClefObj*>(voice->GetNoteObj(ci));
                // A negative invisible keeps the setting of the existing clef.
                DoCommand(new CmdChangeClef(stave, at(ci), clef, invisible < 0 ? existing->invisible : invisible > 0));
            }
            if (changed)
                *changed = true;
        }
        voice->CalcTimes();
        UpdateSystemsFrom(pos.system, false);
    }

    // The changes above can make other signs in the voice repeat what is already in effect, so
    // these are removed last.
    bool removed = false;
    VozOvudo::RemoveRedundantSignatures(voice, this, pos, &removed);
    if (removed && changed)
        *changed = true;
    return true;
}
