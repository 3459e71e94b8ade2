// The laid-out texts of the view's text items: drawn from the cache they give
// the pixels of the painter's own text drawing, and where they could not the
// cache draws nothing and says so.
#include "api/Zoreduv.h"
#include "api/ZoreduvImpl.h"
#include "base/MusicFontRegistry.h"
#include "fontcache/FontMetrCache.h"
#include "view/GraphicsCharsItem.h"
#include "view/TextRunCache.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QStyleOptionGraphicsItem>

#include <gtest/gtest.h>

#include <functional>

namespace textruncachetest {

// Twenty copies of a drawing at fractional places, under a scale as the view's zoom gives it.
QImage drawTimes(double scale, const std::function<void(QPainter&)>& draw)
{
    QImage image(480, 240, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    for (int i = 0; i < 20; ++i) {
        // Undoes the shift and also what draw set on the painter, so each call of draw has to set
        // its font again.
        painter.save();
        // Dividing by the scale cancels the painter's scale, so the places are the same image
        // pixels at every zoom. Copy 7 stands in column 2, row 1: x = 180 + 20 + 0.959 = 200.959
        // and y = 55 + 40 + 2.037 = 97.037. The small step per copy gives each one another
        // fraction of a pixel.
        painter.translate(((i % 5) * 90.0 + 20.0 + i * 0.137) / scale, ((i / 5) * 55.0 + 40.0 + i * 0.291) / scale);
        draw(painter);
        painter.restore();
    }
    return image;
}

QFont pixelFont(const QString& family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

struct Case
{
    QString family;
    int pixels;
    QString text;
};

QVector<Case> cases()
{
    const QString music = MusicFontRegistry::referenceFamily();
    const QString head = MusicFontRegistry::symbolText(music, false, QString(QChar(0xF000 + 0x4F)));
    return {{music, 40, head},
            {MusicFontRegistry::smuflFamily(), 23, QString(QChar(0xE0A4)) + QChar(0xE262)},
            {QStringLiteral("DejaVu Sans"), 13, QStringLiteral("Wa-ter, fi AV")},
            {QStringLiteral("DejaVu Serif"), 31, QStringLiteral("Herr")}};
}

} // namespace textruncachetest

// Draws each text at three scales through the cache and with drawText(), and compares the images
// pixel for pixel: once with the baseline at the origin, once with a rectangle's top given. Per
// text that is 3 x 2 x 20 = 120 cache draws, which must still leave a single entry for it.
TEST(TextRunCacheTest, DrawsThePixelsOfThePaintersTextDrawing)
{
    Zoreduv library;
    TextRunCache cache;
    for (const textruncachetest::Case& c : textruncachetest::cases()) {
        const QFont font = textruncachetest::pixelFont(c.family, c.pixels);
        // The rectangle's top where the font's ascent puts the baseline on y = 0.
        const double top = -QFontMetricsF(font).ascent();
        for (double scale : {1.0, 0.37, 1.7}) {
            SCOPED_TRACE((c.family + QStringLiteral(" ") + c.text + QStringLiteral(" scale ") + QString::number(scale)).toStdString());
            // Joined over all twenty copies. After one refusal the cache is not asked again and
            // the image stays incomplete, so drawn is asserted before the images are compared.
            bool drawn = true;
            const QImage fromCache = textruncachetest::drawTimes(scale, [&](QPainter& painter) {
                painter.setFont(font);
                drawn = drawn && cache.draw(&painter, c.text);
            });
            ASSERT_TRUE(drawn);
            const QImage direct = textruncachetest::drawTimes(scale, [&](QPainter& painter) {
                painter.setFont(font);
                painter.drawText(QPointF(0.0, 0.0), c.text);
            });
            EXPECT_TRUE(fromCache == direct);
            const QImage inRectFromCache = textruncachetest::drawTimes(scale, [&](QPainter& painter) {
                painter.setFont(font);
                drawn = drawn && cache.draw(&painter, c.text, top);
            });
            ASSERT_TRUE(drawn);
            const QImage inRect = textruncachetest::drawTimes(scale, [&](QPainter& painter) {
                painter.setFont(font);
                painter.drawText(QRectF(0.0, top, 0.0, 0.0), Qt::AlignTop | Qt::AlignBaseline | Qt::TextDontClip,
                                 c.text);
            });
            EXPECT_TRUE(inRectFromCache == inRect);
            // A top off the ascent is left to the painter.
            const QImage offTop = textruncachetest::drawTimes(scale, [&](QPainter& painter) {
                painter.setFont(font);
                // Two units off the ascent, each of the twenty calls has to refuse and leave the
                // image white, as the comparison with an empty drawing shows.
                EXPECT_FALSE(cache.draw(&painter, c.text, top + 2.0));
            });
            EXPECT_TRUE(offTop == textruncachetest::drawTimes(scale, [](QPainter&) {}));
        }
    }
    // One entry per font and text, whatever the places and scales.
    EXPECT_EQ(cache.size(), textruncachetest::cases().size());
}

TEST(TextRunCacheTest, LeavesToThePainterWhatItCannotDrawAlike)
{
    Zoreduv library;
    TextRunCache cache;
    const QFont font = textruncachetest::pixelFont(QStringLiteral("DejaVu Sans"), 20);
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // Shares its pixels with image until the painter writes there; then image gets its own copy
    // and this one stays white.
    const QImage blank = image;
    {
        QPainter painter(&image);
        painter.setFont(font);
        EXPECT_FALSE(cache.draw(&painter, QStringLiteral("two\nlines")));
        EXPECT_FALSE(cache.draw(&painter, QStringLiteral("tab\there")));
        EXPECT_FALSE(cache.draw(&painter, QString()));
        QFont underlined = font;
        underlined.setUnderline(true);
        painter.setFont(underlined);
        EXPECT_FALSE(cache.draw(&painter, QStringLiteral("text")));
        // Back to the plain font, so the underline cannot be the reason for the refusals that
        // follow.
        painter.setFont(font);
        EXPECT_FALSE(cache.draw(&painter, QStringLiteral("a \u05E9\u05DC\u05D5\u05DD b")));
        // Comes last because the direction stays set on the painter and would hide the reason for
        // any other refusal.
        painter.setLayoutDirection(Qt::RightToLeft);
        EXPECT_FALSE(cache.draw(&painter, QStringLiteral("text")));
    }
    EXPECT_TRUE(image == blank);
    // Another paint engine (a recording here, a PDF or printer elsewhere) draws text of its own.
    QPicture picture;
    // Declared after the picture, so it is destroyed first and ends its painting while the picture
    // still exists.
    QPainter recorder(&picture);
    recorder.setFont(font);
    EXPECT_FALSE(cache.draw(&recorder, QStringLiteral("text")));
}

TEST(TextRunCacheTest, ApplicationFontsAddedOrRemovedEmptyIt)
{
    Zoreduv library;
    TextRunCache cache;
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        painter.setFont(textruncachetest::pixelFont(QStringLiteral("DejaVu Sans"), 20));
        ASSERT_TRUE(cache.draw(&painter, QStringLiteral("text")));
    }
    ASSERT_EQ(cache.size(), 1);
    // Returns -1 if the font cannot be loaded. No event loop runs between this call and size(), so
    // the cache has to be empty at once, not after a posted event.
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/zoreduv/font/Bravura.otf"));
    ASSERT_GE(id, 0);
    EXPECT_EQ(cache.size(), 0);
    QFontDatabase::removeApplicationFont(id);
}

TEST(TextRunCacheTest, TextItemsPaintAsTheyDrawTheirText)
{
    Zoreduv library;
    const QFont font = textruncachetest::pixelFont(MusicFontRegistry::referenceFamily(), 40);
    const QString text = MusicFontRegistry::symbolText(font.family(), false, QString(QChar(0xF000 + 0x4F)));
    const QColor color(20, 40, 200);
    const double ascent = ZoreduvImpl::instance()->fontMetrCache().metrics(font).ascent;
    struct Alignment
    {
        int alignment;
        std::function<void(QPainter&)> reference;
    };
    const Alignment alignments[] = {
        {0,
         [&](QPainter& painter) {
             // The rectangle has no size: its top sits one ascent above the origin, which puts the
             // baseline on y = 0, and TextDontClip lets the text show outside it.
             painter.drawText(QRectF(0.0, -ascent, 0.0, 0.0), Qt::AlignTop | Qt::AlignBaseline | Qt::TextDontClip,
                              text);
         }},
        {Qt::AlignLeft, [&](QPainter& painter) { painter.drawText(QPointF(0.0, 0.0), text); }},
        {Qt::AlignHCenter,
         [&](QPainter& painter) {
             // With a width of zero, centring puts the middle of the text on x = 0.
             painter.drawText(QRectF(0.0, -ascent, 0.0, 0.0),
                              Qt::AlignHCenter | Qt::AlignTop | Qt::AlignBaseline | Qt::TextDontClip, text);
         }},
    };
    // The shared cache may hold entries from earlier tests, so only the growth is checked: one
    // entry for three items painted twenty times each.
    const int before = TextRunCache::shared()->size();
    for (const Alignment& a : alignments) {
        SCOPED_TRACE(a.alignment);
        GraphicsCharsItem item(text, 0.0, 0.0, font, color, a.alignment, nullptr, false);
        const QStyleOptionGraphicsItem option;
        const QImage painted =
            textruncachetest::drawTimes(1.0, [&](QPainter& painter) { item.paint(&painter, &option, nullptr); });
        const QImage reference = textruncachetest::drawTimes(1.0, [&](QPainter& painter) {
            QFont imageFont = font;
            // Turns off subpixel antialiasing for the reference and keeps the other bits of the
            // font's strategy. The cast is needed because the two joined enum values give an int.
            imageFont.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoSubpixelAntialias));
            painter.setFont(imageFont);
            painter.setPen(QPen(color, 1.0));
            a.reference(painter);
        });
        EXPECT_TRUE(painted == reference);
    }
    // The item drew from the library's cache: one text in one font.
    EXPECT_EQ(TextRunCache::shared()->size(), before + 1);
}
