// The preview widgets: the tuplet diagrams (notes, beams, shaded tails),
// the tuplet widget's repaints, and the drawing-object preview with and
// without an object, which also draws the objects' preview pixmaps.
#include "api/Zoreduv.h"
#include "drawobj/CLineObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "view/ZoreduvDrawObjWidget.h"
#include "view/ZoreduvTupletWidget.h"

#include "Wait.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QImage>
#include <QPaintEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace previewwidgetstest {

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    // Returning false passes the event on to the widget; true would swallow it and the widget
    // would not paint.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// All three channels must be below 100. That accepts softened black edges but not the widget's
// frame, which is grey 150.
bool isDark(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return c.red() < 100 && c.green() < 100 && c.blue() < 100;
}

// Whether the picture shows anything but white.
bool hasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white))
                return true;
    return false;
}


TEST(TupletWidget, DiagramsPlaceTheNotesOfBothRows)
{
    // For the triplet the first note is at 200 / 4 = 50 and 150 pixels remain: three lower notes
    // stand 50 apart, two upper ones 75 apart. With tails 120 pixels remain from x = 40, giving
    // steps of 40 and 60.
    const QSize size(200, 100);
    const QFont font;
    const struct {
        const char* name;
        Tuplet tuplet;
        bool tails;
        QVector<int> upper, lower;
        bool secondBeam;
    } cases[] = {
        // W / (n + 1) = 50 without tails, v = 150; 20 % to 80 % with them, v = 120.
        {"triplet", Tuplet(3), false, {50, 125}, {50, 100, 150}, false},
        {"triplet with tails", Tuplet(3), true, {40, 100}, {40, 80, 120}, false},
        {"duplet in tripartite metre", Tuplet(2, true), false, {66, 111, 155}, {66, 133}, true},
        {"prolonging quadruplet in tripartite metre", Tuplet(4 | Tuplet::TRIPARTITE | Tuplet::PROLONGING), false,
         {40, 67, 93, 120, 147, 173}, {40, 80, 120, 160}, false},
        {"prolonging duplet", Tuplet(2 | Tuplet::TRIPARTITE | Tuplet::PROLONGING), true, {40, 80, 120}, {40, 100},
         false},
    };
    // In the duplet 200 / 3 is cut to 66, leaving 134. The second upper note at 66 + 134 / 3 =
    // 110.67 is rounded to 111, and the second lower one is at 66 + 67 = 133.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ZoreduvTupletWidget::Diagram d = ZoreduvTupletWidget::diagram(c.tuplet, c.tails, size, font);
        EXPECT_EQ(d.upperX, c.upper);
        EXPECT_EQ(d.lowerX, c.lower);
        EXPECT_EQ(d.secondUpperBeam, c.secondBeam);
        // c = 40, S = 100: beams and note lines 20 and 5 pixels off the centre line.
        EXPECT_EQ(QVector<int>({d.a1, d.b1, d.a2, d.b2}), QVector<int>({20, 35, 45, 60}));
        // The upper notes move by the glyph's offset (0.28 of 15 pixels) without tails.
        EXPECT_EQ(d.upperShift, c.tails ? 0 : 4);
        // Beams end at the last note of their row. The upper beam includes the shift, so the
        // triplet without tails ends at 4 + 125 = 129.
        EXPECT_EQ(d.lowerBeamEnd, c.lower.last());
        EXPECT_EQ(d.upperBeamEnd, d.upperShift + c.upper.last());
    }
    // A count without normal notes draws no upper row and no upper beam.
    const ZoreduvTupletWidget::Diagram invalid = ZoreduvTupletWidget::diagram(Tuplet(4), false, size, font);
    EXPECT_TRUE(invalid.upperX.isEmpty());
    EXPECT_EQ(invalid.upperBeamEnd, 0);
    EXPECT_EQ(invalid.lowerX.size(), 4);
}

