// The transcription view's selection, tone cursor, snap positions, keys and
// the coupling of the tone cursor with the play position.

#include "views/RecogView.h"

#include "utility/TimeFunctions.h"

#include "app/Kernel.h"
#include "document/RecogDoc.h"
#include "managers/EditManager.h"
#include "managers/GuiDocManager.h"
#include "music/RhythmRaster.h"
#include "scrollzoom/ScrollZoomWidget.h"
#include "shell/Gui.h"
#include "sound/SoundManager.h"
#include "tools/Tools.h"
#include "views/EmptyPane.h"
#include "views/HarmonyInserting.h"
#include "views/HarmonyTracking.h"
#include "views/ObjManagerInst.h"
#include "views/ToneInserting.h"
#include "views/ToneStripeLayout.h"
#include "views/ToneTracking.h"
#include "views/ToneWidget.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// The display mode a selection was made in is kept as the first entry of the list in its userData.
// Without such a list the result is -1, which callers read as "no mode recorded".
int stampOf(const RecogSel& sel)
{
    const QVariantList list = sel.userData.toList();
    return list.isEmpty() ? -1 : list.first().toInt();
}

// Replaces the whole of userData, so whatever else was kept there is lost.
void stampWith(RecogSel& sel, int mode)
{
    sel.userData = QVariantList{ mode };
}

// A rhythm position on the 1/1536 grid (negative counts as 0).
CFraction onGrid(double r)
{
    // Written as a negated comparison so that NaN also ends up at 0, not just zero and negative
    // values.
    if (!(r > 0.0))
        return CFraction(0, 1);
    // Rounds down to the grid: 0.2 gives 307.2 and so 307/1536. The small addend keeps a value
    // that floating point left just under a grid line on that line: 383.9999999 becomes 384, which
    // is 1/4, and not 383.
    return CFraction(int(std::floor(r * 1536.0 + 1e-6)), 1536);
}

// Without a Gui instance the program counts as not being in wizard mode, so callers need no null
// check of their own.
bool wizard()
{
    return Gui::instance() && Gui::instance()->isWizardMode();
}

} // namespace

// Decides who leads, the tone cursor or the play position. The gate pushed last overrides the
// computed answer completely, even in wizard mode or while sound runs; useGate false asks for the
// plain state. on_playCursorChanged acts when this is false and syncPlayCursorToToneCursor when it
// is true, so the two do not drive each other in a circle.
bool RecogView::isEditInputActive(bool useGate, bool evenWhilePlaying) const
{
    if (useGate && !m_inputGates.isEmpty())
        return m_inputGates.last();
    return !wizard() && isRecogDisplayMode() && (soundState() == 0 || evenWhilePlaying);
}

// Counterpart of pushInputGate, giving back the value it removes. With no gate on the stack it
// returns false, because takeLast must not be called on an empty vector.
bool RecogView::popInputGate()
{
    return m_inputGates.isEmpty() ? false : m_inputGates.takeLast();
}

// Brings a selection into a form this view can hold. The filter parameter changes its meaning on
// the way: it comes in as the caller's wish to adapt the view to the selection, and goes out true
// when the selection was instead cut down to fit the view.
RecogSel RecogView::filtered(const RecogSel& in, bool& filter) const
{
    RecogSel sel = in;
    sel.removeInvalid(*m_recogDoc);
    // A selection that already carries a mode keeps it here, so that adaptToSelection can switch
    // the view to that mode.
    if (sel.userData.isNull())
        stampWith(sel, m_displayMode);
    // Wizard mode filters whatever the caller asked for; otherwise filtering is the opposite of
    // adapting.
    filter = wizard() || !filter;
    if (!filter)
        return sel;
    const bool beatsOk = m_displayMode == DisplayBeats || m_viewSettings.beatsAlwaysEditable;
    const bool tonesOk = isRecogDisplayMode();
    const bool harmoniesOk = isRecogDisplayMode() && m_viewSettings.showHarmonies;
    // A selection whose kind cannot be edited in the current mode is emptied as a whole. In wizard
    // mode this happens to any selection.
    if (wizard() || (sel.isBeats() && !beatsOk) || (sel.isTones() && !tonesOk)
        || (sel.isHarmonies() && !harmoniesOk))
        sel.clear();
    // After filtering, the selection belongs to the mode now shown, whatever mode it was stamped
    // with before.
    stampWith(sel, m_displayMode);
    return sel;
}

