/*
 * Exercises the scoped painter savers, the wait cursor, small helper widgets and the painting
 * functions against real Qt objects. The saver tests share a fixture with one painter on a small
 * image: they set a known state, let a saver change it, and read the painter back once the scope
 * has closed. The cursor and widget tests check what construction and destruction leave behind.
 * The painting tests compare returned colours, icons and fonts, or pixels of a rendered image,
 * with values worked out by hand. Widgets, fonts and cursors need a running QApplication, which
 * has to exist before these tests start.
 */
#include "tools/PaintTools.h"
#include "tools/PainterSavers.h"
#include "tools/SmallWidgets.h"
#include "tools/WaitCursor.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPointer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

class PainterSaversTest : public ::testing::Test
{
protected:
    // The painter opens on the image here, so the image has to be constructed first; member order
    // below guarantees that.
    PainterSaversTest()
        : image(8, 8, QImage::Format_ARGB32)
        , painter(&image)
    {
    }
    // Declared before the painter and therefore destroyed after it. Swapping the two would end the
    // painter on an image that is already gone.
    QImage image;
    QPainter painter;
};

TEST_F(PainterSaversTest, PenSaverRestoresOnceAndBuildsSquareBevelPens)
{
    const QPen original(Qt::green, 3);
    painter.setPen(original);
    {
        // The constructor remembers the green pen and applies its own at once, here built from a
        // colour and a width.
        CPainterPenSaver saver(&painter, QColor(Qt::red), 2.5);
        const QPen pen = painter.pen();
        EXPECT_EQ(QColor(Qt::red), pen.color());
        EXPECT_DOUBLE_EQ(2.5, pen.widthF());
        EXPECT_EQ(Qt::SolidLine, pen.style());
        EXPECT_EQ(Qt::SquareCap, pen.capStyle());
        EXPECT_EQ(Qt::BevelJoin, pen.joinStyle());
        // Changing the pen through the saver must not disturb the remembered one: the restore
        // below still has to bring back green, not red.
        saver.setPen(QColor(Qt::blue), 1);
        EXPECT_EQ(QColor(Qt::blue), painter.pen().color());
        // After an explicit restore the destructor has nothing left to do. The yellow pen set next
        // would be lost if it restored a second time.
        saver.restore();
        EXPECT_EQ(original, painter.pen());
        // A pen set after the explicit restore stays at the end of the scope.
        painter.setPen(QPen(Qt::yellow, 4));
    }
    EXPECT_EQ(QPen(Qt::yellow, 4), painter.pen());

    {
        CPainterPenSaver saver(&painter, QPen(Qt::cyan, 1));
        saver.restore();
        painter.setPen(QPen(Qt::magenta, 1));
        // Starting again arms the saver with a fresh snapshot. Magenta is current at this point,
        // so the scope ends with magenta and not with the yellow pen from the constructor.
        saver.start(QColor(Qt::black), 1);
        EXPECT_EQ(QColor(Qt::black), painter.pen().color());
    }
    EXPECT_EQ(QPen(Qt::magenta, 1), painter.pen()); // start saved the then current pen
}

TEST_F(PainterSaversTest, BrushFontOpacityAndAntialiasSaversNest)
{
    // The starting values differ from what the savers set below, so a missing restore shows up in
    // the later checks.
    painter.setBrush(Qt::red);
    painter.setOpacity(0.8);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    {
        CPainterBrushSaver brush(&painter, QBrush(Qt::green));
        brush.setBrush(QBrush(Qt::blue));
        EXPECT_EQ(QBrush(Qt::blue), painter.brush());
        {
            CPainterOpacitySaver opacity(&painter, 0.3);
            EXPECT_DOUBLE_EQ(0.3, painter.opacity());
            // A second value through the same saver keeps the first snapshot: the scope must end
            // at 0.8, not at 0.3.
            opacity.setOpacity(0.2);
            CPainterAntialiasSaver aa(&painter, true);
            EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
            QFont big = font;
            big.setPixelSize(30);
            // Savers in one scope are destroyed in reverse order, font first, then antialiasing,
            // then opacity. Each handles its own property, and the outer brush stays blue
            // meanwhile.
            CPainterFontSaver fs(&painter, big);
            EXPECT_EQ(30, painter.font().pixelSize());
            big.setPixelSize(31);
            fs.setFont(big);
            EXPECT_EQ(31, painter.font().pixelSize());
        }
        EXPECT_EQ(11, painter.font().pixelSize());
        EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
        EXPECT_DOUBLE_EQ(0.8, painter.opacity());
    }
    EXPECT_EQ(QBrush(Qt::red), painter.brush()); // from before the constructor

    {
        CPainterOpacitySaver opacity(&painter, 0.5);
        opacity.restore();
        painter.setOpacity(0.6);
        // Re-arming snapshots 0.6, so the end of the scope gives 0.6 rather than the 0.8 seen by
        // the constructor.
        opacity.start(0.1);
        EXPECT_DOUBLE_EQ(0.1, painter.opacity());
    }
    EXPECT_DOUBLE_EQ(0.6, painter.opacity());
    {
        CPainterBrushSaver brush(&painter, QBrush(Qt::green));
        brush.restore();
        painter.setBrush(Qt::yellow);
        brush.start(QBrush(Qt::black));
    }
    EXPECT_EQ(QBrush(Qt::yellow), painter.brush());
}