TEST(TupletWidget, PaintsStemsBeamsAndTails)
{
    ZoreduvTupletWidget widget;
    widget.resize(200, 100);
    widget.setTuplet(Tuplet(3));
    for (const bool tails : {false, true}) {
        SCOPED_TRACE(tails);
        widget.setTailVisible(tails);
        // grab() renders the widget without showing it, so this test needs no window.
        const QImage image = widget.grab().toImage();
        // Computed with the widget's own size and font, so the positions match what was just
        // painted.
        const ZoreduvTupletWidget::Diagram d = ZoreduvTupletWidget::diagram(Tuplet(3), tails, widget.size(), widget.getFont());
        // The frame, the lower stems at their middle and the lower beam between the first two stems.
        EXPECT_EQ(image.pixelColor(0, 50), QColor(150, 150, 150));
        for (const int x : d.lowerX)
            EXPECT_TRUE(isDark(image, x, (d.a2 + d.b2) / 2)) << x;
        EXPECT_TRUE(isDark(image, (d.lowerX[0] + d.lowerX[1]) / 2, d.b2));
        // Without tails this is x = (50 + 125) / 2 + 4 = 91; leaving out the shift would check a
        // point that does not belong to the drawn beam's middle.
        EXPECT_TRUE(isDark(image, (d.upperX[0] + d.upperX[1]) / 2 + d.upperShift, d.a1));
        // The shaded tail above the lower beam: grey, neither white nor black.
        const QColor shade = image.pixelColor((d.lowerX[1] + d.lowerX[2]) / 2, d.b2 - 3);
        // With tails the sample lies at x = (80 + 120) / 2 = 100, three pixels above the lower
        // beam. Without tails nothing is claimed about it.
        if (tails) {
            EXPECT_LT(shade.red(), 250);
            EXPECT_GT(shade.red(), 150);
        }
    }
    // Regular and indefinite tuplets show their text only.
    for (const Tuplet tuplet : {Tuplet(0), Tuplet(static_cast<unsigned char>(Tuplet::INDEFINITE))}) {
        widget.setTuplet(tuplet);
        const QImage image = widget.grab().toImage();
        // Ten pixels are cut off on each side so that the grey frame cannot pass for text.
        EXPECT_TRUE(hasInk(image.copy(10, 10, 180, 80)));
    }
    EXPECT_TRUE(widget.getFont().italic());
    EXPECT_GE(widget.sizeHint().width(), widget.minimumSizeHint().width());
    EXPECT_GE(widget.minimumSizeHint().width(),
              qRound(1.2 * QFontMetrics(widget.getFont()).horizontalAdvance(QStringLiteral("unterschiedlich"))));
}

TEST(TupletWidget, SameTailStateDoesNotRepaint)
{
    ZoreduvTupletWidget widget;
    widget.resize(200, 100);
    widget.setTuplet(Tuplet(3));
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    // Paints still pending from showing the widget must be delivered before the counter is
    // installed, or they would be counted as repaints.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    PaintCounter counter;
    widget.installEventFilter(&counter);
    widget.setTailVisible(false);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    widget.setTailVisible(true);
    // The repaint arrives through the event loop, so the test waits for it and does not check at
    // once.
    ONDIVO_ASSERT_WAIT_TRUE(counter.paints > 0, 10000);
    EXPECT_TRUE(widget.isTailVisible());
    // The counter is declared after the widget and destroyed before it, so it is taken off while
    // both are alive.
    widget.removeEventFilter(&counter);
}

TEST(DrawObjWidget, WithoutObjectShowsAnEmptyTenByTenScene)
{
    ZoreduvDrawObjWidget widget;
    widget.resize(200, 100);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    EXPECT_EQ(widget.sizeHint(), QSize(100, 100));
    EXPECT_EQ(widget.minimumSizeHint(), QSize(40, 40));
    EXPECT_EQ(widget.drawObj(), nullptr);
    widget.setDrawObj(nullptr);
    EXPECT_EQ(widget.scene()->sceneRect(), QRectF(0, 0, 10, 10));
    EXPECT_TRUE(widget.scene()->items().isEmpty());
    // Fitted: the square scene fills the height of the viewport.
    const QRect mapped = widget.mapFromScene(widget.sceneRect()).boundingRect();
    // One pixel of slack on each side allows for the rounding to whole pixels in mapFromScene.
    EXPECT_TRUE(widget.viewport()->rect().adjusted(-1, -1, 1, 1).contains(mapped));
    EXPECT_GE(mapped.height(), widget.viewport()->height() - 8);
}