// The central way to change the selection: it filters or keeps the input, stores and announces it,
// then with adapt brings the view into line and scrolls, and lastly restarts the cursor blink and
// moves the play position if the cursor moved. Called again from adaptToSelection, it runs with
// adapt off, which ends the recursion.
void RecogView::setSelection(const RecogSel& selIn, bool adapt, unsigned flags)
{
    bool filter = adapt; // filtered() turns it into "filter"
    const RecogSel sel = filtered(selIn, filter);
    RecogSelContents contents;
    contents.fill(sel, m_recogDoc);
    // The stamp, the cursor voice and the cursor position are compared one by one besides the
    // selection itself, so that a mere cursor move or a change of mode also counts as a change.
    const bool differs = sel != m_selection || stampOf(sel) != stampOf(m_selection)
        || sel.anchorVoice != m_selection.anchorVoice || sel.position != m_selection.position;
    // An unchanged selection goes on if the contents behind it have changed, or if
    // SelEvenUnchanged is set while adapting. When the selection was filtered that flag has no
    // effect.
    if (!((!filter && (flags & SelEvenUnchanged)) || differs || contents != m_selContents))
        return;
    // Taken before the assignment below; the comparison at the end needs it to tell whether the
    // cursor moved.
    const CFraction oldPos = m_selection.position;
    // When just the contents changed, the selection is neither stored again nor announced.
    if (differs) {
        m_selection = sel;
        if (!showsAllToneBoxes())
            m_stripes->update();
        emit si_selectionChanged(m_selection);
    }
    m_selContents = contents;
    if (!filter) {
        adaptToSelection();
        ensureSelectionVisible(flags);
    }
    showToneCursorBlink();
    if (m_selection.position != oldPos)
        syncPlayCursorToToneCursor();
}

// Changes the view until it can show the selection: first the mode, then the settings that beats
// and harmonies need. The mode has to come first, since the later tests depend on it.
void RecogView::adaptToSelection()
{
    if (wizard())
        return;
    const int mode = stampOf(m_selection);
    if (mode >= 0 && mode != m_displayMode)
        setDisplayMode(mode);
    if (m_selection.isBeats() && m_displayMode != DisplayBeats && !m_viewSettings.beatsAlwaysEditable) {
        RecogViewSettings s = m_viewSettings;
        s.beatsAlwaysEditable = true;
        setViewSettings(s);
    }
    if (m_selection.isHarmonies() && (!isRecogDisplayMode() || !m_viewSettings.showHarmonies)) {
        RecogViewSettings s = m_viewSettings;
        s.showHarmonies = true;
        setViewSettings(s);
    }
    // Runs the filter once more with adapt off. This stamps the selection with the mode reached
    // and empties it if that mode still cannot hold its kind.
    setSelection(m_selection, false, SelDefault);
}

// Works out one scroll target each for the time, pitch and score bars from the flags, then scrolls
// at the end. While sound is active or an object is being tracked it does nothing unless
// SelScrollAlways is set, so the view does not move under the user.
void RecogView::ensureSelectionVisible(unsigned flags)
{
    if (!(flags & SelScrollAlways) && (soundState() != 0 || ObjManagerInst::isTracking()))
        return;
    const RecogDoc& d = *m_recogDoc;
    const BeatTable& beats = d.beatTable();
    ScrollZoomWidget* timeBar = m_bars[ZoomTime];
    ScrollZoomWidget* pitchBar = m_bars[ZoomPitch];
    double timeTarget = timeBar->x1();
    double pitchTarget = pitchBar->x1();
    ScrollZoomWidget* scoreBar = m_bars[ZoomScore];
    double scoreTarget = scoreBar->x1();
    // Each call starts from the target the previous ones left, not from the bar's present
    // position. Several requests thus add up to one movement instead of animations that replace
    // each other.
    const auto bring = [](ScrollZoomWidget* bar, double from, double to, double& target) {
        double x = target;
        if (bar->ensureVisible(from, to, x, false, 50))
            target = x;
    };
    // The time bar counts in sample columns, so times in seconds are converted before they are
    // passed to bring.
    const auto col = [&](double seconds) { return d.timeToSampleF(seconds); };
    if ((flags & SelShowTones) && m_selection.isTones()) {
        const bool quant = m_soundSettings.quantised;
        double from = beats.rhythmTToTime(m_selection.minToneBeginQ(d).toDouble());
        double to = beats.rhythmTToTime(m_selection.maxToneEndQ(d).toDouble());
        if (quant) {
            from = std::min(from, beats.rhythmTToTime(m_selection.minToneBeginR(d).toDouble()));
            to = std::max(to, beats.rhythmTToTime(m_selection.maxToneEndR(d).toDouble()));
            bring(timeBar, col(from), col(to), timeTarget);
        } else {
            // The unquantised tone limits are already sample positions and are used as columns
            // directly; only the rhythm-based limits go through col. The range covers both, as the
            // carpet may place a tone by either.
            bring(timeBar, std::min(col(from), double(m_selection.minToneBegin(d))),
                  std::max(col(to), double(m_selection.maxToneEnd(d))), timeTarget);
        }
    }
    if ((flags & SelShowHarmonies) && m_selection.isHarmonies()) {
        bring(timeBar, col(beats.rhythmTToTime(m_selection.minHarmonyBegin(d).toDouble())),
              col(beats.rhythmTToTime(m_selection.maxHarmonyEnd(d).toDouble())), timeTarget);
    }
    if ((flags & SelShowCursor) && isEditInputActive()) {
        // The cursor is a single point, so the range has no width.
        const double c = col(beats.rhythmTToTime(m_selection.position.toDouble()));
        bring(timeBar, c, c, timeTarget);
    }
    if ((flags & SelShowBeats) && m_selection.isBeats() && !m_selection.beats.isEmpty()) {
        const auto markerCol = [&](int i) {
            // Markers count in ticks, and tickLength turns them into seconds. An index outside the
            // table gives column 0 instead of an access beyond its end.
            return i >= 0 && i < beats.markers.size() ? col(beats.markers.at(i).position * beats.tickLength) : 0.0;
        };
        bring(timeBar, markerCol(m_selection.beats.first()), markerCol(m_selection.beats.last()), timeTarget);
    }
    if ((flags & SelShowPitches) && m_selection.isTones()) {
        // The pitch axis runs downwards from half a semitone above the highest pitch, with 10
        // units per semitone. With a maxPitch of 108, a single tone at pitch 60 covers (108.5 -
        // 60.5) * 10 = 480 to (108.5 - 59.5) * 10 = 490.
        const double top = d.maxPitch() + 0.5;
        bring(pitchBar, (top - (m_selection.maxTonePitch(d) + 0.5)) * 10.0,
              (top - (m_selection.minTonePitch(d) - 0.5)) * 10.0, pitchTarget);
    }
    // The score preview: the staves from the first to the last voice asked
    // for (the layout begins 10 mm below the top of the score axis).
    const VoiceTable& voices = d.voiceTable();
    const auto bringStaves = [&](int firstVoice, int lastVoice) {
        int first = 0;
        int last = 0;
        int n = 0;
        voices.staffOfVoice(firstVoice, first, n);
        voices.staffOfVoice(lastVoice, last, n);
        double top = 0.0;
        double bottom = 0.0;
        double ignored = 0.0;
        voices.staffYRange(std::min(first, last), top, ignored, false);
        voices.staffYRange(std::max(first, last), ignored, bottom, false);
        // Staff positions are in millimetres and the score bar in unzoomed pixels. A staff whose
        // top is at 0 mm begins at (0 + 10) * 3.78, about 38 pixels.
        bring(scoreBar, (top + 10.0) * kPixelsPerMm, (bottom + 10.0) * kPixelsPerMm, scoreTarget);
    };
    if ((flags & SelShowToneStaves) && m_selection.isTones()) {
        const int low = m_selection.minToneVoice(d);
        const int high = m_selection.maxToneVoice(d);
        if (low >= 0 && high >= 0 && high < voices.voiceCount())
            bringStaves(low, high);
    }
    if ((flags & SelShowCursorStaff) && isEditInputActive() && m_selection.anchorVoice >= 0
        && m_selection.anchorVoice < voices.voiceCount())
        bringStaves(m_selection.anchorVoice, m_selection.anchorVoice);
    // A bar whose target did not change is left alone, so an animation already running on it is
    // not replaced.
    if (timeTarget != timeBar->x1())
        timeBar->scrollToAnimated(timeTarget, 0.5, QEasingCurve::OutQuad);
    if (pitchTarget != pitchBar->x1())
        pitchBar->scrollToAnimated(pitchTarget, 0.5, QEasingCurve::OutQuad);
    if (scoreTarget != scoreBar->x1())
        scoreBar->scrollToAnimated(scoreTarget, 0.5, QEasingCurve::OutQuad);
}

