#pragma once

#include "music/CFraction.h"
#include "music/ChordGroup.h"

#include <QString>
#include <QVector>

#include <vector>

class BeatTable;
class CMusicTime;
class RecogHarmonies;
class RecogResult;
class ScoreChord;
class VoiceTable;

// The notation of a transcription, voice by voice: each voice's recognised
// tones turned into a gapless sequence of written chords and rests
// (ChordGroup, an empty note list is a rest) and the rhythm time at which
// each of them starts. The live preview, the export score, the transcription
// view and the editing all read it; the document rebuilds it with
// recalcVoiceChords after every change. A plain value: the outer lists are
// implicitly shared, so a copy for one export build is cheap.
//
// Times are rhythm times in whole notes from the first beat; the bar grid is
// shifted by the beat table's upbeat. After recalcVoiceChords both lists hold
// one entry per voice, each voice's time list has one entry more than its
// chord list (0, the running sum of the chord durations), and its last time
// equals scoreEnd.
class VoiceChordModel
{
public:
    // One voice without chords and with the single time 0.
    VoiceChordModel();

    // n voices, each without chords and with the single time 0; endTime and
    // scoreEnd 0.
    void reset(int n);
    int voiceCount() const { return voiceChords.size(); }

    // The latest chord start at or before t among voice v (-1: all voices).
    // Ties keep the lower voice; -1 (the fraction) when no voice is examined.
    // voiceOut and indexOut, when given, receive the voice and the chord
    // index of the result.
    CFraction latestChordStart(int v, CFraction t, int* voiceOut = nullptr, int* indexOut = nullptr) const;
    // The first chord of the tied run holding chord i of voice v (walking
    // back over "tied from the previous chord"); an index <= 0 or outside
    // the voice comes back unchanged.
    int tiedRunFirst(int v, int i) const;
    // The last chord of the tied run holding chord i of voice v (walking
    // forward over "tied to the next chord"); an index outside the voice
    // comes back unchanged.
    int tiedRunLast(int v, int i) const;

    // Chord i of a voice as a chord of the score library, with the beam
    // broken after it (ScoreChord::BeamSplit) where it and the next chord,
    // both notes, lie in different beats and the shorter of their note values
    // is at least four times the beat's denominator (in 4/4 sixteenths and
    // shorter, in 2/2 eighths, in 6/8 thirty-seconds).
    static void chordToScoreChord(const std::vector<ChordGroup>& chords, const QVector<CFraction>& times, int i,
                                  const BeatTable& beats, ScoreChord& out);

    // The one-line text form of voice v (voiceChordsText) in the beat
    // table's bar grid.
    QString voiceText(int v, const BeatTable& beats) const;

    QVector<std::vector<ChordGroup>> voiceChords;
    QVector<QVector<CFraction>> voiceTimes;
    // Per voice its end before the filling up to scoreEnd (the end of its
    // last bar), so that a rebuild of some voices can refill the others.
    QVector<CFraction> voiceEnds;
    CFraction endTime = CFraction(0, 1);  // latest voice end before the voices are filled up
    CFraction scoreEnd = CFraction(0, 1); // bar end covering the audio and the last harmony
};

// Rebuilds the whole model from the tones of the result (one voice per voice
// of the result): chords in notation order built by createChords, written
// lower by each staff's transposition, notes in ascending pitch, and every
// voice filled with rests up to scoreEnd, the voices' latest end grown in
// whole bars until it covers the end of the audio and of the last harmony.
void recalcVoiceChords(VoiceChordModel& model, const BeatTable& beats, const VoiceTable& voices,
                       const RecogResult& result, const RecogHarmonies& harmonies);
// The same after a change of the tones of the listed voices only (beats,
// voice table and harmonies unchanged since the last rebuild): their chords
// are built again, endTime and scoreEnd recomputed, and the closing rests of
// the other voices refilled only when scoreEnd moved. The model equals a
// full rebuild; a model of another voice count is rebuilt fully.
void recalcVoiceChords(VoiceChordModel& model, const BeatTable& beats, const VoiceTable& voices,
                       const RecogResult& result, const RecogHarmonies& harmonies, const QVector<int>& changed);

// The tone indices of a voice of the result in score order: by score begin
// (quantBegin), equal begins in the order of the result's rhythm index
// (storage order when that index is not built for the voice).
void scoreOrderOfVoice(const RecogResult& result, int voice, std::vector<int>& order);

// A readable one-line form of a voice's chords for tests and debug output,
// for example "r/4 | C4/4~ C4/8 E4+G4/8": "r" for a rest, else the notes
// (letter, "#"/"b" per semitone of alteration, octave with C4 the C of MIDI
// pitch 60) joined by "+"; then "/" and the note value, "." when dotted, "t"
// for a triplet, "=" and the exact duration when one is held, "~" when tied
// to the next chord. " |" follows every chord that ends on a bar line,
// except the last.
QString voiceChordsText(const std::vector<ChordGroup>& chords, const CMusicTime& time, CFraction upbeat);