TEST(DrawObjWidget, TextObjectFitsAndItsPixmapIsNotBlank)
{
    // Declared first and so destroyed last, after the widget and the text object.
    Zoreduv library;
    std::unique_ptr<CSimpleTextObj> text(new CSimpleTextObj(nullptr, L"dolce"));
    // The widget keeps this raw pointer once it is set. The text object is declared before the
    // widget and therefore outlives it.
    ZoreduvDrawObj* wrapper = text->Wrapper();
    ASSERT_NE(wrapper, nullptr);
    ZoreduvDrawObjWidget widget;
    // The caller owns the item from createItem, so the probe is deleted here; the item counted
    // further down is the one that setDrawObj makes.
    QGraphicsItem* probe = wrapper->createItem(&widget);
    ASSERT_NE(probe, nullptr) << "a simple text makes a scene item of its own";
    delete probe;
    widget.resize(300, 120);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    widget.setDrawObj(wrapper);
    EXPECT_EQ(widget.drawObj(), wrapper);
    QList<QGraphicsItem*> top;
    // Child items are skipped, since an object may be built from several items below one parent.
    for (QGraphicsItem* item : widget.scene()->items())
        if (!item->parentItem())
            top << item;
    ASSERT_EQ(top.size(), 1);
    const QGraphicsItem* item = top.first();
    const QRectF bounds = item->sceneBoundingRect();
    // The scene is the item's bounds with a margin of 7 % on each side, hence the factor 1.14. The
    // tolerance grows with the size of the bounds.
    EXPECT_NEAR(widget.sceneRect().width(), bounds.width() * 1.14, 1e-6 * bounds.width());
    EXPECT_NEAR(widget.sceneRect().height(), bounds.height() * 1.14, 1e-6 * bounds.height());
    EXPECT_NEAR(widget.sceneRect().center().x(), bounds.center().x(), 1e-6 * bounds.width());
    // The margin leaves the item at most 1 / 1.14 = 0.88 of the side that limits the fit, so the
    // 0.8 below has some room.
    const QRect mapped = widget.mapFromScene(bounds).boundingRect();
    EXPECT_TRUE(widget.viewport()->rect().adjusted(-1, -1, 1, 1).contains(mapped));
    // Fitted with its proportions: one side fills the widget but for the margin.
    EXPECT_TRUE(mapped.width() >= widget.viewport()->width() * 0.8 || mapped.height() >= widget.viewport()->height() * 0.8);

    // The size is logical and the second argument the pixel ratio, so 60 x 30 at 2 gives 120 x 60
    // device pixels.
    const QPixmap pixmap = wrapper->createPixmap(QSize(60, 30), 2);
    EXPECT_EQ(pixmap.size(), QSize(120, 60));
    EXPECT_TRUE(hasInk(pixmap.toImage()));
}

TEST(DrawObjWidget, LineObjectPreview)
{
    Zoreduv library;
    std::unique_ptr<CLineObj> line(new CLineObj(nullptr));
    ZoreduvDrawObjWidget widget;
    QGraphicsItem* item = line->Wrapper()->createItem(&widget);
    ASSERT_NE(item, nullptr);
    delete item;
    // The widget is never shown here; setDrawObj has to fill the scene without that.
    widget.setDrawObj(line->Wrapper());
    EXPECT_FALSE(widget.scene()->items().isEmpty());
    EXPECT_TRUE(hasInk(line->Wrapper()->createPixmap(QSize(40, 40), 1).toImage()));
}

} // namespace previewwidgetstest
