// The edit commands of the edit manager: each runs one edit of the current
// transcription document and gives the resulting selection back to the view.
#include "managers/EditManager.h"

#include "app/Kernel.h"
#include "document/RecogDoc.h"
#include "edit/Clipboard.h"
#include "edit/RecogEditor.h"
#include "edit/RecogEdits.h"
#include "edit/RecogSel.h"
#include "dialogs/OpProtocolDlg.h"
#include "panels/HarmonyPropsWidget.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "tools/GuiTools.h"
#include "views/ObjManagerInst.h"
#include "views/RecogView.h"

#include <QAction>

namespace {
// Gives null while there is no kernel, so callers test the pointer before they use it.
Clipboard* editManagerClipboard()
{
    Kernel* kernel = Kernel::instance();
    return kernel ? kernel->clipboard() : nullptr;
}

QWidget* editManagerMainWindow()
{
    Gui* gui = Gui::instance();
    return gui ? gui->mainWindow() : nullptr;
}
} // namespace

// The slots ask this first and then use the view and document pointers without further tests, so a
// new slot has to begin with the same call.
bool EditManager::editBlocked() const
{
    // The enabling rules guarantee a view and its document; the check keeps
    // a direct call without them harmless.
    return ObjManagerInst::isTracking() || !m_currRecogView || !m_currRecogDoc;
}

// Called after an edit with the same RecogSel the edit was given, because the selection has to fit
// the document as changed.
void EditManager::setViewSelection(const RecogSel& sel, bool adapt, unsigned flags)
{
    if (m_currRecogView)
        m_currRecogView->setSelection(sel, adapt, flags);
}

void EditManager::on_undo()
{
    if (editBlocked())
        return;
    // Held in a local so that the undo step and the restored selection refer to the same document,
    // even if the member changes in between.
    RecogDoc* doc = m_currRecogDoc;
    RecogSel sel;
    // Undo is a move of the editor's index, for example from 5 to 4. The selection starts out
    // default constructed and is passed by address to be filled.
    doc->editor()->setIndex(doc->editor()->index() - 1, &sel);
    RecogView::restoreSelection(doc, sel);
}

void EditManager::on_redo()
{
    if (editBlocked())
        return;
    RecogDoc* doc = m_currRecogDoc;
    RecogSel sel;
    doc->editor()->setIndex(doc->editor()->index() + 1, &sel);
    RecogView::restoreSelection(doc, sel);
}

void EditManager::on_opProtocol()
{
    if (editBlocked())
        return;
    // The dialog is modal: exec returns when the user closes it, so an object on the stack lives
    // long enough.
    OpProtocolDlg dialog(m_currRecogDoc, editManagerMainWindow());
    dialog.exec();
}

void EditManager::on_beatMarkerBar()
{
    if (editBlocked())
        return;
    RecogSel sel = m_currRecogView->selection();
    // The marker type is a plain number: 0 here, 1 in on_beatMarkerBeat.
    m_currRecogDoc->edits()->setBeatMarkerType(sel, 0);
    setViewSelection(sel, true, RecogView::SelDefault);
}

void EditManager::on_beatMarkerBeat()
{
    if (editBlocked())
        return;
    RecogSel sel = m_currRecogView->selection();
    m_currRecogDoc->edits()->setBeatMarkerType(sel, 1);
    setViewSelection(sel, true, RecogView::SelDefault);
}

void EditManager::on_toneVoice()
{
    if (editBlocked())
        return;
    // The voice number is the position of the triggering action in m_voiceActions. A call that
    // does not come from one of these actions yields -1 and changes nothing.
    const int voice = m_voiceActions.indexOf(qobject_cast<QAction*>(sender()));
    if (voice < 0)
        return;
    RecogSel sel = m_currRecogView->selection();
    m_currRecogDoc->edits()->moveTonesToVoice(sel, voice);
    setViewSelection(sel, true, RecogView::SelDefault);
}

void EditManager::on_toneUp()
{
    if (editBlocked())
        return;
    RecogSel sel = m_currRecogView->selection();
    // The amount counts semitones, negative for downwards; the text names the step.
    m_currRecogDoc->edits()->transposeTones(sel, 1, tr("Halbton nach oben"));
    setViewSelection(sel, true, RecogView::SelDefault);
}

void EditManager::on_toneDown()
{
    if (editBlocked())
        return;
    RecogSel sel = m_currRecogView->selection();
    m_currRecogDoc->edits()->transposeTones(sel, -1, tr("Halbton nach unten"));
    setViewSelection(sel, true, RecogView::SelDefault);
}

void EditManager::on_toneOctUp()
{
    if (editBlocked())
        return;
    RecogSel sel = m_currRecogView->selection();
    // An octave is twelve semitones, so the same edit serves with 12 and, in on_toneOctDown, with
    // -12.
    m_currRecogDoc->edits()->transposeTones(sel, 12, tr("Oktave nach oben"));
    setViewSelection(sel, true, RecogView::SelDefault);
}

