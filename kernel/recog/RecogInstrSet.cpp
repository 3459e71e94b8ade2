/*
 * Derives pool facts from the kind, and stores or reads the set through one routine that serves
 * both directions.
 */
#include "recog/RecogInstrSet.h"

#include "recog/RecogInstrPool.h"
#include "serializer/CSerializer.h"

int RecogInstrSet::instrCount() const
{
    // The leading :: is needed: the plain name would find this member, which takes no argument.
    return ::instrCount(pool());
}

bool RecogInstrSet::hasSeparateVocals() const
{
    return withSinging && vocalsInstrIndex(pool()) >= 0;
}

void RecogInstrSet::serialize(CSerializer& ser)
{
    int version = 3;
    ser.serVersion(version);
    if (!ser.isStoring())
        *this = RecogInstrSet();
    if (version >= 3) {
        if (ser.isStoring())
            ser.serInt32O(kind);
        else
            ser.serInt32(kind);
    } else if (version == 2) {
        int pianoOnly = 0;
        ser.serInt32(pianoOnly);
        // A version 2 record never reads as pop: 1 gives piano only, other values classical.
        kind = pianoOnly == 1 ? PianoOnly : Classical;
    }
    ser.serBool(withSinging);
    ser.serInt32(mask);
}
