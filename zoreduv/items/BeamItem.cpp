/*
 * Turns one beamed group of a voice into child polygons and keeps them coloured by voice, hover
 * and selection. The constructor runs build once, which first collects one Record per note and
 * then lays the beam levels from those records; painting, hit testing and the gap lookup work on
 * the stored results. Highlight, hover and selection changes meet in applyColor, which recolours
 * the child polygons. The destructor takes the item out of the first note's beamItems, so that
 * note must still be alive or detachNote must have been called before.
 */
#include "items/BeamItem.h"

#include "items/BeamPolygon.h"
#include "items/ItemBuildFlags.h"
#include "items/ItemChangeAnswer.h"
#include "items/MusicGlyphs.h"
#include "layout/CScoreLayout.h"
#include "model/DurationalObj.h"
#include "model/ExplicitBarline.h"
#include "model/ModelLayoutAccess.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/VozOvudo.h"
#include "scoreedit/TSelection.h"
#include "view/ItemSupport.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>
#include <QGraphicsPolygonItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>

#include <algorithm>

namespace beamitemimpl {

// Index into a note's beamGeometry of the y where its stem meets the beam; for a member that is no
// chord, -1 there means that it gets no beamlet.
enum { GeomEnd = 0 };

} // namespace beamitemimpl

BeamItem::BeamItem(DurationalObj* firstNote, const ItemBuildContext& context)
    : BaseItem(nullptr), m_firstNote(firstNote), m_key(qobject_cast<ZoreduvViewImpl*>(context.host))
{
    setAcceptHoverEvents(true);
    setZValue(0.1);
    setFlag(ItemIsSelectable, true);
    build(context);
}

BeamItem::~BeamItem()
{
    if (m_firstNote) {
        auto it = m_firstNote->beamItems.find(m_key);
        // Another item may have taken the slot of the same view in the meantime; its entry must
        // stay.
        if (it != m_firstNote->beamItems.end() && it.value() == this)
            m_firstNote->beamItems.erase(it);
    }
}

