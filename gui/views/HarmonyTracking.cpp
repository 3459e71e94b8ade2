/*
 * Turns a mouse drag or arrow-key steps into one offset, delta, and applies it to the harmonies
 * selected at the start. begin saves the list and the selection, works out the limits deltaMin and
 * deltaMax and opens the edit step; move and keyMove find a new delta and call apply only if
 * something changed. apply starts from the saved list each time, so a harmony cut by an overlap in
 * one step is whole again in the next. finish files the step; a non-null op marks the gesture as
 * running.
 */
#include "views/HarmonyTracking.h"

#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpHarmoniesDrag.h"
#include "edit/RhythmTScaleState.h"
#include "managers/IconManager.h"
#include "recog/BeatTable.h"
#include "scrollzoom/ScrollZoomClientWidget.h"
#include "shell/Gui.h"
#include "tools/GuiTools.h"
#include "views/LaneGesture.h"
#include "views/RecogView.h"
#include "views/ToneTracking.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QWidget>

#include <algorithm>

namespace {

constexpr unsigned kHarmonyTrackingSelFlags = 127;
constexpr unsigned kHarmonyTrackingKeySelFlags = 130;

// If lo is above hi, lo wins.
CFraction harmonyTrackingClamp(CFraction x, CFraction lo, CFraction hi)
{
    return std::max(lo, std::min(x, hi));
}

} // namespace

HarmonyTracking::~HarmonyTracking()
{
    if (op && doc && doc->editor() && doc->editor()->currentOp() == op)
        doc->editor()->commitOp(description());
    op = nullptr;
    restoreCursor();
}

void HarmonyTracking::restoreCursor()
{
    // Qt keeps override cursors on a stack, so a second restore would take off a cursor set
    // elsewhere.
    if (!m_cursorPushed)
        return;
    m_cursorPushed = false;
    QApplication::restoreOverrideCursor();
}

void HarmonyTracking::begin(RecogView* v, int dragMode, QWidget* hostWidget, int grabbedIndex, bool toggle)
{
    if (!v || !v->recogDoc() || op)
        return;
    RecogDoc* d = v->recogDoc();
    doc = d;
    view = v;
    mode = dragMode;
    const bool keys = mode == 4;
    host = keys ? nullptr : hostWidget;
    grabbed = keys ? -1 : grabbedIndex;
    toggleOnClick = keys ? false : toggle;
    const QVector<RecogHarmony>& list = d->harmonies().harmonies;
    const bool known = grabbed >= 0 && grabbed < list.size();
    const CFraction b = known ? list.at(grabbed).begin : CFraction(0, 1);
    const CFraction e = known ? list.at(grabbed).end : CFraction(1, 1);
    const CFraction end = d->voiceChords().scoreEnd;
    const CFraction zero(0, 1);

    // Done before sel is copied below, so that apply moves the position along with the dragged
    // border.
    if (mode >= 1 && mode <= 3) {
        RecogSel s = v->selection();
        s.position = harmonyTrackingClamp(mode == 1 ? b : e, zero, end);
        v->setSelection(s, false, kHarmonyTrackingSelFlags);
    }

    snaps = v->snapPositions(zero, end, 2);
    savedTrackVisible = v->isToneCursorTrackVisible();
    origHarmonies = list;
    sel = v->selection();
    if (!keys && host) {
        startX = lanegesture::contentX(host);
    }

    // The end may not go back past the first snap after the begin. For a harmony from 1/4 to 1
    // with snaps at each quarter, s is 1/2 and deltaMin is 1/2 - 1 = -1/2; a harmony that already
    // ends before s gets 0.
    if (mode == 2 || mode == 3) {
        const auto after = std::upper_bound(snaps.begin(), snaps.end(), b);
        const CFraction s = after != snaps.end() ? *after : e;
        deltaMin = zero - std::max(zero, e - s);
    } else {
        deltaMin = zero - sel.minHarmonyBegin(*d);
    }
    // The mirror case: the begin stops at the last snap before the end. The same harmony gives s =
    // 3/4, so deltaMax is 3/4 - 1/4 = 1/2.
    if (mode == 1) {
        const auto before = std::lower_bound(snaps.begin(), snaps.end(), e);
        const CFraction s = before != snaps.begin() ? *(before - 1) : b;
        deltaMax = std::max(zero, s - b);
    } else {
        deltaMax = std::max(zero, end - sel.maxHarmonyEnd(*d));
    }

    copy = mode == 0 && queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    delta = zero;
    moved = false;

    op = new RecogOpHarmoniesDrag(d, sel);
    d->editor()->beginOp(op);

    // The blank cursor only puts an entry on the stack, which updateCursor then replaces. The flag
    // has to be set first, or updateCursor returns without doing so.
    QApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    m_cursorPushed = true;
    updateCursor();
    v->setToneCursorTrackVisible(false);
    updateRhythmTScale();
}

