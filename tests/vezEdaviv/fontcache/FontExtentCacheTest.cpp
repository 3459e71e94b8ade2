#include "fontcache/FontMetrCache.h"
#include "fontcache/FontRealMetrCache.h"
#include "utility/TimeFunctions.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainterPath>

#include <gtest/gtest.h>

namespace {

double fontCacheTestNow = 1000.0;
double fontCacheTestClock()
{
    return fontCacheTestNow;
}

QStringList fontCacheTestMessages;
void fontCacheTestHandler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    fontCacheTestMessages << message;
}

QFont fontCacheTestFont(int px)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(px);
    return font;
}

// The toolkit clock replaced for the life of the fixture; debug output caught.
class toolkit_forms_FontCaches : public testing::Test
{
protected:
    void SetUp() override
    {
        fontCacheTestNow = 1000.0;
        VezEdaviv::setClockSource(&fontCacheTestClock);
        fontCacheTestMessages.clear();
        m_previousHandler = qInstallMessageHandler(&fontCacheTestHandler);
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_previousHandler);
        VezEdaviv::setClockSource(nullptr);
    }

    QtMessageHandler m_previousHandler = nullptr;
};

// Fills a cache with count different strings spread over two fonts.
template <class Cache>
void fontCacheTestFill(Cache& cache, int count)
{
    for (int i = 0; i < count; ++i)
        cache.boundingRect(QString::number(i), fontCacheTestFont(i % 2 ? 10 : 12));
}

} // namespace

TEST_F(toolkit_forms_FontCaches, CleanUpOnlyAfterTheIntervalAndAboveTheLimit)
{
    // Table: strings cached, seconds passed since the last check, whether the
    // next lookup empties the string tables.
    struct Case {
        int strings;
        double after;
        bool emptied;
    };
    const Case cases[] = {
        {10001, 599.0, false}, // above the limit, but before the interval
        {10001, 600.0, false}, // the interval must be exceeded
        {10000, 601.0, false}, // at the limit: strictly more is needed
        {10001, 601.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.strings << " strings, " << c.after << " s");
        fontCacheTestNow = 1000.0;
        fontCacheTestMessages.clear();
        FontMetrCache metr;
        FontRealMetrCache real;
        fontCacheTestFill(metr, c.strings);
        fontCacheTestFill(real, c.strings);
        const double heightBefore = metr.metrics(fontCacheTestFont(12)).height;
        ASSERT_EQ(metr.stringCount(), c.strings);
        ASSERT_EQ(real.stringCount(), c.strings);

        fontCacheTestNow += c.after;
        metr.boundingRect(QStringLiteral("0"), fontCacheTestFont(12));
        real.boundingRect(QStringLiteral("0"), fontCacheTestFont(12));
        EXPECT_EQ(metr.stringCount(), c.emptied ? 1 : c.strings);
        EXPECT_EQ(real.stringCount(), c.emptied ? 1 : c.strings);
        // The fonts and their metrics stay in any case.
        EXPECT_EQ(metr.fontCount(), 2);
        EXPECT_EQ(real.fontCount(), 2);
        EXPECT_EQ(metr.metrics(fontCacheTestFont(12)).height, heightBefore);
        EXPECT_EQ(fontCacheTestMessages.contains(QStringLiteral("FontMetrCache: cleaning up")), c.emptied);
        EXPECT_EQ(fontCacheTestMessages.contains(QStringLiteral("FontRealMetrCache: cleaning up")), c.emptied);
        // A check after the interval sets the next one 600 s on, emptied or not.
        EXPECT_EQ(metr.lastCheck(), c.after > 600.0 ? fontCacheTestNow : 1000.0);
    }
}

TEST_F(toolkit_forms_FontCaches, ACheckWithoutCleanUpPutsTheNextCheck600SecondsOn)
{
    FontMetrCache metr;
    fontCacheTestFill(metr, 10000);
    fontCacheTestNow += 601.0;
    metr.boundingRect(QStringLiteral("x"), fontCacheTestFont(12)); // 10,001 now, but checked before
    EXPECT_EQ(metr.stringCount(), 10001);
    fontCacheTestNow += 599.0;
    metr.boundingRect(QStringLiteral("y"), fontCacheTestFont(12));
    EXPECT_EQ(metr.stringCount(), 10002);
    fontCacheTestNow += 2.0;
    metr.boundingRect(QStringLiteral("z"), fontCacheTestFont(12));
    EXPECT_EQ(metr.stringCount(), 1);
}

TEST_F(toolkit_forms_FontCaches, EntriesPerFontAndStringTheEmptyStringIncluded)
{
    FontMetrCache metr;
    FontRealMetrCache real;
    const QString text = QStringLiteral("Cm7");
    const QFont small = fontCacheTestFont(10);
    const QFont large = fontCacheTestFont(30);

    EXPECT_EQ(metr.boundingRect(text, small), QFontMetricsF(small).boundingRect(text));
    EXPECT_EQ(metr.boundingRect(text, large), QFontMetricsF(large).boundingRect(text));
    EXPECT_EQ(metr.stringCount(), 2);
    EXPECT_EQ(metr.fontCount(), 2);
    metr.boundingRect(text, large);
    EXPECT_EQ(metr.stringCount(), 2);

    QPainterPath path;
    path.addText(0, 0, large, text);
    EXPECT_EQ(real.boundingRect(text, large), path.boundingRect());
    real.boundingRect(text, small);
    EXPECT_EQ(real.stringCount(), 2);

    // The empty string is cached like any other.
    EXPECT_EQ(metr.boundingRect(QString(), small), QFontMetricsF(small).boundingRect(QString()));
    EXPECT_EQ(real.boundingRect(QString(), small), QRectF());
    EXPECT_EQ(metr.stringCount(), 3);
    EXPECT_EQ(real.stringCount(), 3);

    const FontMetrCache::Metrics& m = metr.metrics(large);
    const QFontMetricsF fm(large);
    EXPECT_EQ(m.height, fm.height());
    EXPECT_EQ(m.ascent, fm.ascent());
    EXPECT_EQ(m.descent, fm.descent());
    EXPECT_EQ(m.ascentPx(), qRound(fm.ascent()));
}

