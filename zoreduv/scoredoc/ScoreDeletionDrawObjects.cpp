// Deleting a selection of drawing objects, and letting the drawing objects of
// a selection's notes follow them. The work on a single drawing object goes
// through the voice's drawing-object steps (model/VozOvudoDrawObjSteps).
#include "scoredoc/Score.h"
#include "scoredoc/ScoreDeletionSteps.h"

#include "model/NoteObj.h"
#include "model/System.h"
#include "model/TSelNotesIterator.h"
#include "model/VozOvudoDrawObjSteps.h"
#include "scoreedit/TSelection.h"

#include <QCoreApplication>

#include <climits>
#include <memory>

namespace ScoreDeletionSteps {

// Removes the selected drawing objects entry by entry and, in a separate walk, lets the automatic
// shapes of a selection's notes adapt to them. Deletion first opens a document change, hands each
// entry to its voice, synchronises the system at the selection's end and only then resets the
// selection. That order counts: the end position must be read before ResetToStart changes it.
bool deleteDrawObjs(Score& score, TSelection& sel, bool keepStepOpen)
{
    score.prepareDocChange(true, false);
    QString description;
    // Each success overwrites the description, but the text is used only when the selection holds
    // exactly one entry.
    for (int k = sel.drawObjs.size() - 1; k >= 0; --k) {
        const SelDrawObjEntry& entry = sel.drawObjs.at(k);
        QString one;
        if (voiceDeleteDrawObj(&score, score.VoiceAt(entry.pos), entry.pos.object, entry.index, &one))
            description = one;
    }
    const QString stepName = sel.drawObjs.size() == 1 && !description.isEmpty()
                                 ? QCoreApplication::translate("Score", "%1 löschen").arg(description)
                                 : QCoreApplication::translate("Score", "Grafikobjekte löschen");
    const TPos end = sel.EndPos();
    // A background position has no numbered system; its objects live in pageObjectsSystem.
    if (::System* system = end.IsBackgr() ? score.pageObjectsSystem : score.System(end.system))
        system->SynchVoices(false, false);
    sel.ResetToStart(score.zoreduvDoc);
    if (!keepStepOpen)
        score.CloseUndoCmd(stepName, 0, INT_MAX, 0);
    return true;
}

} // namespace ScoreDeletionSteps

void Score::AdjustDrawObjsToNotes(const TSelection& sel)
{
    // The iterator belongs to this method, so unique_ptr frees it on each way out.
    std::unique_ptr<TSelNotesIterator> it(sel.CreateNotesIterator(zoreduvDoc));
    if (!it)
        return;
    for (it->Reset(); !it->IsDone(); it->Advance()) {
        if (NoteObj* obj = it->Item())
            voiceAdjustAutoShapes(obj);
    }
}
