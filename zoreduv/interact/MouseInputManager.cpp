// Mouse note input: the preview of the chord a click would produce under the
// pointer. Dragging and the edits on release live in their own file.
#include "interact/MouseInputManager.h"

#include "base/LibraryContext.h"
#include "items/DrawObjItem.h"
#include "items/ItemBuildFlags.h"
#include "items/LyricSyllableItem.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/ZoreduvInputState.h"
#include "view/ItemBuildContext.h"
#include "view/PageItem.h"
#include "view/StaveItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QBrush>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QPen>

namespace {

// Null while there is no LibraryContext; the callers then fall back to fixed defaults such as
// duration 2 and alteration 0.
ZoreduvInputState* mouseInputState()
{
    LibraryContext* impl = LibraryContext::instance();
    return impl ? &impl->input() : nullptr;
}

// The note object at index as a chord; null for anything else.
NChord* mouseInputChordAt(const VozOvudo* voice, int index)
{
    NoteObj* obj = voice ? voice->GetNoteObj(index) : nullptr;
    return obj && obj->IsChord() ? static_cast<NChord*>(obj) : nullptr;
}

// A colour as the model keeps it (0x00BBGGRR).
quint32 mouseInputPackedColour(const QColor& colour)
{
    // Red 255, green 128, blue 0 gives 0x000080FF. The alpha value is dropped.
    return quint32(colour.red()) | (quint32(colour.green()) << 8) | (quint32(colour.blue()) << 16);
}

} // namespace

// ---- ChordPreviewItem

ChordPreviewItem::ChordPreviewItem(NChord* chord, const ItemBuildContext& context, const QVector<QColor>& headColours)
    : ChordItem(chord, context, &headColours, true)
{
    // The preview sits under the pointer, so it takes no hover events, and its mouse handlers
    // ignore their events to let them reach the items below.
    setAcceptHoverEvents(false);
    setFlag(ItemIsSelectable, false);
}

ChordPreviewItem::~ChordPreviewItem() = default;

void ChordPreviewItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    event->ignore();
}

void ChordPreviewItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->ignore();
}

void ChordPreviewItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    event->ignore();
}

void ChordPreviewItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    event->ignore();
}

// ---- MouseInputItem

MouseInputItem::MouseInputItem(NChord* chord, const ItemBuildContext& context, const QVector<QColor>& headColours,
                               int column)
{
    // This item only groups its children and paints nothing itself, hence the empty bounding
    // rectangle. The chord item and the shade are its children and are deleted with it.
    setFlag(ItemHasNoContents, true);
    m_chordItem = new ChordPreviewItem(chord, context, headColours);
    m_chordItem->setParentItem(this);

    const Stave* stave = chord->voice ? chord->voice->stave : nullptr;
    const System* system = stave ? stave->system : nullptr;
    // Shading a column needs the position of the next one too. A column of -1, passed when an
    // existing chord is previewed, ends here with the chord item alone.
    if (!system || column < 0 || column + 1 >= system->_systemPositions.size())
        return;
    // The time column the new chord falls on, over the whole system.
    int top = 0;
    int bottom = 0;
    system->GetVertExtent(top, bottom, false);
    const int staveY = stave->Pos().y();
    const double x1 = system->_systemPositions.at(column).x - 100;
    const double x2 = system->_systemPositions.at(column + 1).x - 100;
    // The system's extent is moved into the stave's coordinates and padded by 200 at both ends.
    // With top 0, bottom 3000 and the stave at 1000, the shade runs from -1200 over a height of
    // 3400 to 2200.
    auto* shade = new RoundedRectItem(QRectF(x1, top - 200 - staveY, x2 - x1, bottom - top + 400), this);
    shade->setRadius(100);
    shade->setPen(Qt::NoPen);
    shade->setBrush(QColor(0, 0, 0, 30));
    m_columnItem = shade;
}

MouseInputItem::~MouseInputItem() = default;

QRectF MouseInputItem::boundingRect() const
{
    return QRectF();
}

void MouseInputItem::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}

// ---- MouseInputManager

MouseInputManager::MouseInputManager(ZoreduvViewImpl* view) : m_view(view) {}

