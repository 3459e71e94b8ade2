#pragma once

#include "document/RecogHarmonies.h"
#include "document/RecogTone.h"
#include "recog/BeatTable.h"

#include <QVector>

class RecogDoc;
class RecogSel;

// Copies of the objects a selection names: the transcription view keeps the
// contents of its selection so that it also refreshes when an edit changed
// the selected objects while the selection itself stayed equal. Only the
// vector of the selection's kind is filled.
class RecogSelContents
{
public:
    RecogSelContents() = default;

    // Replaces the contents by copies of the beat markers, tones or
    // harmonies that sel names, in selection order. Entries that name
    // nothing in the document (a stale selection) are passed over.
    void fill(const RecogSel& sel, const RecogDoc* doc);

    bool operator==(const RecogSelContents& other) const
    {
        return beatMarkers == other.beatMarkers && tones == other.tones && harmonies == other.harmonies;
    }
    bool operator!=(const RecogSelContents& other) const { return !(*this == other); }

    QVector<BeatMarker> beatMarkers;
    QVector<RecogTone> tones;
    QVector<RecogHarmony> harmonies;
};
