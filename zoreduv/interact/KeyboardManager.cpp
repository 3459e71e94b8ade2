/*
 * Turns key presses and releases in the score view into edits, selection changes and settings for
 * the next note. A press runs through a chain of filters (running drags, PDF scrolling, lyrics, an
 * open editor, held letters), then goes to specialKey by key code and to characterKey by
 * character. Bits of the view's keyboardFlags and interactionFlags switch most of the actions on
 * or off. Most edits work on a copy of m_selection, ask the document whether the step is possible,
 * and pass the resulting copy to the view. Octave, alteration, duration and dots sit in the input
 * state of the LibraryContext, so one key sets them and a later note letter uses them.
 */
#include "interact/KeyboardManager.h"

#include "interact/DrawObjManager.h"

#include "interact/MouseInputManager.h"
#include "interact/StaveTrackManager.h"

#include "base/Clef.h"
#include "base/Key.h"
#include "base/LibraryContext.h"
#include "base/ZoreduvPropsGeneral.h"
#include "base/ZoreduvTools.h"
#include "layout/CStaveLayout.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditNoteObj.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/ZoreduvInputState.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include "keys/PlatformKeys.h"

#include <QCoreApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QScrollBar>

#include <climits>

KeyboardManager::KeyboardManager(ZoreduvViewImpl* view)
    : m_view(view)
{
    // The native codes differ between platforms, so they are read once here and later compared
    // with the native codes in the key events.
    const PlatformKeys keys = PlatformKeys::current();
    m_leftShiftScanCode = keys.leftShiftScanCode();
    m_rightShiftScanCode = keys.rightShiftScanCode();
    m_plusVirtualKey = keys.plusVirtualKey();
    m_minusVirtualKey = keys.minusVirtualKey();
    m_selection.SetNull();
    m_passive.SetNull();
}

KeyboardManager::~KeyboardManager()
{
    // The items belong to the scene; they only forget this manager.
    showCursor(false);
    deleteFrameItems();
    deleteMarkers();
}

void KeyboardManager::attach(Score* score)
{
    m_score = score;
}

// ---- keys and note input

namespace {

// Null while there is no LibraryContext. durationKey and noteLetter use the result unchecked
// because characterKey, which calls them, has already returned on null.
ZoreduvInputState* inputState()
{
    LibraryContext* impl = LibraryContext::instance();
    return impl ? &impl->input() : nullptr;
}

// Keyboard flag bits (the view's keyboardFlags).
enum KeyboardFlagBit {
    // These are bit positions, not masks: keyboardFlag shifts by them, so 19 tests the value
    // 524288. The interaction flags further down are masks and must not be mixed with them.
    KfAlteration = 0, KfDuration = 1, KfDotState = 2, KfOctave = 3, KfChordMode = 4, KfLyricsMode = 5,
    KfNoteLetters = 6, KfRest = 7, KfDelete = 8, KfBackspace = 9, KfCut = 10, KfCopy = 11, KfPaste = 12,
    KfBreathSign = 13, KfRepeatChord = 14, KfRepeatChordTied = 15, KfDoubleHalf = 16, KfPlayOP = 19
};

// Interaction flag values read by the keys.
enum InteractionFlagValue { IfKeyboard = 8, IfSelection = 32, IfLyrics = 128, IfEditing = 512 };

// Duration steps a dot state adds to the chosen one.
const int kExtraStepsOfState[10] = {0, 1, 2, 1, 1, 2, 2, 3, 3, 3};
// The dot states of the four extra letters of a note-letter layout (indexes 7 to 10).
const int kDotStateOfExtraLetter[4] = {3, 5, 4, 6};

const int kPlayMs = 350;

bool keyboardFlag(const ZoreduvViewImpl* view, int bit)
{
    return (view->keyboardFlags() >> bit) & 1;
}

bool interactionFlag(const ZoreduvViewImpl* view, int value)
{
    return (view->interactionFlags() & value) != 0;
}

// Gives null for a null score, a position without a voice or an object that is not a chord, so
// callers need only one test. The type check is what makes the static_cast valid.
NChord* chordAt(Score* score, const TPos& pos)
{
    VozOvudo* voice = score ? score->VoiceAt(pos) : nullptr;
    NoteObj* obj = voice ? voice->GetNoteObj(pos.object) : nullptr;
    return obj && obj->Type() == NoteObj::TypeChord ? static_cast<NChord*>(obj) : nullptr;
}

// Either sign is enough: a percussion clef, or a stave whose layout is marked as percussion even
// if the clef is another one.
bool isPercussion(const VozOvudo* voice, const Clef& clef)
{
    if (clef.Form() == Clef::FORM_PERCUSSION)
        return true;
    const CStaveLayout* layout = voice && voice->stave ? voice->stave->Layout() : nullptr;
    return layout && layout->percussion;
}

} // namespace

