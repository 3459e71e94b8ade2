#pragma once

#include "zoreduv_global.h"

#include "edit/TSelection.h"

#include <QList>
#include <QPair>
#include <QRect>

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
    bool m_editorOpen = false;
    bool m_cursorForcedVisible = false;
};
