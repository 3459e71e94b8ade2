// The read-only queries of a score document: counts, system times and their
// conversion, bars, the notes and pitches at a cursor or a time, and the
// signatures in effect.
#include "ScoreCommandTestSupport.h"

#include "layout/CStaveLayout.h"
#include "model/NChord.h"
#include "model/ScoreChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QColor>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <climits>

namespace {

// Three systems of four whole-note bars each: 6144 ticks a system.
std::unique_ptr<Score> documentQueriesBars()
{
    // A whole note lasts 1536 ticks, so a system takes 4 * 1536 = 6144 and the three systems start
    // at 0, 6144 and 12288.
    return scoreCommandTestScore({QStringLiteral("treble 4/4 c1 | d1 | e1 | f1 |"),
                                  QStringLiteral("treble 4/4 g1 | a1 | b1 | c'1 |"),
                                  QStringLiteral("treble 4/4 c'1 | b1 | a1 | g1 |")});
}

// A selection from object a to object b of one voice.
TSelection documentQueriesSel(int a, int b, int system = 0, int stave = 0, int voice = 0)
{
    TSelection sel;
    // The fourth TPos argument is the object index. The object at b is not part of the selection:
    // 3 and 4 select object 3 alone, 3 and 6 select three objects. With a above b the selection is
    // reversed.
    sel.anchor = TPos(system, stave, voice, a, 0, 0, 0);
    sel.cursor = TPos(system, stave, voice, b, 0, 0, 0);
    return sel;
}

} // namespace

// Checks the conversion from absolute time to a system and a time inside it, first with durations
// that come from the voices, then with one system whose duration is set explicitly. The spy and
// the dump are taken before the first query, so the last two checks cover all the queries in
// between.
TEST(DocumentQueriesTest, SystemTimesAndTheirConversion)
{
    auto score = documentQueriesBars();
    const ZoreduvDoc* doc = score->zoreduvDoc;
    QSignalSpy changing(score->zoreduvDoc, &ZoreduvDoc::si_docChanging);
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);

    EXPECT_EQ(doc->numSystems(), 3);
    EXPECT_EQ(doc->numBars(), 12);
    EXPECT_EQ(doc->systemDuration(0), 6144);
    // An index on either side of the valid range 0..2 gives the duration 0.
    EXPECT_EQ(doc->systemDuration(-1), 0);
    EXPECT_EQ(doc->systemDuration(3), 0);
    EXPECT_EQ(doc->systemAbsTime0(-2), 0);
    EXPECT_EQ(doc->systemAbsTime0(0), 0);
    EXPECT_EQ(doc->systemAbsTime0(2), 12288);
    // An index past the last system gives the end of the score, 3 * 6144 = 18432, whereas a
    // negative index gives 0.
    EXPECT_EQ(doc->systemAbsTime0(9), 18432);

    struct Case
    {
        // A time to look up and the side a system border falls on, followed by the expected system
        // and the expected time within it.
        int time;
        bool endInclusive;
        int system;
        int inSystem;
    };
    // A border belongs to both neighbours, and endInclusive picks one: 6144 is the end of system 0
    // when true and the start of system 1 when false. Inside a system the start is subtracted,
    // 7000 - 6144 = 856. Negative times become 0. At 18432 no system follows, so both variants
    // stay at the end of system 2, and 99999 is held there too.
    const Case cases[] = {
        {-5, true, 0, 0},         {-5, false, 0, 0},       {0, false, 0, 0},         {0, true, 0, 0},
        {6144, true, 0, 6144},    {6144, false, 1, 0},     {7000, false, 1, 856},    {12288, true, 1, 6144},
        {12288, false, 2, 0},     {18432, true, 2, 6144},  {18432, false, 2, 6144},  {99999, false, 2, 6144},
    };
    for (const Case& c : cases) {
        // No case expects -7, so an output that the call left unwritten would fail the comparison.
        int system = -7;
        int inSystem = -7;
        doc->absTimeToSysTime(c.time, system, inSystem, c.endInclusive);
        EXPECT_EQ(system, c.system) << c.time << " " << c.endInclusive;
        EXPECT_EQ(inSystem, c.inSystem) << c.time << " " << c.endInclusive;
    }

    // An explicit duration holds whatever the voices hold.
    score->systems.at(1)->explDuration = 3000;
    EXPECT_EQ(doc->systemDuration(1), 3000);
    // The start of system 2 is the sum of the durations before it: 6144 + 3000 = 9144.
    EXPECT_EQ(doc->systemAbsTime0(2), 9144);
    int system = 0;
    int inSystem = 0;
    // The conversion has to use the same shortened duration: 9144 is now a border, and the
    // exclusive reading puts it at the start of system 2.
    doc->absTimeToSysTime(9144, system, inSystem, false);
    EXPECT_EQ(system, 2);
    EXPECT_EQ(inSystem, 0);
    // With -1 the duration comes from the voices again. Resetting it also matters for the dump
    // comparison below, which expects the score as it was at the start.
    score->systems.at(1)->explDuration = -1;
    EXPECT_EQ(doc->systemDuration(1), 6144);

    // Queries change nothing and emit nothing.
    EXPECT_EQ(changing.count(), 0);
    EXPECT_TRUE(scoreCommandTestDump(*score) == before);
}