QString KeyboardManager::defaultKeyboardMessage()
{
    return QCoreApplication::translate("KeyboardManager", "Taste N,X,J,V,I,O,P gedrückt halten...");
}

void KeyboardManager::focusLost()
{
    // A Shift or a letter released while another window had the keys never
    // reaches the view: nothing stays held.
    if (LibraryContext* impl = LibraryContext::instance())
        impl->setKeyboardShift(0);
    releaseHeldLetters();
}

void KeyboardManager::setViewSelection(const TSelection& sel, bool makeVisible, bool forced)
{
    m_view->view()->setSelection(sel, makeVisible, forced);
}

// The order of the filters matters: the first one that takes the key returns, and the later ones
// rely on what the earlier ones have ruled out, such as a null score or lyrics mode.
void KeyboardManager::keyPressEvent(QKeyEvent* event)
{
    ++m_keyPressCount;
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool meta = mods & Qt::MetaModifier;

    // A running drag takes Escape (it ends the drag) and nothing else.
    DrawObjManager* drawObjs = m_view->drawObjManager();
    if (drawObjs && drawObjs->isTracking()) {
        if (key == Qt::Key_Escape)
            drawObjs->cancelTracking();
        event->accept();
        return;
    }
    if (StaveTrackManager* staves = m_view->staveTrackManager()) {
        if (staves->isTracking()) {
            if (key == Qt::Key_Escape)
                staves->cancelTrack();
            event->accept();
            return;
        }
    }
    MouseInputManager* mouseInput = m_view->mouseInputManager();
    if (mouseInput && mouseInput->isDragging()) {
        if (key == Qt::Key_Escape)
            mouseInput->updateInput(1, TSelection());
        event->accept();
        return;
    }

    // A scan code of 0 means that the platform gave none. Without that test, a stored code of 0
    // would match such events and any key could pass for a Shift.
    const quint32 scan = event->nativeScanCode();
    if (scan != 0 && (scan == m_leftShiftScanCode || scan == m_rightShiftScanCode))
        m_lastShiftWasLeft = scan == m_leftShiftScanCode;
    // Keys that type text stay out of the log, so that typed lyrics and names never reach it.
    if (event->text().isEmpty() || !event->text().at(0).isPrint())
        qDebug().noquote() << QStringLiteral("keyPressEvent: nChar 0x%1").arg(key, 0, 16);

    // Gives -1 only for the left Shift with leftRightShift switched on, otherwise 1. letterDegree
    // multiplies this by 7, so the left Shift can lower a note by an octave and the right one
    // raise it.
    LibraryContext* impl = LibraryContext::instance();
    if (key == Qt::Key_Shift && impl)
        impl->setKeyboardShift(m_lastShiftWasLeft && impl->propsGeneral().leftRightShift ? -1 : 1);

    // The Shift state above is already updated here, so it stays right even while the view takes
    // no keyboard input.
    if (!interactionFlag(m_view, IfKeyboard))
        return;
    // A PDF shown without a score has nothing to edit, so its keys only scroll.
    if (m_view->pdfDocument() && !m_view->score()) {
        pdfKey(key, mods & Qt::ControlModifier);
        event->accept();
        return;
    }
    Score* score = m_view->score();
    if (!score)
        return;
    // From here on the key counts as consumed, even if nothing below reacts to it, so Qt does not
    // offer it to a parent widget.
    event->accept();
    if ((shift || meta) && mouseInput)
        mouseInput->updateInput(1, TSelection());

    // Lyrics mode ends the chain here even when the lyrics flag is off, so typed syllables can
    // never act as note letters or durations.
    if (m_selection.lyricsMode) {
        if (interactionFlag(m_view, IfLyrics))
            lyricsKeyPress(event);
        return;
    }
    // The open editor outside lyrics mode is the stave-name editor.
    if (isEditorOpen() && !staveNameEditorKeyPress(event))
        return;

    // Must run before SetKeyDown below: the isKeyDown test lets the chord sound only on the first
    // press, and it would fail if the key were already marked.
    if ((key == Qt::Key_O || key == Qt::Key_P) && keyboardFlag(m_view, KfPlayOP) && !isKeyDown(char(key))
        && !event->isAutoRepeat() && m_selection.IsEmpty() && !m_selection.lyricsMode) {
        if (NChord* chord = chordAt(score, m_selection.cursor))
            score->PlayChord(chord, kPlayMs, 0);
    }

    // The upper limit matters because the key is cut down to a char: Qt::Key_Left is 0x01000012
    // and would end up as 0x12.
    if (key >= 1 && key <= 255
        && !(mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        SetKeyDown(char(key), true);

    // A result of 1 means the key is used up, and 0 lets specialKey see it. With any other value
    // specialKey is skipped, but the character part still runs.
    const int held = heldLetterKeyPress(event);
    if (held == 1)
        return;
    // specialKey reports nothing back, so a key it has handled still goes on to characterOf below.
    if (held == 0)
        specialKey(event);
    if (!interactionFlag(m_view, IfEditing))
        return;

    // Lyrics mode was off at the check above, but Ctrl+L in specialKey can have switched it on
    // meanwhile, so it is tested again.
    const QChar c = characterOf(event);
    if (c.isNull() || m_selection.lyricsMode)
        return;
    characterKey(c, event);
}

void KeyboardManager::keyReleaseEvent(QKeyEvent* event)
{
    DrawObjManager* drawObjs = m_view->drawObjManager();
    if (drawObjs && drawObjs->isTracking())
        return;
    if (StaveTrackManager* staves = m_view->staveTrackManager()) {
        if (staves->isTracking())
            return;
    }
    if (isEditorOpen())
        editorKeyRelease(event);
    // Some platforms send release and press pairs while a key is held. Taking those releases as
    // real would end a held letter too early.
    if (event->isAutoRepeat())
        return;
    const int key = event->key();
    if (event->text().isEmpty() || !event->text().at(0).isPrint())
        qDebug().noquote() << QStringLiteral("keyReleaseEvent: nChar 0x%1").arg(key, 0, 16);
    // The modifiers describe the state after the release, so with both Shift keys down, letting go
    // of one keeps the shift in force.
    if (key == Qt::Key_Shift && !(event->modifiers() & Qt::ShiftModifier)) {
        if (LibraryContext* impl = LibraryContext::instance())
            impl->setKeyboardShift(0);
    }
    Score* score = m_view->score();
    if (!score)
        return;
    // Only letters whose press was recorded go on. A press with a modifier, or one taken by a drag
    // or by lyrics mode, was not recorded and has no held action to finish.
    if (key < Qt::Key_A || key > Qt::Key_Z || !isKeyDown(char(key)))
        return;
    const int system = m_selection.cursor.system;
    if (system < 0 || system >= score->NSystems())
        return;
    SetKeyDown(char(key), false);
    heldLetterRelease(char(key));
}

// Home and End move sideways, and with Ctrl vertically as well. No step checks the limits, because
// a QScrollBar keeps its value between minimum and maximum.
void KeyboardManager::pdfKey(int key, bool ctrl)
{
    ZoreduvView* view = m_view->view();
    QScrollBar* h = view->horizontalScrollBar();
    QScrollBar* v = view->verticalScrollBar();
    switch (key) {
    case Qt::Key_Home:
        h->setValue(h->minimum());
        if (ctrl)
            v->setValue(v->minimum());
        break;
    case Qt::Key_End:
        h->setValue(h->maximum());
        if (ctrl)
            v->setValue(v->maximum());
        break;
    case Qt::Key_Left:
        m_view->on_scrollBarPageH(-1);
        break;
    case Qt::Key_Right:
        m_view->on_scrollBarPageH(1);
        break;
    case Qt::Key_Up:
        // One step is a tenth of the visible height: 80 for a viewport 800 high.
        v->setValue(v->value() - qRound(0.1 * view->viewport()->height()));
        break;
    case Qt::Key_Down:
        v->setValue(v->value() + qRound(0.1 * view->viewport()->height()));
        break;
    case Qt::Key_PageUp:
        m_view->on_scrollBarPageV(-1);
        break;
    case Qt::Key_PageDown:
        m_view->on_scrollBarPageV(1);
        break;
    default:
        break;
    }
}

// Works in two stages: keys with a meaning of their own return from the first switch, and what is
// left counts only as a Ctrl shortcut in the second.
void KeyboardManager::specialKey(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    const bool editing = interactionFlag(m_view, IfEditing);
    ZoreduvDoc* doc = m_view->doc();
    ZoreduvView* view = m_view->view();
    ZoreduvInputState* input = inputState();

    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (interactionFlag(m_view, IfSelection)) {
            TSelection copy = m_selection;
            // Qt reports Shift+Tab as Key_Backtab, but a Tab with Shift is accepted too. If the
            // copy ends up without a graphic object, or the view refuses it, the selection stays
            // as it was.
            copy.SelectNextDrawObj(doc, key == Qt::Key_Backtab || shift);
            if (copy.IsDrawObj() && view->queryDrawObjOpAllowed(copy, ZoreduvView::DRAWOBJ_SELECT_TAB))
                setViewSelection(copy, true, false);
        }
        return;
    case Qt::Key_Backspace:
        if (editing && keyboardFlag(m_view, KfBackspace) && doc->canDeleteNoteLeft(m_selection)
            && view->queryDrawObjOpAllowed(m_selection, ZoreduvView::DRAWOBJ_DELETE)) {
            // The document call works on a copy, so m_selection stays untouched until the view is
            // given the new selection.
            TSelection copy = m_selection;
            doc->deleteNoteLeft(copy);
            setViewSelection(copy, true, false);
        }
        return;
    case Qt::Key_Insert:
        // Ctrl+Insert, Shift+Insert and Shift+Delete are the older shortcuts for copy, paste and
        // cut. Otherwise Insert toggles chord mode, which can always be left but not entered while
        // tinkle mode is on.
        if (ctrl && !shift && !alt) {
            editCopy();
        } else if (shift && !ctrl && !alt) {
            editPaste();
        } else if (editing && keyboardFlag(m_view, KfChordMode) && input) {
            if (input->chordMode())
                input->setChordMode(false);
            else if (!input->tinkleMode())
                input->setChordMode(true);
        }
        return;
    case Qt::Key_Delete:
        if (shift && !alt) {
            editCut();
        } else if (editing && keyboardFlag(m_view, KfDelete)) {
            TSelection copy = m_selection;
            // A click on a note selects its head; the only head of a chord
            // stands for the whole note, which Delete takes away.
            if (copy.head >= 0 && copy.anchor == copy.cursor && copy.drawObjs.isEmpty() && copy.notes.isEmpty()) {
                const NChord* chord = chordAt(m_view->score(), copy.cursor);
                if (chord && chord->NHeads() == 1)
                    copy.head = -1;
            }
            if (doc->canDeleteSelection(copy) && view->queryDrawObjOpAllowed(copy, ZoreduvView::DRAWOBJ_DELETE)) {
                doc->deleteSelection(copy, false);
                setViewSelection(copy, true, false);
            }
        }
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down: {
        // The cursor is hidden before m_selection changes and drawn again afterwards at the new
        // place. The view scrolls only if something changed, so an arrow key at the end of the
        // music does not move the page.
        showCursor(false);
        const bool changed = moveCursor(key, shift, ctrl, alt);
        showCursor(true);
        if (changed)
            view->makeVisible(m_selection, true);
        return;
    }
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!ctrl)
            pageKey(key == Qt::Key_PageUp ? -1 : 1, shift);
        return;
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4:
        // Equal Ctrl and Alt means neither or both of them. F2, F3 and F4 give -1, 0 and 1, and
        // Shift doubles that: Shift+F2 sets -2, which letterDegree turns into 14 steps down.
        if (ctrl == alt && editing && keyboardFlag(m_view, KfOctave) && input) {
            const int sign = key == Qt::Key_F2 ? -1 : key == Qt::Key_F4 ? 1 : 0;
            input->setOctaveShift(sign * (shift ? 2 : 1));
        }
        return;
    case Qt::Key_Escape:
        if (editing && input)
            input->setChordMode(false);
        if (interactionFlag(m_view, IfSelection) && !m_selection.IsEmpty()) {
            TSelection copy = m_selection;
            copy.Reset();
            setViewSelection(copy, false, false);
        }
        return;
    default:
        break;
    }

    // Ctrl together with Alt is how AltGr arrives, and characterOf reads those keys as characters,
    // so they must not trigger shortcuts.
    if (!ctrl || alt)
        return;
    switch (key) {
    case Qt::Key_A:
        if (editing) {
            TSelection copy = m_selection;
            copy.SelectAll(doc, shift ? m_selection.cursor.GetILayout(doc) : -1);
            setViewSelection(copy, false, false);
        }
        break;
    case Qt::Key_C:
        if (editing && keyboardFlag(m_view, KfCopy))
            editCopy();
        break;
    case Qt::Key_D:
        // The system is selected first because editPaste starts from m_selection. Swapping the two
        // steps would paste at the old place.
        if (editing) {
            TSelection copy = m_selection;
            copy.SelectSystem(doc, shift);
            setViewSelection(copy, false, false);
            editPaste();
        }
        break;
    case Qt::Key_L:
        if (interactionFlag(m_view, IfLyrics) && keyboardFlag(m_view, KfLyricsMode)) {
            TSelection copy = m_selection;
            if (copy.SwitchLyricsMode(doc, true, !editing)) {
                setViewSelection(copy, false, false);
                view->makeVisible(m_selection, false);
            }
        }
        break;
    case Qt::Key_V:
        editPaste();
        break;
    case Qt::Key_X:
        if (!shift)
            editCut();
        break;
    default:
        break;
    }
}

