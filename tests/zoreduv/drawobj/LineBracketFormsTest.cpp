// The element, dictionary-free and legacy forms of lines and brackets: the
// defaults, what a sparse element reads as, what is left out when written,
// the lost features of old write modes, the bracket's property record rules
// and its fitting over a chord.
#include "DrawObjFixture.h"

#include "drawobj/CBracketObj.h"
#include "drawobj/CLineObj.h"
#include "drawobj/props/DrawObjProps.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "model/NChord.h"

#include <QBuffer>

#include <climits>

namespace linebrackettest {

// The kind's element as written into a fresh drawObj element.
QByteArray writtenElement(DrawObj& obj)
{
    XmlNode drawObj = XmlNode::createTopNode("drawObj");
    obj.WriteZRDX(drawObj, nullptr);
    return drawObj.child(0).toByteArray(false);
}

template <typename Kind>
void legacyRoundTrip(Kind& source, Kind& back)
{
    QByteArray stream;
    {
        QBuffer buffer(&stream);
        buffer.open(QIODevice::WriteOnly);
        StreamArchive out(&buffer, StreamArchive::MODE_STORE);
        source.Serialize(out);
    }
    QBuffer buffer(&stream);
    buffer.open(QIODevice::ReadOnly);
    StreamArchive in(&buffer, StreamArchive::MODE_LOAD);
    back.Serialize(in);
}

} // namespace linebrackettest


class LineBracketFormsTest : public DrawObjTest
{
protected:
    void SetUp() override
    {
        DrawObjTest::SetUp();
        kinds.reset();   // the real line kind, not the test stand-in
    }
};

TEST_F(LineBracketFormsTest, LineElementsReadAndWriteBack)
{
    CLineObj fresh;
    EXPECT_EQ(fresh.point1, QPoint(-16, -128));
    EXPECT_EQ(fresh.point2, QPoint(48, -64));
    EXPECT_EQ(fresh.lineWidth, 1);
    EXPECT_TRUE(fresh.noAdjust);

    struct Case {
        const char* element;
        QPoint p1, p2;
        int width;
        const char* written;
    };
    const Case cases[] = {
        {"<line/>", QPoint(0, 0), QPoint(0, 0), 1, "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"0\"/>"},
        {"<line x1=\"1\" y1=\"-2\" x2=\"3.5\" y2=\"-2\" lineWidth=\"0.1\"/>", QPoint(32, -64), QPoint(112, -64), 1,
         "<line x1=\"1\" y1=\"-2\" x2=\"3.5\" y2=\"-2\"/>"},
        {"<line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\" lineWidth=\"0.25\" color=\"FF0000\"/>", QPoint(0, 0),
         QPoint(32, 32), 2, "<line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\" color=\"FF0000\" lineWidth=\"0.2\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        QByteArray log;
        QBuffer logDevice(&log);
        logDevice.open(QIODevice::WriteOnly);
        setXmlLogDevice(&logDevice);
        CLineObj line;
        EXPECT_EQ(line.ReadZRDX(XmlNode::parseString(c.element), nullptr), 0);
        setXmlLogDevice(nullptr);
        EXPECT_EQ(line.point1, c.p1);
        EXPECT_EQ(line.point2, c.p2);
        EXPECT_EQ(line.lineWidth, c.width);
        EXPECT_EQ(linebrackettest::writtenElement(line), QByteArray(c.written));
        if (QByteArray(c.element) == "<line/>")
            EXPECT_EQ(log.count("required float attribute"), 4) << log.constData();
        // Written, read and written again: the same text.
        CLineObj again;
        again.ReadZRDX(XmlNode::parseString(linebrackettest::writtenElement(line)), nullptr);
        EXPECT_EQ(linebrackettest::writtenElement(again), QByteArray(c.written));
    }
    CLineObj red;
    red.SetLineColor(QColor(255, 0, 0));
    EXPECT_EQ(red.color, 0x0000FF);
    EXPECT_EQ(red.GetLineColor(), QColor(255, 0, 0));
}

TEST_F(LineBracketFormsTest, ScopedLineCountsALostFeatureOnlyInOldModes)
{
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        CLineObj line;
        line.anchorMode.scope = AnchorMode::ScopeVoice + 1;
        setXmlWriteMode(mode);
        setLostFeatureCount(0);
        linebrackettest::writtenElement(line);
        EXPECT_EQ(lostFeatureCount(), mode == 2 ? 1 : 0);
    }
    setXmlWriteMode(6);
}

