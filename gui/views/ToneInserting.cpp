/*
 * Runs a mouse insert as one open edit step that is rewritten on each change. begin saves the
 * original tones and opens the step, updateFromCursor works out the tentative tone, and apply
 * writes the originals plus that tone into the step, the selection, the rhythm scale and the
 * status line. commit files the step, while cancel and the destructor put the originals back
 * first. All three finish through end, which releases the cursor hold.
 */
#include "views/ToneInserting.h"

#include "app/Kernel.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpTonesDrag.h"
#include "edit/RecogSel.h"
#include "edit/RhythmTScaleState.h"
#include "managers/IconManager.h"
#include "notes/NoteLib.h"
#include "recog/BeatTable.h"
#include "shell/Gui.h"
#include "sound/FeedbackTone.h"
#include "sound/SoundManager.h"
#include "score/ScoreWidget.h"
#include "view/ZoreduvView.h"
#include "views/LaneGesture.h"
#include "views/RecogView.h"

#include <QCoreApplication>
#include <QCursor>
#include <QWidget>

#include <cmath>

namespace {

SoundManager* toneInsertingSound()
{
    Kernel* kernel = Kernel::instance();
    return kernel ? kernel->soundManager() : nullptr;
}

QCursor toneInsertingCursor()
{
    return lanegesture::icons()->cursorToneInserting();
}

} // namespace

ToneInserting::~ToneInserting()
{
    // The step is touched only while it is still the editor's current one; op is a plain pointer
    // and says nothing about whether the step is still open.
    if (m_running && op && doc && doc->editor() && doc->editor()->currentOp() == op) {
        // Back to the tones of the start; the unchanged step is dropped.
        const bool changed = op->setNew(origTones);
        doc->editor()->updateOp(changed, nullptr);
        doc->editor()->commitOp(QStringLiteral("-"));
    }
    op = nullptr;
    end();
}

void ToneInserting::begin(RecogView* v, int insertMode, QWidget* hostWidget)
{
    // A second begin during a running insert is ignored, since it would replace origTones with
    // lists that already hold the tentative tone.
    if (!v || !v->recogDoc() || m_running)
        return;
    RecogDoc* d = v->recogDoc();
    SoundManager* sound = toneInsertingSound();
    const SoundManagConfig config = sound ? sound->config() : SoundManagConfig();
    const RecogSel sel = v->selection();
    doc = d;
    view = v;
    mode = insertMode;
    host = hostWidget;
    feedback = config.feedbackMouseIns;
    savedTrackVisible = v->isToneCursorTrackVisible();
    origTones = d->result().tones;
    valid = false;
    voice = -1;
    tone = RecogTone();
    snaps = v->snapPositions(CFraction(0, 1), d->voiceChords().scoreEnd, 1);
    xOffset = INT_MIN;
    voiceHint = sel.anchorVoice;

    op = new RecogOpTonesDrag(d, sel);
    d->editor()->beginOp(op);
    // Must be set before the first update, because updateFromCursor and apply return at once when
    // no insert is running.
    m_running = true;
    m_hold.take(v, host, toneInsertingCursor());
    // The first state: applied even when no tone fits here, so that the
    // status line asks for the click.
    updateFromCursor();
    // With no tone at the start, updateFromCursor sees no change from the initial invalid state
    // and returns without applying, so it is done here.
    if (!valid)
        apply(false);
}

void ToneInserting::updateFromCursor()
{
    if (!m_running || !doc || !view || !host)
        return;
    const RecogDoc& d = *doc;
    const EditInputState input = lanegesture::currentInput();
    const RecogSel sel = view->selection();
    int v = -1;
    int pitch = INT_MIN;
    QPoint p = host->mapFromGlobal(QCursor::pos());
    CFraction rt(0, 1);
    if (mode == 0) {
        v = sel.anchorVoice;
        // Rounds to the nearest pitch row, so 59.6 becomes 60; floor keeps this right below zero
        // too.
        pitch = int(std::floor(view->yToPitch(p.y()) + 0.5));
        rt = view->snappedRhythmT(view->pixToTime(p.x(), true), 1);
    } else {
        // The score preview answers for its score view's viewport; the
        // pitch range is its check.
        auto* score = qobject_cast<ScoreWidget*>(host.data());
        QWidget* viewport = score ? score->scoreView()->viewport() : nullptr;
        if (!viewport || !score->toneInsertPosAt(viewport->mapFrom(host, p), voiceHint, v, rt, pitch)) {
            v = -1;
            pitch = INT_MIN;
        }
    }
    const CFraction dur = input.duration();
    // A voice outside the voice table takes no tone.
    const bool voiceKnown = v >= 0 && v < d.voiceTable().voiceCount() && v < origTones.size();
    // A tone may end exactly at the end of the score but not beyond it.
    bool ok = voiceKnown && rt + dur <= d.voiceChords().scoreEnd && pitch >= d.minPitch() && pitch <= d.maxPitch();
    if (ok) {
        // Refuses a second tone of the same pitch and start in the voice. The search uses
        // origTones, which lacks the tentative tone, so that tone does not block itself.
        for (const RecogTone& t : origTones.at(v)) {
            if (t.rhythmBegin == rt && t.pitch == pitch) {
                ok = false;
                break;
            }
        }
    }
    RecogTone t;
    if (ok) {
        t.pitch = pitch;
        t.rhythmBegin = rt;
        t.rhythmEnd = rt + dur;
        t.updateSamples(d.beatTable());
        // Over the score an alteration of 0 counts as 1. Over the carpet 0 leaves the choice to
        // calcAlter.
        if (mode == 1)
            t.alter = input.alteration < 0 ? -1 : 1;
        else if (input.alteration != 0)
            t.alter = input.alteration;
        else
            t.calcAlter(d.stdPitch(), &doc->toneAreaData(), &doc->onsetValues(), d.result(), d.recogMethod());
    }
    // Nothing to write if there is still no tone, or still the same tone in the same voice.
    if (ok == valid && (!ok || (v == voice && t == tone)))
        return;
    // Moving along the time axis alone stays silent; a new pitch, voice or validity sounds.
    const bool sound = ok != valid || v != voice || t.pitch != tone.pitch;
    valid = ok;
    voice = ok ? v : -1;
    tone = t;
    apply(sound);
}

