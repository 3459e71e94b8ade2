#pragma once

#include "music/CFraction.h"
#include "music/ChordGroup.h"

#include <QVector>

#include <vector>

class CMusicKey;
class CMusicTime;
class RecogExportSettings;
class RecogHarmonies;
class ZoreduvDrawObj;

// The chord symbols of the export score: which recognised harmonies are
// shown, and the rewriting of the chord-symbol voice so that every shown
// harmony begins exactly at a chord of that voice (a note split into tied
// notes, a whole-bar rest halved), with one chord-symbol object per chord
// that carries a harmony. Works on the export builder's copies; the
// transcription is not changed.
class ExportChordSymbols
{
public:
    // The whole step for the chord-symbol voice: selection, rewriting of the
    // builder's copies (targetChords, targetTimes; replaced) from the voice's
    // own chords and times (sourceChords, sourceTimes), and one chord-symbol
    // object per target chord: null where the chord carries no harmony (and
    // everywhere while the score library cannot create chord symbols, see
    // ExportChordSymbolObjects). Objects are transposable when
    // settings.harmTransposed is set outside the preview.
    static QVector<ZoreduvDrawObj*> apply(const std::vector<ChordGroup>& sourceChords,
                                          const QVector<CFraction>& sourceTimes,
                                          std::vector<ChordGroup>& targetChords, QVector<CFraction>& targetTimes,
                                          const RecogHarmonies& harmonies, const CMusicKey& key,
                                          const CMusicTime& time, CFraction pickupOffset, CFraction endTime,
                                          const RecogExportSettings& settings, bool previewMode);

    // The harmonies to show, in the order of the sorted index: valid chords
    // only; with onlyChanges none that repeats the previously selected chord.
    // Each at its begin when that is exactly a chord start of the voice
    // (voiceTimes), else at its begin rounded to the nearest 1/32 (halves
    // up); the first at or after endTime ends the selection, and of several
    // at one time only the first is kept. selected receives indices into the
    // harmony list, times the time used for each.
    static void select(const RecogHarmonies& harmonies, const QVector<CFraction>& voiceTimes, CFraction endTime,
                       bool onlyChanges, QVector<int>& selected, QVector<CFraction>& times);

    // Rewrites a voice so that the selected times (ascending) begin at
    // chords where they can: a chord on the 1/32 grid is split at the
    // harmony times into notatable values (notes tied across the splits),
    // a rest of a whole bar (or of the pickup, as the voice's first chord)
    // carrying one harmony at its start is halved. outChords, outTimes
    // (0, then the running sum of the durations) and chordSlots (per written
    // chord the position of its harmony in times, or -1) are replaced.
    // Harmonies that fall inside a chord off the grid other than at its
    // start get no slot.
    static void rewrite(const std::vector<ChordGroup>& chords, const QVector<CFraction>& chordTimes,
                        const QVector<CFraction>& times, const CMusicTime& time, CFraction pickupOffset,
                        std::vector<ChordGroup>& outChords, QVector<CFraction>& outTimes, QVector<int>& chordSlots);
};