void HarmonyTracking::move(int dx)
{
    if (!op || !doc || !view || mode == 4)
        return;
    const bool c = mode == 0 && queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    const BeatTable& beats = doc->beatTable();
    // Both pixel positions become rhythm positions before they are subtracted, as the same dx can
    // cover a different note length elsewhere on the time axis. Negative positions count as 0.
    const auto r = [&](int x) { return std::max(0.0, beats.timeToRhythmT(view->pixToTime(x, false))); };
    const double d = r(startX + dx) - r(startX);
    CFraction next(0, 1);
    if (d != 0.0 && grabbed >= 0 && grabbed < origHarmonies.size()) {
        const CFraction f = CFraction::fromDouble(d);
        const RecogHarmony& h = origHarmonies.at(grabbed);
        const CFraction nb = h.begin + f;
        const CFraction ne = h.end + f;
        const CFraction sb = ToneTracking::nearestSnap(snaps, nb);
        const CFraction se = ToneTracking::nearestSnap(snaps, ne);
        bool useBegin = mode == 1;
        // A moved harmony snaps by the border that is nearer to its snap, the begin on a tie. With
        // quarter snaps, 1/4 to 5/8 dragged by 3/32 has its begin 3/32 off 1/4 and its end 1/32
        // off 3/4, so next is 3/4 - 5/8 = 1/8.
        if (mode == 0 || mode == 4) {
            const CFraction db = sb < nb ? nb - sb : sb - nb;
            const CFraction de = se < ne ? ne - se : se - ne;
            useBegin = !(de < db);
        }
        next = useBegin ? sb - h.begin : se - h.end;
        next = harmonyTrackingClamp(next, deltaMin, deltaMax);
    }
    if (c == copy && next == delta)
        return;
    copy = c;
    delta = next;
    apply();
}

void HarmonyTracking::keyMove(int direction)
{
    if (!op || !doc || !view)
        return;
    CFraction candidate = delta;
    const QVector<RecogHarmony>& list = doc->harmonies().harmonies;
    const RecogSel current = view->selection();
    if (direction < 0) {
        // Looks for the shortest step left that brings a border onto a snap. The document's list
        // is already shifted, so delta is added to each distance: at delta 1/8, a harmony now at
        // 3/8 to 3/4 with quarter snaps gives -1/8 + 1/8 = 0 for its begin and -1/4 + 1/8 = -1/8
        // for its end, and the larger, 0, wins.
        candidate = deltaMin;
        for (int i : current.harmonies) {
            if (i < 0 || i >= list.size())
                continue;
            for (const CFraction border : { list.at(i).begin, list.at(i).end }) {
                const auto at = std::lower_bound(snaps.begin(), snaps.end(), border);
                if (at != snaps.begin())
                    candidate = std::max(candidate, *(at - 1) - border + delta);
            }
        }
    } else if (direction > 0) {
        // To the right the smallest candidate wins; deltaMax is the start value and so also the
        // limit.
        candidate = deltaMax;
        for (int i : current.harmonies) {
            if (i < 0 || i >= list.size())
                continue;
            for (const CFraction border : { list.at(i).begin, list.at(i).end }) {
                const auto at = std::upper_bound(snaps.begin(), snaps.end(), border);
                if (at != snaps.end())
                    candidate = std::min(candidate, *at - border + delta);
            }
        }
    }
    if (candidate == delta)
        return;
    delta = candidate;
    apply();
}