// Restarts the blink from the present moment with the cursor shown, so that it can be seen right
// after a change. The signal is sent only if the cursor was hidden.
void RecogView::showToneCursorBlink()
{
    m_blinkStamp = VezEdaviv::elapsedSecs();
    if (!m_toneCursorBlinkVisible) {
        m_toneCursorBlinkVisible = true;
        emit si_toneCursorBlinkVisibleChanged(true);
    }
}

// Prefers a view of the document that is already in the mode the selection was stamped with, and
// activates it. If there is none, the document's own view takes the selection and setSelection
// switches its mode. In wizard mode no view is searched for and nothing is adapted.
void RecogView::restoreSelection(RecogDoc* doc, const RecogSel& sel)
{
    Gui* gui = Gui::instance();
    GuiDocManager* docs = gui ? gui->guiDocManager() : nullptr;
    if (!doc || !docs)
        return;
    auto* view = qobject_cast<RecogView*>(docs->docView(doc));
    const bool wiz = gui->isWizardMode();
    const int mode = stampOf(sel);
    if (!wiz && view && mode >= 0 && view->displayMode() != mode) {
        for (QWidget* w : docs->docViews(doc)) {
            auto* other = qobject_cast<RecogView*>(w);
            if (other && other->displayMode() == mode) {
                docs->activateView(other);
                view = other;
                break;
            }
        }
    }
    if (view)
        view->setSelection(sel, !wiz, SelDefault);
}

// Selects all tones where editing is possible, or all beat markers in the beat mode. In other
// cases, and when no voice has tones, the selection stays as it was.
void RecogView::selectAll()
{
    const RecogDoc& d = *m_recogDoc;
    RecogSel sel = m_selection;
    if (canEdit()) {
        // The range ends at the last voice that has tones; empty voices behind it are left out,
        // while empty ones in between do no harm.
        int last = -1;
        const auto& tones = d.result().tones;
        for (int v = 0; v < tones.size(); ++v) {
            if (!tones.at(v).isEmpty())
                last = v;
        }
        if (last < 0)
            return;
        sel.selectTonesInRange(d, 0, last, CFraction(0, 1), d.voiceChords().scoreEnd);
    } else if (!wizard() && m_displayMode == DisplayBeats && !d.beatTable().markers.isEmpty()) {
        QVector<int> all(d.beatTable().markers.size());
        for (int i = 0; i < all.size(); ++i)
            all[i] = i;
        sel.setBeats(all);
    } else {
        return;
    }
    setSelection(sel, false, SelDefault);
}

