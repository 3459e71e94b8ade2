// Small bookkeeping operations and editing queries of the score: oversized
// margins after an import, whether a graphic object can be attached at a
// selection, the system of a bar number and the reset of an embedded-file entry.
#include "scoredoc/Score.h"

#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"

namespace {

// One margin group (left, top, right, bottom) made to fit a paper width; true when it changed.
bool scoreBookkeepingFitMargins(int* margins, int paperWidth)
{
    const double w = paperWidth;
    const int left = margins[0];
    const int right = margins[2];
    if ((left + right) / w <= 0.5)
        return false;
    if (right / w < 0.15)
        margins[0] = right;
    else if (left / w < 0.15)
        margins[2] = left;
    else
        margins[0] = margins[2] = paperWidth / 10;
    return margins[0] != left || margins[2] != right;
}

} // namespace

bool Score::FitMarginsToSystems()
{
    qint64 excess = 0;
    qint64 natural = 0;
    for (const ::System* system : qAsConst(systems)) {
        if (!system)
            continue;
        excess += system->naturalWidth - system->finalWidth;
        natural += system->naturalWidth;
    }
    if (excess <= 0 || natural <= 0 || paperWidth <= 0 || paperHeight <= 0)
        return false;
    const bool odd = scoreBookkeepingFitMargins(marginsOdd, paperWidth);
    const bool even = scoreBookkeepingFitMargins(marginsEven, paperWidth);
    if ((odd || even) && !xmlTree.isEmpty())
        UpdateLayoutNode();
    return odd || even;
}

bool Score::CanInsertNewDrawObj(const TSelection& selection) const
{
    if (selection.IsBackgr())
        return !selection.IsDrawObj();
    TSelection sel = selection;
    if (sel.IsReverse(zoreduvDoc))
        sel.Reverse();
    if (!sel.IsNormalCursor() && sel.Type(zoreduvDoc) != TSelection::TypeVoiceRange)
        return false;
    // The start position; system -1 is the page-objects system.
    const VozOvudo* voice = VoiceAt(sel.anchor);
    const NoteObj* obj = voice ? voice->GetNoteObj(sel.anchor.object) : nullptr;
    return obj && obj->IsMusical();
}

int Score::SysWithBarNo(int bar, int staveLayoutIndex, int& time) const
{
    time = 0;
    int before = 0;
    for (int i = 0; i < systems.size(); ++i) {
        const ::System* system = systems.at(i);
        if (!system)
            break;
        const int bars = system->NBars();
        if (before + bars < bar) {
            before += bars;
            continue;
        }
        TTime start;
        for (const Stave* stave : system->staves) {
            if (stave->layoutIndex != staveLayoutIndex || stave->voices.isEmpty())
                continue;
            const VozOvudo* voice = stave->voices.first();
            const NoteObj* obj = voice->BarStartObj(bar - before);
            start = obj ? obj->time : voice->endTime;
            break;
        }
        time = int(start.ToDouble(1536));
        return i;
    }
    return -1;
}

void Score::ClearEmbeddedEntry(EmbeddedFile& entry)
{
    entry.name.clear();
    entry.htmlName.clear();
    entry.data.clear();
    entry.htmlData.clear();
    entry.value = 0;
    entry.owner = nullptr;
}