MouseInputManager::~MouseInputManager()
{
    // A preview item the scene still holds must not reach the chord deleted here.
    if (MouseInputItem* item = m_inputItem.data()) {
        // The item is not deleted here, so its destroyed signal is cut off and its chord item
        // detached before the chord goes.
        disconnect(item, nullptr, this, nullptr);
        if (ChordPreviewItem* chordItem = item->chordItem())
            chordItem->detachNoteObj();
    }
    delete m_previewChord;
    m_previewChord = nullptr;
    m_hiddenItems.clear();
}

QPointF MouseInputManager::pointerScenePos() const
{
    ZoreduvView* widget = m_view ? m_view->view() : nullptr;
    return widget ? widget->mapToScene(m_view->lastMousePos()) : QPointF();
}

bool MouseInputManager::isTinkleAndMouseMode() const
{
    const ZoreduvInputState* input = mouseInputState();
    return input && input->tinkleMode() && input->mouseMode();
}

// Takes over the current duration and dots and tells whether they differ from the last call.
// Reading consumes the change: a second call straight after returns false, so updateInput calls it
// once and passes the result on.
bool MouseInputManager::readInputState()
{
    const ZoreduvInputState* input = mouseInputState();
    const int duration = input ? input->curDuration(1) : 2;
    const int state = input ? input->dotState() : 0;
    const int dots = ZoreduvInputState::dotsOfState(state);
    const bool changed = duration != m_duration || dots != m_dots;
    m_duration = duration;
    m_dots = dots;
    return changed;
}

bool MouseInputManager::updateDragValues(bool stateChanged)
{
    const Stave* stave = m_voice ? m_voice->stave : nullptr;
    const int lineDist = stave ? qMax(1, stave->LineDist()) : 180;
    // Scene y grows downwards, so dragging up gives positive steps. One step is half a line
    // distance and the cast cuts towards zero: at a distance of 180, 200 units up make 2 steps and
    // 80 units make none.
    const int steps = int((m_pressPos.y() - pointerScenePos().y()) / (0.5 * lineDist));
    const bool chromatic = !(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier);
    const ZoreduvInputState* input = mouseInputState();
    const int preference = input ? input->curAlteration() : 0;
    // Nothing that shapes the preview has changed, so the caller keeps the present item instead of
    // building it again.
    if (steps == m_dragSteps && chromatic == m_chromatic && preference == m_dragAlteration && !stateChanged)
        return false;
    m_dragSteps = steps;
    m_chromatic = chromatic;
    m_dragAlteration = preference;
    // Once set, m_moved survives a return to the starting pitch; resetDrag clears it.
    if (steps != 0)
        m_moved = true;
    return true;
}

