#pragma once

#include "scoreedit/Command.h"
#include "scoreedit/TPos.h"
#include "zoreduv_global.h"

class NoteObj;
class Score;
class VozOvudo;

// Keeps a copy of one note object; every run swaps the copy with the live object.
// CmdEditNoteObjSync reformats the system at once instead of marking it changed.
class ZOREDUV_EXPORT CmdEditNoteObj : public Command
{
public:
    CmdEditNoteObj(Score* score, VozOvudo* voice, NoteObj* obj, int index);
    ~CmdEditNoteObj() override;

    bool Redo(TPos& cursor, int* flags) override;
    void Undo(TPos& cursor, int* flags) override;

    // Cursor positions the creating operation may set: restored by undo (before) and redo (after).
    void SetCursors(const TPos& before, const TPos& after);

protected:
    virtual bool synchAtOnce() const { return false; }

private:
    Score* m_score;
    NoteObj* m_copy;    // owned
    int m_index;
    int m_voice;
    int m_stave;
    int m_system;
    bool m_hasCursors = false;
    TPos m_before;
    TPos m_after;

    void swapWithScore(TPos& cursor);
};

class ZOREDUV_EXPORT CmdEditNoteObjSync : public CmdEditNoteObj
{
public:
    using CmdEditNoteObj::CmdEditNoteObj;

protected:
    bool synchAtOnce() const override { return true; }
};
