#pragma once

#include "document/RecogHarmonies.h"
#include "document/RecogTone.h"
#include "edit/RecogOp.h"

#include <QVector>

// Switches the harmony recognition on or off. Undoing puts back the harmony
// list as it was when the operation was made.
class RecogOpHarmoniesActive : public RecogOp
{
public:
    RecogOpHarmoniesActive(RecogDoc* doc, const RecogSel& selBefore, bool active);
    void apply(bool redo) override;
    int changeMask() const override { return 192; }
    bool affectsSound() const override { return false; }
    int finishKind() const override { return m_after ? 0 : 1; }

private:
    bool m_before;
    bool m_after;
    QVector<RecogHarmony> m_harmonies;
};

// Switches the recognition of one voice on or off. Switched off, the voice
// keeps its tones; undoing puts back the tones it had when the operation
// was made.
class RecogOpVoiceTabActive : public RecogOp
{
public:
    RecogOpVoiceTabActive(RecogDoc* doc, const RecogSel& selBefore, int voice, bool active);
    void apply(bool redo) override;
    int changeMask() const override { return 112; }
    bool affectsSound() const override { return true; }
    int finishKind() const override { return m_after ? 0 : 1; }

private:
    int m_voice;
    bool m_before;
    bool m_after;
    QVector<RecogTone> m_tones;
};
