// Dragging the previewed note head and the edit on release: a vertical drag
// shifts the head by half-line steps (chromatically, or diatonically with
// Alt), a wide sideways drag is left to the view's range selection, and the
// release inserts the chord, adds, moves or deletes a head as one undo step,
// sounds the chord and moves the cursor.
#include "interact/MouseInputManager.h"

#include "base/Clef.h"
#include "base/Key.h"
#include "base/LibraryContext.h"
#include "model/ModelUtilities.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditNoteObj.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvInputState.h"
#include "utility/GuiToolFunctions.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QtGlobal>

#include <climits>

namespace {

// Null when there is no library context. finishDrag then treats tinkle, mouse and chord mode as
// off and has no one-shot values to reset.
ZoreduvInputState* mouseDragInputState()
{
    LibraryContext* impl = LibraryContext::instance();
    return impl ? &impl->input() : nullptr;
}

} // namespace

// The item belongs to the scene and the QPointer clears itself when the item is deleted, so the
// flag alone does not prove that a drag is running.
bool MouseInputManager::isDragging() const
{
    return hasInputItem() && m_dragging;
}

void MouseInputManager::startDrag()
{
    if (!hasInputItem())
        return;
    m_dragging = true;
    m_pressPos = pointerScenePos();
    m_dragSteps = 0;
    m_chromatic = false;
    // The alteration at the press is the starting sign that targetPitch hands to the chromatic
    // conversion.
    m_dragAlteration = m_alteration;
    m_moved = false;
    updateCursor();
    const QString alt = VezEdaviv::modifierKeyName(Qt::AltModifier).toUpper();
    m_view->setPriorityStatusInfo(0, tr("Ziehen für chromatische Verschiebung (%1-Taste = diatonisch)").arg(alt));
}

// The limit is one line distance until the head has moved, then at least five times that: with a
// line distance of 8 it is 8 at first, 40 for up to 5 steps and 56 for 7. Without a stave it is 0,
// so any sideways offset counts.
bool MouseInputManager::isHorizontalDrag() const
{
    if (!hasInputItem() || !m_dragging)
        return false;
    const double distance = qAbs(m_pressPos.x() - pointerScenePos().x());
    const Stave* stave = m_voice ? m_voice->stave : nullptr;
    double limit = stave ? stave->LineDist() : 0.0;
    if (m_moved)
        limit *= qMax(qAbs(m_dragSteps), 5);
    return distance > limit;
}

// Zero steps give back the pointed pitch as it is, without clamping. Otherwise the result is
// clamped in both branches for the current clef and key.
void MouseInputManager::targetPitch(int& pitch, int& alteration) const
{
    pitch = m_pitch;
    alteration = m_alteration;
    if (m_dragSteps == 0)
        return;
    if (m_chromatic) {
        const int keyCode = m_key.Code();
        // Chromatic steps are added to the chromatic number, which is held within 0 to 127: 60
        // with 3 steps gives 63, and 126 with 5 gives 127. ChromaticToLine then turns it back into
        // a pitch and a sign.
        const int midi = qBound(0, Clef::ChromaticAtLine(m_clef, keyCode, m_pitch, m_alteration) + m_dragSteps, 127);
        int sign = m_dragAlteration;
        Clef::ChromaticToLine(midi, m_clef, keyCode, pitch, sign);
        alteration = sign;
    } else {
        // Diatonic steps shift the pitch itself and leave the alteration alone.
        pitch += m_dragSteps;
    }
    pitch = clampRelativeStep(pitch, m_clef, m_key);
}