// Collects the positions in [from, to] a cursor or object can snap to. The raster lines are
// included for any kind; kind 1 adds the quantised tone limits and the chord times of all voices,
// kind 2 the harmony limits. The set makes the result ascending and free of duplicates, which
// callers searching it in order rely on.
QVector<CFraction> RecogView::snapPositions(CFraction from, CFraction to, int kind) const
{
    const RecogDoc& d = *m_recogDoc;
    const CFraction end = d.voiceChords().scoreEnd;
    const CFraction zero(0, 1);
    // Both ends are held within 0 and the end of the score, so a range lying outside shrinks to a
    // single point.
    from = std::max(zero, std::min(from, end));
    to = std::max(zero, std::min(to, end));
    std::set<CFraction> out;
    const auto inside = [&](CFraction p) { return !(p < from) && !(to < p); };
    // The index works with doubles. The margin makes sure rounding cannot lose a tone exactly on
    // the edge; the exact test is done by inside on the fractions.
    const double a = from.toDouble() - 0.01;
    const double b = to.toDouble() + 0.01;
    if (kind == 1) {
        const auto& tones = d.result().tones;
        const auto& index = d.result().rhythmIndex;
        for (int v = 0; v < tones.size() && v < index.size(); ++v) {
            const IntervalIndex<double>& idx = index.at(v);
            // Buckets that can hold tones between a and b.
            const auto& bp = idx.breakpoints;
            // The bucket holding a is the one whose breakpoint is the last not above a, hence
            // upper_bound minus one. If a lies before the first breakpoint this gives -1, which is
            // raised to 0 below.
            int first = int(std::upper_bound(bp.begin(), bp.end(), a) - bp.begin()) - 1;
            const int last = int(std::upper_bound(bp.begin(), bp.end(), b) - bp.begin()) - 1;
            first = std::max(first, 0);
            // A tone that stretches over several buckets is listed in each of them; it is looked
            // at once.
            QSet<int> seen;
            for (int k = first; k <= last; ++k) {
                for (int i : idx.buckets[size_t(k)]) {
                    if (seen.contains(i) || i < 0 || i >= tones.at(v).size())
                        continue;
                    seen.insert(i);
                    const RecogTone& t = tones.at(v).at(i);
                    if (inside(t.quantBegin))
                        out.insert(t.quantBegin);
                    if (inside(t.quantEnd))
                        out.insert(t.quantEnd);
                }
            }
        }
        for (const QVector<CFraction>& times : d.voiceChords().voiceTimes) {
            for (const CFraction& t : times) {
                if (inside(t))
                    out.insert(t);
            }
        }
    } else if (kind == 2) {
        for (const RecogHarmony& h : d.harmonies().harmonies) {
            if (inside(h.begin))
                out.insert(h.begin);
            if (inside(h.end))
                out.insert(h.end);
        }
    }
    const BeatTable& beats = d.beatTable();
    const RhythmRaster raster = m_viewSettings.raster;
    // The raster is counted from the bar line, not from the start of the range. With a bar at 0, a
    // step of 1/4 and from at 3/8, p visits 0 and 1/4, which inside rejects, and then 1/2, the
    // first one taken.
    const CFraction barStart = beats.floorToBar(from);
    for (bool triplet : { false, true }) {
        if (triplet && !raster.triplet)
            break;
        const CFraction step = raster.step(beats.musicTime, triplet);
        // A step of zero or less would never get past the end of the range, and the loop below
        // would not stop.
        if (!(zero < step))
            continue;
        for (CFraction p = barStart; !(to < p); p = p + step) {
            if (inside(p))
                out.insert(p);
        }
    }
    return QVector<CFraction>(out.begin(), out.end());
}

// Converts a time in seconds to the last snap position not after it, so it rounds down and not to
// the nearest. Kind 0 differs from snapPositions here: it means the chord starts of the cursor
// voice, not the bare raster.
CFraction RecogView::snappedRhythmT(double time, int kind) const
{
    const RecogDoc& d = *m_recogDoc;
    time = qBound(0.0, time, d.duration());
    const CFraction r = onGrid(d.beatTable().timeToRhythmT(time));
    if (kind != 0) {
        const BeatTable& beats = d.beatTable();
        const CFraction barStart = beats.floorToBar(r);
        // Searching the one bar around r is enough, because its bar line is itself a raster
        // position. The added 1/1536 matters when r is exactly on a bar line: without it, floor
        // and ceiling would be the same point.
        const QVector<CFraction> positions = snapPositions(barStart, beats.ceilToBar(r + CFraction(1, 1536)), kind);
        CFraction best(0, 1);
        for (const CFraction& p : positions) {
            if (!(r < p))
                best = p;
        }
        return best;
    }
    return d.voiceChords().latestChordStart(m_selection.anchorVoice, r);
}

