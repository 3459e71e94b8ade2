#pragma once

#include "scoreedit/Command.h"
#include "scoreedit/TPos.h"
#include "zoreduv_global.h"

class NoteObj;
class Score;
class VozOvudo;

// Inserts one note object into a voice; holds the object while it is out of the score.
class ZOREDUV_EXPORT CmdInsert : public Command
{
public:
    CmdInsert(VozOvudo* voice, const TPos& pos, NoteObj* obj);
    ~CmdInsert() override;

    bool Redo(TPos& cursor, int* flags) override;
    void Undo(TPos& cursor, int* flags) override;

private:
    Score* m_score;
    TPos m_pos;
    NoteObj* m_obj;   // owned while not in the score
};
