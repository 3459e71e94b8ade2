#pragma once

#include "base/TTime.h"
#include "scoreedit/TSelection.h"
#include "zoreduv_global.h"

// The parameters of Score::Transpose. Score::Transpose gives mode, semitones,
// intervalB and intervalC back as they were on entry.
class ZOREDUV_EXPORT TransposeJob
{
public:
    enum Mode {
        ModeVoices = 0,     // keys and accidentals handled by the voices
        ModeChords = 1,     // chords by diatonic steps or by an interval
        ModeChromatic = 2   // chords by chromatic steps
    };
    // kind: 0 from the document interface; KindUnison makes the call a chord job by the perfect unison.
    enum { KindUnison = 6 };

    // Fields, in this order.
    bool allVoices = false;      // include what the single-part view hides
    int layoutIndex = 0;         // stave layout of the selection; carried along
    TSelection sel;              // what to transpose; updated on return
    int mode = ModeVoices;
    int chromaticMode = 0;       // mode 0: 0 by the interval, 1 and 2 by semitones (1: the first chromatic mode)
    bool useSteps = false;       // mode 1: true by `semitones` diatonic steps, false by the interval
    int reserved1 = 1;           // not used by the transposition
    int reserved2 = 1;           // not used by the transposition
    int intervalA = 0;           // list index from Key::RadiosFromChromatic; carried along
    int semitones = 0;           // size: semitones, or diatonic steps with useSteps
    int intervalB = 2;           // interval modification (Key::RadiosFromChromatic)
    int intervalC = 0;           // interval step (Key::RadiosFromChromatic)
    bool down = false;
    bool chromDown = false;      // mode 2 direction
    int chromStepsMinus1 = 0;    // mode 2: chromatic steps less one
    int kind = 0;
    bool wholeScoreUpdate = false;
    int scope = 1;               // 3: a selection inside one system widens to the system; 2 with wholeScoreUpdate
    TTime startTime;             // the selection's start and end times, to find them again after mode 0
    TTime endTime;
};