// Finds the chord or the insertion place that the preview is to show. Kind 2 takes it from the
// given selection, other kinds from the pointer. The members are written only at the very end, so
// a failed search leaves the previous target in place, which updateInput still uses to clear the
// hover. stop is set when the shown preview already fits.
bool MouseInputManager::locateInput(int kind, const TSelection& selection, bool stateChanged, bool hadItem,
                                    bool& stop)
{
    stop = false;
    Score* score = m_view->score();
    const ZoreduvInputState* input = mouseInputState();
    const bool mouseMode = input && input->mouseMode();
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    if (!(mouseMode || kind == 2))
        return false;
    // A press on a head (kind 2) comes with the pointer on it, whatever the view last saw.
    if (kind != 2 && !m_view->isMouseInside())
        return false;
    if (!(m_view->interactionFlags() & 0x200) || (mods & (Qt::ShiftModifier | Qt::MetaModifier)) || !score)
        return false;
    ZoreduvDoc* doc = score->zoreduvDoc;
    if (kind != 2) {
        const TSelection current = m_view->selection();
        // Pointer input needs a normal cursor or a selected head; any other selection blocks the
        // preview.
        if (!current.IsNormalCursor() && current.head < 0)
            return false;
    }

    int page = 0;
    VozOvudo* voice = nullptr;
    Stave* stave = nullptr;
    int objectIndex = 0;
    int column = -1;
    bool insert = false;
    int x = 0;
    int y = 0;
    if (kind == 2) {
        // The indexes come from outside, so each level is checked against its parent before it is
        // used to fetch the next one.
        const TPos& end = selection.EndPos();
        if (end.system < 0 || end.system >= score->NSystems())
            return false;
        System* system = score->System(end.system);
        if (end.stave < 0 || end.stave >= system->NStaves())
            return false;
        stave = system->GetStave(end.stave);
        if (end.voice < 0 || end.voice >= stave->NVoices())
            return false;
        voice = stave->GetVoice(end.voice);
        objectIndex = end.object;
        NoteObj* obj = voice->GetNoteObj(objectIndex);
        if (!obj)
            return false;
        x = obj->XPos();
        page = qMax(0, end.GetPage(doc));
    } else {
        const QPointF scenePos = pointerScenePos();
        page = m_view->pageAtScenePos(scenePos);
        if (page < 0 || page >= m_view->pageCount())
            return false;
        // The point goes from scene to page to system coordinates, and for the stave only y is
        // shifted. From there on x counts from the system and y from the stave.
        QPoint point = (scenePos - QPointF(m_view->pageOrigin(page))).toPoint();
        const int systemIndex = score->SystemAtPoint(page, point);
        if (systemIndex < 0 || systemIndex >= score->NSystems())
            return false;
        System* system = score->System(systemIndex);
        point -= system->Pos();
        const int staveIndex = system->StaveAt(point.y());
        if (staveIndex < 0 || staveIndex >= system->NStaves())
            return false;
        stave = system->GetStave(staveIndex);
        point.ry() -= stave->y;
        if (stave->NVoices() == 0)
            return false;
        // The check for an empty stave above keeps the upper bound at 0 or more, so the clamped
        // index always names a voice.
        const int voiceIndex = qBound(0, stave->activeVoice, stave->NVoices() - 1);
        voice = stave->GetVoice(voiceIndex);
        const bool strict = !(mods & Qt::ControlModifier);
        if (!voice->GetHitObj(point, strict, true, false, &insert, &objectIndex, &column, &x))
            return false;
        // Only an insertion has to be a valid input position. For an existing object the column is
        // set back to -1, which keeps the later comparison stable and leaves the column unshaded.
        if (insert) {
            TPos pos(systemIndex, staveIndex, voiceIndex, objectIndex, column, 0, 0);
            pos.MakeValid(doc);
            if (!pos.IsValidInputPos(doc, TPos::InputNotes))
                return false;
        } else {
            column = -1;
        }
        y = point.y();
    }

    if (objectIndex < 0)
        return false;
    // The preview becomes a child of the voice's item, so a voice that has no item in this view
    // cannot show one.
    QGraphicsItem* voiceItem = voice->findItem(m_view);
    QGraphicsItem* staveItem = stave->staveItems.value(m_view, nullptr);
    if (!voiceItem || !staveItem)
        return false;
    NChord* chord = nullptr;
    // Existing objects other than chords end the search; on insertion chord stays null, and the
    // code below tests it for that.
    if (!insert) {
        chord = mouseInputChordAt(voice, objectIndex);
        if (!chord)
            return false;
    }

    Clef clef;
    Key key;
    Meter meter;
    voice->GetClefKeyMeter(objectIndex, &clef, &key, &meter);
    const int reference = clef.InputPitch() - key.DiatonicPitch();
    int pitch = reference;
    if (kind == 2) {
        const int head = selection.head;
        if (!chord || head < 0 || head >= chord->NHeads())
            return false;
        pitch = chord->heads[head].Pitch();
    } else {
        // One diatonic step per half line distance from the clef's reference line,
        // rounded to the nearest step; exactly half-way the step farther from that line wins.
        const int lineDist = qMax(1, stave->LineDist());
        // Two branches keep the dividend positive, because integer division cuts towards zero. At
        // a line distance of 180, y 44 gives 356 / 360 = 0 steps and y 45 gives 360 / 360 = 1 step
        // down; y -45 gives 1 step up.
        if (y < 1)
            pitch = reference + (lineDist - 4 * y) / (2 * lineDist);
        else
            pitch = reference - (lineDist + 4 * y) / (2 * lineDist);
    }
    // ValidPitch is asked of the pointed chord, else of the last preview chord, else of a
    // temporary one. The last preview chord is still alive here, as buildPreviewChord replaces it
    // only later.
    const NChord* validator = chord ? chord : m_previewChord;
    if (validator ? !validator->ValidPitch(pitch, clef, key) : !NChord(0, 0, 0, 0, 0).ValidPitch(pitch, clef, key))
        return false;
    // Ctrl switches to the second pair of offsets, which bound the allowed pitches around the
    // reference.
    const int range = (mods & Qt::ControlModifier) ? 1 : 0;
    int lowest = reference + m_lowerOffsets[range];
    int highest = reference + m_upperOffsets[range];
    if (chord) {
        // The chord's own heads are always reachable. Its extents are read from the
        // heads: once laid out, the chord keeps them as staff positions, not pitches.
        for (int i = 0; i < chord->NHeads(); ++i) {
            lowest = qMin(lowest, chord->heads[i].Pitch());
            highest = qMax(highest, chord->heads[i].Pitch());
        }
    }
    // A press on a head is exempt from the range, since its pitch was read from the chord itself.
    if (kind != 2 && (pitch < lowest || pitch > highest))
        return false;

    bool headExists = false;
    int alteration = input ? input->curAlteration() : 0;
    if (chord) {
        // An existing head keeps its own alteration; a new one gets the alteration set in the
        // input state.
        const int at = chord->PosOfPitch(pitch);
        if (at >= 0) {
            headExists = true;
            alteration = chord->heads[at].Alter();
        }
    }
    // Under the edit constraint of value 1 heads may be moved or deleted, not added.
    if (chord && !headExists && doc && (int(doc->editConstraints()) & 1))
        return false;

    // Pointer moves within the same pitch step and place stop here, so the item is not rebuilt on
    // every mouse move. The raw y is left out of the comparison; only the pitch made from it
    // counts.
    if (hadItem && page == m_page && voice == m_voice && objectIndex == m_objectIndex && column == m_column
        && insert == m_insert && x == m_x && headExists == m_headExists && pitch == m_pitch
        && alteration == m_alteration && !stateChanged) {
        stop = true;
        return true;
    }
    m_page = page;
    m_voice = voice;
    m_voiceItem = voiceItem;
    m_staveItem = staveItem;
    m_objectIndex = objectIndex;
    m_column = column;
    m_insert = insert;
    m_x = x;
    m_headExists = headExists;
    m_clef = clef;
    m_key = key;
    m_meter = meter;
    m_pitch = pitch;
    m_alteration = alteration;
    return true;
}