// With no system to point at, the conversion still writes both outputs, as 0, so a caller gets
// defined values. A bar search reports failure through its result -1 and also resets the time.
TEST(DocumentQueriesTest, AScoreWithoutSystemsAnswersSystemZeroTimeZero)
{
    Score score;
    int system = -1;
    int inSystem = -1;
    score.zoreduvDoc->absTimeToSysTime(5000, system, inSystem, true);
    EXPECT_EQ(system, 0);
    EXPECT_EQ(inSystem, 0);
    EXPECT_EQ(score.zoreduvDoc->numSystems(), 0);
    EXPECT_EQ(score.zoreduvDoc->numBars(), 0);
    EXPECT_EQ(score.zoreduvDoc->systemAbsTime0(3), 0);
    int time = 5;
    EXPECT_EQ(score.zoreduvDoc->sysWithBarNo(1, 0, time), -1);
    EXPECT_EQ(time, 0);
}

// Covers bar lookup across systems, object counts for good and bad positions, and the rectangles
// and stave heights of a system. The two systems hold two bars each on two staves, so bars 3 and 4
// lie in the second system.
TEST(DocumentQueriesTest, BarsCountsAndGeometry)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | g1 |; bass 4/4 c1 | d1 |"),
                                        QStringLiteral("treble 4/4 c2 d | e1 |; bass 4/4 c1 | d1 |")});
    const ZoreduvDoc* doc = score->zoreduvDoc;
    int time = -1;
    // Bars are numbered from 1 through the whole score, the second argument is a layout index, and
    // time receives the start of the bar within its system, not within the score.
    EXPECT_EQ(doc->sysWithBarNo(1, 0, time), 0);
    EXPECT_EQ(time, 0);
    EXPECT_EQ(doc->sysWithBarNo(2, 0, time), 0);
    // Bar 2 starts after one 4/4 bar, at 1536. Bar 3 is the first of the next system, so its time
    // is 0 again.
    EXPECT_EQ(time, 1536);
    EXPECT_EQ(doc->sysWithBarNo(3, 0, time), 1);
    EXPECT_EQ(time, 0);
    EXPECT_EQ(doc->sysWithBarNo(4, 1, time), 1);
    EXPECT_EQ(time, 1536);
    // No stave of that layout: the system is still found, the time is 0.
    EXPECT_EQ(doc->sysWithBarNo(4, 9, time), 1);
    EXPECT_EQ(time, 0);
    // The score has four bars, so number 5 is not found, and the time left by earlier calls is
    // overwritten with 0.
    EXPECT_EQ(doc->sysWithBarNo(5, 0, time), -1);
    EXPECT_EQ(time, 0);

    EXPECT_EQ(doc->numNoteObjs(TPos(0, 0, 0, 0, 0, 0, 0)), scoreCommandTestVoice(*score)->NNoteObjs());
    EXPECT_EQ(doc->numNoteObjs(TPos(-1, 0, 0, 0, 0, 0, 0)), 0);
    EXPECT_EQ(doc->numNoteObjs(TPos(0, 5, 0, 0, 0, 0, 0)), 0);
    EXPECT_EQ(doc->systemILayouts(1), (QVector<int>{0, 1}));
    EXPECT_TRUE(doc->systemILayouts(2).isEmpty());

    System* sys = score->systems.at(0);
    // The stave positions are calculated before the geometry is queried, because the expected
    // values below are read from the system and its staves.
    sys->CalcStavePositions();
    const QRect natural = doc->systemRect(0, ZoreduvDoc::SystemRectNatural);
    EXPECT_EQ(natural.x(), sys->x);
    EXPECT_EQ(natural.width(), sys->naturalWidth);
    EXPECT_GT(natural.height(), 0);
    // The available width is what remains of the page content after the system's left offset and
    // its right margin.
    EXPECT_EQ(doc->systemRect(0, ZoreduvDoc::SystemRectAvailable).width(),
              score->PageContentWidth(sys->page) - sys->x - sys->rightMargin);
    // A value outside the named rectangle types is answered like the available width.
    EXPECT_EQ(doc->systemRect(0, ZoreduvDoc::systemRectType(9)).width(),
              doc->systemRect(0, ZoreduvDoc::SystemRectAvailable).width());
    EXPECT_EQ(doc->systemRect(0, ZoreduvDoc::SystemRectChosen).width(), sys->usedWidth);
    EXPECT_TRUE(doc->systemRect(5, ZoreduvDoc::SystemRectNatural).isNull());

    EXPECT_EQ(doc->staffY(TPos(0, 1, 0, 0, 0, 0, 0)), sys->GetStave(1)->Pos().y());
    EXPECT_GT(doc->staffY(TPos(0, 1, 0, 0, 0, 0, 0)), doc->staffY(TPos(0, 0, 0, 0, 0, 0, 0)));
    // INT_MIN marks a missing height, because 0 or a negative number could be a real coordinate.
    EXPECT_EQ(doc->staffY(TPos(-1, 0, 0, 0, 0, 0, 0)), INT_MIN);
    EXPECT_EQ(doc->staffLineDist(TPos(0, 0, 0, 0, 0, 0, 0)), sys->GetStave(0)->LineDist());
    // A stave hidden in single-part mode has no y.
    score->layout.StaveLayout(1)->suppressSingle = true;
    score->layout.singlePart = true;
    EXPECT_EQ(doc->staffY(TPos(0, 1, 0, 0, 0, 0, 0)), INT_MIN);
}

