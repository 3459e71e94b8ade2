#pragma once

#include "document/VoiceTabTemplateIndex.h"
#include "export/VoiceAccForMelParams.h"

#include <QString>

#include <functional>
#include <initializer_list>

class VoiceTable;
class VoiceValues;

// The rules that make the voice table of one built-in arrangement: the
// template file of the index's ensemble (with the singing and
// instrumental-melody staves the index asks for, in the index's pool), then
// the pitch ranges, kinds, accompaniment patterns, chord, octave and
// character options and instrument sets of its voices, ensemble by ensemble.
// Steps on the same voice are applied in order, a later one overriding an
// earlier one; voices no step names keep the default values of the pool.
// Finally every voice's ensemble record takes its active flag and range.
//
// Used once per index while VoiceTable::createTemplates builds all of them:
//     VoiceTableTemplateSteps(table, index).build(load);
class VoiceTableTemplateSteps
{
public:
    // Makes table the named template file of a pool, with a singing staff
    // at the top when singingClef >= 0 and an instrumental-melody staff below
    // it when melodyStaff (VoiceTable::LOAD_TEMPL_FILE does it for the
    // compiled-in files).
    using LoadFile =
        std::function<void(VoiceTable& table, const QString& name, int pool, int singingClef, bool melodyStaff)>;

    // The instrument bits of the two pools.
    enum InstrBits {
        Piano = 1, String = 2, Wind = 4,             // pool 0
        PopAccomp = 1, PopMelody = 2, PopVocals = 4, // pool 1
    };

    VoiceTableTemplateSteps(VoiceTable& table, const VoiceTabTemplateIndex& index);

    // Loads the ensemble's file through loadFile and applies the ensemble's
    // steps. A step on a voice the file does not have is fatal.
    void build(const LoadFile& loadFile);

    // The left-hand pattern of the holistic variants 7..10; empty for others.
    static QString leftHandPattern(int variant);
    // The harmony-tone pattern of the holistic variants 7, 8 and 10; empty
    // for others (the voice keeps its pattern).
    static QString harmonyTonePattern(int variant);
    // The settings of an accompaniment for the melody by holistic variant
    // 7..10; the defaults for other variants.
    static VoiceAccForMelParams accForMelParams(int variant);

private:
    // The template file of the index's pool with its added staves.
    void load(const QString& name);
    // The added staves' voices: the singing voice and the instrumental
    // melody of the pop pool.
    void start();
    void singing(int v, bool octave, int group);
    // The keyboard voices from voice first on: right hand, then left hand.
    void keys(int first, bool allPiano, bool integrated);
    // The pop parts of voices from..from + count - 1 (count < 0: all after
    // from); only in the pop tone-by-tone scheme.
    void popSets(int from, int count);
    // The melody voice of a holistic ensemble by melody kind 3, 4 or 5; kind
    // 6 is the ensemble's own step.
    void melody(int v);
    // The template file and the singing voice of the keyboard ensembles
    // 0, 1, 3, 10, 11; the number of keyboard voices (the first of them
    // being the integrated singing voice when there is one).
    int loadKeyboard(const QString& four, const QString& three, const QString& two);
    // The accompaniment of the holistic quartets under their melody voice m.
    void quartetAccompaniment(int m);

    VoiceValues& voice(int v);
    void range(int v, int lowest, int highest);
    // Type accompaniment with that pattern (an empty pattern keeps the
    // voice's own).
    void acc(int v, const QString& pattern);
    // Type accompaniment for the melody with the settings of the variant.
    void accForMel(int v);
    // One voice of a row: its pitch range and, for a generated voice, its
    // accompaniment pattern.
    struct VoiceStep
    {
        int lowest;
        int highest;
        const char* acc = nullptr;
    };
    // Voices first, first + 1, ... take the rows in order; returns the voice
    // after the last row.
    int voices(int first, std::initializer_list<VoiceStep> steps);
    // instrSet of voices from..end - 1.
    void instrSets(int from, int end, int set);
    // maxTones etc. of the chord options; durMin < 0 keeps the voice's own.
    void chords(int v, int maxTones, int maxInterval, bool onlyLongDur, int durMin);

    VoiceTable& m_table;
    const VoiceTabTemplateIndex m_index;
    LoadFile m_load;
    QString m_name;
    int m_pool = 0;
    int m_singingStaff = 0;    // 1 with a singing staff at the top
    int m_melodyStaff = 0;     // 1 with an instrumental-melody staff below it
    int m_integrated = 0;      // 1 with the singing voice in the keyboard accompaniment
    int m_first = 0;           // the first voice of the template file
};
