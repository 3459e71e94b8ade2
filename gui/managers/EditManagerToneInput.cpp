// Keyboard tone entry of the edit manager: the letters of the input scale
// enter, stack or remove tones at the tone cursor of the current
// transcription view, one undo step each.
#include "managers/EditManager.h"

#include "app/Kernel.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpTonesDrag.h"
#include "edit/RecogSel.h"
#include "music/CMusicKey.h"
#include "managers/ShiftKeyTracker.h"
#include "music/PitchSpelling.h"
#include "sound/SoundManager.h"
#include "views/ObjManagerInst.h"
#include "views/RecogView.h"

#include <QKeyEvent>

namespace {
// The selection flags with which an entered tone is shown: tones, cursor,
// beats, pitches, staves, cursor staff and even an unchanged selection.
constexpr unsigned kToneInputSelFlags = 383;
} // namespace

int EditManager::toneInputKey(QKeyEvent* e) const
{
    RecogView* view = m_currRecogView;
    RecogDoc* doc = m_currRecogDoc;
    if (!view || !doc || !view->canEdit())
        return -1;
    const RecogSel sel = view->selection();
    if (!sel.isEmpty() && !sel.isTones())
        return -1;
    // A key with Ctrl, Alt or Meta is a command (Ctrl+Z with nothing to
    // undo must not type a Z); Shift only chooses the octave.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return -1;
    const int key = e->key();
    if (key < Qt::Key_A || key > Qt::Key_Z)
        return -1;
    const int k = m_config.inputScale.indexOf(QChar(key));
    if (k < 0 || k > 6)
        return -1;
    // A cursor in a voice the document does not have enters nothing.
    const int v = sel.anchorVoice;
    if (v < 0 || v >= doc->voiceTable().voiceCount() || v >= doc->result().tones.size())
        return -1;
    return k;
}

void EditManager::updateShiftFromKey(QKeyEvent* e)
{
    // The Shift keys' own events are the tracker's, which follows the two
    // keys apart and has seen this one already; any other key carries the
    // Shift state it was typed with.
    if (!e) {
        updateEditInputShiftState();
        return;
    }
    if (e->key() == Qt::Key_Shift)
        return;
    applyShift(e->modifiers().testFlag(Qt::ShiftModifier), m_shiftTracker && m_shiftTracker->isLeftShiftDown());
}

bool EditManager::handleKeyPress(QKeyEvent* e)
{
    const bool tracking = ObjManagerInst::isTracking();
    updateShiftFromKey(e);
    if (tracking || !e)
        return false;
    const int k = toneInputKey(e);
    if (k < 0)
        return false;
    doToneInput(k);
    return true;
}

bool EditManager::handleKeyRelease(QKeyEvent* e)
{
    updateShiftFromKey(e);
    return false;
}

void EditManager::doToneInput(int k)
{
    RecogView* view = m_currRecogView;
    RecogDoc* doc = m_currRecogDoc;
    // The undo stack takes no edit of the finished result while a
    // finishing run is busy.
    if (!view || !doc || k < 0 || k > 6 || !doc->editor() || doc->editor()->isFinishing())
        return;
    const RecogSel sel = view->selection();
    const int v = sel.anchorVoice;
    const QVector<QVector<RecogTone>>& tones = doc->result().tones;
    const VoiceTable& voices = doc->voiceTable();
    if (v < 0 || v >= voices.voiceCount() || v >= tones.size())
        return;

    // Where and how long: the cursor, or the earliest selected tone; a tone
    // beginning there (not one of those replaced) lends its length.
    CFraction m = sel.position;
    if (sel.isTones())
        m = sel.minToneBeginQ(*doc);
    CFraction r = m_inputState.duration();
    bool stacked = false;
    const QVector<RecogTone>& voiceTones = tones[v];
    for (int i = 0; i < voiceTones.size(); ++i) {
        if (voiceTones[i].quantBegin == m && !sel.containsTone(*doc, v, i)) {
            r = voiceTones[i].quantEnd - m;
            stacked = true;
            break;
        }
    }
    if (doc->voiceChords().scoreEnd < m + r)
        return;

    // The pitch: the letter's step in the clef's octave and the chosen
    // octaves, altered by the key signature and the input alteration.
    const std::array<int, 7> keySig = CMusicKey::alterations(doc->result().key.fifths);
    int staff = 0;
    int inStaff = 0;
    voices.staffOfVoice(v, staff, inStaff);
    const Clef clef = voices.staffClefs().value(staff);
    const int clefOctave = (clef.MidiBase() - 60) / 12;
    const int step = k + 60 + 7 * (clefOctave + m_inputState.shiftOctave + m_inputState.octave);
    const int pitch = naturalPitchOfStep(step) + keySig[size_t(k)] + m_inputState.alteration;
    if (pitch < doc->minPitch() || pitch > doc->maxPitch())
        return;

    RecogTone tone;
    tone.pitch = pitch;
    tone.alter = m_inputState.alteration < 0 ? -1 : 1;
    tone.rhythmBegin = m;
    tone.rhythmEnd = m + r;
    tone.updateSamples(doc->beatTable());

    // The selected tones go (from the last, so that the indices still to be
    // removed stay valid); a tone of the same pitch at m is toggled off.
    QVector<QVector<RecogTone>> lists = tones;
    if (sel.isTones()) {
        for (int i = sel.selTones.size() - 1; i >= 0; --i) {
            const RecogSelTone& t = sel.selTones[i];
            if (t.voice >= 0 && t.voice < lists.size() && t.index >= 0 && t.index < lists[t.voice].size())
                lists[t.voice].remove(t.index);
        }
    }
    bool found = false;
    QVector<RecogTone>& target = lists[v];
    // One copy of the voice's list, with room for the new tone.
    target.reserve(target.size() + 1);
    for (int i = 0; i < target.size(); ++i) {
        if (target[i].quantBegin == m && target[i].pitch == pitch) {
            target.remove(i);
            found = true;
            break;
        }
    }
    if (!found)
        target.append(tone);

    RecogSel after = sel;
    after.clear();
    after.position = found || stacked ? m : m + r;
    auto* op = new RecogOpTonesDrag(doc, sel);
    const bool changed = op->setNew(lists, &after);
    // The step holds the new lists alone from here on.
    lists = QVector<QVector<RecogTone>>();
    doc->editor()->execOp(op, found ? tr("Ton löschen") : tr("Ton eingeben"), changed, &after);
    view->setSelection(after, true, kToneInputSelFlags);

    m_inputState.dotted = false;
    m_inputState.alteration = 0;
    updateActions();
    updateWidgets(0);
    emit si_inputStateChanged(m_inputState);

    // The chord now at m in the voice.
    m_toneInputFeedback.clear();
    const ScoreSoundSound sound = voices.voiceSounds().value(v);
    for (const RecogTone& t : doc->result().tones.value(v)) {
        if (t.quantBegin == m)
            m_toneInputFeedback.append(FeedbackTone(t.pitch, t.velocity, sound));
    }
    Kernel* kernel = Kernel::instance();
    SoundManager* soundManager = kernel ? kernel->soundManager() : nullptr;
    if (soundManager && soundManager->config().feedbackKeyboardIns)
        soundManager->playFeedbackTones(m_toneInputFeedback, doc->stdPitch(), true, true, true);
}