// chordNotes answers for a selection of at most one object and reports the position it looked at
// through its last argument. The cases go from one chord, in several forms of selection, to
// selections that have no notes to give.
TEST(DocumentQueriesTest, ChordNotesAtTheCursor)
{
    // Objects: 0 clef, 1 key, 2 meter, 3 chord, 4 rest, 5 f sharp (the key's), 6 f natural.
    auto score = scoreCommandTestScore({QStringLiteral("treble key:8 4/4 <g b d>4 r4 fis4 f4 |")});
    const ZoreduvDoc* doc = score->zoreduvDoc;

    TPos pos;
    const QVector<ScoreNote> chord = doc->chordNotes(documentQueriesSel(3, 4), false, &pos);
    ASSERT_EQ(chord.size(), 3);
    // Steps count scale degrees, not semitones: from g to b is 2 and from g to d is 4.
    EXPECT_EQ(chord.at(1).step - chord.at(0).step, 2);
    EXPECT_EQ(chord.at(2).step - chord.at(0).step, 4);
    // The reported position is the left end of the selection, here the chord at object 3.
    EXPECT_EQ(pos, TPos(0, 0, 0, 3, 0, 0, 0));
    // Reversed ends and the cursor on the chord itself name the same chord.
    EXPECT_EQ(doc->chordNotes(documentQueriesSel(4, 3), false, nullptr), chord);
    EXPECT_EQ(doc->chordNotes(documentQueriesSel(3, 3), false, nullptr), chord);

    // One selected head.
    TSelection head = documentQueriesSel(3, 4);
    // Heads count from 0 in the order of the notes, so head 1 is the b in the middle.
    head.head = 1;
    EXPECT_EQ(doc->chordNotes(head, false, nullptr), QVector<ScoreNote>{chord.at(1)});

    // The key's alteration is included.
    const QVector<ScoreNote> sharp = doc->chordNotes(documentQueriesSel(5, 6), false, nullptr);
    ASSERT_EQ(sharp.size(), 1);
    // The step alone does not tell f sharp from f natural; both notes have the same step, checked
    // below, and differ in alter, 1 against 0.
    EXPECT_EQ(sharp.at(0).alter, 1);
    const QVector<ScoreNote> natural = doc->chordNotes(documentQueriesSel(6, 7), false, nullptr);
    ASSERT_EQ(natural.size(), 1);
    EXPECT_EQ(natural.at(0).alter, 0);
    EXPECT_EQ(natural.at(0).step, sharp.at(0).step);
    // The same alteration has to reach the pitches: f sharp lies one semitone above f natural.
    EXPECT_EQ(doc->chordPitches(documentQueriesSel(5, 6), false, false, nullptr).value(0) -
                  doc->chordPitches(documentQueriesSel(6, 7), false, false, nullptr).value(0),
              1);

    // Three objects: nothing, and the position says so.
    pos = TPos(0, 0, 0, 3, 0, 0, 0);
    EXPECT_TRUE(doc->chordNotes(documentQueriesSel(3, 6), false, &pos).isEmpty());
    // System -1 means that no single object was found, which lets a caller tell this case from a
    // rest, where the position stays usable.
    EXPECT_EQ(pos.system, -1);
    // A rest: nothing, but the position still names it.
    EXPECT_TRUE(doc->chordNotes(documentQueriesSel(4, 5), false, &pos).isEmpty());
    EXPECT_EQ(pos, TPos(0, 0, 0, 4, 0, 0, 0));
    // The voice end.
    EXPECT_TRUE(doc->chordNotes(documentQueriesSel(7, 7), false, &pos).isEmpty());
    // The index behind the last object is reported as it is, although there is no object to read
    // there.
    EXPECT_EQ(pos.object, 7);
    // Different voices, the background, graphic-object selections.
    TSelection across = documentQueriesSel(3, 3);
    // Both ends have the same object index, but the cursor is moved to another stave, so the two
    // no longer name one voice.
    across.cursor.stave = 1;
    EXPECT_TRUE(doc->chordNotes(across, false, nullptr).isEmpty());
    TSelection background;
    background.anchor.SetBackgr(0);
    background.cursor.SetBackgr(0);
    EXPECT_TRUE(doc->chordNotes(background, false, &pos).isEmpty());
    EXPECT_EQ(pos.system, -1);

    // A percussion stave when percussion is excluded.
    score->layout.StaveLayout(0)->percussion = true;
    // The second argument excludes percussion staves. The next check asks for the same chord
    // without the exclusion and gets its three notes, so the flag on the layout does not hide them
    // by itself.
    EXPECT_TRUE(doc->chordNotes(documentQueriesSel(3, 4), true, nullptr).isEmpty());
    EXPECT_EQ(doc->chordNotes(documentQueriesSel(3, 4), false, nullptr).size(), 3);
}

