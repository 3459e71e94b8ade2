/*
 * Builds one of three bracket shapes as a path in the constructor and handles its colour, hover
 * state and context menu. The path and the padded m_rect stay fixed afterwards, while paintColor()
 * works out the colour from the state at each paint. The view is looked up through viewImpl() when
 * needed, and its users allow for a missing one. A context menu request builds a selection placed
 * in the bracket's system and hands it to the view.
 */
#include "items/SystemBracketItem.h"

#include "base/ScoreStyleData.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "view/ItemSupport.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

namespace systembracketitem {

// v thirty-seconds of the unit, rounded half away from zero.
int r32(int unit, int v)
{
    // The bias of 16 is half the divisor: unit 100 and v 5 give 516 / 32 = 16, v -5 gives -16.
    return (unit * v + (v < 0 ? -16 : 16)) / 32;
}

QPainterPath bracePath(int a, int b, int c, int d)
{
    // Six offsets in thirty-seconds of the unit, used twice; points 6 to 11 negate y, which
    // mirrors the upper half to the lower one.
    static const int table[6][2] = {{-64, 0}, {0, -32}, {-96, 64}, {-32, 0}, {-108, 76}, {-15, -27}};
    const int g = c + (d - c) / 2;
    // The outline starts at the middle g, turns at the top c, returns to g at point 6, turns at
    // the bottom d and closes at g with point 12. For c 0 and d 400 the middle is 200.
    const int base[13] = {g, g, c, c, c, g, g, g, d, d, d, g, g};
    QPointF p[13];
    for (int i = 0; i < 13; ++i) {
        const int tx = table[i % 6][0];
        const int ty = (i >= 6 && i <= 11) ? -table[i % 6][1] : table[i % 6][1];
        p[i] = QPointF(b + a / 4 + (a * tx + 16) / 32, (a * ty + 16) / 32 + base[i]);
    }
    QPainterPath path(p[0]);
    path.cubicTo(p[1], p[2], p[3]);
    path.cubicTo(p[4], p[5], p[6]);
    path.cubicTo(p[7], p[8], p[9]);
    path.cubicTo(p[10], p[11], p[12]);
    return path;
}

QPainterPath hookPath(const QPointF* q)
{
    QPainterPath path(q[0]);
    path.cubicTo(q[1], q[2], q[3]);
    path.cubicTo(q[4], q[5], q[6]);
    return path;
}

} // namespace systembracketitem

SystemBracketItem::SystemBracketItem(System* system, ZoreduvViewImpl* key, int unit, int x, int top, int bottom,
                                     bool curly, bool secondary, const QColor& color)
    : BaseItem(nullptr)
    , m_color(color)
    , m_system(system)
    , m_key(key)
{
    setAcceptHoverEvents(true);
    setFlag(ItemIsSelectable, true);
    const int a = unit;
    const int b = x;
    const int c = top;
    const int d = bottom;
    const Score* score = system ? system->score : nullptr;
    const ScoreStyleData* style = score ? &score->layout.style : nullptr;
    // Declared at function level because style may point to it until the shape is finished.
    const ScoreStyleData defaults;
    if (!style)
        style = &defaults;
    QString status;
    if (curly) {
        m_path = systembracketitem::bracePath(a, b, c, d);
        status = QCoreApplication::translate("SystemBracketItem", "Geschweifte Systemklammer");
    } else if (secondary) {
        // Line widths count in 256ths of the unit: unit 64 and a value of 32 give w 8 and h 4, so
        // the upper arm covers c - 4 to c + 4 and the upright goes from c + 4 to d - 4.
        const int w = (a * style->LineWidth[2]) / 256;
        const int h = (a * style->LineWidth[2]) / 512;
        const int sx = system ? system->Pos().x() : 0;
        m_path.addRect(b, c + h, w, d - c - w);
        m_path.addRect(b, c - h, sx - b, w);
        m_path.addRect(b, d - h, sx - b, w);
        status = QCoreApplication::translate("SystemBracketItem", "Sekundärklammer");
    } else {
        // Entries 0 to 2 shape the bar, entry 3 switches the hooks on and entries 4 to 17 are
        // their seven x, y pairs, measured in thirty-seconds of the unit. With unit 32, dx 4 and
        // width 12 the bar runs from b - 8 to b + 4.
        const int* s = style->Bracket;
        const int dx = s[0];
        const int dy = s[1];
        const int width = s[2];
        const int left = systembracketitem::r32(a, width - dx);
        const int right = systembracketitem::r32(a, dx);
        const int inset = systembracketitem::r32(a, dy);
        m_path.addRect(b - left, c + inset, left + right, d - c - 2 * inset);
        if (s[3] != 0) {
            QPointF upper[7];
            QPointF lower[7];
            for (int k = 0; k < 7; ++k) {
                const int xk = s[4 + 2 * k];
                const int yk = s[5 + 2 * k];
                upper[k] = QPointF(b + systembracketitem::r32(a, xk), c + systembracketitem::r32(a, yk));
                lower[k] = QPointF(b + systembracketitem::r32(a, xk), d + systembracketitem::r32(a, -yk));
            }
            // united() merges overlapping areas, which the path's default odd-even fill would
            // otherwise leave empty.
            m_path = m_path.united(systembracketitem::hookPath(lower));
            m_path = m_path.united(systembracketitem::hookPath(upper));
        }
        status = QCoreApplication::translate("SystemBracketItem", "Eckige Systemklammer");
    }
    m_rect = m_path.boundingRect().adjusted(-1, -1, 1, 1);
    setStatusInfo(status, false);
}

