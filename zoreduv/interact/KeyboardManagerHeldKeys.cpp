// The held-letter correction modes of the keyboard: while I, J, N, O, P, V or
// X is held, the cursor keys (for X the digits) correct the object at the
// cursor; the changes of one hold form one undo step named at the release.
#include "interact/KeyboardManager.h"

#include "base/LibraryContext.h"
#include "base/ZoreduvPropsGeneral.h"
#include "interact/DrawObjManager.h"
#include "model/NChord.h"
#include "model/NoteHead.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditNoteObj.h"
#include "scoreedit/CmdEditSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>
#include <QDebug>
#include <QKeyEvent>

#include <climits>
#include <cstring>

namespace {

// Each of these letters has a branch in heldLetterKeyPress and a text in helpMessage and stepName,
// so a new mode has to be entered in all four places.
const char HELD_LETTERS[] = "IJNOPVX";

// The range test comes first because strchr also finds the terminating zero of the string, so a
// letter of value 0 would otherwise count as held.
bool isHeldLetter(char letter)
{
    return letter >= 'A' && letter <= 'Z' && std::strchr(HELD_LETTERS, letter) != nullptr;
}

// tr is qualified with KeyboardManager because a free function has no translation context of its
// own. A letter without a mode gives an empty string.
QString helpMessage(char letter)
{
    switch (letter) {
    case 'I': return KeyboardManager::tr("Halsrichtung ändern:  [oben], [unten], [0]");
    case 'J': return KeyboardManager::tr("Note horizontal ausrichten:  [links], [rechts], [0]");
    case 'N':
        return KeyboardManager::tr("Halslänge oder Pausenposition ändern bzw. Balken verschieben/drehen:  [links], [rechts], [oben], "
                  "[unten], [0]");
    case 'O': return KeyboardManager::tr("Note/Akkord diatonisch verschieben:  [oben], [unten], [Bild nach oben], [Bild nach unten]");
    case 'P': return KeyboardManager::tr("Note/Akkord chromatisch verschieben:  [oben], [unten], [Bild nach oben], [Bild nach unten]");
    case 'V': return KeyboardManager::tr("Note in Nachbar-Notenzeile notieren:  [oben], [unten], [0]");
    case 'X': return KeyboardManager::tr("Abbreviaturbalken:  [0], [1], ... [5]");
    default: return QString();
    }
}

// These texts are handed to CloseUndoCmd by closeHeldStep and so name the finished undo step of a
// hold.
QString stepName(char letter)
{
    switch (letter) {
    case 'I': return KeyboardManager::tr("Halsrichtung");
    case 'J': return KeyboardManager::tr("horizontale Lage");
    case 'N': return KeyboardManager::tr("Korrektur Balken/Hals/Pausenposition");
    case 'O': return KeyboardManager::tr("Note/Akkord diatonisch verschieben");
    case 'P': return KeyboardManager::tr("Note/Akkord chromatisch verschieben");
    case 'V': return KeyboardManager::tr("Notation in Nachbarzeile");
    case 'X': return KeyboardManager::tr("Abbreviatur");
    default: return QString();
    }
}

// "0" and Home reset a correction.
bool isResetKey(int key)
{
    return key == Qt::Key_Home || key == Qt::Key_0;
}

// Takes the number of a bit, not a mask: 20 tests 1 << 20. The interactionFlags tests in this file
// use ready masks such as 0x200 instead.
bool kflag(const ZoreduvViewImpl* view, int bit)
{
    return (view->keyboardFlags() & (1 << bit)) != 0;
}

// The frame of one correction of the object at index in voice: a snapshot of
// the object before the change, the change, the command handed to the open
// undo step and the object's node refreshed. False (and no command) when
// change refuses.
template <class Change>
bool editNoteObj(Score* score, const TSelection& sel, VozOvudo* voice, int index, Change change)
{
    // A null voice and an index without an object both end here, before a command is allocated.
    NoteObj* obj = voice ? voice->GetNoteObj(index) : nullptr;
    if (!obj)
        return false;
    // The command has to be built before change runs, since it takes the object's old state. Built
    // afterwards, it would record the corrected state and undo would have nothing to restore.
    auto* cmd = new CmdEditNoteObj(score, voice, obj, index);
    cmd->SetCursors(sel.cursor, sel.cursor);
    if (!change(obj)) {
        // The refused command was not handed to the score yet, so it is still owned here and must
        // be deleted.
        delete cmd;
        return false;
    }
    score->AddCommand(cmd);
    score->UpdateNoteObjNode(obj, nullptr);
    return true;
}

} // namespace

