/*
 * Runs an insert as one open edit step on the document's editor. begin saves the harmony list and
 * opens the step; updateFromCursor works out the tentative harmony and hands over to apply, which
 * rebuilds the whole list from the saved one. commit and cancel both close the step and give back
 * mouse and cursor through end. m_running gates this path, and valid tells whether there is a
 * tentative harmony.
 */
#include "views/HarmonyInserting.h"

#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpHarmoniesDrag.h"
#include "edit/RecogSel.h"
#include "edit/RhythmTScaleState.h"
#include "managers/IconManager.h"
#include "recog/BeatTable.h"
#include "shell/Gui.h"
#include "views/LaneGesture.h"
#include "views/RecogView.h"

#include <QCoreApplication>
#include <QCursor>
#include <QWidget>

namespace {

constexpr unsigned kHarmonyInsertingSelFlags = 127;

QCursor harmonyInsertingCursor()
{
    return lanegesture::icons()->cursorHarmonyInserting();
}

} // namespace

HarmonyInserting::~HarmonyInserting()
{
    // The step is touched only while the editor still has it as its current one. The saved list is
    // put back first, so that what gets committed holds no tentative harmony.
    if (m_running && op && doc && doc->editor() && doc->editor()->currentOp() == op) {
        const bool changed = op->setNew(origHarmonies);
        doc->editor()->updateOp(changed, nullptr);
        doc->editor()->commitOp(QStringLiteral("-"));
    }
    op = nullptr;
    end();
}

void HarmonyInserting::begin(RecogView* v, QWidget* hostWidget)
{
    if (!v || !v->recogDoc() || m_running)
        return;
    RecogDoc* d = v->recogDoc();
    const RecogSel sel = v->selection();
    doc = d;
    view = v;
    host = hostWidget;
    savedTrackVisible = v->isToneCursorTrackVisible();
    origHarmonies = d->harmonies().harmonies;
    valid = false;
    harmony = RecogHarmony();
    snaps = v->snapPositions(CFraction(0, 1), d->voiceChords().scoreEnd, 2);

    op = new RecogOpHarmoniesDrag(d, sel);
    d->editor()->beginOp(op);
    // Set before the first update, since updateFromCursor and apply return at once while it is
    // false.
    m_running = true;
    m_hold.take(v, host, harmonyInsertingCursor());
    // The first state: applied even without a tentative harmony, so that
    // the status line asks for the click.
    updateFromCursor();
    if (!valid)
        apply();
}

void HarmonyInserting::updateFromCursor()
{
    if (!m_running || !doc || !view || !host)
        return;
    const EditInputState input = lanegesture::currentInput();
    const QPoint p = host->mapFromGlobal(QCursor::pos());
    const CFraction rt = view->snappedRhythmT(view->pixToTime(p.x(), true), 2);
    const CFraction dur = input.duration();
    // The harmony may end exactly at the score's end: with scoreEnd 4 and a duration of 1/4, a
    // start at 15/4 gives 4 and fits, a start at 4 does not.
    const bool ok = !(doc->voiceChords().scoreEnd < rt + dur);
    RecogHarmony h;
    if (ok) {
        h.begin = rt;
        h.end = rt + dur;
        doc->recogHarmonies(rt, rt + dur, h.chord);
    }
    if (ok == valid && (!ok || h == harmony))
        return;
    valid = ok;
    harmony = h;
    apply();
}

void HarmonyInserting::apply()
{
    if (!m_running || !op || !doc || !view)
        return;
    QVector<RecogHarmony> list = origHarmonies;
    int index = -1;
    if (valid) {
        // The new harmony goes in last, so its index is size - 1: with three saved harmonies it is
        // 3. resolveOverlaps reports the index it ends up with; -1 leaves the selection empty.
        list.append(harmony);
        QVector<int> out;
        RecogHarmonies::resolveOverlaps({ list.size() - 1 }, list, out);
        index = out.value(0, -1);
    }
    RecogSel sel = view->selection();
    sel.clear();
    if (valid && index >= 0) {
        sel.setHarmonies({ index });
        sel.position = harmony.begin;
    }
    const bool changed = op->setNew(list, &sel);
    doc->editor()->updateOp(changed, &sel);
    view->setSelection(sel, false, kHarmonyInsertingSelFlags);
    updateRhythmTScale();
    if (Gui* gui = Gui::instance())
        gui->showInfo(QCoreApplication::translate("HarmonyInserting", "Klicken, um Harmonie einzufügen"));
}

void HarmonyInserting::updateRhythmTScale()
{
    if (!view || !doc)
        return;
    RhythmTScaleState state;
    if (valid) {
        const BeatTable& beats = doc->beatTable();
        state.onTones = true;
        state.from = beats.floorToBar(harmony.begin);
        state.to = beats.ceilToBar(harmony.end);
        state.marks = lanegesture::marksWithin(snaps, state.from, state.to);
        state.highlights = { harmony.begin, harmony.end };
    }
    view->setRhythmTScaleState(state);
}

bool HarmonyInserting::commit()
{
    if (!m_running || !valid)
        return false;
    if (doc && doc->editor() && doc->editor()->currentOp() == op)
        doc->editor()->commitOp(QCoreApplication::translate("HarmonyInserting", "Harmonie eingeben"));
    op = nullptr;
    end();
    if (view)
        view->setRhythmTScaleState(RhythmTScaleState());
    return true;
}

void HarmonyInserting::cancel()
{
    if (!m_running)
        return;
    // With valid false, apply writes back the saved list and clears the selection and the time
    // scale. It needs op and m_running, so both are reset only afterwards.
    valid = false;
    apply();
    if (doc && doc->editor() && doc->editor()->currentOp() == op)
        doc->editor()->commitOp(QStringLiteral("-"));
    op = nullptr;
    end();
}

void HarmonyInserting::end()
{
    // m_running is read before it is reset, so a second call, as from the destructor after commit,
    // leaves the track's visibility alone.
    m_hold.release(view, host, m_running, savedTrackVisible);
    m_running = false;
}
