/*
 * Runs one edit of the selected tones, by mouse or keyboard, as a single editor operation. begin
 * records the tones, the raster positions and the permitted offsets; move and keyStep turn input
 * into total offsets, and apply rebuilds the tone lists from the recorded ones and passes them to
 * the operation. Kinds 0 and 1 shift whole tones, 2 shifts the begins, 3 to 5 the ends, and 6 is
 * the keyboard. Without a successful begin the steps do nothing. finish commits the operation and
 * gives the cursor back; the destructor does so if finish was not called.
 */
#include "views/ToneTracking.h"

#include "app/Kernel.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpTonesDrag.h"
#include "edit/RhythmTScaleState.h"
#include "managers/IconManager.h"
#include "recog/BeatTable.h"
#include "shell/Gui.h"
#include "scrollzoom/ScrollZoomClientWidget.h"
#include "sound/SoundManager.h"
#include "tools/GuiTools.h"
#include "views/LaneGesture.h"
#include "views/RecogView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>

#include <algorithm>
#include <cmath>

namespace {

SoundManager* toneTrackingSound()
{
    Kernel* kernel = Kernel::instance();
    return kernel ? kernel->soundManager() : nullptr;
}

// The selection flags with which a boundary drag shows its position.
constexpr unsigned kToneTrackingBorderSelFlags = 127;
// A boundary drag keeps this much of a tone in continuous time (seconds).
constexpr double kToneTrackingMinSeconds = 0.05;
// The dead zone of a continuous mouse drag, in pixels.
constexpr int kToneTrackingDeadZone = 10;

// Asks for the present key state, so pressing or releasing Ctrl during a drag takes effect with
// the next mouse move.
bool toneTrackingCtrlHeld()
{
    return queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

// How each kind shows the selection it changes: keep the view's display,
// and which parts to bring into sight.
void toneTrackingSelFlags(int mode, bool& adapt, unsigned& flags)
{
    // Kinds 2 and 3 take the default, with the same flags begin uses to show the dragged boundary.
    switch (mode) {
    case 0:
    case 4:
        adapt = true;
        flags = 160;
        break;
    case 1:
    case 5:
        adapt = true;
        flags = 144;
        break;
    case 6:
        adapt = true;
        flags = 177;
        break;
    default:
        adapt = false;
        flags = 127;
        break;
    }
}

} // namespace

double scorePreviewSemitoneHeight(double staffSpaceMm, double previewZoom)
{
    // Millimetres become pixels at 96 dots per inch. An octave spans 7 staff steps of half a staff
    // space each, spread here over 12 semitones: a staff space of 48 pixels gives 14 pixels per
    // semitone. Small previews are held at 8 pixels so that the pitch does not jump with tiny
    // mouse movements.
    const double staffSpacePx = staffSpaceMm * previewZoom * 96.0 / 25.4;
    return std::max(8.0, 0.5 * 7.0 / 12.0 * staffSpacePx);
}

ToneTracking::~ToneTracking()
{
    // An operation still open is committed, not undone, but only while it is still the editor's
    // current one.
    if (op && doc && doc->editor() && doc->editor()->currentOp() == op)
        doc->editor()->commitOp(description());
    op = nullptr;
    restoreCursor();
}

void ToneTracking::restoreCursor()
{
    // The flag pairs each override cursor with one restore, so calling this twice does not remove
    // a cursor set by someone else.
    if (!m_cursorPushed)
        return;
    m_cursorPushed = false;
    QApplication::restoreOverrideCursor();
}

void ToneTracking::begin(RecogView* v, int kind, QWidget* source, RecogSelTone anchorTone, bool toggle, int alter)
{
    // A second begin while an operation is open is ignored, so the recorded tones and limits of
    // the running edit stay intact.
    if (!v || !v->recogDoc() || op)
        return;
    RecogDoc* d = v->recogDoc();
    const bool keys = kind == 6;
    doc = d;
    view = v;
    mode = kind;
    // Keyboard edits have neither a source widget nor an anchor tone. They move the selection as a
    // whole, and with toggleOnClick off finish leaves the selection alone.
    host = keys ? nullptr : source;
    anchor = keys ? RecogSelTone() : anchorTone;
    toggleOnClick = keys ? false : toggle;
    alteration = alter;
    SoundManager* sound = toneTrackingSound();
    const SoundManagConfig config = sound ? sound->config() : SoundManagConfig();
    const BeatTable& beats = d->beatTable();
    const CFraction end = d->voiceChords().scoreEnd;

    // Rhythm mode: the playback plays the quantised tones, or a kind that
    // always works on rhythm positions.
    rhythmic = v->soundSettings().quantised || kind == 1 || kind == 5 || keys;

    RecogSel current = v->selection();
    const bool anchorValid = anchor.isValid(*d);
    // Feedback: the switch of the input kind; a move of several tones only
    // when they begin together.
    feedback = keys ? config.feedbackKeyboardEdit : config.feedbackMouseEdit;
    if (feedback && (kind == 0 || kind == 1 || keys))
        feedback = current.maxToneBeginR(*d) == current.minToneBeginR(*d);

    // Boundary drags put the tone cursor on the dragged boundary.
    if (kind >= 2 && kind <= 5 && anchorValid) {
        // Kind 2 drags the begin, kinds 3 to 5 the end. The cursor position is held between 0 and
        // the score end even if the tone reaches beyond it.
        const RecogTone& t = anchor.tone(*d);
        CFraction p = kind == 2 ? t.rhythmBegin : t.rhythmEnd;
        p = std::min(std::max(p, CFraction(0, 1)), end);
        current.position = p;
        v->setSelection(current, false, kToneTrackingBorderSelFlags);
        // Read back from the view, so that sel below holds the selection the view really has.
        current = v->selection();
    }

    snaps = v->rasterPositions(CFraction(0, 1), end);
    savedTrackVisible = v->isToneCursorTrackVisible();
    // Each later step starts again from this copy, so offsets are totals since begin and rounding
    // does not add up over a long drag.
    origTones = d->result().tones;
    sel = current;

    if (!keys && host) {
        startX = lanegesture::contentX(host);
    }

    // Bounds. The tones' extremes over the selection.
    const bool tones = sel.isTones();
    const auto rt = [&](double seconds) { return std::max(0.0, beats.timeToRhythmT(seconds)); };
    timeDeltaMin = timeDeltaMax = 0.0;
    deltaMin = deltaMax = CFraction(0, 1);
    pitchDeltaMin = pitchDeltaMax = 0;
    if (tones) {
        const int firstBeginS = sel.minToneBegin(*d);
        const int lastBeginS = sel.maxToneBegin(*d);
        const int firstEndS = sel.minToneEnd(*d);
        const int lastEndS = sel.maxToneEnd(*d);
        if (!rhythmic) {
            // In continuous time the earliest begin may go back to 0 and the latest end forward to
            // the score end. These limits are rhythm positions, like timeDelta, not seconds.
            timeDeltaMin = -rt(d->sampleToTime(firstBeginS));
            timeDeltaMax = std::max(0.0, end.toDouble() - rt(d->sampleToTime(lastEndS)));
            if (kind >= 3 && kind <= 5) {
                timeDeltaMin = -std::max(0.0, rt(d->sampleToTime(lastEndS))
                                                  - rt(d->sampleToTime(lastBeginS) + kToneTrackingMinSeconds));
            } else if (kind == 2) {
                timeDeltaMax = std::max(0.0, rt(d->sampleToTime(firstEndS) - kToneTrackingMinSeconds)
                                                 - rt(d->sampleToTime(firstBeginS)));
            }
        }
        const CFraction firstBegin = sel.minToneBeginR(*d);
        const CFraction lastBegin = sel.maxToneBeginR(*d);
        const CFraction firstEnd = sel.minToneEndR(*d);
        const CFraction lastEnd = sel.maxToneEndR(*d);
        const CFraction zero(0, 1);
        if (kind >= 3 && kind <= 5) {
            // An end may come back no further than the first raster position after the latest
            // begin. With raster eighths, a begin at 1/4 and an end at 1/2 this position is 3/8,
            // so deltaMin is -1/8. Without such a position the latest end stands in.
            const auto after = std::upper_bound(snaps.begin(), snaps.end(), lastBegin);
            const CFraction p = after != snaps.end() ? *after : lastEnd;
            deltaMin = -std::max(zero, firstEnd - p);
        } else {
            deltaMin = -firstBegin;
        }
        if (kind == 2) {
            // The mirror case for begins: they may go up to the last raster position before the
            // earliest end. The same tone from 1/4 to 1/2 gives 3/8 and so a deltaMax of 1/8.
            const auto before = std::lower_bound(snaps.begin(), snaps.end(), firstEnd);
            const CFraction q = before != snaps.begin() ? *(before - 1) : firstBegin;
            deltaMax = std::max(zero, q - lastBegin);
        } else {
            deltaMax = std::max(zero, end - lastEnd);
        }
        // The lowest tone limits the way down and the highest the way up: a range of 21 to 108
        // with tones 60 and 64 allows -39 to 44.
        pitchDeltaMin = d->minPitch() - sel.minTonePitch(*d);
        pitchDeltaMax = d->maxPitch() - sel.maxTonePitch(*d);
    }

    copy = (kind == 0 || kind == 1) && toneTrackingCtrlHeld();
    timeDelta = 0.0;
    delta = CFraction(0, 1);
    pitchDelta = 0;
    moved = false;

    // The operation has to be the editor's current one before the first apply, which reports its
    // changes through updateOp.
    op = new RecogOpTonesDrag(d, sel);
    d->editor()->beginOp(op);

    QApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    m_cursorPushed = true;
    updateCursor();
    v->setToneCursorTrackVisible(false);
    updateRhythmScale();
    playFeedback();
}

// Binary search, so the raster must be sorted ascending. Positions outside it go to its first or
// last entry, and an exact middle goes to the later one: between 0 and 1/4, 1/8 becomes 1/4. An
// empty raster gives 0.
CFraction ToneTracking::nearestSnap(const QVector<CFraction>& raster, CFraction p)
{
    if (raster.isEmpty())
        return CFraction(0, 1);
    const auto at = std::lower_bound(raster.begin(), raster.end(), p);
    if (at == raster.end())
        return raster.last();
    if (at == raster.begin())
        return *at;
    const CFraction later = *at;
    const CFraction earlier = *(at - 1);
    return (p - earlier) < (later - p) ? earlier : later;
}

// Returns the offset that puts a boundary on the raster. Kinds 2 to 5 look only at the boundary
// they drag; a whole tone takes the boundary that is closer. With eighths, a tone from 1/4 to 7/16
// and g = 1/16, the begin at 5/16 is 1/16 off but the end at 1/2 fits exactly, so the result is
// 1/16.
CFraction ToneTracking::snapDelta(const QVector<CFraction>& raster, CFraction begin, CFraction end, CFraction g,
                                  int kind)
{
    const CFraction nb = begin + g;
    const CFraction ne = end + g;
    const CFraction sb = nearestSnap(raster, nb);
    const CFraction se = nearestSnap(raster, ne);
    if (kind == 2)
        return sb - begin;
    if (kind >= 3 && kind <= 5)
        return se - end;
    return (sb - nb).abs() <= (se - ne).abs() ? sb - begin : se - end;
}

double ToneTracking::pitchStepHeight() const
{
    double h = 1.0;
    if (mode == 1 || mode == 5)
        h = scorePreviewSemitoneHeight(doc->voiceTable().staffSpace(), view->zoomFactorOf(RecogView::ZoomScore));
    else
        h = view->semitoneHeight();
    // move divides by it: a squeezed pitch axis counts as one pixel.
    return std::max(1.0, h);
}

void ToneTracking::move(int dx, int dy)
{
    if (!op || !doc || !view || mode == 6)
        return;
    const bool c = (mode == 0 || mode == 1) && toneTrackingCtrlHeld();
    // The dead zone is subtracted, not just tested, so movement starts smoothly at its edge: 8
    // pixels give 0, 15 give 5 and -15 give -5.
    if (!rhythmic)
        dx = dx > 0 ? std::max(0, dx - kToneTrackingDeadZone) : std::min(0, dx + kToneTrackingDeadZone);

    const BeatTable& beats = doc->beatTable();
    double d = 0.0;
    if (dx != 0) {
        // Both ends are converted and subtracted, because the same number of pixels can mean
        // different rhythm lengths where the tempo changes.
        const auto r = [&](int x) { return std::max(0.0, beats.timeToRhythmT(view->pixToTime(x, false))); };
        d = r(startX + dx) - r(startX);
    }

    double e = 0.0;
    if (!rhythmic && d != 0.0)
        e = std::min(std::max(d, timeDeltaMin), timeDeltaMax);

    CFraction f(0, 1);
    const bool anchorKnown = anchor.voice >= 0 && anchor.voice < origTones.size() && anchor.index >= 0
                             && anchor.index < origTones[anchor.voice].size();
    if (d != 0.0 && anchorKnown) {
        const RecogTone& t = origTones[anchor.voice][anchor.index];
        // The raster offset is worked out in continuous mode as well, since copying, synchronised
        // quantisation and the status text use it.
        f = snapDelta(snaps, t.rhythmBegin, t.rhythmEnd, CFraction::fromDouble(d), mode);
        f = std::min(std::max(f, deltaMin), deltaMax);
    }

    int p = 0;
    if (mode != 2 && mode != 3 && dy != 0) {
        // Screen y grows downwards, hence the minus. Truncation asks for a full step: with 10
        // pixels per semitone, dy = -25 gives +2 and dy = -9 gives 0.
        p = -int(std::trunc(dy / pitchStepHeight()));
        p = std::min(std::max(p, pitchDeltaMin), pitchDeltaMax);
    }

    // Most small mouse movements end on the same offsets; leaving here saves rebuilding the lists
    // and updating the operation.
    if (c == copy && e == timeDelta && f == delta && p == pitchDelta)
        return;
    const bool pitchChanged = p != pitchDelta;
    copy = c;
    timeDelta = e;
    delta = f;
    pitchDelta = p;
    apply(pitchChanged);
}

void ToneTracking::keyStep(int timeSteps, int pitchSteps)
{
    if (!op || !doc || !view)
        return;
    CFraction f = delta;
    if (timeSteps != 0) {
        // Starts at the limit and is pulled back to the nearest step that puts some begin or end
        // on the raster. With eighths and a tone from 1/4 to 7/16, one step right compares 1/8 for
        // the begin with 1/16 for the end and takes 1/16. If no boundary finds a raster position,
        // the limit itself remains.
        f = timeSteps < 0 ? deltaMin : deltaMax;
        // Where the selected tones stand now: as at the beginning, moved by
        // the offset (their place in the lists does not change).
        for (const RecogSelTone& ref : sel.selTones) {
            if (ref.voice < 0 || ref.voice >= origTones.size() || ref.index < 0
                || ref.index >= origTones[ref.voice].size())
                continue;
            const RecogTone& t = origTones[ref.voice][ref.index];
            for (const CFraction x : { t.rhythmBegin + delta, t.rhythmEnd + delta }) {
                if (timeSteps < 0) {
                    const auto at = std::lower_bound(snaps.begin(), snaps.end(), x);
                    if (at != snaps.begin())
                        f = std::max(f, *(at - 1) - x + delta);
                } else {
                    const auto at = std::upper_bound(snaps.begin(), snaps.end(), x);
                    if (at != snaps.end())
                        f = std::min(f, *at - x + delta);
                }
            }
        }
    }
    int p = pitchDelta;
    // A step that would leave the range is refused as a whole, not shortened: an octave up with 5
    // semitones left changes nothing.
    if (pitchDelta + pitchSteps >= pitchDeltaMin && pitchDelta + pitchSteps <= pitchDeltaMax)
        p = pitchDelta + pitchSteps;
    if (f == delta && p == pitchDelta)
        return;
    const bool pitchChanged = p != pitchDelta;
    delta = f;
    pitchDelta = p;
    apply(pitchChanged);
}

QString ToneTracking::description() const
{
    if (mode == 4 || mode == 5)
        return QCoreApplication::translate("ToneTracking", "Ton ziehen nach Einfügen");
    if (mode == 2 || mode == 3)
        return QCoreApplication::translate("ToneTracking", "Tongrenze ziehen");
    if (copy)
        return QCoreApplication::translate("ToneTracking", "Töne kopieren");
    return QCoreApplication::translate("ToneTracking", "Töne verschieben");
}

void ToneTracking::finish()
{
    if (!op)
        return;
    // The editor may have moved on to another operation; then there is nothing of this one to
    // commit.
    if (doc && doc->editor() && doc->editor()->currentOp() == op)
        doc->editor()->commitOp(description());
    op = nullptr;
    restoreCursor();
    if (view) {
        view->setToneCursorTrackVisible(savedTrackVisible);
        view->setRhythmTScaleState(RhythmTScaleState());
    }
    if (feedback) {
        if (SoundManager* sound = toneTrackingSound())
            sound->tonesOff();
    }
    // Only a press that never changed a tone counts as a click. moved stays set once a step has
    // changed something, even if the drag returns to its start.
    if (!moved && toggleOnClick && view && doc && anchor.isValid(*doc)) {
        RecogSel s = view->selection();
        s.toggleTone(*doc, anchor.voice, anchor.index);
        view->setSelection(s, false, kToneTrackingBorderSelFlags);
    }
}

void ToneTracking::updateRhythmScale()
{
    if (!doc || !view)
        return;
    const RecogDoc& d = *doc;
    const BeatTable& beats = d.beatTable();
    RhythmTScaleState state;
    state.onTones = true;
    if (sel.isTones()) {
        // The marked range is widened to whole bars around the selected tones.
        state.from = beats.floorToBar(sel.minToneBeginR(d));
        state.to = beats.ceilToBar(sel.maxToneEndR(d));
        state.pitchLow = sel.minTonePitch(d);
        state.pitchHigh = sel.maxTonePitch(d);
    }
    state.marks = lanegesture::marksWithin(snaps, state.from, state.to);
    if (mode == 6) {
        if (sel.isTones()) {
            state.highlights.append(sel.minToneBeginR(d));
            state.highlights.append(sel.maxToneEndR(d));
        }
    } else if (anchor.isValid(d)) {
        const RecogTone& t = anchor.tone(d);
        // Kinds 0 and 1 highlight both boundaries, 2 only the begin, 3 to 5 only the end.
        if (mode <= 2)
            state.highlights.append(t.rhythmBegin);
        if (mode != 2)
            state.highlights.append(t.rhythmEnd);
    }
    view->setRhythmTScaleState(state);
}

void ToneTracking::playFeedback()
{
    if (!feedback || !doc)
        return;
    SoundManager* sound = toneTrackingSound();
    // The earlier feedback is stopped first, so that old and new pitches do not sound together.
    if (sound)
        sound->tonesOff();
    const RecogDoc& d = *doc;
    const QVector<ScoreSoundSound>& sounds = d.voiceTable().voiceSounds();
    feedbackTones.clear();
    // After an insertion the anchor's whole chord sounds, that is all tones of its voice with the
    // same quantised begin.
    if (mode == 4 || mode == 5) {
        if (anchor.isValid(d)) {
            const CFraction at = anchor.tone(d).quantBegin;
            for (const RecogTone& t : d.result().tones.value(anchor.voice)) {
                if (t.quantBegin == at)
                    feedbackTones.append(FeedbackTone(t.pitch, t.velocity, sounds.value(anchor.voice)));
            }
        }
    } else if (sel.isTones()) {
        for (const RecogSelTone& ref : sel.selTones) {
            if (ref.voice < 0 || ref.voice >= origTones.size() || ref.index < 0
                || ref.index >= origTones[ref.voice].size())
                continue;
            const RecogTone& t = origTones[ref.voice][ref.index];
            // The pitch is taken from the recorded tone plus the offset, so the result does not
            // depend on whether the document already holds the new pitch.
            feedbackTones.append(FeedbackTone(t.pitch + pitchDelta, t.velocity, sounds.value(ref.voice)));
        }
    }
    if (sound)
        sound->playFeedbackTones(feedbackTones, d.stdPitch(), true, true, false);
}

// ---------------------------------------------------------------- view steps

void ToneTracking::apply(bool playFeedbackNow)
{
    if (!op || !doc || !view || !doc->editor())
        return;
    RecogDoc& d = *doc;
    const BeatTable& beats = d.beatTable();
    const bool flag = view->toneEditSettings().syncQuant;
    const bool endsOnly = mode == 3 || mode == 4 || mode == 5;
    // In continuous mode a plain move leaves the rhythm positions alone; copies, drags after an
    // insertion and synchronised quantisation shift them too.
    const bool byRhythm = rhythmic || copy || mode == 4 || mode == 5 || flag;
    const CFraction zero(0, 1);
    const int samples = d.sampleCount();
    QVector<QVector<RecogTone>> lists = origTones;
    const auto movedSample = [&](int sample) {
        // The offset is added on the rhythm axis and converted back, so a tone moved into a slower
        // passage becomes longer in samples.
        const double r = std::max(0.0, beats.timeToRhythmT(d.sampleToTime(sample))) + timeDelta;
        return d.timeToSample(beats.rhythmTToTime(r));
    };
    for (const RecogSelTone& ref : sel.selTones) {
        if (ref.voice < 0 || ref.voice >= lists.size() || ref.index < 0 || ref.index >= lists[ref.voice].size())
            continue;
        RecogTone& t = lists[ref.voice][ref.index];
        if (byRhythm) {
            if (!endsOnly)
                t.rhythmBegin += delta;
            if (mode != 2)
                t.rhythmEnd += delta;
        }
        if (!rhythmic && timeDelta != 0.0) {
            if (!endsOnly)
                t.beginSample = movedSample(t.beginSample);
            if (mode != 2)
                t.endSample = movedSample(t.endSample);
            // Keeps the begin inside the recording and the end at least one sample after it. The
            // begin comes first because the end is limited by it.
            t.beginSample = std::min(std::max(t.beginSample, 0), std::max(0, samples - 1));
            t.endSample = std::min(std::max(t.endSample, t.beginSample + 1), std::max(t.beginSample + 1, samples));
        }
        if (rhythmic && delta != zero && (copy || mode == 4 || mode == 5 || flag))
            t.updateSamples(beats);
        t.pitch += pitchDelta;
        // Whole octaves keep the note name and so the alteration. Other distances take the fixed
        // alteration from begin, or have it worked out anew when that is 0.
        if (pitchDelta % 12 != 0) {
            if (alteration != 0)
                t.alter = alteration;
            else
                t.calcAlter(d.stdPitch(), &d.toneAreaData(), &d.onsetValues(), d.result(), d.recogMethod());
        }
    }
    // A copy is made only once an offset exists; otherwise the duplicate would lie exactly on its
    // original.
    if (copy && (timeDelta != 0.0 || delta != zero || pitchDelta != 0)) {
        for (const RecogSelTone& ref : sel.selTones) {
            if (ref.voice < 0 || ref.voice >= origTones.size() || ref.index < 0
                || ref.index >= origTones[ref.voice].size())
                continue;
            // The moved tone keeps its list place and the unmoved original goes to the end, so the
            // indexes in sel stay valid.
            lists[ref.voice].append(origTones[ref.voice][ref.index]);
        }
    }
    RecogSel s = sel;
    // The cursor position moves along only where rhythm positions do, and it stays within the
    // score.
    if (rhythmic || copy || flag) {
        const CFraction end = d.voiceChords().scoreEnd;
        s.position = std::min(std::max(s.position + delta, zero), std::max(zero, end));
    }
    const bool changed = op->setNew(lists, &s);
    d.editor()->updateOp(changed, &s);
    bool adapt = false;
    unsigned flags = 127;
    toneTrackingSelFlags(mode, adapt, flags);
    // Follows updateOp, so the view shows the selection against the tones already handed to the
    // editor.
    view->setSelection(s, adapt, flags);
    if (changed)
        moved = true;
    updateCursor();
    updateRhythmScale();
    showStatus();
    // Sounds only on a change of pitch; a shift in time alone stays silent.
    if (playFeedbackNow)
        playFeedback();
}

QString ToneTracking::statusText() const
{
    QString text;
    if (mode != 2 && mode != 3) {
        // The sign is set apart from the absolute value, so an unchanged pitch reads +0. Kinds 2
        // and 3 cannot change the pitch and show the time only.
        text = QCoreApplication::translate("ToneTracking", "Tonhöhe: %1%2")
                   .arg(pitchDelta >= 0 ? QStringLiteral("+") : QStringLiteral("-"))
                   .arg(std::abs(pitchDelta));
    }
    if (!text.isEmpty())
        text += QStringLiteral(".  ");
    const CFraction zero(0, 1);
    text += QCoreApplication::translate("ToneTracking", "Zeit: %1%2")
                .arg(delta >= zero ? QStringLiteral("+") : QStringLiteral("-"))
                .arg(delta.abs().toString(true));
    return text;
}

void ToneTracking::showStatus()
{
    if (Gui* gui = Gui::instance())
        gui->showInfo(statusText());
}

void ToneTracking::updateCursor()
{
    if (!m_cursorPushed)
        return;
    // changeOverrideCursor replaces the cursor begin has set instead of stacking another, so a
    // single restore is enough. The shape for kinds 0 and 1 depends on copy, which can change
    // during the drag.
    if (mode == 0 || mode == 1)
        QApplication::changeOverrideCursor(lanegesture::icons()->cursorToneTracking(copy));
    else if (mode == 6)
        QApplication::changeOverrideCursor(QCursor(Qt::SizeAllCursor));
    else
        QApplication::changeOverrideCursor(QCursor(Qt::SizeHorCursor));
}
