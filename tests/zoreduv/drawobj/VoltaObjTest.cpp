// Voltas and octave brackets: numbers as read and written, the property
// record's numbers and sides, octave values out of range, and where a volta
// ends at a repeat barline.
#include "../fileformat/XmlStateFixture.h"
#include "../model/ScoreText.h"

#include "drawobj/CVoltaObj.h"
#include "drawobj/DrawObjFactory.h"
#include "drawobj/props/DrawObjProps.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <QBuffer>

#include <memory>

namespace voltaobjtest {

// Gives the text of the single element the object writes under a temporary parent, without the
// parent itself.
QByteArray written(DrawObj& obj)
{
    XmlNode drawObj = XmlNode::createTopNode("drawObj");
    obj.WriteZRDX(drawObj, nullptr);
    return drawObj.child(0).toByteArray(false);
}

} // namespace voltaobjtest

class VoltaObjTest : public XmlStateTest
{
};

// A lone firstNumber is also taken as lastNumber, so "2" gives 2 and 2. Without numbers the volta
// holds 1 and 0, has an empty label and writes no number attributes.
TEST_F(VoltaObjTest, NumbersAreReadNormalisedAndWrittenBack)
{
    struct Case {
        const char* element;
        int first, last;
        QString label;
        const char* expected;
    };
    const Case cases[] = {
        {"<volta x1=\"0\" x2=\"4\" y=\"-5\" firstNumber=\"2\"/>", 2, 2, QStringLiteral("2."), nullptr},
        {"<volta x1=\"0\" x2=\"4\" y=\"-5\"/>", 1, 0, QString(), nullptr},
        {"<volta x1=\"0\" x2=\"4\" y=\"-5\" firstNumber=\"1\" lastNumber=\"3\"/>", 1, 3,
         QStringLiteral("1. \u2013 3."), nullptr},
        {"<volta x1=\"0\" x2=\"4\" y=\"-5\" firstNumber=\"1\" lastNumber=\"3\" allNumbers=\"true\"/>", 1, 3,
         QStringLiteral("1. 2. 3."), nullptr},
        {"<volta x1=\"0\" x2=\"4\" y=\"-5\" leftBent=\"false\" rightBent=\"false\" upBent=\"true\"/>", 1, 0, QString(),
         "<volta x1=\"0\" x2=\"4\" y=\"-5\" leftBent=\"false\" rightBent=\"false\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // A new volta for each case, so that attributes missing from one element cannot show
        // values left by the case before.
        CVoltaObj volta;
        ASSERT_EQ(volta.ReadZRDX(XmlNode::parseString(c.element), nullptr), 0);
        EXPECT_EQ(volta.firstNumber, c.first);
        EXPECT_EQ(volta.lastNumber, c.last);
        // A range is shown by its two ends with a dash, or with allNumbers as every number in
        // turn: "1. 2. 3.".
        EXPECT_EQ(volta.NumberLabel(), c.label);
        EXPECT_EQ(voltaobjtest::written(volta), QByteArray(c.expected ? c.expected : c.element));
    }
}

TEST_F(VoltaObjTest, PropertyNumbersAreOrderedAndLimited)
{
    struct Case {
        int first, last;
        int storedFirst, storedLast;
    };
    // Numbers in the wrong order are swapped: 3, 1 becomes 1, 3. A last number of 0 follows the
    // first, and 12 is limited to 9, so 12, 0 becomes 9, 9. A first number of 0 means no numbers
    // and is stored as 1, 0 whatever the last one was.
    const Case cases[] = {{3, 1, 1, 3}, {12, 0, 9, 9}, {0, 5, 1, 0}, {2, 2, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.last);
        CVoltaObj volta;
        DrawObjProps props;
        // Filling the record from the volta keeps the other properties as they are when it is
        // handed back.
        volta.getProps(props);
        props.volta.firstNumber = c.first;
        props.volta.lastNumber = c.last;
        volta.setProps(props);
        EXPECT_EQ(volta.firstNumber, c.storedFirst);
        EXPECT_EQ(volta.lastNumber, c.storedLast);
    }
}

TEST_F(VoltaObjTest, OctaveBracketsKeepTheirValuesInRange)
{
    QByteArray text = "<octaveClef x1=\"0\" x2=\"4\" y=\"-5\" octave=\"5\"/>";
    // The element is kept in a variable because ReadZRDX changes it: octave 5 is out of range and
    // becomes -1 in the object and in the attribute alike.
    XmlNode element = XmlNode::parseString(text.constData());
    COctaveClefObj bracket;
    ASSERT_EQ(bracket.ReadZRDX(element, nullptr), 0);
    EXPECT_EQ(bracket.octave, -1);
    EXPECT_TRUE(bracket.upBent);
    EXPECT_EQ(QByteArray(element.getAttribute("octave")), QByteArray("-1")) << "the attribute is rewritten";
    EXPECT_EQ(voltaobjtest::written(bracket), QByteArray("<octaveClef x1=\"0\" x2=\"4\" y=\"-5\" octave=\"-1\"/>"));

    COctaveClefObj two;
    two.octave = 2;
    DrawObjProps props;
    two.getProps(props);
    // Asks for the number without its suffix, which setProps does not grant to a bracket with
    // octave 2.
    props.octaveClef.onlyNumber = 1;
    two.setProps(props);
    EXPECT_TRUE(two.showSuffix) << "a two-octave bracket keeps its suffix";

    setXmlWriteMode(2);
    // Counting starts afresh, so the loss reported below belongs to this write, in which the
    // bracket is turned into a volta element.
    setLostFeatureCount(0);
    const QByteArray old = voltaobjtest::written(two);
    EXPECT_TRUE(old.startsWith("<volta")) << old.constData();
    EXPECT_GE(lostFeatureCount(), 1);
}

// The loaded volta starts from defaults, so the hooks, numbers and length set here can match in
// the XML text only if the record carried them.
TEST_F(VoltaObjTest, LegacyRecordKeepsHooksNumbersAndScope)
{
    CVoltaObj volta;
    volta.leftBent = false;
    volta.dotted = true;
    volta.firstNumber = 2;
    volta.lastNumber = 3;
    volta.allNumbers = true;
    volta.x2 = 250;
    QByteArray stream;
    {
        QBuffer buffer(&stream);
        buffer.open(QIODevice::WriteOnly);
        StreamArchive ar(&buffer, StreamArchive::MODE_STORE);
        volta.Serialize(ar);
    }
    CVoltaObj back;
    QBuffer buffer(&stream);
    buffer.open(QIODevice::ReadOnly);
    StreamArchive ar(&buffer, StreamArchive::MODE_LOAD);
    back.Serialize(ar);
    EXPECT_EQ(voltaobjtest::written(back), voltaobjtest::written(volta));
    // The scope is checked on the field itself, apart from the text comparison.
    EXPECT_EQ(back.anchorMode.scope, AnchorMode::ScopeSystem);
}

TEST_F(VoltaObjTest, AVoltaStopsBeforeARepeatBarline)
{
    std::unique_ptr<Score> score(scoretext::score({QStringLiteral("treble c4 d4 :| e4")}));
    VozOvudo* voice = score->System(0)->GetStave(0)->GetVoice(0);
    NoteObj* first = nullptr;
    NoteObj* barline = nullptr;
    for (int i = 0; i < voice->NNoteObjs(); ++i) {
        NoteObj* o = voice->GetNoteObj(i);
        // Positions 500 apart by index. With the clef at 0, d is at 1000, the repeat barline at
        // 1500 and e at 2000.
        o->x = 500 * i;
        if (o->IsChord() && !first)
            first = o;
        if (o->Type() == NoteObj::TypeExplicitBarline)
            barline = o;
    }
    // Both pointers are used below, so the test stops here if the score was not built as expected.
    ASSERT_TRUE(first && barline);
    auto* volta = new CVoltaObj(first);
    first->InsertDrawObj(volta);
    // The range ends on the chord before the barline.
    volta->SetNoteRange(1);
    ASSERT_EQ(volta->AdjustToNotes(1, nullptr), 1);
    // The object just before the barline is d, where range 1 from c ends.
    const NoteObj* end = voice->GetNoteObj(voice->INoteObj(barline) - 1);
    // x2 counts from d: the 500 scene units up to the barline are converted to the volta's units,
    // then 12 are taken off.
    EXPECT_EQ(volta->x2, volta->UnscaleValue(barline->XPos() - end->XPos()) - 12);
    volta->SetNoteRange(2);
    volta->AdjustToNotes(1, nullptr);
    // Here the end object is the barline itself, so the distance is 0 and x2 goes negative.
    EXPECT_EQ(volta->x2, -12) << "a range ending on the repeat barline stops 12 units before it";
}