TEST_F(LineBracketFormsTest, BracketElementsReadAndWriteBack)
{
    struct Case {
        const char* element;
        int orientation;
        int number;
        const char* written;
    };
    const Case cases[] = {
        {"<bracket x1=\"0\" y1=\"-3\" x2=\"4\" y2=\"-3\"/>", CBracketObj::OrientationNone, 1,
         "<bracket x1=\"0\" y1=\"-3\" x2=\"4\" y2=\"-3\" number=\"0\"/>"},
        {"<bracket x1=\"0\" y1=\"-3\" x2=\"4\" y2=\"-3\" orientation=\"down\" number=\"5\"/>",
         CBracketObj::OrientationDown, 5, "<bracket x1=\"0\" y1=\"-3\" x2=\"4\" y2=\"-3\" orientation=\"down\" number=\"5\"/>"},
        {"<bracket x1=\"0\" y1=\"-3\" x2=\"4\" y2=\"-3\" orientation=\"up\" number=\"0\"/>", CBracketObj::OrientationUp,
         1, "<bracket x1=\"0\" y1=\"-3\" x2=\"4\" y2=\"-3\" orientation=\"up\" number=\"0\"/>"},
        {"<bracket x1=\"0\" y1=\"-3\" x2=\"4\" y2=\"-3\" orientation=\"none\" number=\"3\"/>",
         CBracketObj::OrientationNone, 3, "<bracket x1=\"0\" y1=\"-3\" x2=\"4\" y2=\"-3\" number=\"3\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        CBracketObj bracket;
        EXPECT_EQ(bracket.ReadZRDX(XmlNode::parseString(c.element), nullptr), 0);
        EXPECT_EQ(bracket.orientation, c.orientation);
        EXPECT_EQ(bracket.number, c.number);
        EXPECT_EQ(linebrackettest::writtenElement(bracket), QByteArray(c.written));
        CBracketObj back;
        linebrackettest::legacyRoundTrip(bracket, back);
        EXPECT_EQ(back.point1, bracket.point1);
        EXPECT_EQ(back.point2, bracket.point2);
        EXPECT_EQ(back.orientation, bracket.orientation);
        EXPECT_EQ(back.number, bracket.number);
    }
    // Without coordinates the bracket waits for its fitting and keeps its defaults.
    CBracketObj computed;
    computed.ReadZRDX(XmlNode::parseString("<bracket/>"), nullptr);
    EXPECT_TRUE(computed.NeedsComputedGeometry());
    EXPECT_EQ(computed.point1.x(), INT_MIN);
    EXPECT_EQ(computed.orientation, CBracketObj::OrientationUp);
    EXPECT_EQ(computed.number, 3);
    EXPECT_FALSE(computed.noAdjust);
}

TEST_F(LineBracketFormsTest, BracketPropertyRecordIsClamped)
{
    makeScore({"treble c4 d4 e4"});
    struct Case {
        int number;
        int orientation;
        int storedNumber;
        int storedOrientation;
    };
    const Case cases[] = {
        {20, 0, 15, 0},
        {-3, 1, 1, 1},
        {4, 5, 4, 2},
        {1, 2, 1, 0},   // nothing would show: the hooks come back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        auto* bracket = attach<CBracketObj>(note(0, 1));
        DrawObjProps props;
        bracket->getProps(props);
        props.bracket.number = c.number;
        props.bracket.orientation = c.orientation;
        bracket->setProps(props);
        EXPECT_EQ(bracket->number, c.storedNumber);
        EXPECT_EQ(bracket->orientation, c.storedOrientation);
        note(0, 1)->RemoveDrawObj(bracket);
        delete bracket;
    }
}

TEST_F(LineBracketFormsTest, BracketsFitAboveAndBelowTheirNotes)
{
    makeScore({"treble c4 d4 e4"});
    for (int orientation : {int(CBracketObj::OrientationUp), int(CBracketObj::OrientationDown)}) {
        SCOPED_TRACE(orientation);
        auto* bracket = attach<CBracketObj>(note(0, 1));
        bracket->SetNoteRange(2);
        bracket->orientation = qint8(orientation);
        EXPECT_EQ(bracket->AdjustToNotes(0, nullptr), 1);
        if (orientation == CBracketObj::OrientationUp) {
            EXPECT_LT(bracket->point1.y(), 0) << "above the heads";
            EXPECT_LT(bracket->point2.y(), 0);
        } else {
            EXPECT_GT(bracket->point1.y(), 0) << "below the heads";
            EXPECT_GT(bracket->point2.y(), 0);
        }
        EXPECT_EQ(bracket->point1.x(), 0);
        // A side given in mode 1 turns the hooks and reports the change.
        int side = orientation == CBracketObj::OrientationUp ? -1 : 1;
        EXPECT_EQ(bracket->AdjustToNotes(1, &side), 2);
        EXPECT_EQ(bracket->orientation, orientation == CBracketObj::OrientationUp ? 1 : 0);
        note(0, 1)->RemoveDrawObj(bracket);
        delete bracket;
    }
    // Page objects and unowned brackets are left alone.
    CBracketObj loose;
    EXPECT_EQ(loose.AdjustToNotes(0, nullptr), 0);
    EXPECT_EQ(loose.point2, QPoint(150, 0));
}

TEST_F(LineBracketFormsTest, BracketsReachStemsOverBeamsAndStayOutsideTheLines)
{
    // Over a beam with stems up the bracket above starts at the stems.
    for (const bool beamed : {false, true}) {
        SCOPED_TRACE(beamed);
        makeScore({beamed ? "treble 4/4 c,8 d,8 e,8 f,8" : "treble 4/4 c,4 d,4 e,4 f,4"});
        score->System(0)->SynchVoices(false, false);
        auto* first = static_cast<NChord*>(note(0, 2));
        ASSERT_TRUE(first->IsChord());
        ASSERT_TRUE(first->stemUp);
        ASSERT_EQ(first->beamLayout1 != 0, beamed);
        auto* bracket = attach<CBracketObj>(first);
        bracket->SetNoteRange(2);
        bracket->AdjustToNotes(0, nullptr);
        EXPECT_EQ(bracket->point1.x(), beamed ? bracket->UnscaleValue(first->HeadWidth()) : 0);
    }

    // Notes far below the stave: fitted to the notes (mode 0) the bracket
    // above may enter the lines; placed on a side (mode 1) it stays above them.
    makeScore({"treble c,,4 d,,4 e,,4"});
    score->System(0)->SynchVoices(false, false);
    auto* first = static_cast<NChord*>(note(0, 1));
    ASSERT_TRUE(first->stemUp);
    int lineTop = 0, lineBottom = 0;
    ASSERT_TRUE(score->System(0)->GetStave(0)->GetLinesRange(lineTop, lineBottom, false));
    ASSERT_GT(first->yTop, lineTop) << "the chord stays below the top line";
    auto* bracket = attach<CBracketObj>(first);
    bracket->SetNoteRange(2);
    bracket->AdjustToNotes(0, nullptr);
    EXPECT_EQ(bracket->point1.y(), first->yTop - 48);
    int side = 1;
    bracket->AdjustToNotes(1, &side);
    EXPECT_EQ(bracket->point1.y(), lineTop - 48);

    // Over one chord without a range both ends stand at the head's centre.
    auto* single = attach<CBracketObj>(first);
    single->AdjustToNotes(0, nullptr);
    const int centre = single->UnscaleValue(first->HeadWidth()) / 2;
    EXPECT_EQ(single->point1.x(), centre);
    EXPECT_EQ(single->point2.x(), centre);
}

TEST_F(LineBracketFormsTest, BeamedRestsGiveTheBracketTheirBeam)
{
    // A rest at the start of the bracket keeps the extent -64..64, except on
    // its stem side when it lies in a beam: there the beam's y at the rest
    // (in scene units, as the beam pass stores it) is its extent.
    makeScore({"treble r8 c8 d8 e8"});
    auto* rest = static_cast<DurationalObj*>(note(0, 1));
    ASSERT_TRUE(rest->IsRest());
    const int lineDist = voice(0)->stave->LineDist();
    struct Case {
        bool beamed;
        bool restStemUp;
        int orientation;
        int beamLines;   // the beam's y at the rest, in line distances
        int y;           // the bracket's first point
    };
    const Case cases[] = {
        {false, true, CBracketObj::OrientationUp, -3, -64 - 48},
        {false, false, CBracketObj::OrientationDown, 3, 64 + 48},
        {true, true, CBracketObj::OrientationUp, -3, -96 - 48},
        {true, true, CBracketObj::OrientationUp, -1, -32 - 48},   // a beam inside the rest's extent
        {true, true, CBracketObj::OrientationDown, -3, 64 + 48},  // the side away from the beam
        {true, false, CBracketObj::OrientationDown, 4, 128 + 48},
        {true, false, CBracketObj::OrientationUp, 4, -64 - 48},
    };
    auto* bracket = attach<CBracketObj>(rest);
    bracket->SetNoteRange(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.beamed << c.restStemUp << c.orientation << c.beamLines);
        rest->beamLayout1 = c.beamed ? 1 : 0;
        rest->stemUp = c.restStemUp;
        rest->beamGeometry[0] = c.beamLines * lineDist;
        bracket->orientation = qint8(c.orientation);
        EXPECT_EQ(bracket->AdjustToNotes(0, nullptr), 1);
        EXPECT_EQ(bracket->point1, QPoint(0, c.y));
    }
}

