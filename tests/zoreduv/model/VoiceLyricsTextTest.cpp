// The verse text of a voice and its inverse, the escaping, the syllable edit
// text and the caret rectangle of a syllable.
#include "ScoreText.h"

#include "layout/TLogFont.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

LyricSyllable lyricsTextSyllable(const QString& text, const QString& number = QString(), bool left = false,
                                 bool noExtent = false, bool hyphen = false, bool extender = false,
                                 bool melisms = false)
{
    LyricSyllable s;
    s.text = text;
    s.verseNumber = number;
    s.leftAligned = left;
    s.noExtentControl = noExtent;
    s.hyphen = hyphen;
    s.extender = extender;
    s.melisms = melisms;
    return s;
}

// Every record the verse text can carry: each text and verse number with every marker combination
// (noExtentControl only with leftAligned, where it means something).
QVector<LyricSyllable> lyricsTextAllRecords(const QStringList& texts, const QStringList& numbers)
{
    QVector<LyricSyllable> out;
    for (const QString& text : texts) {
        for (const QString& number : numbers) {
            for (int bits = 0; bits < 32; ++bits) {
                const bool left = bits & 1;
                const bool noExtent = bits & 2;
                if (noExtent && !left)
                    continue;
                const LyricSyllable s =
                    lyricsTextSyllable(text, number, left, noExtent, bits & 4, bits & 8, bits & 16);
                if (!s.IsEmpty())
                    out.append(s);
            }
        }
    }
    return out;
}

NChord* lyricsTextChord(VozOvudo* voice, int i)
{
    return static_cast<NChord*>(voice->objects.at(i));
}

class VoiceLyricsTextTest : public ::testing::Test
{
protected:
    // A voice of a one-stave system that belongs to the score, so that selections can name it.
    VozOvudo* make(const QString& text)
    {
        System* sys = scoretext::system(text, &score);
        sys->score = &score;
        score.systems.append(sys);
        scoretext::staveLayouts(&score, 1);
        return sys->staves.at(0)->voices.at(0);
    }

    static QString textOf(const VozOvudo& voice, int verse = -1)
    {
        QString out;
        voice.LyricsText(out, TSelection(), nullptr, nullptr, verse);
        return out;
    }

    Score score;
};

} // namespace

TEST(LyricsTextEscapingTest, EscapesMarkersAndBackslashesAndUnescapesPairs)
{
    struct Row {
        const char* plain;
        const char* escaped;
    };
    const Row rows[] = {
        {"la", "la"},
        {"a-b", "a\\-b"},
        {"/<>-_#=", "\\/\\<\\>\\-\\_\\#\\="},
        {"a\\b", "a\\\\b"},
        {"", ""},
        {"\xc3\xa4\xc3\xb6", "\xc3\xa4\xc3\xb6"},
    };
    for (const Row& row : rows) {
        const QString plain = QString::fromUtf8(row.plain);
        EXPECT_EQ(escapeLyricsText(plain), QString::fromUtf8(row.escaped)) << row.plain;
        EXPECT_EQ(unescapeLyricsText(QString::fromUtf8(row.escaped)), plain) << row.plain;
    }
    // Every backslash keeps the next character; two in a row give one; a last one goes.
    EXPECT_EQ(unescapeLyricsText(QStringLiteral("\\a\\\\\\")), QStringLiteral("a\\"));
}

TEST_F(VoiceLyricsTextTest, VerseTextRoundTripsEveryMarkerCombination)
{
    const QVector<LyricSyllable> records = lyricsTextAllRecords(
        {QStringLiteral("la"), QStringLiteral("a-b"), QStringLiteral("x>"), QStringLiteral("<x"),
         QStringLiteral("#1"), QStringLiteral("a/b"), QStringLiteral("x="), QStringLiteral("x_"),
         QStringLiteral("a\\b"), QStringLiteral("tail\\"), QString(), QString::fromUtf8("\xc3\xa4")},
        {QString(), QStringLiteral("2."), QStringLiteral("1#")});
    VozOvudo* voice = make(QStringLiteral("treble c4 d e"));
    for (const LyricSyllable& s : records) {
        lyricsTextChord(voice, 2)->SetVerse(0, s);
        const QString text = textOf(*voice);
        voice->SyllablesFromText(text, 0, 0, nullptr, nullptr, false, -1);
        LyricSyllable back;
        ASSERT_TRUE(lyricsTextChord(voice, 2)->GetVerse(0, back)) << text.toStdString();
        EXPECT_EQ(back, s) << text.toStdString();
        EXPECT_EQ(lyricsTextChord(voice, 1)->NVerses(), 0);
        EXPECT_EQ(lyricsTextChord(voice, 3)->NVerses(), 0);
    }
}

