// Transposing a selection, or the whole score for an empty selection, as one undo step.
#include "scoreedit/ZoreduvDoc.h"

#include "base/Key.h"
#include "base/LibraryContext.h"
#include "scoredoc/Score.h"
#include "scoredoc/TransposeJob.h"
#include "scoreedit/TSelection.h"

#include <cstdlib>

namespace {

// Without a library instance the text is dropped.
void zdTransposeError(const QString& text)
{
    if (LibraryContext* impl = LibraryContext::instance())
        impl->setLastError(text);
}

} // namespace

// Resets the last error first, so the text of an earlier refusal does not linger, then stores a
// message for the first condition that fails.
bool ZoreduvDoc::canTranspose(const TSelection& sel) const
{
    zdTransposeError(QString());
    if (sel.IsBackgr()) {
        zdTransposeError(tr("Vor einer Transposition muss der Seitenanker verlassen werden."));
        return false;
    }
    if (sel.IsDrawObj()) {
        zdTransposeError(tr("Bei einer Transposition darf kein Grafikobjekt markiert sein."));
        return false;
    }
    if (sel.lyricsMode) {
        zdTransposeError(tr("Vor einer Transposition muss der Liedtextmodus verlassen werden."));
        return false;
    }
    return true;
}

// Works on a copy of the selection, so sel stays as it was whenever false is returned.
bool ZoreduvDoc::transpose(TSelection& sel, TransParams& params)
{
    if (!canTranspose(sel))
        return false;
    Score* score = m_score;
    const bool wholeScore = sel.IsEmpty();
    TSelection range;
    if (wholeScore) {
        range.SelectAll(this, -1);
    } else {
        range = sel;
        if (range.IsReverse(this))
            range.Reverse();
        // A selected single head is widened to its whole object: the head index is cleared and the
        // exclusive end moves one object on, for example from 7 to 8.
        if (range.head >= 0) {
            range.head = -1;
            ++range.cursor.object;
        }
    }

    TransposeJob job;
    job.layoutIndex = range.ILayout(this);
    // accidentalChoice2 wins when both choices are set; with neither, the mode is 1.
    job.mode = params.accidentalChoice2 ? 2 : (params.accidentalChoice1 ? 0 : 1);
    // Mode 2 also switches useSteps off and makes keyFlag irrelevant.
    job.chromaticMode = params.mode == 2 ? 0 : (params.keyFlag ? 1 : 2);
    job.useSteps = params.mode != 2;
    // Size and direction travel separately: -3 semitones give size 3, down true and
    // chromStepsMinus1 2.
    const int size = std::abs(params.semitones);
    job.semitones = size;
    Key::RadiosFromChromatic(size, &job.intervalA, &job.intervalB, &job.intervalC);
    job.down = params.semitones <= 0;
    job.chromDown = job.down;
    job.chromStepsMinus1 = size - 1;
    int firstSystem = 0;
    int lastSystem = 0;
    int startTime = 0;
    int endTime = 0;
    if (range.GetTimeArea(this, firstSystem, lastSystem, startTime, endTime)) {
        job.startTime = TTime::FromTicks(startTime);
        job.endTime = TTime::FromTicks(endTime);
    }
    job.reserved1 = 1;
    job.reserved2 = 1;
    job.kind = 0;
    job.wholeScoreUpdate = false;
    job.scope = 1;
    job.sel = range;
    // Kept for comparison after the call, to tell whether Transpose changed the job's selection.
    const TSelection handed = range;
    if (!score->Transpose(job, tr("Transponiere Markierung"))) {
        zdTransposeError(tr("Die Transposition konnte nicht durchgeführt werden."));
        return false;
    }
    if (wholeScore)
        return true;
    // If the range came back unchanged, the caller keeps the selected head instead of the widened
    // range; otherwise the job's selection is handed back.
    if (sel.head >= 0 && job.sel == handed)
        sel.MakeValid(this);
    else
        sel = job.sel;
    return true;
}