// Finds the character from the key code, the native key or the event text, depending on the
// modifiers. A null QChar means that there is none, and keyPressEvent then stops.
QChar KeyboardManager::characterOf(const QKeyEvent* event) const
{
    static const QString kAltGrCharacters = QStringLiteral("+-*_.:,;");
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    // Keeps the large codes of arrow and function keys out of the QChar conversions below, where
    // they do not fit.
    const bool asciiKey = key > 0 && key < 128;
    if (ctrl && alt) {
        // AltGr: the text is the third level of the key; the key code or the
        // native key says which key it was.
        if (asciiKey && (kAltGrCharacters.contains(QChar(key)) || (key >= '0' && key <= '9')))
            return QChar(key);
        const quint32 vk = event->nativeVirtualKey();
        if (vk == 0)
            return QChar();
        // Plus and minus need their own tests, because the general lookup further down lets only
        // letters and digits through.
        if (vk == m_plusVirtualKey)
            return QLatin1Char('+');
        if (vk == m_minusVirtualKey)
            return QLatin1Char('-');
        // Otherwise only letter and digit keys.
        const QChar c = PlatformKeys::current().characterOfVirtualKey(vk);
        return c.isLetterOrNumber() ? c : QChar();
    }
    if (mods & Qt::MetaModifier) {
        if (asciiKey
            && ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || kAltGrCharacters.contains(QChar(key))))
            return QChar(key);
        return QChar();
    }
    const QString text = event->text();
    return text.isEmpty() ? QChar() : text.at(0);
}