TEST_F(VoiceLyricsTextTest, FieldsOfTheVerseText)
{
    VozOvudo* voice = make(QStringLiteral("treble c4 d e"));
    lyricsTextChord(voice, 2)->SetVerse(0, lyricsTextSyllable(QStringLiteral("la")));
    EXPECT_EQ(textOf(*voice), QStringLiteral("/la//"));
    lyricsTextChord(voice, 2)->SetVerse(0, lyricsTextSyllable(QStringLiteral("a-b"), QStringLiteral("1."), true,
                                                              true, true, true, true));
    EXPECT_EQ(textOf(*voice), QStringLiteral("/1.#<a\\-b-_=>//"));

    struct Row {
        const char* field;
        LyricSyllable record;
    };
    const Row rows[] = {
        // A hyphen between letters is text; an escaped ">" is no marker.
        {"a\\-b", lyricsTextSyllable(QStringLiteral("a-b"))},
        {"x\\>", lyricsTextSyllable(QStringLiteral("x>"))},
        // "<" and ">" around a field: left aligned without extent control; ">" alone sets nothing.
        {"<x>", lyricsTextSyllable(QStringLiteral("x"), QString(), true, true)},
        {"x>", lyricsTextSyllable(QStringLiteral("x"))},
        {"<x", lyricsTextSyllable(QStringLiteral("x"), QString(), true)},
        // An escaped "#" is text; the verse number ends at the first "#" that is not escaped.
        {"\\#x", lyricsTextSyllable(QStringLiteral("#x"))},
        {"1\\#2#x", lyricsTextSyllable(QStringLiteral("x"), QStringLiteral("1#2"))},
        // Melisma with hyphen or extender in the writer's order.
        {"la-=", lyricsTextSyllable(QStringLiteral("la"), QString(), false, false, true, false, true)},
        {"la_=", lyricsTextSyllable(QStringLiteral("la"), QString(), false, false, false, true, true)},
    };
    for (const Row& row : rows) {
        voice->SyllablesFromText(QString::fromUtf8(row.field) + QLatin1Char('/'), 0, 0, nullptr, nullptr, false, 0);
        LyricSyllable back;
        ASSERT_TRUE(lyricsTextChord(voice, 1)->GetVerse(0, back)) << row.field;
        EXPECT_EQ(back, row.record) << row.field;
    }
}

TEST_F(VoiceLyricsTextTest, SeparatorsEmptyFieldsAndConsumedCounts)
{
    VozOvudo* voice = make(QStringLiteral("treble c4 r4 d e"));
    QList<int> consumed;
    // Two separators in a row leave the chord between them without a syllable; a last "/" adds none.
    EXPECT_TRUE(voice->SyllablesFromText(QStringLiteral("a//bb/"), 0, 0, nullptr, &consumed, false, 0));
    LyricSyllable s;
    ASSERT_TRUE(lyricsTextChord(voice, 1)->GetVerse(0, s));
    EXPECT_EQ(s.text, QStringLiteral("a"));
    EXPECT_FALSE(lyricsTextChord(voice, 3)->GetVerse(0, s));   // the rest at 2 takes none
    ASSERT_TRUE(lyricsTextChord(voice, 4)->GetVerse(0, s));
    EXPECT_EQ(s.text, QStringLiteral("bb"));
    EXPECT_EQ(consumed, QList<int>({2 + 1 + 3}));

    // Syllables beyond the last chord are dropped: the counts tell how much was taken.
    consumed.clear();
    voice->SyllablesFromText(QStringLiteral("a/b/c/d/e"), 0, 0, nullptr, &consumed, false, 0);
    EXPECT_EQ(consumed, QList<int>({6}));
    EXPECT_EQ(textOf(*voice), QStringLiteral("a/b/c/"));

    // A text without separators is one syllable; an empty text clears the verse.
    voice->SyllablesFromText(QStringLiteral("solo"), 0, 0, nullptr, nullptr, false, 0);
    EXPECT_EQ(textOf(*voice), QStringLiteral("solo///"));
    voice->SyllablesFromText(QString(), 0, 0, nullptr, nullptr, false, 0);
    EXPECT_EQ(voice->NVerses(), 0);
    EXPECT_EQ(textOf(*voice), QString());
}