SystemBracketItem::~SystemBracketItem() = default;

ZoreduvViewImpl* SystemBracketItem::viewImpl() const
{
    return viewImplOfItem(this);
}

QColor SystemBracketItem::paintColor() const
{
    QColor c = m_color;
    ZoreduvViewImpl* view = viewImpl();
    // Hover wins over selection. The brush's alpha is raised with a cap: 20 becomes 160, 40
    // becomes 255.
    if (m_hovered && view) {
        c = view->hoverBrush().color();
        c.setAlpha(qMin(8 * c.alpha(), 255));
        c = c.darker(230);
    } else if (isSelected() && view) {
        c = view->selectionBrush().color();
        c.setAlpha(qMin(3 * c.alpha(), 255));
        c = c.darker(130);
    }
    return c;
}

void SystemBracketItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QColor c = paintColor();
    PenGuard pen(painter, QPen(c, m_penWidth));
    BrushGuard brush(painter, QBrush(c));
    painter->drawPath(m_path);
}

void SystemBracketItem::hoverOff()
{
    const bool was = m_hovered;
    m_hovered = false;
    update();
    notifyItemChanged(this);
    if (was)
        popStatusInfo();
}

void SystemBracketItem::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    ZoreduvViewImpl* view = viewImpl();
    if (!view || !view->isHoverFeedbackActive())
        return;
    m_hovered = true;
    update();
    notifyItemChanged(this);
    pushStatusInfo();
}

void SystemBracketItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    ZoreduvViewImpl* view = viewImpl();
    if (!view || !view->isHoverFeedbackActive())
        return;
    m_hovered = false;
    update();
    notifyItemChanged(this);
    popStatusInfo();
}

void SystemBracketItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Ignoring the press lets Qt offer it to the items beneath and keeps this item from grabbing
    // the mouse.
    event->ignore();
}

void SystemBracketItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    event->ignore();
}

void SystemBracketItem::buildSelection(TSelection& sel) const
{
    ZoreduvViewImpl* view = viewImpl();
    sel = view ? view->selection() : TSelection();
    if (sel.IsBackgr())
        sel.SetNull();
    sel.Reset();
    sel.lyricsMode = false;
    const int index = m_system ? m_system->FindIndex() : -1;
    // Moves the cursor only when it is in another system; inside the bracket's own system it keeps
    // its place. An index of -1 or a missing view leaves it alone too.
    if (index >= 0 && sel.cursor.system != index && view) {
        sel.cursor.SetFromSysTime(view->doc(), index, 0, -1, -1);
        sel.Reset();
    }
    sel.contextKind = TSelection::ContextBracket;
    static const int registered = qRegisterMetaType<TSelection::ContextDataBracket>("TSelection::ContextDataBracket");
    Q_UNUSED(registered);
    TSelection::ContextDataBracket data;
    data.view = view ? view->view() : nullptr;
    data.item = const_cast<SystemBracketItem*>(this);
    sel.context = QVariant::fromValue(data);
}

void SystemBracketItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    ZoreduvViewImpl* view = viewImpl();
    if (!view || view->isPassThroughItem(this)) {
        event->ignore();
        return;
    }
    event->accept();
    TSelection sel;
    buildSelection(sel);
    view->contextClick(ZoreduvView::CLICK_BRACKET, sel, event->screenPos(), this);
}