// The order of the stages decides conflicts: the fixed signs come first, then note letters, then
// duration keys, and the last switch gets what remains. A digit or dot that the layout uses for a
// duration therefore never reaches its case in that switch.
void KeyboardManager::characterKey(QChar c, QKeyEvent* event)
{
    Score* score = m_view->score();
    ZoreduvDoc* doc = m_view->doc();
    ZoreduvInputState* input = inputState();
    if (!score || !doc || !input)
        return;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;

    switch (c.unicode()) {
    case '!':
        if (keyboardFlag(m_view, KfBreathSign) && doc->canInsertBreathsign(m_selection)) {
            TSelection copy = m_selection;
            doc->insertBreathsign(copy);
            setViewSelection(copy, true, false);
        }
        return;
    case '/':
    case '=': {
        const bool tied = c == QLatin1Char('=');
        if (keyboardFlag(m_view, tied ? KfRepeatChordTied : KfRepeatChord) && doc->canRepeatChord(m_selection)) {
            TSelection copy = m_selection;
            doc->repeatChord(copy, tied, 0, Zoreduv::PlayChordReason(0));
            setViewSelection(copy, true, false);
        }
        return;
    }
    case '#':
        // Selects head 0 of the chord under the cursor. With a head selected, the next note letter
        // goes to moveSelectedHead and changes its pitch instead of inserting a note.
        if (m_selection.IsEmpty() && chordAt(score, m_selection.cursor)) {
            TSelection copy = m_selection;
            copy.head = 0;
            copy.allStaves = false;
            setViewSelection(copy, false, false);
        }
        return;
    case '<':
    case '>': {
        const bool doubled = c == QLatin1Char('<');
        if (keyboardFlag(m_view, KfDoubleHalf) && doc->canMakeDoubleHalf(m_selection, doubled)) {
            TSelection copy = m_selection;
            doc->makeDoubleHalf(copy, doubled);
        }
        return;
    }
    default:
        break;
    }

    // Input keys act on a cursor, a range or a head, never on background or scattered notes.
    if (m_selection.IsBackgr() || m_selection.IsNotesMulti())
        return;

    if (c.unicode() < 128) {
        const QChar upper = c.toUpper();
        const int index = input->noteScaleKeys().indexOf(upper);
        // Indexes 0 to 6 are note letters, and 7 to 10 pick a dot state: index 8 reads entry 1 of
        // the table and gives state 5. The table has four entries, so a layout may hold 11 keys at
        // most.
        if (index >= 7) {
            if (keyboardFlag(m_view, KfDotState))
                input->applyDotState(kDotStateOfExtraLetter[index - 7]);
            return;
        }
        if (index >= 0) {
            // Shift is left out of the comparison because it only moves the octave. A letter
            // refused here is not lost: it can still serve as a duration key below.
            const Qt::KeyboardModifiers part = mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            if (keyboardFlag(m_view, KfNoteLetters) && input->allowedNoteModifiers().contains(part)) {
                noteLetter(upper, event);
                return;
            }
        }
    }

    // While X is held these characters set no duration and go on to the switch below.
    if (input->durationScaleKeys().contains(c) && !isKeyDown('X') && keyboardFlag(m_view, KfDuration)) {
        durationKey(c);
        return;
    }

    switch (c.unicode()) {
    case ' ':
        if (keyboardFlag(m_view, KfRest) && !input->tinkleMode() && doc->canInsertRest(m_selection)) {
            TSelection copy = m_selection;
            doc->insertRest(copy, !shift);
            setViewSelection(copy, true, true);
        }
        return;
    case '0':
        // Zero clears the alteration and the dots together, each under its own flag.
        if (keyboardFlag(m_view, KfAlteration))
            input->setCurAlteration(0);
        if (keyboardFlag(m_view, KfDotState))
            input->applyDotState(0);
        return;
    case ',':
    case '.':
    case ';':
    case ':': {
        if (!keyboardFlag(m_view, KfDotState) || input->tinkleMode())
            return;
        // AltGr arrives as Ctrl and Alt together and must give the plain state, so only Alt alone
        // counts: a comma gives state 3, Alt with a comma gives 8.
        const bool altOnly = alt && !ctrl;
        int state = 0;
        switch (c.unicode()) {
        case ',': state = altOnly ? 8 : 3; break;
        case '.': state = altOnly ? 7 : 4; break;
        case ';': state = 5; break;
        default: state = 6; break;
        }
        input->applyDotState(state);
        return;
    }
    case '*':
    case '+':
    case '-':
    case '_':
        if (keyboardFlag(m_view, KfAlteration)) {
            const int alteration = c == QLatin1Char('*') ? 2 : c == QLatin1Char('+') ? 1 : c == QLatin1Char('-') ? -1 : -2;
            // The alteration waits for the next note letter. insertNote and moveSelectedHead set
            // it back to 0, so it holds for one note only.
            input->setCurAlteration(alteration);
        }
        return;
    default:
        return;
    }
}

