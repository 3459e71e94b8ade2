/*
 * Shows and edits the beat grid of a recording: variant 1 is a strip of marker triangles, variant
 * 0 draws beat lines, bar numbers and curves over the carpet. Both read the document's BeatTable,
 * whose positions are sample numbers, and convert them through the view's time axis. hitTest
 * describes what lies under the mouse as kind 0 (a marker, by index) or kind 1 (a place without a
 * marker, by sample), and hover, texts, press and context menu work from that entry. mousePress
 * begins an editor operation in m_op, trackMove recomputes it and trackEnd commits it, in that
 * order.
 */
#include "views/overlays/ObjBeatElems.h"

#include "analysis/ToneAreaData.h"
#include "document/RecogDoc.h"
#include "document/research/ResearchCurves.h"
#include "edit/RecogEditor.h"
#include "neural/FeatureMatrix.h"
#include "edit/RecogOpBeatTabDrag.h"
#include "managers/DisplayManager.h"
#include "managers/EditManager.h"
#include "managers/IconManager.h"
#include "paint/PaintBasics.h"
#include "scrollzoom/ScrollZoomClientWidget.h"
#include "shell/Gui.h"
#include "tools/GuiTools.h"
#include "views/ObjManager.h"
#include "views/RecogView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const QColor kBarLineColor(0x00, 0x58, 0xb0);
// The alpha of the line colours is multiplied by the view's beat intensity when the lines are
// painted.
const QColor kBeatLineColor(0, 0, 0, 0xa0);
const QColor kMarkerOutline(0x66, 0x66, 0x66);
const QColor kAnyBeatFill(0xea, 0xea, 0xea);
const QColor kSelectedBack(0xff, 0xc6, 0x00, 0xf0);
const QColor kHoveredBack(0, 0, 0, 0x20);
const QColor kHintText(0x90, 0x90, 0x90);

// Binary search, so the list must be sorted by position. Gives list.size() when every entry lies
// before tick; with positions 100, 200, 200 and tick 200 the result is 1.
template <typename T>
int firstAtOrAfter(const QVector<T>& list, int tick)
{
    const auto it = std::lower_bound(list.begin(), list.end(), tick,
                                     [](const T& e, int t) { return e.position < t; });
    return int(it - list.begin());
}

// The counterpart from the other side: -1 when every entry lies after tick, so the result plus one
// is always a valid insertion index. With positions 100, 200, 200 and tick 200 the result is 2.
template <typename T>
int lastAtOrBefore(const QVector<T>& list, int tick)
{
    const auto it = std::upper_bound(list.begin(), list.end(), tick,
                                     [](int t, const T& e) { return t < e.position; });
    return int(it - list.begin()) - 1;
}

} // namespace

ObjBeatElems::ObjBeatElems(RecogView* view, int variant, ScrollZoomClientWidget* host)
    : m_doc(view->recogDoc())
    , m_view(view)
    , m_variant(variant)
    , m_host(host)
{
    // The static makes the registration run once, however many overlays are constructed.
    static const int registered = qRegisterMetaType<ObjBeatElemsHD>("ObjBeatElemsHD");
    Q_UNUSED(registered);
}

ObjBeatElems::~ObjBeatElems() = default;

// An entry without our data type gives a default-constructed value instead of failing. Code that
// takes kind 0 from it therefore checks the index against the marker list before using it.
ObjBeatElemsHD ObjBeatElems::hoverData(const ObjHoverInfo& info)
{
    return info.data.canConvert<ObjBeatElemsHD>() ? info.data.value<ObjBeatElemsHD>() : ObjBeatElemsHD();
}

ObjHoverInfo ObjBeatElems::hoverInfo(int kind, int index)
{
    return ObjHoverInfo(kHitDistance, QVariant::fromValue(ObjBeatElemsHD{ kind, index }));
}

// ---------------------------------------------------------------- geometry

double ObjBeatElems::tickToX(int tick) const
{
    return m_view->timeToPix(m_doc->sampleToTime(tick), true);
}

int ObjBeatElems::xOf(int tick) const
{
    // Lines and markers share this rounding to whole pixels, so a marker sits exactly on the line
    // of the same sample.
    return int(std::lround(tickToX(tick)));
}

// The result is not limited to the recording: left of its start it is negative, and hitTest has to
// check the range itself.
int ObjBeatElems::nearestTick(double x) const
{
    return int(std::lround(m_doc->timeToSampleF(m_view->pixToTime(x, true))));
}

// A first beat counts as a bar line just while bar lines are switched on; otherwise it has the
// width and margin of an ordinary beat. With x = 100 and width 3 the rectangle runs from 99 to
// 102, which covers the pixels 99 to 101. For hits the margin is added on both sides.
QRectF ObjBeatElems::lineRect(int beat, bool forHit) const
{
    const BeatTable& bt = m_doc->beatTable();
    const BeatInfo& b = bt.beats.at(beat);
    const bool bar = m_view->viewSettings().barLines && b.beat == 0;
    const double w = bar ? m_barLineWidth : m_beatLineWidth;
    const double margin = forHit ? (bar ? m_barLineMargin : m_beatLineMargin) : 0.0;
    const QRect client = m_host->clientRect();
    const double cx = xOf(b.position) + 0.5;
    return QRectF(cx - w / 2.0 - margin, client.top(), w + 2.0 * margin, client.height());
}

// The triangle's box plus the margin on all four sides. Hit test, selection background and the
// overlap check for new markers share it, so a change here alters all three.
QRectF ObjBeatElems::markerRect(int tick) const
{
    const double cx = xOf(tick) + 0.5;
    const double half = m_markerHalfWidth + m_markerMargin;
    const double top = m_markerTop - m_markerMargin;
    return QRectF(cx - half, top, 2.0 * half, m_markerHeight + 2.0 * m_markerMargin);
}

