// The scene items of the view: page items, stave rows, text items and the
// item support (build context, painter guards, colours, outlines).
#include "ViewTestSupport.h"

#include "api/ZoreduvImpl.h"
#include "base/ZoreduvTools.h"
#include "fontcache/FontMetrCache.h"
#include "fontcache/FontRealMetrCache.h"
#include "items/CollisionItem.h"
#include "layout/CStaveLayout.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "view/GraphicsCharsItem.h"
#include "view/ItemBuildContext.h"
#include "view/ItemSupport.h"
#include "view/PageItem.h"
#include "view/StaveItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QBuffer>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QFontMetricsF>
#include <QSignalSpy>
#include <QSvgGenerator>

#include <gtest/gtest.h>

// Builds the view's scene items on small scores and checks them by their geometry, by the links
// they keep to the model and by what they paint. Page and stave items are reached through the
// view's impl or created by hand under a page item, then driven by events sent straight to the
// scene, without a real mouse. The text tests use the library-wide caches and replace its clock
// and Qt's message handler for a while, so that state has to be put back. The support helpers are
// tested mostly on plain values.
TEST(PageItemTest, PaperIsFilledOnlyForPictures)
{
    ViewTestFixture f;
    auto score = viewTestScore(1);
    f.view->setPageMode(1);
    f.view->setPaperColor(QColor(0x12, 0x34, 0x56));
    f.view->setDoc(score->zoreduvDoc);
    PageItem* page = f.impl()->pageItem(0);
    ASSERT_NE(page, nullptr);
    QSignalSpy userBackground(f.view.get(), &ZoreduvView::si_paintPageUserBkgr);
    const QRectF source = page->sceneRect();

    QImage image(200, 280, QImage::Format_ARGB32);
    // Starts transparent, so the colour read from the middle can only come from painting the page.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the result is read; for the SVG and PDF devices
        // below, the output is complete only then.
        QPainter painter(&image);
        f.view->scene()->render(&painter, QRectF(image.rect()), source);
    }
    EXPECT_EQ(image.pixelColor(100, 140), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(userBackground.count(), 1);

    QByteArray svgData;
    QBuffer svgBuffer(&svgData);
    QSvgGenerator svg;
    svg.setOutputDevice(&svgBuffer);
    svg.setSize(QSize(200, 280));
    {
        QPainter painter(&svg);
        f.view->scene()->render(&painter, QRectF(0, 0, 200, 280), source);
    }
    // A filled paper would write its colour as hexadecimal text into the SVG; lowering the case
    // makes the search independent of how the digits are written.
    EXPECT_FALSE(svgData.toLower().contains("#123456"));
    // The counts add up over the three renderings. The background signal is therefore emitted on
    // each device, also where the paper itself is not filled.
    EXPECT_EQ(userBackground.count(), 2);

    QByteArray pdfData;
    QBuffer pdfBuffer(&pdfData);
    pdfBuffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&pdfBuffer);
    {
        QPainter painter(&pdf);
        f.view->scene()->render(&painter, QRectF(0, 0, 2000, 2800), source);
    }
    EXPECT_EQ(userBackground.count(), 3);
    EXPECT_EQ(userBackground.at(2).at(1).toInt(), 0);
}