// A selection over all staves can stand for one chord as long as a single voice is shown. With two
// voices shown the answer would be ambiguous, so it is empty.
TEST(DocumentQueriesTest, AllStavesOnlyWithOneVoiceShown)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | & treble 4/4 r1 |")});
    const ZoreduvDoc* doc = score->zoreduvDoc;
    // Objects 0 and 1 are the clef and the meter, so 2 to 3 selects the first quarter c.
    TSelection sel = documentQueriesSel(2, 3);
    EXPECT_EQ(doc->chordNotes(sel, false, nullptr).size(), 1);
    sel.allStaves = true;
    EXPECT_TRUE(doc->chordNotes(sel, false, nullptr).isEmpty());
    // With the second voice suppressed in single-part mode one voice is shown.
    score->layout.singlePart = true;
    score->layout.StaveLayout(0)->voiceSuppressed[1] = true;
    EXPECT_EQ(doc->chordNotes(sel, false, nullptr).size(), 1);
}

// Pitches are kept within 0..127, with the stave's transposition taken into account when sounding
// pitches are asked for.
TEST(DocumentQueriesTest, PitchesStayInTheMidiRange)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 c'''''''4 c,,,,,,,4 <c e>4 |")});
    const ZoreduvDoc* doc = score->zoreduvDoc;
    // The pitch of the plain c serves as the reference, so the expectations need no fixed number
    // for it.
    const int middle = doc->chordPitches(documentQueriesSel(2, 3), false, false, nullptr).value(0);
    // Seven octaves up or down leave the range, so the answers are its limits, 127 and 0.
    EXPECT_EQ(doc->chordPitches(documentQueriesSel(3, 4), false, false, nullptr), QVector<int>{127});
    EXPECT_EQ(doc->chordPitches(documentQueriesSel(4, 5), false, false, nullptr), QVector<int>{0});
    EXPECT_EQ(doc->chordPitches(documentQueriesSel(5, 6), false, false, nullptr), (QVector<int>{middle, middle + 4}));
    // Sounding pitches add the stave's transposition.
    score->layout.StaveLayout(0)->transpose = -2;
    EXPECT_EQ(doc->chordPitches(documentQueriesSel(5, 6), true, false, nullptr),
              (QVector<int>{middle - 2, middle + 2}));
    // The limit applies after the transposition. Limiting first would give 127 - 2 = 125.
    EXPECT_EQ(doc->chordPitches(documentQueriesSel(3, 4), true, false, nullptr), QVector<int>{127});
}

