// Transposing a range of a voice: the key signatures of the range are
// transposed and every head moves by the staff steps that the key's
// transposition reports (heads are stored relative to the tonic, their
// alterations relative to the key, so the alterations stay). A key object is
// put at the start of the range when none stands there, and the untransposed
// key is restored after the range.
#include "model/VozOvudo.h"

#include "base/Interval.h"
#include "base/Key.h"
#include "model/KeyObj.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"

#include <functional>

namespace {

// Transposes a key in place and returns the staff-step shift of the heads under it.
using VoiceTransposeKeyFn = std::function<int(Key&)>;

const Score* voiceTransposeScore(const VozOvudo* voice)
{
    return voice->stave && voice->stave->system ? voice->stave->system->score : nullptr;
}

bool voiceTransposeRange(VozOvudo* voice, int first, int end, const VoiceTransposeKeyFn& transposeKey,
                         bool keyAtTimeZeroEndsRange, bool checkOnly)
{
    const int countOnEntry = voice->NNoteObjs();
    first = qBound(0, first, countOnEntry);
    end = qBound(first, end, countOnEntry);
    const bool toVoiceEnd = end == countOnEntry;

    // 1. The key object at the start of the range: the existing one, or a new one with the transposed key
    //    in effect, just after the run's clef, else at its meter, else at first.
    int clefIndex = -1, keyIndex = -1, meterIndex = -1;
    voice->GetSigns(first, nullptr, &clefIndex, nullptr, &keyIndex, nullptr, &meterIndex);
    Key restoreKey;
    int shift = 0;
    int walk = first;
    if (keyIndex >= 0) {
        walk = keyIndex;
    } else {
        const int place = clefIndex >= 0 ? clefIndex + 1 : (meterIndex >= 0 ? meterIndex : first);
        Key key;
        voice->GetSignsBefore(place, nullptr, &key, nullptr);
        restoreKey = key;
        shift = transposeKey(key);
        walk = place;
        if (!checkOnly) {
            voice->InsertElem(new KeyObj(key), place);
            ++end;
            ++walk;   // the new object already holds the transposed key
        }
    }

    // 2. A key change right after the range is not transposed, unless the score's transposition works
    //    through the stave (it then transposes the following range itself).
    const Score* score = voiceTransposeScore(voice);
    if (!score || !score->isTransposing) {
        int endKey = -1;
        voice->GetSigns(end, nullptr, nullptr, nullptr, &endKey, nullptr, nullptr);
        if (endKey > walk && (keyAtTimeZeroEndsRange || !voice->GetNoteObj(endKey)->time.IsNull()))
            end = endKey;
    }

    // 3. and 4. Walk the range.
    bool result = true;
    for (int i = walk; i < end; ++i) {
        NoteObj* obj = voice->GetNoteObj(i);
        if (obj->Type() == NoteObj::TypeKey) {
            auto* keyObj = static_cast<KeyObj*>(obj);
            restoreKey = keyObj->keyValue;
            Key key = keyObj->keyValue;
            shift = transposeKey(key);
            if (!checkOnly)
                keyObj->keyValue = key;
        } else if (obj->Type() == NoteObj::TypeChord) {
            auto* chord = static_cast<NChord*>(obj);
            if (checkOnly) {
                if (!chord->CanTransposeDiatonic(shift))
                    result = false;
            } else {
                // Stops at the first head that would leave the pitch range; later heads keep their pitch,
                // and the heads are put back in pitch order.
                if (!chord->TransposeDiatonic(shift, false))
                    chord->OrderHeads();
            }
        }
    }
    if (checkOnly)
        return result;

    // 6. The untransposed key after the range, unless the range ran to the end of the voice.
    if (!toVoiceEnd)
        voice->InsertElem(new KeyObj(restoreKey), end);

    // 7. Duplicates that these insertions caused; the new key objects first get their place in time and
    //    the clef in effect, which the removal reads.
    voice->CalcTimes();
    VozOvudo::RemoveRedundantSignatures(voice, nullptr, TPos(), nullptr);
    return true;
}

} // namespace

bool VozOvudo::Transpose(int first, int end, const Interval& interval, bool checkOnly)
{
    return voiceTransposeRange(this, first, end, [&interval](Key& key) { return key.Transpose(interval); },
                               false, checkOnly);
}

bool VozOvudo::TransposeSteps(int first, int end, int amount, int stepCode, bool checkOnly)
{
    return voiceTransposeRange(
        this, first, end,
        [amount, stepCode](Key& key) { return key.Transpose(amount, stepCode != 0, Key::PREFER_SIMPLE); }, true,
        checkOnly);
}

bool VozOvudo::TransposeByInterval(int first, int end, const Interval& interval)
{
    return Transpose(first, end, interval, true);
}

bool VozOvudo::TransposeStepsWrapper(int first, int end, int amount, int stepCode)
{
    return TransposeSteps(first, end, amount, stepCode, true);
}