TEST(PageItemTest, AnchorCollisionsAndMarkerPlaces)
{
    ViewTestFixture f;
    auto score = viewTestScore(QStringList{QStringLiteral("treble 4/4 c4 d e f | ; bass 4/4 c4 d e f |")});
    f.view->setPageMode(1);
    f.view->setDoc(score->zoreduvDoc);
    PageItem* page = f.impl()->pageItem(0);
    ASSERT_NE(page, nullptr);
    // The anchor handle is shown with the print frame in the page modes.
    EXPECT_FALSE(page->anchorRect().isEmpty());
    // The page mode stays as it is; hiding the print frame alone is enough to empty the handle.
    f.view->setPrintFrameVisible(false);
    EXPECT_TRUE(page->anchorRect().isEmpty());

    // Collision records keep the largest reach of each side.
    System* system = score->System(0);
    Stave* upper = system->GetStave(0);
    Stave* lower = system->GetStave(1);
    QGraphicsRectItem* a = new QGraphicsRectItem(0, 0, 10, 10, page);
    QGraphicsRectItem* b = new QGraphicsRectItem(0, 0, 10, 10, page);
    // A pen would widen the bounding rectangle by half its width. Without one the 10 unit high
    // item ends exactly at 300 + 10 = 310.
    a->setPen(Qt::NoPen);
    b->setPen(Qt::NoPen);
    a->setPos(0, upper->Pos().y() + 300);   // reaches 310 below the upper reference line
    b->setPos(0, lower->Pos().y() - 400);   // reaches 400 above the lower one
    EXPECT_EQ(page->addStaveCollision(upper, lower, a, b), 400);
    b->setPos(0, lower->Pos().y() - 100);
    // The item now reaches only 100 above the lower line, but the 400 recorded before stands: a
    // smaller reach never shrinks the record.
    EXPECT_EQ(page->addStaveCollision(upper, lower, a, b), 400);
    // Records are filed under the upper stave of the pair.
    const ScoreStaveCollision c = page->staveCollisions().value(upper);
    EXPECT_EQ(c.upperSystem, 0);
    EXPECT_EQ(c.upperStave, 0);
    EXPECT_EQ(c.lowerStave, 1);
    EXPECT_EQ(c.upperReach, 310);
    EXPECT_EQ(c.lowerReach, 400);
    // One marker per recorded collision, midway between the two staves.
    EXPECT_EQ(page->showCollisionMarkers(true), 1);
    ASSERT_EQ(page->collisionMarkers().size(), 1);
    EXPECT_EQ(page->collisionMarkers().first()->pos(), QPointF(0.0, (upper->Pos().y() + lower->Pos().y()) * 0.5));

    // Two markers at the same anchor stack upwards by 1.2 marker heights.
    QVector<QPointF> taken;
    QPointF p = PageItem::freeMarkerPlace(taken, QPointF(50, 100), 20);
    // The first place is entered before asking again, so the second request finds (50, 100)
    // occupied and moves up to y = 76.
    taken.append(p);
    const QPointF second = PageItem::freeMarkerPlace(taken, QPointF(50, 100), 20);
    EXPECT_EQ(p, QPointF(50, 100));
    EXPECT_EQ(second, QPointF(50, 100 - 24));
}

TEST(StaveItemTest, LinesRowsAndHover)
{
    ViewTestFixture f;
    auto score = viewTestScore(QStringList{QStringLiteral("treble 4/4 c4 d e f | & e4 f g a | & g4 a b c' |")});
    f.view->setPageMode(1);
    f.view->setDoc(score->zoreduvDoc);
    ZoreduvViewImpl* impl = f.impl();
    Stave* stave = score->System(0)->GetStave(0);
    ASSERT_EQ(stave->NVoices(), 3);
    const double d = stave->LineDist();
    // The thickness is given in 1/256 of the line distance: a value of 256 would make a line as
    // thick as the gap d.
    const double w = score->staffLineThickness() * d / 256.0;

    // The last two arguments are the left and right ends, hence the line length of 5100 - 100 =
    // 5000. The constructor also enters the row in the stave's map under this impl.
    StaveItem* row = new StaveItem(stave, impl, QPoint(0, 0), 100, 5100);
    row->setParentItem(impl->pageItem(0));
    EXPECT_EQ(stave->staveItems.value(impl), row);
    QVector<double> lines;
    for (QGraphicsItem* child : row->childItems()) {
        // The row may hold other children, so only the staff lines are picked out; they are sorted
        // later because the test does not depend on child order.
        if (NotelineItem* line = dynamic_cast<NotelineItem*>(child)) {
            lines.append(line->pos().y());
            EXPECT_DOUBLE_EQ(line->length(), 5000.0);
        }
    }
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (QVector<double>{-2 * d, -d, 0, d, 2 * d}));
    // The row covers the lines plus a margin of two line thicknesses on every side.
    EXPECT_EQ(row->boundingRect(), QRectF(QPointF(100 - 2 * w, -2 * d - 2 * w), QPointF(5100 + 2 * w, 2 * d + 2 * w)));
    EXPECT_TRUE(row->statusInfo().startsWith(QStringLiteral("Zeile: ")));

    // Three voices: each voice row takes a third of the stave row.
    QVector<VozOvudoItem*> voices;
    for (int v = 0; v < 3; ++v) {
        VozOvudoItem* voiceRow = new VozOvudoItem(stave->GetVoice(v), impl);
        voiceRow->setParentItem(row);
        voices.append(voiceRow);
        // With height h, voice v starts at h / 3 * v below the row's top, so voice 1 takes the
        // middle third.
        EXPECT_DOUBLE_EQ(voiceRow->boundingRect().height(), row->boundingRect().height() / 3);
        EXPECT_DOUBLE_EQ(voiceRow->boundingRect().top(),
                         row->boundingRect().top() + row->boundingRect().height() / 3 * v);
        EXPECT_TRUE(voiceRow->statusInfo().contains(QStringLiteral("%1. Stimme").arg(v + 1)));
    }
    voices.at(1)->setActive(true);
    EXPECT_TRUE(voices.at(1)->isActive());
    // Only one of these voice rows is active at a time: activating the third switches the second
    // off.
    voices.at(2)->setActive(true);
    EXPECT_FALSE(voices.at(1)->isActive());

    // Hover: normal on enter, strong only through setStrongHover, the status text follows.
    QGraphicsSceneHoverEvent enter(QEvent::GraphicsSceneHoverEnter);
    f.view->scene()->sendEvent(row, &enter);
    EXPECT_TRUE(row->isHover());
    EXPECT_FALSE(row->isStrongHover());
    EXPECT_EQ(impl->statusInfo(), row->statusInfo());
    row->setStrongHover();
    EXPECT_TRUE(row->isStrongHover());
    // Ending the hover also clears the status text that entering the row had set in the view's
    // impl.
    row->clearHover();
    EXPECT_FALSE(row->isHover());
    EXPECT_TRUE(impl->statusInfo().isEmpty());

    // Deleting the row takes it out of the stave's map.
    delete row;
    EXPECT_FALSE(stave->staveItems.contains(impl));
    // Deleting a graphics item deletes its children, so the voice rows go with the row and must
    // leave their voices' maps too.
    EXPECT_FALSE(stave->GetVoice(0)->voiceItems.contains(impl));
}

