/*
 * Checks how CStaveLayout reads a staffLayout element with ReadZRDX and writes it with WriteZRDX.
 * Elements given as text are parsed into an XmlNode and read into a stave layout; the tests then
 * look at the returned code, the fields and the messages in the log. Write mode, log device,
 * single-part switch and lost-feature count are set through free functions and not passed to the
 * calls, so they must be in place before a read or write.
 */
#include "layout/CStaveLayout.h"

#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "layout/CScoreLayout.h"
#include "../fileformat/XmlStateFixture.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

class StaveLayoutXmlTest : public XmlStateTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, so that nothing it sets can replace the mode and the log
        // device chosen here.
        XmlStateTest::SetUp();
        setXmlWriteMode(6);   // current format: texts in UTF-8
        m_log.open(QIODevice::ReadWrite);
        // The writer of messages gets a pointer to a member, so it must not be used once the
        // fixture is gone.
        setXmlLogDevice(&m_log);
    }
    // Returns everything logged since SetUp; messages of several reads in one test add up.
    QString log() const { return QString::fromUtf8(m_log.data()); }

    // Reads a staffLayout element given as text.
    int read(CStaveLayout& layout, const char* text)
    {
        XmlNode node = XmlNode::parseString(QByteArray(text), "staffLayout");
        EXPECT_FALSE(node.isEmpty()) << text;
        return layout.ReadZRDX(node, &m_owner);
    }

    CScoreLayout m_owner {nullptr, 1, 4};
    QBuffer m_log;
};

// Has the four children notation, distances, instrument and sound in the order the reader demands;
// StructureErrors shows what a lacking or misplaced one leads to.
const char* const staveXmlTestMinimal =
    "<staffLayout description=\"Flöte\"><notation defaultClef=\"treble\"/>"
    "<distances top=\"3\" bottom=\"5\"/><instrument name=\"Fl\" abbrev=\"F\"/>"
    "<sound instr=\"73\" volume=\"90\"/></staffLayout>";

} // namespace

TEST_F(StaveLayoutXmlTest, StructureErrors)
{
    CStaveLayout a(4);
    // The sound element is missing. Errors in the structure of the children give 2.
    EXPECT_EQ(read(a, "<staffLayout description=\"x\"><notation defaultClef=\"treble\"/><distances top=\"1\" bottom=\"1\"/>"
                      "<instrument name=\"\" abbrev=\"\"/></staffLayout>"),
              2);
    EXPECT_TRUE(log().endsWith(QStringLiteral("element(s) lacking\n")));

    CStaveLayout b(4);
    EXPECT_EQ(read(b, "<staffLayout description=\"x\"><distances top=\"1\" bottom=\"1\"/><notation/></staffLayout>"), 2);
    EXPECT_TRUE(log().contains(QStringLiteral("predecessor of element <distances> lacking")));

    CStaveLayout c(4);
    // The lacking attribute decides the result: it is 1, although most children are missing too.
    EXPECT_EQ(read(c, "<staffLayout><notation/></staffLayout>"), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("Error: element <staffLayout>: required string attribute \"description\" lacking")));
}

