/*
 * Caches a large picture as a grid of tiles, which receivers of si_createTile render on demand and
 * which are drawn outwards from a centre point. The grid holds the tiles, m_lru the positions of
 * those that have a pixmap, with the next to be dropped at the front, and m_memoryUsed their total
 * in KiB, so the three have to change together. A stale tile keeps its old picture and can still
 * be drawn until it is rendered again. Changing the area size, tile size or pixel ratio drops
 * everything and builds a new grid.
 */
#include "PixAreaCache.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

// Nearest integer, halves away from zero.
int pixAreaRound(double v)
{
    return int(std::lround(v));
}

// A rectangle scaled by its left/top and exclusive right/bottom edges.
QRect pixAreaScaledRect(const QRect& r, double sx, double sy)
{
    // Edges are scaled instead of sizes so that neighbours stay joined. At 1.5, the spans 0 to 3
    // and 3 to 6 become 0 to 5 and 5 to 9, with no gap or overlap.
    const int left = pixAreaRound(r.x() * sx);
    const int top = pixAreaRound(r.y() * sy);
    const int right = pixAreaRound((r.x() + r.width()) * sx);
    const int bottom = pixAreaRound((r.y() + r.height()) * sy);
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

PixAreaCache::PixAreaCache()
{
    rebuildGrid();
}

PixAreaCache::~PixAreaCache()
{
    // The tiles hold plain pointers, so the pixmaps have to be deleted here.
    clear(true);
}

int PixAreaCache::pixmapKiB(const QPixmap& pixmap)
{
    // Computed in 64 bits so that large pixmaps don't overflow, then rounded up: 100 by 100 pixels
    // at depth 32 are 40000 bytes, counted as 40 KiB.
    const qint64 bytes = qint64(pixmap.depth()) * pixmap.height() * pixmap.width() / 8;
    return int((bytes + 1023) / 1024);
}

void PixAreaCache::setAreaSize(const QSize& size)
{
    // A size of at least 1 keeps the divisions by the tile size valid.
    const QSize s(std::max(1, size.width()), std::max(1, size.height()));
    if (s == m_areaSize)
        return;
    // Has to come before rebuildGrid(), which overwrites the tile records and would lose the
    // pixmaps they point to.
    clear(true);
    m_areaSize = s;
    rebuildGrid();
}

void PixAreaCache::setTileSize(const QSize& size)
{
    const QSize s(std::max(1, size.width()), std::max(1, size.height()));
    if (s == m_tileSize)
        return;
    clear(true);
    m_tileSize = s;
    rebuildGrid();
}

void PixAreaCache::setDevicePixelRatio(int ratio)
{
    const int r = std::max(1, ratio);
    if (r == m_ratio)
        return;
    clear(true);
    m_ratio = r;
    rebuildGrid();
}

void PixAreaCache::rebuildGrid()
{
    // Rounds up, so a partly filled tile gets its own column: width 1000 with tiles of 256 gives 4
    // columns. tileRect() then makes the last one 232 wide.
    m_columns = (m_areaSize.width() + m_tileSize.width() - 1) / m_tileSize.width();
    m_rows = (m_areaSize.height() + m_tileSize.height() - 1) / m_tileSize.height();
    m_grid.assign(size_t(m_columns), std::vector<Tile>(size_t(m_rows)));
    m_lru.clear();
    m_memoryUsed = 0;
}

int PixAreaCache::tileState(int column, int row) const
{
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows)
        return TILE_NONE;
    return at(column, row).state;
}

const QPixmap* PixAreaCache::tilePixmap(int column, int row) const
{
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows)
        return nullptr;
    return at(column, row).pixmap;
}

std::vector<std::pair<int, int>> PixAreaCache::lruOrder() const
{
    return std::vector<std::pair<int, int>>(m_lru.begin(), m_lru.end());
}

QRect PixAreaCache::tileRect(int column, int row) const
{
    const int tw = m_tileSize.width();
    const int th = m_tileSize.height();
    const int w = column == m_columns - 1 ? m_areaSize.width() - tw * (m_columns - 1) : tw;
    const int h = row == m_rows - 1 ? m_areaSize.height() - th * (m_rows - 1) : th;
    return QRect(column * tw, row * th, w, h);
}