void BeamItem::build(const ItemBuildContext& context)
{
    DurationalObj* first = m_firstNote;
    VozOvudo* voice = first->voice;
    int N;
    bool grace = false;
    // The group length counts the notes after the first, so 3 means four notes. A grace length of
    // 0 gives N = 1 and leaves the item without children and with an empty shape.
    if (first->beamGroupLength >= 1) {
        N = first->beamGroupLength + 1;
    } else {
        N = first->graceGroupLength + 1;
        grace = true;
        if (N < 2)
            return;
    }
    const int ld = ModelLayout::lineDist(first);
    const int h = ld / 2;
    const int firstIndex = voice ? first->FindIndex() : -1;
    bool allSmall = true;
    bool sameColor = true;
    bool allStemsHidden = true;
    const int firstX = first->XPos(true, false);
    for (int i = 0; i < N; ++i) {
        NoteObj* obj = voice ? voice->GetNoteObj(firstIndex + i) : (i == 0 ? first : nullptr);
        auto* d = dynamic_cast<DurationalObj*>(obj);
        // An object that is no durational ends the group early. Without a voice this happens at i
        // = 1, so N becomes 1 and the records are dropped below.
        if (!d) {
            N = i;
            break;
        }
        // A split is stored as the index of the note after the break: BeamDivide on note 1 stores
        // 2. The last note is left out because nothing follows it.
        if (i < N - 1 && d->Beam() == DurationalObj::BeamDivide && m_splits.size() < 20)
            m_splits.append(i + 1);
        allSmall = allSmall && d->IsSmall();
        sameColor = sameColor && d->color == first->color;
        // Invisible notes have no say here, so a group without a visible note counts as having
        // hidden stems and gets no beam.
        if (!d->IsInvisible())
            allStemsHidden = allStemsHidden && d->StemDir() == 3;
        Record r;
        r.duration = int(d->Duration());
        r.start = int(d->time);
        r.x = d->XPos(true, false) - firstX;
        if (auto* chord = dynamic_cast<NChord*>(d))
            r.x += chord->StemAttachPoint(chord->stemUp).x();
        else
            r.x += ld / 2;
        const bool marked = grace ? d->beamLayout2 != 0 : d->beamLayout1 != 0;
        // Step 3 gives one beam and step 5 gives three. Members without a beam mark get 0, which
        // the level runs below pass over instead of ending there.
        r.beams = marked ? std::max(0, d->Step() - 2) : 0;
        r.stemUp = d->stemUp;
        r.noBeamlet = !d->IsChord() && d->beamGeometry[beamitemimpl::GeomEnd] == -1;
        r.stemEndY = d->beamGeometry[beamitemimpl::GeomEnd];
        m_records.append(r);
    }
    if (N < 2 || allStemsHidden) {
        m_records.clear();
        return;
    }
    // The start of the bar the group stands in, for the metric beamlet test.
    if (voice) {
        // Searches backwards for the nearest barline or linked object and takes the time of the
        // object after it; if there is none, m_barStart stays 0.
        for (int k = firstIndex - 1; k >= 0; --k) {
            NoteObj* obj = voice->GetNoteObj(k);
            if (obj->Type() == NoteObj::TypeExplicitBarline || obj->LinkedObj()) {
                if (NoteObj* next = voice->GetNoteObj(k + 1))
                    m_barStart = int(next->time);
                break;
            }
        }
    }

    m_noteColor = sameColor ? objectColor(first->color) : QColor(0, 0, 0);
    m_inactiveColor = context.colorMode ? libraryColor(3) : m_noteColor;
    m_ownColor = ItemBuildFlags::isCurrentVoice(context);
    const QColor color = currentColor();

    int t;
    int s;
    // t is the beam thickness and s the distance from one level to the next. With h = 32 a normal
    // group gets 32 and 54, a group of small notes 21 and 36.
    if (allSmall) {
        t = (2 * h + 1) / 3;
        s = 18 * h / 16;
    } else {
        t = h;
        s = 27 * h / 16;
    }
    if (t >= 2 && s >= 2 * t)
        s = 2 * t - 1;
    const int len = allSmall ? 21 * h / 16 : 9 * h / 4;
    // Half the gap between two levels, (54 - 32) / 2 = 11 in the example. Outlines widened by it
    // on both sides meet, so the hit shape has no holes between the beams.
    const double m = (s - t) / 2.0;

    const Record& r0 = m_records.first();
    const Record& rN = m_records.last();
    const int rise = rN.stemEndY - r0.stemEndY;
    const int x0 = r0.x;
    const int xLast = rN.x;
    const Score* score = ModelLayout::scoreOf(first);
    // The line width is given in 256ths of the line distance and rounded: 24 at ld = 64 gives 6.
    // It stays at least 1.
    const int w = std::max(1, (ld * (score ? score->layout.style.LineWidth[0] : 24) + 128) / 256);
    int endX = xLast;
    if (!rN.stemUp)
        endX = r0.stemUp ? xLast + w + 1 : xLast + 1;
    int y0 = r0.stemEndY;
    // The band hangs down from its top edge. With the first stem down the top edge moves up by the
    // thickness, less one unit, so that the beam ends at the stem's lower end.
    if (!r0.stemUp)
        y0 += 1 - t;
    // Equal limits switch the clipping in beamPolygon off, so the primary beam spans the whole
    // group.
    addSegment(x0, y0, endX, rise, 0, 0, t, m, color);

    const bool lastUp = rN.stemUp;
    int c = 1;
    // Level j is drawn in runs. A run starts at a note with at least j beams whose nearest beamed
    // predecessor has fewer, or at a subgroup start; notes inside a run already drawn are skipped.
    for (int j = 2; j <= 5; ++j) {
        int prevBeamed = 0;
        for (int n = 0; n < N; ++n) {
            if (n > 0) {
                prevBeamed = 0;
                for (int p = n - 1; p >= 0; --p) {
                    if (m_records[p].beams != 0) {
                        prevBeamed = p;
                        break;
                    }
                }
            }
            const Record& rec = m_records[n];
            if (rec.beams < j)
                continue;
            if (n > 0 && m_records[prevBeamed].beams >= j && !isSplit(n))
                continue;
            int lo = 0;
            int hi = 0;
            int level;
            double y;
            // Without subgroup breaks the run goes on to the last note with j beams before one
            // that has some, but fewer. Notes on the way whose stems point against the last stem
            // are counted, to place beams on the far side.
            if (m_splits.isEmpty()) {
                int runEnd = n;
                for (int k = n; k < N; ++k) {
                    const int b = m_records[k].beams;
                    if (b > 0 && b < j)
                        break;
                    if (b >= j) {
                        if (m_records[k].stemUp != lastUp)
                            ++m_records[k].oppositeCount;
                        runEnd = k;
                    }
                }
                // Level 1 is the primary beam and higher levels lie on the last note's side of it.
                // A first run ending on an opposite stem gets 1 - 1 = 0, which is one step s on
                // the other side. A lone beamlet goes just outside the levels its note already
                // has.
                if (m_records[runEnd].stemUp != lastUp)
                    level = c - m_records[runEnd].oppositeCount;
                else if (runEnd == n)
                    level = m_records[runEnd].highestLevel + 1;
                else
                    level = j, ++c;
                // Records the level over the run, so that a later beamlet there is placed outside
                // it.
                for (int k = n; k < N && (m_records[k].beams >= j || m_records[k].beams == 0); ++k)
                    m_records[k].highestLevel = std::max(m_records[k].highestLevel, level);
                y = lastUp ? y0 + (level - 1) * s : y0 - (level - 1) * s;
                lo = m_records[n].x;
                hi = m_records[runEnd].x;
                if (runEnd == n) {
                    if (rec.noBeamlet)
                        continue;
                    beamletSide(len, n, lo, hi);
                }
            } else {
                // The subgroup that holds n.
                int uStart = 0;
                // uStart and uLast are the first and last note of the subgroup and uIndex is its
                // number. Splits at 2 and 4 put note 3 into subgroup 1, from 2 to 3.
                int uIndex = 0;
                for (int k = 0; k < m_splits.size(); ++k) {
                    if (m_splits[k] <= n) {
                        uStart = m_splits[k];
                        uIndex = k + 1;
                    }
                }
                int uLast = N - 1;
                for (int sp : qAsConst(m_splits)) {
                    if (sp > n) {
                        uLast = sp - 1;
                        break;
                    }
                }
                int runEnd = n;
                while (runEnd < N - 1 && !isSplit(runEnd + 1)
                       && !(m_records[runEnd + 1].beams > 0 && m_records[runEnd + 1].beams < j))
                    ++runEnd;
                lo = m_records[n].x;
                hi = m_records[runEnd].x;
                beamletSide(len, n, lo, hi);
                if (runEnd == n) {
                    if (rec.noBeamlet)
                        continue;
                } else {
                    // beamletSide may have moved an end by the beamlet length; for a real run the
                    // ends are brought back to the subgroup start and the last note of the run.
                    const int subStart = uIndex == 0 ? x0 : m_records[n].x;
                    lo = std::max(subStart, lo);
                    hi = std::min(m_records[runEnd].x, hi);
                }
                // beamPolygon takes an empty range as no clipping and would draw a beam over the
                // whole group.
                if (lo >= hi)
                    continue;
                level = j;
                // A run that ends against the subgroup's last stem goes to the far side: the first
                // gets level 0, the next -1, counted in the record of that last note.
                if (m_records[runEnd].stemUp != m_records[uLast].stemUp) {
                    level = -m_records[uLast].oppositeCount;
                    ++m_records[uLast].oppositeCount;
                }
                if (m_records[uLast].stemUp) {
                    y = y0 + (level - 1) * s;
                } else {
                    y = y0 - (level - 1) * s;
                    if (uIndex > 0 && m_records[uStart].stemUp && !r0.stemUp)
                        lo -= w;
                }
            }
            // Every level is cut from a band over the whole group with the same rise, which keeps
            // the beams parallel. The extra unit lets the band reach over hi, as the clipping
            // requires.
            addSegment(x0, y, endX + 1, rise, lo, hi, t, m, color);
        }
    }
    // paint draws m_path with the hover pen; the flag keeps that drawing inside the shape.
    setFlag(ItemClipsToShape, true);
    m_rect.adjust(-20, -20, 20, 20);
    setStatusInfo(QCoreApplication::translate("BeamItem", "Balken mit %1 Noten").arg(N), false);
}