TEST_F(VoiceLyricsTextTest, VerseCountsAndLines)
{
    VozOvudo* voice = make(QStringLiteral("treble c4 d e"));
    lyricsTextChord(voice, 1)->SetVerse(0, lyricsTextSyllable(QStringLiteral("a")));
    lyricsTextChord(voice, 3)->SetVerse(5, lyricsTextSyllable(QStringLiteral("f")));
    EXPECT_EQ(voice->NVerses(), 6);
    EXPECT_EQ(textOf(*voice), QStringLiteral("a///\n///\n///\n///\n///\n//f/"));
    EXPECT_EQ(textOf(*voice, 5), QStringLiteral("//f/"));
    EXPECT_EQ(textOf(*voice, 7), QStringLiteral("///"));

    // Twelve lines fill verses 0 to 8 only.
    QStringList lines;
    for (int k = 0; k < 12; ++k)
        lines << QStringLiteral("v%1/").arg(k);
    QList<int> consumed;
    voice->SyllablesFromText(lines.join(QLatin1Char('\n')), 0, 0, nullptr, &consumed, false, -1);
    EXPECT_EQ(voice->NVerses(), 9);
    EXPECT_EQ(consumed.size(), 9);
    LyricSyllable s;
    ASSERT_TRUE(lyricsTextChord(voice, 1)->GetVerse(8, s));
    EXPECT_EQ(s.text, QStringLiteral("v8"));
    // The old syllable of verse 5 on the third chord is gone: its line gave that chord none.
    EXPECT_FALSE(lyricsTextChord(voice, 3)->GetVerse(5, s));

    // Given one verse, every line goes to it: the first line wins; the other verses stay.
    voice->SyllablesFromText(QStringLiteral("first/\nsecond/"), 0, 0, nullptr, nullptr, false, 2);
    ASSERT_TRUE(lyricsTextChord(voice, 1)->GetVerse(2, s));
    EXPECT_EQ(s.text, QStringLiteral("first"));
    EXPECT_EQ(voice->NVerses(), 9);
}

TEST_F(VoiceLyricsTextTest, DryRunMovesOnlyTheSelection)
{
    VozOvudo* voice = make(QStringLiteral("treble c4 d e"));
    voice->SyllablesFromText(QStringLiteral("a/bb/c/\nx/y/z/"), 0, 0, nullptr, nullptr, false, -1);
    const QString before = textOf(*voice);

    TSelection sel;
    sel.cursor = TPos(5, 5, 5, 0, 0, 0, 0);
    QList<int> consumed;
    // The caret inside "y" on the second line (offset 7 + 2).
    EXPECT_TRUE(voice->SyllablesFromText(QStringLiteral("a/bb/c/\nx/y/z/"), 0, 10, &sel, &consumed, true, -1));
    EXPECT_EQ(textOf(*voice), before);
    EXPECT_EQ(consumed, QList<int>({7, 6}));
    EXPECT_EQ(sel.cursor.object, 2);
    EXPECT_EQ(sel.anchor, sel.cursor);
    EXPECT_EQ(sel.verse, 1);
    EXPECT_EQ(sel.textPos, 0);
    EXPECT_EQ(sel.cursor.system, 5);   // all verses: only the object index moves

    // For one verse the selection is moved into this voice; the separator belongs to the syllable before it.
    voice->SyllablesFromText(QStringLiteral("a/bb/c/"), 0, 4, &sel, nullptr, true, 3);
    EXPECT_EQ(sel.cursor.object, 2);
    EXPECT_EQ(sel.cursor.system, 0);
    EXPECT_EQ(sel.cursor.stave, 0);
    EXPECT_EQ(sel.cursor.voice, 0);
    EXPECT_EQ(sel.verse, 3);
    EXPECT_EQ(textOf(*voice), before);
}

TEST_F(VoiceLyricsTextTest, CaretOffsetsOfTheCursorChord)
{
    VozOvudo* voice = make(QStringLiteral("treble c4 d e"));
    voice->SyllablesFromText(QStringLiteral("a/bb/c/\nx//z/"), 0, 0, nullptr, nullptr, false, -1);
    struct Case {
        int object;
        int verse;      // the selection's verse
        int written;    // the verse written, -1 all
        int start;
        int end;
    };
    const Case cases[] = {
        {2, 0, -1, 2, 4},    // "bb" in "a/bb/c/"
        {2, 1, -1, 10, 10},  // the empty field of the second line
        {3, 1, 0, -1, -1},   // the cursor's verse is not written: at the end
        {0, 0, -1, -1, -1},  // the clef is no chord: the end of the text
        {3, 1, 1, 3, 4},     // one verse: "z" in "x//z/"
    };
    for (const Case& c : cases) {
        TSelection sel;
        sel.cursor = sel.anchor = TPos(0, 0, 0, c.object, 0, 0, 0);
        sel.verse = c.verse;
        QString out;
        int start = -2;
        int end = -2;
        voice->LyricsText(out, sel, &start, &end, c.written);
        const int expectedStart = c.start < 0 ? out.size() : c.start;
        const int expectedEnd = c.end < 0 ? out.size() : c.end;
        EXPECT_EQ(start, expectedStart) << c.object << " " << c.verse << " " << c.written;
        EXPECT_EQ(end, expectedEnd) << c.object << " " << c.verse << " " << c.written;
    }
    // A selection in another voice: no caret in the text of a single verse.
    TSelection elsewhere;
    elsewhere.cursor = elsewhere.anchor = TPos(0, 0, 1, 2, 0, 0, 0);
    elsewhere.verse = 0;
    QString out;
    int start = -2;
    int end = -2;
    voice->LyricsText(out, elsewhere, &start, &end, 0);
    EXPECT_EQ(start, -1);
    EXPECT_EQ(end, -1);
}

