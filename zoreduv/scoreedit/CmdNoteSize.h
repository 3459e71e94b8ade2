#pragma once

#include "scoreedit/Command.h"
#include "zoreduv_global.h"

class Score;

// Scales the layout's normal and small stave line distances of one mode (the
// single-part ones or the others) by a factor, each made even; undo writes
// the saved distances back.
class ZOREDUV_EXPORT CmdNoteSize : public Command
{
public:
    CmdNoteSize(Score* score, bool singlePart, double factor);

    bool Redo(TPos& cursor, int* flags) override;
    void Undo(TPos& cursor, int* flags) override;

private:
    Score* m_score;
    bool m_singlePart;
    double m_factor;
    int m_normal = 0;   // the distances saved by the last redo
    int m_small = 0;

    int& normalDist() const;
    int& smallDist() const;
    void afterChange(int* flags);
};