void BeamItem::addSegment(double x0, double y0, double x1, double rise, double lo, double hi, double t, double m,
                          const QColor& color)
{
    auto* polygon = new QGraphicsPolygonItem(beamPolygon(x0, y0, x1, y0 + rise, t, lo, hi), this);
    polygon->setBrush(QBrush(color));
    polygon->setPen(QPen(color));
    // The visible polygon has the real thickness, while the path used for hit testing and hover is
    // thicker by m above and below.
    const QPolygonF outline = beamPolygon(x0, y0 - m, x1, y0 + rise - m, t + 2 * m, lo, hi);
    m_path.addPolygon(outline);
    m_path.closeSubpath();
    // Neighbouring outlines may overlap. With the odd-even rule the overlap would count as outside
    // the shape.
    m_path.setFillRule(Qt::WindingFill);
    m_rect = m_rect.isNull() ? outline.boundingRect() : m_rect.united(outline.boundingRect());
}

// Moves lo or hi outwards by len to give a single note its stub. Ends of the group and of
// subgroups point inwards; elsewhere the neighbour with more beams decides, and on a tie the
// position in the bar.
void BeamItem::beamletSide(int len, int i, int& lo, int& hi) const
{
    const int N = m_records.size();
    auto left = [&]() { lo -= len; };
    auto right = [&]() { hi += len; };
    if (i == 0)
        return right();
    if (i == N - 1)
        return left();
    if (!m_splits.isEmpty()) {
        if (isSplit(i))
            return right();
        if (isSplit(i + 1))
            return left();
    }
    // Members without beams are passed over, so that the nearest beamed neighbours are compared.
    int p = i - 1;
    while (p > 0 && m_records[p].beams == 0)
        --p;
    int q = i + 1;
    while (q < N - 1 && m_records[q].beams == 0)
        ++q;
    if (m_records[p].beams > m_records[q].beams)
        return left();
    if (m_records[p].beams == m_records[q].beams && m_records[p].duration >= m_records[q].duration) {
        // Both times are halved until one is odd; that one stands on the weaker position. A note
        // at 6 with its successor at 8 becomes 3 and 4, so the stub points left; 12 and 18 become
        // 6 and 9, so it points right. A note at the bar start points right.
        int a = m_records[i].start - m_barStart;
        int b = m_records[q].start - m_barStart;
        while (a != 0) {
            if (a % 2 != 0)
                return left();
            if (b % 2 != 0)
                return right();
            a /= 2;
            b /= 2;
        }
        return right();
    }
    right();
}