bool KeyboardManager::isKeyDown(char letter) const
{
    // The range test guards the array index: m_keyDown has its entries counted from 'A', and any
    // other character simply reports not pressed.
    return letter >= 'A' && letter <= 'Z' && m_keyDown[letter - 'A'];
}

void KeyboardManager::SetKeyDown(char letter, bool down)
{
    if (letter < 'A' || letter > 'Z')
        return;
    // The state is stored for every letter from A to Z, also for those without a correction mode;
    // the code below only deals with the message for the held letters.
    m_keyDown[letter - 'A'] = down;
    if (!isHeldLetter(letter))
        return;
    LibraryContext* lib = LibraryContext::instance();
    if (down) {
        // O and P can also be held without the right to edit, see the play-only case in
        // heldLetterKeyPress. The key then stays marked as down, but the help text about shifting
        // is not shown.
        if ((letter == 'O' || letter == 'P')
            && !((m_view->interactionFlags() & 0x200) && kflag(m_view, 20)))
            return;
        qDebug().noquote() << QStringLiteral("SetKeyDown %1 gedrückt").arg(QLatin1Char(letter));
        if (lib)
            lib->setKeyboardMessage(helpMessage(letter));
    } else {
        qDebug().noquote() << QStringLiteral("SetKeyDown %1 losgelassen").arg(QLatin1Char(letter));
        if (lib)
            lib->setKeyboardMessage(tr("Taste N,X,J,V,I,O,P gedrückt halten..."));
    }
}

// Gives null without a score, with the cursor on the background or without a voice there. The
// correction methods rely on this: a non-null object also proves that m_score is set, which is why
// setStemDirection, setTremoloBars and setNotationStaff do not test it again.
NoteObj* KeyboardManager::objectAtCursor() const
{
    const VozOvudo* voice = m_score && !m_selection.cursor.IsBackgr() ? m_score->VoiceAt(m_selection.cursor) : nullptr;
    return voice ? voice->GetNoteObj(m_selection.cursor.object) : nullptr;
}