// While edit input is inactive, the tone cursor of the current view follows the play position
// along the chords of its voice. The selection is set only if the position really changed, as this
// runs for each move of the play cursor.
void RecogView::on_playCursorChanged(double dTime)
{
    if (!wizard())
        m_lastPlayPos = dTime;
    if (isCurrentView() && !isEditInputActive()) {
        const RecogDoc& d = *m_recogDoc;
        const CFraction r = onGrid(d.beatTable().timeToRhythmT(dTime));
        CFraction pos = d.voiceChords().latestChordStart(m_selection.anchorVoice, r);
        if (pos < CFraction(0, 1))
            pos = CFraction(0, 1);
        if (pos != m_selection.position) {
            RecogSel sel = m_selection;
            sel.position = pos;
            setSelection(sel, false, SelDefault);
        }
    }
    autoScrollToPlayCursor(dTime);
}

// Keeps the play position in sight. In sound state 1 it scrolls ahead in large animated moves; in
// state 2 it leaves the bar alone; in the others it shifts the bar just far enough.
void RecogView::autoScrollToPlayCursor(double time)
{
    ScrollZoomWidget* bar = m_bars[ZoomTime];
    if (isEditInputActive() || !bar->isVisibleTo(this))
        return;
    // A left button held over one of the view's children may be a drag there, and scrolling would
    // pull the content away from under it.
    if (QApplication::mouseButtons() & Qt::LeftButton) {
        QWidget* under = QApplication::widgetAt(QCursor::pos());
        if (under && under != this && isAncestorOf(under))
            return;
    }
    const int state = soundState();
    const double zoom = bar->zoomF();
    if (state != 1) {
        if (state == 2)
            return;
        bar->stopAnimation();
        const int w = m_timeScale.visible;
        // The margins of 50 and 51 pixels need some room between them; a narrower view is not
        // scrolled.
        if (w < 151)
            return;
        // The distance d by which the position oversteps a margin is in widget pixels. With w =
        // 800 and m = 790, d is 790 - 800 + 51 = 41, so the position ends up at pixel 749. With m
        // = 20, d is -30.
        const double m = timeToPix(time, true);
        double d = 0.0;
        if (m < 50)
            d = m - 50;
        else if (m > w - 51)
            d = m - w + 51;
        if (d == 0.0)
            return;
        // The bar's x1 is in unzoomed units, so the pixel distance is divided by the zoom. Shifts
        // of half the width or more are animated, smaller ones are done at once.
        const double target = bar->x1() + d / zoom;
        if (std::fabs(d) >= w / 2.0)
            bar->scrollToAnimated(target, 0.5, QEasingCurve::InOutQuad);
        else
            bar->setX1(target);
        return;
    }
    // A follow under way goes on to its target: restarting it with every
    // new play position would hold the bar in the slow start of its curve.
    if (bar->dragging() || bar->isAnimating())
        return;
    const double l = timeToColumn(time);
    const double start = bar->x1();
    const double span = bar->x2() - bar->x1();
    // The bar keeps its last interaction on the program's clock.
    const double now = VezEdaviv::elapsedSecs();
    // Scrolls when the position is left of the view or past 70 percent of it, placing it 10 pixels
    // from the left edge. With start 1000 and span 500 that happens beyond 1350. For two seconds
    // after the user last handled the bar it stays where they put it.
    if ((l < start || l > start + 0.7 * span) && now - bar->lastInteractionTime() > 2.0)
        bar->scrollToAnimated(l - 10.0 / zoom, 1.0, QEasingCurve::InOutQuad);
}

void RecogView::moveToneCursorToPlayPos(int kind)
{
    if (!isCurrentView() || isEditInputActive())
        return;
    const CFraction pos = snappedRhythmT(m_recogDoc->playCursor(), kind);
    if (pos == m_selection.position)
        return;
    RecogSel sel = m_selection;
    sel.position = pos;
    setSelection(sel, false, SelDefault);
}

// Lets the play position follow the tone cursor while edit input is active in the current view.
void RecogView::syncPlayCursorToToneCursor()
{
    if (!isEditInputActive() || !isCurrentView())
        return;
    const double t = m_recogDoc->beatTable().rhythmTToTime(m_selection.position.toDouble());
    // With the tone cursor at the very start, a play position at or after that point is kept, not
    // thrown back.
    if (m_selection.position == CFraction(0, 1) && m_recogDoc->playCursor() >= t)
        return;
    // The start of the rhythm can lie before the recording, which would give a negative time.
    setPlayPosition(std::max(0.0, t));
}

void RecogView::setPlayPosition(double seconds)
{
    Kernel* kernel = Kernel::instance();
    SoundManager* sound = kernel ? kernel->soundManager() : nullptr;
    if (sound && sound->document() == m_recogDoc)
        sound->setPlayCursor(seconds);
    else
        m_recogDoc->setPlayCursor(qBound(0.0, seconds, m_recogDoc->duration()));
}