QPixmap* PixAreaCache::newTilePixmap(int column, int row)
{
    const QRect r = tileRect(column, row);
    // The pixmap is sized in device pixels, while the ratio set on it lets a receiver paint in
    // area units. Its content is undefined until it is painted or filled.
    auto* pm = new QPixmap(r.width() * m_ratio, r.height() * m_ratio);
    pm->setDevicePixelRatio(m_ratio);
    return pm;
}

// Returns the tile's pixmap, making it if needed, and marks it as the most recently used. With
// silent set no receiver renders it although the state still becomes current, so the caller has to
// supply the content and correct the state.
QPixmap* PixAreaCache::tile(int column, int row, bool force, bool silent)
{
    Tile& t = at(column, row);
    if (t.pixmap) {
        if (!silent && (t.state != TILE_CURRENT || force))
            emit si_createTile(tileRect(column, row), t.pixmap);
        t.state = TILE_CURRENT;
        // Splicing moves the list node itself, so the iterator kept in the tile stays valid.
        m_lru.splice(m_lru.end(), m_lru, t.lru);
        return t.pixmap;
    }
    QPixmap* pm = newTilePixmap(column, row);
    t.pixmap = pm;
    if (!silent)
        emit si_createTile(tileRect(column, row), pm);
    t.state = TILE_CURRENT;
    t.lru = m_lru.insert(m_lru.end(), {column, row});
    m_memoryUsed += pixmapKiB(*pm);
    // The new tile is already last in the list and enforceLimit() leaves one entry, so pm is still
    // valid when returned.
    enforceLimit();
    return pm;
}

void PixAreaCache::removeTile(int column, int row)
{
    Tile& t = at(column, row);
    if (!t.pixmap)
        return;
    // The size is read from the pixmap, so this has to come before the delete.
    m_memoryUsed -= pixmapKiB(*t.pixmap);
    delete t.pixmap;
    t.pixmap = nullptr;
    t.state = TILE_NONE;
    m_lru.erase(t.lru);
    t.lru = {};
}

void PixAreaCache::enforceLimit()
{
    // The last tile stays even when it alone exceeds the limit.
    while (m_lru.size() > 1 && m_memoryUsed > m_memoryLimit) {
        // A copy, because removeTile() erases the list entry it came from.
        const auto oldest = m_lru.front();
        removeTile(oldest.first, oldest.second);
    }
}

// Without drop, current tiles only become stale, and their pixmaps, list order and memory count
// stay as they are.
void PixAreaCache::clear(bool drop)
{
    for (auto& column : m_grid) {
        for (Tile& t : column) {
            if (drop) {
                delete t.pixmap;
                t.pixmap = nullptr;
                t.state = TILE_NONE;
                t.lru = {};
            } else if (t.state == TILE_CURRENT) {
                t.state = TILE_STALE;
            }
        }
    }
    if (drop) {
        m_lru.clear();
        m_memoryUsed = 0;
    }
}

void PixAreaCache::invalidate(const QRect& rect, bool drop)
{
    const QRect r = rect.intersected(QRect(QPoint(0, 0), m_areaSize));
    if (r.isEmpty())
        return;
    // QRect's right and bottom are inclusive. With tiles 256 wide, a rectangle at x 250 of width
    // 10 ends at 259 and touches columns 0 and 1.
    const int c1 = r.right() / m_tileSize.width();
    const int r1 = r.bottom() / m_tileSize.height();
    for (int c = r.left() / m_tileSize.width(); c <= c1; ++c) {
        for (int row = r.top() / m_tileSize.height(); row <= r1; ++row) {
            Tile& t = at(c, row);
            if (!t.pixmap)
                continue;
            if (drop)
                removeTile(c, row);
            else
                t.state = TILE_STALE;
        }
    }
}

// Lists the cells in square rings around the centre cell, which is first moved into the range.
// Each ring gives its two full rows, then its two columns without the corners, so no cell comes
// twice. In a 3 by 3 range around the middle that is 1, then 6, then 2 cells.
void PixAreaCache::ringOrder(int c0, int c1, int r0, int r1, int cc, int rc, std::vector<QPoint>& out)
{
    out.clear();
    if (c1 < c0 || r1 < r0)
        return;
    cc = std::clamp(cc, c0, c1);
    rc = std::clamp(rc, r0, r1);
    out.emplace_back(cc, rc);
    const int maxD = std::max(std::max(cc - c0, c1 - cc), std::max(rc - r0, r1 - rc));
    for (int d = 1; d <= maxD; ++d) {
        for (int row : {rc - d, rc + d}) {
            if (row < r0 || row > r1)
                continue;
            for (int c = std::max(c0, cc - d); c <= std::min(c1, cc + d); ++c)
                out.emplace_back(c, row);
        }
        for (int c : {cc - d, cc + d}) {
            if (c < c0 || c > c1)
                continue;
            for (int row = std::max(r0, rc - d + 1); row <= std::min(r1, rc + d - 1); ++row)
                out.emplace_back(c, row);
        }
    }
}

