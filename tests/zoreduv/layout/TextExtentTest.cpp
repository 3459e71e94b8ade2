#include "api/Zoreduv.h"
#include "api/ZoreduvImpl.h"
#include "fontcache/FontMetrCache.h"
#include "layout/TLogFont.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace {

QFont textExtentFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(423);
    return font;
}

QSize textExtentExpected(const QString& text, const QFont& font)
{
    return QFontMetricsF(font).boundingRect(text).toRect().size();
}

} // namespace

// A one-line text's extent is the cache's rectangle rounded corner by corner;
// asked with the score's font descriptor, the text is measured once for both.
TEST(TextExtent, OneLineWithAndWithoutDescriptor)
{
    Zoreduv lib;
    ZoreduvImpl* impl = ZoreduvImpl::instance();
    ASSERT_NE(impl, nullptr);
    FontMetrCache& cache = impl->fontMetrCache();
    cache.clear();
    TLogFont descriptor(TLogFont::TextFont);
    descriptor.SetFaceName(L"DejaVu Serif");
    descriptor.SetHeight(12000);
    const QFont font = descriptor.ToQFont(true);

    const struct {
        const char* text;
    } cases[] = {{"Allegro"}, {"Vl. 1"}, {""}, {" "}, {"Tempo I (q = 96)"}};
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QSize plain = impl->GetTextExtent(text, font);
        EXPECT_EQ(plain, textExtentExpected(text, font)) << c.text;
        const int strings = cache.stringCount();
        EXPECT_EQ(impl->GetTextExtent(text, font, &descriptor), plain) << c.text;
        EXPECT_EQ(cache.stringCount(), strings) << c.text;
    }
    EXPECT_EQ(cache.fontCount(), 1);
}

// Several lines: the widest line's width and the tallest line's height; empty
// lines are kept, the empty text is one empty line.
TEST(TextExtent, MultiLineTakesTheWidestAndTallestLine)
{
    Zoreduv lib;
    ZoreduvImpl* impl = ZoreduvImpl::instance();
    ASSERT_NE(impl, nullptr);
    const QFont font = textExtentFont();
    const QSize ab = textExtentExpected(QStringLiteral("ab"), font);
    const QSize abcd = textExtentExpected(QStringLiteral("abcd"), font);
    const QSize empty = textExtentExpected(QString(), font);

    const struct {
        const char* text;
        QSize size;
    } cases[] = {
        {"ab\nabcd", QSize(abcd.width(), std::max(ab.height(), abcd.height()))},
        {"abcd\nab", QSize(abcd.width(), std::max(ab.height(), abcd.height()))},
        {"ab", ab},
        {"", empty},
        {"ab\n\n", ab.expandedTo(empty)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(impl->GetTextExtentMultiLine(QString::fromUtf8(c.text), font), c.size) << c.text;
    // Two lines are as tall as one, not twice as tall.
    EXPECT_LT(impl->GetTextExtentMultiLine(QStringLiteral("ab\nab"), font).height(), 2 * ab.height());
}