TEST(StaveItemTest, RowsOutlivingTheirStaveLeaveTheModelAlone)
{
    ViewTestFixture f;
    auto score = viewTestScore(1);
    Stave* stave = score->System(0)->GetStave(0);
    // A scene of the test's own holds the rows, independent of the view's scene and of anything
    // bound to it.
    QGraphicsScene scene;
    StaveItem* row = new StaveItem(stave, f.impl(), QPoint(0, 0), 0, 1000);
    VozOvudoItem* voiceRow = new VozOvudoItem(stave->GetVoice(0), f.impl());
    voiceRow->setParentItem(row);
    scene.addItem(row);
    score.reset();   // the stave dies first
    // The dying stave and voice must clear the pointers their rows hold; otherwise the destructors
    // below would try to remove the rows from maps that no longer exist.
    EXPECT_EQ(row->stave(), nullptr);
    EXPECT_EQ(voiceRow->voice(), nullptr);
    delete row;     // touches nothing of the deleted score
}

TEST(StaveItemTest, StaffLinesFadeWhenClose)
{
    const QColor black(0, 0, 0);
    // The opacity grows with the line distance up to 16: a distance of 8 gives 8 / 16 = 0.5, and
    // from 16 upwards the colour is left as it is.
    EXPECT_NEAR(NotelineItem::fadedColor(black, 8.0).alphaF(), 0.5, 0.01);
    EXPECT_EQ(NotelineItem::fadedColor(black, 16.0), black);
    EXPECT_EQ(NotelineItem::fadedColor(black, 32.0), black);
}

TEST(TextItemsTest, AlignmentAndLines)
{
    ViewTestFixture f;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    // The layout box starts at the first glyph's left bearing; alignment moves
    // it by its width (right) or half of it (centre).
    const double bearing = QFontMetricsF(font).boundingRect(QStringLiteral("Flöte")).left();
    GraphicsCharsItem right(QStringLiteral("Flöte"), 100, 0, font, Qt::black, Qt::AlignRight, nullptr, false);
    EXPECT_NEAR(right.mapRectToParent(right.boundingRect()).right(), 100.0 + bearing, 1.0);
    GraphicsCharsItem centre(QStringLiteral("Flöte"), 100, 0, font, Qt::black, Qt::AlignHCenter, nullptr, false);
    EXPECT_NEAR(centre.mapRectToParent(centre.boundingRect()).center().x(), 100.0 + bearing, 1.0);
    // Changing the alignment must start again from the original x of 100, not from the place the
    // centred text was moved to.
    centre.setAlignment(Qt::AlignLeft);
    EXPECT_NEAR(centre.mapRectToParent(centre.boundingRect()).left(), 100.0 + bearing, 1.0);

    QGraphicsScene scene;
    QRectF rect;
    // The line break of two characters counts once, giving two items. They stand around y = 50 at
    // a distance of 10: 50 - 5 = 45 and 50 + 5 = 55.
    addTextLines(QStringLiteral("A\r\nB"), 0, 50, 10, font, Qt::AlignLeft, Qt::black, rect, nullptr, &scene);
    QVector<double> ys;
    for (QGraphicsItem* item : scene.items())
        ys.append(item->pos().y());
    std::sort(ys.begin(), ys.end());
    EXPECT_EQ(ys, (QVector<double>{45.0, 55.0}));
    EXPECT_FALSE(rect.isEmpty());
    EXPECT_EQ(textSize(QStringLiteral("Flöte"), font), right.boundingRect().size().toSize());
}

