// Hairpins and wavy lines: their element forms (what is clamped, what is left
// out), old files giving hairpins the brace scope, hairpin spans over their
// notes with the shortest length, and arpeggio signs rounded to whole waves.
#include "DrawObjFixture.h"

#include "drawobj/CWavyLineObj.h"
#include "drawobj/CWedgeObj.h"
#include "drawobj/props/DrawObjProps.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"

namespace wedgewavytest {

QByteArray elementOf(DrawObj& obj)
{
    XmlNode drawObj = XmlNode::createTopNode("drawObj");
    obj.WriteZRDX(drawObj, nullptr);
    return drawObj.child(0).toByteArray(false);
}

} // namespace wedgewavytest


class WedgeWavyLineTest : public DrawObjTest
{
};

TEST_F(WedgeWavyLineTest, WavyLineElements)
{
    struct Case {
        const char* element;
        int waveLen;
        bool fullWaves;
        const char* written;
    };
    const Case cases[] = {
        {"<wavyLine x1=\"0\" y1=\"-4\" x2=\"3\" y2=\"-4\" waveLen=\"4\"/>", 8, true,
         "<wavyLine x1=\"0\" y1=\"-4\" x2=\"3\" y2=\"-4\" waveLen=\"8\"/>"},
        {"<wavyLine x1=\"0\" y1=\"-4\" x2=\"3\" y2=\"-4\" waveLen=\"500\" fullWaves=\"false\"/>", 240, false,
         "<wavyLine x1=\"0\" y1=\"-4\" x2=\"3\" y2=\"-4\" waveLen=\"240\" fullWaves=\"false\"/>"},
        {"<wavyLine x1=\"0\" y1=\"-4\" x2=\"3\" y2=\"-4\" waveLen=\"32\"/>", 32, true,
         "<wavyLine x1=\"0\" y1=\"-4\" x2=\"3\" y2=\"-4\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        CWavyLineObj wavy;
        EXPECT_EQ(wavy.ReadZRDX(XmlNode::parseString(c.element), nullptr), 0);
        EXPECT_EQ(wavy.waveLen, c.waveLen);
        EXPECT_EQ(wavy.fullWaves, c.fullWaves);
        EXPECT_EQ(wedgewavytest::elementOf(wavy), QByteArray(c.written));
    }
}

TEST_F(WedgeWavyLineTest, HairpinElementsAndOldFiles)
{
    CWedgeObj cresc;
    EXPECT_EQ(cresc.Span(), 32);
    EXPECT_FALSE(cresc.IsDecrescendo());
    EXPECT_EQ(cresc.anchorMode.scope, 2);
    EXPECT_EQ(cresc.SubTypeName(), QStringLiteral("CRESC"));
    EXPECT_EQ(wedgewavytest::elementOf(cresc), QByteArray("<wedge x1=\"0\" y1=\"4\" x2=\"4.6875\" y2=\"4\" lineWidth=\"0.1\"/>"))
        << "the default span is not written, the width always";

    CWedgeObj dim(nullptr, true);
    dim.SetSpan(48);
    EXPECT_EQ(dim.SubTypeName(), QStringLiteral("DECRESC"));
    const QByteArray written = wedgewavytest::elementOf(dim);
    EXPECT_EQ(written,
              QByteArray("<wedge x1=\"0\" y1=\"4\" x2=\"4.6875\" y2=\"4\" lineWidth=\"0.1\" span=\"1.5\" decrescendo=\"true\"/>"));
    CWedgeObj back;
    back.anchorMode.scope = 1;
    back.ReadZRDX(XmlNode::parseString(written), nullptr);
    EXPECT_TRUE(back.IsDecrescendo());
    EXPECT_EQ(back.Span(), 48);
    EXPECT_EQ(back.anchorMode.scope, 1) << "a current file keeps the scope read";
    setXmlWriteMode(2);
    CWedgeObj old;
    old.anchorMode.scope = 1;
    old.ReadZRDX(XmlNode::parseString(written), nullptr);
    EXPECT_EQ(old.anchorMode.scope, 2) << "old files give hairpins the brace scope";
    setXmlWriteMode(6);

    // The property record clamps the opening and keeps the decrescendo bit apart.
    DrawObjProps props;
    dim.getProps(props);
    EXPECT_EQ(props.wedge.span, 48);
    props.wedge.span = 200;
    dim.setProps(props);
    EXPECT_EQ(dim.Span(), 96);
    EXPECT_TRUE(dim.IsDecrescendo());
}

TEST_F(WedgeWavyLineTest, HairpinSpansItsNotesAndKeepsAShortestLength)
{
    makeScore({"treble c4 d4 e4 f4"});
    score->System(0)->SynchVoices(false, false);
    auto* hairpin = new CWedgeObj(note(0, 1), false);
    note(0, 1)->InsertDrawObj(hairpin);
    hairpin->SetNoteRange(2);
    int side = -1;
    EXPECT_GE(hairpin->AdjustToNotes(1, &side), 1);
    EXPECT_EQ(hairpin->point1.x(), 0);
    // It ends one stave space before the note after its range (x2 counts from the end note's anchor).
    const int expectedEnd = hairpin->AnchorPoint(true).x() + note(0, 4)->XPos(true) - hairpin->StaveScale()
                            - note(0, 3)->XPos(true);
    EXPECT_NEAR(hairpin->ScenePos2().x(), expectedEnd, 2);

    // Over a single note with no room, the ends are pushed apart to one stave space.
    auto* tiny = new CWedgeObj(note(0, 2), true);
    note(0, 2)->InsertDrawObj(tiny);
    tiny->SetNoteRange(0);
    side = -1;
    tiny->AdjustToNotes(1, &side);
    EXPECT_GE(tiny->UnscaleValue(tiny->ScenePos2().x() - tiny->ScenePos1().x()), 31);

    CWedgeObj loose;
    EXPECT_EQ(loose.AdjustToNotes(1, nullptr), 0);
}

TEST_F(WedgeWavyLineTest, ArpeggioSignIsRoundedToWholeWaves)
{
    makeScore({"treble c4"});
    auto* arpeggio = new CWavyLineObj(note(0, 1));
    note(0, 1)->InsertDrawObj(arpeggio);
    ASSERT_TRUE(arpeggio->IsFreeWavyLine());
    arpeggio->point1 = QPoint(-20, 0);
    arpeggio->point2 = QPoint(-20, 70);
    // Fitted, the sign spans its chord and its length is a whole number of waves.
    EXPECT_EQ(arpeggio->AdjustToNotes(2, nullptr), 1);
    EXPECT_EQ(std::abs(arpeggio->point2.y() - arpeggio->point1.y()) % 32, 0);
    EXPECT_LT(arpeggio->point1.y(), arpeggio->point2.y());

    // With a note range it is a connector: not rounded.
    auto* trillLine = new CWavyLineObj(note(0, 1));
    note(0, 1)->InsertDrawObj(trillLine);
    trillLine->SetNoteRange(1);
    EXPECT_FALSE(trillLine->IsFreeWavyLine());
}
