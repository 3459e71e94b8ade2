// A page carrying one graphic object of every kind drawn by the line, shape,
// span and guitar-grid items, built through the view's page build: each
// object gets its item of the right class at its place, and the page renders
// with ink in every item's rectangle (written as a PNG for a look).
#include "ViewTestSupport.h"

#include "api/ZoreduvImpl.h"
#include "base/ZoreduvStyleRegistry.h"
#include "drawobj/CBracketObj.h"
#include "drawobj/CGuitarObj.h"
#include "drawobj/CLineObj.h"
#include "drawobj/CPolygonObj.h"
#include "drawobj/CRectEllipseObj.h"
#include "drawobj/CTrillObj.h"
#include "drawobj/CVoltaObj.h"
#include "drawobj/CWavyLineObj.h"
#include "drawobj/CWedgeObj.h"
#include "items/GuitarItem.h"
#include "items/LineItems.h"
#include "items/NotelinesItem.h"
#include "items/ShapeItems.h"
#include "items/VoltaItems.h"
#include "layout/CScoreLayout.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "view/GraphicsCharsItem.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QDir>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <functional>
#include <typeinfo>

#include <gtest/gtest.h>

namespace graphicobjectspagetest {

// One row of the test table: the label shown on failure, a factory that allocates the object for a
// given chord, and a check that the item built for it has the expected class.
struct Kind
{
    const char* name;
    std::function<DrawObj*(NoteObj*)> make;
    std::function<bool(QGraphicsItem*)> isItem;
};

// True only when the item's class is exactly T. The cast alone would also accept a class derived
// from T. It runs first, so a null item gives false before typeid dereferences it, which would
// throw.
template <class T>
bool is(QGraphicsItem* item)
{
    return dynamic_cast<T*>(item) != nullptr && typeid(*item) == typeid(T);
}

// Fills the fields that the two-point objects share and returns the pointer with its own type, so
// that a caller can go on setting members of the concrete class, as the rectangle row does.
template <class T>
T* lineKind(T* obj, QPoint a, QPoint b)
{
    obj->point1 = a;
    obj->point2 = b;
    obj->noAdjust = true;
    return obj;
}

QList<Kind> everyKind()
{
    // The position in this list matters: the test puts row i on chord i and later finds object and
    // item under the same index. A new row therefore needs one more chord in the test's score.
    return {
        {"line", [](NoteObj* o) { return lineKind(new CLineObj(o), {0, -96}, {96, -128}); }, is<LineItem>},
        {"crescendo", [](NoteObj* o) { return lineKind(new CWedgeObj(o, false), {0, 200}, {160, 200}); },
         is<WedgeItem>},
        {"decrescendo", [](NoteObj* o) { return lineKind(new CWedgeObj(o, true), {0, 200}, {160, 200}); },
         is<WedgeItem>},
        {"bracket", [](NoteObj* o) { return lineKind(new CBracketObj(o), {0, -160}, {128, -160}); },
         is<BracketItem>},
        {"wavy line", [](NoteObj* o) { return lineKind(new CWavyLineObj(o), {0, -200}, {160, -200}); },
         is<WavyLineItem>},
        {"rectangle",
         [](NoteObj* o) {
             auto* r = lineKind(new CRectEllipseObj(o, 0), {0, 64}, {64, 128});
             r->filled = false;
             r->lineWidth = 2;
             return r;
         },
         is<RectEllipseItem>},
        {"ellipse", [](NoteObj* o) { return lineKind(new CRectEllipseObj(o, -1), {0, 160}, {96, 200}); },
         is<RectEllipseItem>},
        {"polygon",
         [](NoteObj* o) {
             auto* p = new CPolygonObj(o, 3);
             p->points = {QPoint(0, -64), QPoint(64, -64), QPoint(32, -128)};
             p->fillColor = 0;
             p->noAdjust = true;
             return p;
         },
         is<PolygonItem>},
        {"volta",
         [](NoteObj* o) {
             auto* v = new CVoltaObj(o);
             v->lastNumber = 1;
             v->x2 = 160;
             v->noAdjust = true;
             return v;
         },
         is<VoltaItem>},
        {"octave line",
         [](NoteObj* o) {
             auto* v = new COctaveClefObj(o);
             v->x2 = 200;
             v->noAdjust = true;
             return v;
         },
         is<OctaveClefItem>},
        {"note lines",
         [](NoteObj* o) {
             auto* n = new CNotelinesObj(o);
             n->lines.SetSingleLine();
             n->x2 = 96;
             n->noAdjust = true;
             return n;
         },
         is<NotelinesItem>},
        {"trill",
         [](NoteObj* o) {
             auto* t = new CTrillObj(o);
             t->x2 = 200;
             t->noAdjust = true;
             return t;
         },
         is<TrillItem>},
        {"guitar grid",
         [](NoteObj* o) {
             auto* g = new CGuitarObj(o);
             g->SetStringsText(QStringLiteral("0>3/2/"));
             return g;
         },
         is<GuitarItem>},
    };
}

// Whether the image has a pixel that is not near white inside rect.
bool hasInk(const QImage& image, const QRect& rect)
{
    // Clipping keeps pixelColor inside the image. A rectangle wholly outside gives an empty
    // intersection whose bottom lies above its top, so the loops do not run and the answer is
    // false.
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // One dark channel is enough, so pure red (255, 0, 0) counts as ink while a light grey
            // of 220 in each channel does not.
            if (c.red() < 200 || c.green() < 200 || c.blue() < 200)
                return true;
        }
    }
    return false;
}

} // namespace graphicobjectspagetest

using namespace graphicobjectspagetest;

