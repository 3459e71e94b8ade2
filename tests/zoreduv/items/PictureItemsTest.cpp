// The scene items of raster and SVG pictures: a picture on a page gets its
// item at its rectangle, sized to it with a margin around, and draws the
// decoded picture into the rectangle; bytes that decode to nothing draw
// nothing.
#include "../drawobj/SolidPng.h"
#include "ItemTestSupport.h"

#include "drawobj/CPixmapObj.h"
#include "drawobj/CSvgObj.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "items/PixmapItem.h"
#include "items/SvgItem.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <gtest/gtest.h>

namespace pictureitemstest {

QByteArray redPng(int w, int h)
{
    return solidPng(w, h, Qt::red);
}

QByteArray blueSvg()
{
    // The rect fills the whole viewBox, so wherever the picture is painted it leaves blue pixels.
    // The 100 by 50 box has the same 2:1 shape as the 5000 by 2500 rectangle used below.
    return QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 50\">"
                             "<rect x=\"0\" y=\"0\" width=\"100\" height=\"50\" fill=\"blue\"/></svg>");
}

// A one-page score in a view, with pictures inserted as page objects.
struct PictureFixture : ViewTestFixture
{
    PictureFixture()
    {
        score = viewTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
        doc = score->zoreduvDoc;
        view->resize(600, 800);
        view->setPageMode(1);
        view->setDoc(doc);
    }
    // The base class's members outlive those of this struct, so without this reset the view would
    // still be showing the document after score had been destroyed.
    ~PictureFixture() { view.reset(); }

    DrawObj* insert(ZoreduvDrawObj::ObjType type, const QString& format, const QByteArray& bytes)
    {
        TSelection sel;
        // Anchor and cursor are the same position, so nothing is selected. The first test asserts
        // that what is inserted from here is a page object.
        sel.anchor = sel.cursor = TPos(-1, 0, 0, 0, 0, 0, 0);
        ZoreduvDrawObj* made = doc->insertNewDrawObj(sel, type, format, bytes, nullptr);
        // A failed insertion comes back as null, which is why the callers assert on the result
        // before they cast it.
        return made ? made->drawObj() : nullptr;
    }
    // Builds page 0 afresh and answers the object's item there.
    QGraphicsItem* itemOf(DrawObj* obj)
    {
        // The order matters: the old pages are dropped, page 0 is built again, and only then is
        // the object asked for its item in this view. Changes made to the object beforehand
        // therefore show in the item returned.
        view->invalidatePages();
        view->staveCollisions(0, true);
        return obj ? obj->Item(impl()) : nullptr;
    }

    std::unique_ptr<Score> score;
    ZoreduvDoc* doc = nullptr;
};

} // namespace pictureitemstest

using namespace pictureitemstest;

TEST(PictureItems, PicturesOnAPageGetItemsAtTheirRectangleWithAMargin)
{
    PictureFixture f;
    DrawObj* raster = f.insert(ZoreduvDrawObj::TypePixmap, QStringLiteral("PNG"), redPng(40, 20));
    DrawObj* vector = f.insert(ZoreduvDrawObj::TypeSvg, QStringLiteral("SVG"), blueSvg());
    ASSERT_NE(raster, nullptr);
    ASSERT_NE(vector, nullptr);
    ASSERT_TRUE(raster->IsPageObject());
    ASSERT_TRUE(vector->IsPageObject());
    // Each at its own place on the page.
    auto* png = static_cast<CPixmapObj*>(raster);
    auto* svg = static_cast<CSvgObj*>(vector);
    // Both rectangles are set before the first build, so the items are placed from them and not
    // from where the insertion put the pictures.
    png->SetSceneRect(QRect(1500, 2500, 4000, 2000));
    svg->SetSceneRect(QRect(6000, 9000, 5000, 2500));

    const struct {
        const char* name;
        DrawObj* obj;
    } cases[] = {{"raster", raster}, {"svg", vector}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QGraphicsItem* item = f.itemOf(c.obj);
        ASSERT_NE(item, nullptr);
        QRect rect;
        // The item is compared with the rectangle the object reports after the build. That one may
        // differ slightly from the one set, so its corner gets a tolerance of 4 in x and y
        // together: (1498, 2502) for the raster would just pass.
        c.obj->BoundingRect(rect, nullptr);
        const QRectF local(QPointF(0, 0), QSizeF(rect.size()));
        if (c.obj == raster) {
            auto* pixmapItem = dynamic_cast<PixmapItem*>(item);
            ASSERT_NE(pixmapItem, nullptr);
            EXPECT_EQ(pixmapItem->picture(), png);
            EXPECT_EQ(pixmapItem->targetSize(), QSizeF(rect.size()));
            EXPECT_LE((rect.topLeft() - QPoint(1500, 2500)).manhattanLength(), 4) << "the rectangle set";
        } else {
            auto* svgItem = dynamic_cast<SvgItem*>(item);
            ASSERT_NE(svgItem, nullptr);
            EXPECT_EQ(svgItem->picture(), svg);
            EXPECT_EQ(svgItem->targetSize(), QSizeF(rect.size()));
            EXPECT_LE((rect.topLeft() - QPoint(6000, 9000)).manhattanLength(), 4) << "the rectangle set";
        }
        EXPECT_EQ(item->pos(), QPointF(rect.topLeft()));
        // The item's own coordinates start at the rectangle's top left corner. A size of exactly
        // 4000 by 2000 gives bounds from (-100, -100), 4200 wide and 2200 high.
        EXPECT_EQ(item->boundingRect(), local.adjusted(-100, -100, 100, 100));
        EXPECT_GT(paintedPixels(item, 120), 0) << "a decodable picture draws";
    }
}

TEST(PictureItems, UndecodableBytesAndAnInvalidSvgDrawNothing)
{
    PictureFixture f;
    DrawObj* raster = f.insert(ZoreduvDrawObj::TypePixmap, QStringLiteral("PNG"), redPng(8, 8));
    DrawObj* vector = f.insert(ZoreduvDrawObj::TypeSvg, QStringLiteral("SVG"), blueSvg());
    ASSERT_NE(raster, nullptr);
    ASSERT_NE(vector, nullptr);
    auto* png = static_cast<CPixmapObj*>(raster);
    auto* svg = static_cast<CSvgObj*>(vector);
    // Insertion used good bytes so that both objects exist; the bytes are swapped before the build
    // that makes the items.
    png->SetImage(QStringLiteral("png"), QByteArray("not a picture at all"));
    svg->SetImage(QStringLiteral("svg"), QByteArray("<svg this is not"));
    for (DrawObj* obj : {raster, vector}) {
        QGraphicsItem* item = f.itemOf(obj);
        // The item must still exist for a broken picture; only its painting is empty.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(paintedPixels(item, 120), 0) << obj->objType();
    }
}