// systemNotes collects the notes that sound at a time in one system, in stave and voice order. Its
// last two arguments narrow the search to a layout index and a voice, and -1 leaves either of them
// open.
TEST(DocumentQueriesTest, SystemNotesAtATime)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | & treble 4/4 e2 g |; bass 4/4 c1 |")});
    const ZoreduvDoc* doc = score->zoreduvDoc;
    // Reduces the notes to their steps, so that lists can be compared as plain numbers.
    const auto stepsOf = [](const QVector<ScoreNote>& notes) {
        QVector<int> steps;
        for (const ScoreNote& n : notes)
            steps << n.step;
        return steps;
    };
    const QVector<int> atStart = stepsOf(doc->systemNotes(0, 0, false, -1, -1));
    // One note each comes from the two upper voices and the bass. The indexes used below depend on
    // this size, hence the assertion.
    ASSERT_EQ(atStart.size(), 3);
    const QVector<int> top = stepsOf(doc->systemNotes(0, 0, false, 0, 0));
    ASSERT_EQ(top.size(), 1);
    // The upper c is the reference, the e of the second voice lies two steps above it, and the
    // bass note comes last.
    EXPECT_EQ(atStart, (QVector<int>{top.at(0), top.at(0) + 2, atStart.at(2)}));
    // At the second beat: d in the first voice, the half note e still sounding in the second, the bass.
    EXPECT_EQ(stepsOf(doc->systemNotes(0, 384, false, -1, -1)),
              (QVector<int>{top.at(0) + 1, top.at(0) + 2, atStart.at(2)}));
    // Layout 0 and voice 1 leave the e alone.
    EXPECT_EQ(stepsOf(doc->systemNotes(0, 0, false, 0, 1)), QVector<int>{top.at(0) + 2});
    EXPECT_EQ(doc->systemNotes(0, 0, false, 1, -1).size(), 1);
    EXPECT_EQ(doc->systemPitches(0, 0, false, false, -1, -1).size(), 3);
    EXPECT_TRUE(doc->systemNotes(4, 0, false, -1, -1).isEmpty());
    // A stave hidden in single-part mode is skipped.
    score->layout.StaveLayout(1)->suppressSingle = true;
    score->layout.singlePart = true;
    // The bass drops out, and the two voices of the upper stave remain.
    EXPECT_EQ(doc->systemNotes(0, 0, false, -1, -1).size(), 2);
}