// The beams are child polygons that paint themselves above this item; here come just the collision
// mark and the hover frame.
void BeamItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    ZoreduvViewImpl* v = viewImplOfItem(this);
    if (!v)
        return;
    if (collisionMarks() != 0) {
        const QColor mark = v->collisionColor(collisionMarks());
        if (mark.isValid())
            painter->fillPath(m_path, mark);
    }
    if (m_hovered) {
        PenGuard pen(painter, v->hoverPen());
        BrushGuard brush(painter, v->hoverBrush());
        painter->drawPath(m_path);
    }
}

// Also lifts the lock set by setSelectionColor, so hover works again from here on.
void BeamItem::setHighlight(bool own)
{
    m_ownColor = own;
    m_colorLocked = false;
    applyColor(currentColor());
}

// Stores the colour without touching the polygons; they take it over at the next applyColor, for
// instance through setHighlight.
void BeamItem::updateColors(bool colorMode)
{
    m_inactiveColor = colorMode ? libraryColor(3) : m_noteColor;
}

void BeamItem::hoverOff()
{
    if (!m_hovered)
        return;
    m_hovered = false;
    applyColor(currentColor());
    update();
    notifyItemChanged(this);
    popStatusInfo();
}

// The argument is not used. Afterwards the item can still be painted, but double click and context
// menu are ignored because there is no note to address.
void BeamItem::detachNote(DurationalObj*)
{
    m_firstNote = nullptr;
}