TEST_F(VoiceLyricsTextTest, SymbolFontTextsPassTheSymbolRange)
{
    VozOvudo* voice = make(QStringLiteral("treble c4"));
    TLogFont symbol = voice->fonts.at(0).LogFont();
    symbol.charSet = 2;   // symbol character set: code page 42
    voice->fonts[0].Set(symbol);
    ASSERT_EQ(voice->fonts.at(0).CodePage(65001), 42);
    voice->SyllablesFromText(QStringLiteral("ab/"), 0, 0, nullptr, nullptr, false, 0);
    LyricSyllable s;
    ASSERT_TRUE(lyricsTextChord(voice, 1)->GetVerse(0, s));
    const QChar symbolChars[] = {QChar(0xF061), QChar(0xF062)};
    EXPECT_EQ(s.text, QString(symbolChars, 2));
    EXPECT_EQ(textOf(*voice), QStringLiteral("ab/"));
}

TEST(LyricsEditTextTest, RoundTripsEveryMarkerCombination)
{
    const QVector<LyricSyllable> records = lyricsTextAllRecords(
        {QStringLiteral("la"), QStringLiteral("x-"), QStringLiteral("x>"), QStringLiteral("<x"),
         QStringLiteral("#1"), QStringLiteral("x="), QStringLiteral("x_"), QStringLiteral("a\\b"),
         QStringLiteral("tail\\"), QString()},
        {QString(), QStringLiteral("2.")});
    for (const LyricSyllable& s : records) {
        int prefix = -1;
        int suffix = -1;
        const QString edit = s.ToEditText(&prefix, &suffix);
        LyricSyllable back = lyricsTextSyllable(QStringLiteral("junk"), QStringLiteral("9"), true, true, true, true, true);
        back.FromEditText(edit);
        LyricSyllable expected = s;
        if (expected.extender)
            expected.hyphen = false;   // the edit text holds one of the two
        EXPECT_EQ(back, expected) << edit.toStdString();
        EXPECT_EQ(edit.left(prefix).endsWith(QLatin1Char('<')), s.leftAligned) << edit.toStdString();
        EXPECT_EQ(suffix, int(s.extender || s.hyphen) + int(s.noExtentControl)) << edit.toStdString();
    }
    // A last "=" of the text is escaped, so that it is no melisma marker.
    EXPECT_EQ(lyricsTextSyllable(QStringLiteral("x=")).ToEditText(nullptr, nullptr), QStringLiteral("x\\="));
}

TEST_F(VoiceLyricsTextTest, CaretRectangleMovesRightWithTheCharacters)
{
    VozOvudo* voice = make(QStringLiteral("treble c4 d"));
    NChord* chord = lyricsTextChord(voice, 1);
    chord->x = 2000;
    chord->SetVerse(1, lyricsTextSyllable(QStringLiteral("Hallo")));
    const QRect r0 = chord->LyricRect(1, 0);
    const QRect r2 = chord->LyricRect(1, 2);
    const QRect r5 = chord->LyricRect(1, 5);
    const QRect r9 = chord->LyricRect(1, 9);
    EXPECT_GT(r0.height(), 0);
    EXPECT_EQ(r0.width(), qRound(r0.height() / 20.0));
    EXPECT_LT(r0.x(), r2.x());
    EXPECT_LT(r2.x(), r5.x());
    EXPECT_EQ(r5.x(), r9.x());   // no further than the text's end
    EXPECT_EQ(r0.y(), r5.y());
    // Centred under the head: the text's middle is at the head's middle.
    EXPECT_EQ(r0.x(), 2000 + chord->HeadWidth() / 2 - (r5.x() - r0.x()) / 2);
    // Left aligned it starts at the chord.
    chord->SetVerse(1, lyricsTextSyllable(QStringLiteral("Hallo"), QString(), true));
    EXPECT_EQ(chord->LyricRect(1, 0).x(), 2000);
    // Each verse lies lower than the one before.
    EXPECT_GT(chord->LyricRect(2, 0).y(), chord->LyricRect(1, 0).y());
}