namespace {

// The clock source is a plain function pointer and cannot capture anything, so the time it returns
// lives in a variable the test can move.
double viewItemsTestNow = 0.0;
double viewItemsTestClock()
{
    return viewItemsTestNow;
}

// Filled by the message handler below, which is a plain function as well.
QStringList viewItemsTestMessages;
void viewItemsTestHandler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    viewItemsTestMessages << message;
}

} // namespace

// The text items measure through the library's caches, which clean up on the
// library's clock: more than 10,000 strings are dropped by the first lookup
// more than 600 s after the last check, the fonts stay.
TEST(TextItemsTest, CachesCleanUpOnTheLibraryClock)
{
    ViewTestFixture f;
    FontMetrCache& metr = ZoreduvImpl::instance()->fontMetrCache();
    FontRealMetrCache& real = ZoreduvImpl::instance()->fontRealMetrCache();
    // The caches belong to the library and are shared between tests; they must be empty for the
    // exact counts below to hold.
    metr.clear();
    real.clear();
    viewItemsTestNow = 1.0e7; // beyond any check an earlier test made
    setLibraryClockSource(&viewItemsTestClock);
    viewItemsTestMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&viewItemsTestHandler);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(30);
    QRectF layout;
    QRectF ink;
    // The jump of the clock makes this first lookup run the check, which sets the start of the 600
    // s interval. Its string stays in the cache and is the extra one in 10,001.
    textRects(QStringLiteral("start"), font, layout, ink, Qt::AlignLeft); // runs a check now
    for (int i = 0; i < 10000; ++i)
        textRects(QString::number(i), font, layout, ink, Qt::AlignLeft);
    EXPECT_EQ(metr.stringCount(), 10001);
    EXPECT_EQ(real.stringCount(), 10001);
    viewItemsTestNow += 600.0; // not more than the interval
    // Exactly 600 s is not yet more than the interval, so nothing is dropped and the new string
    // raises the count to 10,002.
    textSize(QStringLiteral("x"), font);
    EXPECT_EQ(metr.stringCount(), 10002);
    viewItemsTestNow += 0.5;
    // At 600.5 s the limit is passed. The old strings are dropped before "y" is stored, which is
    // why one string is left instead of none.
    textRects(QStringLiteral("y"), font, layout, ink, Qt::AlignRight);
    // The handler and the clock source are global. Both are put back before the checks, so failure
    // output and later tests run with the normal ones.
    qInstallMessageHandler(previous);
    setLibraryClockSource(nullptr);

    EXPECT_EQ(metr.stringCount(), 1);
    EXPECT_EQ(real.stringCount(), 1);
    EXPECT_EQ(metr.fontCount(), 1);
    EXPECT_TRUE(viewItemsTestMessages.contains(QStringLiteral("FontMetrCache: cleaning up")));
    EXPECT_TRUE(viewItemsTestMessages.contains(QStringLiteral("FontRealMetrCache: cleaning up")));
    // A text measured right after the cleanup must still have the width Qt reports for it.
    EXPECT_EQ(layout.width(), QFontMetricsF(font).boundingRect(QStringLiteral("y")).width());
    metr.clear();
    real.clear();
}

