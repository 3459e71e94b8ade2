/*
 * Checks lyric syllables in two places: as verse records stored on a chord, and as the single line
 * of edit text that ToEditText writes and FromEditText parses. The edit text carries the flags and
 * verse number as marker characters around the syllable, so literal markers at ambiguous positions
 * need a backslash. The round trip compares whole records, while the edge cases feed the reader
 * strings directly.
 */
#include "ScoreText.h"

#include "model/LyricSyllable.h"
#include "model/NChord.h"

#include <memory>

#include <gtest/gtest.h>

namespace {
LyricSyllable lyricTestSyllable(const char* text, const char* number = "", bool left = false, bool extender = false,
                       bool hyphen = false, bool noExtent = false, bool melisms = false)
{
    LyricSyllable s;
    s.text = QString::fromUtf8(text);
    s.verseNumber = QString::fromUtf8(number);
    s.leftAligned = left;
    s.extender = extender;
    s.hyphen = hyphen;
    s.noExtentControl = noExtent;
    s.melisms = melisms;
    return s;
}
} // namespace

TEST(LyricSyllableTest, VerseListLivesWhileAnyRecordDoes)
{
    std::unique_ptr<NChord> c(scoretext::chord("q:0"));
    EXPECT_EQ(c->NVerses(), 0);
    EXPECT_FALSE(c->hasLyrics());
    // NVerses is the highest used index plus one, so a lone record at index 3 gives 4, while the
    // list itself already has nine slots.
    c->SetVerse(3, lyricTestSyllable("la"));
    EXPECT_EQ(c->NVerses(), 4);
    EXPECT_TRUE(c->hasLyrics());
    ASSERT_NE(c->verses, nullptr);
    EXPECT_EQ(c->verses->size(), 9);
    // The preset text shows that a failed GetVerse leaves its output argument alone.
    LyricSyllable out = lyricTestSyllable("untouched");
    EXPECT_FALSE(c->GetVerse(0, out));
    EXPECT_EQ(out.text, QStringLiteral("untouched"));
    // An empty text with the extender set still counts as a record; only a wholly default syllable
    // clears a slot.
    c->SetVerse(8, lyricTestSyllable("", "", false, true));
    EXPECT_EQ(c->NVerses(), 9);
    c->SetVerse(8, LyricSyllable());
    EXPECT_EQ(c->NVerses(), 4);
    c->SetVerse(3, lyricTestSyllable("lo", "1."));
    ASSERT_TRUE(c->GetVerse(3, out));
    EXPECT_EQ(out, lyricTestSyllable("lo", "1."));
    c->SetVerse(0, LyricSyllable());   // nothing there: nothing changes
    EXPECT_EQ(c->NVerses(), 4);
    // Clearing the last record also drops the list, so verses must be checked for null before use.
    c->SetVerse(3, LyricSyllable());
    EXPECT_EQ(c->verses, nullptr);
    EXPECT_FALSE(c->GetVerse(3, out));
}

TEST(LyricSyllableTest, EditTextRoundTrips)
{
    // prefix and suffix are the marker lengths reported at each end: "2.#<Tag>" has "2.#<" in
    // front, giving 4, and ">" behind, giving 1.
    struct Row { LyricSyllable s; const char* edit; int prefix; int suffix; };
    const Row rows[] = {
        {lyricTestSyllable("la"), "la", 0, 0},
        {lyricTestSyllable("la", "", false, false, true), "la-", 0, 1},
        {lyricTestSyllable("la", "", false, true, true), "la_", 0, 1},
        {lyricTestSyllable("Tag", "2.", true, false, false, true), "2.#<Tag>", 4, 1},
        {lyricTestSyllable("a#b"), "a\\#b", 0, 0},
        {lyricTestSyllable("<x"), "\\<x", 0, 0},
        {lyricTestSyllable("x-"), "x\\-", 0, 0},
        {lyricTestSyllable("x>"), "x\\>", 0, 0},
        {lyricTestSyllable("x\\"), "x\\\\", 0, 0},
        {lyricTestSyllable("la", "", false, false, true, false, true), "la-=", 0, 1},
        {lyricTestSyllable("", "", false, true), "_", 0, 1},
    };
    for (const Row& row : rows) {
        int prefix = -1;
        int suffix = -1;
        EXPECT_EQ(row.s.ToEditText(&prefix, &suffix), QString::fromUtf8(row.edit));
        EXPECT_EQ(prefix, row.prefix) << row.edit;
        EXPECT_EQ(suffix, row.suffix) << row.edit;
        // Every field starts out set, so a flag the reader fails to reset shows up in the
        // comparison.
        LyricSyllable back = lyricTestSyllable("junk", "9", true, true, true, true, true);
        back.FromEditText(QString::fromUtf8(row.edit));
        LyricSyllable expected = row.s;
        if (expected.extender)
            expected.hyphen = false;   // the edit text holds one of the two
        EXPECT_EQ(back, expected) << row.edit;
    }
    EXPECT_EQ(lyricTestSyllable("x").ToEditText(nullptr, nullptr), QStringLiteral("x"));
}

TEST(LyricSyllableTest, EditTextReaderEdgeCases)
{
    LyricSyllable s;
    s.FromEditText(QStringLiteral("1\\\\#x"));   // two backslashes before "#": a verse number ending in one
    EXPECT_EQ(s.verseNumber, QStringLiteral("1\\"));
    EXPECT_EQ(s.text, QStringLiteral("x"));
    // A single backslash makes "#" literal, and the verse number left from the previous parse must
    // be cleared.
    s.FromEditText(QStringLiteral("\\#x"));
    EXPECT_TRUE(s.verseNumber.isEmpty());
    EXPECT_EQ(s.text, QStringLiteral("#x"));
    // The backslash pair collapses to one literal backslash, leaving ">" unescaped as a marker.
    s.FromEditText(QStringLiteral("ab\\\\>"));
    EXPECT_TRUE(s.noExtentControl);
    EXPECT_EQ(s.text, QStringLiteral("ab\\"));
    s.FromEditText(QStringLiteral("a\\q"));   // other backslashes stay
    EXPECT_EQ(s.text, QStringLiteral("a\\q"));
}