void ToneInserting::apply(bool playFeedbackNow)
{
    if (!m_running || !op || !doc || !view)
        return;
    // Starting from the originals each time makes the new tentative tone replace the previous one
    // instead of adding to it.
    QVector<QVector<RecogTone>> lists = origTones;
    RecogSel sel = view->selection();
    sel.clear();
    if (valid) {
        lists[voice].append(tone);
        // The tone was just appended, so its index is the last: a voice with 5 tones selects index
        // 5.
        sel.setTones({ RecogSelTone(voice, lists[voice].size() - 1) });
        sel.anchorVoice = voice;
        sel.position = tone.rhythmBegin;
    }
    const bool changed = op->setNew(lists, &sel);
    doc->editor()->updateOp(changed, &sel);
    view->setSelection(sel, true, mode == 0 ? 160 : 144);
    updateRhythmTScale();
    if (Gui* gui = Gui::instance())
        gui->showInfo(statusText());
    if (playFeedbackNow)
        playFeedback();
}

QString ToneInserting::statusText() const
{
    QString text;
    if (valid) {
        text = QCoreApplication::translate("ToneInserting", "Tonhöhe: %1 (%2)")
                   .arg(VezEdaviv::NoteLib::noteName(tone.pitch, 2))
                   .arg(tone.pitch)
            + QStringLiteral(".  ");
    }
    return text + QCoreApplication::translate("ToneInserting", "Klicken, um Ton einzufügen");
}

void ToneInserting::updateRhythmTScale()
{
    if (!view || !doc)
        return;
    // Without a valid tone the default state is passed on, which replaces the marks of the
    // previous one.
    RhythmTScaleState state;
    if (valid) {
        const BeatTable& beats = doc->beatTable();
        state.onTones = true;
        // The range is widened to whole bars around the tone, and the snap marks are limited to
        // it.
        state.from = beats.floorToBar(tone.rhythmBegin);
        state.to = beats.ceilToBar(tone.rhythmEnd);
        state.pitchLow = state.pitchHigh = tone.pitch;
        state.marks = lanegesture::marksWithin(snaps, state.from, state.to);
        state.highlights = { tone.rhythmBegin, tone.rhythmEnd };
    }
    view->setRhythmTScaleState(state);
}

void ToneInserting::playFeedback()
{
    if (!feedback || !doc)
        return;
    // Counts requests made with feedback on, even if there is no sound manager or no valid tone.
    ++feedbackCount;
    SoundManager* sound = toneInsertingSound();
    if (!sound)
        return;
    // Silences the previous tone first. Without a valid tone the list stays empty, so leaving the
    // allowed area ends the sound.
    sound->tonesOff();
    QList<FeedbackTone> list;
    if (valid)
        list.append(FeedbackTone(tone.pitch, tone.velocity, doc->voiceTable().voiceSounds().value(voice)));
    sound->playFeedbackTones(list, doc->stdPitch(), true, true, false);
}

bool ToneInserting::commit()
{
    // Returning false leaves the step open and the insert running.
    if (!m_running || !valid)
        return false;
    if (doc && doc->editor() && doc->editor()->currentOp() == op)
        doc->editor()->commitOp(QCoreApplication::translate("ToneInserting", "Ton eingeben"));
    op = nullptr;
    end();
    if (view)
        view->setRhythmTScaleState(RhythmTScaleState());
    if (feedback) {
        if (SoundManager* sound = toneInsertingSound())
            sound->tonesOff();
    }
    return true;
}

void ToneInserting::cancel()
{
    if (!m_running)
        return;
    // Invalidated first, so that apply writes the originals back and the closed step carries no
    // tone. apply needs m_running, hence end comes last.
    valid = false;
    voice = -1;
    apply(true);
    if (doc && doc->editor() && doc->editor()->currentOp() == op)
        doc->editor()->commitOp(QStringLiteral("-"));
    op = nullptr;
    end();
}

void ToneInserting::end()
{
    // release is told whether an insert was running, so m_running may be cleared only afterwards.
    m_hold.release(view, host, m_running, savedTrackVisible);
    m_running = false;
}
