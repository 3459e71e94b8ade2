// The note format, beam settings and staccato/tenuto of a selection through the document interface.
#include "../model/ScoreText.h"
#include "DocEditTestSupport.h"
#include "api/Zoreduv.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/NChord.h"
#include "model/NoteHead.h"
#include "model/Rest.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ScorePropsStaccTenuto.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/props/ScorePropsBeam.h"
#include "scoreedit/props/ScorePropsChords.h"

#include <gtest/gtest.h>

#include <climits>

namespace chordpropstest {

// Each score here opens with a clef and a meter, objects 0 and 1, so the first note is object 2.
// The range ends before its second number: 2 to 4 takes in objects 2 and 3. Equal ends make a
// plain cursor on that object.
TSelection chordPropsRange(int from, int to)
{
    TSelection sel;
    sel.anchor = TPos(0, 0, 0, from, 0, 0, 0);
    sel.cursor = TPos(0, 0, 0, to, 0, 0, 0);
    return sel;
}

// The cast is unchecked, so the index must be that of a chord, not of a rest or the clef. Each
// call looks the chord up again, so a test can read the state after an edit without keeping an old
// pointer.
NChord* chordPropsChord(Score& score, int object)
{
    return static_cast<NChord*>(scoreCommandTestVoice(score)->GetNoteObj(object));
}

QString chordPropsStepName(Score& score)
{
    QString name;
    score.UndoName(name);
    return name;
}

TEST(ZoreduvDocChordProps, ChordsDifferingInStemDirectionOnly)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e2")});
    // Only c gets a stem direction here, while c and d share the articulation. One property then
    // differs within the range and the other agrees.
    chordPropsChord(*score, 2)->SetStemDir(1);
    chordPropsChord(*score, 2)->SetArticulation(1);
    chordPropsChord(*score, 3)->SetArticulation(1);
    ScorePropsChords props;
    score->zoreduvDoc->getChordsProps(chordPropsRange(2, 4), props);
    EXPECT_EQ(props.general.nCount, 2);
    EXPECT_EQ(props.notes.nCount, 2);
    // The marker -1 stands for values that differ between the selected chords, here the stem
    // directions of c and d. A shared value is reported as it is, like the articulation 1 below.
    EXPECT_EQ(props.notes.stemDir, -1);
    EXPECT_EQ(props.notes.articulation, 1);
    EXPECT_EQ(props.notes.tremoloBars, 0);
    EXPECT_EQ(props.notes.notation, 0);
    EXPECT_EQ(props.tuplets.duration, 3);   // quarters
    EXPECT_EQ(props.tuplets.nDots, 0);
    EXPECT_EQ(props.heads.nCount, 2);
    EXPECT_EQ(props.heads.step, -1);        // c and d
    EXPECT_EQ(props.heads.alterIndex, 2);
}

TEST(ZoreduvDocChordProps, AChordAndARestAreCountedApart)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 <c e>4 r4 g2")});
    ScorePropsChords props;
    score->zoreduvDoc->getChordsProps(chordPropsRange(2, 4), props);
    // The general part counts objects, one chord and one rest. The head count goes by notes, so
    // the single chord of c and e gives 2.
    EXPECT_EQ(props.general.nCount, 2);
    EXPECT_EQ(props.notes.nCount, 1);
    EXPECT_EQ(props.rests.nCount, 1);
    EXPECT_EQ(props.heads.nCount, 2);
    EXPECT_EQ(props.rests.multiBar, 0);
    EXPECT_FALSE(props.rests.allLong);
    EXPECT_EQ(props.rests.filler, 0);
}

TEST(ZoreduvDocChordProps, ASelectedHeadMovesByItsStep)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 <c e>4 d4")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection sel = chordPropsRange(2, 2);
    sel.head = 1;
    ScorePropsChords props;
    doc->getChordsProps(sel, props);
    EXPECT_EQ(props.heads.nCount, 1);
    EXPECT_EQ(props.heads.step, 2);   // e
    // Going from e to g (step 2 to 4) stays within one octave, so the octave read here must come
    // back unchanged.
    const int octave = props.heads.octave;
    props.heads.step = 4;             // to g
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setChordsProps(sel, props, QString()); }));
    EXPECT_EQ(chordPropsStepName(*score), QStringLiteral("Notenformat"));
    EXPECT_EQ(scoretext::compactVoice(*scoreCommandTestVoice(*score)).toStdString(), std::string("treble 4/4 <c g>4 d4"));
    EXPECT_EQ(sel.head, 1);
    ScorePropsChords again;
    doc->getChordsProps(sel, again);
    EXPECT_EQ(again.heads.step, 4);
    EXPECT_EQ(again.heads.octave, octave);
}

