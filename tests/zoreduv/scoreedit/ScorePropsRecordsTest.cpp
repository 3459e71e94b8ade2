/*
 * Pins down the starting values, limits and small helper functions of the score property records.
 * The tests build records directly, without a score or a dialog, and share no state, so their
 * order does not matter. Numbers that act as markers or limits are written out literally, so a
 * changed constant fails here instead of silently shifting its meaning. Copying, moving and
 * rounding are checked with small worked values.
 */
#include "basics/Rounding.h"
#include "scoreedit/ScorePropsHarmony.h"
#include "scoreedit/ScorePropsInfo.h"
#include "scoreedit/ScorePropsLyrics.h"
#include "scoreedit/ScorePropsScore.h"
#include "scoreedit/ScorePropsStave.h"
#include "scoreedit/ScorePropsSys.h"
#include "scoreedit/ScorePropsVoice.h"
#include "scoreedit/ScoreStructureParams.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>

// The system record starts with markers: -1 for choices, INT_MIN for numbers. addBarCount needs
// INT_MIN because it may be negative (its lower limit is -999), so -1 would be an ordinary value.
// The score record starts with real settings instead.
TEST(ScorePropsRecords, DefaultsAreTheLeaveUnchangedMarkers)
{
    const ScorePropsSys sys;
    EXPECT_EQ(sys.general.instrNotation, -1);
    EXPECT_EQ(sys.general.beamMode, -1);
    EXPECT_EQ(sys.general.tempo, INT_MIN);
    // Both indent records must start out alike; the pointers let one set of checks serve the two.
    for (const ScorePropsSysIndentP* p : {&sys.indent.normal, &sys.indent.single}) {
        EXPECT_EQ(p->justified, -1);
        EXPECT_EQ(p->pageBreak, -1);
        EXPECT_EQ(p->leftIndentOn, -1);
        EXPECT_EQ(p->isCoda, -1);
        EXPECT_EQ(p->leftIndent, INT_MIN);
        EXPECT_EQ(p->rightIndent, INT_MIN);
    }
    EXPECT_FALSE(sys.bracketColor.isValid());
    EXPECT_EQ(sys.barNum.reset, -1);
    EXPECT_EQ(sys.barNum.addBarCount, INT_MIN);

    const ScorePropsScore score;
    EXPECT_EQ(score.barNum.nBarCountInterval, 5);
    EXPECT_EQ(score.barNum.barCountLineWidth, 1);
    EXPECT_FALSE(score.barNum.fillColor.isValid());
    // These defaults lie inside the limits tested below: 75 in 50 to 100, 16 in 0 to 32, and 25 in
    // 1 to 100.
    EXPECT_EQ(score.metrics.nRel, 75);
    EXPECT_EQ(score.metrics.nAbs, 16);
    EXPECT_EQ(score.metrics.nJustifyMinPerc, 25);
    EXPECT_EQ(score.general.melismDist, 10);

    const ScorePropsStave stave;
    EXPECT_EQ(stave.general.distTop, 0);
    EXPECT_EQ(stave.general.distBottom, 0);
    const ScorePropsVoice voice;
    EXPECT_EQ(voice.stem.stemDir, -1);
    const ScorePropsHarmony harmony;
    EXPECT_TRUE(harmony.data.isNull());
    const VoiceRange range;
    EXPECT_TRUE(range.name.isEmpty());
    EXPECT_EQ(range.lowest, 0);
    EXPECT_EQ(range.highest, 0);
}

TEST(ScorePropsRecords, LimitConstantsOfTheInterface)
{
    struct Case { int value; int expected; };
    const Case cases[] = {
        {ScorePropsMetrics::_MIN_nRel, 50}, {ScorePropsMetrics::_MAX_nRel, 100},
        {ScorePropsMetrics::_MIN_nAbs, 0}, {ScorePropsMetrics::_MAX_nAbs, 32},
        {ScorePropsMetrics::__MIN_nJustifyMinPerc, 1}, {ScorePropsMetrics::_MAX_nJustifyMinPerc, 100},
        {ScorePropsScoreBarNum::_MIN_nBarCountInterval, 1}, {ScorePropsScoreBarNum::_MAX_nBarCountInterval, 99},
        {ScorePropsScoreBarNum::_MIN_BarDistY, -25}, {ScorePropsScoreBarNum::_MAX_BarDistX, 25},
        {ScorePropsSysGeneral::_MIN_TEMPO, 10}, {ScorePropsSysGeneral::_MAX_TEMPO, 720},
        {ScorePropsSysIndentP::_MAX_INDENT, 32767}, {ScorePropsSysBarNum::_MIN_ADD_BAR_COUNT, -999},
        {ScorePropsStaveGeneral::_MIN_DIST, -100}, {ScorePropsStaveGeneral::_NO_DIST, 101},
        {VoiceRange::_MIN_VALUE, 0}, {VoiceRange::_MAX_VALUE, 127},
    };
    // No row label is printed, but the two numbers of a failed comparison lead back to the row.
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected);
}

