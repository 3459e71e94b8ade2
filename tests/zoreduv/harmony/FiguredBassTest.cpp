/*
 * Follows a figured bass through its three uses: its figures become chord tones over a bass note,
 * those become a harmony record, and the figures are laid out as a column of text. The key
 * signature and the bass step affect the tones, while two flags turn the figures into a sign that
 * sounds nothing. The expected chords are spelled from the bass upwards, so a wrong accidental
 * fails even where the pitch would be the same.
 */
#include "HarmonyTestSupport.h"

#include "base/Key.h"
#include "fontcache/FontMetrCache.h"
#include "harmony/HarmonyData.h"
#include "harmony/InterpretationFiguredBass.h"

#include <gtest/gtest.h>

#include <memory>

using namespace VezEdaviv;
using harmonytest::at;
using harmonytest::spell;

TEST(FiguredBass, FiguresAreReadAsIntervalsOverTheBass)
{
    // Figures may come in any order; the tones are sorted by interval. An implied third takes the
    // key's accidental, so two flats give C Eb G, and "N" cancels it. In the row with five figures
    // the bass takes the first of five places, 3, 7, 9 and 11 take the others, and 13 drops out
    // although it is listed first.
    const struct
    {
        const char* name;
        QStringList figures;
        int fifths;
        int bassStep;
        const char* chord;
    } cases[] = {
        {"no figures: a triad", {}, 0, 0, "C E G"},
        {"6 over 4", {"4", "6"}, 0, 0, "C F A"},
        {"7", {"7"}, 0, 0, "C E G B"},
        {"2 becomes 2, 4, 6", {"2"}, 0, 0, "C D F A"},
        {"4 over 3 gets a 6", {"3", "4"}, 0, 0, "C E F A"},
        {"flat over 4 gets a 6", {"b", "4"}, 0, 0, "C Eb F A"},
        {"a flat alone lowers the third", {"b"}, 0, 0, "C Eb G"},
        {"a sharp alone raises the third", {"#"}, 0, 0, "C E# G"},
        {"6# in G major", {"6#"}, 1, 0, "C E A#"},
        {"6+ in G major", {"6+"}, 1, 0, "C E A#"},
        {"5 with two flats", {"5"}, -2, 0, "C Eb G"},
        {"natural third with two flats", {"N"}, -2, 0, "C E G"},
        {"6", {"6"}, 0, 0, "C E A"},
        {"6 5", {"6", "5"}, 0, 0, "C E G A"},
        {"9", {"9"}, 0, 0, "C E G D"},
        {"0: the bass alone", {"0"}, 0, 0, "C"},
        {"1 is skipped", {"1"}, 0, 0, "C E G"},
        {"at most five intervals", {"13", "11", "9", "7", "3"}, 0, 0, "C E B D F"},
        {"7 over G", {"7"}, 0, 5, "G B D F"},
        {"6x over D", {"6x"}, 0, 2, "D F B##"},
        {"6bb over E in E flat", {"6bb"}, -3, 3, "E G Cbb"},
    };
    for (const auto& c : cases) {
        InterpretationFiguredBass f;
        f.numerals = c.figures;
        f.bassStep = c.bassStep;
        ChordTones tones;
        f.figuresToTones(c.fifths, &tones);
        EXPECT_EQ(spell(tones), QString::fromLatin1(c.chord)) << c.name;
    }

    InterpretationFiguredBass dash;
    dash.isChord = false;
    dash.numerals = QStringList{QStringLiteral("6")};
    ChordTones none;
    dash.figuresToTones(0, &none);
    EXPECT_TRUE(none.isEmpty());
    // Without figures a chord would get the implied triad, so the empty result here comes from the
    // flag alone.
    InterpretationFiguredBass anticipation;
    anticipation.isAnticipation = true;
    anticipation.figuresToTones(0, &none);
    EXPECT_TRUE(none.isEmpty());
}

