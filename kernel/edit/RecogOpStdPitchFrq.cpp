/*
 * Takes one full snapshot of tuning, key, tones and harmonies before the change and derives a
 * second from it in the constructor; apply only copies one of the two into the document. Undo
 * therefore brings back pitches that the range limit had altered, which shifting by +n could not.
 */
#include "edit/RecogOpStdPitchFrq.h"

#include "analysis/PitchHelpers.h"
#include "document/RecogDoc.h"

#include <algorithm>
#include <cmath>

RecogOpStdPitchFrq::RecogOpStdPitchFrq(RecogDoc* doc, const RecogSel& selBefore, double hz)
    : RecogOp(doc, selBefore)
{
    m_before.stdPitch = doc->stdPitch();
    m_before.key = doc->result().key;
    m_before.tones = doc->result().tones;
    m_before.harmonies = doc->harmonies().harmonies;
    m_after = m_before;
    m_after.stdPitch = hz;
    if (!(hz > 0.0) || !(m_before.stdPitch > 0.0))
        return;
    const int n = int(std::floor(semitonesFromRatio(hz / m_before.stdPitch) + 0.5));
    if (n == 0)
        return;
    m_after.key.transpose(-n, 0);
    for (QVector<RecogTone>& voice : m_after.tones) {
        for (RecogTone& tone : voice)
            tone.pitch = std::max(doc->minPitch(), std::min(tone.pitch - n, doc->maxPitch()));
    }
    // Leaves a negative pitch class alone and wraps the others into 0 to 11. With n = 3, pitch
    // class 1 gives -2, then (-2 + 12) % 12 = 10.
    const auto shift = [n](int pc) { return pc < 0 ? pc : ((pc - n) % 12 + 12) % 12; };
    for (RecogHarmony& h : m_after.harmonies) {
        h.chord.root = shift(h.chord.root);
        h.chord.bass = shift(h.chord.bass);
    }
}

void RecogOpStdPitchFrq::apply(bool redo)
{
    const State& s = redo ? m_after : m_before;
    m_doc->setStdPitch(s.stdPitch);
    m_doc->reinitToneRecog();
    RecogResult& result = m_doc->result();
    result.key = s.key;
    result.tones = s.tones;
    result.updateIndices(-1, true, true);
    m_doc->harmonies().harmonies = s.harmonies;
    m_doc->harmonies().resort();
    m_doc->recalcVoiceChords();
    if (redo)
        m_selAfter = m_selBefore;
}