void MouseInputManager::updateInput(int kind, const TSelection& selection)
{
    if (kind >= 0 && kind < 3)
        ++m_refreshCount[kind];
    if (!m_view)
        return;
    // Read for all kinds, including 1, so the stored values keep up even when no preview follows.
    const bool stateChanged = readInputState();
    const bool hadItem = hasInputItem();
    bool preview = false;
    // During a drag the target stays the one that was pressed; only the steps, the Alt key and the
    // input state matter. Kind 1 goes to the other branch, which ends the drag and shows no
    // preview.
    if (hadItem && m_dragging && kind != 1) {
        if (!updateDragValues(stateChanged))
            return;
        preview = true;
    } else {
        resetDrag();
        bool stop = false;
        if (kind != 1)
            preview = locateInput(kind, selection, stateChanged, hadItem, stop);
        if (stop)
            return;
        // Neither an old nor a new preview: the hover and the cursor are left alone.
        if (!hadItem && !preview)
            return;
    }

    const VozOvudo* oldVoice = hadItem ? m_voice : nullptr;
    // The old item must go before showPreview, because buildPreviewChord deletes the chord that
    // item draws.
    removeInputItem();
    if (preview) {
        showPreview(hadItem, oldVoice);
    } else if (m_view->isHoverFeedbackOn()) {
        // The voice item outlives the preview it held.
        if (!m_voiceItem || !m_voiceItem->isUnderMouse()) {
            if (PageItem* pageItem = m_view->pageItem(m_page))
                pageItem->clearHover();
        }
    }
    updateCursor();
}

void MouseInputManager::removeInputItem()
{
    if (MouseInputItem* item = m_inputItem.data()) {
        // Deleting the item emits destroyed at once. The flag makes on_inputItemDestroyed return,
        // which would otherwise reset the drag in the middle of an update and lose its steps.
        m_deletingItem = true;
        delete item;
        m_deletingItem = false;
        // The pointed chord's own items come back only when the preview was still alive; if the
        // scene deleted it, the list has already been emptied.
        for (QGraphicsItem* hidden : qAsConst(m_hiddenItems))
            hidden->setVisible(true);
    }
    m_hiddenItems.clear();
}