// All selected tones begin together exactly when the earliest and the latest begin are equal. They
// are compared in the placement in use: rhythm positions when quantised, samples otherwise.
bool RecogView::selTonesBeginTogether() const
{
    if (!m_selection.isTones())
        return false;
    const RecogDoc& d = *m_recogDoc;
    if (m_soundSettings.quantised)
        return m_selection.minToneBeginR(d) == m_selection.maxToneBeginR(d);
    return m_selection.minToneBegin(d) == m_selection.maxToneBegin(d);
}

// The same test as selTonesBeginTogether, applied to the tone ends.
bool RecogView::selTonesEndTogether() const
{
    if (!m_selection.isTones())
        return false;
    const RecogDoc& d = *m_recogDoc;
    if (m_soundSettings.quantised)
        return m_selection.minToneEndR(d) == m_selection.maxToneEndR(d);
    return m_selection.minToneEnd(d) == m_selection.maxToneEnd(d);
}

// Passes a key on in a fixed order: the edit manager, then the cursor for arrow keys, then the
// keyboard operations, and finally the base class.
void RecogView::keyPressEvent(QKeyEvent* e)
{
    if (!hasFocus()) {
        AbstractView::keyPressEvent(e);
        return;
    }
    // The edit manager's note-input keys come first.
    if (EditManager* edit = Gui::instance() ? Gui::instance()->editManager() : nullptr) {
        if (edit->handleKeyPress(e))
            return;
    }
    const int key = e->key();
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    // During tracking the arrows must not move the cursor: they go to keyOperationKey, which uses
    // them to step a running move.
    if (!arrow || ObjManagerInst::isTracking() || wizard() || !isRecogDisplayMode() || soundState() == 1) {
        if (!keyOperationKey(e))
            AbstractView::keyPressEvent(e);
        return;
    }
    moveCursorByKey(key, e->modifiers());
}

// The keys of the keyboard operations: "O" and "P" file a running insert and
// start moving the selected tones or harmonies, the arrows and the page keys
// step a running move, "I" starts an insert at the mouse. False when the key
// is none of theirs.
bool RecogView::keyOperationKey(QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_O || key == Qt::Key_P) {
        if (m_keyOp == KeyOpToneInsert)
            finishToneInsert();
        else if (m_keyOp == KeyOpHarmonyInsert)
            finishHarmonyInsert();
        // Reached with an operation still on when an insert could not be filed, or when a held key
        // repeats. The key is consumed so that no second operation starts.
        if (ObjManagerInst::isTracking() || m_keyOp != KeyOpNone)
            return true;
        if (canEdit() && m_selection.isTones()) {
            m_toneKeyTracking = std::make_unique<ToneTracking>();
            m_toneKeyTracking->begin(this, 6, nullptr, RecogSelTone(), false, 0);
            m_keyOp = KeyOpToneMove;
            ObjManagerInst::setKeyTracking(true);
            return true;
        }
        if (canEditHarmonies() && m_selection.isHarmonies()) {
            m_harmonyKeyTracking = std::make_unique<HarmonyTracking>();
            m_harmonyKeyTracking->begin(this, 4, nullptr, -1, false);
            m_keyOp = KeyOpHarmonyMove;
            ObjManagerInst::setKeyTracking(true);
            return true;
        }
        return false;
    }
    if (m_keyOp == KeyOpToneMove) {
        static const struct { int key, dt, dp; } steps[] = {
            { Qt::Key_Left, -1, 0 }, { Qt::Key_Right, 1, 0 },     { Qt::Key_Up, 0, 1 },
            { Qt::Key_Down, 0, -1 }, { Qt::Key_PageUp, 0, 12 }, { Qt::Key_PageDown, 0, -12 },
        };
        for (const auto& st : steps) {
            if (st.key == key) {
                if (m_toneKeyTracking)
                    m_toneKeyTracking->keyStep(st.dt, st.dp);
                return true;
            }
        }
        return false;
    }
    if (m_keyOp == KeyOpHarmonyMove) {
        if (key != Qt::Key_Left && key != Qt::Key_Right)
            return false;
        if (m_harmonyKeyTracking)
            m_harmonyKeyTracking->keyMove(key == Qt::Key_Left ? -1 : 1);
        return true;
    }
    // A held "I" repeats its key press; the test of m_keyOp keeps the repeats from starting
    // further inserts.
    if (key != Qt::Key_I || ObjManagerInst::isTracking() || m_keyOp != KeyOpNone)
        return false;
    // The target under the mouse.
    const auto under = [](QWidget* w) { return w && w->isVisible() && w->rect().contains(w->mapFromGlobal(QCursor::pos())); };
    int target = -1;
    if (canEdit() && under(m_toneWidget))
        target = int(KeyInsertTarget::Carpet);
    else if (canEdit() && under(child("scoreWidget")))
        target = int(KeyInsertTarget::Score);
    else if (canEditHarmonies() && under(child("harmonyWidget")))
        target = int(KeyInsertTarget::HarmonyLane);
    // Beats are the one kind of selection that blocks an insert.
    if (target < 0 || !(m_selection.isEmpty() || m_selection.isTones() || m_selection.isHarmonies()))
        return false;
    // Cleared, keeping the cursor voice and position the insert starts from.
    RecogSel cleared = m_selection;
    cleared.clear();
    setSelection(cleared, false, SelDefault);
    setDisplayMode(DisplayPost);
    const bool harmony = target == int(KeyInsertTarget::HarmonyLane);
    if (harmony) {
        m_harmonyInserting = std::make_unique<HarmonyInserting>();
        // Key tracking first: the insert's first state is applied at once.
        ObjManagerInst::setKeyTracking(true);
        m_harmonyInserting->begin(this, child("harmonyWidget"));
    } else {
        QWidget* host = target == int(KeyInsertTarget::Carpet) ? static_cast<QWidget*>(m_toneWidget)
                                                               : child("scoreWidget");
        m_toneInserting = std::make_unique<ToneInserting>();
        // Key tracking first: the insert's first state is applied at once.
        ObjManagerInst::setKeyTracking(true);
        m_toneInserting->begin(this, target, host);
    }
    // Set after begin: finishToneInsert, finishHarmonyInsert and the mouse-move methods test
    // m_keyOp and ignore the insert until this point.
    m_keyOp = harmony ? KeyOpHarmonyInsert : KeyOpToneInsert;
    ObjManagerInst::setKeyTracking(true);
    if (harmony)
        emit si_harmonyInsertingChanged(true);
    else
        emit si_toneInsertingChanged(true);
    return true;
}