TEST_F(LineBracketFormsTest, ConnectorLineFollowsThePitchesItJoins)
{
    makeScore({"treble c4 c4 e4"});
    auto* line = attach<CLineObj>(note(0, 1));
    line->SetNoteRange(2);
    ASSERT_TRUE(line->IsConnectorLine());
    EXPECT_EQ(line->AdjustToNotes(2, nullptr), 1);
    const int startStep = note(0, 1)->StaffStep(static_cast<NChord*>(note(0, 1))->MaxExtent(), false);
    const int endStep = note(0, 3)->StaffStep(static_cast<NChord*>(note(0, 3))->MaxExtent(), false);
    ASSERT_GT(startStep, endStep) << "the end lies higher";
    // An even start step moves 8 towards the end, an even end step 8 towards the start.
    EXPECT_EQ(line->point1.y(), 16 * startStep - (startStep % 2 == 0 ? 8 : 0));
    EXPECT_EQ(line->point2.y(), 16 * endStep + (endStep % 2 == 0 ? 8 : 0));
    // Mode 0 stands both points over their anchors and keeps their heights.
    const int y1 = line->point1.y();
    EXPECT_EQ(line->AdjustToNotes(0, nullptr), 1);
    EXPECT_EQ(line->point1, QPoint(0, y1));
    EXPECT_EQ(line->point2.x(), 0);
    CLineObj loose;
    EXPECT_EQ(loose.AdjustToNotes(0, nullptr), 0);
}