void MouseInputManager::showPreview(bool hadItem, const VozOvudo* oldVoice)
{
    QVector<QColor> headColours;
    buildPreviewChord(headColours);
    // Checked before anything is hidden, so a failed build leaves the real chord visible.
    if (!m_previewChord)
        return;

    m_hiddenItems.clear();
    // The clone takes the place of the pointed chord, whose child items are hidden meanwhile;
    // lyric syllables stay visible.
    if (!m_insert) {
        NoteObj* pointed = m_voice->GetNoteObj(m_objectIndex);
        if (QGraphicsItem* own = pointed ? pointed->findItem(m_view) : nullptr) {
            const QList<QGraphicsItem*> children = own->childItems();
            for (QGraphicsItem* child : children) {
                // Children that are already invisible are not recorded, so removeInputItem does
                // not reveal them later.
                if (!child->isVisible() || dynamic_cast<LyricSyllableItem*>(child))
                    continue;
                child->setVisible(false);
                m_hiddenItems.append(child);
            }
        }
    }

    ItemBuildContext context = m_view->buildContext(m_page);
    if (m_voice->stave)
        m_voice->stave->PrepareMusicFonts();
    NoteObj::SetItemPasses(true, true, true);
    ItemBuildFlags::setCurrentVoice(context, true);
    auto* item = new MouseInputItem(m_previewChord, context, headColours, m_insert ? m_column : -1);
    m_inputItem = item;
    // As a child of the voice item the preview shares its coordinates and is deleted with it. The
    // destroyed connection tells the manager when that happens.
    item->setParentItem(m_voiceItem);
    connect(item, &QObject::destroyed, this, &MouseInputManager::on_inputItemDestroyed);
    ++m_buildCount;

    if (m_view->isHoverFeedbackOn() && (!hadItem || oldVoice != m_voice)) {
        if (PageItem* pageItem = m_view->pageItem(m_page))
            pageItem->clearHover();
        if (QGraphicsScene* scene = m_view->scene()) {
            const QPointF scenePos = pointerScenePos();
            for (QGraphicsItem* target : {m_voiceItem, m_staveItem}) {
                // A scene can send events only to its own items. Each target gets the pointer
                // position in its own coordinates as well.
                if (!target || target->scene() != scene)
                    continue;
                QGraphicsSceneHoverEvent enter(QEvent::GraphicsSceneHoverEnter);
                enter.setScenePos(scenePos);
                enter.setPos(target->mapFromScene(scenePos));
                enter.setModifiers(QGuiApplication::queryKeyboardModifiers());
                scene->sendEvent(target, &enter);
            }
        }
    }
}

void MouseInputManager::layoutPreviewChord(NChord* chord) const
{
    // A chord of a beam group keeps its stem direction; others get theirs again.
    chord->RecalcLayout(chord->BeamFlag() == 0);
}