void EditManager::on_toneOctDown()
{
    if (editBlocked())
        return;
    RecogSel sel = m_currRecogView->selection();
    m_currRecogDoc->edits()->transposeTones(sel, -12, tr("Oktave nach unten"));
    setViewSelection(sel, true, RecogView::SelDefault);
}

void EditManager::on_toneAlterM1()
{
    if (editBlocked())
        return;
    RecogSel sel = m_currRecogView->selection();
    m_currRecogDoc->edits()->setToneAlter(sel, -1);
    setViewSelection(sel, true, RecogView::SelDefault);
    // Comes after the selection is set, so that the action states are worked out with the new
    // selection in place.
    updateActions();
}

void EditManager::on_toneAlter1()
{
    if (editBlocked())
        return;
    RecogSel sel = m_currRecogView->selection();
    m_currRecogDoc->edits()->setToneAlter(sel, 1);
    setViewSelection(sel, true, RecogView::SelDefault);
    updateActions();
}

void EditManager::on_toneDur()
{
    if (editBlocked())
        return;
    // One slot serves all duration buttons. It relies on the actions from ActToneDur1 to
    // ActToneDur32 lying next to each other, ordered from the whole note downwards.
    const int i = m_actions.indexOf(qobject_cast<QAction*>(sender()));
    if (i < ActToneDur1 || i > ActToneDur32)
        return;
    // Each further action halves the value: the first gives 1, the fourth 1 << 3 = 8, which is an
    // eighth.
    const int b = 1 << (i - ActToneDur1);
    RecogSel sel = m_currRecogView->selection();
    const bool moveSamples = m_currRecogView->toneEditSettings().syncQuant;
    RecogEdits* edits = m_currRecogDoc->edits();
    // With a base of 1/4 and the eighth button the scale is (1/8) / (1/4) = 1/2, so a triplet tone
    // of 1/6 becomes 1/12. The test of the base also keeps the division away from zero.
    if (m_selToneFactor == CFraction(2, 3) && m_selToneBase > CFraction(0, 1)) {
        // Triplets stay triplets; only their base value changes.
        edits->scaleToneDurations(sel, CFraction(1, b) / m_selToneBase, true, moveSamples,
                                  tr("Triolische Tondauer umsetzen"));
    } else {
        // A dotted selection keeps its dot: the eighth button gives 1/8 times 3/2, which is 3/16.
        // Without a common factor, or with factor 1, the plain value is enough.
        QString expression = QStringLiteral("1/%1").arg(b);
        if (m_selToneFactor > CFraction(0, 1) && m_selToneFactor != CFraction(1, 1))
            expression += QStringLiteral(" * (%1)").arg(m_selToneFactor.toString(false));
        edits->setToneDurationExpr(sel, expression, moveSamples);
    }
    setViewSelection(sel, true, RecogView::SelDefault);
    updateActions();
}

// Does not ask editBlocked itself; callers must have done so, as view and document are used
// directly.
void EditManager::scaleDurations(CFraction factor, bool fromRunStart, const QString& text)
{
    RecogSel sel = m_currRecogView->selection();
    m_currRecogDoc->edits()->scaleToneDurations(sel, factor, fromRunStart,
                                                m_currRecogView->toneEditSettings().syncQuant, text);
    setViewSelection(sel, true, RecogView::SelDefault);
}

void EditManager::on_toneDot(bool bChecked)
{
    // Without a common factor of the selected tones there is nothing to
    // scale from.
    if (editBlocked() || !(m_selToneFactor > CFraction(0, 1)))
        return;
    // The wanted factor is divided by the present one. Removing a dot scales by 1 / (3/2) = 2/3,
    // so 3/8 becomes 1/4; dotting a triplet scales by (3/2) / (2/3) = 9/4, so 1/6 becomes 3/8.
    const CFraction q = bChecked ? CFraction(3, 2) : CFraction(1, 1);
    scaleDurations(q / m_selToneFactor, m_selToneFactor == CFraction(2, 3), tr("Punktiert"));
}

void EditManager::on_toneTriplet(bool bChecked)
{
    if (editBlocked() || !(m_selToneFactor > CFraction(0, 1)))
        return;
    // Switching on turns a plain 1/4 into 1/6; switching off scales by 3/2 and leads back to 1/4.
    const CFraction q = bChecked ? CFraction(2, 3) : CFraction(1, 1);
    scaleDurations(q / m_selToneFactor, true, tr("Triolisch"));
}

void EditManager::on_toneMakeHalf()
{
    if (editBlocked())
        return;
    // Halving needs no common factor, so a mixed selection is accepted too. The factor just
    // decides whether triplet handling is asked for, as in on_toneDot.
    scaleDurations(CFraction(1, 2), m_selToneFactor == CFraction(2, 3), tr("Tondauer halbieren"));
}