void KeyboardManager::durationKey(QChar c)
{
    ZoreduvInputState* input = inputState();
    // The steps start one below the index: the first key of the layout gives -1, the second 0. The
    // character must be one of the layout's keys, which characterKey has checked.
    const int step = input->durationScaleKeys().indexOf(c) - 1;
    input->setCurDuration(step);
    const int state = input->dotState();
    // Dots are dropped when they would need steps beyond 7. At step 6, state 1 adds one step and
    // stays, while state 2 adds two, makes 8 and is reset. The range test also keeps the table
    // index valid.
    if (state > 0 && state < 10 && step + kExtraStepsOfState[state] > 7)
        input->setDotState(0);
}

// Decides whether a letter replaces a range, moves the selected head or adds a note. False means
// that the letter was refused and nothing was changed.
bool KeyboardManager::noteLetter(QChar upper, QKeyEvent* event)
{
    Score* score = m_view->score();
    ZoreduvDoc* doc = m_view->doc();
    ZoreduvInputState* input = inputState();
    const int index = input->noteScaleKeys().indexOf(upper);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (m_selection.IsDrawObj())
        return false;
    // Chord mode needs a document that allows several heads in a chord. Outside it the cursor must
    // stand where notes can be entered.
    const bool singleHeads = doc->editConstraints().testFlag(ZoreduvDoc::SingleHeadChords);
    if (input->chordMode() ? singleHeads : !m_selection.cursor.IsValidInputPos(doc, TPos::InputNotes))
        return false;

    showCursor(false);
    bool addToChord = input->chordMode();
    if (!input->tinkleMode()) {
        // A range within a voice is deleted, and the note then goes in at its start. Any other
        // range, or one that cannot be deleted, is only dropped. Tinkle mode skips all this, since
        // it must not change the document.
        if (m_selection.anchor != m_selection.cursor) {
            TSelection copy = m_selection;
            if (copy.Type(doc) == TSelection::TypeVoiceRange) {
                if (doc->deleteSelection(copy, true)) {
                    copy.MakeValid(doc);
                    copy.ResetToStart(doc);
                } else {
                    copy.Reset();
                }
            } else {
                copy.Reset();
            }
            // Written directly because insertNote takes its position from m_selection.
            m_selection = copy;
        } else if (m_selection.head >= 0 && !singleHeads && chordAt(score, m_selection.cursor)) {
            moveSelectedHead(shift, index);
            showCursor(true);
            m_view->view()->makeVisible(m_selection, true);
            return true;
        }
    }
    // The page goes into the undo step, so a negative result of GetPage is raised to 0.
    insertNote(shift, addToChord, index, qMax(0, m_selection.cursor.GetPage(doc)));
    showCursor(true);
    m_view->view()->makeVisible(m_selection, true);
    return true;
}