TEST_F(StaveLayoutXmlTest, AttributesAreCorrectedOrSkipped)
{
    CStaveLayout layout(4);
    // None of the odd values below makes the read fail; the result stays 0 and each value is
    // either corrected or left out.
    ASSERT_EQ(read(layout,
                   "<staffLayout description=\"d\" type=\"harmonic\">"
                   "<notation suppressSingleVoices=\"2x9\" defaultClef=\"bass\" notelines=\"1\"><barlines mode=\"external\" from=\"4\" to=\"6\"/></notation>"
                   "<distances lineDist=\"small\" top=\"2\" bottom=\"3\" group=\"1\"/>"
                   "<instrument name=\"attr\" abbrev=\"a\"><name>Zeile 1\nZeile 2</name></instrument>"
                   "<sound instr=\"200\" volume=\"70\" panorama=\"-20\" preferredChannel=\"17\" transpose=\"-2\">"
                   "<entryAssignment><map from=\"60\"/><map from=\"61\" to=\"130\"/><map from=\"36\" to=\"38\"/></entryAssignment>"
                   "<outputAssignment><map from=\"40\" to=\"41\" instr=\"5\" device=\"Gerät\"/></outputAssignment></sound>"
                   "<sound instr=\"-5\" volume=\"60\" preferredChannel=\"16\"/></staffLayout>"),
              0);
    EXPECT_EQ(layout.type, 1);
    // Digits in the list count voices from 1, so the 2 sets index 1, and the x does not stop the
    // read.
    EXPECT_FALSE(layout.voiceSuppressed[0]);
    EXPECT_TRUE(layout.voiceSuppressed[1]);
    EXPECT_FALSE(layout.voiceSuppressed[5]);
    // A single note line gives 0 for both ends of the range.
    EXPECT_EQ(layout.minLine, 0);
    EXPECT_EQ(layout.maxLine, 0);
    EXPECT_EQ(layout.barlineMode, 2);
    EXPECT_EQ(layout.barlineFrom, 4);
    EXPECT_TRUE(layout.small);
    EXPECT_EQ(layout.group, 1);
    EXPECT_EQ(layout.name, L"Zeile 1\nZeile 2");   // the child's text wins
    EXPECT_EQ(layout.abbrev, L"a");
    ASSERT_EQ(layout.sounds.size(), 2);
    // Programs are limited to 0 to 127: 200 becomes 127 and, in the second sound, -5 becomes 0.
    EXPECT_EQ(layout.sounds.at(0).instr, 127);
    EXPECT_EQ(layout.sounds.at(1).instr, 0);
    EXPECT_EQ(layout.sounds.at(0).panorama, -20);
    // A channel out of range is not limited but dropped: 17 becomes 0, while 16 is still accepted.
    EXPECT_EQ(layout.sounds.at(0).preferredChannel, 0);
    EXPECT_EQ(layout.sounds.at(1).preferredChannel, 16);
    EXPECT_EQ(layout.transpose, -2);
    EXPECT_TRUE(layout.entryMapUsed);
    // Without a "to" the key maps to itself. The 130 for key 61 is above 127 and leaves that key
    // unchanged, while 36 is moved to 38.
    EXPECT_EQ(layout.entryMap[60], 60);
    EXPECT_EQ(layout.entryMap[61], 61);
    EXPECT_EQ(layout.entryMap[36], 38);
    ASSERT_EQ(layout.outputAssignments.size(), 1);
    EXPECT_EQ(layout.outputMap[40], 41);
    EXPECT_EQ(layout.outputAssignments.at(0).instr, 5);
    // The map has no output pitch, which shows as -1.
    EXPECT_EQ(layout.outputAssignments.at(0).midipitch, -1);
    EXPECT_EQ(layout.outputAssignments.at(0).device, L"Gerät");

    // suppressSingle set: the voice list is not read.
    CStaveLayout whole(4);
    ASSERT_EQ(read(whole, "<staffLayout description=\"d\"><notation suppressSingle=\"true\" suppressSingleVoices=\"1\" defaultClef=\"treble\"/>"
                          "<distances top=\"1\" bottom=\"1\"/><instrument/><sound instr=\"1\" volume=\"1\"/></staffLayout>"),
              0);
    EXPECT_TRUE(whole.suppressSingle);
    EXPECT_FALSE(whole.voiceSuppressed[0]);
}

TEST_F(StaveLayoutXmlTest, AtMostSixSoundsAreKept)
{
    QByteArray text("<staffLayout description=\"d\"><notation defaultClef=\"treble\"/><distances top=\"1\" bottom=\"1\"/><instrument/>");
    // Programs 0 to 7 mark the order, so the sounds kept can be told from those dropped: the first
    // six stay, ending with 5.
    for (int i = 0; i < 8; ++i)
        text += "<sound instr=\"" + QByteArray::number(i) + "\" volume=\"80\"/>";
    text += "</staffLayout>";
    CStaveLayout layout(4);
    EXPECT_EQ(read(layout, text.constData()), 0);
    ASSERT_EQ(layout.sounds.size(), 6);
    EXPECT_EQ(layout.sounds.at(5).instr, 5);
    // The message says 7 and not 8: it gives the count at the first sound too many.
    EXPECT_TRUE(log().contains(QStringLiteral("warning: element <sound> occurred 7 times, 6 times allowed")));
}