// With beat lines off and bar lines on, just the first beats remain. paintCarpet applies the same
// condition in its line loop; the two must agree, or invisible lines could be grabbed.
bool ObjBeatElems::isBeatDrawn(int beat) const
{
    const RecogViewSettings s = m_view->viewSettings();
    return s.beatLines || (s.barLines && m_doc->beatTable().beats.at(beat).beat == 0);
}

// The box keeps m_barNumberDist to its own bar line and to the next one, which is taken to be
// musicTime.num beats further on, or the recording's end for the last bar. With a distance of 3, a
// bar at x = 100 and the next at 140, a box of 33 fits (136 < 137) and one of 34 does not.
// paintCarpet repeats this test inline.
bool ObjBeatElems::barNumberFits(int beat, double boxWidth) const
{
    const BeatTable& bt = m_doc->beatTable();
    const int next = beat + std::max(1, bt.musicTime.num);
    const int nextX = next < bt.beats.size() ? xOf(bt.beats.at(next).position) : xOf(m_doc->sampleCount());
    const double left = xOf(bt.beats.at(beat).position) + m_barNumberDist;
    return left + boxWidth < nextX - m_barNumberDist;
}

// Beats from 10 pixels left of the host to 10 pixels right of it, widened by one bar on each side
// so that a number whose bar line is already scrolled out is still painted. In 3/4 time visible
// beats 7 to 9 become 4 to 12.
ObjBeatElems::Range ObjBeatElems::visibleBeats() const
{
    const BeatTable& bt = m_doc->beatTable();
    Range r;
    if (bt.beats.isEmpty())
        return r;
    const int from = int(std::floor(m_doc->timeToSampleF(m_view->pixToTime(-10, true))));
    const int to = int(std::ceil(m_doc->timeToSampleF(m_view->pixToTime(m_host->width() + 10, true))));
    const int widen = std::max(1, bt.musicTime.num);
    // widen is at least 1, so first stays a valid index even when firstAtOrAfter returns the list
    // size, and last does when lastAtOrBefore returns -1. The range is thus not empty while there
    // are beats.
    r.first = std::max(0, firstAtOrAfter(bt.beats, from) - widen);
    r.last = std::min(bt.beats.size() - 1, lastAtOrBefore(bt.beats, to) + widen);
    return r;
}

// The 22 pixels on either side keep triangles whose centre is just outside the host. Unlike
// visibleBeats the range may be empty, with last one below first, and loops over it then do
// nothing.
ObjBeatElems::Range ObjBeatElems::visibleMarkers() const
{
    const BeatTable& bt = m_doc->beatTable();
    Range r;
    if (bt.markers.isEmpty())
        return r;
    const int from = int(std::floor(m_doc->timeToSampleF(m_view->pixToTime(-22, true))));
    const int to = int(std::ceil(m_doc->timeToSampleF(m_view->pixToTime(m_host->width() + 22, true))));
    r.first = firstAtOrAfter(bt.markers, from);
    r.last = lastAtOrBefore(bt.markers, to);
    return r;
}

int ObjBeatElems::beatAtTick(int tick) const
{
    // Callers treat a negative result as no beat at this place.
    return m_doc->beatTable().beatIndexAt(tick);
}

// ---------------------------------------------------------------- hover

void ObjBeatElems::hoverChanged()
{
    // The strip paints its hover background and insertion preview itself and needs a repaint;
    // paintCarpet draws nothing that depends on the hover, so there the lighting time line is
    // enough.
    if (m_variant == 1)
        m_host->update();
    if (!hovered) {
        m_view->setLightingTimeLine(-1.0, false);
        return;
    }
    const ObjBeatElemsHD hd = hoverData(hover);
    const BeatTable& bt = m_doc->beatTable();
    if (hd.kind == 0) {
        // The index may be stale after the marker list has changed, hence the range check.
        if (hd.index >= 0 && hd.index < bt.markers.size())
            m_view->setLightingTimeLine(m_doc->sampleToTime(bt.markers.at(hd.index).position), true);
    } else {
        // For kind 1 the index is the sample itself. The line is thick over a beat line of the
        // carpet and thin for an insertion place in the strip.
        m_view->setLightingTimeLine(m_doc->sampleToTime(hd.index), m_variant == 0);
    }
}

