#pragma once

#include "model/TSelNotesIteratorSpan.h"

#include <QVector>

// A rectangle of staves and voices across systems: the stave layouts from the
// start's to the end's, from the first voice on the first layout's stave up
// to the last voice on the last entry's stave.
class ZOREDUV_EXPORT TSelNotesIteratorSys2 : public TSelNotesIteratorSpan
{
public:
    TSelNotesIteratorSys2(Score* score, TPos start, TPos end);

    // Fields, in this order (after the common ones).
    QVector<int> layouts;       // stave layout indexes, ascending
    int listPos = 0;            // the current stave's entry in layouts
    int startObjectIndex = 0;   // object indexes of the two positions
    int endObjectIndex = 0;
    int firstLayout = 0;
    int firstVoice = 0;
    int lastVoice = 0;          // 5: all following voices

protected:
    int FirstStave(const System& sys) override;
    int NextStave(const System& sys, int stave) override;
    int FirstVoice(const Stave& stave) override;
    int NextVoice(const Stave& stave, int voice) override;

private:
    int staveFromEntry(const System& sys, int entry);
    // The block of the list's staves in a system for a snap; false when the system has none.
    bool snapRange(const System& sys, int lastVoiceOfRange, int range[4]) const;
};