// Keyboard operations last as long as their key is held. Releasing "O" or "P" completes a move,
// while releasing "I" drops the insert, so an insert has to be filed before that.
void RecogView::keyReleaseEvent(QKeyEvent* e)
{
    if (EditManager* edit = Gui::instance() ? Gui::instance()->editManager() : nullptr) {
        if (edit->handleKeyRelease(e))
            return;
    }
    const int key = e->key();
    // A held key can produce release events between its repeats; taking those as real would end
    // the operation at once.
    if (!e->isAutoRepeat()) {
        if ((key == Qt::Key_O || key == Qt::Key_P) && (m_keyOp == KeyOpToneMove || m_keyOp == KeyOpHarmonyMove)) {
            endKeyOperation(m_keyOp);
            return;
        }
        if (key == Qt::Key_I && (m_keyOp == KeyOpToneInsert || m_keyOp == KeyOpHarmonyInsert)) {
            endKeyOperation(m_keyOp);
            return;
        }
    }
    AbstractView::keyReleaseEvent(e);
}

// Ends an operation by its kind: moves are finished, inserts are cancelled. Inserts that are to be
// kept go through finishToneInsert or finishHarmonyInsert instead.
void RecogView::endKeyOperation(KeyOperation op)
{
    switch (op) {
    case KeyOpToneMove:
        if (m_toneKeyTracking)
            m_toneKeyTracking->finish();
        m_toneKeyTracking.reset();
        break;
    case KeyOpHarmonyMove:
        if (m_harmonyKeyTracking)
            m_harmonyKeyTracking->finish();
        m_harmonyKeyTracking.reset();
        break;
    case KeyOpToneInsert:
        if (m_toneInserting)
            m_toneInserting->cancel();
        m_toneInserting.reset();
        break;
    case KeyOpHarmonyInsert:
        if (m_harmonyInserting)
            m_harmonyInserting->cancel();
        m_harmonyInserting.reset();
        break;
    case KeyOpNone:
        return;
    }
    // The state is cleared before the signals below, so a receiver asking isToneInserting or
    // isHarmonyInserting gets the new answer. The op parameter is a copy and still names the
    // operation that ended.
    m_keyOp = KeyOpNone;
    ObjManagerInst::setKeyTracking(false);
    if (op == KeyOpToneInsert)
        emit si_toneInsertingChanged(false);
    else if (op == KeyOpHarmonyInsert)
        emit si_harmonyInsertingChanged(false);
}

void RecogView::toneInsertMouseMove(QMouseEvent* e)
{
    Q_UNUSED(e);
    if (m_keyOp == KeyOpToneInsert && m_toneInserting)
        m_toneInserting->updateFromCursor();
}

void RecogView::harmonyInsertMouseMove(QMouseEvent* e)
{
    Q_UNUSED(e);
    if (m_keyOp == KeyOpHarmonyInsert && m_harmonyInserting)
        m_harmonyInserting->updateFromCursor();
}

bool RecogView::finishToneInsert()
{
    // commit runs last, after it is certain that an insert exists. If it fails nothing is cleared,
    // and the insert stays under way.
    if (m_keyOp != KeyOpToneInsert || !m_toneInserting || !m_toneInserting->commit())
        return false;
    m_toneInserting.reset();
    m_keyOp = KeyOpNone;
    ObjManagerInst::setKeyTracking(false);
    emit si_toneInsertingChanged(false);
    // The next tone starts without dot and accidental.
    if (EditManager* edit = Gui::instance() ? Gui::instance()->editManager() : nullptr) {
        // The input state is read, changed in two fields and written back, so the other input
        // choices stay as they are.
        EditInputState input = edit->inputState();
        input.dotted = false;
        input.alteration = 0;
        edit->setInputState(input);
    }
    return true;
}