// Selection goes before hover, and both go before the passed colour. The brushes are translucent,
// so their alpha is raised for the beams: a selection alpha of 60 becomes 180. A brush with alpha
// 0 does not take part.
void BeamItem::applyColor(QColor color)
{
    ZoreduvViewImpl* v = viewImplOfItem(this);
    if (v && isSelected() && v->selectionBrush().color().alpha() > 0) {
        QColor c = v->selectionBrush().color();
        c.setAlpha(std::min(3 * c.alpha(), 255));
        color = c.darker(130);
    } else if (v && m_hovered && v->hoverBrush().color().alpha() > 0) {
        QColor c = v->hoverBrush().color();
        c.setAlpha(std::min(8 * c.alpha(), 255));
        color = c.darker(230);
    }
    for (QGraphicsItem* child : childItems()) {
        if (auto* polygon = dynamic_cast<QGraphicsPolygonItem*>(child)) {
            polygon->setBrush(QBrush(color));
            polygon->setPen(QPen(color));
            notifyItemChanged(polygon);
        }
    }
}

// Hover must end before the lock is set, because the leave event does nothing on a locked item and
// the status text would stay.
void BeamItem::setSelectionColor(const QColor& color)
{
    hoverOff();
    m_colorLocked = true;
    applyColor(color);
}

void BeamItem::gapSelection(const QPointF& pos, TSelection& sel) const
{
    // Finds the note at the right end of the gap. With notes at 0, 100, 200 and 300 a click at 150
    // gives n = 2, and the cursor goes to the third note. Clicks outside the group fall to the
    // first or last gap.
    int n = m_records.size() - 1;
    while (n > 1 && !(pos.x() > m_records[n - 1].x))
        --n;
    n = std::max(n, 1);
    ZoreduvViewImpl* v = viewImplOfItem(this);
    sel = v ? v->selection() : TSelection();
    if (m_firstNote)
        m_firstNote->GetPos(sel.cursor);
    sel.cursor.object += n;
    sel.Reset();
    sel.lyricsMode = false;
    sel.contextKind = TSelection::ContextBeam;
}

void BeamItem::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    ZoreduvViewImpl* v = viewImplOfItem(this);
    if (!v || !v->isHoverFeedbackActive() || m_colorLocked)
        return;
    m_hovered = true;
    applyColor(currentColor());
    update();
    notifyItemChanged(this);
    pushStatusInfo();
}

void BeamItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    ZoreduvViewImpl* v = viewImplOfItem(this);
    if (!v || !v->isHoverFeedbackActive() || m_colorLocked)
        return;
    m_hovered = false;
    applyColor(currentColor());
    update();
    notifyItemChanged(this);
    popStatusInfo();
}

void BeamItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // The default handler would select this selectable item; ignoring the press passes it on to
    // what lies below.
    event->ignore();
}

void BeamItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    event->ignore();
}

void BeamItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    ZoreduvViewImpl* v = viewImplOfItem(this);
    if (event->button() != Qt::LeftButton || !v || !m_firstNote) {
        event->ignore();
        return;
    }
    TSelection sel;
    gapSelection(event->pos(), sel);
    emit v->view()->si_contextDblClicked(ZoreduvView::CLICK_BEAM, sel);
}

void BeamItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    ZoreduvViewImpl* v = viewImplOfItem(this);
    if (!v || v->isPassThroughItem(this) || !m_firstNote) {
        event->ignore();
        return;
    }
    event->accept();
    TSelection sel;
    gapSelection(event->pos(), sel);
    QPoint point = event->screenPos();
    if (QGraphicsView* gv = v->view()) {
        const QRect r = gv->mapFromScene(sceneBoundingRect()).boundingRect();
        // The menu opens 5 pixels below the beam, so that it does not cover it; x stays at the
        // mouse.
        point.setY(gv->viewport()->mapToGlobal(r.bottomLeft()).y() + 5);
    }
    v->contextClick(ZoreduvView::CLICK_BEAM, sel, point, this);
}

QVariant BeamItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // This change arrives after the selected state is set, which applyColor reads through
    // isSelected.
    if (change == ItemSelectedHasChanged) {
        applyColor(currentColor());
        update();
        notifyItemChanged(this);
    }
    return itemChangeAnswer(change, value);
}