QVector<ObjHoverInfo> ObjBeatElems::hitTest(const QPoint& pos)
{
    // Tests the centre of the mouse pixel, matching the + 0.5 centres of lines and markers.
    const QPointF pt = QPointF(pos) + QPointF(0.5, 0.5);
    const BeatTable& bt = m_doc->beatTable();
    if (m_variant == 1) {
        const Range r = visibleMarkers();
        // Where the boxes of two markers overlap, the left one wins because the loop returns at
        // the first hit.
        for (int i = r.first; i <= r.last; ++i) {
            if (markerRect(bt.markers.at(i).position).contains(pt))
                return { hoverInfo(0, i) };
        }
        // No marker is hit, so this may be a place for a new one, but just at the height of the
        // triangles and inside the recording.
        if (pos.y() < m_markerTop || pos.y() >= m_markerTop + m_markerHeight)
            return {};
        const int g = nearestTick(pos.x());
        if (g < 0 || g >= m_doc->sampleCount())
            return {};
        // A new marker is offered only if it keeps the minimum distance to both neighbours and its
        // box touches neither of theirs. The first rule matters when zoomed in, the second when
        // zoomed out, where many samples share a pixel.
        const int d = bt.minMarkerDistTicks();
        const QRectF own = markerRect(g);
        // prev is -1 before the first marker, which makes next 0; either neighbour may be missing.
        const int prev = lastAtOrBefore(bt.markers, g);
        const int next = prev + 1;
        if (prev >= 0) {
            const int p = bt.markers.at(prev).position;
            if (g - p < d || own.intersects(markerRect(p)))
                return {};
        }
        if (next < bt.markers.size()) {
            const int n = bt.markers.at(next).position;
            if (n - g < d || own.intersects(markerRect(n)))
                return {};
        }
        return { hoverInfo(1, g) };
    }
    const RecogViewSettings s = m_view->viewSettings();
    // The lines can be grabbed just while beats are shown, and then in the beat display mode or
    // when the settings keep them editable.
    if (!s.showBeat || !(m_view->displayMode() == RecogView::DisplayBeats || s.beatsAlwaysEditable))
        return {};
    const Range r = visibleBeats();
    for (int j = r.first; j <= r.last; ++j) {
        if (!isBeatDrawn(j) || !lineRect(j, true).contains(pt))
            continue;
        const int position = bt.beats.at(j).position;
        // A line with a marker at exactly its sample moves that marker. Any other line is reported
        // with its own sample, and dragging it inserts a marker there.
        const int marker = bt.markerIndexAt(position);
        return { marker >= 0 ? hoverInfo(0, marker) : hoverInfo(1, position) };
    }
    return {};
}

bool ObjBeatElems::cursor(const ObjHoverInfo& info, QCursor& cursor)
{
    if (m_variant == 0) {
        cursor = QCursor(Qt::SizeHorCursor);
        return true;
    }
    if (hoverData(info).kind == 0) {
        cursor = QCursor(Qt::PointingHandCursor);
        return true;
    }
    // Over an insertion place the strip leaves the cursor to the caller.
    return false;
}

QString ObjBeatElems::toolTip(const ObjHoverInfo& info)
{
    if (m_variant == 1)
        return tr("<b>Schlagmarke</b>. Beeinflusst zeitliche Position der Taktstriche und Schläge.");
    const ObjBeatElemsHD hd = hoverData(info);
    const BeatTable& bt = m_doc->beatTable();
    // A marker index out of range becomes -1, so that the beat look-up decides instead of an
    // invalid list access.
    const int tick = hd.kind == 0 ? (hd.index >= 0 && hd.index < bt.markers.size() ? bt.markers.at(hd.index).position : -1)
                                  : hd.index;
    const int beat = beatAtTick(tick);
    if (beat < 0)
        return QString();
    return bt.beats.at(beat).beat == 0
        ? tr("<b>Taktstrich</b>. Ziehen, um Position (mit Hilfe einer Schlagmarke) zu ändern.")
        : tr("<b>Schlaggrenze</b>. Ziehen, um Position (mit Hilfe einer Schlagmarke) zu ändern.");
}

QString ObjBeatElems::statusText(const ObjHoverInfo& info)
{
    const ObjBeatElemsHD hd = hoverData(info);
    if (m_variant == 1) {
        if (hd.kind == 0)
            return tr("Klicken, um die Marke auszuwählen oder zu verschieben. Mehrere Marken auswählen mit %1- oder "
                      "%2-Taste.")
                .arg(keySequenceText(Qt::ControlModifier), keySequenceText(Qt::ShiftModifier));
        return tr("Klicken, um neue Marke einzufügen");
    }
    const BeatTable& bt = m_doc->beatTable();
    // The same resolution from hover entry to sample as in toolTip; the two must be changed
    // together.
    const int tick = hd.kind == 0 ? (hd.index >= 0 && hd.index < bt.markers.size() ? bt.markers.at(hd.index).position : -1)
                                  : hd.index;
    const int beat = beatAtTick(tick);
    if (beat < 0)
        return QString();
    return bt.beats.at(beat).beat == 0
        ? tr("Taktstrich. Ziehen, um Position (mit Hilfe einer Schlagmarke) zu ändern.")
        : tr("Schlaggrenze. Ziehen, um Position (mit Hilfe einer Schlagmarke) zu ändern.");
}

// ---------------------------------------------------------------- input

void ObjBeatElems::selectMarkers(const QVector<int>& list)
{
    RecogSel sel = m_view->selection();
    // An empty list clears the whole selection instead of storing a beat selection without
    // entries.
    if (list.isEmpty())
        sel.clear();
    else
        sel.setBeats(list);
    m_view->setSelection(sel, false, 127);
}