// Draws the tiles that cover areaRect and returns true only if each was current when drawn. In
// lazy mode one call renders at most one outdated tile, the nearest to the centre, and a false
// result tells the caller that more is left to do.
bool PixAreaCache::paintTiles(QPainter& painter, const QRect& areaRect, const QRect& target, double sx, double sy,
                              const QPointF& centre, const QPoint& offset, int flags, bool scaled)
{
    const int tw = m_tileSize.width();
    const int th = m_tileSize.height();
    const int c0 = areaRect.left() / tw;
    const int c1 = areaRect.right() / tw;
    const int r0 = areaRect.top() / th;
    const int r1 = areaRect.bottom() / th;
    const int cc = int(std::floor(centre.x() / tw));
    const int rc = int(std::floor(centre.y() / th));
    // The order buffer is reused; a receiver must not paint from inside a render.
    std::vector<QPoint> order;
    order.swap(m_order);
    ringOrder(c0, c1, r0, r1, cc, rc, order);

    bool complete = true;
    bool rendered = false;
    for (const QPoint& p : order) {
        const int c = p.x();
        const int r = p.y();
        if (!(flags & PAINT_NO_CREATION)) {
            if (!(flags & PAINT_LAZY)) {
                tile(c, r, flags & PAINT_FORCE, false);
            } else if (at(c, r).state != TILE_CURRENT && !rendered) {
                tile(c, r, flags & PAINT_FORCE, false);
                rendered = true;
            }
        }
        // Each tile is drawn right after it is fetched, since making a later one may evict it.
        const Tile& t = at(c, r);
        if (t.state != TILE_CURRENT)
            complete = false;
        if (!t.pixmap)
            continue;
        const QRect tr = tileRect(c, r);
        const QRect part = tr.intersected(areaRect);
        if (part.isEmpty())
            continue;
        // Source coordinates are in the pixmap's device pixels: an offset of 10 at ratio 2 starts
        // at pixel 20.
        const QRectF source(QPointF(part.topLeft() - tr.topLeft()) * m_ratio, QSizeF(part.size()) * m_ratio);
        if (!scaled) {
            painter.drawPixmap(QRectF(QPointF(offset + part.topLeft()), QSizeF(part.size())), *t.pixmap, source);
            continue;
        }
        const QRect full = pixAreaScaledRect(part, sx, sy);
        // When the target cuts the tile, the source shrinks by the same share. If 20 source pixels
        // fill 30 target units, a cut of 6 units on the left skips 4 source pixels.
        const QRect clipped = full.intersected(target);
        if (clipped.isEmpty())
            continue;
        // Take the matching share of the source when the target was clipped.
        const double fx = source.width() / full.width();
        const double fy = source.height() / full.height();
        const QRectF src(source.x() + (clipped.x() - full.x()) * fx, source.y() + (clipped.y() - full.y()) * fy,
                         clipped.width() * fx, clipped.height() * fy);
        painter.drawPixmap(QRectF(clipped.translated(offset)), *t.pixmap, src);
    }
    order.swap(m_order);
    return complete;
}

bool PixAreaCache::paint(QPainter& painter, const QRect& rect, const QPoint* centre, const QPoint& offset, int flags)
{
    // Here and below, true means that nothing is left to render, which also holds for an empty
    // rectangle or one outside the area.
    if (rect.isEmpty())
        return true;
    const QRect r = rect.intersected(QRect(QPoint(0, 0), m_areaSize));
    if (r.isEmpty())
        return true;
    const QPoint c = centre ? *centre : rect.center();
    return paintTiles(painter, r, r, 1, 1, QPointF(c), offset, flags, false);
}