// Gives the degree relative to the tonic of the key at the position, not an absolute pitch, so the
// same letter yields different numbers in different keys.
int KeyboardManager::letterDegree(bool shift, int letterIndex, const TPos& pos) const
{
    const ZoreduvInputState* input = inputState();
    // The octave shift and the held Shift add up: index 2 with an octave shift of 1 and a keyboard
    // shift of -1 gives 2 + 7 - 7 = 2.
    int d = letterIndex + 7 * (input ? input->octaveShift() : 0);
    if (shift)
        d += 7 * (input ? input->keyboardShift() : 0);
    const int k = m_view->doc()->curKey(pos).Code();
    // The scale degree of the key's tonic (C 0 ... B 6; 7 for seven flats).
    const int t = k >= 1 && k <= 14 ? (4 * k) % 7 : 7;
    // In a key with code 8 the tonic is 32 % 7 = 4, so letter index 4 without any shift gives 4 -
    // 4 - 7 = -7, the tonic one octave down. Code 7 gives tonic 0, and index 0 again gives -7.
    return d - t - 7;
}

void KeyboardManager::moveSelectedHead(bool shift, int letterIndex)
{
    Score* score = m_view->score();
    ZoreduvDoc* doc = m_view->doc();
    ZoreduvInputState* input = inputState();
    TSelection sel = m_selection;
    VozOvudo* voice = score->VoiceAt(sel.cursor);
    NChord* chord = chordAt(score, sel.cursor);
    if (!voice || !chord || sel.head >= chord->NHeads())
        return;
    const int degree = letterDegree(shift, letterIndex, sel.cursor);
    const int alteration = input ? input->curAlteration() : 0;
    const int page = qMax(0, sel.cursor.GetPage(doc));
    score->prepareDocChange(true, false);
    // The command receives the chord while it still has its old pitch and is added only after the
    // change. The undo step is closed last, when the node is updated and the system marked.
    auto* cmd = new CmdEditNoteObj(score, voice, chord, sel.cursor.object);
    cmd->SetCursors(sel.cursor, sel.cursor);
    const int at = chord->ChangeHeadPitch(chord->heads[sel.head].Pitch(), degree, alteration);
    score->AddCommand(cmd);
    score->UpdateNoteObjNode(chord, nullptr);
    score->MarkSystemChanged(sel.cursor.system, 0);
    score->CloseUndoCmd(QCoreApplication::translate("KeyboardManager", "Notenkopf verschieben"), page, page, 0);
    if (input)
        input->setCurAlteration(0);
    // The selection follows the index returned for the changed head, so the next letter moves the
    // same head again. A negative result leaves no head selected.
    sel.head = qint8(at >= 0 ? at : -1);
    setViewSelection(sel, false, false);
    score->PlayChord(chord, kPlayMs, 0);
}