void EditManager::on_toneMakeDouble()
{
    if (editBlocked())
        return;
    scaleDurations(CFraction(2, 1), m_selToneFactor == CFraction(2, 3), tr("Tondauer verdoppeln"));
}

void EditManager::on_toneJoin()
{
    if (editBlocked())
        return;
    RecogSel sel = m_currRecogView->selection();
    m_currRecogDoc->edits()->joinTones(sel);
    setViewSelection(sel, true, RecogView::SelDefault);
}

void EditManager::on_toneQuant()
{
    if (editBlocked())
        return;
    RecogSel sel = m_currRecogView->selection();
    m_currRecogDoc->edits()->quantTones(sel);
    setViewSelection(sel, true, RecogView::SelDefault);
}

void EditManager::on_harmonyRecog()
{
    if (editBlocked())
        return;
    RecogSel sel = m_currRecogView->selection();
    m_currRecogDoc->edits()->recogSelHarmonies(sel);
    setViewSelection(sel, true, RecogView::SelDefault);
}

void EditManager::on_harmonyPlay()
{
    if (editBlocked())
        return;
    if (m_harmonyPropsWidget)
        m_harmonyPropsWidget->play();
}

// Serves both delete keys in spite of its name: the direction matters only for the tone at the
// cursor. Callers must have asked editBlocked.
void EditManager::deleteForward(bool backward)
{
    RecogSel sel = m_currRecogView->selection();
    RecogEdits* edits = m_currRecogDoc->edits();
    // The mode picks how the selection is shown afterwards: 0 without adapting it (beat markers),
    // 1 the usual way, 2 also when the selection has not changed (tone at the cursor). It stays 1
    // when nothing could be deleted.
    int mode = 1;
    if (sel.isBeats()) {
        edits->deleteBeatMarkers(sel);
        mode = 0;
    } else if (edits->canEditTones(sel)) {
        edits->deleteTones(sel, QString());
    } else if (edits->canEditHarmonies(sel)) {
        edits->deleteHarmonies(sel, QString());
    } else if (edits->canDeleteToneAtCursor(sel, backward)) {
        edits->deleteToneAtCursor(sel, backward);
        mode = 2;
    }
    setViewSelection(sel, mode != 0, mode == 2 ? RecogView::SelDefault | RecogView::SelEvenUnchanged
                                               : RecogView::SelDefault);
}

void EditManager::on_delete()
{
    if (editBlocked())
        return;
    deleteForward(false);
}

void EditManager::on_backspace()
{
    if (editBlocked())
        return;
    deleteForward(true);
}

void EditManager::on_cut()
{
    if (editBlocked())
        return;
    Clipboard* clipboard = editManagerClipboard();
    RecogSel sel = m_currRecogView->selection();
    RecogDoc* doc = m_currRecogDoc;
    // Copying has to come before deleting, since the clipboard reads the tones from the document
    // through the same selection.
    if (sel.isTones()) {
        if (clipboard)
            clipboard->copyTones(*doc, sel);
        doc->edits()->deleteTones(sel, tr("Töne ausschneiden"));
    } else if (sel.isHarmonies()) {
        if (clipboard)
            clipboard->copyHarmonies(*doc, sel);
        doc->edits()->deleteHarmonies(sel, tr("Harmonien ausschneiden"));
    } else {
        return;
    }
    setViewSelection(sel, true, RecogView::SelDefault);
}

void EditManager::on_copy()
{
    if (editBlocked())
        return;
    Clipboard* clipboard = editManagerClipboard();
    // Copying leaves the document as it is, so the selection is const and not set again.
    const RecogSel sel = m_currRecogView->selection();
    if (!clipboard)
        return;
    if (sel.isTones())
        clipboard->copyTones(*m_currRecogDoc, sel);
    else if (sel.isHarmonies())
        clipboard->copyHarmonies(*m_currRecogDoc, sel);
}

void EditManager::on_paste()
{
    if (editBlocked())
        return;
    RecogSel sel = m_currRecogView->selection();
    RecogEdits* edits = m_currRecogDoc->edits();
    // Tones are tried before harmonies; if neither can be pasted, nothing happens.
    if (edits->canPasteTones()) {
        QString error;
        // On failure the reason comes back in the error text and the view keeps its selection.
        if (edits->pasteTones(sel, error)) {
            setViewSelection(sel, true, RecogView::SelDefault);
        } else {
            // The message quotes a staff description: shown as plain text.
            QMessageBox box(QMessageBox::Critical, tr("Einfügen"), error, QMessageBox::Ok, editManagerMainWindow());
            box.setTextFormat(Qt::PlainText);
            box.exec();
        }
    } else if (edits->canPasteHarmonies()) {
        edits->pasteHarmonies(sel);
        setViewSelection(sel, true, RecogView::SelDefault);
    }
}

void EditManager::on_selectAll()
{
    if (editBlocked())
        return;
    m_currRecogView->selectAll();
}