bool PixAreaCache::paintScaled(QPainter& painter, const QRect& rect, double sx, double sy, const QPoint* centre,
                               const QPoint& offset, int flags)
{
    if (sx == 1.0 && sy == 1.0)
        return paint(painter, rect, centre, offset, flags);
    if (sx <= 0 || sy <= 0)
        return true;
    // The rectangle and the centre come in scaled units and are divided back into area units: x
    // 100 at a scale of 2 is area x 50.
    const QRect scaled = pixAreaScaledRect(rect, 1 / sx, 1 / sy);
    if (scaled.isEmpty())
        return true;
    const QRect r = scaled.intersected(QRect(QPoint(0, 0), m_areaSize));
    if (r.isEmpty())
        return true;
    const QPoint c = centre ? *centre : rect.center();
    return paintTiles(painter, r, rect, sx, sy, QPointF(c.x() / sx, c.y() / sy), offset, flags, true);
}

void PixAreaCache::putPixmap(const QPoint& pos, const QPixmap& picture, const QColor& fill)
{
    // The source rectangles below use m_ratio, so a picture with another ratio would be read at
    // the wrong place and is ignored.
    if (picture.devicePixelRatio() != double(m_ratio))
        return;
    const QRect target(pos, QSize(pixAreaRound(double(picture.width()) / m_ratio),
                                  pixAreaRound(double(picture.height()) / m_ratio)));
    if (target.width() < 1 || target.height() < 1)
        return;
    const QRect r = target.intersected(QRect(QPoint(0, 0), m_areaSize));
    if (r.isEmpty())
        return;
    const int tw = m_tileSize.width();
    const int th = m_tileSize.height();
    for (int c = r.left() / tw; c <= r.right() / tw; ++c) {
        for (int row = r.top() / th; row <= r.bottom() / th; ++row) {
            const bool hadPixmap = at(c, row).pixmap != nullptr;
            // Silent, because the content comes from the picture and not from a receiver.
            QPixmap* pm = tile(c, row, false, true);
            // The silent call may have evicted older tiles, never this one.
            if (!hadPixmap)
                pm->fill(fill);
            // Undoes the current state set by tile(). The copied picture only bridges the time
            // until a paint or createNextTile() renders the tile.
            at(c, row).state = TILE_STALE;
            const QRect tr = tileRect(c, row);
            const QRect part = tr.intersected(r);
            if (part.isEmpty())
                continue;
            QPainter p(pm);
            // Replaces the old pixels including their alpha, where the default mode would blend a
            // transparent picture with them.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            const QRectF source(QPointF(part.topLeft() - pos) * m_ratio, QSizeF(part.size()) * m_ratio);
            p.drawPixmap(QRectF(QPointF(part.topLeft() - tr.topLeft()), QSizeF(part.size())), picture, source);
        }
    }
}

// Prepares one tile per call, the nearest to the centre that is stale or missing, so that a caller
// can fill the cache in small steps. When nothing qualifies, the call changes nothing.
void PixAreaCache::createNextTile(const QPoint& centre)
{
    if (m_columns < 1 || m_rows < 1)
        return;
    const int cc = std::clamp(centre.x() / m_tileSize.width(), 0, m_columns - 1);
    const int rc = std::clamp(centre.y() / m_tileSize.height(), 0, m_rows - 1);
    std::vector<QPoint> order;
    order.swap(m_order);
    ringOrder(0, m_columns - 1, 0, m_rows - 1, cc, rc, order);
    for (const QPoint& p : order) {
        Tile& t = at(p.x(), p.y());
        if (t.state == TILE_STALE) {
            emit si_createTile(tileRect(p.x(), p.y()), t.pixmap);
            t.state = TILE_CURRENT;
            break;
        }
        // New tiles are made only while memory is left, and none is evicted for them. The check
        // comes before the tile is counted, so the total may pass the limit by part of one tile.
        if (!t.pixmap && m_memoryUsed < m_memoryLimit) {
            QPixmap* pm = newTilePixmap(p.x(), p.y());
            t.pixmap = pm;
            emit si_createTile(tileRect(p.x(), p.y()), pm);
            t.state = TILE_CURRENT;
            // Goes to the front of the list, so tiles made ahead of need are evicted before those
            // that were painted.
            t.lru = m_lru.insert(m_lru.begin(), {p.x(), p.y()});
            m_memoryUsed += pixmapKiB(*pm);
            break;
        }
    }
    order.swap(m_order);
}
