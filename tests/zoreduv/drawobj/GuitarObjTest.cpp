// Guitar frames: the element's defaults, gaps and string marks, the legacy
// record, the grid size and the property record's limits.
#include "../fileformat/XmlStateFixture.h"

#include "drawobj/CGroupObj.h"
#include "drawobj/CGuitarObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/DrawObjFactory.h"
#include "drawobj/props/DrawObjProps.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"

#include <QBuffer>

#include <memory>

namespace guitarobjtest {

// Checks guitar frames mostly through the XML they write: this helper lets the object write itself
// into a throwaway drawObj element and returns the text of its first child. Comparing that text
// covers the written attributes at once, both after reading an element and after a trip through
// the binary archive. Grid size, property limits and the placement hint of groups are checked on
// the objects directly.
QByteArray written(DrawObj& obj)
{
    XmlNode drawObj = XmlNode::createTopNode("drawObj");
    obj.WriteZRDX(drawObj, nullptr);
    return drawObj.child(0).toByteArray(false);
}

} // namespace guitarobjtest

class GuitarObjTest : public XmlStateTest
{
};

TEST_F(GuitarObjTest, ElementsReadAndWriteBack)
{
    CGuitarObj fresh;
    EXPECT_EQ(guitarobjtest::written(fresh), QByteArray("<guitar x=\"0\" y=\"-8\" strings=\"//////\"/>"));
    struct Case {
        const char* element;
        int strings;
        int stringGap, fretGap;
        const char* expected;   // null: written as read
    };
    // An absent stringDist gives gap code 1 and an absent fretDist code 0, while 1 and 1.5 give 2
    // and 1. The strings text sets the string count: ten marks are cut to eight, and the unknown
    // mark ~ is kept as a string but written back as /.
    const Case cases[] = {
        {"<guitar x=\"0\" y=\"-8\" stringDist=\"1\" fretDist=\"1.5\" strings=\"//////\"/>", 6, 2, 1, nullptr},
        {"<guitar x=\"1\" y=\"-8\" frets=\"5\" thickNut=\"true\" vertical=\"false\" strings=\"0123\" color=\"FF0000\"/>",
         4, 1, 0, nullptr},
        {"<guitar x=\"0\" y=\"-8\" strings=\"0123456789\"/>", 8, 1, 0, "<guitar x=\"0\" y=\"-8\" strings=\"01234567\"/>"},
        {"<guitar x=\"0\" y=\"-8\" strings=\"0~\"/>", 2, 1, 0, "<guitar x=\"0\" y=\"-8\" strings=\"0/\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        CGuitarObj guitar;
        ASSERT_EQ(guitar.ReadZRDX(XmlNode::parseString(c.element), nullptr), 0);
        EXPECT_EQ(guitar.StringCount(), c.strings);
        EXPECT_EQ(guitar.StringGapCode(), c.stringGap);
        EXPECT_EQ(guitar.FretGapCode(), c.fretGap);
        EXPECT_EQ(guitarobjtest::written(guitar), QByteArray(c.expected ? c.expected : c.element));
    }
    QByteArray log;
    QBuffer device(&log);
    device.open(QIODevice::WriteOnly);
    setXmlLogDevice(&device);
    CGuitarObj lacking;
    // Without a strings attribute the reader logs the lack and ends with eight strings, not the
    // six of a fresh object.
    lacking.ReadZRDX(XmlNode::parseString("<guitar x=\"0\" y=\"0\"/>"), nullptr);
    // The log device is a local buffer, so it is unset before it can go out of scope.
    setXmlLogDevice(nullptr);
    EXPECT_TRUE(log.contains("strings")) << log.constData();
    EXPECT_EQ(lacking.StringCount(), 8);
    EXPECT_EQ(lacking.StringsText(), QStringLiteral("////////"));
}

TEST_F(GuitarObjTest, GridSizeAndLegacyRecord)
{
    CGuitarObj guitar;
    guitar.SetFlag(1, true);   // open strings: half a fret more
    // Without owner a drawing unit is five scene units; s = 24, f = 24.
    EXPECT_EQ(guitar.GridSize(), QSize(5 * 24 * 5, (24 * 4 + 12) * 5));
    // The upright grid was 600 wide (five gaps between six strings) and 540 high (four and a half
    // frets); lying down it is 540 by 600.
    guitar.SetFlag(2, false);
    EXPECT_EQ(guitar.GridSize(), QSize((24 * 4 + 12) * 5, 5 * 24 * 5)) << "a horizontal grid swaps its sides";

    guitar.SetStringsText(QStringLiteral("0>1"));
    guitar.pos = QPoint(12, -200);
    QByteArray stream;
    {
        // The inner scope ends the writing archive and its buffer before the same bytes are opened
        // for reading.
        QBuffer buffer(&stream);
        buffer.open(QIODevice::WriteOnly);
        StreamArchive ar(&buffer, StreamArchive::MODE_STORE);
        guitar.Serialize(ar);
    }
    CGuitarObj back;
    QBuffer buffer(&stream);
    buffer.open(QIODevice::ReadOnly);
    StreamArchive ar(&buffer, StreamArchive::MODE_LOAD);
    back.Serialize(ar);
    EXPECT_EQ(guitarobjtest::written(back), guitarobjtest::written(guitar));
    EXPECT_EQ(back.marks[1], 15) << "a muted string";
}

TEST_F(GuitarObjTest, PropertiesAreClampedAndGroupsWithFramesAreChordDiagrams)
{
    CGuitarObj guitar;
    DrawObjProps props;
    guitar.getProps(props);
    // Each value lies outside its range: 12 strings come down to 8, 1 fret goes up to 3 and gap
    // code 7 down to 2.
    props.guitar.nStrings = 12;
    props.guitar.nFrets = 1;
    props.guitar.nGapStrings = 7;
    guitar.setProps(props);
    EXPECT_EQ(guitar.StringCount(), 8);
    EXPECT_EQ(guitar.FretCount(), 3);
    EXPECT_EQ(guitar.StringGapCode(), 2);

    auto* inner = new CGroupObj;
    inner->AddMember(new CGuitarObj);
    CGroupObj outer;
    outer.AddMember(new CSimpleTextObj(nullptr, L"Am"));
    EXPECT_EQ(outer.DefaultPlacementHint(), 11);
    outer.AddMember(inner);
    // The frame sits one level down, inside inner, so the hint changes from 11 to 16 only if
    // nested groups are searched too.
    EXPECT_EQ(outer.DefaultPlacementHint(), 16);
}
