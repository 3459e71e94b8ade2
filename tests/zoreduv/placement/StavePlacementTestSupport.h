#pragma once

#include "../view/ViewTestSupport.h"

#include "drawobj/DrawObj.h"
#include "fileformat/XmlNode.h"
#include "view/ItemBuildContext.h"

#include <QGraphicsScene>
#include <QRectF>
#include <QStringList>

#include <memory>

class NoteObj;
class NoteObjItem;
class PageItem;
class Score;
class Stave;

// The placement hint of dynamics: class 19, lined up after the hairpins.
constexpr int kPlacementHintDynamics = 4;

// A drawing object of the placement tests: a box of w x h scene units whose
// top-left corner is its first point, in page coordinates. Its item is a
// drawing-object item of that box on the page. Kind, hint, glyph, side and
// what AdjustToNotes does are set by the test.
class PlacementBox : public DrawObj
{
public:
    PlacementBox(NoteObj* note, int type, const QRect& box);

    void Serialize(StreamArchive&) override {}
    int ReadZRDX(XmlNode, ZipIndex*) override { return 0; }
    bool WriteZRDX(XmlNode, ZipIndex*) override { return false; }
    bool ReadPyDict(PyObject*) override { return false; }
    DrawObj* Clone() const override { return nullptr; }
    int objType() const override { return type; }
    QString description() const override { return QStringLiteral("Kasten"); }
    QPoint GetPos1() const override { return p1; }
    void SetPos1(const QPoint& p) override { p1 = p; }
    QPoint GetPos2() const override { return p1 + QPoint(size.width(), 0); }
    bool HasNoteRange() const override { return range >= 0; }
    void createItem(ItemBuildContext& context, const QPoint* offset = nullptr) override;
    TrackerItem* CreateTracker() override { return nullptr; }
    bool ApplyTracker(TrackerItem*, QObject*) override { return false; }
    void BoundingRect(QRect& out, QObject*) const override { out = QRect(p1, size); }
    int yStaveHintFromCoord() const override { return hintSide; }
    QPoint GetPos1Scaled() const override { return p1; }
    QPoint GetPos2Scaled() const override { return GetPos2() + QPoint(0, endRise); }
    void MoveBy(const QPoint& offset) override { p1 += offset; }
    int AdjustToNotes(int mode, int* side) override;
    int DefaultPlacementHint() const override { return hint; }
    int SingleGlyph() const override { return glyph; }
    // Gives the box a note range of n notes.
    void span(int n)
    {
        range = n;
        SetNoteRange(n);
    }
    int TitleKind() const override { return titleKind; }

    int type;
    QPoint p1;
    QSize size;
    int range = -1;          // notes spanned, -1 without note range
    int hint = -1;
    int glyph = -1;
    int hintSide = 1;
    int endRise = 0;         // the second point's height against the first
    int adjustAnswer = 0;    // what AdjustToNotes answers
    int adjustMove = 0;      // how far AdjustToNotes moves the box
    int adjustMode = -1;     // the mode AdjustToNotes was last asked with
    int itemsMade = 0;
    int titleKind = 0;       // 1 left, 2 right system title
};

// Staves of one system laid by hand on a page of a scene of the test's own,
// three staves 3000 units apart from y 1000 unless told otherwise; items made
// by the tests stand on the page under the null view key. With a view, the
// items are kept under the view's key and every stave gets its stave row
// (4000 units wide), so that verse rows can be built.
struct PlacementScene
{
    explicit PlacementScene(const QStringList& systems = {QStringLiteral("c4 d4 e4 f4 | ; c4 d4 e4 f4 | ; c4 d4 e4 f4 |")},
                            int distance = 3000, bool withView = false);
    ~PlacementScene();

    Stave* stave(int k, int system = 0) const;
    NoteObj* object(int k, int index, int voice = 0, int system = 0) const;
    // Half a stave space of stave k.
    int step(int k = 0) const;
    // A page y of stave k: its origin plus halves half spaces.
    int y(int k, double halves) const;
    // A note-object item of stave k's object index covering x 0 to 4000
    // between top and bottom (half spaces from the stave's origin).
    NoteObjItem* obstacle(int k, int index, double top, double bottom, int system = 0);
    // A box of stave k's object index, w wide and h half spaces high with its
    // top at top half spaces from the origin, in the owner's list.
    PlacementBox* box(int k, int index, double top, double h = 2, int type = DrawObj::TypeSimpleText, int x = 0,
                      int w = 1000, int system = 0);
    // Where a box stands in half spaces from its stave's origin.
    double at(const PlacementBox* box, int k) const;
    int marks(QGraphicsItem* item) const;
    int staveCollisions() const;
    void makeBrace(int upper);

    QObject* key() const { return context.host; }
    QGraphicsItem* itemOf(DrawObj* obj) const { return obj->Item(context.host); }

    std::unique_ptr<ViewTestFixture> view;
    std::unique_ptr<Score> score;
    QGraphicsScene scene;
    PageItem* page = nullptr;
    ItemBuildContext context;
};