TEST_F(StaveLayoutXmlTest, WriteAndReadBackInTheCurrentMode)
{
    CStaveLayout layout(4);
    ASSERT_EQ(read(layout, staveXmlTestMinimal), 0);
    layout.pairName = L"Holz";
    // Voices 0 and 2 are written counted from 1, which gives the text "13" below.
    layout.voiceSuppressed[0] = true;
    layout.voiceSuppressed[2] = true;
    layout.sounds.append(StaveSound());
    layout.sounds[1].sample = L"Probe";
    layout.sounds[1].DataID = L"id";
    layout.percussion = true;
    layout.outputMapUsed = true;
    // The map and the assignment list hold the same pair 42 to 44, and both must be filled to
    // match.
    layout.outputMap[42] = 44;
    OutputAssignment a;
    a.from = 42;
    a.to = 44;
    a.midipitch = 12;
    layout.outputAssignments.append(a);

    XmlNode staves = XmlNode::createTopNode("staves");
    EXPECT_EQ(layout.WriteZRDX(XmlNode(), staves), 1);
    XmlNode written = staves.child("staffLayout");
    EXPECT_STREQ(written.child("notation").getAttribute("suppressSingleVoices"), "13");
    EXPECT_EQ(written.childCount("sound"), 2);

    CStaveLayout back(4);
    // Reading the written node directly tests both directions without going through text.
    ASSERT_EQ(back.ReadZRDX(written, &m_owner), 0);
    EXPECT_EQ(back.description, L"Flöte");
    EXPECT_EQ(back.name, L"Fl");
    EXPECT_EQ(back.pairName, L"Holz");
    EXPECT_EQ(back.top, 3);
    EXPECT_EQ(back.bottom, 5);
    EXPECT_TRUE(back.percussion);
    EXPECT_TRUE(back.voiceSuppressed[2]);
    ASSERT_EQ(back.sounds.size(), 2);
    EXPECT_EQ(back.sounds.at(0).instr, 73);
    EXPECT_EQ(back.sounds.at(1).sample, L"Probe");
    EXPECT_EQ(back.sounds.at(1).DataID, L"id");
    ASSERT_EQ(back.outputAssignments.size(), 1);
    EXPECT_EQ(back.outputAssignments.at(0).midipitch, 12);
    EXPECT_EQ(back.outputMap[42], 44);

    // Write mode 2: one sound, the rest counted as lost.
    setXmlWriteMode(2);
    // The writing above may have counted too, so the counter starts again from 0 for this mode.
    setLostFeatureCount(0);
    XmlNode old = XmlNode::createTopNode("staves");
    layout.WriteZRDX(XmlNode(), old);
    EXPECT_EQ(old.child("staffLayout").childCount("sound"), 1);
    EXPECT_EQ(old.child("staffLayout").child("instrument").childCount(), 0);
    // suppressed voices, the extra sound and the output pitch of the map
    EXPECT_EQ(lostFeatureCount(), 3);

    // Writing a single part leaves out the sounds of suppressed voices.
    setXmlWriteMode(6);
    setXmlSinglePartWriting(true);
    XmlNode single = XmlNode::createTopNode("staves");
    layout.WriteZRDX(XmlNode(), single);
    // The switch stays on until it is reset, and would otherwise affect later writes.
    setXmlSinglePartWriting(false);
    // Sounds belong to voices by position. Voice 0 is suppressed, so the first sound with program
    // 73 is left out, and the one of voice 1, with the sample "Probe", remains.
    EXPECT_EQ(single.child("staffLayout").childCount("sound"), 1);
    EXPECT_STREQ(single.child("staffLayout").child("sound").getAttribute("sample"), "Probe");
}