// Labels ask for a few fonts over and over; the caches remember the last ones
// asked for. More fonts than they remember, asked for in turn and as fresh
// copies, must still each find their own entry and their own extents.
TEST_F(toolkit_forms_FontCaches, ManyFontsInTurnKeepTheirOwnEntries)
{
    FontMetrCache metr;
    FontRealMetrCache real;
    const QString text = QStringLiteral("B") + QChar(0x266D) + QStringLiteral("7");
    for (int round = 0; round < 3; ++round) {
        for (int px = 8; px < 28; ++px) {
            const QFont font = fontCacheTestFont(px);
            ASSERT_EQ(metr.boundingRect(text, font), QFontMetricsF(font).boundingRect(text)) << px;
            ASSERT_EQ(metr.metrics(fontCacheTestFont(px)).ascent, QFontMetricsF(font).ascent()) << px;
            QPainterPath path;
            path.addText(0, 0, font, text);
            ASSERT_EQ(real.boundingRect(text, fontCacheTestFont(px)), path.boundingRect()) << px;
        }
    }
    EXPECT_EQ(metr.fontCount(), 20);
    EXPECT_EQ(metr.stringCount(), 20);
    EXPECT_EQ(real.fontCount(), 20);
    EXPECT_EQ(real.stringCount(), 20);
    // After clear() nothing of the remembered fonts is left behind.
    metr.clear();
    real.clear();
    EXPECT_EQ(metr.boundingRect(text, fontCacheTestFont(27)), QFontMetricsF(fontCacheTestFont(27)).boundingRect(text));
    real.boundingRect(text, fontCacheTestFont(27));
    EXPECT_EQ(metr.fontCount(), 1);
    EXPECT_EQ(real.stringCount(), 1);
}

TEST_F(toolkit_forms_FontCaches, ZeroLimitOrIntervalSwitchesTheCleanUpOff)
{
    FontMetrCache metr;
    metr.setCleanUp(0, 600);
    fontCacheTestFill(metr, 20);
    fontCacheTestNow += 10000.0;
    metr.boundingRect(QStringLiteral("x"), fontCacheTestFont(12));
    EXPECT_EQ(metr.stringCount(), 21);
    metr.setCleanUp(10, 0);
    metr.boundingRect(QStringLiteral("y"), fontCacheTestFont(12));
    EXPECT_EQ(metr.stringCount(), 22);
    metr.setCleanUp(10, 600);
    metr.boundingRect(QStringLiteral("z"), fontCacheTestFont(12));
    EXPECT_EQ(metr.stringCount(), 1);
}

TEST(toolkit_forms_FontCacheInstances, OneInstancePerDeliverable)
{
    EXPECT_EQ(&FontMetrCache::instance(), &FontMetrCache::instance());
    EXPECT_EQ(&FontRealMetrCache::instance(), &FontRealMetrCache::instance());
}

// Advances are whole pixels as QFontMetrics gives them (not the rounded
// QFontMetricsF width), kept per font and string, counted with the boxes and
// emptied by the same clean-up.
TEST_F(toolkit_forms_FontCaches, AdvancesPerFontAndStringShareTheCleanUp)
{
    FontMetrCache metr;
    const QStringList texts{ QStringLiteral("Wolkenkratzer"), QStringLiteral("i"), QString(), QStringLiteral("so_a") };
    for (int px : { 9, 31, 400 }) {
        const QFont font = fontCacheTestFont(px);
        for (const QString& text : texts) {
            EXPECT_EQ(metr.horizontalAdvance(text, font), QFontMetrics(font).horizontalAdvance(text)) << px;
            EXPECT_EQ(metr.horizontalAdvance(text, fontCacheTestFont(px)), QFontMetrics(font).horizontalAdvance(text));
        }
    }
    EXPECT_EQ(metr.fontCount(), 3);
    EXPECT_EQ(metr.stringCount(), 12);
    metr.boundingRect(QStringLiteral("i"), fontCacheTestFont(9));
    EXPECT_EQ(metr.stringCount(), 13);

    metr.setCleanUp(12, 600);
    fontCacheTestNow += 601.0;
    metr.horizontalAdvance(QStringLiteral("i"), fontCacheTestFont(9));
    EXPECT_EQ(metr.stringCount(), 1);
    metr.clear();
    EXPECT_EQ(metr.horizontalAdvance(QStringLiteral("i"), fontCacheTestFont(31)),
              QFontMetrics(fontCacheTestFont(31)).horizontalAdvance(QStringLiteral("i")));
    EXPECT_EQ(metr.fontCount(), 1);
}
