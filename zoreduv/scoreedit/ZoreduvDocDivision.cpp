// Dividing a score into systems anew: the systems of a range are cut into
// sections (page breaks, bar-number restarts, coda systems), each section is
// joined into one system, its whole-bar rests merged, and broken again by
// width or after a fixed number of bars. One whole-score snapshot makes the
// division one undo step.
#include "scoreedit/ZoreduvDoc.h"

#include "base/ScoreDivisionParams.h"
#include "layout/ZoreduvLayout.h"
#include "model/ModelLayoutAccess.h"
#include "model/NoteObj.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdScoreX.h"
#include "scoreedit/TSelection.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

#include <climits>

namespace {

// Shows the wait cursor while it lives (when there is a GUI application).
class ZdDivisionWaitCursor
{
public:
    ZdDivisionWaitCursor() : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~ZdDivisionWaitCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    ZdDivisionWaitCursor(const ZdDivisionWaitCursor&) = delete;
    ZdDivisionWaitCursor& operator=(const ZdDivisionWaitCursor&) = delete;

private:
    bool m_shown;
};

// The justified flag of the part mode the score is shown in.
quint32 zdDivisionJustifiedFlag(const Score* score)
{
    return ModelLayout::multiPart(score) ? System::JustifiedFlag : System::JustifiedSingleFlag;
}

// A rest that can be merged into a multi-bar rest: one of whole bars without drawing objects.
Rest* zdDivisionBarRest(NoteObj* obj)
{
    if (!obj || obj->Type() != NoteObj::TypeRest || obj->NDrawObjs() > 0)
        return nullptr;
    auto* rest = static_cast<Rest*>(obj);
    return rest->NBars() > 0 ? rest : nullptr;
}

// Merges neighbouring whole-bar rests of a voice (nothing stands between them, so no signature or
// barline changes there) into multi-bar rests; true when the voice changed.
bool zdDivisionMergeRests(VozOvudo* voice)
{
    bool changed = false;
    int k = 0;
    while (k + 1 < voice->NNoteObjs()) {
        Rest* first = zdDivisionBarRest(voice->GetNoteObj(k));
        Rest* second = first ? zdDivisionBarRest(voice->GetNoteObj(k + 1)) : nullptr;
        const int sum = second ? first->NBars() + second->NBars() : 0;
        // The bar count is one byte; a meter change (cached on the rests) ends a run as well.
        if (!second || sum > 255 || first->meter.Word() != second->meter.Word()) {
            ++k;
            continue;
        }
        if (sum > 1) {
            first->SetNumberPlacement(-1);
            first->SetCommonDuration(false);
        }
        if (first->IsFiller())
            first->SetFiller(false);
        first->SetNBars(sum);
        delete voice->RemoveNoteObjs(k + 1, 1);
        changed = true;
    }
    return changed;
}

// Divides the section of systems first..last with the parameters; returns the index of the last system
// the section occupies afterwards.
int zdDivisionSection(Score* score, int first, int last, const ScoreDivisionParams& params)
{
    const quint32 justified = zdDivisionJustifiedFlag(score);
    for (int k = first; k <= last; ++k) {
        System* system = score->System(k);
        if (system->flags & justified) {
            system->flags &= ~justified;
            system->SynchVoices(false, false);
        }
    }
    // The page break that ends the section stays with the section's last system.
    const quint32 breakFlags = System::PageBreakFlag | System::PageBreakSingleFlag;
    const quint32 pageBreak = score->System(last)->flags & breakFlags;
    const System* next = last + 1 < score->NSystems() ? score->System(last + 1) : nullptr;
    for (int k = last; k > first; --k) {
        TPos pos(k, 0, 0, 0, 0, 0, 0);
        score->JoinSystems(pos, true);
    }
    System* joined = score->System(first);
    joined->SynchVoices(false, false);

    if (params.mergeRests) {
        bool changed = false;
        for (int s = 0; s < joined->NStaves(); ++s) {
            if (joined->IsStaveSuppressed(s))
                continue;
            Stave* stave = joined->GetStave(s);
            for (int v = 0; v < stave->NVoices(); ++v) {
                if (stave->IsVoiceSuppressed(v))
                    continue;
                VozOvudo* voice = stave->GetVoice(v);
                if (zdDivisionMergeRests(voice)) {
                    voice->CalcTimes();
                    voice->Prepare(false, false);
                    changed = true;
                }
                break;
            }
        }
        if (changed)
            joined->SynchVoices(false, false);
    }
    for (Stave* stave : qAsConst(joined->staves)) {
        for (VozOvudo* voice : qAsConst(stave->voices))
            voice->CalcTimes();
    }

    if (params.mode == 1)
        score->SplitSystemEvery(first, params.nBars);
    else
        score->SplitOverfullSystem(first);
    score->RemoveEmptyVoices(params.keepEmptyVoices);

    const int lastNow = next ? next->FindIndex() - 1 : score->NSystems() - 1;
    for (int k = first; k <= lastNow; ++k)
        score->System(k)->flags &= ~breakFlags;
    score->System(lastNow)->flags |= pageBreak;
    if (params.justify) {
        for (int k = first; k <= lastNow; ++k)
            score->System(k)->flags |= justified;
    }
    return lastNow;
}

// Divides the systems first..last section by section; returns the last system of the range afterwards.
int zdDivisionRange(Score* score, int first, int last, const ScoreDivisionParams& params)
{
    int sectionStart = first;
    int i = first;
    // Divides sectionStart..end and moves the walk behind it, following the growth of the section.
    const auto divide = [&](int end) {
        const int now = zdDivisionSection(score, sectionStart, end, params);
        last += now - end;
        i = now + 1;
        sectionStart = i;
    };
    while (i <= last) {
        const System* system = score->System(i);
        if (i > sectionStart && system->reset) {
            // A restarting bar count begins a new section.
            i -= 1;
            divide(i);
            continue;
        }
        if (i + 1 <= last && score->System(i + 1)->IsCoda()) {
            // The system before a coda and the run of coda systems stay as they are.
            if (i > sectionStart) {
                const int before = i - 1;
                divide(before);
            }
            int j = i + 1;
            while (j <= last && score->System(j)->IsCoda())
                ++j;
            if (j > last) {
                // The run reaches the end of the range: its last system is divided alone.
                sectionStart = last;
                break;
            }
            i = j;
            sectionStart = j;
            continue;
        }
        if (system->IsPageBreak()) {
            divide(i);
            continue;
        }
        ++i;
    }
    if (sectionStart <= last) {
        const int end = last;
        const int now = zdDivisionSection(score, sectionStart, end, params);
        last += now - end;
    }
    return last;
}

// The time of a position over the whole score; inside a filler rest the time of the column the position
// names, elsewhere the start of its object.
int zdDivisionAbsTime(const ZoreduvDoc* doc, const TPos& pos)
{
    const VozOvudo* voice = ZoreduvDoc::score(doc)->VoiceAt(pos);
    const NoteObj* obj = voice ? voice->GetNoteObj(pos.object) : nullptr;
    return pos.GetSysTime(doc, obj && obj->IsFiller()) + doc->systemAbsTime0(pos.system);
}

} // namespace