// Settles the selection first, then begins the operation that the drag edits. PressTrack is the
// result that goes with an open operation; PressHandled ends the click at the selection, with no
// operation begun.
int ObjBeatElems::mousePress(QMouseEvent* e, QPoint&)
{
    if (e->button() != Qt::LeftButton)
        return PressIgnored;
    RecogEditor* editor = m_doc->editor();
    if (!editor)
        return PressIgnored;
    const ObjBeatElemsHD hd = hoverData(hover);
    const BeatTable& bt = m_doc->beatTable();
    if (hd.kind == 0) {
        if (hd.index < 0 || hd.index >= bt.markers.size())
            return PressIgnored;
        const RecogSel current = m_view->selection();
        const bool selected = current.isBeats() && !current.beats.isEmpty();
        // Shift adds the run between the clicked marker and one end of the selection: the first
        // entry when the click lies below the middle, else the last. With 4 and 8 selected (middle
        // 6), a click on 2 adds 2 and 3, and a click on 10 adds 9 and 10. What was selected before
        // stays selected.
        if (m_variant == 1 && (e->modifiers() & Qt::ShiftModifier) && selected) {
            const int first = current.beats.first();
            const int last = current.beats.last();
            const int a = hd.index < (first + last) / 2.0 ? first : hd.index;
            const int b = hd.index < (first + last) / 2.0 ? hd.index : last;
            QVector<int> list = current.beats;
            for (int i = std::min(a, b); i <= std::max(a, b); ++i) {
                // The look-up keeps markers that are already in the list from being entered twice.
                if (indexOfSorted(list, i) < 0)
                    insertSorted(list, i, true);
            }
            selectMarkers(list);
            return PressHandled;
        }
        // Control toggles the one marker and leaves the rest of the selection as it is.
        if (m_variant == 1 && (e->modifiers() & Qt::ControlModifier)) {
            QVector<int> list = current.isBeats() ? current.beats : QVector<int>();
            const int at = indexOfSorted(list, hd.index);
            if (at >= 0)
                list.remove(at);
            else
                insertSorted(list, hd.index, true);
            selectMarkers(list);
            return PressHandled;
        }
        selectMarkers({ hd.index });
    } else {
        // A place without a marker has nothing to select yet.
        selectMarkers({});
    }
    m_inserting = hd.kind == 1;
    // On the carpet the beat number of the dragged line is kept, because trackMove derives the
    // marker's type from it. In the strip it stays -1, which leaves the type alone.
    m_draggedBeatKind = -1;
    const int tick = hd.kind == 0 ? bt.markers.at(hd.index).position : hd.index;
    if (m_variant == 0) {
        const int beat = beatAtTick(tick);
        m_draggedBeatKind = beat >= 0 ? bt.beats.at(beat).beat : -1;
    }
    if (m_inserting) {
        m_dragOrigin = tick;
        // The place in the list behind all markers before tick: with markers at 100 and 300 and
        // tick 200 the new one gets index 1.
        m_dragIndex = lastAtOrBefore(bt.markers, tick - 1) + 1;
    } else {
        m_dragIndex = hd.index;
        m_dragOrigin = tick;
    }
    // The drag is measured from the marker's own position and not from the mouse, so the marker
    // does not jump to the pointer on the first move. trackMove converts back with the same false
    // argument; the two calls have to match.
    m_dragX = m_view->timeToPix(m_doc->sampleToTime(m_dragOrigin), false);

    // Has to be read before the drag cursor is set below, as trackEnd restores it.
    m_savedCursor = m_host->cursor();
    // Takes the selection as selectMarkers has just left it; trackMove later starts from it
    // through selBefore.
    m_op = new RecogOpBeatTabDrag(m_doc, m_view->selection());
    m_op->setDragging(true);
    editor->beginOp(m_op);
    m_opChanged = false;

    // In the strip the marker is inserted by the press itself, so a click without movement is
    // enough. On the carpet the insertion waits until the line has been moved.
    if (m_variant == 1 && m_inserting) {
        QVector<BeatMarker> markers = m_op->beatMarksBefore();
        markers.insert(m_dragIndex, BeatMarker{ m_dragOrigin, 0 });
        RecogSel sel = m_view->selection();
        sel.setBeats({ m_dragIndex });
        m_opChanged = m_op->setNew(nullptr, -1, -1, &markers, &sel);
        RecogSel out;
        editor->updateOp(m_opChanged, &out);
        // The selection comes back from the editor's update and not from sel, and is then handed
        // to the view.
        m_view->setSelection(out, false, 127);
        // The hover still names a free place; it is switched to the new marker, which is then
        // painted as hovered during the drag.
        if (manager)
            manager->setHover(this, hoverInfo(0, m_dragIndex));
    }
    m_host->setCursor(Qt::SizeHorCursor);
    return PressTrack;
}

void ObjBeatElems::trackMove(int dx, int)
{
    RecogEditor* editor = m_doc->editor();
    if (!m_op || !editor)
        return;
    const BeatTable& bt = m_doc->beatTable();
    // Every move starts again from the list before the drag, so the steps do not add up and going
    // back to the origin restores the old state.
    QVector<BeatMarker> markers = m_op->beatMarksBefore();
    const int d = bt.minMarkerDistTicks();
    // The marker keeps the minimum distance d to its left neighbour, unless it was already closer,
    // in which case its origin is the limit. With the neighbour at 1000 and d = 500, an origin of
    // 2000 gives a limit of 1500, and an origin of 1300 gives 1300. Without the min the marker
    // would jump on the first move.
    const int lower = m_dragIndex > 0 ? std::min(markers.at(m_dragIndex - 1).position + d, m_dragOrigin) : 0;
    // While inserting, the list before the drag lacks the new marker, so the right neighbour still
    // stands at m_dragIndex itself.
    const int next = m_inserting ? m_dragIndex : m_dragIndex + 1;
    // The mirror image of lower; the last marker may go as far as the last sample.
    const int upper = next < markers.size() ? std::max(markers.at(next).position - d, m_dragOrigin)
                                            : std::max(0, m_doc->sampleCount() - 1);
    const int raw = int(std::lround(m_doc->timeToSampleF(m_view->pixToTime(m_dragX + dx, false))));
    const int position = std::max(lower, std::min(upper, raw));
    // A carpet line dragged back to where it started inserts nothing, so the unchanged list goes
    // to the operation. The strip keeps its marker in that case too.
    const bool applies = m_variant == 1 || position != m_dragOrigin || !m_inserting;
    if (applies) {
        if (m_inserting)
            markers.insert(m_dragIndex, BeatMarker{ position, 0 });
        else
            markers[m_dragIndex].position = position;
        // A moved bar line makes a marker of type 0, another beat line one of type 1. A changed
        // position implies applies, so the entry at m_dragIndex exists here.
        if (m_draggedBeatKind >= 0 && position != m_dragOrigin)
            markers[m_dragIndex].type = m_draggedBeatKind == 0 ? 0 : 1;
    }
    RecogSel sel = m_op->selBefore();
    if (applies)
        sel.setBeats({ m_dragIndex });
    m_opChanged = m_op->setNew(nullptr, -1, -1, &markers, &sel);
    RecogSel out;
    editor->updateOp(m_opChanged, &out);
    m_view->setSelection(out, false, 127);
    // On the carpet the marker can appear and vanish during the drag, so the hover has to follow;
    // in the strip its index stays the same from the press on.
    if (m_variant == 0 && manager)
        manager->setHover(this, applies ? hoverInfo(0, m_dragIndex) : hoverInfo(1, m_dragOrigin));
}