TEST(WaitCursorTest, CursorsStackAndEachRemovesOne)
{
    // The test needs an empty cursor stack; a cursor left over from elsewhere would make the later
    // checks meaningless, hence an assertion that stops here.
    ASSERT_EQ(nullptr, QApplication::overrideCursor());
    {
        WaitCursor a;
        ASSERT_NE(nullptr, QApplication::overrideCursor());
        EXPECT_EQ(Qt::WaitCursor, QApplication::overrideCursor()->shape());
        {
            WaitCursor b(true);
            // Qt keeps override cursors on a stack and removes the top one. A second removal by
            // the same object would therefore take away the cursor belonging to the outer one.
            b.restore();
            EXPECT_NE(nullptr, QApplication::overrideCursor()); // a's cursor remains
            b.restore();                                        // no second removal
            EXPECT_NE(nullptr, QApplication::overrideCursor());
        }
        EXPECT_NE(nullptr, QApplication::overrideCursor());
    }
    EXPECT_EQ(nullptr, QApplication::overrideCursor());
}

TEST(SmallWidgetsTest, SizesAndHostedWidgetLifetime)
{
    SizeHintWidget hint(33, 44);
    EXPECT_EQ(QSize(33, 44), hint.sizeHint());
    SpacerWidget spacer(7, 9);
    EXPECT_EQ(QSize(7, 9), spacer.minimumSize());
    EXPECT_EQ(QSize(7, 9), spacer.maximumSize());

    auto* owner = new QObject;
    // QPointer turns null when the widget is destroyed, which lets the test observe the deletion
    // without touching freed memory.
    QPointer<QWidget> hosted = hostedWidget(owner);
    ASSERT_TRUE(hosted);
    // The widget has no parent widget and is a window of its own, so Qt's parent-child deletion
    // between widgets cannot explain why it goes away with the owner.
    EXPECT_EQ(nullptr, hosted->parentWidget());
    EXPECT_TRUE(hosted->isWindow());
    delete owner;
    EXPECT_TRUE(hosted.isNull());

    // A hosted widget deleted first does not break the owner's deletion.
    owner = new QObject;
    // The owner must notice that the widget is already gone; a second delete of it would crash on
    // the next line.
    delete hostedWidget(owner);
    delete owner;
}

TEST(PaintToolsTest, ColorIconsAreCachedOnlyOnRequest)
{
    // The colour must not have been stored by earlier code in this process, since a stored icon
    // would be returned for both of the next calls.
    const QColor colour(12, 34, 56, 200);
    const QIcon once = colorIcon(colour, false);
    const QIcon again = colorIcon(colour, false);
    EXPECT_NE(once.cacheKey(), again.cacheKey()); // nothing was stored
    // ARGB32 holds colours that are not premultiplied, so the channels can be compared with the
    // requested ones directly.
    const QImage image = once.pixmap(128, 128).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(QSize(128, 128), image.size());
    EXPECT_EQ(0, qAlpha(image.pixel(2, 2)));
    const QRgb centre = image.pixel(64, 64); // premultiplied storage may round by one
    EXPECT_EQ(200, qAlpha(centre));
    EXPECT_NEAR(12, qRed(centre), 1);
    EXPECT_NEAR(34, qGreen(centre), 1);
    EXPECT_NEAR(56, qBlue(centre), 1);
    // This pixel lies 50 above the centre and so just outside the disc.
    EXPECT_EQ(0, qAlpha(image.pixel(64, 64 - 50))); // radius 48

    // Storing has to come after the uncached checks. From here on even a call that does not ask
    // for caching gets the stored icon.
    const QIcon stored = colorIcon(colour, true);
    EXPECT_EQ(stored.cacheKey(), colorIcon(colour, false).cacheKey());
    EXPECT_EQ(stored.cacheKey(), colorIcon(colour, true).cacheKey());
}