bool ZoreduvDoc::canDivideScore(const TSelection& sel) const
{
    return m_score && !sel.IsDrawObj() && sel.cursor.system >= 0 && !m_score->zoreduvLayout->isSinglePartMode();
}

void ZoreduvDoc::getScoreDivisionParams(const TSelection& /*sel*/, ScoreDivisionParams& /*params*/) const
{
    // The caller's values are the proposal; nothing is derived from the score.
}

void ZoreduvDoc::divideScore(TSelection& sel, const ScoreDivisionParams& params, bool selectionOnly)
{
    if (!canDivideScore(sel))
        return;
    Score* score = m_score;
    score->prepareDocChange(true, false);
    const ZdDivisionWaitCursor waitCursor;

    int first = 0;
    int last = score->NSystems() - 1;
    if (selectionOnly && !sel.IsEmpty()) {
        first = qBound(0, sel.StartPos().system, last);
        last = qBound(first, sel.EndPos().system, last);
    }

    // The selection is kept as times over the whole score, which the division does not change.
    const TPos anchor = sel.anchor;
    const TPos cursor = sel.cursor;
    const int anchorTime = zdDivisionAbsTime(this, anchor);
    const int cursorTime = zdDivisionAbsTime(this, cursor);
    const int anchorLayout = anchor.GetILayout(this);
    const int cursorLayout = cursor.GetILayout(this);

    auto* cmd = new CmdScoreX(score);
    cmd->before = sel.cursor;

    ScoreDivisionParams sectionParams = params;
    if (params.mode == 2) {
        sectionParams.mode = 1;
        sectionParams.nBars = INT_MAX;
        sectionParams.justify = false;
    } else if (params.mode == 1) {
        sectionParams.nBars = qBound(int(ScoreDivisionParams::_MIN_NBARS), params.nBars,
                                     int(ScoreDivisionParams::_MAX_NBARS));
    }
    last = zdDivisionRange(score, first, last, sectionParams);

    // Every system of the divided range gets both justified flags.
    const quint32 both = System::JustifiedFlag | System::JustifiedSingleFlag;
    for (int k = first; k <= last && k < score->NSystems(); ++k) {
        System* system = score->System(k);
        system->flags = sectionParams.justify ? (system->flags | both) : (system->flags & ~both);
    }
    for (System* system : qAsConst(score->systems))
        system->SynchVoices(false, false);
    score->ArrangeSystems(true);
    score->ComputeBarNumbers();

    for (System* system : qAsConst(score->systems)) {
        for (Stave* stave : qAsConst(system->staves)) {
            for (VozOvudo* voice : qAsConst(stave->voices)) {
                for (NoteObj* obj : qAsConst(voice->objects))
                    obj->AdjustDrawObjs();
            }
        }
    }

    score->AddCommand(cmd);
    score->UpdateSystemsNode(0, score->NSystems() - 1);
    // A division never reports over- or underflowing systems.
    score->overflowSystems.clear();
    score->underflowSystems.clear();
    score->CloseUndoCmd(tr("Partituraufteilung"), 0, INT_MAX, 0);

    int system = 0;
    int ticks = 0;
    absTimeToSysTime(anchorTime, system, ticks, anchorTime > cursorTime);
    sel.anchor.SetFromSysTime(this, system, ticks, anchorLayout, anchor.voice);
    absTimeToSysTime(cursorTime, system, ticks, cursorTime > anchorTime);
    sel.cursor.SetFromSysTime(this, system, ticks, cursorLayout, cursor.voice);
    sel.MakeValid(this);
    cmd->after = sel.cursor;
}