TEST(FiguredBass, ToHarmonyStandsOnTheBass)
{
    InterpretationFiguredBass sixFour;
    sixFour.numerals = QStringList{QStringLiteral("4"), QStringLiteral("6")};
    HarmonyData record;
    sixFour.toHarmony(&record, Key());
    // The figures count from the bass, so the record counts from it too: C
    // with a fourth and a sixth.
    EXPECT_EQ(record.base, 0);
    EXPECT_EQ(record.bassDegree, 1);
    EXPECT_EQ(record.bassAlteration, 0);
    // Pairs of interval and alteration; the bass itself is the pair 1, 0.
    EXPECT_EQ(record.tones, (QVector<QPair<int, int>>{{1, 0}, {4, 0}, {6, 0}}));

    // The bass note is neither stored nor copied.
    sixFour.bassStep = 5;
    std::unique_ptr<HarmonyInterpretation> copy(sixFour.Clone());
    auto* f = static_cast<InterpretationFiguredBass*>(copy.get());
    // Whoever works with a clone has to set its bass step again before asking for tones.
    EXPECT_EQ(f->bassStep, 0);
    EXPECT_EQ(f->numerals, sixFour.numerals);
    EXPECT_FALSE(f->isShortened());
}

TEST(FiguredBass, FiguresStandInAColumnWithMusicAccidentals)
{
    const QFont font = harmonytest::symbolFont();
    const QString flat(QChar(0x266D));
    const QString sharp(QChar(0x266F));
    const QString natural(QChar(0x266E));
    // Both double accidentals lie above U+FFFF and do not fit into one QChar, hence the conversion
    // from UCS-4.
    const QString doubleFlat = QString::fromUcs4(U"\U0001D12B");
    const QString doubleSharp = QString::fromUcs4(U"\U0001D12A");
    // The first figure stands at y 320 and each further one 320 less, so four figures end at -640.
    // One unknown figure replaces the whole column by "!", even beside a valid 6. The flags
    // replace it by "-" or "/", whatever figures are set.
    const struct
    {
        QStringList figures;
        bool isChord, isAnticipation;
        QStringList pieces;
    } cases[] = {
        {{"4", "6"}, true, false, {at("4", 0, 320), at("6", 0, 0)}},
        {{"6#"}, true, false, {at("6" + sharp, 0, 320)}},
        {{"5bb", "3N", "x", "b"}, true, false,
         {at("5" + doubleFlat, 0, 320), at("3" + natural, 0, 0), at(doubleSharp, 0, -320), at(flat, 0, -640)}},
        {{"4+"}, true, false, {at("4+", 0, 320)}},
        {{"!", "6"}, true, false, {at("!", 0, 0)}},
        {{}, true, false, {}},
        {{"6"}, false, false, {at("-", 0, 0)}},
        {{"6"}, true, true, {at("/", 0, 0)}},
    };
    for (const auto& c : cases) {
        InterpretationFiguredBass f;
        f.numerals = c.figures;
        f.isChord = c.isChord;
        f.isAnticipation = c.isAnticipation;
        std::unique_ptr<MusicMultiString> text(f.createText(font));
        EXPECT_EQ(harmonytest::pieces(*text), c.pieces) << c.figures.join(QLatin1Char(' ')).toStdString();
    }

    // Sharps and flats are glyph runs of the music font; the natural and the
    // double accidentals are ordinary text.
    InterpretationFiguredBass f;
    f.numerals = QStringList{QStringLiteral("6#"), QStringLiteral("3N"), QStringLiteral("5bb")};
    std::unique_ptr<MusicMultiString> text(f.createText(font));
    // Stops the test here if a piece is lacking, since the lines below index into the list.
    ASSERT_EQ(text->pieceCount(), 3);
    // -1 marks a run of ordinary text; any other value is the glyph's index in the music font.
    EXPECT_EQ(text->piece(0)->glyphIndex(), (QVector<int>{-1, 1}));
    EXPECT_EQ(text->piece(0)->runs().at(1), QString(QChar(0xF053)));
    EXPECT_EQ(text->piece(1)->glyphIndex(), (QVector<int>{-1}));
    EXPECT_EQ(text->piece(2)->glyphIndex(), (QVector<int>{-1}));
    // The digit is measured through the text-extent cache.
    const QRectF digit = FontMetrCache::instance().boundingRect(QStringLiteral("6"), font);
    // The digit is shifted by its own left bearing, so the ink of the piece starts exactly at x 0.
    EXPECT_DOUBLE_EQ(text->piece(0)->runPos().at(0).x(), -digit.left());
    EXPECT_DOUBLE_EQ(text->piece(0)->bounds().left(), 0.0);
}
