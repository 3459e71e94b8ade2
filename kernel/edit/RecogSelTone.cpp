/*
 * Resolves a voice and index pair against the document's tone lists anew on each call.
 */
#include "edit/RecogSelTone.h"

#include "document/RecogDoc.h"

bool RecogSelTone::isValid(const RecogDoc& doc) const
{
    const QVector<QVector<RecogTone>>& tones = doc.result().tones;
    // The bounds on voice come first, because tones[voice] may be read only once they hold.
    return voice >= 0 && voice < doc.voiceTable().voiceCount() && voice < tones.size() && index >= 0
           && index < tones[voice].size();
}

RecogTone& RecogSelTone::tone(RecogDoc& doc) const
{
    return doc.result().tones[voice][index];
}

const RecogTone& RecogSelTone::tone(const RecogDoc& doc) const
{
    return doc.result().tones[voice][index];
}