// Hangs one object of each kind on its own chord, builds page 0, then checks class, position and
// extents item by item. Afterwards the scene is rendered to a PNG and each item's area is searched
// for ink. The index links kinds, chords, objects and items throughout.
TEST(GraphicObjectsPage, EveryKindIsBuiltWithThePageAndDrawn)
{
    ViewTestFixture f;
    auto score = viewTestScore(QStringList{QStringLiteral("treble 4/4 c4 d e f | g a b c' | c'' b a g | f e d c")});
    // The score takes the library's current music font, as a new document does.
    score->layout.style = ZoreduvImpl::instance()->styles().currentStyle();
    score->layout.UpdateGlyphBoxes();
    f.view->setPageMode(1);
    f.view->resize(900, 700);
    f.view->setDoc(score->zoreduvDoc);
    VozOvudo* voice = score->System(0)->GetStave(0)->GetVoice(0);
    QList<NoteObj*> chords;
    for (NoteObj* obj : voice->objects) {
        if (obj->IsChord())
            chords.append(obj);
    }
    const QList<Kind> kinds = everyKind();
    // The score has 16 notes and the table 13 rows, so three chords stay bare. With fewer chords
    // than rows the loop below would read past the list.
    ASSERT_GE(chords.size(), kinds.size());
    QList<DrawObj*> objects;
    for (int i = 0; i < kinds.size(); ++i) {
        DrawObj* obj = kinds.at(i).make(chords.at(i));
        chords.at(i)->InsertDrawObj(obj);
        objects.append(obj);
    }
    // The objects were inserted after the view got its document, so the page is marked stale first
    // and the forced draw then builds it with them.
    f.impl()->invalidatePages(0, 0);
    f.view->forcePageDraw(0);
    PageItem* page = f.impl()->pageItem(0);
    ASSERT_NE(page, nullptr);

    QList<QGraphicsItem*> items;
    for (int i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kinds.at(i).name);
        DrawObj* obj = objects.at(i);
        QGraphicsItem* item = obj->ItemAt(f.impl(), f.impl()->buildContext(0).page);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(kinds.at(i).isItem(item)) << typeid(*item).name();
        items.append(item);
        EXPECT_TRUE(page->isAncestorOf(item));
        // Placed at the object's first point (voltas and octave lines one unit left of it).
        int x = obj->GetPos1Scaled().x();
        if (auto* line = dynamic_cast<CLineObj*>(obj))
            x = line->ScenePos1().x();
        else if (auto* guitar = dynamic_cast<CGuitarObj*>(obj))
            x = guitar->GridOrigin().x();
        else if (dynamic_cast<CVoltaObj*>(obj))
            x -= 1;
        else if (auto* polygon = dynamic_cast<CPolygonObj*>(obj))
            x = polygon->AnchorPoint(false).x() + polygon->ScaleToStave(polygon->points.first()).x();
        // Maps the item's own origin into page coordinates, so rows between item and page do not
        // matter. Only x is compared.
        EXPECT_EQ(page->mapFromItem(item, QPointF(0, 0)).x(), x);
        const QRectF rect = item->boundingRect();
        EXPECT_FALSE(rect.isEmpty());
        // A childless item has a null children rectangle, which QRectF::contains rejects, hence
        // the second condition.
        EXPECT_TRUE(rect.contains(item->childrenBoundingRect()) || item->childItems().isEmpty());
        for (QGraphicsItem* child : item->childItems()) {
            if (auto* run = dynamic_cast<GraphicsCharsItem*>(child))
                EXPECT_FALSE(run->boundingRect().isEmpty()) << "a glyph of the music font";
        }
        if (auto* shaped = dynamic_cast<DrawObjItemS*>(item)) {
            EXPECT_FALSE(shaped->shape().isEmpty());
            // One unit of slack on each side lets the outline touch or slightly pass the bounding
            // rectangle.
            EXPECT_TRUE(rect.adjusted(-1, -1, 1, 1).contains(shaped->shape().boundingRect()));
        }
        // The scene finds the item where it is.
        const QPointF inside = item->mapToScene(item->shape().isEmpty() ? rect.center()
                                                                        : item->shape().boundingRect().center());
        EXPECT_TRUE(item->sceneBoundingRect().contains(inside));
    }

    // The page as an image: ink in every item's rectangle.
    const QRectF pageRect = page->sceneBoundingRect();
    // The image is 1200 pixels wide and the height follows the page: 21000 by 29700 units would
    // give a scale of about 0.0571 and 1697 rows.
    const double scale = 1200.0 / pageRect.width();
    QImage image(QSize(1200, int(pageRect.height() * scale)), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved and read.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        f.impl()->scene()->render(&painter, QRectF(image.rect()), pageRect);
    }
    const QString file = QDir(QString::fromStdString(testing::TempDir())).filePath("graphic-objects-page.png");
    ASSERT_TRUE(image.save(file));
    // The ink is looked for in the file read back, so the saved PNG is checked and not just the
    // image in memory.
    QImage reread(file);
    ASSERT_FALSE(reread.isNull());
    EXPECT_TRUE(hasInk(reread, reread.rect()));
    for (int i = 0; i < items.size(); ++i) {
        // Page coordinates become pixels: the page's corner is moved to the origin, then scaled.
        // toAlignedRect rounds outwards, so a thin line keeps the pixels it touches.
        const QRectF r = items.at(i)->sceneBoundingRect().translated(-pageRect.topLeft());
        const QRect px = QRectF(r.topLeft() * scale, r.size() * scale).toAlignedRect();
        EXPECT_TRUE(hasInk(reread, px)) << kinds.at(i).name;
    }
}
