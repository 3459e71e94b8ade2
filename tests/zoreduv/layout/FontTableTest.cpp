/*
 * Checks the table that shares font descriptors among handles, and the conversions between
 * descriptors, Qt fonts and ScoreFont values. A FontRef holds a key into a table; copying,
 * setting, assigning and destroying handles moves the use counts, and an entry disappears with its
 * last use. Handles made without a table fall back to the one of the library instance, so the last
 * table test creates a library first and lets its handles go before it.
 */
#include "layout/FontTable.h"

#include "api/Zoreduv.h"
#include "api/ZoreduvImpl.h"
#include "base/ScoreStyleData.h"
#include "base/ZoreduvPropsGeneral.h"
#include "layout/FontRef.h"
#include "layout/ScoreFont.h"
#include "layout/TLogFont.h"
#include "scoreedit/props/ScorePropsScoreGeneral.h"

#include <QFont>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace {

// Heights are in thousandths of a point, so the default is 12 points; varying the height is also
// the simple way to get distinct descriptors.
TLogFont fontTableFace(const wchar_t* face, int height = 12000)
{
    TLogFont d(TLogFont::TextFont);
    d.SetFaceName(face);
    d.height = height;
    return d;
}

} // namespace

TEST(FontTableTest, EqualDescriptorsShareOneEntryAndCountTheirHandles)
{
    FontTable table;
    FontRef first(0, &table);
    ASSERT_EQ(table.EntryCount(), 1);
    {
        // Ten copies and the original make 11 uses of one entry. The inner block destroys the
        // copies, which must bring the count back to 1.
        QVector<FontRef> copies(10, first);
        EXPECT_EQ(table.EntryCount(), 1);
        EXPECT_EQ(table.UseCount(first.key), 11);
        for (const FontRef& copy : copies)
            EXPECT_EQ(copy.key, first.key);
    }
    EXPECT_EQ(table.UseCount(first.key), 1);

    // Only red, green and blue of the colour take part in equality.
    TLogFont a = fontTableFace(L"DejaVu Sans");
    TLogFont b = a;
    a.color = 0x00123456;
    b.color = 0xFF123456;
    EXPECT_EQ(a, b);
    // The two colours differ only in the top byte, so the second Add finds the first entry and
    // returns its key.
    EXPECT_EQ(table.Add(a), table.Add(b));
}

TEST(FontTableTest, KeysAreNeverReusedAndRemovedEntriesCloseTheGap)
{
    FontTable table;
    QVector<quint16> keys;
    for (int i = 0; i < 5; ++i)
        keys << table.Add(fontTableFace(L"DejaVu Sans", 10000 + i));
    EXPECT_EQ(keys, QVector<quint16>({0, 1, 2, 3, 4}));
    // Each descriptor was added once, so a single release removes the entry.
    table.Release(3);
    EXPECT_EQ(table.EntryCount(), 4);
    // Entry takes a slot position, not a key: slot 3 now holds key 4.
    EXPECT_EQ(table.Entry(3).key, 4);   // later entries moved to the front, in order
    // The next key is 5 although 3 is free, so an outdated key cannot come to mean another font.
    EXPECT_EQ(table.Add(fontTableFace(L"DejaVu Serif")), 5);
    // An unknown key resolves to the first slot.
    EXPECT_EQ(table.Get(3).height, 10000);
}

TEST(FontTableTest, TheHundredAndFirstDescriptorAddsAHundredSlots)
{
    FontTable table;
    EXPECT_EQ(table.SlotCount(), 100);
    for (int i = 0; i < 100; ++i)
        table.Add(fontTableFace(L"DejaVu Sans", 1000 + i));
    EXPECT_EQ(table.SlotCount(), 100);
    // The height 5000 lies outside 1000 to 1099, so this is a new descriptor and not one more use
    // of an old one.
    table.Add(fontTableFace(L"DejaVu Sans", 5000));
    EXPECT_EQ(table.SlotCount(), 200);
    // Growing must carry over the existing entries: slot i still holds key i.
    for (int i = 0; i < 101; ++i)
        EXPECT_EQ(table.Entry(i).key, i);
}