// Has three outcomes: in tinkle mode the note only sounds, on an existing chord a head is toggled,
// and otherwise a new chord is inserted. The pending alteration is cleared in each of them.
void KeyboardManager::insertNote(bool shift, bool addToChord, int letterIndex, int page)
{
    Score* score = m_view->score();
    ZoreduvDoc* doc = m_view->doc();
    ZoreduvInputState* input = inputState();
    if (!score || !doc || !input)
        return;
    TSelection sel = m_selection;
    VozOvudo* voice = score->VoiceAt(sel.cursor);
    if (!voice) {
        input->setCurAlteration(0);
        return;
    }
    const int degree = letterDegree(shift, letterIndex, sel.cursor);
    const Clef clef = doc->curClef(sel.cursor);
    const Key key = doc->curKey(sel.cursor);
    const int state = qBound(0, input->dotState(), 9);
    const bool tinkle = input->tinkleMode();

    // Stays null if chord mode is on but no chord stands at the cursor. The letter then inserts a
    // new chord, to which later letters can add heads.
    NChord* existing = addToChord ? chordAt(score, sel.cursor) : nullptr;
    if (tinkle) {
        // The chord only sounds: it reads the voice's clef and key but never enters the voice.
        NChord chord(input->curDuration(1), ZoreduvInputState::dotsOfState(state), degree, input->curAlteration(),
                     input->curHeadShape());
        chord.voice = voice;
        chord.clef = clef;
        chord.key = key;
        score->PlayChord(&chord, kPlayMs, 0);
    } else if (existing) {
        // "Notenkopf einfügen" or, for a degree the chord has, "Notenkopf entfernen"; a refusal
        // (the last head, a full chord) changes nothing but the chord still sounds.
        score->ToggleHead(sel, voice, existing, degree, page, false);
        score->PlayChord(existing, kPlayMs, 0);
    } else {
        auto* chord = new NChord(input->curDuration(1), ZoreduvInputState::dotsOfState(state), degree,
                                 input->curAlteration(), input->curHeadShape());
        // The clef and key are passed in because the new chord does not belong to a voice yet. A
        // refused chord is deleted here, before prepareDocChange, so no change to the document is
        // begun for it.
        if (!chord->ValidPitch(degree, clef, key)) {
            delete chord;
            input->setCurAlteration(0);
            return;
        }
        score->prepareDocChange(true, false);
        if (isPercussion(voice, clef))
            chord->noAutoXShift = true;
        score->DoInsert(sel.cursor, chord, addToChord);
        sel.Reset();
        score->CloseUndoCmd(QCoreApplication::translate("KeyboardManager", "Note einfügen"), page, INT_MAX, 0);
        // The dots for the following note are worked out from the state read at the start, the one
        // this chord was built with.
        input->applyDotState(ZoreduvInputState::dotStateAfterNote(state));
        setViewSelection(sel, false, false);
        score->PlayChord(chord, kPlayMs, 0);
    }
    input->setCurAlteration(0);
}

