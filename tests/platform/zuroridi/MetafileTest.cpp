// The vector picture converter: metafiles written here with the metafile
// library are converted, played as the score's picture item plays them, and
// compared with the same drawing made directly with QPainter.
#include "MetafileSamples.h"
#include "Zuroridi.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

using namespace metafilesamples;

namespace metafiletest {

// An image pixel covers 5 device pixels of the EMF samples (1000 / 200) and 10 units of the
// 2000-unit WMF ones.
constexpr int kImageSide = 200;

// Plays the picture scaled into an image of the given size, as the score's
// picture item does.
QImage played(const QPicture& picture, QSize size = QSize(kImageSide, kImageSide))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The picture's own bounds set the scale, so they must not be empty. A picture 10000 units
    // wide is drawn at 200 / 10000 = 0.02.
    const QRect bounds = picture.boundingRect();
    painter.scale(double(size.width()) / bounds.width(), double(size.height()) / bounds.height());
    Zuroridi::playPictureNoScaling(&painter, picture, QRectF(QPointF(0, 0), QSizeF(bounds.size())));
    // The painter has to let go of the image before it is returned.
    painter.end();
    return image;
}

// The reference: the drawing in the metafile's device pixels (1000 on a
// side for the EMF samples, the frame's units for the WMF ones) scaled into
// the image.
QImage reference(const std::function<void(QPainter&)>& draw, double unitsPerSide = 1000)
{
    QImage image(kImageSide, kImageSide, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Smooth edges and smooth image scaling, so that the two sides differ at borders by shades and
    // not by whole pixels.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // unitsPerSide is a double, so the quotient keeps its fraction: 200 / 1000 is 0.2.
    painter.scale(kImageSide / unitsPerSide, kImageSide / unitsPerSide);
    draw(painter);
    painter.end();
    return image;
}

// One channel more than 64 apart is enough; alpha is not looked at. 255 against 200 still counts
// as equal, 255 against 190 does not. This absorbs small differences in antialiasing.
bool differs(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) > 64 || std::abs(qGreen(a) - qGreen(b)) > 64
           || std::abs(qBlue(a) - qBlue(b)) > 64;
}

// Share of pixels that differ clearly.
double difference(const QImage& a, const QImage& b)
{
    // Coordinates of the first image are used to read both, so the two must have the same size.
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += differs(a.pixel(x, y), b.pixel(x, y)) ? 1 : 0;
    return double(count) / (a.width() * a.height());
}

// Share of pixels that clearly differ from white, found by comparing the image with a blank one of
// its size. The tests use it to make sure that there is something to compare.
double inked(const QImage& image)
{
    return difference(image, [&] {
        QImage white(image.size(), QImage::Format_ARGB32);
        white.fill(Qt::white);
        return white;
    }());
}

// The bounding box of the pixels that are not white.
QRect ink(const QImage& image)
{
    // Starts as a null rectangle, which QRect's union ignores, so an image without ink gives an
    // empty box. The text tests check for that.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (differs(image.pixel(x, y), qRgb(255, 255, 255)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Takes ownership of the picture the converter returns. A null result means that the input was
// refused; the tests of damaged files rely on it.
std::unique_ptr<QPicture> convert(const QByteArray& bytes, QSize* size = nullptr)
{
    return std::unique_ptr<QPicture>(Zuroridi::createPictureFromEmf(bytes, true, size));
}

// GDI's plain pens have round caps and joins, while a QPen starts with square caps and bevelled
// joins. Without this the corners and line ends of thick strokes would not match.
QPen gdiPen(QColor colour, double width)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The picture of quadPixels() seen from the top: the file holds blue, white, then red, green, as
// its bottom row comes first.
QImage quad()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(1, 1, qRgb(255, 255, 255));
    return image;
}

// One drawing told twice: write puts it into a metafile, draw paints it directly. Both use device
// pixels, 1000 on a side.
struct RecordCase {
    const char* name;
    std::function<void(EmfWriter&)> write;
    std::function<void(QPainter&)> draw;
};

// Lets GoogleTest print the case's name where it would otherwise dump the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const RecordCase& c)
{
    return out << c.name;
}

class EmfRecords : public ::testing::TestWithParam<RecordCase> {};

// Writes the case's records, converts the file, plays the picture into an image and compares it
// with the directly painted reference.
TEST_P(EmfRecords, DrawnAsQPainterDrawsThem)
{
    const RecordCase& c = GetParam();
    EmfWriter emf;
    c.write(emf);
    QSize size;
    const auto picture = convert(emf.finish(), &size);
    ASSERT_TRUE(picture);
    // The default device is 100 mm on a side, which is 10000 hundredths of a millimetre.
    EXPECT_EQ(size, QSize(10000, 10000));
    const QImage expected = reference(c.draw);
    // Two blank images would agree perfectly, so the reference must have ink on more than 1% of
    // its pixels, 400 of 40000.
    ASSERT_GT(inked(expected), 0.01) << "the fixture draws next to nothing";
    const QImage actual = played(*picture);
    const double diff = difference(actual, expected);
    // At most 2% of the pixels, 800 of 40000, may differ. Both images are saved for a look when
    // the limit is passed.
    if (diff > 0.02) {
        actual.save(QStringLiteral("/tmp/metafile-%1-actual.png").arg(c.name));
        expected.save(QStringLiteral("/tmp/metafile-%1-expected.png").arg(c.name));
    }
    EXPECT_LE(diff, 0.02) << c.name;
}

