/*
 * Splits chord texts into runs and checks each run's font, place and glyph number, then gathers a
 * label and a stroke in a MusicMultiString and checks its bounds and drawing. MusicText does the
 * layout of one text; MusicMultiString puts finished labels and lines into one coordinate system.
 * Many expected numbers are multiples of the pixel size, so the fonts come from one small helper.
 */
#include "musictext/MusicMultiString.h"
#include "musictext/MusicText.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QFont MusicMultiStringTest_font(int px)
{
    // The size must be set in pixels: the layout scales by it, and a font sized in points would
    // count as 1.
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(px);
    return f;
}

} // namespace

TEST(MusicText, SplitsAtSpecialCharacters)
{
    const QString sharp(QChar(0x266F));
    const QString flat(QChar(0x266D));
    VezEdaviv::MusicText plain(MusicMultiStringTest_font(20), "Cm7");
    EXPECT_EQ(plain.runs(), QStringList{"Cm7"});
    EXPECT_FALSE(plain.bounds().isEmpty());

    VezEdaviv::MusicText t(MusicMultiStringTest_font(20), "C" + sharp + "m7");
    ASSERT_EQ(t.runs().size(), 3);
    EXPECT_EQ(t.runs()[1], QString(QChar(0xF053)));
    // Runs of plain text carry -1. The flat has index 0, the sharp 1, and the character 0x0394 in
    // a later test 2.
    EXPECT_EQ(t.glyphIndex(), (QVector<int>{-1, 1, -1}));
    // 26 is 1.3 times the label's 20 pixels; the glyph is also raised by 0.4 times 20, hence the
    // -8 below.
    EXPECT_EQ(t.runFonts()[1].pixelSize(), 26);
    EXPECT_EQ(t.runFonts()[1].family(), VezEdaviv::MusicText::musicFontFamily());
    EXPECT_DOUBLE_EQ(t.runPos()[1].y(), -8.0);
    EXPECT_LT(t.runPos()[0].x(), t.runPos()[1].x());
    EXPECT_LT(t.runPos()[1].x(), t.runPos()[2].x());

    VezEdaviv::MusicText two(MusicMultiStringTest_font(10), "B" + flat + sharp);
    // Neighbouring special characters are not joined: each one gets a run of its own.
    EXPECT_EQ(two.glyphIndex(), (QVector<int>{-1, 0, 1}));
    VezEdaviv::MusicText empty(MusicMultiStringTest_font(10), "");
    EXPECT_TRUE(empty.runs().isEmpty());
    EXPECT_TRUE(empty.bounds().isNull());
    // A point-sized font counts as pixel size 1.
    VezEdaviv::MusicText points(QFont("Arial", 12), "x");
    EXPECT_EQ(points.pixelSize(), 1);
}

TEST(MusicMultiString, BoundsAndDrawing)
{
    VezEdaviv::MusicMultiString s;
    EXPECT_TRUE(s.bounds().isNull());
    auto* piece = new VezEdaviv::MusicText(MusicMultiStringTest_font(30), "Am");
    const QRectF pieceBounds = piece->bounds();
    s.addText(piece, QPointF(10, 0));
    EXPECT_EQ(s.bounds(), pieceBounds.translated(10, 0));
    s.addStroke(QLineF(0, 5, 100, 5), 2.0);
    // The line ends at x = 100 and half of its width of 2 is added.
    EXPECT_DOUBLE_EQ(s.bounds().right(), 101.0);

    VezEdaviv::MusicMultiString strokes;
    strokes.addStroke(QLineF(10, 10, 0, 0), 2.0);
    // The line runs backwards, from (10, 10) to (0, 0). The bounds are still normalised and grow
    // by 1 on every side, from -1 to 11.
    EXPECT_EQ(strokes.bounds(), QRectF(-1, -1, 12, 12));

    VezEdaviv::MusicMultiString target;
    target = s;
    // The stroke does not count as a piece, but the equal bounds show that it was copied too.
    EXPECT_EQ(target.pieceCount(), 1);
    EXPECT_EQ(target.bounds(), s.bounds());

    QImage image(200, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const QPen before(Qt::green);
    p.setPen(before);
    target.draw(&p, QPointF(20, 40), Qt::red);
    // draw() must leave the painter's pen as it found it.
    EXPECT_EQ(p.pen().color(), QColor(Qt::green));
    p.end();
    // Antialiased edges mix red with the white ground, so a mostly red pixel is enough.
    bool red = false;
    for (int y = 0; y < image.height() && !red; ++y)
        for (int x = 0; x < image.width() && !red; ++x)
            red = qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 80;
    EXPECT_TRUE(red);
}

// Labels are values: a copy keeps every run after the original is gone, and
// labels of the same text and font lay out the same whatever came between.
TEST(MusicText, CopiesAndRepeatsLayOutAlike)
{
    const QString text = QStringLiteral("E") + QChar(0x266D) + QStringLiteral("m7") + QChar(0x266F)
                         + QStringLiteral("5/G") + QChar(0x0394);
    auto* original = new VezEdaviv::MusicText(MusicMultiStringTest_font(24), text);
    const VezEdaviv::MusicText copy = *original;
    const QStringList runs = original->runs();
    const QVector<QPointF> places = original->runPos();
    const QRectF bounds = original->bounds();
    delete original;
    EXPECT_EQ(copy.runs(), runs);
    EXPECT_EQ(copy.runs(),
              (QStringList{QStringLiteral("E"), QString(QChar(0xF051)), QStringLiteral("m7"), QString(QChar(0xF053)),
                           QStringLiteral("5/G"), QString(QChar(0xF0EE))}));
    EXPECT_EQ(copy.glyphIndex(), (QVector<int>{-1, 0, -1, 1, -1, 2}));
    EXPECT_EQ(copy.runFonts().at(2), MusicMultiStringTest_font(24));
    EXPECT_EQ(copy.runFonts().at(5).pixelSize(), 48);
    EXPECT_EQ(copy.runPos(), places);
    EXPECT_EQ(copy.bounds(), bounds);

    // None of these sizes (8, 11, ... 38) is 24, so each label in between needs another layout.
    for (int px = 8; px < 40; px += 3)
        VezEdaviv::MusicText other(MusicMultiStringTest_font(px), text);
    const VezEdaviv::MusicText again(MusicMultiStringTest_font(24), text);
    EXPECT_EQ(again.runPos(), places);
    EXPECT_EQ(again.bounds(), bounds);
}