TEST(ZoreduvDocChordProps, MarkersOfASelectedHeadAreNeverWritten)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 <c eis>4 d4")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    chordPropsChord(*score, 2)->heads[1].SetAlterXShift(3);
    score->UpdateScoreNode(6);
    TSelection sel = chordPropsRange(2, 2);
    sel.head = 1;
    ScorePropsChords props;   // every field at its marker
    props.notes.stemDir = 1;  // one real change
    // Just stemDir departs from its marker, so the step may write nothing else. The selected head
    // must keep its sharp, its accidental shift of 3 and its head shape.
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setChordsProps(sel, props, QString()); }));
    const NChord* chord = chordPropsChord(*score, 2);
    EXPECT_EQ(chord->StemDir(), 1);
    EXPECT_EQ(chord->heads[1].AbsAlter(), 1);
    EXPECT_EQ(chord->heads[1].AlterXShift(true), 3);
    EXPECT_EQ(chord->heads[1].HeadShape(), 0);
}

// The accidental display as the note format reports it: a parenthesised accidental reads as forced,
// and a suppressed one reads as automatic while the single-part view shows the voice alone on its
// stave (the suppression is not applied then). Read for one selected head and over all heads.
TEST(ZoreduvDocChordProps, AccidentalDisplayAsShown)
{
    Zoreduv lib;
    // Display 3 is set up as display 1 with parentheses, and AlterDisplay then reads 3. It is
    // expected as 1 in both views, whereas display 2 gives 2 normally and 0 when the voice is
    // alone on its stave.
    struct Case { int display; bool aloneOnStave; int expected; };
    const Case cases[] = {
        {2, false, 2},
        {2, true, 0},
        {3, true, 1},
        {3, false, 1},
        {1, true, 1},
        {0, true, 0},
    };
    for (const Case& c : cases) {
        for (int head : {0, -1}) {
            auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 <cis e>4 d2. & r1")});
            NChord* chord = chordPropsChord(*score, 2);
            for (NoteHead& h : chord->heads) {
                h.SetAlterDisplay(c.display == 3 ? 1 : c.display);
                h.SetAlterParenth(c.display == 3);
                ASSERT_EQ(h.AlterDisplay(), c.display);
            }
            // Two settings are switched together: single-part view in the layout, and the second
            // voice (index 1, the r1 after the ampersand) suppressed on the stave. The assertion
            // below confirms that the first voice sees the result.
            score->layout.singlePart = c.aloneOnStave;
            score->layout.StaveLayout(0)->voiceSuppressed[1] = c.aloneOnStave;
            ASSERT_EQ(scoreCommandTestVoice(*score)->StemDirSuppressed(), c.aloneOnStave);
            // A selected head takes a cursor on the chord. For all heads the range 2 to 3 covers
            // the same chord, so both readings have to agree.
            TSelection sel = chordPropsRange(2, head >= 0 ? 2 : 3);
            sel.head = head;
            ScorePropsChords props;
            score->zoreduvDoc->getChordsProps(sel, props);
            EXPECT_EQ(props.heads.alterDisplay, c.expected)
                << "display " << c.display << " alone " << c.aloneOnStave << " head " << head;
        }
    }
}

TEST(ZoreduvDocChordProps, MultiBarRestsComeAndGo)
{
    Zoreduv lib;
    // multiBar is the value written: 1 turns r1 into a rest of one bar, 0 turns a rest counted in
    // bars back into a plain one. From r1*3 that leaves 0 bars and step -1, from r1*1 it leaves 0
    // bars and step 0.
    struct Case { const char* music; int multiBar; int bars; int step; };
    const Case cases[] = {
        {"treble 4/4 r1", 1, 1, 0},
        {"treble 4/4 r1*3", 0, 0, -1},
        {"treble 4/4 r1*1", 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto score = scoreCommandTestScore({QString::fromLatin1(c.music)});
        ZoreduvDoc* doc = score->zoreduvDoc;
        TSelection sel = chordPropsRange(2, 3);
        ScorePropsChords props;
        doc->getChordsProps(sel, props);
        EXPECT_TRUE(props.rests.allLong);
        ScorePropsChords change;
        change.rests.multiBar = c.multiBar;
        change.rests.shift = ScorePropsChordsRests::_NO_SHIFT;
        EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setChordsProps(sel, change, QString()); })) << c.music;
        const auto* rest = static_cast<const Rest*>(scoreCommandTestVoice(*score)->GetNoteObj(2));
        EXPECT_EQ(rest->NBars(), c.bars) << c.music;
        EXPECT_EQ(rest->Step(), c.bars > 0 ? 0 : c.step) << c.music;
        if (c.bars > 0) {
            EXPECT_TRUE(rest->CommonDuration());
        }
    }
}