// Checks the flags itself because Ctrl+V, Ctrl+D and Shift+Insert call it without testing them.
void KeyboardManager::editPaste()
{
    if (!interactionFlag(m_view, IfEditing) || !keyboardFlag(m_view, KfPaste))
        return;
    ZoreduvDoc* doc = m_view->doc();
    TSelection copy = m_selection;
    if (!doc || !doc->canEditPaste(copy, nullptr))
        return;
    doc->editPaste(copy);
    setViewSelection(copy, true, true);
}

// Cutting also removes graphic objects, so besides the document the view is asked, with the same
// question as for Delete.
void KeyboardManager::editCut()
{
    if (!interactionFlag(m_view, IfEditing) || !keyboardFlag(m_view, KfCut))
        return;
    ZoreduvDoc* doc = m_view->doc();
    TSelection copy = m_selection;
    if (!doc || !doc->canEditCut(copy) || !m_view->view()->queryDrawObjOpAllowed(copy, ZoreduvView::DRAWOBJ_DELETE))
        return;
    doc->editCut(copy);
    setViewSelection(copy, true, true);
}

// Leaves the document and the selection alone, so no copy is needed and nothing goes back to the
// view. It still requires the editing flag.
void KeyboardManager::editCopy()
{
    if (!interactionFlag(m_view, IfEditing) || !keyboardFlag(m_view, KfCopy))
        return;
    if (ZoreduvDoc* doc = m_view->doc())
        doc->editCopy(m_selection);
}