void ObjBeatElems::trackEnd(int, int)
{
    RecogEditor* editor = m_doc->editor();
    if (!m_op || !editor)
        return;
    // A real change ends with an empty selection, both in the view and as the operation's
    // selection after it. A plain click on a marker changes nothing and comes past this block, so
    // the marker selected in mousePress stays selected.
    if (m_opChanged) {
        // The dragging flag goes off before the last update, so that this update runs as the final
        // one.
        m_op->setDragging(false);
        RecogSel empty = m_view->selection();
        empty.clear();
        m_op->setSelAfter(empty);
        RecogSel out = empty;
        editor->updateOp(true, &out);
        m_view->setSelection(empty, false, 127);
    }
    m_host->setCursor(m_savedCursor);
    // The pointer is dropped before the commit, so a later trackMove or trackEnd returns at its
    // check. The commit also runs without a change, as it closes what beginOp opened.
    m_op = nullptr;
    editor->commitOp(m_inserting ? tr("Schlagmarke einfügen") : tr("Schlagmarke bewegen"));
}

bool ObjBeatElems::contextMenu(QContextMenuEvent* e)
{
    if (m_variant != 1)
        return false;
    const ObjBeatElemsHD hd = hoverData(hover);
    // Needs an existing marker under the mouse; an insertion place has no menu.
    if (!hovered || hd.kind != 0 || hd.index < 0 || hd.index >= m_doc->beatTable().markers.size())
        return false;
    const RecogSel sel = m_view->selection();
    // A right click outside the selection selects the clicked marker alone, while one inside it
    // keeps the whole selection for the menu's actions.
    if (!sel.isBeats() || indexOfSorted(sel.beats, hd.index) < 0)
        selectMarkers({ hd.index });
    Gui* gui = Gui::instance();
    QMenu menu(m_host);
    if (DisplayManager* display = gui ? gui->displayManager() : nullptr) {
        QAction* dock = display->action(DisplayManager::ActDockEditVis);
        // The dock's entry appears just while the dock is off and its action can be used.
        if (dock && !dock->isChecked() && dock->isVisible() && dock->isEnabled()) {
            menu.addAction(dock);
            menu.addSeparator();
        }
    }
    // addAction with an existing QAction takes no ownership, so the managers' actions survive this
    // local menu.
    if (EditManager* edit = gui ? gui->editManager() : nullptr) {
        if (QAction* a = edit->action(4))
            menu.addAction(a);
        if (QAction* a = edit->action(5))
            menu.addAction(a);
        menu.addSeparator();
        if (QAction* a = edit->action(26))
            menu.addAction(a);
    }
    menu.exec(e->globalPos());
    return true;
}

// ---------------------------------------------------------------- painting

void ObjBeatElems::paint(QPainter* p, const QRect& clip)
{
    // The painting below changes pen, brush, font and opacity; save and restore keep that from the
    // overlays painted afterwards.
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    if (m_variant == 1)
        paintStrip(p, clip);
    else
        paintCarpet(p, clip);
    p->restore();
}

void ObjBeatElems::paintMarker(QPainter* p, int tick, int type) const
{
    const double cx = xOf(tick) + 0.5;
    // An upright triangle with its tip on the sample's pixel centre. The half pixels at top and
    // bottom keep the outline within the marker's height.
    const QPointF tri[3] = { QPointF(cx, m_markerTop + 0.5),
                             QPointF(cx - m_markerHalfWidth, m_markerTop + m_markerHeight - 0.5),
                             QPointF(cx + m_markerHalfWidth, m_markerTop + m_markerHeight - 0.5) };
    p->setPen(QPen(kMarkerOutline, 1));
    p->setBrush(type == 0 ? kBarLineColor : kAnyBeatFill);
    p->drawPolygon(tri, 3);
}