// Returns 0 when no correction letter is down, otherwise 1 or 2, where 2 lets the key go on to the
// character step. With several letters down the first in the order N, I, X, J, O/P, V wins. Each
// branch checks its own permission flags, and if they are missing it drops the letter and returns
// 1 without changing the score.
int KeyboardManager::heldLetterKeyPress(QKeyEvent* event)
{
    const int key = event->key();
    const int iflags = m_view->interactionFlags();
    const int page = m_selection.cursor.GetPage(m_score ? m_score->zoreduvDoc : nullptr);
    const int goOn = (iflags & 0x200) ? 2 : 1;
    ZoreduvView* view = m_view->view();

    if (isKeyDown('N')) {
        // N and V ask for 0x800, the other modes for 0x200. As goOn depends on 0x200 alone, N can
        // make a correction and still return 1.
        if (!((iflags & 0x800) && kflag(m_view, 21))) {
            SetKeyDown('N', false);
            return 1;
        }
        m_view->makeVisible(m_selection, false);
        correctBeamStemRest(key, page);
        return goOn;
    }
    if (isKeyDown('I')) {
        if (!((iflags & 0x200) && kflag(m_view, 22))) {
            SetKeyDown('I', false);
            return 1;
        }
        m_view->makeVisible(m_selection, false);
        setStemDirection(key, page);
        return goOn;
    }
    if (isKeyDown('X')) {
        if (!((iflags & 0x200) && kflag(m_view, 23))) {
            SetKeyDown('X', false);
            return 1;
        }
        m_view->makeVisible(m_selection, false);
        // Home stands for zero bars. The digit codes of Qt follow each other, so the difference is
        // the number of bars: Key_3 - Key_0 gives 3. Other keys change nothing but are still
        // answered with goOn.
        if (key == Qt::Key_Home)
            setTremoloBars(0, page);
        else if (key >= Qt::Key_0 && key <= Qt::Key_5)
            setTremoloBars(key - Qt::Key_0, page);
        return goOn;
    }
    if (isKeyDown('J')) {
        if (!((iflags & 0x200) && kflag(m_view, 28))) {
            SetKeyDown('J', false);
            return 1;
        }
        m_view->makeVisible(m_selection, false);
        shiftHorizontally(key, page);
        return goOn;
    }
    if (isKeyDown('O') || isKeyDown('P')) {
        const bool edits = (iflags & 0x200) && kflag(m_view, 20);
        if (!edits) {
            if (kflag(m_view, 19))
                return 2;   // the play-only variant: the key goes on to the character step
            // Both letters are dropped together because this branch serves both; one left down
            // would bring the next key back here.
            SetKeyDown('O', false);
            SetKeyDown('P', false);
            return 1;
        }
        // Filtering here keeps other keys from scrolling the view to the cursor; transposeByKey
        // would ignore them anyway.
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            m_view->makeVisible(m_selection, false);
            transposeByKey(key, page);
        }
        return goOn;
    }
    if (isKeyDown('V')) {
        if (!((iflags & 0x800) && kflag(m_view, 29))) {
            SetKeyDown('V', false);
            return 1;
        }
        m_view->makeVisible(m_selection, false);
        setNotationStaff(key);
        return goOn;
    }
    Q_UNUSED(view);
    return 0;
}

// m_heldSteps has one bit per letter, set by the correction methods when they have made a change;
// N is bit 13. A hold without a change has no bit, so no empty undo step is closed. The bit is
// cleared before the score is tested, so a second call for the same hold does nothing.
void KeyboardManager::closeHeldStep(char letter)
{
    const int bit = 1 << (letter - 'A');
    if (!(m_heldSteps & bit))
        return;
    m_heldSteps &= ~bit;
    if (!m_score)
        return;
    const int page = m_selection.cursor.GetPage(m_score->zoreduvDoc);
    m_score->CloseUndoCmd(stepName(letter), page, page, 0);
}

// Closes the undo step, then for O and P moves on from the corrected object, so that one note
// after another can be shifted. The other letters leave the cursor where it is. The key state is
// not consulted here, so the step is closed even if heldLetterKeyPress has already dropped the
// letter.
void KeyboardManager::heldLetterRelease(char letter)
{
    if (!isHeldLetter(letter) || !m_score)
        return;
    // The step of a hold is closed whenever the mode opened one (N and V
    // need flag 2048, not 512, to make changes).
    closeHeldStep(letter);
    if (letter != 'O' && letter != 'P')
        return;
    // With a selection or in lyrics mode the cursor stays, as there is no single corrected note to
    // step on from.
    if (!m_selection.IsEmpty() || m_selection.lyricsMode)
        return;
    hideCursorItem();
    ZoreduvDoc* doc = m_score->zoreduvDoc;
    const int iflags = m_view->interactionFlags();
    if (doc && doc->canShiftDrawObjs(m_selection) && (iflags & 0x200) && kflag(m_view, 18)) {
        const bool allowed = m_view->queryDrawObjOpAllowed(m_selection, ZoreduvView::DRAWOBJ_MOVE_KEYS);
        // The running flag is set before the shift begins, so a further release during a running
        // keyboard shift does not start a second one.
        if (allowed && !m_view->isKeyboardShiftRunning()) {
            m_view->setKeyboardShiftRunning(true);
            // Without a library context the step width falls back to 16.
            const int step = LibraryContext::instance() ? LibraryContext::instance()->propsGeneral().drawObjStep : 16;
            doc->shiftDrawObjs(m_selection, QSize(step, 0), false);
            if (DrawObjManager* drawObjs = m_view->drawObjManager())
                drawObjs->showCrossSnapItems();
        }
    } else {
        m_score->CursorStep(m_selection.cursor, +1, 0);
        m_selection.Reset();
        m_selection.allStaves = false;
        updateSelectionItems(-1, false);
    }
    showCursor(true);
    m_view->makeVisible(m_selection, false);
}

