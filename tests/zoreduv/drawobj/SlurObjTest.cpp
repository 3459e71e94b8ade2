// The free slur: its defaults, its element with presets and own forms in new
// and old write modes, its legacy record, and its contour over the notes of
// a score (fitted, mirrored, shaped after reading when it had no points, with
// notes notated on the stave below).
#include "DrawObjFixture.h"

#include "drawobj/CSlurObj.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "layout/CScoreLayout.h"
#include "model/NChord.h"

#include <QBuffer>

#include <climits>
#include <cmath>

namespace slurobjtest {

QByteArray slurElement(CSlurObj& slur, int mode)
{
    setXmlWriteMode(mode);
    XmlNode drawObj = XmlNode::createTopNode("drawObj");
    slur.WriteZRDX(drawObj, nullptr);
    setXmlWriteMode(6);
    return drawObj.child(0).toByteArray(false);
}

} // namespace slurobjtest


class SlurObjTest : public DrawObjTest
{
};

TEST_F(SlurObjTest, NewSlurAndItsElementForms)
{
    CSlurObj fresh;
    EXPECT_EQ(fresh.preset, 0);
    EXPECT_EQ(fresh.points[0], QPoint(-32, 0));
    EXPECT_EQ(fresh.points[1], QPoint(-64, -96));
    EXPECT_EQ(fresh.points[2], QPoint(64, -96));
    EXPECT_EQ(fresh.points[3], QPoint(32, 0));
    EXPECT_TRUE(fresh.canMirror());

    const QByteArray points = "x1=\"0\" y1=\"-1\" x2=\"1\" y2=\"-3\" x3=\"-1\" y3=\"-3\" x4=\"0\" y4=\"-1\"";
    struct Case {
        QByteArray element;
        int readMode;
        int preset;
        QByteArray writtenNew;   // write mode 6
        QByteArray writtenOld;   // write mode 3
    };
    const Case cases[] = {
        {"<slur " + points + " shape=\"dotted\"/>", 6, 2, "<slur " + points + " shape=\"dotted\"/>",
         "<slur " + points + "><form endWidth=\"0.09375\" midWidth=\"0.09375\" dotDist=\"0.5\" dotWidth=\"0.25\"/></slur>"},
        {"<slur " + points + " shape=\"dotted\"><form/></slur>", 6, -1, "<slur " + points + "><form/></slur>",
         "<slur " + points + "/>"},
        {"<slur " + points + "><form endWidth=\"0.0625\" midWidth=\"0.0625\" dotDist=\"1\" dotWidth=\"0.75\"/></slur>", 3,
         1, "<slur " + points + " shape=\"dashed\"/>",
         "<slur " + points + "><form endWidth=\"0.0625\" midWidth=\"0.0625\" dotDist=\"1\" dotWidth=\"0.75\"/></slur>"},
        {"<slur " + points + " color=\"00FF00\"/>", 6, 0, "<slur " + points + " color=\"00FF00\"/>",
         "<slur " + points + " color=\"00FF00\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element.constData());
        setXmlWriteMode(c.readMode);
        CSlurObj slur;
        EXPECT_EQ(slur.ReadZRDX(XmlNode::parseString(c.element), nullptr), 0);
        setXmlWriteMode(6);
        EXPECT_EQ(slur.preset, c.preset);
        EXPECT_EQ(slur.points[1], QPoint(32, -96));
        EXPECT_EQ(slurobjtest::slurElement(slur, 6), c.writtenNew);
        EXPECT_EQ(slurobjtest::slurElement(slur, 3), c.writtenOld);
        CSlurObj again;
        again.ReadZRDX(XmlNode::parseString(slurobjtest::slurElement(slur, 6)), nullptr);
        EXPECT_EQ(slurobjtest::slurElement(again, 6), c.writtenNew) << "written, read and written again";
    }
    CSlurObj computed;
    computed.ReadZRDX(XmlNode::parseString("<slur/>"), nullptr);
    EXPECT_EQ(computed.points[0].x(), INT_MIN);
}

TEST_F(SlurObjTest, LegacyRecordKeepsTheFormAndTheNoAdjustBit)
{
    CSlurObj slur;
    slur.preset = -1;
    slur.form = SlurTieShape(3, 9, 0, 127);
    slur.noAdjust = true;
    QByteArray stream;
    {
        QBuffer buffer(&stream);
        buffer.open(QIODevice::WriteOnly);
        StreamArchive out(&buffer, StreamArchive::MODE_STORE);
        slur.Serialize(out);
    }
    EXPECT_EQ(quint8(stream.at(stream.size() - 1)), 0xFF);
    CSlurObj back;
    {
        QBuffer buffer(&stream);
        buffer.open(QIODevice::ReadOnly);
        StreamArchive in(&buffer, StreamArchive::MODE_LOAD);
        back.Serialize(in);
    }
    EXPECT_EQ(back.form.dotWidth, 127);
    EXPECT_TRUE(back.noAdjust);
    EXPECT_EQ(back.preset, -1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back.points[i], slur.points[i]);

    // A preset slur stores its preset's form and comes back as that preset.
    CSlurObj dashed;
    dashed.preset = 1;
    QByteArray presetStream;
    {
        QBuffer buffer(&presetStream);
        buffer.open(QIODevice::WriteOnly);
        StreamArchive out(&buffer, StreamArchive::MODE_STORE);
        dashed.Serialize(out);
    }
    CSlurObj dashedBack;
    QBuffer buffer(&presetStream);
    buffer.open(QIODevice::ReadOnly);
    StreamArchive in(&buffer, StreamArchive::MODE_LOAD);
    dashedBack.Serialize(in);
    EXPECT_EQ(dashedBack.preset, 1);
}

TEST_F(SlurObjTest, ContourOverTheNotesIsFittedAndMirrored)
{
    makeScore({"treble c4 d4 e4 f4"});
    score->System(0)->SynchVoices(false, false);   // the notes get their places
    ASSERT_GT(note(0, 4)->XPos(true), 0);
    auto* slur = attach<CSlurObj>(note(0, 1));
    slur->SetNoteRange(3);
    int side = 0;
    ASSERT_EQ(slur->AdjustToNotes(0, &side), 1);
    ASSERT_NE(side, 0);
    const int firstSide = side;
    // The curve bulges away from the notes on the chosen side.
    if (firstSide == 1)
        EXPECT_LT(slur->points[1].y(), slur->points[0].y());
    else
        EXPECT_GT(slur->points[1].y(), slur->points[0].y());
    EXPECT_EQ(slur->yStaveHintFromCoord(), firstSide);

    slur->Mirror();
    EXPECT_EQ(slur->yStaveHintFromCoord(), -firstSide) << "mirrored to the other side";

    // Mode 2 over a slur already where the contour puts it moves nothing.
    side = -firstSide;
    slur->AdjustToNotes(1, &side);
    side = -firstSide;
    EXPECT_EQ(slur->AdjustToNotes(2, &side), 0);

    CSlurObj loose;
    EXPECT_EQ(loose.AdjustToNotes(0, nullptr), 0);
    EXPECT_EQ(loose.points[0], QPoint(-32, 0));
}

TEST_F(SlurObjTest, SlursReadWithoutPointsAreShapedByTheScore)
{
    makeScore({"treble c4 d4 e4"});
    score->System(0)->SynchVoices(false, false);
    auto* slur = attach<CSlurObj>(note(0, 1));
    slur->SetNoteRange(2);
    slur->points[0].setX(CSlurObj::ComputedMarker);
    score->AdjustAutoSlurs();
    EXPECT_NE(slur->points[0].x(), INT_MIN);
    const QPoint shaped[4] = {slur->points[0], slur->points[1], slur->points[2], slur->points[3]};
    // Shaped slurs are left alone by the pass.
    slur->points[1] += QPoint(5, 5);
    score->AdjustAutoSlurs();
    EXPECT_EQ(slur->points[1], shaped[1] + QPoint(5, 5));
}

TEST_F(SlurObjTest, ArticulationsMakeRoomAtTheSlursEnd)
{
    // A two-note slur below up-stemmed notes starts one space below the
    // first chord's lower end; an articulation on the head side lowers it.
    struct Case {
        int articulation;
        int extra;   // added on the head side
    };
    const Case cases[] = {
        {NChord::ArtNone, 0},
        {NChord::ArtStaccato, 32},
        {NChord::ArtTenuto, 32},
        {NChord::ArtStaccatoTenuto, 56},
        {NChord::ArtNormalAccent, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.articulation);
        makeScore({"treble c,4 d,4"});
        score->System(0)->SynchVoices(false, false);
        auto* first = static_cast<NChord*>(note(0, 1));
        ASSERT_TRUE(first->IsChord());
        ASSERT_TRUE(first->stemUp);
        first->SetArticulation(c.articulation);
        auto* slur = attach<CSlurObj>(first);
        slur->SetNoteRange(1);
        int side = -1;
        slur->AdjustToNotes(0, &side);
        EXPECT_EQ(side, -1);
        EXPECT_EQ(slur->points[0].y(), first->yBottom + c.extra + 32);
    }
}

TEST_F(SlurObjTest, EndsOnBeamsAndOpenEndsReachTheSystemsEdge)
{
    // Above an up-stemmed pair the slur starts over the stem: beyond the head
    // on a plain stem, a little less far on a beamed one.
    for (const bool beamed : {false, true}) {
        SCOPED_TRACE(beamed);
        makeScore({beamed ? "treble 4/4 c,8 d,8 e,8 f,8" : "treble 4/4 c,4 d,4 e,4 f,4"});
        score->System(0)->SynchVoices(false, false);
        auto* first = static_cast<NChord*>(note(0, 2));
        ASSERT_TRUE(first->IsChord());
        ASSERT_EQ(first->beamLayout1 != 0, beamed);
        ASSERT_TRUE(first->stemUp);
        auto* slur = attach<CSlurObj>(first);
        slur->SetNoteRange(1);
        int side = 1;
        slur->AdjustToNotes(0, &side);
        const int hw = slur->UnscaleValue(first->HeadWidth());
        EXPECT_EQ(slur->points[0].x(), int(std::lround(hw * (beamed ? 6.0 / 5 : 5.0 / 4))));
    }

    // A range beyond the voice's end runs on to the edge of the system.
    makeScore({"treble c4 d4"});
    System* system = score->System(0);
    system->SynchVoices(false, false);
    NoteObj* last = note(0, 2);
    ASSERT_TRUE(last->IsChord());
    auto* slur = attach<CSlurObj>(note(0, 1));
    slur->SetNoteRange(5);
    int side = 1;
    slur->AdjustToNotes(0, &side);
    const int edge = system->finalWidth - system->GetStave(0)->LineDist() / 8;
    EXPECT_EQ(slur->points[3].x(), slur->UnscaleValue(edge - last->XPos(true)));
}

TEST_F(SlurObjTest, OpenEndsStartAfterTheTiedNotesNeighbourAndStopBeforeASignature)
{
    // A slur continued from the previous system starts just after what
    // stands before a tied first note, or a fixed distance before another one.
    makeScore({"treble c,4~ c,4 d,4"});
    score->System(0)->SynchVoices(false, false);
    VozOvudo* v = voice(0);
    for (const bool tied : {true, false}) {
        SCOPED_TRACE(tied);
        NoteObj* first = nullptr;
        for (int i = 0; i < v->NNoteObjs() && !first; ++i) {
            auto* chord = v->GetNoteObj(i)->IsChord() ? static_cast<NChord*>(v->GetNoteObj(i)) : nullptr;
            if (chord && chord->TieFlag(true) == tied && i > 0)
                first = chord;
        }
        ASSERT_NE(first, nullptr);
        auto* slur = attach<CSlurObj>(first);
        slur->continued = true;
        int side = 1;
        slur->AdjustToNotes(0, &side);
        const NoteObj* before = v->GetNoteObj(v->INoteObj(first) - 1);
        const int expected =
            tied ? slur->UnscaleValue(before->XPos(true) + before->DxRight() - first->XPos(true)) + 8 : -64;
        EXPECT_EQ(slur->points[0].x(), expected);
        first->RemoveDrawObj(slur);
        delete slur;
    }

    // Running on into the next system, a slur stops before the key signature
    // that closes this one.
    makeScore({"treble c,4 d,4 key:8"});
    score->System(0)->SynchVoices(false, false);
    v = voice(0);
    NoteObj* key = v->GetNoteObj(v->NNoteObjs() - 1);
    ASSERT_EQ(key->Type(), NoteObj::TypeKey);
    NoteObj* last = v->GetNoteObj(v->NNoteObjs() - 2);
    ASSERT_TRUE(last->IsChord());
    auto* slur = attach<CSlurObj>(note(0, 1));
    slur->SetNoteRange(4);
    int side = 1;
    slur->AdjustToNotes(0, &side);
    EXPECT_EQ(slur->points[3].x(), slur->UnscaleValue(key->XPos(true) - key->DxLeft() - last->XPos(true)));
}

TEST_F(SlurObjTest, CrossStaffNotesShapeTheSlurOnTheStaveTheyStandOn)
{
    // The upper stave's chords may be notated on the stave below. The contour
    // is found where the notes are seen; each end's points stay relative to
    // the stave its chord stands on.
    auto slurOver = [this](const char* upper, int firstStaff, int lastStaff, QPoint out[4]) {
        makeScore({QString::fromLatin1(upper) + QStringLiteral(" ; treble c,4 c,4")});
        score->layout.SetBracket(0, 1, 2);   // one brace: the staves share chords
        score->System(0)->CalcStavePositions();
        score->System(0)->SynchVoices(false, false);
        auto* first = static_cast<NChord*>(note(0, 1));
        auto* last = static_cast<NChord*>(note(0, 2));
        first->SetNotationStaff(firstStaff);
        last->SetNotationStaff(lastStaff);
        first->RecalcMetrics();
        last->RecalcMetrics();
        auto* slur = attach<CSlurObj>(first);
        slur->SetNoteRange(1);
        int side = -1;
        slur->AdjustToNotes(0, &side);
        for (int i = 0; i < 4; ++i)
            out[i] = slur->points[i];
        int line = 0, y = 0;
        return lastStaff != 0 && last->GetNotationStave(line, y, 0) ? slur->UnscaleValue(y) : 0;
    };
    QPoint plain[4], both[4], mixed[4], deep[4];
    EXPECT_EQ(slurOver("treble c,4 c,4", 0, 0, plain), 0);
    // Both ends on the stave below: the same shape as on the own stave.
    const int offset = slurOver("treble c,4 c,4", 1, 1, both);
    ASSERT_EQ(offset, 256) << "the stave below lies eight spaces lower";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(both[i], plain[i]) << i;
    // Only the end on the stave below: the curve is that of a slur to a note
    // sixteen steps (eight spaces) lower on the own stave, its end half
    // given relative to the stave below.
    EXPECT_EQ(slurOver("treble c,4 c,4", 0, 1, mixed), offset);
    slurOver("treble c,4 a,,,,4", 0, 0, deep);
    ASSERT_NE(deep[1], plain[1]) << "the lower end tilts the curve";
    EXPECT_EQ(mixed[0], deep[0]);
    EXPECT_EQ(mixed[1], deep[1]);
    EXPECT_EQ(mixed[2] + QPoint(0, offset), deep[2]);
    EXPECT_EQ(mixed[3] + QPoint(0, offset), deep[3]);
    EXPECT_EQ(mixed[3], plain[3]) << "the end stands at its own note";
}
