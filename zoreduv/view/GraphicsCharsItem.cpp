/*
 * Measures and paints single strings whose origin lies on the baseline, and stacks several of them
 * into a multi-line label. Extents come from the library's caches when an instance exists,
 * otherwise straight from Qt. textRects() turns them into aligned rectangles, and computeBounds()
 * stores one of these as the item's bounds, so it has to run again whenever alignment changes.
 * paint() tries the shared text runs first where the alignment allows it and falls back to
 * drawText().
 */
#include "view/GraphicsCharsItem.h"

#include "base/LibraryContext.h"
#include "fontcache/FontMetrCache.h"
#include "fontcache/FontRealMetrCache.h"
#include "view/ItemSupport.h"
#include "view/TextRunCache.h"

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

namespace {

// The text extents through the library's caches (directly without a library instance).
QRectF layoutExtent(const QString& text, const QFont& font)
{
    if (LibraryContext* impl = LibraryContext::instance())
        return QRectF(impl->fontMetrCache().boundingRect(text, font));
    return QFontMetricsF(font).boundingRect(text);
}

QRectF inkExtent(const QString& text, const QFont& font)
{
    if (LibraryContext* impl = LibraryContext::instance())
        return QRectF(impl->fontRealMetrCache().boundingRect(text, font));
    // The outline is laid from the baseline origin, so the ink top is normally negative.
    QPainterPath path;
    path.addText(0.0, 0.0, font, text);
    return path.boundingRect();
}

double fontAscent(const QFont& font)
{
    // The cached ascent is a whole number, the direct one may have a fraction.
    if (LibraryContext* impl = LibraryContext::instance())
        return impl->fontMetrCache().metrics(font).ascent;
    return QFontMetricsF(font).ascent();
}

} // namespace

QSize textSize(const QString& text, const QFont& font)
{
    return layoutExtent(text, font).size().toSize();
}

void textRects(const QString& text, const QFont& font, QRectF& layoutRect, QRectF& inkRect, int alignment)
{
    // The extent starts near x = 0; a width of 40 is moved by -40 for right alignment and by -20
    // for centring.
    layoutRect = layoutExtent(text, font);
    if (alignment & Qt::AlignRight)
        layoutRect.translate(-layoutRect.width(), 0.0);
    else if (alignment & Qt::AlignHCenter)
        layoutRect.translate(-layoutRect.width() / 2.0, 0.0);
    const QRectF ink = inkExtent(text, font);
    // Only top and bottom come from the ink; left and right stay those of the aligned layout
    // rectangle.
    inkRect = layoutRect;
    inkRect.setTop(ink.top());
    inkRect.setBottom(ink.bottom());
}

GraphicsCharsItem::GraphicsCharsItem(const QString& text, double x, double y, const QFont& font,
                                     const QColor& color, int alignment, QGraphicsItem* parent, bool realExtent)
    : QGraphicsItem(parent)
    , m_text(text)
    , m_font(font)
    , m_color(color)
    , m_alignment(alignment)
    , m_realExtent(realExtent)
{
    setPos(x, y);
    // boundingRect() just returns the stored rectangle, so it must be filled before the item is
    // used.
    computeBounds();
}

void GraphicsCharsItem::computeBounds()
{
    QRectF layout;
    QRectF ink;
    textRects(m_text, m_font, layout, ink, m_alignment);
    m_bounds = m_realExtent ? ink : layout;
}

void GraphicsCharsItem::setAlignment(int alignment)
{
    if (alignment == m_alignment)
        return;
    // The scene must hear of the change while boundingRect() still gives the old area, so this
    // comes before the new bounds are computed.
    prepareGeometryChange();
    m_alignment = alignment;
    computeBounds();
    update();
}

void GraphicsCharsItem::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    // A colour leaves the bounds alone, so a repaint is enough.
    m_color = color;
    update();
}

void GraphicsCharsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    QFont font = m_font;
    // On an image, subpixel smoothing would leave coloured fringes in the pixels; the other
    // strategy flags are kept.
    if (painter->device() && painter->device()->devType() == QInternal::Image)
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoSubpixelAntialias));
    FontGuard fontGuard(painter, font);
    PenGuard penGuard(painter, m_color, 1.0);
    // The library's laid-out texts draw the same pixels without laying the
    // text out again (left-aligned texts and those without alignment only).
    TextRunCache* runs = TextRunCache::shared();
    if (m_alignment == Qt::AlignLeft) {
        // Without shared runs, or when draw() returns false, the text is drawn directly on the
        // baseline.
        if (!runs || !runs->draw(painter, m_text))
            painter->drawText(QPointF(0.0, 0.0), m_text);
        return;
    }
    const double ascent = fontAscent(m_font);
    if (m_alignment == 0 && runs && runs->draw(painter, m_text, -ascent))
        return;
    // The empty rectangle is only an anchor at x = 0: text ends there or is centred there and may
    // overflow, as clipping is off. Its top at -ascent brings the baseline to 0.
    painter->drawText(QRectF(0.0, -ascent, 0.0, 0.0),
                      m_alignment | Qt::AlignTop | Qt::AlignBaseline | Qt::TextDontClip, m_text);
}

void addTextLines(const QString& text, double x, double y, double lineHeight, const QFont& font, int alignment,
                  const QColor& color, QRectF& rect, QGraphicsItem* parent, QGraphicsScene* scene)
{
    QString clean = text;
    clean.remove(QChar(0x000D));
    // Empty lines are kept and take up their height; an empty text still gives one line.
    const QStringList lines = clean.split(QLatin1Char('\n'));
    const int n = lines.size();
    for (int i = 0; i < n; ++i) {
        // With y = 100, a line height of 20 and three lines, the baselines are 80, 100 and 120; a
        // single line lands on y itself.
        const double ly = y + lineHeight * 0.5 - lineHeight * n * 0.5 + i * lineHeight;
        GraphicsCharsItem* item = new GraphicsCharsItem(lines.at(i), x, ly, font, color, alignment, parent, true);
        // The item's bounds are relative to its own origin, so its position is added before
        // uniting.
        rect = rect.united(item->boundingRect().translated(item->pos()));
        // An item whose parent is already in a scene joined that scene when it was created.
        if (scene && !item->scene())
            scene->addItem(item);
    }
}