// Ends all holds at once without key release events. In contrast to heldLetterRelease it does not
// step the cursor after O or P; it just clears the key states and closes the open undo steps.
void KeyboardManager::releaseHeldLetters()
{
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (!isKeyDown(letter))
            continue;
        SetKeyDown(letter, false);
        if (isHeldLetter(letter))
            closeHeldStep(letter);
    }
}

// Handles N in three cases: a rest moves vertically, a single chord changes its stem length, and a
// chord in a beam group changes the offset or slope of the whole beam. The first two record one
// object, the third records the range of the group.
void KeyboardManager::correctBeamStemRest(int key, int page)
{
    // Foreign keys leave here, before prepareDocChange, so that they neither touch the document
    // nor mark an undo step.
    switch (key) {
    case Qt::Key_Left: case Qt::Key_Up: case Qt::Key_Right: case Qt::Key_Down: case Qt::Key_Home: case Qt::Key_0:
        break;
    default:
        return;
    }
    if (!m_score || !m_selection.IsEmpty())
        return;
    VozOvudo* voice = m_score->VoiceAt(m_selection.cursor);
    NoteObj* obj = objectAtCursor();
    if (!voice || !obj)
        return;
    const int index = m_selection.cursor.object;
    int first = -1;
    int last = -1;
    const bool grouped = voice->GetGroupBounds(index, &first, &last);
    ::System* system = voice->stave ? voice->stave->system : nullptr;

    Command* objCmd = nullptr;
    CmdEditSelection* selCmd = nullptr;
    if (obj->Type() == NoteObj::TypeRest) {
        m_score->prepareDocChange(true, false);
        objCmd = changeRestPosition(static_cast<Rest*>(obj), key, page);
    } else if (obj->Type() == NoteObj::TypeChord) {
        auto* chord = static_cast<NChord*>(obj);
        // A chord without duration that has no group lengths and no beam layout is treated as a
        // single chord, even when GetGroupBounds reports bounds for it.
        const bool graceAlone = chord->HasNoDuration() && chord->beamGroupLength == 0 && chord->graceGroupLength == 0
            && chord->beamLayout1 == 0 && chord->beamLayout2 == 0;
        m_score->prepareDocChange(true, false);
        if (!grouped || graceAlone) {
            // changeStemLength does not refresh the chord's node itself, unlike
            // changeRestPosition, so that is done here after the voices are synchronised.
            objCmd = changeStemLength(chord, key);
            if (system)
                system->SynchVoices(false, false);
            m_score->UpdateNoteObjNode(chord, nullptr);
        } else {
            // The command must cover first to last, because a beam offset also rewrites the stems
            // of the other chords in the group. It is created before the first change so that it
            // holds the old state.
            TSelection group = m_selection;
            group.anchor.object = first;
            group.cursor.object = last;
            selCmd = new CmdEditSelection(m_score, group);
            // Offset and slope of the beam are kept at the first object of the group, whichever of
            // its chords the cursor is on.
            auto* f = dynamic_cast<DurationalObj*>(voice->GetNoteObj(first));
            if (f) {
                switch (key) {
                case Qt::Key_Up:
                    // The new offset goes to the stems as well: from 2 to 3, the following stem-up
                    // chords get a stem change of 3 and stem-down chords one of -3.
                    f->SetBeamOffset(f->BeamOffset() + 1);
                    adjustBeamGroupStems(voice, first, last, f->BeamOffset());
                    break;
                case Qt::Key_Down:
                    f->SetBeamOffset(f->BeamOffset() - 1);
                    adjustBeamGroupStems(voice, first, last, f->BeamOffset());
                    break;
                // The slope leaves the stem lengths alone; Left raises the value by one and Right
                // lowers it by one.
                case Qt::Key_Left: f->SetBeamSlope(f->BeamSlope() + 1); break;
                case Qt::Key_Right: f->SetBeamSlope(f->BeamSlope() - 1); break;
                // The filter at the top leaves just Home and 0 for this case, which resets offset,
                // slope and stems together.
                default:
                    f->SetBeamOffset(0);
                    f->SetBeamSlope(0);
                    adjustBeamGroupStems(voice, first, last, 0);
                    break;
                }
            }
            // All objects between the bounds are refreshed, not just the chords, since the beam
            // change concerns the whole group.
            for (int i = first; i <= last; ++i) {
                if (NoteObj* o = voice->GetNoteObj(i))
                    m_score->UpdateNoteObjNode(o, nullptr);
            }
        }
    } else {
        return;
    }
    if (system)
        system->SynchVoices(false, false);
    m_score->finishDocChange(page, page, 0, false);
    if (objCmd)
        m_score->AddCommand(objCmd);
    if (selCmd)
        m_score->AddCommand(selCmd);
    // The bit is set only when a command was really handed over; it makes closeHeldStep name and
    // close the step at the release.
    if (objCmd || selCmd)
        m_heldSteps |= 1 << ('N' - 'A');
}