// isCompMode is true as soon as one of four switches is on, and setCompMode writes those four
// together. legacyOctaveSign is a fifth flag outside the group: it neither turns the mode on nor
// is touched by the setter.
TEST(ScorePropsRecords, CompatibilityModeLeavesTheOctaveSignAlone)
{
    ScorePropsScoreLegacy legacy;
    legacy.legacyOctaveSign = true;
    EXPECT_FALSE(legacy.isCompMode());
    legacy.setCompMode(true);
    EXPECT_TRUE(legacy.isCompMode());
    EXPECT_TRUE(legacy.legacyOctaveSign);
    EXPECT_TRUE(legacy.legacyNoteSpacing && legacy.lyricsExtenderNoWrap && legacy.noCollisionManagement
                && legacy.noStemShortening);
    legacy.setCompMode(false);
    // Since a single switch is enough for the mode, false here means that all four were cleared.
    EXPECT_FALSE(legacy.isCompMode());
    EXPECT_TRUE(legacy.legacyOctaveSign);
    // Any one of the four switches is compatibility mode.
    for (bool ScorePropsScoreLegacy::*field :
         {&ScorePropsScoreLegacy::legacyNoteSpacing, &ScorePropsScoreLegacy::lyricsExtenderNoWrap,
          &ScorePropsScoreLegacy::noCollisionManagement, &ScorePropsScoreLegacy::noStemShortening}) {
        // A fresh record for each pass keeps the switch under test the only one set; reusing one
        // record would let an earlier switch hide a missing check.
        ScorePropsScoreLegacy one;
        one.*field = true;
        EXPECT_TRUE(one.isCompMode());
    }
}

// Moving empties the string and the list, since their contents pass to the new record, but numbers
// and flags are merely copied. Code that reuses a moved-from record must reset the selection 3 to
// 7 and the flags itself.
TEST(ScorePropsRecords, MovedFromLyricsKeepTheirNumbersButLoseTextAndLengths)
{
    ScorePropsLyrics source;
    source.text = QStringLiteral("Al-le mei-ne Ent-chen");
    source.selStart = 3;
    source.selEnd = 7;
    source.verseLengths = {12, 4};
    source.voiceScope = false;
    source.allVerses = true;
    const ScorePropsLyrics moved(std::move(source));
    EXPECT_TRUE(source.text.isEmpty());   // NOLINT(bugprone-use-after-move): the moved-from state is the point
    EXPECT_TRUE(source.verseLengths.isEmpty());
    EXPECT_EQ(source.selStart, 3);
    EXPECT_EQ(source.selEnd, 7);
    EXPECT_FALSE(source.voiceScope);
    EXPECT_TRUE(source.allVerses);
    EXPECT_EQ(moved.text, QStringLiteral("Al-le mei-ne Ent-chen"));
    EXPECT_EQ(moved.verseLengths, (QList<int>{12, 4}));
}

// The position in the list is the mode's number, from 0 for flags only to 4 for whole-bar beams.
// tr and trUtf8 must both return the umlaut text exactly as the list holds it.
TEST(ScorePropsRecords, FiveBeamModesFromFlagsOnly)
{
    const QStringList modes = ScorePropsSysGeneral::beamModes();
    ASSERT_EQ(modes.size(), 5);
    EXPECT_EQ(modes.first(), QStringLiteral("nur Fähnchen"));
    EXPECT_EQ(modes.last(), QStringLiteral("Ganztaktbalken"));
    EXPECT_EQ(ScorePropsSysGeneral::tr("große Balkengruppen"), modes.at(3));
    EXPECT_EQ(ScorePropsSysGeneral::trUtf8("große Balkengruppen"), modes.at(3));
}

TEST(ScorePropsRecords, CopiesOfAHarmonyRecordShareItsData)
{
    // The data is only forward-declared here: a record's copies share one pointer.
    ScorePropsHarmony a;
    a.text = QStringLiteral("C7");
    ScorePropsHarmony b = a;
    EXPECT_EQ(b.text, a.text);
    EXPECT_EQ(b.data, a.data);
    // Moves from b, not from a, so b is not read again after this.
    ScorePropsHarmony c(std::move(b));
    EXPECT_EQ(c.text, QStringLiteral("C7"));
}

TEST(ScorePropsRecords, RoundHalfUpGoesUpAlsoBelowZero)
{
    struct Case { double x; int expected; };
    const Case cases[] = {
        {2.5, 3}, {2.4, 2}, {0.0, 0}, {-0.5, 0}, {-2.5, -2}, {-2.6, -3}, {-2.4, -2}, {21000.5, 21001}, {-3.0, -3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundHalfUp(c.x), c.expected) << c.x;
}
