#pragma once

#include "scoreedit/Command.h"
#include "scoreedit/XmlFragmentBuffer.h"
#include "zoreduv_global.h"

class Score;
class VozOvudo;

// Removes the objects first .. end - 1 of a voice and keeps them as a
// "voiceFragment" XML snapshot; undo reads them back at the first index.
class ZOREDUV_EXPORT CmdDeleteNotes : public Command
{
public:
    CmdDeleteNotes(VozOvudo* voice, int first, int end);

    bool Redo(TPos& cursor, int* flags) override;
    void Undo(TPos& cursor, int* flags) override;

private:
    Score* m_score;
    int m_system;
    int m_stave;
    int m_voice;
    int m_first;
    int m_end;
    XmlFragmentBuffer m_buffer;

    VozOvudo* voice() const;
};