// Each entry gives the name, the metafile version and the QPainter version, in the order of
// RecordCase.
const RecordCase kEmfCases[] = {
    {"rectangle",
     [](EmfWriter& e) {
         e.pen(Qt::black, 20);
         e.brush(Qt::red);
         e.add(U_EMRRECTANGLE_set(rectl(100, 100, 600, 400)));
     },
     [](QPainter& p) {
         p.setPen(gdiPen(Qt::black, 20));
         p.setBrush(Qt::red);
         p.drawRect(QRectF(QPointF(100, 100), QPointF(600, 400)));
     }},
    {"ellipse",
     [](EmfWriter& e) {
         // Without an outline the comparison is about the filled area alone.
         e.nullPen();
         e.brush(Qt::blue);
         e.add(U_EMRELLIPSE_set(rectl(200, 200, 800, 700)));
     },
     [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(Qt::blue);
         p.drawEllipse(QRectF(QPointF(200, 200), QPointF(800, 700)));
     }},
    {"polygon",
     [](EmfWriter& e) {
         e.nullPen();
         e.brush(Qt::darkGreen);
         const U_POINT16 points[] = {point16_set(100, 900), point16_set(500, 100), point16_set(900, 900)};
         e.add(U_EMRPOLYGON16_set(rectl(100, 100, 900, 900), 3, points));
     },
     [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(Qt::darkGreen);
         const QPointF points[] = {{100, 900}, {500, 100}, {900, 900}};
         p.drawPolygon(points, 3);
     }},
    {"polyline",
     [](EmfWriter& e) {
         e.pen(Qt::magenta, 40);
         const U_POINTL points[] = {point32_set(100, 100), point32_set(900, 200), point32_set(200, 800),
                                    point32_set(900, 900)};
         e.add(U_EMRPOLYLINE_set(rectl(100, 100, 900, 900), 4, points));
     },
     [](QPainter& p) {
         p.setPen(gdiPen(Qt::magenta, 40));
         const QPointF points[] = {{100, 100}, {900, 200}, {200, 800}, {900, 900}};
         p.drawPolyline(points, 4);
     }},
    {"polypolygon",
     [](EmfWriter& e) {
         e.nullPen();
         e.brush(Qt::darkCyan);
         // The counts split one run of points: the first three are the triangle, the remaining
         // four the square.
         const uint32_t counts[] = {3, 4};
         const U_POINTL points[] = {point32_set(100, 100), point32_set(400, 100), point32_set(100, 400),
                                    point32_set(500, 500), point32_set(900, 500), point32_set(900, 900),
                                    point32_set(500, 900)};
         e.add(U_EMRPOLYPOLYGON_set(rectl(100, 100, 900, 900), 2, counts, 7, points));
     },
     [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(Qt::darkCyan);
         const QPointF a[] = {{100, 100}, {400, 100}, {100, 400}};
         p.drawPolygon(a, 3);
         p.drawRect(QRectF(QPointF(500, 500), QPointF(900, 900)));
     }},
    {"rounded rectangle",
     [](EmfWriter& e) {
         e.nullPen();
         e.brush(Qt::darkYellow);
         e.add(U_EMRROUNDRECT_set(rectl(100, 100, 900, 900), sizel_set(400, 400)));
     },
     [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(Qt::darkYellow);
         // The metafile gives the full width and height of the corner ellipse, Qt its radii, so
         // 400 becomes 200.
         p.drawRoundedRect(QRectF(QPointF(100, 100), QPointF(900, 900)), 200, 200);
     }},
    {"pie",
     [](EmfWriter& e) {
         e.nullPen();
         e.brush(Qt::darkRed);
         // From three o'clock counter-clockwise to twelve: the upper right quarter.
         e.add(U_EMRPIE_set(rectl(100, 100, 900, 900), point32_set(900, 500), point32_set(500, 100)));
     },
     [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(Qt::darkRed);
         // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock, so
         // this spans 0 to 90 degrees.
         p.drawPie(QRectF(QPointF(100, 100), QPointF(900, 900)), 0, 90 * 16);
     }},
    {"arc",
     [](EmfWriter& e) {
         e.pen(Qt::black, 40);
         // From twelve counter-clockwise to six: the left half.
         e.add(U_EMRARC_set(rectl(100, 100, 900, 900), point32_set(500, 100), point32_set(500, 900)));
     },
     [](QPainter& p) {
         p.setPen(gdiPen(Qt::black, 40));
         // Starts at 90 degrees, twelve o'clock, and runs 180 degrees counter-clockwise.
         p.drawArc(QRectF(QPointF(100, 100), QPointF(900, 900)), 90 * 16, 180 * 16);
     }},
    {"path",
     [](EmfWriter& e) {
         e.nullPen();
         e.brush(Qt::darkMagenta);
         // Between the begin and end records the lines are collected and not painted; the fill
         // record below paints the result.
         e.add(U_EMRBEGINPATH_set());
         e.add(U_EMRMOVETOEX_set(point32_set(100, 100)));
         e.add(U_EMRLINETO_set(point32_set(900, 100)));
         // The curve starts at the current point (900, 100), so the three points are two controls
         // and the end.
         const U_POINTL curve[] = {point32_set(900, 900), point32_set(100, 900), point32_set(100, 500)};
         e.add(U_EMRPOLYBEZIERTO_set(rectl(100, 100, 900, 900), 3, curve));
         e.add(U_EMRCLOSEFIGURE_set());
         e.add(U_EMRENDPATH_set());
         e.add(U_EMRFILLPATH_set(rectl(100, 100, 900, 900)));
     },
     [](QPainter& p) {
         QPainterPath path(QPointF(100, 100));
         path.lineTo(900, 100);
         path.cubicTo(900, 900, 100, 900, 100, 500);
         path.closeSubpath();
         p.fillPath(path, Qt::darkMagenta);
     }},
    {"clip rectangle",
     [](EmfWriter& e) {
         e.nullPen();
         e.brush(Qt::red);
         // The first clip leaves x from 0 to 500, the second takes away y from 0 to 300. Of the
         // rectangle from 100 to 900 this leaves (100, 300)-(500, 900), the area filled on the
         // other side.
         e.add(U_EMRINTERSECTCLIPRECT_set(rectl(0, 0, 500, 1000)));
         e.add(U_EMREXCLUDECLIPRECT_set(rectl(0, 0, 1000, 300)));
         e.add(U_EMRRECTANGLE_set(rectl(100, 100, 900, 900)));
     },
     [](QPainter& p) { p.fillRect(QRectF(QPointF(100, 300), QPointF(500, 900)), Qt::red); }},
    {"clip path",
     [](EmfWriter& e) {
         e.nullPen();
         e.brush(Qt::blue);
         e.add(U_EMRBEGINPATH_set());
         // Inside the path bracket the ellipse adds its outline to the path and is not painted. It
         // shows up later as the clip of the rectangle.
         e.add(U_EMRELLIPSE_set(rectl(100, 100, 900, 900)));
         e.add(U_EMRENDPATH_set());
         e.add(U_EMRSELECTCLIPPATH_set(U_RGN_COPY));
         e.add(U_EMRRECTANGLE_set(rectl(0, 0, 1000, 500)));
     },
     [](QPainter& p) {
         // The roles are swapped here, with the rectangle as clip and the ellipse as shape. The
         // area common to both is the same.
         p.setClipRect(QRectF(0, 0, 1000, 500));
         p.setPen(Qt::NoPen);
         p.setBrush(Qt::blue);
         p.drawEllipse(QRectF(QPointF(100, 100), QPointF(900, 900)));
     }},
    {"save and restore",
     [](EmfWriter& e) {
         // Selected before the save, so the null pen is what the restore brings back. The visible
         // pen is therefore chosen after it.
         e.nullPen();
         e.add(U_EMRSAVEDC_set());
         // Both changes must vanish with the restore. A brush left over would fill the square
         // green, a clip left over would cut off most of the frame.
         e.brush(Qt::green);
         e.add(U_EMRINTERSECTCLIPRECT_set(rectl(0, 0, 200, 200)));
         e.add(U_EMRRESTOREDC_set(-1));
         // Back to the white stock brush and no clip: a black-framed square.
         e.pen(Qt::black, 20);
         e.add(U_EMRRECTANGLE_set(rectl(100, 100, 900, 900)));
     },
     [](QPainter& p) {
         p.setPen(gdiPen(Qt::black, 20));
         p.setBrush(Qt::white);
         p.drawRect(QRectF(QPointF(100, 100), QPointF(900, 900)));
     }},
    {"window and viewport",
     [](EmfWriter& e) {
         e.nullPen();
         e.brush(Qt::darkBlue);
         // The mapping mode comes first, as the extents have no effect in the modes with a fixed
         // scale.
         e.add(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
         // Across, a unit is 1000 / 100 = 10 pixels, so 0 and 40 go to (0 + 10) * 10 = 100 and (40
         // + 10) * 10 = 500. Down, it is 1000 / 200 = 5 pixels, so 0 and 100 go to (0 + 20) * 5 =
         // 100 and (100 + 20) * 5 = 600.
         e.add(U_EMRSETWINDOWORGEX_set(point32_set(-10, -20)));
         e.add(U_EMRSETWINDOWEXTEX_set(sizel_set(100, 200)));
         e.add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(1000, 1000)));
         e.add(U_EMRSETVIEWPORTORGEX_set(point32_set(0, 0)));
         // (0, 0)-(40, 100) -> (100, 100)-(500, 600)
         e.add(U_EMRRECTANGLE_set(rectl(0, 0, 40, 100)));
     },
     [](QPainter& p) { p.fillRect(QRectF(QPointF(100, 100), QPointF(500, 600)), Qt::darkBlue); }},
    {"metric mapping",
     [](EmfWriter& e) {
         e.nullPen();
         e.brush(Qt::darkGreen);
         // Tenths of a millimetre with y upwards: 10 pixels a millimetre make
         // one pixel a unit.
         e.add(U_EMRSETMAPMODE_set(U_MM_LOMETRIC));
         // As y points upwards, the negative values lie below the top edge: -100 and -300 become
         // 100 and 300.
         e.add(U_EMRRECTANGLE_set(rectl(200, -100, 700, -300)));
     },
     [](QPainter& p) { p.fillRect(QRectF(QPointF(200, 100), QPointF(700, 300)), Qt::darkGreen); }},
    {"world transform",
     [](EmfWriter& e) {
         e.nullPen();
         e.brush(Qt::darkGray);
         // Scale by 2 and 3, then shift by (100, 50). The corner (300, 200) goes to (2 * 300 +
         // 100, 3 * 200 + 50) = (700, 650).
         e.add(U_EMRSETWORLDTRANSFORM_set(xform_set(2, 0, 0, 3, 100, 50)));
         e.add(U_EMRRECTANGLE_set(rectl(0, 0, 300, 200)));
     },
     [](QPainter& p) { p.fillRect(QRectF(QPointF(100, 50), QPointF(700, 650)), Qt::darkGray); }},
    {"bitmap",
     [](EmfWriter& e) { e.quadImage(100, 100, 800, 800); },
     [](QPainter& p) { p.drawImage(QRectF(100, 100, 800, 800), quad()); }},
    {"unknown records skipped",
     [](EmfWriter& e) {
         // The comment begins with the EMF+ identifier, but plain text follows. The rectangle
         // written after it still has to be drawn.
         const char plus[] = "EMF+ only a comment";
         e.add(U_EMRCOMMENT_set(sizeof(plus), plus));
         // A record of a type no reader knows.
         char* unknown = static_cast<char*>(std::malloc(16));
         // Type, size in bytes and two words of content. The size is correct, so a reader can step
         // over the record. The memory comes from malloc because add() has it released with
         // free().
         const uint32_t words[] = {250, 16, 1, 2};
         std::memcpy(unknown, words, 16);
         e.add(unknown);
         e.nullPen();
         e.brush(Qt::red);
         e.add(U_EMRRECTANGLE_set(rectl(100, 100, 900, 900)));
     },
     [](QPainter& p) { p.fillRect(QRectF(QPointF(100, 100), QPointF(900, 900)), Qt::red); }},
};

