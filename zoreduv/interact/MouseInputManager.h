#pragma once

#include "zoreduv_global.h"

#include "base/Clef.h"
#include "base/Key.h"
#include "base/Meter.h"
#include "items/ChordItem.h"
#include "scoreedit/TSelection.h"

#include <QColor>
#include <QGraphicsItem>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVector>

class ItemBuildContext;
class NChord;
class QGraphicsSceneContextMenuEvent;
class QGraphicsSceneMouseEvent;
class QPainter;
class QStyleOptionGraphicsItem;
class QWidget;
class VozOvudo;
class ZoreduvViewImpl;

// The chord shown under the pointer during mouse note input. It lets every
// click through to the items below it.
class ZOREDUV_EXPORT ChordPreviewItem : public ChordItem
{
public:
    ChordPreviewItem(NChord* chord, const ItemBuildContext& context, const QVector<QColor>& headColours);
    ~ChordPreviewItem() override;

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
};

// The holder of the mouse input preview: the preview chord and, at an
// insertion point, the shaded time column. It draws nothing itself and
// belongs to the scene (its parent is the voice's item).
class ZOREDUV_EXPORT MouseInputItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    MouseInputItem(NChord* chord, const ItemBuildContext& context, const QVector<QColor>& headColours, int column);
    ~MouseInputItem() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The preview chord's item and the shaded column (null when none).
    ChordPreviewItem* chordItem() const { return m_chordItem; }
    QGraphicsItem* columnItem() const { return m_columnItem; }

private:
    ChordPreviewItem* m_chordItem = nullptr;   // child
    QGraphicsItem* m_columnItem = nullptr;     // child
};

// Note input with the mouse for one view: the preview of the chord a click
// would produce under the pointer (a new chord at an insertion point, or the
// pointed chord with a head added, moved or about to be deleted), the drag of
// the previewed head and the edit on release. The view hands its mouse and
// state events to it; the same machinery serves head dragging without mouse
// mode (the chord item hands the pressed head over).
class ZOREDUV_EXPORT MouseInputManager : public QObject
{
    Q_OBJECT

public:
    explicit MouseInputManager(ZoreduvViewImpl* view);
    ~MouseInputManager() override;

    // Kind 0 follows the pointer, kind 1 removes the preview, kind 2 takes the
    // note head that the selection designates (the selection is read only for
    // kind 2).
    void updateInput(int kind, const TSelection& selection = TSelection());
    bool hasInputItem() const { return !m_inputItem.isNull(); }
    // The position of the preview (a valid TPos of the view's document); the
    // zero position without a preview.
    TPos inputPos() const;
    // Sets the viewport cursor for the current preview state.
    void updateCursor();
    // Ends a drag (also clears the drag's status text when one was running).
    void resetDrag();

    // ---- dragging and the edits on release
    // A left press on the preview starts a drag.
    void startDrag();
    // An input item exists and a drag is running.
    bool isDragging() const;
    // The drag has wandered sideways beyond its limit: the view hands it over
    // to its range selection.
    bool isHorizontalDrag() const;
    // The release: applies the previewed change as one undo step, plays the
    // chord, resets the one-shot input values and moves the cursor.
    void finishDrag();
    // The pitch and alteration the preview shows and a release applies: the
    // pointed pitch moved by the drag steps (chromatically or diatonically).
    void targetPitch(int& pitch, int& alteration) const;

    // ---- state (read by the view's tests and the drag)
    MouseInputItem* inputItem() const { return m_inputItem.data(); }
    NChord* previewChord() const { return m_previewChord; }
    int page() const { return m_page; }
    VozOvudo* voice() const { return m_voice; }
    int objectIndex() const { return m_objectIndex; }
    int column() const { return m_column; }
    bool isInsert() const { return m_insert; }
    int inputX() const { return m_x; }
    bool headExists() const { return m_headExists; }
    int pitch() const { return m_pitch; }
    int alteration() const { return m_alteration; }
    int dragSteps() const { return m_dragSteps; }
    bool isChromatic() const { return m_chromatic; }
    bool hasMoved() const { return m_moved; }
    const QVector<QGraphicsItem*>& hiddenItems() const { return m_hiddenItems; }
    // The cursor suffix the current state asks for ("", "Add", "Move",
    // "DelMove"); empty without a preview too.
    QString cursorSuffix() const;
    // How often a preview was built and how often updateInput ran per kind.
    int buildCount() const { return m_buildCount; }
    int refreshCount(int kind) const { return kind >= 0 && kind < 3 ? m_refreshCount[kind] : 0; }

public slots:
    void on_inputItemDestroyed();

private:
    // The steps of updateInput.
    bool readInputState();
    bool updateDragValues(bool stateChanged);
    // The position and pitch under the pointer (or of the selection's head,
    // kind 2), stored when a preview is wanted; stop tells that nothing
    // changed since the shown preview.
    bool locateInput(int kind, const TSelection& selection, bool stateChanged, bool hadItem, bool& stop);
    void removeInputItem();
    void showPreview(bool hadItem, const VozOvudo* oldVoice);
    // Builds the preview chord and its head colours.
    void buildPreviewChord(QVector<QColor>& headColours);
    void layoutPreviewChord(NChord* chord) const;
    QPointF pointerScenePos() const;
    bool isTinkleAndMouseMode() const;

    int m_lowerOffsets[2] = {-10, -25};
    int m_upperOffsets[2] = {10, 25};
    ZoreduvViewImpl* m_view;                     // not owned
    QPointer<MouseInputItem> m_inputItem;        // owned by the scene
    int m_page = 0;
    VozOvudo* m_voice = nullptr;
    QGraphicsItem* m_voiceItem = nullptr;
    QGraphicsItem* m_staveItem = nullptr;
    int m_objectIndex = 0;
    int m_column = -1;
    bool m_insert = false;
    int m_x = 0;
    bool m_headExists = false;
    Clef m_clef;
    Key m_key;
    Meter m_meter;
    int m_pitch = 0;
    int m_alteration = 0;
    int m_duration = 0;
    int m_dots = 0;
    NChord* m_previewChord = nullptr;            // owned until inserted
    QVector<QGraphicsItem*> m_hiddenItems;
    bool m_dragging = false;
    QPointF m_pressPos;
    int m_dragSteps = 0;
    bool m_chromatic = false;
    int m_dragAlteration = 0;
    bool m_moved = false;
    bool m_deletingItem = false;

    int m_buildCount = 0;
    int m_refreshCount[3] = {0, 0, 0};
};
