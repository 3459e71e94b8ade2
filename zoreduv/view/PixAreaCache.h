#pragma once

#include "zoreduv_global.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <list>
#include <utility>
#include <vector>

class QPainter;
class QPixmap;

// A rendered picture of a rectangular pixel area, cut into tiles of pixmaps.
// The cache knows nothing of what it shows: each time a tile must be
// (re)rendered it emits si_createTile with the tile's rectangle and pixmap and
// the receiver renders into it before the signal returns. Tiles are evicted
// least recently used first once the fixed memory budget is passed; the newest
// tile always stays. GUI thread only.
class ZOREDUV_EXPORT PixAreaCache : public QObject
{
    Q_OBJECT

public:
    // Paint flags.
    enum PaintFlag { PAINT_FORCE = 1, PAINT_LAZY = 2, PAINT_NO_CREATION = 4 };
    // Tile states.
    enum TileState { TILE_NONE = 0, TILE_STALE = 1, TILE_CURRENT = 2 };

    PixAreaCache();
    ~PixAreaCache() override;

    void setAreaSize(const QSize& size);
    QSize areaSize() const { return m_areaSize; }
    void setTileSize(const QSize& size);
    QSize tileSize() const { return m_tileSize; }
    void setDevicePixelRatio(int ratio);
    int devicePixelRatio() const { return m_ratio; }

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    int memoryLimit() const { return m_memoryLimit; }   // KiB
    // The budget is fixed at 256 MiB in the view; tests and benchmarks lower it
    // to watch eviction with small tiles. Nothing is evicted until the next tile.
    void setMemoryLimit(int kib) { m_memoryLimit = kib < 1 ? 1 : kib; }
    int memoryUsed() const { return m_memoryUsed; }     // KiB
    int tileState(int column, int row) const;
    const QPixmap* tilePixmap(int column, int row) const;
    // (column, row) of every tile owning a pixmap, least recently used first.
    std::vector<std::pair<int, int>> lruOrder() const;

    QRect tileRect(int column, int row) const;
    QPixmap* tile(int column, int row, bool force, bool silent);
    void removeTile(int column, int row);
    void enforceLimit();
    void clear(bool drop);
    void invalidate(const QRect& rect, bool drop);

    bool paint(QPainter& painter, const QRect& rect, const QPoint* centre, const QPoint& offset, int flags);
    bool paintScaled(QPainter& painter, const QRect& rect, double sx, double sy, const QPoint* centre,
                     const QPoint& offset, int flags);
    void putPixmap(const QPoint& pos, const QPixmap& picture, const QColor& fill);
    void createNextTile(const QPoint& centre);

    // The size a pixmap counts against the budget, in KiB.
    static int pixmapKiB(const QPixmap& pixmap);
    // The tiles of an inclusive range in ring order around a centre tile.
    static void ringOrder(int c0, int c1, int r0, int r1, int cc, int rc, std::vector<QPoint>& out);

signals:
    void si_createTile(const QRect& rect, QPixmap* pixmap);

private:
    struct Tile {
        int state = TILE_NONE;
        QPixmap* pixmap = nullptr;
        std::list<std::pair<int, int>>::iterator lru;
    };

    void rebuildGrid();
    QPixmap* newTilePixmap(int column, int row);
    Tile& at(int column, int row) { return m_grid[size_t(column)][size_t(row)]; }
    const Tile& at(int column, int row) const { return m_grid[size_t(column)][size_t(row)]; }
    bool paintTiles(QPainter& painter, const QRect& areaRect, const QRect& target, double sx, double sy,
                    const QPointF& centre, const QPoint& offset, int flags, bool scaled);

    QSize m_areaSize{1, 1};
    QSize m_tileSize{200, 200};
    int m_ratio = 1;
    int m_memoryLimit = 262144;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<std::vector<Tile>> m_grid;
    std::list<std::pair<int, int>> m_lru;
    int m_memoryUsed = 0;
    std::vector<QPoint> m_order;   // reused ring order buffer
};
