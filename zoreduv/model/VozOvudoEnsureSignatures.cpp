// Restoring the signatures in effect after pasted material: the clef, key and
// time signature that followed the paste position before the paste are put back.
#include "model/VozOvudo.h"

#include "model/ClefObj.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"

int VozOvudo::EnsureSignatures(VozOvudo* voice, int index, const Clef& clef, const Key& key, const Meter& meter)
{
    if (!voice)
        return index;
    index = qBound(0, index, voice->NNoteObjs());
    Clef clefNow = Clef::createTreble();
    Key keyNow(7);
    Meter meterNow;
    voice->GetClefKeyMeter(index, &clefNow, &keyNow, &meterNow);
    if (clef != clefNow)
        voice->InsertElem(new ClefObj(clef), index++);
    if (key != keyNow)
        voice->InsertElem(new KeyObj(key), index++);
    // Numerator and denominator only: the common-time flag does not count.
    if (meter != meterNow)
        voice->InsertElem(new MeterObj(meter), index++);
    voice->ComputeLayout();
    return index;
}
