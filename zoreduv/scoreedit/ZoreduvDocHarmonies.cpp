// Harmony symbols in voices: inserting one at the cursor with an
// interpretation of a chosen kind, and reading and replacing the harmony data
// of the harmonies of a selection or of harmonies at given positions.
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/ZoreduvDocSelectionWalk.h"

#include "base/LibraryContext.h"
#include "harmony/HarmonyData.h"
#include "model/HarmonyObj.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditSelection.h"
#include "scoreedit/CmdEditSystem.h"
#include "scoreedit/ScorePropsHarmony.h"
#include "scoreedit/TSelQualification.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvInputState.h"

#include <climits>

namespace {

// Dots of a new harmony and the dot state after it, per dot state of the input (as for notes).
const int kHarmonyInputDotsOfState[10] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 0};
// Both tables are indexed by the same dot state. State 4 gives one dot and goes to 0, state 3 also
// gives one dot but goes to 1, and state 8 gives three dots and goes to 9.
const int kHarmonyInputNextDotState[10] = {0, 0, 0, 1, 0, 2, 0, 0, 9, 0};

ZoreduvInputState* zdHarmonyInputState()
{
    LibraryContext* impl = LibraryContext::instance();
    return impl ? &impl->input() : nullptr;
}

// Gives null for a page-layer position, a voice that cannot be found, an index outside the voice
// and an object that is not a harmony, so callers can pass positions unchecked.
HarmonyObj* zdHarmonyAt(const Score* score, const TPos& pos)
{
    const VozOvudo* voice = score && !pos.IsBackgr() ? score->VoiceAt(pos) : nullptr;
    if (!voice || pos.object < 0 || pos.object >= voice->NNoteObjs())
        return nullptr;
    NoteObj* obj = voice->GetNoteObj(pos.object);
    return obj && obj->Type() == NoteObj::TypeHarmony ? static_cast<HarmonyObj*>(obj) : nullptr;
}

// A harmony takes its own copy of the record's data; a record without data leaves it alone.
bool zdHarmonyTakeData(HarmonyObj* harmony, const ScorePropsHarmony& props)
{
    if (!harmony || !props.data)
        return false;
    harmony->SetSource(props.data->Clone());
    return true;
}

void zdHarmonyReformat(Score* score, int system)
{
    if (::System* sys = score->System(system))
        sys->SynchVoices(false, false);
}

} // namespace

bool ZoreduvDoc::canInsertHarmony(const TSelection& sel) const
{
    // A range is accepted as well as a plain cursor, because insertHarmony deletes the range
    // before it inserts.
    return sel.cursor.IsValidInputPos(this, TPos::InputHarmonies) && (sel.IsNormalCursor() || sel.anchor != sel.cursor);
}

void ZoreduvDoc::insertHarmony(TSelection& sel, VezEdaviv::HarmonyInterpretationType kind)
{
    if (!canInsertHarmony(sel))
        return;
    Score* score = m_score;
    if (sel.anchor != sel.cursor) {
        // The range goes first, as an undo step of its own.
        deleteSelection(sel, false);
        // Deleting changes the selection and the score, so the position is tested again. If it no
        // longer fits, the deletion stands and no harmony is inserted.
        if (!canInsertHarmony(sel))
            return;
    }
    score->prepareDocChange(true, false);
    ZoreduvInputState* input = zdHarmonyInputState();
    // Without a library context the harmony gets duration 2 and no dots. A state outside 0 to 9
    // would index past the tables, so it also gives no dots, and the input's state is then left
    // alone.
    const int state = input ? input->dotState() : 0;
    const bool stateKnown = state >= 0 && state < 10;
    auto* harmony = new HarmonyObj(input ? input->curDuration() : 2, stateKnown ? kHarmonyInputDotsOfState[state] : 0);
    auto* data = new HarmonyData;
    data->setInterpretation(VezEdaviv::createInterpretation(kind), false);
    harmony->SetSource(data);
    score->DoInsert(sel.cursor, harmony, false);
    zdHarmonyReformat(score, sel.cursor.system);
    sel.Reset();
    score->CloseUndoCmd(tr("Harmonie einfügen"), qMax(0, sel.cursor.GetPage(this)), INT_MAX, 0);
    // The dot state moves on just here, after the harmony is in the score, so a refused insertion
    // leaves the input as it was.
    if (input && stateKnown)
        input->applyDotState(kHarmonyInputNextDotState[state]);
}