void HarmonyTracking::apply()
{
    if (!op || !doc || !view)
        return;
    QVector<RecogHarmony> list = origHarmonies;
    const CFraction zero(0, 1);
    for (int i : sel.harmonies) {
        if (i < 0 || i >= list.size())
            continue;
        RecogHarmony& h = list[i];
        // Modes 0 and 4 shift both borders, mode 1 only the begin, modes 2 and 3 only the end.
        if (mode != 2 && mode != 3)
            h.begin = h.begin + delta;
        if (mode != 1) {
            h.end = h.end + delta;
            if (mode == 3)
                doc->recogHarmonies(h.begin, h.end, h.chord);
        }
    }
    // The shifted harmonies keep their indexes, so sel.harmonies still names them for
    // resolveOverlaps; the unshifted originals go in at the end. At offset zero a copy would lie
    // exactly on its original, so none is made.
    if (copy && delta != zero) {
        for (int i : sel.harmonies) {
            if (i >= 0 && i < origHarmonies.size())
                list.append(origHarmonies.at(i));
        }
    }
    QVector<int> out;
    RecogHarmonies::resolveOverlaps(sel.harmonies, list, out);
    RecogSel s = sel;
    s.setHarmonies(out);
    s.position = harmonyTrackingClamp(sel.position + delta, zero, doc->voiceChords().scoreEnd);
    const bool changed = op->setNew(list, &s);
    doc->editor()->updateOp(changed, &s);
    if (mode == 4)
        view->setSelection(s, true, kHarmonyTrackingKeySelFlags);
    else
        view->setSelection(s, false, kHarmonyTrackingSelFlags);
    // Not reset until the next begin, so a drag that returns to its start is not taken for a click
    // in finish.
    if (changed)
        moved = true;
    updateCursor();
    updateRhythmTScale();
    if (Gui* gui = Gui::instance())
        gui->showInfo(statusText());
}

QString HarmonyTracking::statusText() const
{
    const CFraction zero(0, 1);
    // The sign is split off: an offset of -1/4 is shown as a minus and 1/4, and zero gets a plus.
    const bool negative = delta < zero;
    const CFraction magnitude = negative ? zero - delta : delta;
    return QCoreApplication::translate("HarmonyTracking", "Zeit: %1%2")
        .arg(negative ? QStringLiteral("-") : QStringLiteral("+"), magnitude.toString(true));
}

void HarmonyTracking::updateCursor()
{
    if (!m_cursorPushed)
        return;
    if (mode == 0)
        QApplication::changeOverrideCursor(lanegesture::icons()->cursorHarmonyTracking(copy));
    else
        QApplication::changeOverrideCursor(QCursor(Qt::SizeHorCursor));
}

void HarmonyTracking::updateRhythmTScale()
{
    if (!doc || !view)
        return;
    const RecogDoc& d = *doc;
    const BeatTable& beats = d.beatTable();
    const RecogSel current = view->selection();
    RhythmTScaleState state;
    state.onTones = true;
    state.from = beats.floorToBar(current.minHarmonyBegin(d));
    state.to = beats.ceilToBar(current.maxHarmonyEnd(d));
    state.marks = lanegesture::marksWithin(snaps, state.from, state.to);
    // A keyboard move has no grabbed harmony, so the outer borders of the selection are
    // highlighted instead.
    if (mode == 4) {
        state.highlights = { current.minHarmonyBegin(d), current.maxHarmonyEnd(d) };
    } else if (grabbed >= 0 && grabbed < origHarmonies.size()) {
        const RecogHarmony& h = origHarmonies.at(grabbed);
        if (mode == 0 || mode == 1)
            state.highlights.append(h.begin + delta);
        if (mode == 0 || mode == 2 || mode == 3)
            state.highlights.append(h.end + delta);
    }
    view->setRhythmTScaleState(state);
}

QString HarmonyTracking::description() const
{
    // The mode decides before copy, which can be true only in mode 0 and follows the last step
    // taken.
    if (mode == 3)
        return QCoreApplication::translate("HarmonyTracking", "Harmonie ziehen nach Einfügen");
    if (mode == 1 || mode == 2)
        return QCoreApplication::translate("HarmonyTracking", "Harmoniegrenze ziehen");
    if (copy)
        return QCoreApplication::translate("HarmonyTracking", "Harmonien kopieren");
    return QCoreApplication::translate("HarmonyTracking", "Harmonien verschieben");
}

void HarmonyTracking::finish()
{
    if (!op)
        return;
    if (doc && doc->editor() && doc->editor()->currentOp() == op)
        doc->editor()->commitOp(description());
    // From here on the gesture counts as over, so the destructor does not commit again.
    op = nullptr;
    restoreCursor();
    if (view) {
        view->setToneCursorTrackVisible(savedTrackVisible);
        view->setRhythmTScaleState(RhythmTScaleState());
    }
    if (!moved && toggleOnClick && view && doc && grabbed >= 0 && grabbed < doc->harmonies().harmonies.size()) {
        RecogSel s = view->selection();
        s.toggleHarmony(*doc, grabbed);
        view->setSelection(s, false, kHarmonyTrackingSelFlags);
    }
}