void ObjBeatElems::paintStrip(QPainter* p, const QRect&)
{
    const BeatTable& bt = m_doc->beatTable();
    const Range r = visibleMarkers();
    const RecogSel sel = m_view->selection();
    // Backgrounds come first, selection before hover, so that the triangles stay on top of both.
    if (sel.isBeats()) {
        for (int i : sel.beats) {
            // Skips selected markers outside the view, and with them any index beyond the marker
            // list.
            if (i >= r.first && i <= r.last)
                p->fillRect(markerRect(bt.markers.at(i).position), kSelectedBack);
        }
    }
    const ObjBeatElemsHD hd = hoverData(hover);
    if (hovered && hd.kind == 0 && hd.index >= 0 && hd.index < bt.markers.size())
        p->fillRect(markerRect(bt.markers.at(hd.index).position), kHoveredBack);
    for (int i = r.first; i <= r.last; ++i)
        paintMarker(p, bt.markers.at(i).position, bt.markers.at(i).type);
    // A preview of what a click would insert: a translucent marker of type 0, the type mousePress
    // gives it, with the add icon beside it.
    if (hovered && hd.kind == 1) {
        p->setOpacity(0.7);
        paintMarker(p, hd.index, 0);
        p->setOpacity(1.0);
        IconManager* icons = Gui::instance() ? Gui::instance()->iconManager() : nullptr;
        const QIcon icon = icons ? icons->icon(QStringLiteral("add")) : QIcon();
        if (!icon.isNull()) {
            const int x = int(std::lround(xOf(hd.index) + 0.5 + m_insertIconX + 0.5));
            icon.paint(p, QRect(x, m_insertIconY, m_insertIconSize, m_insertIconSize));
        }
    }
    // The hint gives way to the insertion preview as soon as the mouse is over the strip, and is
    // left out when no font size makes it fit the width.
    if (bt.markers.isEmpty() && !hovered) {
        const QString text = tr("Hier Schlagmarken setzen, um die Taktstriche / Schläge zu beeinflussen.");
        const QRect client = m_host->clientRect();
        QFont font = p->font();
        if (fitFontPixelSize(font, text, client.width(), m_hintMaxPixels, 1)) {
            p->setFont(font);
            p->setPen(kHintText);
            p->drawText(client, Qt::AlignCenter | Qt::TextSingleLine, text);
        }
    }
}

void ObjBeatElems::paintCarpet(QPainter* p, const QRect& clip)
{
    const BeatTable& bt = m_doc->beatTable();
    const RecogViewSettings s = m_view->viewSettings();
    const int mode = m_view->displayMode();
    if (s.showBeat && !bt.beats.isEmpty()) {
        const int shown = m_view->animSettings().beatsShown;
        const Range r = visibleBeats();
        // beatsShown is a count, so 5 ends the loop at index 4; INT_MAX stands for no limit.
        const int last = std::min(r.last, shown == INT_MAX ? r.last : shown - 1);
        const QRect client = m_host->clientRect();
        const double opacity = m_view->intensity(RecogView::IntensBeat);
        // The lines are whole-pixel rectangles (odd widths centred on x +
        // 0.5): filled without antialiasing, the intensity taken into the
        // colours, so that the many lines of a full zoom-out stay cheap.
        QColor barColour = kBarLineColor;
        QColor beatColour = kBeatLineColor;
        barColour.setAlphaF(barColour.alphaF() * opacity);
        beatColour.setAlphaF(beatColour.alphaF() * opacity);
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        for (int j = r.first; j <= last; ++j) {
            const BeatInfo& b = bt.beats.at(j);
            const bool bar = b.beat == 0 && s.barLines;
            if (!(s.beatLines || bar))
                continue;
            const int w = bar ? m_barLineWidth : m_beatLineWidth;
            // Shifted left by (w - 1) / 2 to centre odd widths: width 3 at x = 100 fills 99 to
            // 101, the same pixels as lineRect without margin.
            p->fillRect(QRect(xOf(b.position) - (w - 1) / 2, client.top(), w, client.height()),
                        bar ? barColour : beatColour);
        }
        p->restore();
        // Set just now, because the lines above already carry the intensity in their colours and
        // would be dimmed twice.
        p->setOpacity(opacity);
        if (s.barNumbers) {
            QFont font = p->font();
            font.setBold(true);
            p->setFont(font);
            const QFontMetrics fm(font);
            const int top = client.top() + m_barNumberDist;
            const int num = std::max(1, bt.musicTime.num);
            const int endX = xOf(m_doc->sampleCount());
            for (int j = r.first; j <= last; ++j) {
                const BeatInfo& b = bt.beats.at(j);
                // Numbers stand at first beats, and bars numbered 0 or below get none.
                if (b.beat != 0 || b.bar <= 0)
                    continue;
                // The box needs the text and 6 pixels between the two
                // distances; narrower bars are passed without measuring.
                const int x = xOf(b.position);
                const int nextX = j + num < bt.beats.size() ? xOf(bt.beats.at(j + num).position) : endX;
                if (nextX - x - 2 * m_barNumberDist <= 6)
                    continue;
                const QString text = QString::number(b.bar);
                const double w = fm.horizontalAdvance(text) + 6;
                if (!(x + m_barNumberDist + w < nextX - m_barNumberDist))
                    continue;
                const QRectF box(x + m_barNumberDist, top, w, fm.height() + 6);
                p->fillRect(box, kBarLineColor);
                p->setPen(Qt::white);
                p->drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
            }
        }
        // The curves that follow are not subject to the beat intensity.
        p->setOpacity(1.0);
    }
    if (mode == RecogView::DisplayBeats && s.musicAccents)
        paintCurve(p, clip, 0);
    const RecogViewForschSettings f = m_view->forschSettings();
    if (f.sampleMeas)
        paintCurve(p, clip, 1);
    // This overlay class also serves other hosts; the series need the pitch axis of the tone
    // widget.
    if (f.semitoneSampleData && m_host->objectName() == QLatin1String("toneWidget"))
        paintSemitoneSeries(p, clip);
    if (f.markers)
        paintResearchPoints(p, clip);
    if (mode == RecogView::DisplayBeats && s.tempoCurve && bt.beats.size() > 1)
        paintTempoCurve(p, clip);
}