TEST(FontTableTest, HandlesReleaseOnAssignmentSetAndDestruction)
{
    FontTable table;
    FontRef a(0, &table);
    FontRef b(0, &table);
    // Both handles started on the same entry; setting b gives it a key of its own and leaves a
    // where it was.
    b.Set(fontTableFace(L"DejaVu Serif", 9000));
    ASSERT_NE(a.key, b.key);
    EXPECT_EQ(table.EntryCount(), 2);
    const quint16 old = b.key;
    b = a;   // the last use of the serif entry goes
    EXPECT_EQ(table.EntryCount(), 1);
    EXPECT_EQ(table.UseCount(old), 0);
    EXPECT_EQ(table.UseCount(a.key), 2);
    b.Set(a.LogFont());   // equal: nothing changes
    EXPECT_EQ(table.UseCount(a.key), 2);

    // ToScoreFonts lists each font and colour once with its uses.
    FontRef c(0, &table);
    c.Set(fontTableFace(L"DejaVu Serif", 9000));
    // Here a and b share the first entry and c alone uses the second, hence the counts 2 and 1.
    const QList<ScoreFont> fonts = table.ToScoreFonts();
    ASSERT_EQ(fonts.size(), 2);
    EXPECT_EQ(fonts.at(0).count(), 2);
    EXPECT_EQ(fonts.at(1).count(), 1);
    EXPECT_EQ(a.ToScoreFont().count(), 2);
}

TEST(FontTableTest, QtFontConversions)
{
    TLogFont d = fontTableFace(L"DejaVu Sans");
    // The pixel size is in hundredths of a millimetre: 12 points are 12 * 2540 / 72 = 423.3, taken
    // as 423.
    EXPECT_EQ(d.ToQFont(true).pixelSize(), 423);
    // A height of zero is raised to 1, because Qt refuses font sizes of zero or less.
    d.height = 0;
    EXPECT_EQ(d.ToQFont(true).pixelSize(), 1);
    EXPECT_DOUBLE_EQ(d.ToQFont(false).pointSizeF(), 1.0);

    d.weight = 699;
    EXPECT_EQ(d.ToQFont(false).weight(), int(QFont::Normal));
    d.weight = 700;
    EXPECT_EQ(d.ToQFont(false).weight(), int(QFont::Bold));

    d.pitchAndFamily = 0x31;
    EXPECT_TRUE(d.ToQFont(false).fixedPitch());
    EXPECT_EQ(d.ToQFont(false).styleHint(), QFont::TypeWriter);
    d.pitchAndFamily = 0x02;
    EXPECT_EQ(d.ToQFont(false).styleHint(), QFont::AnyStyle);

    QFont demi(QStringLiteral("DejaVu Sans"));
    // Demi bold has no step of its own in the descriptor and comes back as 700, so a weight may
    // change on the way through QFont.
    demi.setWeight(63);
    demi.setPointSizeF(10.5);
    d.SetFromQFont(demi);
    EXPECT_EQ(d.weight, 700);
    EXPECT_EQ(d.height, 10500);
    EXPECT_EQ(d.charSet, 1);
    QFont pixels(QStringLiteral("DejaVu Sans"));
    pixels.setPixelSize(423);
    d.SetFromQFont(pixels);
    // The way back from whole pixels is not exact: 423 * 72 / 2540 = 11.9906 points, stored as
    // 11991 instead of 12000.
    EXPECT_EQ(d.height, 11991);

    // The library's own music fonts are symbol fonts.
    d.SetFromQFont(QFont(QStringLiteral("zovadav3")));
    EXPECT_EQ(d.charSet, 2);
    EXPECT_EQ(d.pitchAndFamily, 2);
}

TEST(FontTableTest, ScoreFontRoundTripKeepsTheDescriptor)
{
    FontTable table;
    FontRef ref(0, &table);
    TLogFont d = fontTableFace(L"DejaVu Sans", 11000);
    d.charSet = 0;
    d.width = 5;
    d.color = 0x000000FF;
    ref.Set(d);
    const quint16 key = ref.key;
    // The key stays only if the descriptor that returns equals the old one, so character set and
    // width must survive too; a bare QFont would give charSet 1 for a text font.
    ref.SetScoreFont(ref.ToScoreFont());
    EXPECT_EQ(ref.key, key);
    EXPECT_EQ(ref.LogFont(), d);

    // An invalid value changes nothing; a new colour does.
    ref.SetScoreFont(ScoreFont());
    EXPECT_EQ(ref.LogFont(), d);
    ScoreFont green = ref.ToScoreFont();
    green.setColor(QColor(0, 255, 0));
    ref.SetScoreFont(green);
    EXPECT_EQ(ref.LogFont().color, 0x0000FF00u);
}

