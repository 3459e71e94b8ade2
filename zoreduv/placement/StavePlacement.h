#pragma once

#include "placement/CollisionRecord.h"
#include "zoreduv_global.h"

#include <QList>
#include <QPoint>
#include <QRectF>
#include <QVector>

#include <functional>

class DrawObj;
class ItemBuildContext;
class QGraphicsItem;
class Stave;
class VozOvudo;

// An object that the first pass over a stave hands to the second (the space
// shared with the other stave of a two-stave brace), with its points from
// before the placement.
struct ZOREDUV_EXPORT DeferredPlacement
{
    DrawObj* object = nullptr;   // not owned
    int side = 0;
    QPoint pos1;
    QPoint pos2;                 // (0, 0) without note range
};

// A line of objects placed as one block: a chain of dynamics and hairpins,
// the chord symbols of a voice, one column of system titles.
struct ZOREDUV_EXPORT PlacementGroup
{
    int side = 1;                    // 1 above, -1 below
    QVector<DrawObj*> objects;       // the members, in chain order
    QVector<int> offsets;            // computed when empty
    DrawObj* startAnchor = nullptr;  // a manual object the chain continues from
    DrawObj* endAnchor = nullptr;    // a manual object the chain runs into
};

// One column of system titles on one side of a stave, stacked outward.
struct ZOREDUV_EXPORT TitleStack
{
    int side = 1;
    QVector<DrawObj*> objects;
    QVector<QRectF> rects;           // the stacked rectangle of each object

    int top() const;
    int bottom() const;
    void translate(int dy);
    void add(DrawObj* object, int gap);
};

// Places the drawing objects in front of the notes and the lyrics of one
// stave vertically while a page is laid out, so that they clear the notes,
// each other and the neighbouring staves; what cannot be freed is marked and
// recorded as a stave collision of the page. One object per stave and pass:
// pass 1 over every stave of a system, then pass 2 for the space the two
// staves of a brace share.
class ZOREDUV_EXPORT StavePlacement
{
public:
    using Filter = std::function<bool(DrawObj*)>;

    // Counts kept for measuring the placement; reset by the caller.
    struct Statistics
    {
        qint64 sceneQueries = 0;   // collision queries on the scene
        qint64 attempts = 0;       // positions tried by the searches
        qint64 searches = 0;       // searches started (blocks and lyrics)
        qint64 guardStops = 0;     // searches ended after travelling a page height
        qint64 nanoseconds = 0;    // spent in the passes (item building of the objects included)
        qint64 searchNanoseconds = 0;   // of that, in the searches
    };
    static Statistics& statistics();

    // Pass 1 over the objects collected from the stave's voices.
    StavePlacement(Stave* stave, const QVector<DrawObj*>& objects, ItemBuildContext* context);
    // Pass 2 over what pass 1 handed on.
    StavePlacement(Stave* stave, const QVector<DeferredPlacement>& entries, ItemBuildContext* context);

    // The whole pass: manual objects, the classes in order with their group
    // passes and the lyrics, then the report to the build context.
    void run();
    void reportChanges();
    QVector<DeferredPlacement> takeDeferred() const { return deferredEntries; }

    // The context and the shift search.
    bool isBraceShared(DrawObj* object, int side) const;
    void shiftUntilFree(const QVector<DrawObj*>& block, int side, const QVector<DrawObj*>* ignore);
    void filterObjectCollisions(DrawObj* object, QList<CollisionRecord>& records) const;
    int alignY(DrawObj* object, int side, bool atEnd) const;

    // Groups and title stacks.
    QVector<PlacementGroup> collectGroups(const Filter& filter, int maxGap, bool aloneEndsChain) const;
    QVector<PlacementGroup> buildVoiceGroups(int voice, int side, const Filter& filter, int maxGap,
                                             bool aloneEndsChain) const;
    QVector<PlacementGroup> buildTitleStacks() const;
    void applyGroups(QVector<PlacementGroup>& groups);

    // Lyrics.
    void placeLyrics();
    void shiftLyricsUntilFree(VozOvudo* voice, int side);
    void filterLyricsCollisions(VozOvudo* voice, QList<CollisionRecord>& records) const;

    // Read access for the callers and tests.
    int pass() const { return m_pass; }
    Stave* staveAbove() const { return m_staveAbove; }
    Stave* staveBelow() const { return m_staveBelow; }
    bool isSharedAbove() const { return m_sharedAbove; }
    bool isSharedBelow() const { return m_sharedBelow; }
    int baseY() const { return m_baseY; }
    int innerTop() const { return m_innerTop; }
    int innerBottom() const { return m_innerBottom; }
    int outerTop() const { return m_outerTop; }
    int outerBottom() const { return m_outerBottom; }
    bool isDeferred(DrawObj* object) const;
    bool isChanged(DrawObj* object) const;

    // The automatic placement classes that a group pass places.
    static bool isGroupClass(int placementClass);
    // A manual object with no anchor offset: placed by hand, never moved.
    static bool manualFixed(const DrawObj* obj);

private:
    void setUp();
    int originY() const;
    int step() const;
    // An item's rectangle in page coordinates, top and bottom relative to the
    // stave's origin, rounded.
    void itemExtent(QGraphicsItem* item, int& top, int& bottom) const;
    void growOuter(int top, int bottom);
    void moveBlock(const QVector<DrawObj*>& block, const QVector<QGraphicsItem*>& items, int d);
    void buildItems(DrawObj* object);
    void examineManual(QGraphicsItem* item, const QList<CollisionRecord>& records, int mark);
    void recordStop(QGraphicsItem* item, const QList<CollisionRecord>& records, int status, bool report,
                    Stave* partner);
    int pageHeight() const;
    // The status of one item's records in an attempt of a search: 0 free, 1
    // blocked by what lets the search go on, 2 by what stops it (pass 2 also
    // notes the blocked direction).
    int recordStatus(const QList<CollisionRecord>& records, int side, int attempt, Stave* partner,
                     bool& blockedOdd, bool& blockedEven) const;
    // The zig-zag of pass 2: the attempt after attempt, skipping a blocked
    // direction, and the offset in half spaces it tries (+1, -1, +2, -2 ...).
    static int nextZigZag(int attempt, bool blockedOdd, bool blockedEven);
    static int zigZagOffset(int attempt);
    int indexOf(DrawObj* object) const;
    // The cache of the page's front passes while the page keeps one, else the pass's own.
    CollisionQueryCache* queryCache();

    // Fields, in this order.
    int m_pass = 1;
    Stave* m_stave = nullptr;                // not owned
    QVector<DrawObj*> m_objects;             // not owned
    QVector<int> m_sides;
    QVector<bool> m_deferred;
    ItemBuildContext* m_context = nullptr;   // not owned
    QVector<QPoint> m_savedPos1;
    QVector<QPoint> m_savedPos2;
    QVector<bool> m_changed;
    QVector<int> m_savedFirstLines;
    Stave* m_staveAbove = nullptr;           // not owned
    Stave* m_staveBelow = nullptr;           // not owned
    bool m_sharedAbove = false;
    bool m_sharedBelow = false;
    int m_baseY = 0;
    int m_innerTop = 0;
    int m_outerTop = 0;
    int m_innerBottom = 0;
    int m_outerBottom = 0;
    QVector<DeferredPlacement> deferredEntries;
    // The notes stand still while a pass runs: its scene queries share what
    // they learn of them (with the page's other passes when built for a page).
    CollisionQueryCache m_queryCache;
};