TEST(PaintToolsTest, BlendColors)
{
    const QColor red(255, 0, 0, 255);
    const QColor clearBlue(0, 0, 255, 0);
    // Colours are weighted by their alpha: the fully transparent blue adds nothing to the hue,
    // while the alpha itself is averaged, (255 + 0) / 2, about 0.5.
    QColor c = blendColors(0.5, red, clearBlue);
    EXPECT_EQ(255, c.red());
    EXPECT_EQ(0, c.blue());
    EXPECT_NEAR(0.5, c.alphaF(), 0.01);

    // With equal alphas this is a plain blend: a quarter of 200, 100 and 40 gives 50, 25 and 10.
    c = blendColors(0.25, QColor(0, 0, 0), QColor(200, 100, 40));
    EXPECT_EQ(QColor(50, 25, 10), c);
    // A share that is not a number counts as 0 and yields the first colour; the next line shows
    // 7.0 being limited to 1.
    EXPECT_EQ(QColor(0, 0, 0), blendColors(std::numeric_limits<double>::quiet_NaN(), QColor(0, 0, 0), Qt::white));
    EXPECT_EQ(QColor(Qt::white), blendColors(7.0, QColor(0, 0, 0), Qt::white));
    // Both transparent: the plain share.
    c = blendColors(0.5, QColor(0, 0, 0, 0), QColor(200, 0, 0, 0));
    EXPECT_EQ(100, c.red());
    EXPECT_EQ(0, c.alpha());

    // Here the alphas 10 and 20 play no part in the mix, and the result takes the alpha passed in,
    // 77.
    c = blendColorsAlpha(0.5, QColor(0, 0, 0, 10), QColor(200, 100, 50, 20), 77);
    EXPECT_EQ(QColor(100, 50, 25, 77), c);
    EXPECT_EQ(QColor(200, 100, 50, 255), blendColorsAlpha(2.0, Qt::black, QColor(200, 100, 50), 255));
}

TEST(PaintToolsTest, FontScalingAndFitting)
{
    QFont points;
    // A QFont carries either a point size or a pixel size, and scaling has to work on whichever
    // one is set.
    points.setPointSizeF(10.0);
    scaleFont(points, 1.5);
    EXPECT_DOUBLE_EQ(15.0, points.pointSizeF());
    QFont pixels;
    pixels.setPixelSize(10);
    scaleFont(pixels, 1.25);
    EXPECT_EQ(13, pixels.pixelSize()); // 12.5 rounds away from zero
    // 13 * 0.01 would round to 0, which is no valid pixel size, so 1 is the lower limit.
    scaleFont(pixels, 0.01);
    EXPECT_EQ(1, pixels.pixelSize());

    QFont f;
    const QString text = QStringLiteral("Tonspur");
    f.setPixelSize(20);
    const int width20 = QFontMetrics(f).horizontalAdvance(text);
    // The width measured at size 20 is the limit, so 20 certainly fits. A larger size may fit too
    // if its advance is no wider, hence the check for at least 20.
    EXPECT_TRUE(fitFontPixelSize(f, text, width20, 40, 5));
    EXPECT_LE(QFontMetrics(f).horizontalAdvance(text), width20);
    EXPECT_GE(f.pixelSize(), 20);
    // Nothing fits into width 0: the result is false, yet the font is left at the minimum size.
    EXPECT_FALSE(fitFontPixelSize(f, text, 0, 40, 5));
    EXPECT_EQ(5, f.pixelSize());
    // maxPixels below minPixels: only minPixels is tried.
    EXPECT_TRUE(fitFontPixelSize(f, text, 10000, 3, 9));
    EXPECT_EQ(9, f.pixelSize());
    // A negative minimum is raised to 1.
    EXPECT_FALSE(fitFontPixelSize(f, text, 0, 3, -4));
    EXPECT_EQ(1, f.pixelSize());
}

TEST(PaintToolsTest, DrawLineDrawsOneLine)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own scope so that drawing has ended before the pixels are read.
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 1));
        // A line at y = 5.5 runs through the middle of pixel row 5, so a pen of width 1 covers
        // that row and leaves row 3 white.
        drawLine(&p, 0.5, 5.5, 9.5, 5.5);
    }
    EXPECT_EQ(qRgb(0, 0, 0), image.pixel(4, 5));
    EXPECT_EQ(qRgb(255, 255, 255), image.pixel(4, 3));
}
