#pragma once

#include "zoreduv_global.h"

#include "edit/TSelection.h"

#include <QList>
#include <QPair>
#include <QRect>
#include <QString>

class QGraphicsItem;
class QKeyEvent;
class Score;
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

    // ---- keys and note input
    // The keyboard message shown while no correction letter is held.
    static QString defaultKeyboardMessage();
    // The view lost the keyboard focus or its window was deactivated: the
    // keyboard shift returns to 0 and held letters end as by their keys.
    void focusLost();
    // True when the last Shift key pressed was the left one.
    bool lastShiftWasLeft() const { return m_lastShiftWasLeft; }
    // The native codes compared with key events (fixed at construction).
    quint32 leftShiftScanCode() const { return m_leftShiftScanCode; }
    quint32 rightShiftScanCode() const { return m_rightShiftScanCode; }
    quint32 plusVirtualKey() const { return m_plusVirtualKey; }
    quint32 minusVirtualKey() const { return m_minusVirtualKey; }
    // Clipboard keys on the cursor selection (they need editing and their keyboard flag).
    void editPaste();
    void editCut();
    void editCopy();
    // Inserts a note of the letter (0 C to 6 B of the key's scale) at the
    // cursor, or adds it to the chord there; with shift the keyboard shift
    // moves it by an octave.
    void insertNote(bool shift, bool addToChord, int letterIndex, int page);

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

    // Whether an in-place editor is open (the view's backup check waits for its end).
    bool isEditorOpen() const { return m_editorOpen; }
    void setEditorOpen(bool on) { m_editorOpen = on; }
    void endEditor() {}
    bool startStaveNameEdit() { return false; }

    // Key handling: the keys reach the manager; none has an effect yet.
    void keyPressEvent(QKeyEvent* event);
    void keyReleaseEvent(QKeyEvent* event);
    int keyPressCount() const { return m_keyPressCount; }
    // The view timer's tick: the cursor's blinking (never hidden while forced visible).
    void blinkCursor() {}
    // Keeps the cursor from blinking out, e.g. while a page turn takes its pictures.
    bool isCursorForcedVisible() const { return m_cursorForcedVisible; }
    void setCursorForcedVisible(bool on) { m_cursorForcedVisible = on; }

    // cursor & selection display
    bool moveCursor(int key, bool shift, bool ctrl, bool alt);
    void pageKey(int direction, bool shift);
    void showCursor(bool on);

    // lyrics & held letters
    void SetKeyDown(char letter, bool down);
    bool isKeyDown(char letter) const;
    void releaseHeldLetters();
    void lyricsKeyPress(QKeyEvent* event);
    bool staveNameEditorKeyPress(QKeyEvent* event);
    void editorKeyRelease(QKeyEvent* event);
    int heldLetterKeyPress(QKeyEvent* event);
    void heldLetterRelease(char letter);

private:
    ZoreduvViewImpl* m_view;   // not owned
    // ---- keys and note input
    // Hands a selection to the view (it hides and shows the cursor and reports the change).
    void setViewSelection(const TSelection& sel, bool makeVisible, bool forced);
    void specialKey(QKeyEvent* event);
    void characterKey(QChar c, QKeyEvent* event);
    // The character the character step works on; null when the key stops there.
    QChar characterOf(const QKeyEvent* event) const;
    bool noteLetter(QChar upper, QKeyEvent* event);
    void durationKey(QChar c);
    void pdfKey(int key, bool ctrl);
    // The degree of a letter relative to the key at pos (the score's pitch scale).
    int letterDegree(bool shift, int letterIndex, const TPos& pos) const;
    // A letter over a single selected head: that head moves to the letter's degree.
    void moveSelectedHead(bool shift, int letterIndex);
    bool m_lastShiftWasLeft = false;
    quint32 m_leftShiftScanCode = 0;
    quint32 m_rightShiftScanCode = 0;
    quint32 m_plusVirtualKey = 0;
    quint32 m_minusVirtualKey = 0;
    Score* m_score = nullptr;  // not owned
    TSelection m_selection;
    TSelection m_passive;
    QList<QPair<double, TSelection>> m_history;
    bool m_cursorShown = false;
    int m_selectionDisplay = 0;
    int m_refreshCount = 0;
    int m_keyPressCount = 0;
    bool m_editorOpen = false;
    bool m_cursorForcedVisible = false;
};
