/*
 * Builds and paints the rows of a score page: a stave row with its lines, voice rows that split
 * its height, and verse rows for lyrics. Each row enters itself under its view in a map of the
 * model and takes itself out when destroyed, so items can be found from the model. The stave row
 * has to exist first, since voice and verse rows take their extent from it through that map.
 * Clicks on voice rows become cursor positions for the view, while hover and selection are drawn
 * by the shared paintRow(). Before a stave dies ahead of its items, detachStave() must cut their
 * pointers.
 */
#include "view/StaveItem.h"

#include "items/ItemChangeAnswer.h"
#include "items/NoteObjItem.h"

#include "base/LibraryContext.h"
#include "layout/CStaveLayout.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvInputState.h"
#include "view/ItemSupport.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSvgGenerator>

#include <cmath>

namespace {

// The colour is packed with red in the lowest byte: 0x0000FF gives pure red, 0xFF0000 pure blue.
// Without a stave it is black.
QColor staveColor(const Stave* stave)
{
    const quint32 c = stave ? stave->lineColor : 0;
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QString layoutDescription(const Stave* stave)
{
    const CStaveLayout* layout = stave ? stave->Layout() : nullptr;
    return layout ? QString::fromStdWString(layout->description) : QString();
}

// The thickness counts in 1/256 of the line distance; 21 serves when the stave has no system or
// score to ask.
int staffLineThickness(const Stave* stave)
{
    if (stave && stave->system && stave->system->score)
        return stave->system->score->staffLineThickness();
    return 21;
}

} // namespace

// ---- StaveItem

StaveItem::StaveItem(Stave* stave, ZoreduvViewImpl* host)
    : BaseItem(nullptr)
    , m_stave(stave)
    , m_host(host)
{
}

// Needs a valid stave, unlike the helpers above, because the line distance is read from it
// directly. The host may be null; the row is then not registered.
StaveItem::StaveItem(Stave* stave, ZoreduvViewImpl* host, const QPoint& position, int x1, int x2)
    : BaseItem(nullptr)
    , m_stave(stave)
    , m_host(host)
{
    setPos(position);
    const double d = stave->LineDist();
    // For a line distance of 100 and thickness 21 this gives 21 * 100 / 256, about 8.2 units.
    const double w = staffLineThickness(stave) * d / 256.0;
    const QColor color = staveColor(stave);
    const CStaveLayout* layout = stave->Layout();
    double top = 0.0;
    double bottom = 0.0;
    for (int k = -5; k <= 5; ++k) {
        // Kind 0 means no line, 2 a dashed one, anything else a solid one. Without a layout, k
        // from -2 to 2 yields the usual five lines.
        const int kind = layout ? layout->notelines.Line(k) : (qAbs(k) <= 2 ? 1 : 0);
        if (kind == 0)
            continue;
        // Scene y grows downwards, so positive k lies above the middle line: k = 2 at distance 100
        // is y = -200.
        const double y = -k * d;
        if (kind == 2) {
            QGraphicsLineItem* line = new QGraphicsLineItem(x1, y, x2, y, this);
            QPen pen(color, qMax(1, int(d) / 20));
            // Dash lengths count in pen widths: at distance 100 the pen is 5 wide, so dashes of 10
            // alternate with gaps of 20.
            pen.setDashPattern({2.0, 4.0});
            line->setPen(pen);
        } else {
            new NotelineItem(x1, x2, y, w, d, color, this);
        }
        top = qMin(top, y);
        bottom = qMax(bottom, y);
    }
    setStatusInfo(QCoreApplication::translate("StaveItem", "Zeile: ") + layoutDescription(stave), false);
    // The margin of two line widths goes around the outermost lines. Since top and bottom start at
    // 0, the middle line's position is inside even if no line is drawn there.
    m_rect = QRectF(QPointF(x1 - 2 * w, top - 2 * w), QPointF(x2 + 2 * w, bottom + 2 * w));
    setAcceptHoverEvents(true);
    m_staveRow = true;
    if (m_host)
        stave->staveItems.insert(m_host, this);
}

StaveItem::~StaveItem()
{
    // Voice and verse rows leave the stave's map alone: it holds stave rows only.
    if (m_stave && m_host && m_staveRow) {
        auto it = m_stave->staveItems.find(m_host);
        while (it != m_stave->staveItems.end() && it.key() == m_host)
            it = m_stave->staveItems.erase(it);
    }
}

// Afterwards the destructor skips the stave's map, which may be gone by then.
void StaveItem::detachStave()
{
    m_stave = nullptr;
}

// In mouse mode only staves with more than one voice react; outside it every stave does, provided
// the view's hover feedback is active.
bool StaveItem::hoverAllowed() const
{
    ZoreduvViewImpl* view = viewImplOfItem(this);
    if (!view || !view->isHoverFeedbackActive())
        return false;
    LibraryContext* impl = LibraryContext::instance();
    const bool mouseMode = impl && impl->input().mouseMode();
    return !mouseMode || (m_stave && m_stave->NVoices() > 1);
}

void StaveItem::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    if (!hoverAllowed())
        return;
    m_hover = true;
    m_strongHover = false;
    update();
    notifyItemChanged(this);
    pushStatusInfo();
}

void StaveItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    if (!hoverAllowed())
        return;
    m_hover = false;
    update();
    notifyItemChanged(this);
    popStatusInfo();
}

QVariant StaveItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == QGraphicsItem::ItemSelectedHasChanged)
        notifyItemChanged(this);
    return itemChangeAnswer(change, value);
}

// Works without asking hoverAllowed(), so a highlight can be removed even after feedback has been
// switched off. It descends into child rows, as voice and verse rows keep hover flags of their
// own.
void StaveItem::clearHover()
{
    if (m_hover) {
        m_hover = false;
        update();
        notifyItemChanged(this);
        popStatusInfo();
    }
    const QList<QGraphicsItem*> children = childItems();
    for (QGraphicsItem* child : children) {
        if (StaveItem* row = dynamic_cast<StaveItem*>(child))
            row->clearHover();
    }
}

// Depends on the view's hover feedback alone; mouse mode and the number of voices, which
// hoverAllowed() also weighs, play no part.
void StaveItem::setStrongHover()
{
    ZoreduvViewImpl* view = viewImplOfItem(this);
    if (!view || !view->isHoverFeedbackActive())
        return;
    m_hover = true;
    m_strongHover = true;
    update();
    notifyItemChanged(this);
}

// Acts only when switched on and only for several voices. The active voice's row, if this view has
// one, then sets the highlights of all the others through setActive().
void StaveItem::updateVoiceColors(bool on)
{
    if (!on || !m_stave || m_stave->NVoices() <= 1 || !m_host)
        return;
    const int active = m_stave->activeVoice;
    if (active < 0 || active >= m_stave->NVoices())
        return;
    VozOvudo* voice = m_stave->GetVoice(active);
    if (VozOvudoItem* row = dynamic_cast<VozOvudoItem*>(voice->voiceItems.value(m_host)))
        row->setActive(true);
}

void StaveItem::paintRow(QPainter* painter)
{
    ZoreduvViewImpl* view = viewImplOfItem(this);
    if (!view)
        return;
    LibraryContext* impl = LibraryContext::instance();
    const double radius = impl ? impl->selectionCornerRadius() : 40.0;
    auto drawRounded = [&](const QPen& pen, const QBrush& brush) {
        const double half = pen.widthF() / 2.0;
        // The outline is stroked half to each side of its path, so the path moves inwards by half
        // a pen width to keep the painting inside boundingRect().
        const QRectF r = m_rect.adjusted(half, half, -half, -half);
        PenGuard penGuard(painter, pen);
        BrushGuard brushGuard(painter, brush);
        painter->drawRoundedRect(r, radius, radius);
    };
    if (isSelected())
        drawRounded(view->selectionPen(), view->selectionBrush());
    if (m_hover) {
        QBrush brush = view->hoverBrush();
        if (!m_strongHover) {
            QColor c = brush.color();
            // An ordinary hover fills at half the alpha, 40 instead of 80; a strong one keeps the
            // view's brush as it is.
            c.setAlpha(c.alpha() / 2);
            brush.setColor(c);
        }
        drawRounded(view->hoverPen(), brush);
    }
}

void StaveItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    paintRow(painter);
}