// Builds the chord to draw without touching the document: either a new chord with one head or a
// changed clone of the pointed chord. headColours ends with one entry per head of the result, an
// invalid colour meaning no special one.
void MouseInputManager::buildPreviewChord(QVector<QColor>& headColours)
{
    const QColor colour = m_view->inputColor();
    int target = m_pitch;
    int targetAlteration = m_alteration;
    targetPitch(target, targetAlteration);
    // An alteration of 0 gives -4 whatever the key says. Otherwise the key's alteration is added:
    // key 1 and own 1 give 2, key 1 and own -1 give 0.
    const int shown = targetAlteration == 0 ? -4 : m_key.Alteration(target) + targetAlteration;

    // The manager owns this chord. It is set to null at once, so an early return below leaves no
    // dangling pointer and showPreview sees that there is nothing to draw.
    delete m_previewChord;
    m_previewChord = nullptr;
    headColours.clear();

    if (m_insert) {
        const ZoreduvInputState* input = mouseInputState();
        auto* chord = new NChord(m_duration, m_dots, target, targetAlteration, input ? input->curHeadShape() : 0);
        // The chord is told its voice and index but is not put into the voice here. Clef, key and
        // meter are those locateInput found at the place, and they are set before the layout runs.
        chord->voice = m_voice;
        chord->index = quint16(m_objectIndex);
        chord->clef = m_clef;
        chord->key = m_key;
        chord->meter = m_meter;
        chord->heads[0].SetAccidentalKind(shown);
        chord->color = mouseInputPackedColour(colour);
        chord->x = m_x;
        layoutPreviewChord(chord);
        headColours.fill(QColor(), chord->NHeads());
        m_previewChord = chord;
        return;
    }

    NChord* pointed = mouseInputChordAt(m_voice, m_objectIndex);
    if (!pointed)
        return;
    auto* chord = static_cast<NChord*>(pointed->Clone());
    // The clone of an invisible chord must still show as a preview.
    chord->SetInvisible(false);
    int head = -1;
    if (m_headExists) {
        head = chord->PosOfPitch(m_pitch);
        // Without drag steps the clone keeps its pitches and layout, and the head under the
        // pointer is only coloured.
        if (m_dragSteps != 0) {
            head = chord->ChangeHeadPitch(m_pitch, target, targetAlteration);
            if (head >= 0)
                chord->heads[head].SetAccidentalKind(shown);
            // Also when the head merged away: the other heads take their places again.
            layoutPreviewChord(chord);
        }
        // Sized after the change, since a merged head leaves the chord with fewer heads. In that
        // case head is negative and no head gets the colour.
        headColours.fill(QColor(), chord->NHeads());
        if (head >= 0) {
            headColours[head] = colour;
            // With a single head the whole chord takes the input colour; with more, only the head
            // concerned does.
            if (chord->NHeads() == 1)
                chord->color = mouseInputPackedColour(colour);
        }
    } else {
        // A new head can be dragged onto a pitch the chord already has. The clone then stays as it
        // is and nothing is coloured.
        if (chord->PosOfPitch(target) < 0) {
            head = chord->ToggleHead(target);
            if (head >= 0) {
                chord->heads[head].SetAlter(targetAlteration);
                chord->heads[head].SetAccidentalKind(shown);
                layoutPreviewChord(chord);
            }
        }
        headColours.fill(QColor(), chord->NHeads());
        if (head >= 0)
            headColours[head] = colour;
    }
    m_previewChord = chord;
}

TPos MouseInputManager::inputPos() const
{
    if (!hasInputItem() || !m_voice || !m_voice->stave || !m_voice->stave->system)
        return TPos(0, 0, 0, 0, 0, 0, 0);
    // The indexes are looked up afresh from the stored voice, so only the object index and the
    // column date from the last search.
    TPos pos(m_voice->stave->system->FindIndex(), m_voice->stave->FindIndex(), m_voice->FindIndex(), m_objectIndex,
             m_column, 0, 0);
    if (Score* score = m_view->score())
        pos.MakeValid(score->zoreduvDoc);
    return pos;
}

QString MouseInputManager::cursorSuffix() const
{
    if (!hasInputItem())
        return QString();
    const ZoreduvInputState* input = mouseInputState();
    if (input && input->tinkleMode())
        return QString();
    // A new head shows Add until a drag starts, then Move. An existing head in a chord of two or
    // more shows DelMove in mouse mode, and Move once it has been dragged away from its pitch.
    if (!m_headExists)
        return m_dragging ? QStringLiteral("Move") : QStringLiteral("Add");
    if (m_moved)
        return QStringLiteral("Move");
    if (input && input->mouseMode() && m_previewChord && m_previewChord->NHeads() > 1)
        return QStringLiteral("DelMove");
    return QStringLiteral("Move");
}

void MouseInputManager::updateCursor()
{
    ZoreduvView* widget = m_view ? m_view->view() : nullptr;
    LibraryContext* impl = LibraryContext::instance();
    // Without a preview the viewport gets its usual cursor back.
    if (!hasInputItem() || !widget || !impl) {
        if (m_view)
            m_view->resetViewportCursor();
        return;
    }
    widget->viewport()->setCursor(impl->mouseInputCursor(cursorSuffix()));
}

void MouseInputManager::resetDrag()
{
    // The status texts are cleared only if a drag was running, so calling this on every plain
    // pointer move does not wipe other messages. m_dragging falls before the view is called.
    if (m_dragging && m_view) {
        m_dragging = false;
        m_view->setPriorityStatusInfo(0, QString());
        m_view->clearHoverStatusInfo();
    }
    m_dragging = false;
    m_dragSteps = 0;
    m_moved = false;
}

void MouseInputManager::on_inputItemDestroyed()
{
    // Set while removeInputItem deletes the item itself; that function then does its own tidying
    // and the drag goes on.
    if (m_deletingItem)
        return;
    // The scene deleted the preview with its page: the hidden items went with it.
    m_hiddenItems.clear();
    resetDrag();
    updateCursor();
}