// Changes the stem and returns the command for it, not yet added to the score; the caller has to
// hand it over. Null means that the chord was not found in its voice and nothing was changed.
Command* KeyboardManager::changeStemLength(NChord* chord, int key)
{
    VozOvudo* voice = chord->voice;
    const int index = voice ? voice->INoteObj(chord) : -1;
    if (index < 0)
        return nullptr;
    auto* cmd = new CmdEditNoteObj(m_score, voice, chord, index);
    cmd->SetCursors(m_selection.cursor, m_selection.cursor);
    const bool up = chord->stemUp;
    const int length = chord->DeltaStemLength();
    // The arrows move the stem's end, so their effect on the length depends on the direction. With
    // a change of 2, Up gives 3 for a stem pointing up, but 1 for a stem pointing down.
    int next = length;
    if (key == Qt::Key_Up)
        next = up ? length + 1 : length - 1;
    else if (key == Qt::Key_Down)
        next = up ? length - 1 : length + 1;
    else if (isResetKey(key))
        next = 0;
    chord->SetDeltaStemLength(next);
    if (isResetKey(key)) {
        if (chord->Step() >= 3)
            chord->SetBeamOffset(0);
    } else if (chord->Step() > 2 && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        // The beam offset counts upwards, the length along the stem, hence the sign. A stem-down
        // chord going from 2 to 1 with Up gets the offset -1. This is the same sign rule as in
        // adjustBeamGroupStems.
        chord->SetBeamOffset(up ? next : -next);
    }
    return cmd;
}

// Returns the command to the caller like changeStemLength, but refreshes the rest's node itself.
Command* KeyboardManager::changeRestPosition(Rest* rest, int key, int page)
{
    VozOvudo* voice = rest->voice;
    const int index = voice ? voice->INoteObj(rest) : -1;
    if (index < 0)
        return nullptr;
    auto* cmd = new CmdEditNoteObj(m_score, voice, rest, index);
    cmd->SetCursors(m_selection.cursor, m_selection.cursor);
    // The top bit of verticalPos is separate from the position and must survive the change.
    // Position 64 is the neutral one: a stored 0xC0 splits into 0x80 and 64, Up makes 65, and 0xC1
    // is written back.
    const int high = rest->verticalPos & 0x80;
    int value = rest->verticalPos & 0x7F;
    // The limits keep the position within 0 to 127. Without the upper one, an increment would
    // spill into the top bit; at a limit the value stays as it is.
    if (key == Qt::Key_Up && value < 127)
        ++value;
    else if (key == Qt::Key_Down && value > 0)
        --value;
    else if (isResetKey(key))
        value = 64;
    rest->verticalPos = quint8(high | value);
    m_score->UpdateNoteObjNode(rest, nullptr);
    Q_UNUSED(page);
    return cmd;
}