TEST(ZoreduvDocChordProps, BeamOffsetsAndSlopes)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c8 d8 e8 f8 g8 a8 b8 c'8")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    QVector<NChord*> starts;
    for (NoteObj* obj : scoreCommandTestVoice(*score)->objects) {
        // A positive BeamFlag picks the chord that opens a beam group. At least two groups are
        // needed, as the slopes can only differ between groups.
        if (obj->IsChord() && static_cast<NChord*>(obj)->BeamFlag() > 0)
            starts.append(static_cast<NChord*>(obj));
    }
    ASSERT_GE(starts.size(), 2);
    for (int i = 0; i < starts.size(); ++i) {
        starts.at(i)->SetBeamOffset(20);
        // All groups get the offset 20, but the first has slope 5 and the others -5. The common
        // offset is therefore reported as 20 and the slope as the marker _NO_SLOPE.
        starts.at(i)->SetBeamSlope(i == 0 ? 5 : -5);
    }
    score->UpdateScoreNode(6);
    const TSelection all = chordPropsRange(2, 10);
    ASSERT_TRUE(doc->canBeamProps(all));
    ScorePropsBeam beam;
    doc->getBeamProps(all, beam);
    EXPECT_EQ(beam.shift, 20);
    EXPECT_EQ(beam.slope, ScorePropsBeam::_NO_SLOPE);

    // Written back, the different slopes stay and the offset changes everywhere.
    beam.shift = 30;
    TSelection sel = all;
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setBeamProps(sel, beam); }));
    EXPECT_EQ(chordPropsStepName(*score), QStringLiteral("Balken-/Halskorrektur"));
    ScorePropsBeam after;
    doc->getBeamProps(all, after);
    EXPECT_EQ(after.shift, 30);
    EXPECT_EQ(after.slope, ScorePropsBeam::_NO_SLOPE);

    // On a cursor inside a group the markers are left alone as well.
    TSelection cursor = chordPropsRange(3, 3);
    ASSERT_TRUE(doc->canBeamProps(cursor));
    ScorePropsBeam group;
    doc->getBeamProps(cursor, group);
    // The slope is kept aside because the marker overwrites it in group below. The reading after
    // the step fetches the stored slope again for the comparison.
    const int slope = group.slope;
    group.shift = 12;
    group.slope = ScorePropsBeam::_NO_SLOPE;
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setBeamProps(cursor, group); }));
    doc->getBeamProps(cursor, group);
    EXPECT_EQ(group.shift, 12);
    EXPECT_EQ(group.slope, slope);
}

TEST(ZoreduvDocChordProps, StaccatoAndTenuto)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e2")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    // Tenuto on c alone makes the tenuto state mixed, hence -1, while staccato is 0 on both notes.
    chordPropsChord(*score, 2)->SetTenuto(true);
    score->UpdateScoreNode(6);
    TSelection sel = chordPropsRange(2, 4);
    ScorePropsStaccTenuto props;
    doc->getStaccTenutoProps(sel, props);
    EXPECT_EQ(props.staccato, 0);
    EXPECT_EQ(props.tenuto, -1);
    // Tenuto stays at its marker -1, so each chord keeps its own: c ends with 1 for staccato plus
    // 2 for tenuto, 3 in all, and d with 1.
    props.staccato = 1;
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setStaccTenutoProps(sel, props, QString()); }));
    EXPECT_EQ(chordPropsStepName(*score), QStringLiteral("Staccato / Tenuto"));
    EXPECT_EQ(chordPropsChord(*score, 2)->Articulation(), 3);   // staccato+tenuto
    EXPECT_EQ(chordPropsChord(*score, 3)->Articulation(), 1);
    // Without chords there is nothing to set.
    auto rests = scoreCommandTestScore({QStringLiteral("treble 4/4 r1")});
    EXPECT_FALSE(rests->zoreduvDoc->canStaccTenutoProps(chordPropsRange(2, 3)));
}

} // namespace chordpropstest