// Editing needs exactly one harmony, as setHarmonyProps writes to a single object, whereas
// getHarmonyProps accepts any number from one up.
bool ZoreduvDoc::canHarmonyProps(const TSelection& sel) const
{
    if (sel.IsHarmonyCursor(this))
        return true;
    TSelQualification qualification;
    sel.GetQualification(this, qualification);
    return qualification.nHarmonies == 1;
}

void ZoreduvDoc::getHarmonyProps(const TSelection& sel, ScorePropsHarmony& props) const
{
    // The record is emptied before anything can return, so a selection without harmonies yields no
    // text and no data instead of what the caller passed in.
    props = ScorePropsHarmony();
    // Reading also serves selections of several harmonies: their common text and the first one's data.
    const bool cursorOnHarmony = sel.IsHarmonyCursor(this);
    if (!cursorOnHarmony) {
        TSelQualification qualification;
        sel.GetQualification(this, qualification);
        if (qualification.nHarmonies < 1)
            return;
    }
    const TSelection ordered = zdOrderedSelection(this, sel);
    if (cursorOnHarmony) {
        const HarmonyObj* harmony = zdHarmonyAt(m_score, ordered.cursor);
        props.text = harmony->Text();
        props.data.reset(harmony->CloneSource());
        return;
    }
    bool first = true;
    for (const NoteObj* obj : zdSelectedNoteObjs(this, ordered)) {
        if (obj->Type() != NoteObj::TypeHarmony)
            continue;
        const auto* harmony = static_cast<const HarmonyObj*>(obj);
        // The first harmony supplies both text and data, and the later ones can just clear the
        // text. C, C and G7 thus give an empty text together with the data of the first C.
        if (first) {
            props.text = harmony->Text();
            props.data.reset(harmony->CloneSource());
            first = false;
        } else if (harmony->Text() != props.text) {
            props.text.clear();
        }
    }
}

void ZoreduvDoc::setHarmonyProps(TSelection& sel, const ScorePropsHarmony& props, const QString& stepName)
{
    if (!canHarmonyProps(sel))
        return;
    Score* score = m_score;
    const TSelection ordered = zdOrderedSelection(this, sel);
    score->prepareDocChange(true, false);
    // The command is built while the harmony still holds its old data and is added after the
    // replacement. Swapping these two steps would let it see the new data.
    auto* cmd = new CmdEditSelection(score, ordered);
    HarmonyObj* harmony = zdHarmonyAt(score, ordered.StartPos());
    zdHarmonyTakeData(harmony, props);
    score->AddCommand(cmd);
    if (harmony)
        score->UpdateNoteObjNode(harmony, nullptr);
    zdHarmonyReformat(score, ordered.StartPos().system);
    score->CloseUndoCmd(stepName.isEmpty() ? tr("Format Harmonie") : stepName, 0, INT_MAX, 0);
}

// Position and record belong together by index, so lists of different length change nothing. The
// whole batch ends in one undo step.
void ZoreduvDoc::setMultiHarmonyProps(const QVector<TPos>& positions, const QVector<ScorePropsHarmony>& props,
                                      const QString& stepName)
{
    if (positions.isEmpty() || positions.size() != props.size())
        return;
    Score* score = m_score;
    score->prepareDocChange(true, false);
    // Every system a position names is kept in the step.
    QVector<int> systems;
    for (const TPos& pos : positions) {
        if (!pos.IsBackgr() && score->System(pos.system) && !systems.contains(pos.system))
            systems.append(pos.system);
    }
    // All systems are put into the step before the first harmony changes. The list holds each
    // system once, so several harmonies in one system do not store it again.
    for (int system : qAsConst(systems)) {
        TSelection sel;
        sel.cursor = TPos(system, 0, 0, 0, 0, 0, 0);
        sel.Reset();
        score->AddCommand(new CmdEditSystem(score, system, sel));
    }
    for (int i = 0; i < positions.size(); ++i) {
        HarmonyObj* harmony = zdHarmonyAt(score, positions.at(i));
        // A position without a harmony or a record without data is passed over, and the remaining
        // pairs are still handled.
        if (zdHarmonyTakeData(harmony, props.at(i)))
            score->UpdateNoteObjNode(harmony, nullptr);
    }
    // Reformatting waits until all harmonies have their data, so a system with several of them is
    // synchronized once.
    for (int system : qAsConst(systems))
        zdHarmonyReformat(score, system);
    score->CloseUndoCmd(stepName.isEmpty() ? tr("Format Harmonien") : stepName, 0, INT_MAX, 0);
}
