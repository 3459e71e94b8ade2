#pragma once

#include <QCoreApplication>
#include "zoreduv_global.h"

#include "interact/SyllableProxyWidget.h"
#include "scoreedit/TSelection.h"

#include <QList>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVector>

class Command;
class CursorItem;
class NChord;
class NoteObj;
class QFont;
class QGraphicsItem;
class QKeyEvent;
class QPainterPath;
class QRectF;
class Rest;
class Score;
class SelAdjustItem;
class SelItem;
class VozOvudo;
class ZoreduvViewImpl;

// The keyboard side of a score view: the keys, the cursor selection and the
// passive selection with a time-stamped history of cursor selections, and
// their display (cursor item, selection frames and markers, marked items).
class ZOREDUV_EXPORT KeyboardManager
{
    Q_DECLARE_TR_FUNCTIONS(KeyboardManager)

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

    // Key handling: the view hands every key event over unchanged.
    void keyPressEvent(QKeyEvent* event);
    void keyReleaseEvent(QKeyEvent* event);
    int keyPressCount() const { return m_keyPressCount; }

    // cursor & selection display
    TSelection selection() const { return m_selection; }
    // Takes the cursor selection and rebuilds the selection items of all
    // pages (nothing when it equals the last reported one); scrolling it
    // into view is the view's part.
    void setSelection(const TSelection& sel);
    TSelection passiveSelection() const { return m_passive; }
    // Shown in place of the cursor selection while not empty; always rebuilds.
    void setPassiveSelection(const TSelection& sel);
    // Both selections become null (the history and the last report go too:
    // they belong to the document that was shown).
    void clearSelections();
    // The cursor at the start of the first page, no passive selection.
    void resetToDocStart();
    // The selection frames, the markers, the marked items, the trackers and
    // the edit hint of one page (-1 all pages); without force an unchanged
    // selection rebuilds nothing for all pages.
    void updateSelectionItems(int page, bool force);
    void refreshSelectionItems() { updateSelectionItems(-1, true); }
    void updatePageSelectionItems(int page) { updateSelectionItems(page, false); }
    // Emits the view's si_selectionChanged once per changed selection.
    void reportSelectionChange();
    int selectionItemsRefreshCount() const { return m_refreshCount; }
    // bit 1: rounded frames; bit 2: selected items in the selection colour.
    int selectionDisplay() const { return m_selectionDisplay; }

    // The cursor item: made (true) or removed (false); hideCursorItem only hides it.
    void showCursor(bool on);
    void hideCursorItem();
    bool isCursorShown() const { return m_cursorShown; }
    CursorItem* cursorItem() const { return m_cursorItem; }
    // The view timer's tick: the cursor's blinking (never hidden while forced visible).
    void blinkCursor();
    // Keeps the cursor from blinking out, e.g. while a page turn takes its pictures.
    bool isCursorForcedVisible() const { return m_cursorForcedVisible; }
    void setCursorForcedVisible(bool on) { m_cursorForcedVisible = on; }

    // The cursor rectangle of a position (page coordinates): the voices of a
    // stave get cursors stacked from top to bottom.
    QRect cursorRect(const TPos& pos) const;
    // The rectangle the cursor item takes for sel (page coordinates); stave
    // asks for a bar as high as the system.
    QRect inputCursorRect(const TSelection& sel, bool stave) const;

    // The cursor keys (Qt key codes); false after an enharmonic step and
    // whenever the selected graphic objects took the key.
    bool moveCursor(int key, bool shift, bool ctrl, bool alt);
    // PageUp (direction -1) and PageDown (+1) without Ctrl.
    void pageKey(int direction, bool shift);
    // The cursor to the score position under a viewport point.
    void moveCursorToViewPoint(const QPoint& viewportPoint, bool extend);

    // The cursor selection that was current at the library time `time`
    // (the current one when the history holds none that old).
    TSelection selectionAt(double time) const;
    int historySize() const { return m_history.size(); }
    // 0 or 1 for the two range markers, -1 for any other item.
    int markerIndex(const QGraphicsItem* item) const;
    SelAdjustItem* marker(int index) const { return index == 0 || index == 1 ? m_markers[index] : nullptr; }
    int frameItemCount() const;
    SelItem* frameItem(int i) const { return i >= 0 && i < m_frames.size() ? m_frames.at(i) : nullptr; }

    // The stave name of the cursor as a tool tip beside rect (page coordinates).
    void showStaveToolTip(const QRect& rect, int page);
    QString lastStaveToolTip() const { return m_lastToolTip; }

    // The outline of the part of sel inside one system in page coordinates;
    // band receives the voice band of a range inside one voice of a stave
    // with several voices (else null), page the system's page (-1 without
    // an object of the range).
    QPainterPath systemSelectionPath(int system, const TSelection& sel, int pageFilter, QRectF& band, int& page) const;
    // Closes the gaps between neighbouring valid rectangles in the middle.
    static void closeRectGaps(QVector<QRectF>& rects);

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
    int m_keyPressCount = 0;

    // cursor & selection display
    void deleteFrameItems();
    void deleteMarkers();
    void markRangeItems(int system, int page, int type);
    void markDrawObjItems(const TPos& pos, int page);
    bool editHintForDrawObjs() const;
    TSelection m_lastReported;
    QList<QPair<double, TSelection>> m_history;
    TSelection m_passive;
    QVector<SelItem*> m_frames;
    int m_frameBase = 0;
    SelAdjustItem* m_markers[2] = {nullptr, nullptr};
    CursorItem* m_cursorItem = nullptr;
    double m_lastBlink = 0.0;
    bool m_blinking = false;
    bool m_blinkHidden = false;
    int m_toolTipLayout = -2147483647 - 1;
    int m_toolTipVoice = -2147483647 - 1;
    QString m_lastToolTip;
    int m_selectionDisplay = 0;
    int m_refreshCount = 0;
    bool m_cursorShown = false;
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