// ---- VozOvudoItem

VozOvudoItem::VozOvudoItem(VozOvudo* voice, ZoreduvViewImpl* host, bool verseRow)
    : StaveItem(voice ? voice->stave : nullptr, host)
    , m_voice(voice)
    , m_verseRow(verseRow)
{
    setAcceptHoverEvents(true);
    setFlag(QGraphicsItem::ItemIsSelectable, true);
    // The index is -1 if the stave's list does not contain the voice.
    if (m_stave)
        m_voiceIndex = m_stave->voices.indexOf(voice);
}

// The rectangle is in the stave row's own coordinates, and is empty when no stave row is
// registered for this view.
QRectF VozOvudoItem::staveRowRect() const
{
    if (!m_stave || !m_host)
        return QRectF();
    StaveItem* row = m_stave->staveItems.value(m_host);
    return row ? row->boundingRect() : QRectF();
}

VozOvudoItem::VozOvudoItem(VozOvudo* voice, ZoreduvViewImpl* host)
    : VozOvudoItem(voice, host, false)
{
    const int n = m_stave ? m_stave->NVoices() : 1;
    const QRectF r = staveRowRect();
    // Equal shares from the top: with two voices and a row from -200 to 200, voice 0 gets -200 to
    // 0 and voice 1 gets 0 to 200.
    if (n > 0)
        m_rect = QRectF(r.left(), r.top() + r.height() / n * m_voiceIndex, r.width(), r.height() / n);
    setPos(0.0, 0.0);
    if (n > 1) {
        const QString voiceName = QCoreApplication::translate("VozOvudoItem", "%1. Stimme").arg(m_voiceIndex + 1);
        setStatusInfo(QCoreApplication::translate("VozOvudoItem", "Zeile: ")
                          + QStringLiteral("%1: %2").arg(layoutDescription(m_stave), voiceName),
                      false);
    }
    if (m_voice && m_host)
        m_voice->voiceItems.insert(m_host, this);
}

VozOvudoItem::~VozOvudoItem()
{
    // Verse rows never enter voiceItems. Without the m_verseRow test, destroying one would
    // unregister the voice's real row.
    if (m_voice && m_host && !m_verseRow) {
        auto it = m_voice->voiceItems.find(m_host);
        while (it != m_voice->voiceItems.end() && it.key() == m_host)
            it = m_voice->voiceItems.erase(it);
    }
}

void VozOvudoItem::detachStave()
{
    StaveItem::detachStave();
    m_voice = nullptr;
}

void VozOvudoItem::highlightNoteItems(bool highlight)
{
    for (QGraphicsItem* child : childItems()) {
        if (auto* item = dynamic_cast<NoteObjItem*>(child))
            item->setHighlight(highlight);
    }
}

void VozOvudoItem::updateNoteItemColors(bool colorMode)
{
    for (QGraphicsItem* child : childItems()) {
        if (auto* item = dynamic_cast<NoteObjItem*>(child))
            item->updateColors(colorMode);
    }
}

// Switching on also clears the active flag of the sibling voices and stacks their rows beneath
// this one. Switching off changes just this row's flag and leaves highlights and stacking alone.
void VozOvudoItem::setActive(bool on)
{
    m_active = on;
    // In colour mode the objects of the stave's other voices are dimmed.
    const bool colorMode = m_host && m_host->colorMode();
    if (on)
        highlightNoteItems(true);
    if (on && m_stave && m_host) {
        for (VozOvudo* other : qAsConst(m_stave->voices)) {
            if (other == m_voice)
                continue;
            VozOvudoItem* row = dynamic_cast<VozOvudoItem*>(other->voiceItems.value(m_host));
            if (!row || row == this)
                continue;
            row->m_active = false;
            // Outside colour mode the other voices stay highlighted too, so nothing looks dimmed.
            row->highlightNoteItems(!colorMode);
            row->stackBefore(this);
            notifyItemChanged(row);
        }
    }
    if (parentItem())
        parentItem()->update();
    notifyItemChanged(this);
}

void VozOvudoItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // An ignored press travels on to whatever lies beneath this row.
        event->ignore();
        return;
    }
    ZoreduvViewImpl* view = viewImplOfItem(this);
    if (!m_voice || !m_stave || !view)
        return;
    const int flags = view->interactionFlags();
    if (!(flags & 0x4) || ((flags & 0x100) && (event->modifiers() & Qt::ControlModifier)))
        return;
    const TSelection previous = view->selection();
    TSelection sel = previous;
    const int system = m_stave->system ? m_stave->system->FindIndex() : 0;
    const int stave = m_stave->FindIndex();
    const int systemX = m_stave->system ? m_stave->system->x : 0;
    const QPointF page = event->scenePos() - view->pageOrigin(view->pageAtScenePos(event->scenePos()));
    int column = 0;
    // The voice expects x relative to its system: a click at page x 350 in a system starting at
    // 100 is looked up at 250.
    const int index = m_voice->CursorIndexAtX(qRound(page.x()) - systemX, &column);
    sel.cursor = TPos(system, stave, m_voiceIndex, index, column, 0, 0);
    sel.Reset();
    sel.drawObjs.clear();
    sel.lyricsMode = false;
    // Shift extends the earlier selection by taking its anchor from the saved copy, after Reset()
    // has run. Alt widens it to all staves. A background anchor cannot be extended.
    if ((flags & 0x10) && (event->modifiers() & Qt::ShiftModifier) && !previous.anchor.IsBackgr()) {
        sel.anchor = previous.anchor;
        sel.allStaves = (event->modifiers() & Qt::AltModifier) != 0;
    }
    view->setSelection(sel, false, false);
}

void VozOvudoItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    ZoreduvViewImpl* view = viewImplOfItem(this);
    if (!view || view->isPassThroughItem(this) || !acceptHoverEvents() || !m_voice || !m_stave) {
        // Ignoring leaves the event to other items, for example when the view lets events pass
        // through this row.
        event->ignore();
        return;
    }
    event->accept();
    TSelection sel = view->selection();
    const int system = m_stave->system ? m_stave->system->FindIndex() : 0;
    const int systemX = m_stave->system ? m_stave->system->x : 0;
    const QPointF page = event->scenePos() - view->pageOrigin(view->pageAtScenePos(event->scenePos()));
    int column = 0;
    const int index = m_voice->CursorIndexAtX(qRound(page.x()) - systemX, &column);
    sel.cursor = TPos(system, m_stave->FindIndex(), m_voiceIndex, index, column, 0, 0);
    sel.Reset();
    sel.lyricsMode = false;
    // The selection at the click goes along with the call; this handler does not set it in the
    // view itself.
    view->contextClick(ZoreduvView::CLICK_STAVELABEL, sel, event->screenPos(), this);
}

// ---- LyricsVerseItem

LyricsVerseItem::LyricsVerseItem(VozOvudo* voice, ZoreduvViewImpl* host, int verse)
    : VozOvudoItem(voice, host, true)
    , m_verse(verse)
{
    const QRectF r = staveRowRect();
    int top = 0;
    int bottom = 0;
    if (m_voice)
        m_voice->VerseRange(verse, &top, &bottom);
    // Width comes from the stave row, height from the verse's range in the voice. Without a voice
    // the height is 0.
    m_rect = QRectF(QPointF(r.left(), top), QPointF(r.right(), bottom));
    const QString verseName = QCoreApplication::translate("LyricsVerseItem", "%1. Strophe").arg(verse + 1);
    setStatusInfo(QCoreApplication::translate("LyricsVerseItem", "Liedtext %1").arg(verseName), false);
    if (m_voice && m_host)
        m_voice->verseItems[m_host].insert(verse, this);
}

LyricsVerseItem::~LyricsVerseItem()
{
    if (m_voice && m_host) {
        auto it = m_voice->verseItems.find(m_host);
        if (it != m_voice->verseItems.end()) {
            it.value().remove(m_verse);
            // The view's inner map goes with its last verse, so no empty entry stays behind under
            // a view that may no longer exist.
            if (it.value().isEmpty())
                m_voice->verseItems.erase(it);
        }
    }
}

void LyricsVerseItem::updateGeometry()
{
    if (!m_voice)
        return;
    int top = 0;
    int bottom = 0;
    m_voice->VerseRange(m_verse, &top, &bottom);
    // Must precede any change to m_rect, because the scene still has to find the item by its old
    // bounds.
    prepareGeometryChange();
    m_rect.setTop(top);
    m_rect.setBottom(bottom);
}

void LyricsVerseItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // The collision colour is filled first so that selection and hover stay visible on top of it.
    if (collisionMarks() != 0) {
        if (ZoreduvViewImpl* view = viewImplOfItem(this)) {
            const QColor color = view->collisionColor(collisionMarks());
            if (color.isValid())
                painter->fillRect(m_rect, color);
        }
    }
    paintRow(painter);
}

// ---- NotelineItem

NotelineItem::NotelineItem(double x1, double x2, double y, double width, double lineDist, const QColor& color,
                           QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , m_length(x2 - x1)
    , m_width(width)
    , m_lineDist(lineDist)
    , m_color(color)
{
    // Position carries the left end and height, so bounds and painting can work from x = 0 and
    // centre the band on y = 0.
    setPos(x1, y);
}

void NotelineItem::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QRectF NotelineItem::boundingRect() const
{
    return QRectF(0.0, -m_width / 2.0, m_length, m_width);
}

// From 16 device pixels up the colour is unchanged. Below that it is mixed with transparent in
// proportion, at 8 pixels with a factor of 0.5, so closely packed lines look lighter.
QColor NotelineItem::fadedColor(const QColor& color, double devLineDist)
{
    if (devLineDist >= 16.0)
        return color;
    return mixColor(QColor(Qt::transparent), color, devLineDist / 16.0);
}

void NotelineItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    QColor color = m_color;
    double top = -m_width / 2.0;
    double bottom = m_width / 2.0;
    QPaintDevice* device = painter->device();
    // Paged devices, SVG and images get the exact geometry and full colour; pixel snapping and
    // fading are for the other devices.
    const bool output = dynamic_cast<QPagedPaintDevice*>(device) || dynamic_cast<QSvgGenerator*>(device)
                        || (device && device->devType() == QInternal::Image);
    if (!output) {
        const QTransform t = painter->deviceTransform();
        bool invertible = false;
        const QTransform back = t.inverted(&invertible);
        if (invertible) {
            const double devTop = std::round(t.map(QPointF(0.0, top)).y());
            // Height is rounded from the difference, not from each edge, so equal lines look
            // equally thick: bands of 1.4 pixels at 10.0 and 10.3 both become 1 pixel, where
            // rounding their edges would give 1 and 2. The minimum of 1 keeps thin lines visible.
            const double devHeight = qMax(1.0, std::round(t.map(QPointF(0.0, bottom)).y() - t.map(QPointF(0.0, top)).y()));
            // Mapped back to item coordinates, because fillRect() applies the painter's transform
            // again.
            top = back.map(QPointF(0.0, devTop)).y();
            bottom = back.map(QPointF(0.0, devTop + devHeight)).y();
        }
        LibraryContext* impl = LibraryContext::instance();
        // The vertical scale turns the line distance into device pixels: 100 units at 0.1 are 10
        // pixels, a factor of 0.625. Fading also applies when there is no library instance.
        if (!impl || impl->staffLineFading())
            color = fadedColor(color, m_lineDist * std::fabs(t.m22()));
    }
    painter->fillRect(QRectF(0.0, top, m_length, bottom - top), color);
}

// ---- event delivery

void deliverToStaveAncestors(QGraphicsItem* item, QEvent* event, bool nearestFirst, bool includeItem)
{
    if (!item || !item->scene())
        return;
    QList<QGraphicsItem*> chain;
    if (includeItem)
        chain.append(item);
    for (QGraphicsItem* p = item->parentItem(); p; p = p->parentItem()) {
        // Voice and verse rows derive from StaveItem and therefore receive the event too; other
        // ancestors are passed over.
        if (dynamic_cast<StaveItem*>(p))
            chain.append(p);
    }
    // The chain was gathered from the inside out. Reversed, it ends with the item itself if that
    // is included.
    if (!nearestFirst)
        std::reverse(chain.begin(), chain.end());
    QGraphicsScene* scene = item->scene();
    for (QGraphicsItem* target : qAsConst(chain))
        scene->sendEvent(target, event);
}