TEST(ItemSupportTest, BuildContextAndZValues)
{
    ItemBuildContext context;
    EXPECT_EQ(context.zValue(false), 1.0);
    // The value is raised before it is returned, in steps of a millionth: 1.0 becomes 1.000001 on
    // the first call and 1.000002 on the second.
    EXPECT_DOUBLE_EQ(context.nextZValue(false), 1.000001);
    EXPECT_DOUBLE_EQ(context.nextZValue(false), 1.000002);
    // The values for true run separately and start at -1; the two steps above have not moved them.
    EXPECT_EQ(context.zValue(true), -1.0);
    QObject host;
    context.initStandalone(&host);
    EXPECT_EQ(context.standalone, 1);
    EXPECT_EQ(context.host, &host);
    EXPECT_EQ(context.page, -1);
    EXPECT_EQ(context.parentItem, nullptr);
    EXPECT_FALSE(context.colorMode);
    EXPECT_TRUE(context.systemBar);

    ViewTestFixture f;
    auto score = viewTestScore(2);
    f.view->setDoc(score->zoreduvDoc);
    const ItemBuildContext page = f.impl()->buildContext(1);
    EXPECT_EQ(page.host, f.impl());
    EXPECT_EQ(page.scene, f.view->scene());
    EXPECT_EQ(page.page, 1);
    EXPECT_EQ(page.parentItem, f.impl()->pageItem(1));
    EXPECT_TRUE(page.colorMode);
    // A negative page gives page 0 without a parent item, unlike the standalone context above,
    // which keeps -1.
    const ItemBuildContext none = f.impl()->buildContext(-1);
    EXPECT_EQ(none.page, 0);
    EXPECT_EQ(none.parentItem, nullptr);
}

TEST(ItemSupportTest, GuardsRestoreOnce)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::red, 2.0));
    {
        PenGuard guard(&painter, Qt::blue, 3.0);
        EXPECT_EQ(painter.pen().color(), QColor(Qt::blue));
        EXPECT_EQ(painter.pen().capStyle(), Qt::SquareCap);
        // An early release restores the red pen at once. The guard must then do nothing in its
        // destructor, or it would overwrite the green pen set afterwards.
        guard.release();
        EXPECT_EQ(painter.pen().color(), QColor(Qt::red));
        painter.setPen(QPen(Qt::green));
    }
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green));   // not restored a second time
    {
        SmoothPixmapGuard smooth(&painter, true);
        EXPECT_TRUE(painter.testRenderHint(QPainter::SmoothPixmapTransform));
    }
    EXPECT_FALSE(painter.testRenderHint(QPainter::SmoothPixmapTransform));
}

TEST(ItemSupportTest, MixColor)
{
    const QColor black(0, 0, 0);
    // Alpha is mixed along with the colour: from 0 to full at one half gives 0.5, while the colour
    // part stays black.
    const QColor half = mixColor(QColor(Qt::transparent), black, 0.5);
    EXPECT_NEAR(half.alphaF(), 0.5, 0.01);
    EXPECT_EQ(half.rgb() & 0xFFFFFF, 0u);
    // The share is limited to the range 0 to 1: 2.0 acts like 1 and gives the second colour, -1.0
    // acts like 0 and gives the first.
    EXPECT_EQ(mixColor(QColor(Qt::white), black, 2.0), black);
    EXPECT_EQ(mixColor(QColor(Qt::white), black, -1.0), QColor(Qt::white));
    const QColor grey = mixColor(QColor(Qt::white), black, 0.5);
    EXPECT_NEAR(grey.redF(), 0.5, 0.01);
}