TEST(FontTableTest, DefaultDescriptorsAndCodePages)
{
    ScoreStyleData style;
    style.FontName = QStringLiteral("zovadav3");
    TLogFont music(TLogFont::MusicFont, &style);
    EXPECT_EQ(music.face, L"zovadav3");
    EXPECT_EQ(music.charSet, 2);
    EXPECT_EQ(music.pitchAndFamily, 2);
    // The font name stays the same; the flag alone turns the symbol character set into an ordinary
    // one.
    style.SMuFL = true;
    TLogFont smufl(TLogFont::MusicFont, &style);
    EXPECT_EQ(smufl.charSet, 0);
    EXPECT_EQ(smufl.pitchAndFamily, 18);

    // Without a style and a library instance: the library's own music font,
    // which Qt resolves to the registered Bravura, never an empty family.
    ASSERT_EQ(ZoreduvImpl::instance(), nullptr);
    TLogFont own(TLogFont::MusicFont);
    EXPECT_EQ(own.face, L"zovadav3");
    EXPECT_EQ(own.charSet, 2);
    EXPECT_EQ(own.pitchAndFamily, 2);
    EXPECT_EQ(QFontInfo(own.ToQFont(true)).family(), QStringLiteral("Bravura"));

    // Long faces are cut in faceName only.
    TLogFont longFace;
    longFace.SetFaceName(std::wstring(40, L'x'));
    // The narrow copy holds at most 31 characters and its terminating null, while face keeps all
    // 40.
    EXPECT_EQ(std::string(longFace.faceName).size(), 31u);
    EXPECT_EQ(longFace.face.size(), 40u);

    // A set without a code page of its own yields the given fallback: 134 with 7 gives 7, while
    // 204 gives 1251 although the fallback is 0.
    const struct {
        int charSet;
        int fallback;
        int codePage;
    } cases[] = {{0, 65001, 1252}, {2, 65001, 42}, {77, 0, 2}, {129, 949, 949}, {1, 65001, 65001},
                 {204, 0, 1251}, {255, 0, 1}, {134, 7, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(codePageFromCharset(c.charSet, c.fallback), c.codePage) << c.charSet;
}

TEST(FontTableTest, HandlesWithoutATableUseTheLibrarysTable)
{
    Zoreduv library;
    // The cache may already hold fonts of the library, so the test compares with this size and not
    // with zero.
    const int before = ScoreFont::fontCache().size();
    {
        FontRef a;
        TLogFont d = fontTableFace(L"DejaVu Sans Mono", 9000);
        FontRef b;
        b.Set(d);
        FontRef c(b);
        const QList<ScoreFont> fonts = ScoreFont::fontCache();
        EXPECT_GE(fonts.size(), before + 1);
        EXPECT_LE(fonts.size(), before + 2);   // the text font may have been in use already
        // The last entry belongs to b and its copy c; a has the text font.
        EXPECT_EQ(fonts.last().count(), 2);
        EXPECT_EQ(fonts.last().font.family(), QStringLiteral("DejaVu Sans Mono"));
        // The text font of kind 0 comes from the library's general properties.
        EXPECT_EQ(a.LogFont().face, library.propsGeneral().font.toStdWString());
        EXPECT_EQ(a.LogFont().height, library.propsGeneral().fontSize * 1000);
    }
    // The inner block has destroyed the three handles, so their entries must be gone again while
    // the library still lives.
    EXPECT_EQ(ScoreFont::fontCache().size(), before);
}

TEST(ScorePropsScoreGeneralTest, DefaultsAndCopiesShareNothingVisible)
{
    ScorePropsScoreGeneral props;
    EXPECT_EQ(props.styleIndex, -1);
    EXPECT_EQ(props.instrumentNameAlign, 1);
    EXPECT_EQ(props.melismDist, ScorePropsScoreGeneral::_DEF_MELISM_DIST);
    EXPECT_FALSE(props.font.isValid());
    EXPECT_TRUE(props.modernBreve);

    props.font = ScoreFont(QFont(QStringLiteral("DejaVu Sans")), Qt::blue, 3);
    ScorePropsScoreGeneral copy(props);
    ScorePropsScoreGeneral other;
    other.font = ScoreFont(QFont(QStringLiteral("DejaVu Serif")), Qt::red, 1);
    // Assigning over the copy must leave props untouched, which would fail if the two shared their
    // font data.
    copy = other;
    EXPECT_EQ(props.font.font.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(props.font.color(), QColor(Qt::blue));
    EXPECT_EQ(copy.font.color(), QColor(Qt::red));
    ScorePropsScoreGeneral moved(std::move(copy));
    EXPECT_EQ(moved.font.font.family(), QStringLiteral("DejaVu Serif"));
}
