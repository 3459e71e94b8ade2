#pragma once

#include "zoreduv_global.h"

#include "edit/TSelection.h"
#include "interact/SyllableProxyWidget.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QRect>
#include <QString>

class Command;
class NChord;
class NoteObj;
class QFont;
class QGraphicsItem;
class QKeyEvent;
class QRectF;
class Rest;
class Score;
class VozOvudo;
class ZoreduvViewImpl;

// The keyboard side of a score view: the cursor selection and the passive
// selection with a time-stamped history of cursor selections. This form keeps
// the selections and their history and answers the cursor rectangle; the
// keys, the cursor and selection items and the in-place editors are added by
// the keyboard editing.
class ZOREDUV_EXPORT KeyboardManager
{
public:
    explicit KeyboardManager(ZoreduvViewImpl* view);
    ~KeyboardManager();

    void attach(Score* score);
    Score* score() const { return m_score; }

    TSelection selection() const { return m_selection; }
    // Stores the selection; a change is recorded in the history and announced
    // through the view's si_selectionChanged.
    void setSelection(const TSelection& sel, bool makeVisible);
    TSelection passiveSelection() const { return m_passive; }
    void setPassiveSelection(const TSelection& sel);
    // Both selections become null; the history is emptied.
    void resetSelections();
    // The cursor selection that was current at the library time `time`
    // (the current one when the history holds none that old).
    TSelection selectionAt(double time) const;

    // The cursor's rectangle for sel in page coordinates (full system height
    // with fullHeight); empty without score.
    QRect cursorRect(const TSelection& sel, bool fullHeight) const;
    bool isCursorShown() const { return m_cursorShown; }
    void setCursorShown(bool on) { m_cursorShown = on; }
    int selectionDisplayFlags() const { return m_selectionDisplay; }
    void setSelectionDisplayFlags(int flags) { m_selectionDisplay = flags; }

    // The marker rectangle of a selection end at pos (page coordinates).
    QRect cursorRect(const TPos& pos) const;
    // Which end of the selection a marker item stands for (0 anchor, 1
    // cursor); -1 for any other item. This form makes no markers.
    int markerIndex(const QGraphicsItem*) const { return -1; }

    // Renews the selection display of a page (-1: all pages); in this form
    // the trackers of the selected graphic objects. refreshSelectionItems
    // renews it for all pages.
    void updateSelectionItems(int page, bool force);
    void refreshSelectionItems();
    int selectionItemsRefreshCount() const { return m_refreshCount; }


    // Key handling: the keys reach the manager; none has an effect yet.
    void keyPressEvent(QKeyEvent* event);
    void keyReleaseEvent(QKeyEvent* event);
    // The view lost the keyboard focus or its window was deactivated.
    void focusLost();
    int keyPressCount() const { return m_keyPressCount; }
    // The view timer's tick: the cursor's blinking (never hidden while forced visible).
    void blinkCursor() {}
    // Keeps the cursor from blinking out, e.g. while a page turn takes its pictures.
    bool isCursorForcedVisible() const { return m_cursorForcedVisible; }
    void setCursorForcedVisible(bool on) { m_cursorForcedVisible = on; }

    // lyrics & held letters
    // The in-place editors: a one-line editor over the syllable at the
    // cursor in lyrics mode, a multi-line editor over a stave name. At most
    // one is open; closing it writes the text back as one undo step.
    bool startLyricEdit(NChord* chord, int verse);
    void openSyllableEditor(QGraphicsItem* parent, const QString& text, int cursorOffset, int endOffset,
                            const QRectF& rect, const QFont& font, int verse, int leftMargin);
    // True when the score changed. A stave-name editor is committed with cancel.
    bool finishLyricEdit(bool cancel);
    bool startStavenameEdit();
    bool finishStaveNameEdit(bool cancel);
    // The lyrics-mode keys that move the lyrics cursor; true when it moved.
    bool lyricKey(int key, bool ctrl);
    SyllableProxyWidget* editor() const { return m_editor; }
    // Whether an in-place editor is open (the view's backup check waits for its end).
    bool isEditorOpen() const { return !m_editor.isNull() || m_editorOpenForTest; }
    void setEditorOpen(bool on) { m_editorOpenForTest = on; }
    // Commits an open editor (the document is about to change or the view goes).
    void endEditor() { finishLyricEdit(false); }
    // Key handling while in lyrics mode (after the lyrics flag test of the view).
    void lyricsKeyPress(QKeyEvent* event);
    // Keys while the stave-name editor is open: true when the key goes on
    // (Return, Enter without Ctrl and Escape, which close the editor).
    bool staveNameEditorKeyPress(QKeyEvent* event);
    // A key release while an editor is open reaches the editor.
    void editorKeyRelease(QKeyEvent* event);

    // Held letters: while I, J, N, O, P, V or X is held, the cursor keys
    // correct the object at the cursor; all changes of one hold make one
    // undo step, closed when the letter is released.
    void SetKeyDown(char letter, bool down);
    bool isKeyDown(char letter) const;
    // A key while a letter is held: 0 no letter is held, 1 the key ends
    // here, 2 the key goes on to the character step.
    int heldLetterKeyPress(QKeyEvent* event);
    // The end of a held letter after its release (SetKeyDown(letter, false)
    // has run): the undo step is named and closed; O and P step right.
    void heldLetterRelease(char letter);
    // The view lost the keyboard focus or its window was deactivated: every
    // held letter is released as by its key.
    void releaseHeldLetters();
    // The parts of the N, I, J, V and O/P modes.
    void correctBeamStemRest(int key, int page);
    Command* changeStemLength(NChord* chord, int key);
    Command* changeRestPosition(Rest* rest, int key, int page);
    void setStemDirection(int key, int page);
    void shiftHorizontally(int key, int page);
    void setNotationStaff(int key);
    void transposeByKey(int key, int page);
    void adjustBeamGroupStems(VozOvudo* voice, int first, int last, int offset);
    void setTremoloBars(int bars, int page);

    // stand-ins until the cursor display lands
    void showCursor(bool on);
    void hideCursorItem();
    void reportSelectionChange();
    void moveCursorToViewPoint(const QPoint& viewportPoint, bool extend);

private:
    ZoreduvViewImpl* m_view;   // not owned
    Score* m_score = nullptr;  // not owned
    TSelection m_selection;
    TSelection m_passive;
    QList<QPair<double, TSelection>> m_history;
    bool m_cursorShown = false;
    int m_selectionDisplay = 0;
    int m_refreshCount = 0;
    int m_keyPressCount = 0;
    bool m_cursorForcedVisible = false;

    // lyrics & held letters
    QPointer<SyllableProxyWidget> m_editor;   // owned through its parent item
    int m_editorVerse = 0;
    double m_savedZ = 0.0;
    bool m_editorOpenForTest = false;
    bool m_keyDown[26] = {};
    quint32 m_heldSteps = 0;   // one bit per letter whose hold added commands to the open undo step
    // The syllable editor's part of the selection display (opened at the
    // cursor's chord in lyrics mode, committed otherwise).
    void updateLyricEditor(int page, bool force);
    // A key press that the open editor handles through the scene.
    void sendToEditor(QKeyEvent* event);
    // The syllable editor's width follows its text.
    void fitSyllableEditor();
    // The object at the cursor; null outside the voice.
    NoteObj* objectAtCursor() const;
    // Names and closes the undo step that the hold of letter opened.
    void closeHeldStep(char letter);
};
