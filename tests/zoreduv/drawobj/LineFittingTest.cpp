// The horizontal fitting of lines in mode 1: connectors start right of the
// heads (or their dots) and end left of the last heads and their accidentals;
// a continued connector starts after what opens its system, one running on
// into the next system ends at its system's end; an arpeggio sign stands
// left of its chord and its accidentals. Mode 0 keeps the heights.
#include "DrawObjFixture.h"

#include "drawobj/CLineObj.h"
#include "drawobj/CWavyLineObj.h"
#include "model/DurationalObj.h"
#include "model/NChord.h"

#include <functional>

namespace linefittingtest {

// Scene x of the system a note stands in.
int systemX(const NoteObj* obj)
{
    return obj->voice->stave->system->x;
}

} // namespace linefittingtest

class LineFittingTest : public DrawObjTest
{
protected:
    void layOut()
    {
        for (int i = 0; i < score->NSystems(); ++i)
            score->System(i)->SynchVoices(false, false);
    }
};

TEST_F(LineFittingTest, ConnectorEndsSitBesideTheHeadsTheyJoin)
{
    struct Case {
        const char* what;
        QStringList systems;
        int system;
        int index;
        int range;
        bool continued;
        // The expected x1 and x2 (drawing units) of the fitted line.
        std::function<QPoint(const CLineObj&)> expected;
    };
    const Case cases[] = {
        {"from right of the first head to left of the last", {"treble c4 d4 e4"}, 0, 1, 2, false,
         [](const CLineObj& line) {
             return QPoint(line.UnscaleValue(static_cast<DurationalObj*>(line.Owner())->HeadWidth()) + 8, -8);
         }},
        {"a dotted first note: from right of its dots", {"treble c4. d8 e4"}, 0, 1, 2, false,
         [](const CLineObj& line) {
             return QPoint(line.UnscaleValue(line.Owner()->DxRightSpace()) + 8, -8);
         }},
        {"an accidental before the last head: left of it", {"treble c4 d4 fis4"}, 0, 1, 2, false,
         [](const CLineObj& line) {
             const int accidental = line.EndNote()->GetAccidentalsDx();
             EXPECT_LT(accidental, 0);
             return QPoint(line.UnscaleValue(static_cast<DurationalObj*>(line.Owner())->HeadWidth()) + 8,
                           line.UnscaleValue(accidental) - 8);
         }},
        {"running on into the next system: to the system's end", {"treble c4 d4 e4", "treble f4 g4"}, 0, 3, 2, false,
         [](const CLineObj& line) {
             const System* system = line.Owner()->voice->stave->system;
             const int end = system->x + (system->justifyWidth > 0 ? system->justifyWidth : system->naturalWidth);
             return QPoint(line.UnscaleValue(static_cast<DurationalObj*>(line.Owner())->HeadWidth()) + 8,
                           line.UnscaleValue(end - line.AnchorPoint(true).x()) - 8);
         }},
        {"continued from the system before: after the clef", {"treble c4 d4 e4", "treble f4 g4"}, 1, 1, 1, true,
         [](const CLineObj& line) {
             const NoteObj* clef = line.Owner()->voice->GetNoteObj(0);
             const int after = linefittingtest::systemX(clef) + clef->XPos(true) + clef->DxRightSpace();
             return QPoint(line.UnscaleValue(after - line.AnchorPoint(false).x()) + 16, -8);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeScore(c.systems);
        layOut();
        auto* line = attach<CLineObj>(note(c.system, c.index));
        line->SetNoteRange(c.range);
        line->continued = c.continued;
        ASSERT_TRUE(line->IsConnectorLine());
        line->point1 = QPoint(500, 0);
        line->point2 = QPoint(-500, 0);
        EXPECT_EQ(line->AdjustToNotes(1, nullptr), 1);
        const QPoint expected = c.expected(*line);
        EXPECT_EQ(line->point1.x(), expected.x());
        EXPECT_EQ(line->point2.x(), expected.y());
        // The start stands right of the owner's x (left of it when continued from the system before),
        // the end left of the end note's x (right of it when running on into the next system).
        if (c.continued)
            EXPECT_LT(line->ScenePos1().x(), line->AnchorPoint(false).x());
        else
            EXPECT_GT(line->ScenePos1().x(), line->AnchorPoint(false).x());
        if (line->NoteRangeOverruns())
            EXPECT_GT(line->ScenePos2().x(), line->AnchorPoint(true).x());
        else
            EXPECT_LT(line->ScenePos2().x(), line->AnchorPoint(true).x());

        // Mode 2 fits only the heights and leaves the ends where they are.
        line->point1.setX(3);
        line->point2.setX(-3);
        EXPECT_EQ(line->AdjustToNotes(2, nullptr), 1);
        EXPECT_EQ(line->point1.x(), 3);
        EXPECT_EQ(line->point2.x(), -3);
    }
}

TEST_F(LineFittingTest, ArpeggioSignStandsLeftOfItsChord)
{
    struct Case {
        const char* what;
        const char* system;
        bool accidental;
    };
    const Case cases[] = {
        {"plain chord", "treble <c e g>4", false},
        {"chord with a sharp", "treble <c e gis>4", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeScore({c.system});
        layOut();
        auto* chord = static_cast<NChord*>(note(0, 1));
        auto* arpeggio = attach<CWavyLineObj>(chord);
        arpeggio->fullWaves = false;
        ASSERT_TRUE(arpeggio->IsFreeWavyLine());
        EXPECT_EQ(arpeggio->AdjustToNotes(1, nullptr), 1);
        const int left = arpeggio->LeftOfOwnerX();
        EXPECT_EQ(left, arpeggio->UnscaleValue(chord->GetAccidentalsDx()) - 20);
        if (c.accidental)
            EXPECT_LT(left, -20);
        else
            EXPECT_EQ(left, -20);
        EXPECT_EQ(arpeggio->point1.x(), left);
        EXPECT_EQ(arpeggio->point2.x(), left);
        EXPECT_EQ(arpeggio->point1.y(), 16 * chord->StaffStep(chord->MaxExtent(), false) - 16);
        EXPECT_EQ(arpeggio->point2.y(), 16 * (chord->StaffStep(chord->MinExtent(), false) + 1));

        // Mode 0 stands it over its anchor and keeps its heights.
        arpeggio->point1.setY(-7);
        arpeggio->point2.setY(9);
        EXPECT_EQ(arpeggio->AdjustToNotes(0, nullptr), 1);
        EXPECT_EQ(arpeggio->point1, QPoint(0, -7));
        EXPECT_EQ(arpeggio->point2, QPoint(0, 9));
    }
    CWavyLineObj loose;
    EXPECT_EQ(loose.LeftOfOwnerX(), 0);
    EXPECT_EQ(loose.AdjustToNotes(1, nullptr), 0);
}
