#pragma once

#include "scoreedit/Command.h"
#include "scoreedit/TPos.h"
#include "zoreduv_global.h"

class NoteObj;
class Score;
class VozOvudo;

// Removes one note object from a voice and holds it; keeps ties running across a removed chord.
class ZOREDUV_EXPORT CmdDelete : public Command
{
public:
    CmdDelete(VozOvudo* voice, const TPos& pos);
    ~CmdDelete() override;

    bool Redo(TPos& cursor, int* flags) override;
    void Undo(TPos& cursor, int* flags) override;

private:
    Score* m_score;
    TPos m_pos;
    NoteObj* m_obj = nullptr;   // owned while out of the score
    bool m_prevTie = false;     // the previous chord's tie to the removed chord was cut
    bool m_nextTie = false;     // the next chord's tie from the removed chord was cut
};