// Carries the beam offset over to the stem lengths of the group. The first chord found is not
// altered itself; it decides whether chords with or without duration are meant. Chords of the
// other kind between the bounds, such as grace notes inside a normal beam, are skipped.
void KeyboardManager::adjustBeamGroupStems(VozOvudo* voice, int first, int last, int offset)
{
    if (!voice)
        return;
    bool seen = false;
    bool grace = false;
    for (int i = first; i <= last; ++i) {
        NoteObj* obj = voice->GetNoteObj(i);
        if (!obj || obj->Type() != NoteObj::TypeChord)
            continue;
        auto* chord = static_cast<NChord*>(obj);
        if (!seen) {
            seen = true;
            grace = chord->HasNoDuration();
            continue;
        }
        if (chord->HasNoDuration() != grace)
            continue;
        // The offset is assigned, not added, so repeated key presses do not pile up: after offsets
        // 1, 2, 3 the stem change is 3. Offset 0 resets it.
        chord->SetDeltaStemLength(chord->stemUp ? offset : -offset);
    }
}

// Up asks for direction 1, Down for -1, and a reset key for 0. Anything but a chord at the cursor
// is left alone.
void KeyboardManager::setStemDirection(int key, int page)
{
    int dir = 0;
    if (key == Qt::Key_Up)
        dir = 1;
    else if (key == Qt::Key_Down)
        dir = -1;
    else if (!isResetKey(key))
        return;
    NoteObj* obj = objectAtCursor();
    if (!obj || obj->Type() != NoteObj::TypeChord)
        return;
    VozOvudo* voice = obj->voice;
    m_score->prepareDocChange(true, false);
    editNoteObj(m_score, m_selection, voice, m_selection.cursor.object, [dir](NoteObj* o) {
        static_cast<NChord*>(o)->SetStemDir(dir);
        return true;
    });
    // A new stem direction can affect how the voices of the system stand against each other, so
    // they are synchronised before the document change is finished.
    if (::System* system = voice && voice->stave ? voice->stave->system : nullptr)
        system->SynchVoices(false, false);
    m_score->finishDocChange(page, page, 0, false);
    m_heldSteps |= 1 << ('I' - 'A');
}

// Expects bars from 0 to 5, as heldLetterKeyPress passes them; there is no range test here.
void KeyboardManager::setTremoloBars(int bars, int page)
{
    NoteObj* obj = objectAtCursor();
    if (!obj || obj->Type() != NoteObj::TypeChord)
        return;
    m_score->prepareDocChange(true, false);
    editNoteObj(m_score, m_selection, obj->voice, m_selection.cursor.object, [bars](NoteObj* o) {
        static_cast<NChord*>(o)->SetTremoloBars(bars);
        return true;
    });
    m_score->RelayoutSystem(m_selection.cursor.system);
    m_score->finishDocChange(page, page, 0, false);
    m_heldSteps |= 1 << ('X' - 'A');
}