void MouseInputManager::finishDrag()
{
    if (!hasInputItem() || !m_dragging)
        return;
    Score* score = m_view->score();
    ZoreduvInputState* input = mouseDragInputState();
    const bool tinkle = input && input->tinkleMode();
    const bool mouseMode = input && input->mouseMode();

    // Everything the edit needs is read before the preview goes: removing it
    // ends the drag, and so does the start of a document change.
    int target = 0;
    int targetAlteration = 0;
    targetPitch(target, targetAlteration);
    TPos pos = inputPos();
    const int steps = m_dragSteps;
    const bool moved = m_moved;
    VozOvudo* voice = m_voice;
    const int objectIndex = m_objectIndex;
    const bool insert = m_insert;
    const bool headExists = m_headExists;
    const int pitch = m_pitch;
    const int page = m_page;
    const Clef clef = m_clef;
    NChord* preview = m_previewChord;

    // In tinkle mode with the mouse the preview stays and only the drag ends; otherwise the
    // preview is removed as well.
    if (tinkle && mouseMode)
        resetDrag();
    else
        updateInput(1, TSelection());

    NChord* chord = nullptr;
    bool edited = false;
    if (tinkle) {
        chord = preview;
    } else if (!insert) {
        NoteObj* obj = voice ? voice->GetNoteObj(objectIndex) : nullptr;
        chord = obj && obj->IsChord() ? static_cast<NChord*>(obj) : nullptr;
        // Adding a head needs a pitch the chord lacks and room below MaxHeads. An unmoved click in
        // mouse mode deletes a head, but not the chord's last one. Otherwise only a net shift
        // counts, so a head dragged back to its start changes nothing.
        bool change = false;
        if (chord && score) {
            if (!headExists)
                change = chord->PosOfPitch(target) < 0 && chord->NHeads() < NChord::MaxHeads;
            else if (!moved && mouseMode)
                change = chord->NHeads() > 1;
            else
                change = steps != 0;
        }
        if (change) {
            score->prepareDocChange(true, false);
            auto* cmd = new CmdEditNoteObj(score, voice, chord, objectIndex);
            cmd->SetCursors(pos, pos);
            QString stepName;
            if (!headExists) {
                const int h = chord->ToggleHead(target);
                if (h >= 0)
                    chord->heads[h].SetAlter(targetAlteration);
                stepName = tr("Notenkopf einfügen");
            } else if (!moved) {
                chord->ToggleHead(pitch);
                stepName = tr("Notenkopf löschen");
            } else {
                // A negative index makes the undo step carry the name of a deletion instead of a
                // move.
                const int h = chord->ChangeHeadPitch(pitch, target, targetAlteration);
                stepName = h < 0 ? tr("Notenkopf löschen") : tr("Notenkopf verschieben");
            }
            score->AddCommand(cmd);
            score->MarkSystemChanged(pos.system, pos.stave);
            score->UpdateSystemsFrom(pos.system, true);
            score->UpdateNoteObjNode(chord, nullptr);
            score->CloseUndoCmd(stepName, page, page, 0);
            edited = true;
        }
    } else if (preview && score && score->VoiceAt(pos)) {
        // The previewed chord itself enters the voice; the score owns it from here.
        m_previewChord = nullptr;
        // The member is already null here, so whatever the start of the document change clears up
        // no longer reaches this chord through it.
        score->prepareDocChange(true, false);
        preview->color = 0;
        const Stave* stave = voice ? voice->stave : nullptr;
        if (clef.Form() == Clef::FORM_PERCUSSION || (stave && stave->IsPercussion()))
            preview->noAutoXShift = true;
        score->DoInsert(pos, preview, true);
        score->CloseUndoCmd(tr("Note einfügen"), page, INT_MAX, 0);
        chord = preview;
        edited = true;
    }

    // The chord sounds even when nothing was edited; there is none when the object at the position
    // is not a chord.
    if (chord && score)
        score->PlayChord(chord, -1, 1);

    if (input) {
        input->applyDotState(ZoreduvInputState::dotStateAfterNote(input->dotState()));
        input->setCurAlteration(0);
    }

    if ((tinkle && mouseMode) || !score)
        return;
    TSelection sel = m_view->selection();
    sel.anchor = pos;
    sel.cursor = pos;
    sel.head = -1;
    // After an edit, a drag or any release in mouse mode the cursor steps on, except in chord
    // mode, where it stays on the position. A plain click outside mouse mode designates the
    // clicked head instead.
    if (edited || moved || mouseMode) {
        if (!(input && input->chordMode())) {
            score->CursorStep(sel.cursor, 1, 0);
            sel.anchor = sel.cursor;
        }
    } else if (chord) {
        sel.head = qint8(chord->PosOfPitch(target));
    }
    m_view->setSelection(sel, true, false);
}
