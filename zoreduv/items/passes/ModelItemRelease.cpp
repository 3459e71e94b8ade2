/*
 * Cuts the ties between model objects and their scene items. Items of staves and chords are only
 * told to let go of their owner and are not deleted here, while the groups of a system are deleted
 * outright. The maps are the way to reach the items, so they are emptied only after the items in
 * them have been told.
 */
#include "model/ItemRelease.h"

#include "items/LyricSyllableItem.h"
#include "items/StaveNameItem.h"
#include "items/StaveSizeBarItem.h"
#include "items/StaveSizeSepItem.h"
#include "items/SysItem.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "view/StaveItem.h"

void staveReleaseItems(Stave& stave)
{
    for (StaveItem* item : qAsConst(stave.staveItems))
        item->detachStave();
    for (VozOvudo* voice : qAsConst(stave.voices)) {
        for (QGraphicsItem* item : qAsConst(voice->voiceItems)) {
            // The voice's map holds plain graphics items, so only those that are stave items can
            // be detached; the others are just dropped from the map.
            if (StaveItem* row = dynamic_cast<StaveItem*>(item))
                row->detachStave();
        }
        for (const QMap<int, LyricsVerseItem*>& verses : qAsConst(voice->verseItems)) {
            for (LyricsVerseItem* row : verses)
                row->detachStave();
        }
        voice->voiceItems.clear();
        voice->verseItems.clear();
    }
    for (StaveNameItem* item : qAsConst(stave.nameItems)) {
        // Name, bar and separator entries may be null and are skipped.
        if (item)
            item->detachStave();
    }
    for (StaveSizeBarItem* item : qAsConst(stave.sizeBarItems)) {
        if (item)
            item->setOwner(nullptr);
    }
    for (StaveSizeSepItem* item : qAsConst(stave.sizeSepItems)) {
        if (item)
            item->setOwner(nullptr);
    }
    stave.staveItems.clear();
    stave.nameItems.clear();
    stave.sizeBarItems.clear();
    stave.sizeSepItems.clear();
}

void systemReleaseItems(System& system)
{
    // Each group takes itself out of the map as it dies; the copy keeps the walk valid.
    const QList<QGraphicsItem*> groups = system.items.values();
    for (QGraphicsItem* group : groups) {
        if (auto* sys = dynamic_cast<SysItem*>(group))
            sys->detachSystem();
        // Deleting a graphics item also deletes its children, so pointers to items below the group
        // are invalid afterwards.
        delete group;
    }
    system.items.clear();
}

// Goes through the verses of every view the chord has entries for, not just one.
void chordReleaseItems(NChord& chord)
{
    for (const QMap<int, QGraphicsItem*>& verses : qAsConst(chord.verseItems)) {
        for (QGraphicsItem* item : verses) {
            if (auto* syllable = dynamic_cast<LyricSyllableItem*>(item))
                syllable->detachChord();
        }
    }
    chord.verseItems.clear();
}