bool RecogView::finishHarmonyInsert()
{
    if (m_keyOp != KeyOpHarmonyInsert || !m_harmonyInserting || !m_harmonyInserting->commit())
        return false;
    m_harmonyInserting.reset();
    m_keyOp = KeyOpNone;
    ObjManagerInst::setKeyTracking(false);
    emit si_harmonyInsertingChanged(false);
    // The next input starts without dot and accidental.
    if (EditManager* edit = Gui::instance() ? Gui::instance()->editManager() : nullptr) {
        EditInputState input = edit->inputState();
        input.dotted = false;
        input.alteration = 0;
        edit->setInputState(input);
    }
    return true;
}

// Works out the new cursor voice and position for an arrow key. Left and Right step through the
// chords of the cursor voice, with Ctrl through the snap positions of all voices; Up and Down
// change the voice. Shift extends a tone or harmony selection; without it such a selection is
// dropped.
void RecogView::moveCursorByKey(int key, Qt::KeyboardModifiers mods)
{
    const RecogDoc& d = *m_recogDoc;
    const VoiceChordModel& chords = d.voiceChords();
    // Without voices there is no chord sequence to move along.
    if (d.voiceTable().voiceCount() <= 0 || chords.voiceTimes.isEmpty())
        return;
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    int v = m_selection.anchorVoice;
    CFraction p = m_selection.position;
    RecogSel moved = m_selection;
    bool harmonyExtended = false;
    // The clamped voice serves the lookups here; v itself stays unclamped, since Up and Down still
    // change it.
    const int cv = qBound(0, v, chords.voiceTimes.size() - 1);
    const QVector<CFraction>& times = chords.voiceTimes.at(cv);
    const std::vector<ChordGroup>& groups = chords.voiceChords.at(cv);
    const auto flagged = [&](int i) { return i >= 0 && i < int(groups.size()) && (groups[size_t(i)].flags & 8); };
    if (key == Qt::Key_Left) {
        if (shift && m_selection.isHarmonies()) {
            moved.stepHarmonies(d, -1);
            harmonyExtended = true;
        } else if (ctrl) {
            const QVector<CFraction> all = snapPositions(CFraction(0, 1), chords.scoreEnd, 1);
            // Ends as the last position before p, as the list is ascending. If none lies before p,
            // the first one is taken.
            CFraction best = all.isEmpty() ? p : all.first();
            for (const CFraction& s : all) {
                if (s < p)
                    best = s;
            }
            p = best;
        } else if (!times.isEmpty()) {
            // The last chord strictly before p. With times 0, 1/4 and 1/2, a p of 1/4 gives index
            // 0, and a p of 3/8 between two chords gives index 1, so 1/4. At the beginning it
            // stays at index 0.
            int i = int(std::lower_bound(times.begin(), times.end(), p) - times.begin()) - 1;
            i = std::max(i, 0);
            // With Shift, chords carrying the flag are passed over, so the selection does not stop
            // at them.
            while (shift && i > 0 && flagged(i))
                --i;
            p = times.at(i);
        }
    } else if (key == Qt::Key_Right) {
        if (shift && m_selection.isHarmonies()) {
            moved.stepHarmonies(d, 1);
            harmonyExtended = true;
        } else if (ctrl) {
            const QVector<CFraction> all = snapPositions(CFraction(0, 1), chords.scoreEnd, 1);
            CFraction best = all.isEmpty() ? p : all.last();
            for (const CFraction& s : all) {
                if (p < s) {
                    best = s;
                    break;
                }
            }
            p = best;
        } else if (!times.isEmpty()) {
            // The first chord strictly after p. With times 0, 1/4 and 1/2, both 1/4 and 3/8 lead
            // to 1/2; from the last chord on, the index is held at the end.
            int i = int(std::upper_bound(times.begin(), times.end(), p) - times.begin());
            i = std::min(i, times.size() - 1);
            while (shift && i < times.size() - 1 && flagged(i))
                ++i;
            p = times.at(i);
        }
    } else if (key == Qt::Key_Up) {
        v -= 1;
    } else if (key == Qt::Key_Down) {
        v += 1;
    }
    RecogSel sel;
    if (harmonyExtended) {
        sel = moved;
    } else {
        RecogSel cursor = m_selection;
        cursor.anchorVoice = v;
        cursor.position = p;
        // At the outer voices Up and Down leave v outside the valid range; the cursor is checked
        // here before its voice and position are used.
        cursor.removeInvalid(d);
        // The old selection is extended to the checked cursor, which then becomes the cursor of
        // the result.
        if (shift && (m_selection.isTones() || m_selection.isEmpty())) {
            sel = m_selection;
            sel.extendTonesTo(d, cursor.anchorVoice, cursor.position);
            sel.anchorVoice = cursor.anchorVoice;
            sel.position = cursor.position;
        } else {
            sel = cursor;
            if (sel.isTones() || sel.isHarmonies())
                sel.clear();
        }
    }
    // Removes the old mode stamp so that filtered puts in the current mode. With a stamp from
    // another mode, the adapting call below would switch the display.
    sel.userData = QVariant();
    setSelection(sel, true, SelDefault);
}