// Test names may hold just letters, digits and underscores, so "clip path" becomes "clip_path".
INSTANTIATE_TEST_SUITE_P(Kinds, EmfRecords, ::testing::ValuesIn(kEmfCases),
                         [](const ::testing::TestParamInfo<RecordCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

// A hatched brush over an opaque background: the area shows the background
// colour and the hatch colour (the hatching itself is a device pattern whose
// spacing depends on the scale), nothing outside it.
TEST(EmfHatch, HatchOverOpaqueBackground)
{
    EmfWriter emf;
    emf.nullPen();
    // Mode and background colour are state that the rectangle picks up, so they are set before it.
    emf.add(U_EMRSETBKMODE_set(U_OPAQUE));
    emf.add(U_EMRSETBKCOLOR_set(colorRef(Qt::yellow)));
    emf.brush(Qt::black, U_BS_HATCHED, U_HS_CROSS);
    emf.add(U_EMRRECTANGLE_set(rectl(100, 100, 900, 900)));
    const auto picture = convert(emf.finish());
    ASSERT_TRUE(picture);
    const QImage image = played(*picture);
    int yellow = 0, black = 0, other = 0;
    // The rectangle covers image pixels 20 to 180 (100 / 5 and 900 / 5). Starting at 22 and ending
    // at 177 keeps the softened edges out of the count.
    for (int y = 22; y < 178; ++y)
        for (int x = 22; x < 178; ++x) {
            // Mixtures of the two where a line falls between pixels.
            const QRgb c = image.pixel(x, y);
            // Mixtures of yellow and black have equal red and green and no blue. White, with its
            // blue of 255, counts as other, so a gap in the background would be noticed.
            if (qBlue(c) > 64 || std::abs(qRed(c) - qGreen(c)) > 64)
                ++other;
            else if (qRed(c) > 192)
                ++yellow;
            else
                ++black;
        }
    // The 24336 pixels must be more than half yellow and more than a twentieth black, so neither a
    // missing hatch nor a solid black fill passes.
    const int all = 156 * 156;
    EXPECT_GT(yellow, all / 2);
    EXPECT_GT(black, all / 20);
    EXPECT_EQ(other, 0);
    // These two points are device pixels 50 and 950, outside the rectangle on either side.
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(190, 190), qRgb(255, 255, 255));
}

// Text: the ink of the converted text sits where QPainter puts the same
// text in the same font (no glyph comparison: hinting differs with scale).
TEST(EmfText, DrawnWithItsFontAtItsReferencePoint)
{
    EmfWriter emf;
    emf.font(-100, QStringLiteral("Sans Serif"));
    emf.add(U_EMRSETTEXTCOLOR_set(colorRef(Qt::black)));
    emf.add(U_EMRSETBKMODE_set(U_TRANSPARENT));
    // Alignment is state too, and each text uses what was set before it. The two texts cover
    // opposite cases: top left and baseline right.
    emf.add(U_EMRSETTEXTALIGN_set(U_TA_TOP | U_TA_LEFT));
    emf.text(100, 300, QStringLiteral("Hello"));
    emf.add(U_EMRSETTEXTALIGN_set(U_TA_BASELINE | U_TA_RIGHT));
    emf.text(900, 800, QStringLiteral("World"));
    const auto picture = convert(emf.finish());
    ASSERT_TRUE(picture);
    const QImage expected = reference([](QPainter& p) {
        QFont font(QStringLiteral("Sans Serif"));
        font.setPixelSize(100);
        p.setFont(font);
        p.setPen(Qt::black);
        const QFontMetricsF metrics(font);
        // drawText() takes the baseline. For the top-aligned text the ascent is added to y; for
        // the right-aligned one the advance is taken off x.
        p.drawText(QPointF(100, 300 + metrics.ascent()), QStringLiteral("Hello"));
        p.drawText(QPointF(900 - metrics.horizontalAdvance(QStringLiteral("World")), 800), QStringLiteral("World"));
    });
    const QImage actual = played(*picture);
    const QRect want = ink(expected);
    const QRect got = ink(actual);
    ASSERT_FALSE(want.isEmpty());
    // Three image pixels are 15 device pixels, little against letters of 100.
    EXPECT_LE(std::abs(got.left() - want.left()), 3) << "left";
    EXPECT_LE(std::abs(got.top() - want.top()), 3) << "top";
    EXPECT_LE(std::abs(got.right() - want.right()), 3) << "right";
    EXPECT_LE(std::abs(got.bottom() - want.bottom()), 3) << "bottom";
    // The boxes could match with the wrong content inside, so the amount of ink has to agree as
    // well, within 30%.
    EXPECT_NEAR(inked(actual), inked(expected), inked(expected) * 0.3);
}

// ---- WMF ------------------------------------------------------------------

struct WmfCase {
    // The WMF counterpart of RecordCase; its coordinates are frame units, 2000 on a side.
    const char* name;
    std::function<void(WmfWriter&)> write;
    std::function<void(QPainter&)> draw;
};

std::ostream& operator<<(std::ostream& out, const WmfCase& c)
{
    return out << c.name;
}

class WmfRecords : public ::testing::TestWithParam<WmfCase> {};

// Same course as the EMF test, with the window equal to the frame so that drawing units and frame
// units coincide.
TEST_P(WmfRecords, DrawnAsQPainterDrawsThem)
{
    const WmfCase& c = GetParam();
    // 2000 units of 1/1000 inch on a side, the window the same.
    WmfWriter wmf(2000, 2000, 1000);
    c.write(wmf);
    QSize size;
    const auto picture = convert(wmf.finish(), &size);
    ASSERT_TRUE(picture);
    // 2000 units at 1000 an inch are 2 inches, 50.8 mm or 5080 hundredths.
    EXPECT_EQ(size, QSize(5080, 5080));
    const QImage expected = reference(c.draw, 2000);
    ASSERT_GT(inked(expected), 0.01);
    const QImage actual = played(*picture);
    const double diff = difference(actual, expected);
    // The file names carry an extra "wmf" because both tables have cases such as "rectangle" and
    // "bitmap", whose images would otherwise overwrite each other.
    if (diff > 0.02) {
        actual.save(QStringLiteral("/tmp/metafile-wmf-%1-actual.png").arg(c.name));
        expected.save(QStringLiteral("/tmp/metafile-wmf-%1-expected.png").arg(c.name));
    }
    EXPECT_LE(diff, 0.02) << c.name;
}

const WmfCase kWmfCases[] = {
    {"rectangle",
     [](WmfWriter& w) {
         w.pen(Qt::black, 40);
         w.brush(Qt::red);
         w.add(U_WMRRECTANGLE_set(rect16(200, 200, 1200, 800)));
     },
     [](QPainter& p) {
         p.setPen(gdiPen(Qt::black, 40));
         p.setBrush(Qt::red);
         p.drawRect(QRectF(QPointF(200, 200), QPointF(1200, 800)));
     }},
    {"ellipse and polygon",
     [](WmfWriter& w) {
         // WmfWriter has no call for a stock pen, so a pen of the null style serves to leave out
         // the outline.
         w.pen(Qt::black, 0, U_PS_NULL);
         w.brush(Qt::blue);
         w.add(U_WMRELLIPSE_set(rect16(400, 400, 1600, 1400)));
         w.brush(Qt::darkGreen);
         const U_POINT16 points[] = {point16_set(200, 1800), point16_set(1000, 1400), point16_set(1800, 1800)};
         w.add(U_WMRPOLYGON_set(3, points));
     },
     [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(Qt::blue);
         p.drawEllipse(QRectF(QPointF(400, 400), QPointF(1600, 1400)));
         p.setBrush(Qt::darkGreen);
         const QPointF points[] = {{200, 1800}, {1000, 1400}, {1800, 1800}};
         p.drawPolygon(points, 3);
     }},
    {"rounded rectangle and pie",
     [](WmfWriter& w) {
         w.pen(Qt::black, 0, U_PS_NULL);
         w.brush(Qt::darkYellow);
         // The corner sizes come before the rectangle here, and they are again full widths, twice
         // Qt's radii.
         w.add(U_WMRROUNDRECT_set(400, 400, rect16(100, 100, 900, 900)));
         w.brush(Qt::darkRed);
         // The centre is (1500, 1500), so the two points lie at three and twelve o'clock: the
         // upper right quarter.
         w.add(U_WMRPIE_set(point16_set(1900, 1500), point16_set(1500, 1100), rect16(1100, 1100, 1900, 1900)));
     },
     [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(Qt::darkYellow);
         p.drawRoundedRect(QRectF(QPointF(100, 100), QPointF(900, 900)), 200, 200);
         p.setBrush(Qt::darkRed);
         p.drawPie(QRectF(QPointF(1100, 1100), QPointF(1900, 1900)), 0, 90 * 16);
     }},
    {"clip and save",
     [](WmfWriter& w) {
         w.pen(Qt::black, 0, U_PS_NULL);
         w.brush(Qt::red);
         w.add(U_WMRSAVEDC_set());
         w.add(U_WMRINTERSECTCLIPRECT_set(rect16(0, 0, 1000, 1000)));
         // Reaches to 1800 but is cut at 1000 by the clip.
         w.add(U_WMRRECTANGLE_set(rect16(200, 200, 1800, 1800)));
         w.add(U_WMRRESTOREDC_set(-1));
         w.brush(Qt::blue);
         // Lies wholly outside the clip set above, so it appears only if the restore has removed
         // it.
         w.add(U_WMRRECTANGLE_set(rect16(1200, 1200, 1800, 1800)));
     },
     [](QPainter& p) {
         p.fillRect(QRectF(QPointF(200, 200), QPointF(1000, 1000)), Qt::red);
         p.fillRect(QRectF(QPointF(1200, 1200), QPointF(1800, 1800)), Qt::blue);
     }},
    {"bitmap",
     [](WmfWriter& w) { w.quadImage(200, 200, 1600, 1600); },
     [](QPainter& p) { p.drawImage(QRectF(200, 200, 1600, 1600), quad()); }},
};

// Spaces are replaced for the same reason as in the EMF suite.
INSTANTIATE_TEST_SUITE_P(Kinds, WmfRecords, ::testing::ValuesIn(kWmfCases),
                         [](const ::testing::TestParamInfo<WmfCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

TEST(WmfText, DrawnWithItsFontAtItsReferencePoint)
{
    WmfWriter wmf(2000, 2000, 1000);
    // Window units equal frame units, so 200 here is the pixel size of 200 in the reference, which
    // is painted 2000 units wide.
    wmf.font(-200, QStringLiteral("Sans Serif"));
    wmf.add(U_WMRSETTEXTCOLOR_set(colorRef(Qt::black)));
    wmf.add(U_WMRSETBKMODE_set(U_TRANSPARENT));
    char text[] = "Hello";
    // No alignment has been set, so the point is the top left of the text, the default, and the
    // reference adds the ascent.
    wmf.add(U_WMRTEXTOUT_set(point16_set(200, 600), text));
    const auto picture = convert(wmf.finish());
    ASSERT_TRUE(picture);
    const QImage expected = reference(
        [](QPainter& p) {
            QFont font(QStringLiteral("Sans Serif"));
            font.setPixelSize(200);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QPointF(200, 600 + QFontMetricsF(font).ascent()), QStringLiteral("Hello"));
        },
        2000);
    const QImage actual = played(*picture);
    const QRect want = ink(expected);
    const QRect got = ink(actual);
    ASSERT_FALSE(want.isEmpty());
    EXPECT_LE(std::abs(got.left() - want.left()), 3);
    EXPECT_LE(std::abs(got.top() - want.top()), 3);
    EXPECT_LE(std::abs(got.right() - want.right()), 3);
    EXPECT_LE(std::abs(got.bottom() - want.bottom()), 3);
}

// ---- natural size ------------------------------------------------------------

TEST(MetafileSize, NaturalSizeIsTheFrameInSceneUnits)
{
    // EMF: the frame in 1/100 mm is the scene size.
    EmfWriter emf(1000, 100, 5000, 2500);
    // The frame is 50 x 25 mm, 500 x 250 pixels at 10 a millimetre, so this rectangle fills it.
    emf.brush(Qt::red);
    emf.add(U_EMRRECTANGLE_set(rectl(0, 0, 500, 250)));
    QSize size;
    auto picture = convert(emf.finish(), &size);
    ASSERT_TRUE(picture);
    EXPECT_EQ(size, QSize(5000, 2500));
    // The bounds have to be the frame itself, starting at the origin, as played() scales by them.
    EXPECT_EQ(picture->boundingRect(), QRect(0, 0, 5000, 2500));

    // Placeable WMF: 1000 x 500 units of 1/1000 inch = 25.4 x 12.7 mm.
    WmfWriter wmf(1000, 500, 1000);
    wmf.brush(Qt::red);
    wmf.add(U_WMRRECTANGLE_set(rect16(0, 0, 500, 250)));
    picture = convert(wmf.finish(), &size);
    ASSERT_TRUE(picture);
    // One inch by half an inch. The variable still holds the EMF's size, so a converter that did
    // not set it would fail here.
    EXPECT_EQ(size, QSize(2540, 1270));
}

TEST(MetafileSize, SizeUntouchedWhenNotConverted)
{
    // An arbitrary size that no conversion has produced, to show that a refusal leaves the
    // caller's variable alone.
    QSize size(7, 7);
    EXPECT_FALSE(convert(QByteArray("not a picture at all, not at all"), &size));
    EXPECT_EQ(size, QSize(7, 7));
}

// ---- hostile input ------------------------------------------------------------

void put32(QByteArray& bytes, int offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}
void put16(QByteArray& bytes, int offset, uint16_t value)
{
    std::memcpy(bytes.data() + offset, &value, 2);
}

// The undamaged file that several cases below start from; one brush and one rectangle follow the
// header.
QByteArray simpleEmf()
{
    EmfWriter emf;
    emf.brush(Qt::red);
    emf.add(U_EMRRECTANGLE_set(rectl(100, 100, 900, 900)));
    return emf.finish();
}

// Offset of the first record after the EMF header.
int afterHeader(const QByteArray& emf)
{
    uint32_t size = 0;
    // An EMF record holds its type in the first four bytes and its size in the next four. The
    // header is a record at offset 0, so its size is where the next one starts.
    std::memcpy(&size, emf.constData() + 4, 4);
    return int(size);
}

QByteArray simpleWmf()
{
    WmfWriter wmf(1000, 1000, 1000);
    wmf.brush(Qt::red);
    wmf.add(U_WMRRECTANGLE_set(rect16(100, 100, 900, 900)));
    return wmf.finish();
}

// make is run inside the test and not when the table is set up, so files are written only for the
// cases that run.
struct HostileCase {
    const char* name;
    std::function<QByteArray()> make;
};

std::ostream& operator<<(std::ostream& out, const HostileCase& c)
{
    return out << c.name;
}

class HostileMetafile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileMetafile, GivesNoPicture)
{
    const QByteArray bytes = GetParam().make();
    // Empty input would be refused as well and would hide a sample that was never written.
    ASSERT_FALSE(bytes.isEmpty());
    QSize size(1, 1);
    EXPECT_FALSE(convert(bytes, &size)) << GetParam().name;
    // A refusal must not touch the size, whatever the damage.
    EXPECT_EQ(size, QSize(1, 1));
}

// Most cases build a good file and then damage one field, so that the refusal can be traced to it.
// The end record of an EMF takes 20 bytes, which is what the second case cuts off. The WMF one
// takes 6, so cutting 10 bytes also reaches into the record before it.
const HostileCase kHostileCases[] = {
    {"emf truncated", [] { return simpleEmf().left(simpleEmf().size() / 2); }},
    {"emf without end record", [] { return simpleEmf().chopped(20); }},
    {"emf header size beyond the file",
     [] {
         QByteArray b = simpleEmf();
         // A multiple of four and positive as a signed number, so it is the length of the file
         // that it violates.
         put32(b, 4, 0x7ffffff0u);
         return b;
     }},
    {"emf record of size zero",
     [] {
         QByteArray b = simpleEmf();
         // A reader that steps on by the record's size would stay on this record for ever.
         put32(b, afterHeader(b) + 4, 0);
         return b;
     }},
    {"emf record size not a multiple of four",
     [] {
         QByteArray b = simpleEmf();
         put32(b, afterHeader(b) + 4, 10);
         return b;
     }},
    {"emf record larger than the file",
     [] {
         QByteArray b = simpleEmf();
         // Added to the record's offset this wraps around in 32 bits, so a check of the sum alone
         // would find an end inside the file.
         put32(b, afterHeader(b) + 4, 0xfffffff0u);
         return b;
     }},
    {"emf huge point count",
     [] {
         EmfWriter emf;
         const U_POINT16 points[] = {point16_set(1, 1), point16_set(5, 5), point16_set(1, 5)};
         emf.add(U_EMRPOLYGON16_set(rectl(0, 0, 5, 5), 3, points));
         QByteArray b = emf.finish();
         // Type, size and the bounds take 24 bytes; the point count follows. Times 4 bytes a
         // point, this count overflows 32 bits.
         put32(b, afterHeader(b) + 24, 0x7fffffffu);
         return b;
     }},
    {"emf huge polygon count",
     [] {
         EmfWriter emf;
         const uint32_t counts[] = {3};
         const U_POINTL points[] = {point32_set(1, 1), point32_set(5, 5), point32_set(1, 5)};
         emf.add(U_EMRPOLYPOLYGON_set(rectl(0, 0, 5, 5), 1, counts, 3, points));
         QByteArray b = emf.finish();
         // The number of polygons. Times the 4 bytes of each count it is exactly 2 to the power of
         // 32, which is 0 in 32-bit arithmetic.
         put32(b, afterHeader(b) + 24, 0x40000000u);
         return b;
     }},
    {"emf polygon counts beyond the points",
     [] {
         EmfWriter emf;
         const uint32_t counts[] = {3};
         const U_POINTL points[] = {point32_set(1, 1), point32_set(5, 5), point32_set(1, 5)};
         emf.add(U_EMRPOLYPOLYGON_set(rectl(0, 0, 5, 5), 1, counts, 3, points));
         QByteArray b = emf.finish();
         // The number of polygons is at 24 and the total of points at 28, so this is the first
         // polygon's own count. It no longer agrees with the total of 3.
         put32(b, afterHeader(b) + 32, 0xfffffff0u);
         return b;
     }},
    {"emf text beyond its record",
     [] {
         EmfWriter emf;
         emf.text(10, 10, QStringLiteral("abc"));
         QByteArray b = emf.finish();
         // The text block starts 36 bytes into the record, and its character count comes after the
         // 8 bytes of the reference point.
         put32(b, afterHeader(b) + 36 + 8, 0x10000000u);
         return b;
     }},
    {"emf without frame or bounds",
     [] {
         QByteArray b = simpleEmf();
         // Bytes 8 to 23 are the bounds and 24 to 39 the frame. With both zero there is no extent
         // to take a size from.
         for (int o = 8; o < 40; o += 4)
             put32(b, o, 0);
         return b;
     }},
    {"emf bitmap larger than its data",
     [] {
         EmfWriter emf;
         emf.quadImage(0, 0, 500, 500);
         QByteArray b = emf.finish();
         const int header = b.indexOf(QByteArray("\x28\0\0\0\x02\0\0\0\x02\0\0\0", 12));
         // Width and height follow the header's own size field. The search above needs its
         // explicit length of 12, as the pattern contains zero bytes. The bitmap is the file's
         // only drawing.
         put32(b, header + 4, 100000);
         put32(b, header + 8, 100000);
         return b;
     }},
    {"emf endless saving",
     [] {
         EmfWriter emf;
         // Each save asks the reader to keep one more state, and no restore ever releases one.
         for (int i = 0; i < 5000; ++i)
             emf.add(U_EMRSAVEDC_set());
         return emf.finish();
     }},
    {"wmf truncated", [] { return simpleWmf().left(simpleWmf().size() - 10); }},
    {"wmf record of size zero",
     [] {
         QByteArray b = simpleWmf();
         // The placeable header takes 22 bytes and the standard header 18; the first record begins
         // behind them with its size.
         put32(b, 22 + 18, 0);
         return b;
     }},
    {"wmf record larger than the file",
     [] {
         QByteArray b = simpleWmf();
         // WMF sizes count 16-bit words, so the size in bytes is twice this and no longer fits a
         // signed 32-bit number.
         put32(b, 22 + 18, 0x7fffffffu);
         return b;
     }},
    {"wmf huge point count",
     [] {
         WmfWriter wmf(100, 100, 1000);
         const U_POINT16 points[] = {point16_set(1, 1), point16_set(5, 5), point16_set(1, 5)};
         wmf.add(U_WMRPOLYGON_set(3, points));
         QByteArray b = wmf.finish();
         // The polygon follows the map mode and the window records.
         const int polygon = b.indexOf(QByteArray("\x24\x03", 2)) - 4;
         // A WMF record has its size in four bytes, then the function number that the search
         // finds, then the point count at 6. The count of 65535 would need 262140 bytes of points.
         put16(b, polygon + 6, 0xffff);
         return b;
     }},
    {"wmf header of another size",
     [] {
         QByteArray b = simpleWmf();
         // The second field of the standard header is its length in words: 18 bytes are 9 words,
         // not 12.
         put16(b, 22 + 2, 12);
         return b;
     }},
    {"wmf frame without units",
     [] {
         QByteArray b = simpleWmf();
         // The units per inch, by which the frame is divided to get its size.
         put16(b, 14, 0);
         return b;
     }},
    {"wmf frame of negative extent beyond the limits",
     [] {
         QByteArray b = simpleWmf();
         // Left becomes -32768 and right 32767, a width of 65535 that 16-bit arithmetic would turn
         // into -1. At one unit an inch this is 166458900 hundredths of a millimetre.
         put16(b, 6, 0x8000);
         put16(b, 10, 0x7fff);
         put16(b, 14, 1);
         return b;
     }},
    {"noise",
     [] {
         QByteArray b(4096, 0);
         // The fixed start value gives the same noise in every run. The top byte is used because
         // the low bits of such a generator repeat after short cycles.
         uint32_t state = 12345;
         for (char& c : b) {
             state = state * 1103515245u + 12345u;
             c = char(state >> 24);
         }
         return b;
     }},
};

INSTANTIATE_TEST_SUITE_P(Inputs, HostileMetafile, ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

// A bitmap whose header claims a size beyond the bounds is left out; the
// rest of the picture is drawn.
TEST(HostileMetafileBitmap, HugeBitmapLeftOut)
{
    WmfWriter wmf(1000, 1000, 1000);
    // The bitmap comes first, so the red rectangle proves that playing goes on after it has been
    // left out.
    wmf.quadImage(0, 0, 500, 500);
    wmf.pen(Qt::black, 0, U_PS_NULL);
    wmf.brush(Qt::red);
    wmf.add(U_WMRRECTANGLE_set(rect16(600, 600, 900, 900)));
    QByteArray b = wmf.finish();
    const int header = b.indexOf(QByteArray("\x28\0\0\0\x02\0\0\0\x02\0\0\0", 12));
    // Without a match the offset would be -1 and the writes below would damage other bytes.
    ASSERT_GT(header, 0);
    put32(b, header + 4, 100000);
    put32(b, header + 8, 100000);
    const auto picture = convert(b);
    ASSERT_TRUE(picture);
    const QImage image = played(*picture);
    // Image pixel 50 is unit 250, inside the area meant for the bitmap; 150 is unit 750, inside
    // the rectangle.
    EXPECT_EQ(image.pixel(50, 50), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(150, 150), qRgb(255, 0, 0));
}

// The samples that seed the fuzz target convert.
TEST(MetafileSeeds, SamplesConvert)
{
    for (const auto& sample : seedSamples()) {
        QSize size;
        const auto picture = convert(sample.second, &size);
        ASSERT_TRUE(picture) << sample.first.toStdString();
        // More than 5% of the image must be drawn on, so a seed that converts to a nearly blank
        // picture fails too.
        EXPECT_GT(inked(played(*picture)), 0.05) << sample.first.toStdString();
    }
}

} // namespace metafiletest