// The accents (which 0) or the chosen research curve (which 1) as a closed
// area rising from the bottom of the client.
void ObjBeatElems::paintCurve(QPainter* p, const QRect& clip, int which)
{
    const QRect client = m_host->clientRect();
    // One pixel below the client, which keeps the outline along the bottom edge of the area out of
    // sight.
    const double baseline = client.top() + client.height() + 1;
    // The largest accent reaches a fifth of the client's height: 100 pixels of 500.
    const double height = 0.2 * client.height();
    const ToneAreaData& areas = m_doc->toneAreaData();
    const QVector<double>* research = nullptr;
    double scale = 0.0;
    int count = 0;
    const std::vector<float>* neural = nullptr;
    if (which == 0) {
        // The accents: the tone areas' per-sample value, or with the neural
        // methods the intensity of their result, each against its maximum.
        double reference = 0.0;
        if (m_doc->recogMethod() >= 4) {
            neural = &m_doc->onsetValues().intensity;
            reference = m_doc->onsetValues().intensityMax;
            count = int(neural->size());
        } else {
            reference = areas.areaAmplMax();
            count = areas.numSamples();
        }
        // Written with the negation so that NaN is turned away along with zero and negative
        // maxima, before the division.
        if (!(reference > 0.0))
            return;
        scale = height / reference;
    } else {
        const RecogViewForschSettings f = m_view->forschSettings();
        if (f.sampleMeasInd < 0 || f.sampleMeasInd >= ResearchCurves::sampleMeasureCount)
            return;
        research = &ResearchCurves::instance().sampleMeasure(f.sampleMeasInd);
        // A curve has to have one value per sample of this recording; one of another length is not
        // drawn.
        if (research->size() != m_doc->sampleCount())
            return;
        scale = f.sampleMeasScale * height;
        count = research->size();
    }
    if (count <= 0)
        return;
    // Three pixels beyond the clip on both sides, so that the closing edges of the area fall
    // outside the repainted part.
    const int x0 = clip.left() - 3;
    const int x1 = clip.right() + 3;
    // One point per pixel column plus the two corners on the baseline: for x from -3 to 12 that is
    // 16 + 2 = 18. The member buffer is reused between paints.
    m_points.resize(x1 - x0 + 3);
    int n = 0;
    m_points[n++] = QPointF(x0, baseline);
    for (int x = x0; x <= x1; ++x) {
        // One look-up per pixel column, so the cost follows the width of the clip and not the
        // length of the recording. Columns outside the data stay on the baseline.
        const int sample = m_doc->timeToSample(m_view->pixToTime(x, true));
        double v = 0.0;
        if (sample >= 0 && sample < count)
            v = research ? research->at(sample)
                : neural ? double((*neural)[size_t(sample)])
                         : double(areas.sampleValue(sample));
        m_points[n++] = QPointF(x, baseline - v * scale);
    }
    m_points[n++] = QPointF(x1, baseline);
    if (which == 0) {
        p->setPen(QPen(kBeatLineColor, 1));
        p->setBrush(QColor(0x00, 0xad, 0x6d, 0xb0));
    } else {
        p->setPen(QPen(QColor(0, 0, 0, 0x80), 1));
        p->setBrush(QColor(0x00, 0x00, 0xff, 0x40));
    }
    p->drawPolygon(m_points.data(), n);
}

namespace {

// The own colour and pen width of each research semitone series.
struct ObjBeatElemsSeriesStyle
{
    QRgb colour;
    double penWidth;
};
// The position in this table is the number of the series in the settings and in ResearchCurves,
// and its length limits how many are painted.
constexpr ObjBeatElemsSeriesStyle kSeriesStyles[] = {
    { 0xffd00000, 1.5 }, { 0xff0050d0, 1.5 }, { 0xff008000, 1.5 }, { 0xffb000b0, 1.5 }, { 0xffd07000, 1.5 },
    { 0xff008080, 1.0 }, { 0xff600000, 1.0 }, { 0xff000060, 1.0 }, { 0xff606000, 1.0 }, { 0xff404040, 1.0 },
};
// The research points: a filled circle of this colour and radius.
constexpr QRgb kResearchPointColour = 0xc0e00000;
constexpr double kResearchPointRadius = 3.0;

} // namespace

void ObjBeatElems::paintSemitoneSeries(QPainter* p, const QRect& clip)
{
    const RecogViewForschSettings f = m_view->forschSettings();
    const ResearchCurves& curves = ResearchCurves::instance();
    const int x0 = clip.left() - 3;
    const int x1 = clip.right() + 3;
    // The sample under every x, once.
    std::vector<int> samples(size_t(x1 - x0 + 1));
    for (int x = x0; x <= x1; ++x)
        samples[size_t(x - x0)] = m_doc->timeToSample(m_view->pixToTime(x, true));
    // y grows downwards, so the clip's top gives the highest pitch. One semitone is added on both
    // sides for rows that are partly visible.
    const double pTop = m_view->yToPitch(clip.top() - 1) + 1.0;
    const double pBottom = m_view->yToPitch(clip.bottom() + 2) - 1.0;
    p->setBrush(Qt::NoBrush);
    const int sets = int(sizeof(kSeriesStyles) / sizeof(kSeriesStyles[0]));
    for (int i = 0; i < sets; ++i) {
        // A series that is not selected, or that has no data, is passed over.
        const FeatureMatrix* series = f.isSemitoneSampleDataSelected(i) ? curves.semitoneSeries(i) : nullptr;
        if (!series || series->cols() <= 0)
            continue;
        p->setPen(QPen(QColor::fromRgba(kSeriesStyles[i].colour), kSeriesStyles[i].penWidth));
        for (int row = 0; row < series->rows(); ++row) {
            const int pitch = series->minPitch() + row;
            if (pitch > pTop || pitch < pBottom)
                continue;
            // From the row's bottom towards its top, never beyond the row.
            const double yBottom = m_view->pitchToY(pitch - 0.5);
            const double yTop = m_view->pitchToY(pitch + 0.5);
            m_points.clear();
            for (int x = x0; x <= x1; ++x) {
                const int sample = samples[size_t(x - x0)];
                const double v = sample >= 0 && sample < series->cols() ? series->value(row, sample) : 0.0;
                // Limits the curve to its own semitone row. With the row from y = 200 up to 190
                // and a scale of 20, a value of 0.3 gives 194, while 0.8 would give 184 and is
                // held at 190.
                const double y = std::max(yTop, std::min(yBottom, yBottom - f.semitoneSampleDataScale * v));
                m_points.push_back(QPointF(x + 0.5, y));
            }
            p->drawPolyline(m_points.data(), int(m_points.size()));
        }
    }
}