// For a position in a voice, curMeter, curClef and curKey give the signature that applies there.
// Positions that do not exist get default values instead of an error, and curMeter's flag tells
// whether a meter object was found.
TEST(DocumentQueriesTest, SignaturesInEffect)
{
    // Objects: 0 clef, 1 meter, 2..4 notes, then a clef change and a note.
    auto score = scoreCommandTestScore({QStringLiteral("bass 3/4 c4 d e | treble f4 |")});
    const ZoreduvDoc* doc = score->zoreduvDoc;
    bool found = true;
    // Before the meter object: the stave's meter is in effect.
    EXPECT_EQ(doc->curMeter(TPos(0, 0, 0, 0, 0, 0, 0), &found), Meter(4, 2));
    // The value returned is a real meter, 4/4, so the flag is what tells a caller that it did not
    // come from a meter object.
    EXPECT_FALSE(found);
    // The second Meter argument is an exponent of two: 3/4 becomes Meter(3, 2), because 2 to the
    // power of 2 is 4.
    EXPECT_EQ(doc->curMeter(TPos(0, 0, 0, 3, 0, 0, 0), &found), Meter(3, 2));
    EXPECT_TRUE(found);
    EXPECT_EQ(doc->curMeter(TPos(0, 0, 0, 3, 0, 0, 0), nullptr), Meter(3, 2));
    EXPECT_EQ(doc->curMeter(TPos(-1, 0, 0, 0, 0, 0, 0), &found), Meter(4, 2));
    EXPECT_FALSE(found);
    EXPECT_EQ(doc->curMeter(TPos(0, 4, 0, 0, 0, 0, 0), &found), Meter(4, 2));

    EXPECT_EQ(doc->curClef(TPos(0, 0, 0, 3, 0, 0, 0)).Form(), Clef::createBass().Form());
    const VozOvudo* voice = scoreCommandTestVoice(*score);
    // The last object is the f after the clef change, so the change has to win over the bass clef
    // at the start.
    EXPECT_EQ(doc->curClef(TPos(0, 0, 0, voice->NNoteObjs() - 1, 0, 0, 0)).Form(), Clef::FORM_G);
    EXPECT_EQ(doc->curClef(TPos(-1, 0, 0, 0, 0, 0, 0)).Form(), Clef().Form());
    EXPECT_EQ(doc->curClef(TPos(-1, 0, 0, 0, 0, 0, 0)).Line(), Clef::LINE_3);
    EXPECT_EQ(doc->curKey(TPos(-1, 0, 0, 0, 0, 0, 0)).Code(), Key().Code());
}

// A round trip: the chords of the first system are read as steps and alterations, inserted into
// the second and compared head by head. It shows that what chordNotes returns is enough to build
// the same chords again.
TEST(DocumentQueriesTest, NotesReadAndInsertedAgainGiveTheSameHeads)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble key:6 4/4 <c e g>4 fis4 <d, bes>4 a'4 |"),
                                        QStringLiteral("treble key:6 4/4 r1 |")});
    const ZoreduvDoc* doc = score->zoreduvDoc;
    const VozOvudo* source = scoreCommandTestVoice(*score, 0);
    QVector<ScoreChord> chords;
    QVector<int> indexes;
    for (int i = 0; i < source->NNoteObjs(); ++i) {
        // Selects one object at a time. Signatures give no notes and are skipped, which is why
        // indexes has to keep the source position of each chord.
        const QVector<ScoreNote> notes = doc->chordNotes(documentQueriesSel(i, i + 1), false, nullptr);
        if (notes.isEmpty())
            continue;
        ScoreChord chord;
        for (const ScoreNote& n : notes)
            chord.notes.append(qMakePair(n.step, n.alter));
        chords.append(chord);
        indexes.append(i);
    }
    // The inserted sequence is counted from this size, so a missed chord has to stop the test
    // here.
    ASSERT_EQ(chords.size(), 4);

    VozOvudo* target = scoreCommandTestVoice(*score, 1);
    const int start = target->NNoteObjs() - 1;   // before the whole rest
    target->InsertChordSequence(chords, start, 0, nullptr, QColor());
    target->CalcTimes();
    for (int k = 0; k < chords.size(); ++k) {
        // The new chords lie side by side from start on, in the order of the list, so chord k is
        // at start + k.
        const NoteObj* made = target->GetNoteObj(start + k);
        const NoteObj* read = source->GetNoteObj(indexes.at(k));
        // The casts below are unchecked, so the kind of the inserted object is verified first.
        ASSERT_TRUE(made->IsChord());
        const auto* a = static_cast<const NChord*>(read);
        const auto* b = static_cast<const NChord*>(made);
        // Equal head counts are asserted first, because the loop uses one index for both chords.
        ASSERT_EQ(b->NHeads(), a->NHeads()) << k;
        for (int h = 0; h < a->NHeads(); ++h) {
            EXPECT_EQ(b->heads[h].Pitch(), a->heads[h].Pitch()) << k << " " << h;
            EXPECT_EQ(b->heads[h].Alter(), a->heads[h].Alter()) << k << " " << h;
        }
    }
}