// With a head selected it moves that head's accidental, without a selection the whole durational
// object at the cursor. Both ways compute the new value first and return before prepareDocChange
// when nothing would change.
void KeyboardManager::shiftHorizontally(int key, int page)
{
    if (key != Qt::Key_Left && key != Qt::Key_Right && !isResetKey(key))
        return;
    if (!m_score)
        return;
    ZoreduvDoc* doc = m_score->zoreduvDoc;
    NoteObj* obj = objectAtCursor();
    if (!obj)
        return;
    bool changed = false;
    if (m_selection.Type(doc) == TSelection::TypeHead) {
        // The accidental of the selected head moves, never the head.
        if (!(m_view->interactionFlags() & 0x800) || obj->Type() != NoteObj::TypeChord)
            return;
        const int head = m_selection.head;
        auto* chord = static_cast<NChord*>(obj);
        if (head < 0 || head >= chord->NHeads())
            return;
        // The tests on the old value keep the shift within -16 to 16: from -15 Left still reaches
        // -16, and from there it has no effect.
        const int s = chord->heads[head].AlterXShift(true);
        int next = s;
        if (isResetKey(key))
            next = 0;
        else if (key == Qt::Key_Left && s >= -15)
            next = s - 1;
        else if (key == Qt::Key_Right && s < 16)
            next = s + 1;
        // A key press at the limit ends here without a command. A reset goes on even when the
        // shift is already 0.
        if (next == s && !isResetKey(key))
            return;
        m_score->prepareDocChange(true, false);
        changed = editNoteObj(m_score, m_selection, obj->voice, m_selection.cursor.object, [head, next](NoteObj* o) {
            static_cast<NChord*>(o)->heads[head].SetAlterXShift(next);
            return true;
        });
    } else {
        if (!m_selection.IsEmpty() || !obj->IsDurational())
            return;
        auto* dur = static_cast<DurationalObj*>(obj);
        // Whole objects have the wider range of -32 to 32, limited in the same way.
        const int s = dur->HorShift(true);
        int next = s;
        if (isResetKey(key))
            next = 0;
        else if (key == Qt::Key_Left && s >= -31)
            next = s - 1;
        else if (key == Qt::Key_Right && s < 32)
            next = s + 1;
        if (next == s && !isResetKey(key))
            return;
        const bool reset = isResetKey(key);
        m_score->prepareDocChange(true, false);
        changed = editNoteObj(m_score, m_selection, obj->voice, m_selection.cursor.object, [next, reset](NoteObj* o) {
            auto* d = static_cast<DurationalObj*>(o);
            d->SetHorShift(next);
            // A reset also clears noAutoXShift, which is why it must run even with a shift of 0.
            // The arrow keys leave this flag untouched.
            if (reset)
                d->noAutoXShift = false;
            return true;
        });
    }
    m_score->RelayoutSystem(m_selection.cursor.system);
    m_score->finishDocChange(page, page, 0, false);
    // Only a change that gave a command may mark the step, otherwise the release would close a
    // step that this hold did not open.
    if (changed)
        m_heldSteps |= 1 << ('J' - 'A');
}

// The value is relative to the object's own stave: -1 for the one above, 1 for the one below, 0
// for its own. Chords and rests are accepted, but no filler rests.
void KeyboardManager::setNotationStaff(int key)
{
    int staff = 0;
    if (key == Qt::Key_Up)
        staff = -1;
    else if (key == Qt::Key_Down)
        staff = 1;
    else if (!isResetKey(key))
        return;
    NoteObj* obj = objectAtCursor();
    if (!obj)
        return;
    const bool chord = obj->Type() == NoteObj::TypeChord;
    const bool rest = obj->Type() == NoteObj::TypeRest && !obj->IsFiller();
    if (!chord && !rest)
        return;
    m_score->prepareDocChange(true, false);
    editNoteObj(m_score, m_selection, obj->voice, m_selection.cursor.object, [staff, chord](NoteObj* o) {
        if (chord)
            static_cast<NChord*>(o)->SetNotationStaff(staff);
        else
            static_cast<Rest*>(o)->SetNotationStaff(staff);
        return true;
    });
    m_score->RelayoutSystem(m_selection.cursor.system);
    // In contrast to the other modes, which pass the cursor's page, this one reports the range
    // from page 0 to INT_MAX and therefore needs no page parameter.
    m_score->finishDocChange(0, INT_MAX, 0, false);
    m_heldSteps |= 1 << ('V' - 'A');
}

