/*
 * Draws the chord boxes of the harmony lane and turns mouse input on them into selections and
 * drags. Hits, hovers and presses share one small value, part plus index, carried in a QVariant:
 * hitTest packs it, and hoverChanged, cursor, statusText and mousePress unpack it. Pixel positions
 * are computed afresh from the beat table and the view on each call, so no geometry is cached
 * here. A press settles the selection first and then creates the tracking object, which trackMove
 * feeds and trackEnd finishes and destroys. Indices can outlive a change of the harmony list, so
 * most paths check them against its size before use.
 */
#include "views/overlays/ObjHarmonies.h"

#include "document/RecogDoc.h"
#include "document/RecogHarmonies.h"
#include "edit/RecogSel.h"
#include "edit/RhythmTScaleState.h"
#include "recog/BeatTable.h"
#include "scrollzoom/ScrollZoomClientWidget.h"
#include "tools/GuiTools.h"
#include "views/HarmonyTracking.h"
#include "views/RecogView.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The selection flags with which the lane shows a selection it changes.
constexpr unsigned kObjHarmoniesSelFlags = 127;

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, so positions left of the
// origin round the same way as those right of it.
int objHarmoniesRound(double x)
{
    return int(std::floor(x + 0.5));
}

void objHarmoniesRegisterMetaType()
{
    // The static initialiser runs the registration once, however many lanes are constructed. The
    // comparator lets two QVariants holding this type compare by part and index.
    static const bool done = [] {
        qRegisterMetaType<ObjHarmoniesHD>("ObjHarmoniesHD");
        QMetaType::registerEqualsComparator<ObjHarmoniesHD>();
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

ObjHarmoniesHD ObjHarmoniesHD::fromVariant(const QVariant& v)
{
    // An empty variant or one of another type yields index -1, which hoverChanged and mousePress
    // reject as no harmony.
    if (v.userType() == qMetaTypeId<ObjHarmoniesHD>())
        return v.value<ObjHarmoniesHD>();
    return ObjHarmoniesHD();
}

QVariant ObjHarmoniesHD::toVariant() const
{
    return QVariant::fromValue(*this);
}

ObjHarmonies::ObjHarmonies(RecogView* view, QWidget* host)
    : m_doc(view->recogDoc()), m_view(view), m_host(host)
{
    objHarmoniesRegisterMetaType();
}

// Defined here, where HarmonyTracking is a complete type; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
ObjHarmonies::~ObjHarmonies() = default;

// The index must be valid, as it is not checked here. Both edges are rounded separately instead of
// rounding a width, so a harmony ending where the next begins shares its edge without gap or
// overlap. With edges at 100 and 140 the full box is x 100, width 40, and the inset box x 101,
// width 38. Widths are kept at 1 or more, so very short harmonies still have a box.
QRect ObjHarmonies::harmonyRect(int index, bool full) const
{
    const RecogHarmony& h = m_doc->harmonies().harmonies.at(index);
    const BeatTable& beats = m_doc->beatTable();
    const int x0 = objHarmoniesRound(m_view->timeToPix(beats.rhythmTToTime(h.begin.toDouble()), true));
    const int x1 = objHarmoniesRound(m_view->timeToPix(beats.rhythmTToTime(h.end.toDouble()), true));
    if (full)
        return QRect(x0, 1, std::max(1, x1 - x0), std::max(1, m_laneHeight - 1));
    return QRect(x0 + m_insetX, m_insetY + 1, std::max(1, x1 - x0 - 2 * m_insetX),
                 std::max(1, m_laneHeight - m_insetY - (m_insetY + 1)));
}

ObjHoverInfo ObjHarmonies::insertedHarmonyHover(int index) const
{
    // hitTest yields parts 0 to 2 only; part 3 enters through this hover and makes mousePress
    // choose mode 3.
    return ObjHoverInfo(100, ObjHarmoniesHD{ 3, index }.toVariant());
}

QSet<int> ObjHarmonies::harmoniesInRange(const RecogHarmonies& harmonies, CFraction from, CFraction to)
{
    QSet<int> out;
    if (to < from)
        return out;
    const QVector<CFraction>& times = harmonies.timeSlots.times;
    // Finds the last slot starting at or before each bound; the times must be ascending. With
    // times 0, 4, 8 and the range 5 to 8, a is 1 and b is 2. A start before the first slot is
    // clamped to 0, while an end before it gives b = -1 and the loop does not run.
    const int a = std::max(0, int(std::upper_bound(times.begin(), times.end(), from) - times.begin()) - 1);
    const int b = int(std::upper_bound(times.begin(), times.end(), to) - times.begin()) - 1;
    const QVector<QVector<int>>& lists = harmonies.timeSlots.lists;
    for (int k = a; k <= b && k < lists.size(); ++k) {
        // A harmony listed in several slots enters the set once.
        for (int i : lists.at(k))
            out.insert(i);
    }
    return out;
}

QSet<int> ObjHarmonies::harmoniesInPixels(int left, int right) const
{
    const BeatTable& beats = m_doc->beatTable();
    // The range is widened by 0.1 in rhythm time on both sides, so the result can hold harmonies
    // slightly outside the pixels. Callers that need an exact answer must test the rectangles
    // themselves, as hitTest does.
    const CFraction from = CFraction::fromDouble(beats.timeToRhythmT(m_view->pixToTime(left, true)) - 0.1);
    const CFraction to = CFraction::fromDouble(beats.timeToRhythmT(m_view->pixToTime(right, true)) + 0.1);
    QSet<int> out = harmoniesInRange(m_doc->harmonies(), from, to);
    // The index may lag behind the list while an edit runs: only valid
    // indices go on.
    const int n = m_doc->harmonies().harmonies.size();
    for (auto it = out.begin(); it != out.end();) {
        if (*it < 0 || *it >= n)
            it = out.erase(it);
        else
            ++it;
    }
    return out;
}

QVector<ObjHoverInfo> ObjHarmonies::hitTest(const QPoint& pos)
{
    QVector<ObjHoverInfo> hits;
    if (!static_cast<ScrollZoomClientWidget*>(m_host)->clientRect().contains(pos))
        return hits;
    const RecogSel sel = m_view->selection();
    const bool one = m_view->isSingleHarmonySelected();
    const bool edit = m_view->canEditHarmonies();
    // The search reaches 15 pixels to each side, well beyond the 5 pixel grab zone, so that a
    // harmony whose border is near but whose box is not under the pointer is still found.
    const QSet<int> candidates = harmoniesInPixels(pos.x() - 3 * m_grabWidth, pos.x() + 3 * m_grabWidth);
    // Ascending, so that equal hits fall the same way every time.
    QVector<int> order(candidates.begin(), candidates.end());
    std::sort(order.begin(), order.end());
    for (int i : order) {
        const QRect r = harmonyRect(i, true);
        const int x0 = r.left();
        // QRect::right() would be one pixel less than the true end, so the end is built from left
        // and width. The box test is half open, and a shared edge belongs to the later harmony.
        const int x1 = r.left() + r.width();
        const int px = pos.x();
        if (x0 <= px && px < x1)
            hits.append(ObjHoverInfo(r.width() * r.height() + 200, ObjHarmoniesHD{ 0, i }.toVariant()));
        // Borders can be grabbed when editing is allowed and the harmony is either the single
        // selected one or not selected at all. Within a multiple selection just the box responds.
        if (!edit || !(one || !sel.containsHarmony(*m_doc, i)))
            continue;
        // The signed distance decides shared borders by side. With the border at 100 and the
        // pointer at 103, the begin of the right harmony gets 97 and the end of the left one 103;
        // at 97 the values swap. Border values stay within 95 to 105, while a box has at least
        // 225.
        if (x0 - m_grabWidth <= px && px <= x0 + m_grabWidth)
            hits.append(ObjHoverInfo(x0 - px + 100, ObjHarmoniesHD{ 1, i }.toVariant()));
        if (x1 - m_grabWidth <= px && px <= x1 + m_grabWidth)
            hits.append(ObjHoverInfo(px - x1 + 100, ObjHarmoniesHD{ 2, i }.toVariant()));
    }
    return hits;
}

bool ObjHarmonies::cursor(const ObjHoverInfo& info, QCursor& c)
{
    const ObjHarmoniesHD d = ObjHarmoniesHD::fromVariant(info.data);
    if (d.part != 0) {
        c = QCursor(Qt::SizeHorCursor);
        return true;
    }
    if (m_view->canEditHarmonies()) {
        c = QCursor(Qt::PointingHandCursor);
        return true;
    }
    return false;
}

QString ObjHarmonies::statusText(const ObjHoverInfo& info)
{
    const ObjHarmoniesHD d = ObjHarmoniesHD::fromVariant(info.data);
    if (d.part != 0)
        return tr("Ziehen, um die Grenzen der Harmonien zu verschieben.");
    return tr("Mehrere Harmonien markieren mit %1- oder %2-Taste. Ziehen zum Verschieben. "
              "Mit %1-Taste ziehen zum Kopieren.")
        .arg(keySequenceText(Qt::ControlModifier), keySequenceText(Qt::ShiftModifier));
}

void ObjHarmonies::hoverChanged()
{
    QVector<int> lit;
    RhythmTScaleState s;
    const ObjHarmoniesHD d = ObjHarmoniesHD::fromVariant(hover.data);
    // When nothing valid is hovered, the empty list and default state below are still sent, which
    // clears the previous lighting and scale marks.
    if (hovered && d.index >= 0 && d.index < m_doc->harmonies().harmonies.size()) {
        const RecogHarmony& h = m_doc->harmonies().harmonies.at(d.index);
        const BeatTable& beats = m_doc->beatTable();
        lit.append(d.index);
        s.onTones = true;
        s.from = beats.floorToBar(h.begin);
        s.to = beats.ceilToBar(h.end);
        if (m_view->isEditInputActive(false, false))
            s.marks = m_view->snapPositions(s.from, s.to, 2);
        if (d.part == 0 || d.part == 1)
            s.highlights.append(h.begin);
        if (d.part == 0 || d.part == 2 || d.part == 3)
            s.highlights.append(h.end);
    }
    m_view->setLightingHarmonies(lit, QColor(QStringLiteral("#20000000")));
    m_view->setRhythmTScaleState(s);
}

int ObjHarmonies::mousePress(QMouseEvent* e, QPoint& offset)
{
    const Qt::MouseButton button = e->button();
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return PressIgnored;
    if (!m_view->canEditHarmonies())
        return PressHandled;
    const RecogDoc& doc = *m_doc;
    const ObjHarmoniesHD d = ObjHarmoniesHD::fromVariant(hover.data);
    if (d.index < 0 || d.index >= doc.harmonies().harmonies.size())
        return PressHandled;
    RecogSel sel = m_view->selection();
    if (button == Qt::RightButton) {
        if (!sel.containsHarmony(doc, d.index))
            sel.setHarmony(doc, d.index);
        m_view->setSelection(sel, false, kObjHarmoniesSelFlags);
        return PressHandled;
    }
    bool toggle = false;
    const Qt::KeyboardModifiers mods = e->modifiers();
    // Shift is tested before Ctrl, so both together extend. On a border the modifiers are ignored
    // and the press at most selects that harmony.
    if (d.part == 0 && (mods & Qt::ShiftModifier)) {
        sel.extendHarmoniesTo(doc, d.index);
    } else if (d.part == 0 && (mods & Qt::ControlModifier)) {
        // Ctrl on a selected harmony leaves it selected for now and passes the toggle to the
        // tracking, because the same press may start a Ctrl drag that copies the selection.
        if (sel.containsHarmony(doc, d.index))
            toggle = true;
        else
            sel.toggleHarmony(doc, d.index);
    } else if (!sel.containsHarmony(doc, d.index)) {
        sel.setHarmony(doc, d.index);
    }
    m_view->setSelection(sel, false, kObjHarmoniesSelFlags);
    // The selection is read back from the view, so a drag starts only if the harmony really ended
    // up selected.
    if (!m_view->selection().containsHarmony(doc, d.index))
        return PressHandled;
    const int mode = d.part >= 0 && d.part <= 3 ? d.part : 0;
    m_tracking = std::make_unique<HarmonyTracking>();
    m_tracking->begin(m_view, mode, m_host, d.index, toggle);
    if (mode == 3) {
        // The pointer need not be at the end of an inserted harmony, so the offset reports the
        // horizontal gap: an edge at screen x 500 and a pointer at 470 give 30.
        const QRect r = harmonyRect(d.index, false);
        offset = QPoint(m_host->mapToGlobal(QPoint(r.right(), 0)).x() - QCursor::pos().x(), 0);
    }
    return PressTrack;
}

void ObjHarmonies::trackMove(int dx, int)
{
    if (m_tracking)
        m_tracking->move(dx);
}

void ObjHarmonies::trackEnd(int, int)
{
    if (!m_tracking)
        return;
    // finish() must come before the reset, which destroys the tracking and makes tracking() return
    // null again.
    m_tracking->finish();
    m_tracking.reset();
}

bool ObjHarmonies::mouseDoubleClick(QMouseEvent*)
{
    return true;
}

bool ObjHarmonies::contextMenu(QContextMenuEvent*)
{
    m_view->showHarmonyContextMenu();
    return true;
}

void ObjHarmonies::paint(QPainter* p, const QRect& clip)
{
    const RecogDoc& doc = *m_doc;
    const RecogHarmonies& track = doc.harmonies();
    const int n = track.harmonies.size();
    const bool aa = p->testRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::Antialiasing, true);
    const RecogSel sel = m_view->selection();
    // The selection is filled first so that boxes and chord text lie on top of it; lighting and
    // the cursor line follow later and cover the boxes.
    if (sel.isHarmonies()) {
        const QColor selected(QStringLiteral("#f0ffc600"));
        for (int i : sel.harmonies) {
            if (i >= 0 && i < n)
                p->fillRect(harmonyRect(i, true), selected);
        }
    }
    const QSet<int> candidates = harmoniesInPixels(clip.left() - 2, clip.right() + 3);
    const QPen oldPen = p->pen();
    const QBrush oldBrush = p->brush();
    p->setPen(QPen(QColor(QStringLiteral("#c0000000")), m_penWidth));
    p->setBrush(QColor(QStringLiteral("#20000000")));
    const QColor text(QStringLiteral("#000000"));
    const int fifths = track.displaySett.correct ? doc.result().key.fifths : 0;
    const double half = m_penWidth / 2.0;
    for (int i : candidates) {
        // Moving in by half the pen width keeps the outline inside the inset box: x 101, width 38
        // becomes 101.5, width 37. The second adjustment leaves the chord the area within the
        // outline.
        QRectF r = QRectF(harmonyRect(i, false)).adjusted(half, half, -half, -half);
        p->drawRoundedRect(r, m_cornerRadius, m_cornerRadius, Qt::AbsoluteSize);
        r.adjust(half, half, -half, -half);
        track.harmonies.at(i).chord.draw(p, r, text, track.displaySett.international, true, fifths);
    }
    p->setPen(oldPen);
    p->setBrush(oldBrush);
    const QColor lighting = m_view->lightingHarmoniesColor();
    for (int i : m_view->lightingHarmonies()) {
        if (i >= 0 && i < n)
            p->fillRect(harmonyRect(i, true), lighting);
    }
    if (m_view->isEditInputActive(false, false) && m_view->isToneCursorBlinkVisible()
        && m_view->isToneCursorTrackVisible() && m_view->animSettings().complete) {
        QPen pen(QColor(QStringLiteral("#000000")), m_cursorPenWidth, Qt::SolidLine, Qt::FlatCap);
        p->setPen(pen);
        double x = objHarmoniesRound(
            m_view->timeToPix(doc.beatTable().rhythmTToTime(sel.position.toDouble()), true));
        // An odd pen width needs a centre on half a pixel to cover whole pixels: at x 200 the 3
        // pixel line runs from 199 to 202.
        if (m_cursorPenWidth % 2 == 1)
            x += 0.5;
        const QRect client = static_cast<ScrollZoomClientWidget*>(m_host)->clientRect();
        p->drawLine(QPointF(x, client.top() + 1 + m_cursorInset), QPointF(x, client.bottom() - m_cursorInset));
        p->setPen(oldPen);
    }
    p->setRenderHint(QPainter::Antialiasing, aa);
}