void ObjBeatElems::paintResearchPoints(QPainter* p, const QRect& clip)
{
    const ResearchCurves& curves = ResearchCurves::instance();
    const QVector<double>& times = curves.markers();
    const QVector<int>& pitches = curves.markerPitches();
    const bool spectrum = m_view->displayMode() == RecogView::DisplayAudioSpec;
    // Widened by the radius and a pixel, so that circles whose centre lies just outside the clip
    // are still painted.
    const QRectF area = QRectF(clip).adjusted(-kResearchPointRadius - 1, -kResearchPointRadius - 1,
                                               kResearchPointRadius + 1, kResearchPointRadius + 1);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor::fromRgba(kResearchPointColour));
    // Times and pitches are parallel lists; the shorter one ends the loop.
    for (int i = 0; i < times.size() && i < pitches.size(); ++i) {
        const int pitch = pitches.at(i);
        // The spectrum's axis takes frequencies, so the pitch is converted in equal temperament
        // with 69 at the standard pitch: at 440 Hz, pitch 81 gives 880 Hz. The other modes take
        // the pitch itself.
        const double value = spectrum ? m_doc->stdPitch() * std::pow(2.0, (pitch - 69) / 12.0) : double(pitch);
        const QPointF c(m_view->timeToPix(times.at(i), true), m_view->valueToY(value));
        if (area.contains(c))
            p->drawEllipse(c, kResearchPointRadius, kResearchPointRadius);
    }
}

void ObjBeatElems::paintTempoCurve(QPainter* p, const QRect& clip)
{
    const CInterSplineExt& stored = m_doc->beatTable().tempoSpline;
    if (stored.xValues().empty())
        return;
    // A copy: the look-up keeps the segment of the last value.
    m_spline = stored;
    const std::vector<double>& kx = m_spline.xValues();
    const std::vector<double>& ky = m_spline.yValues();
    const double lo = kx.front();
    const double hi = kx.back();
    const int x0 = clip.left() - 10;
    const int x1 = clip.right() + 10;
    // Room for every column of the widened clip; n counts the points really set, and just those
    // are drawn.
    m_points.resize(x1 - x0 + 1);
    int n = 0;
    for (int x = x0; x <= x1; ++x) {
        const double t = m_view->pixToTime(x + 0.5, true);
        // The curve ends at the first and last knot and is not extended beyond them.
        if (t < lo || t > hi)
            continue;
        m_points[n++] = QPointF(x, m_view->tempoToY(m_spline.getValue(t)));
    }
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(kBarLineColor, m_tempoPenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (n > 1)
        p->drawPolyline(m_points.data(), n);
    const BeatTable& bt = m_doc->beatTable();
    const Range r = visibleBeats();
    // Without beats there is no range to take the knots from, and the indices below would be
    // invalid.
    if (r.last < r.first)
        return;
    const double from = m_doc->sampleToTime(bt.beats.at(r.first).position);
    const double to = m_doc->sampleToTime(bt.beats.at(r.last).position);
    // The knots are stamped from one painted dot (several share a pixel at
    // full zoom-out).
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    // The dot's diameter rounded up plus a pixel on each side for its soft edge: a radius of 2.5
    // gives 7.
    const int size = int(std::ceil(2 * m_tempoPointRadius)) + 2;
    // The dot is kept between paints and made anew when the device pixel ratio changes, as on a
    // move to another screen.
    if (m_dot.isNull() || m_dot.devicePixelRatioF() != dpr) {
        // Allocated in device pixels; with the ratio set, the drawing below stays in logical
        // units.
        m_dot = QPixmap(QSize(size, size) * dpr);
        m_dot.setDevicePixelRatio(dpr);
        m_dot.fill(Qt::transparent);
        QPainter dp(&m_dot);
        dp.setRenderHint(QPainter::Antialiasing, true);
        dp.setPen(Qt::NoPen);
        dp.setBrush(kBarLineColor);
        dp.drawEllipse(QPointF(size / 2.0, size / 2.0), m_tempoPointRadius, m_tempoPointRadius);
    }
    // The knots are sorted by time, so the search skips those before the first beat of the range
    // and the loop stops after its last.
    const auto begin = std::lower_bound(kx.begin(), kx.end(), from);
    for (auto it = begin; it != kx.end() && *it <= to; ++it) {
        const size_t i = size_t(it - kx.begin());
        const double cx = m_view->timeToPix(kx[i], true);
        const double cy = m_view->tempoToY(ky[i]);
        // Whole pixel positions keep the stamped dots evenly sharp.
        p->drawPixmap(QPointF(std::round(cx - size / 2.0), std::round(cy - size / 2.0)), m_dot);
    }
}