// Shifts either the selection, through the document, or the single chord at the cursor. In the
// second case it also follows ties across system ends, so that tied chords keep the same pitch. O
// takes precedence if both letters are down.
void KeyboardManager::transposeByKey(int key, int page)
{
    if (!m_score)
        return;
    const bool diatonic = isKeyDown('O');
    int steps = 0;
    switch (key) {
    case Qt::Key_Up: steps = 1; break;
    case Qt::Key_Down: steps = -1; break;
    // Both values are an octave, counted in the unit of the mode: 7 diatonic steps or 12
    // semitones.
    case Qt::Key_PageUp: steps = diatonic ? 7 : 12; break;
    case Qt::Key_PageDown: steps = diatonic ? -7 : -12; break;
    default: return;
    }
    ZoreduvDoc* doc = m_score->zoreduvDoc;
    if (!m_selection.IsEmpty()) {
        // A selection is transposed by semitones: the arrows by one, the
        // page keys by an octave.
        ZoreduvDoc::TransParams params;
        params.accidentalChoice2 = diatonic;
        // The page keys are set anew because steps may be diatonic: with O held, PageUp has steps
        // 7, but the selection needs 12 semitones.
        params.semitones = (key == Qt::Key_PageUp) ? 12 : (key == Qt::Key_PageDown) ? -12 : steps;
        // The document works on a copy, so m_selection stays as it is whatever transpose does with
        // its argument.
        TSelection copy = m_selection;
        if (doc)
            doc->transpose(copy, params);
        return;
    }
    NoteObj* obj = objectAtCursor();
    if (!obj || obj->Type() != NoteObj::TypeChord)
        return;
    auto* chord = static_cast<NChord*>(obj);
    VozOvudo* voice = chord->voice;
    const char letter = diatonic ? 'O' : 'P';
    m_score->prepareDocChange(true, false);
    // A tie joins notes of equal pitch. The chord before this one is not shifted, so the tie
    // coming from it has to go before the pitch changes.
    chord->RemoveIncomingTie(m_score);
    int lastPage = page;
    int system = m_selection.cursor.system;
    // The result tells whether a tie is still open at the end of the voice; the loop below runs on
    // it.
    bool more = m_score->ShiftChordPitch(m_selection, voice, chord, !diatonic, steps);
    m_heldSteps |= 1 << (letter - 'A');
    // A tie running past the voice's end goes on in the next system's voice
    // of the same stave layout and voice index.
    while (more && voice && voice->stave) {
        const Stave* stave = voice->stave;
        const int layoutIndex = stave->layoutIndex;
        const int voiceIndex = voice->FindIndex();
        ::System* next = m_score->System(system + 1);
        if (!next)
            break;
        Stave* nextStave = nullptr;
        for (Stave* s : next->staves) {
            // Staves are matched by layoutIndex, not by their place in the list, since the
            // position of the same stave can differ between systems; FindIndex supplies that
            // position for the TPos below.
            if (s->layoutIndex == layoutIndex) {
                nextStave = s;
                break;
            }
        }
        VozOvudo* nextVoice = nextStave ? nextStave->GetVoice(voiceIndex) : nullptr;
        DurationalObj* firstObj = nextVoice ? nextVoice->FirstDurationalObj() : nullptr;
        // The chain ends unless the next voice begins with a chord that carries the matching tie
        // flag; otherwise an unconnected chord would be transposed too.
        if (!firstObj || firstObj->Type() != NoteObj::TypeChord
            || !static_cast<NChord*>(firstObj)->TieFlag(false))
            break;
        // Counted up only after all tests have passed, so system names the one being changed now,
        // and the next round looks at the one after it.
        ++system;
        TSelection at;
        at.anchor = at.cursor = TPos(system, nextStave->FindIndex(), voiceIndex, nextVoice->INoteObj(firstObj), 0, 0, 0);
        voice = nextVoice;
        more = m_score->ShiftChordPitch(at, nextVoice, static_cast<NChord*>(firstObj), !diatonic, steps);
        m_score->RelayoutSystem(system);
        // Widens the range of changed pages: starting on page 3 with a tie reaching a system on
        // page 4, finishDocChange gets 3 and 4.
        lastPage = qMax(lastPage, next->page);
    }
    // Plays the chord at the cursor with its new pitch, not the tied continuations.
    if (kflag(m_view, 19))
        m_score->PlayChord(chord, 350, 0);
    // The loop has laid out the following systems; the cursor's own system is done here, once its
    // chord has its final pitch.
    m_score->RelayoutSystem(m_selection.cursor.system);
    m_score->finishDocChange(page, lastPage, 0, false);
}
