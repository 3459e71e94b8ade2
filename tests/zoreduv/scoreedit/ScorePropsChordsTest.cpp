// The note-format record: defaults, the grace-note shortcut and the name lists.
#include "scoreedit/props/ScorePropsBeam.h"
#include "scoreedit/props/ScorePropsChords.h"

#include <gtest/gtest.h>

#include <climits>

namespace scorepropschordstest {

// The marker differs by field: -1 for small and duration, INT_MIN for xShift, named constants for
// stem length and alteration. A check for "unset" must therefore use the field's own marker. Some
// fields start with usable values instead, such as a full rest of width 6 over 2 bars.
TEST(ScorePropsChords, DefaultsMarkEveryFieldAsUnset)
{
    const ScorePropsChords props;
    EXPECT_EQ(props.general.nCount, 0);
    EXPECT_EQ(props.general.small, -1);
    EXPECT_EQ(props.general.xShift, INT_MIN);
    EXPECT_EQ(props.tuplets.duration, -1);
    EXPECT_EQ(int(props.tuplets.tuplet), 0);
    EXPECT_TRUE(props.tuplets.meta.bracketLine);
    EXPECT_TRUE(props.tuplets.meta.number);
    EXPECT_EQ(props.notes.deltaStemLength, ScorePropsChordsNotes::_NO_D_STEM_LENGTH);
    EXPECT_EQ(props.heads.notation, 0);
    EXPECT_EQ(props.heads.alter, ScorePropsChordsHeads::_NO_ALTER);
    EXPECT_FALSE(props.heads.hasTie);
    EXPECT_EQ(props.rests.shift, 0);
    EXPECT_FALSE(props.rests.allLong);
    EXPECT_EQ(props.fullRests.width, 6);
    EXPECT_EQ(props.fullRests.nBars, 2);
    EXPECT_EQ(ScorePropsChordsRests::_MAX_SHIFT, 15);

    const ScorePropsBeam beam;
    EXPECT_EQ(beam.shift, 0);
    EXPECT_EQ(beam.slope, 0);
    EXPECT_EQ(ScorePropsBeam::_NO_SLOPE, INT_MIN);
}

// Switching on sets small, noDuration and tremoloBars to 1 and raises the duration index to at
// least 4, the eighth: 3 becomes 4, while 6 stays 6. Switching off writes 0 to the three fields,
// not the unset -1, and leaves the duration alone.
TEST(ScorePropsChords, GraceNoteShortcut)
{
    struct Case {
        int chords;
        int duration;
        bool on;
        int small, noDuration, tremolo, durationAfter;
        bool grace;
    };
    const Case cases[] = {
        {0, 3, true, -1, -1, -1, 3, false},   // no chord: nothing changes
        {1, 3, true, 1, 1, 1, 4, true},       // a quarter becomes an eighth grace note
        {2, 6, true, 1, 1, 1, 6, true},       // a 32nd keeps its duration
        {1, 3, false, 0, 0, 0, 3, false},     // plain notes keep their duration
    };
    for (const Case& c : cases) {
        ScorePropsChords props;
        // The chord count has to be set before setGracenote, which does nothing while it is 0: the
        // first row keeps its -1 markers and its duration of 3.
        props.notes.nCount = c.chords;
        props.tuplets.duration = c.duration;
        props.setGracenote(c.on);
        EXPECT_EQ(props.general.small, c.small) << c.chords << " " << c.on;
        EXPECT_EQ(props.general.noDuration, c.noDuration);
        EXPECT_EQ(props.notes.tremoloBars, c.tremolo);
        EXPECT_EQ(props.tuplets.duration, c.durationAfter);
        EXPECT_EQ(props.isGracenote(), c.grace);
    }
    // A second stroke is a tremolo, not a grace note.
    ScorePropsChords tremolo;
    tremolo.notes.nCount = 1;
    tremolo.setGracenote(true);
    // Only the stroke count changes here, so the result shows that isGracenote looks at its value
    // and not just at whether it is set.
    tremolo.notes.tremoloBars = 2;
    EXPECT_FALSE(tremolo.isGracenote());
}

// Entry 2 is "no change", and the entries before it raise the note while those after it lower it,
// counted from the key's own alteration. With a key alteration of 1, entry 0 is 1 + 2 = 3 sharps,
// and entry 3 is 1 - 1 = 0, a natural. A key alteration of 2 gives an empty list, so callers can't
// index the result unchecked.
TEST(ScorePropsChords, AlterationNamesFollowTheKeyAlteration)
{
    struct Case { int keyAlter; QStringList names; };
    const Case cases[] = {
        {0, {"Doppelkreuz", "Kreuz", "-", "b", "Doppel-b"}},
        {1, {"Dreifachkreuz", "Doppelkreuz", "-", QString::fromUtf8("Auflöser"), "b"}},
        {-1, {"Kreuz", QString::fromUtf8("Auflöser"), "-", "Doppel-b", "Dreifach-b"}},
        {2, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScorePropsChordsHeads::alterationNames(c.keyAlter), c.names) << c.keyAlter;
}

// The position of a name is the number that stands for it, so inserting or reordering entries
// would change what existing numbers mean. The sizes are asserted before the higher entries are
// read, because at() must not be called with an index past the end.
TEST(ScorePropsChords, NameListsIndexTheirFields)
{
    const QStringList shortStems = ScorePropsChordsNotes::stemDirs(true);
    const QStringList longStems = ScorePropsChordsNotes::stemDirs(false);
    ASSERT_EQ(shortStems.size(), 4);
    ASSERT_EQ(longStems.size(), 4);
    EXPECT_EQ(shortStems.at(0), QStringLiteral("automatisch"));
    EXPECT_EQ(longStems.at(0), QStringLiteral("automatisch (wie im Stimmenformat festgelegt)"));
    // The short and the long stem list may differ only in entry 0, the automatic one; mid(1)
    // compares the rest.
    EXPECT_EQ(shortStems.mid(1), longStems.mid(1));
    EXPECT_EQ(longStems.at(3), QStringLiteral("ohne"));

    const QStringList heads = ScorePropsChordsHeads::heads();
    ASSERT_EQ(heads.size(), 18);
    EXPECT_EQ(heads.at(6), QStringLiteral("Kein Kopf"));
    EXPECT_EQ(heads.at(17), QString::fromUtf8("Gefülltes Quadrat"));
    EXPECT_EQ(ScorePropsChordsHeads::ties(),
              QStringList({"Automatisch", "Nach oben", "Nach unten"}));
    const QStringList articulations = ScorePropsChordsNotes::articulations();
    ASSERT_EQ(articulations.size(), 9);
    EXPECT_EQ(articulations.at(3), QStringLiteral("Staccato+Tenuto"));
    EXPECT_EQ(articulations.at(8), QStringLiteral("Schwerer Schlag"));
    EXPECT_EQ(ScorePropsChordsNotes::notations().at(2), QStringLiteral("in der unteren Nachbar-Notenzeile"));
    const QStringList durations = ScorePropsChordsTuplets::durations();
    ASSERT_EQ(durations.size(), 9);
    EXPECT_EQ(durations.at(0), QStringLiteral("doppelganze"));
    // This is the index 4 that the grace-note shortcut uses as its shortest allowed step up from a
    // quarter.
    EXPECT_EQ(durations.at(4), QStringLiteral("achtel"));
    EXPECT_EQ(durations.at(8), QStringLiteral("1/128"));
    EXPECT_FALSE(ScorePropsChordsHeads::tieShapes().isEmpty());
    EXPECT_EQ(ScorePropsChordsHeads::tr("Normal"), ScorePropsChordsHeads::trUtf8("Normal"));
}

} // namespace scorepropschordstest
