/*
 * Turns the positions a selection holds into copies of the objects themselves, so that two
 * snapshots can be compared by value. All three lists are emptied first, so nothing from an
 * earlier fill survives a change of kind.
 */
#include "edit/RecogSelContents.h"

#include "document/RecogDoc.h"
#include "edit/RecogSel.h"

void RecogSelContents::fill(const RecogSel& sel, const RecogDoc* doc)
{
    beatMarkers.clear();
    tones.clear();
    harmonies.clear();
    // Without a document the contents stay empty, equal to a default-built object.
    if (!doc)
        return;
    if (sel.isBeats()) {
        const QVector<BeatMarker>& markers = doc->beatTable().markers;
        for (int i : sel.beats) {
            if (i >= 0 && i < markers.size())
                beatMarkers.append(markers.at(i));
        }
    }
    if (sel.isTones()) {
        for (const RecogSelTone& t : sel.selTones) {
            if (t.isValid(*doc))
                tones.append(t.tone(*doc));
        }
    }
    if (sel.isHarmonies()) {
        const QVector<RecogHarmony>& list = doc->harmonies().harmonies;
        for (int i : sel.harmonies) {
            if (i >= 0 && i < list.size())
                harmonies.append(list.at(i));
        }
    }
}