TEST(ItemSupportTest, RoundedOutlines)
{
    const QVector<QPointF> rect{{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    const QPainterPath small = roundedOutlinePath(rect, 10, true);
    EXPECT_EQ(small.boundingRect(), QRectF(0, 0, 100, 50));
    // The arc is centred at (10, 10). The point (1, 1) lies about 12.7 away and so outside, (7.3,
    // 7.3) only about 3.8 away and so inside.
    EXPECT_FALSE(small.contains(QPointF(1, 1)));        // the corner is cut
    EXPECT_TRUE(small.contains(QPointF(7.3, 7.3)));     // inside an arc of radius 10
    EXPECT_TRUE(small.contains(QPointF(50, 25)));
    // A large radius is limited by half the shorter edge (25).
    const QPainterPath large = roundedOutlinePath(rect, 100, true);
    // With the radius cut to 25 the arc is centred at (25, 25); the same point is now about 25.03
    // away and just misses it.
    EXPECT_FALSE(large.contains(QPointF(7.3, 7.3)));
    // This point is 24 from that centre. With an unlimited radius of 100 the curve would not fit
    // the rectangle.
    EXPECT_TRUE(large.contains(QPointF(25, 1)));
    // A single point has no edge to round, so the path stays empty.
    EXPECT_TRUE(roundedOutlinePath({QPointF(0, 0)}, 10, true).isEmpty());
    // An open outline keeps its end points sharp.
    const QPainterPath open = roundedOutlinePath({{0, 0}, {100, 0}, {100, 50}}, 10, false);
    EXPECT_EQ(open.elementAt(0), QPointF(0, 0));
}

TEST(ItemSupportTest, SelItemAndViewLookup)
{
    SelItem* item = nullptr;
    // The item is given the address of the pointer that refers to it and sets it to null when
    // deleted, so the owner is not left with a dangling pointer.
    item = new SelItem(QPainterPath(), QRectF(), &item, nullptr);
    // The view is found through the item's scene; an item in no scene has none.
    EXPECT_EQ(viewImplOfItem(item), nullptr);
    notifyItemChanged(item);   // no scene: nothing happens
    delete item;
    EXPECT_EQ(item, nullptr);

    ViewTestFixture f;
    QGraphicsRectItem* rect = f.view->scene()->addRect(0, 0, 10, 10);
    EXPECT_EQ(viewImplOfItem(rect), f.impl());
}

TEST(ItemSupportTest, WideTextGuess)
{
    // Each plain letter in this byte order is followed by a zero byte, which is enough to
    // recognise wide text without a signature.
    const char utf16[] = {'A', 0, 'B', 0, ' ', 0, 'C', 0};
    EXPECT_TRUE(isWideText(utf16, sizeof utf16, nullptr));
    const char ascii[] = "Hello world";
    // The terminating zero is left out of the length, as it is not part of the text.
    EXPECT_FALSE(isWideText(ascii, sizeof ascii - 1, nullptr));
    const char bom[] = {char(0xFF), char(0xFE), 'x', 0};
    // The flags work both ways: on entry they name the tests to run, on return those that matched.
    int flags = WIDE_TEXT_SIGNATURE;
    EXPECT_TRUE(isWideText(bom, sizeof bom, &flags));
    EXPECT_EQ(flags, int(WIDE_TEXT_SIGNATURE));
    // One byte cannot hold a 16-bit character, so the answer is no whatever the byte is.
    EXPECT_FALSE(isWideText(ascii, 1, nullptr));
}

TEST(PageItemTest, AnchorClickSelectsThePageObjectsOnlyWithClickSelection)
{
    ViewTestFixture f;
    auto score = viewTestScore(2);
    f.view->setPageMode(1);
    f.view->setDoc(score->zoreduvDoc);
    PageAnchorItem* anchor = f.impl()->pageItem(1)->anchorItem();
    ASSERT_TRUE(anchor->isVisible());
    const TSelection before = f.view->selection();
    // Only a press is sent, aimed directly at the anchor, so the selection has to change on the
    // press without waiting for a release.
    auto click = [&] {
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setButton(Qt::LeftButton);
        press.setButtons(Qt::LeftButton);
        press.setScenePos(anchor->scenePos());
        f.view->scene()->sendEvent(anchor, &press);
    };
    f.view->setInteractionFlags(0x4, 0);
    click();
    EXPECT_EQ(f.view->selection(), before);
    // The first argument picks the bit and the second gives its new value, so this call switches
    // on what the call before had switched off.
    f.view->setInteractionFlags(0x4, 0x4);
    click();
    // The anchor of the second page selects the background with the cursor on page index 1.
    EXPECT_TRUE(f.view->selection().cursor.IsBackgr());
    EXPECT_EQ(f.view->selection().cursor.page, 1);
}

TEST(PageItemTest, GroundColoursFollowThePageMode)
{
    ViewTestFixture f;
    auto score = viewTestScore(1);
    f.view->setPageMode(0);
    f.view->setDoc(score->zoreduvDoc);
    EXPECT_EQ(f.view->scene()->backgroundBrush().color(), QColor(240, 240, 240));
    f.view->setGroundColor(QColor(1, 2, 3));   // stored, the scene keeps its ground
    // In page mode 0 the scene shows its fixed grey; the colour just set takes effect only with
    // the change to page mode 1.
    EXPECT_EQ(f.view->scene()->backgroundBrush().color(), QColor(240, 240, 240));
    f.view->setPageMode(1);
    EXPECT_EQ(f.view->scene()->backgroundBrush().color(), QColor(1, 2, 3));
    // A fully transparent ground becomes no brush at all, so the scene paints no background.
    f.view->setGroundColor(QColor(Qt::transparent));
    EXPECT_EQ(f.view->scene()->backgroundBrush().style(), Qt::NoBrush);
}
