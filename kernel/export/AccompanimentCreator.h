#pragma once

#include "document/RecogTone.h"
#include "export/AccompPattern.h"
#include "export/TimeSlotTable.h"
#include "music/CFraction.h"

#include <QString>
#include <QVector>

#include <array>
#include <vector>

class BeatTable;
class CChord;
class RecogHarmonies;

// Writes the tones of an accompaniment voice from the harmony track: every
// bar is filled with the steps of the voice's rhythm pattern (AccompPattern),
// and each step sounds the chosen tones of the chord in force, placed inside
// the voice's pitch range. Tones hold across a chord change while their
// pitches stay the same, are struck again at every new step and end where
// the step ends, the chord changes its tones or no valid chord is left.
//
// One instance serves all voices of a pass; it keeps nothing between calls
// but its buffers.
class AccompanimentCreator
{
public:
    AccompanimentCreator() = default;
    virtual ~AccompanimentCreator();

    // Empties out and fills it with the voice's tones (velocity 100, rhythm
    // and score positions equal, samples from the beat table). Nothing more
    // happens without harmonies, without pattern steps or when the bar length
    // is not positive.
    void create(int lowPitch, int highPitch, const QString* pattern, const BeatTable* beats,
                const RecogHarmonies* harmonies, int keyFifths, QVector<RecogTone>* out);

    // The nine pitches that the tone numbers 1 .. 9 of a numbering
    // (AccompPattern::Numbering) stand for on a valid chord, from lowPitch
    // upwards. With niceBass a tone below 48 that lies at most 4 semitones
    // above the previous one is left out (unless every tone of the chord
    // would be).
    static void chordPitches(const CChord& chord, int numbering, int lowPitch, bool niceBass,
                             std::array<int, 9>& pitches);
    // -1 when the chord spells the pitch with a lowered letter in the key,
    // else +1.
    static int spellingOf(const CChord& chord, int keyFifths, int pitch);

private:
    struct Event
    {
        CFraction start;
        CFraction end;
        int step;
    };

    void buildPitchTables();
    void collectBassChanges();
    void createPatternEvents();
    void createTones();
    int tableIndex(int numbering, int toneNumber, int harmony) const
    {
        return (numbering * 9 + toneNumber - 1) * m_harmonyCount + harmony;
    }
    void pitchSet(int event, int harmony);
    void endGroup(CFraction time);

    int m_lowPitch = 0;
    int m_highPitch = 127;
    const BeatTable* m_beats = nullptr;
    const RecogHarmonies* m_harmonies = nullptr;
    int m_keyFifths = 0;
    QVector<RecogTone>* m_out = nullptr;

    AccompPattern m_pattern;
    int m_harmonyCount = 0;
    std::vector<int> m_pitchTable;    // [numbering][tone number - 1][harmony]
    std::vector<int> m_spellingTable; // the same indices: +1 or -1

    std::vector<CFraction> m_bassChanges;
    std::vector<Event> m_events;
    TimeSlotTable m_eventSlots;

    std::vector<int> m_setPitches;
    std::vector<int> m_setSpellings;
    int m_groupEvent = -1;
    std::vector<int> m_groupPitches;
    QVector<RecogTone> m_group;
};
