/*
 * Checks the forms in which a font descriptor is stored: an XML element, the older binary stream
 * and a dictionary. The tests put descriptors into a font table through FontRef handles, write
 * them, then read them back or look at the text and bytes produced. Warnings of the XML reader go
 * into a memory buffer that the tests search. The numbering of fonts in the binary stream is state
 * of the table, so it is reset before a writing or reading pass begins.
 */
#include "layout/FontRef.h"

#include "../fileformat/XmlStateFixture.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "layout/FontTable.h"
#include "layout/TLogFont.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

class FontFormsTest : public XmlStateTest
{
protected:
    void SetUp() override
    {
        XmlStateTest::SetUp();
        // The buffer has to be open before it becomes the log device, since a closed QBuffer
        // accepts no writes and the warnings would be lost.
        m_log.open(QIODevice::ReadWrite);
        setXmlLogDevice(&m_log);
    }
    QString log() const { return QString::fromUtf8(m_log.data()); }

    // Outlives the handles, which are locals of the test bodies and hold a pointer to it.
    FontTable m_table;
    QBuffer m_log;
};

TLogFont fontFormsFont(const wchar_t* face)
{
    TLogFont d(TLogFont::TextFont);
    d.SetFaceName(face);
    return d;
}

} // namespace

// The value is an integer with n implied decimals. Trailing zeros go, and the point with them when
// nothing follows: 10500 with 3 gives "10.5", 12000 gives "12". The zero before the point stays,
// as in "0.005" and "-0.25".
TEST(FormatFixedPoint, Examples)
{
    const struct {
        int value;
        int n;
        const char* text;
    } cases[] = {{12000, 3, "12"}, {10500, 3, "10.5"}, {9999, 3, "9.999"}, {5, 3, "0.005"}, {-250, 3, "-0.25"},
                 {0, 3, "0"}, {1, 3, "0.001"}, {-1000, 3, "-1"}, {12345, 2, "123.45"}, {180, 2, "1.8"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatFixedPoint(c.value, c.n), c.text) << c.value;
}

TEST_F(FontFormsTest, ElementWritesOnlyWhatDiffersAndReadsBack)
{
    XmlNode root = XmlNode::createTopNode("root");
    FontRef plain(0, &m_table);
    plain.Set(fontFormsFont(L"Times New Roman"));
    plain.WriteZRDX(root);
    XmlNode font = root.child("font");
    // Everything else in this descriptor is at its default, so just face and height are written;
    // the height of 12000 thousandths of a point becomes "12".
    EXPECT_EQ(font.attributeCount(), 2);
    EXPECT_STREQ(font.getAttribute("face"), "Times New Roman");
    EXPECT_STREQ(font.getAttribute("height"), "12");

    TLogFont rich = fontFormsFont(L"Grüne Schrift");
    rich.weight = 700;
    rich.italic = 1;
    rich.height = 10500;
    // Red sits in the lowest byte of the number but comes first in the written text, so 0x000000FF
    // is expected as "FF0000".
    rich.color = 0x000000FF;
    rich.charSet = 0;
    FontRef styled(0, &m_table);
    styled.Set(rich);
    styled.WriteZRDX(root);
    // Index 1, because the plain font was written to the same root before.
    XmlNode second = root.child("font", 1);
    EXPECT_STREQ(second.getAttribute("weight"), "700");
    EXPECT_STREQ(second.getAttribute("italic"), "true");
    EXPECT_STREQ(second.getAttribute("color"), "FF0000");
    EXPECT_STREQ(second.getAttribute("height"), "10.5");
    EXPECT_EQ(QString::fromUtf8(second.getAttribute("face")), QStringLiteral("Grüne Schrift"));

    // charSet 0 is not written and an absent charSet reads as 0: the font
    // reads back as written.
    EXPECT_FALSE(second.hasAttribute("charSet"));
    FontRef read(0, &m_table);
    EXPECT_EQ(read.ReadZRDX(second), 0);
    EXPECT_EQ(read.LogFont(), rich);
    EXPECT_EQ(read.LogFont().face, L"Grüne Schrift");
}

// An element without attributes still yields a usable font. The log prints the assumed height with
// two decimals, "12.00", unlike the element, which writes "12".
TEST_F(FontFormsTest, MissingAttributesTakeDefaultsWithWarnings)
{
    XmlNode font = XmlNode::createTopNode("font");
    FontRef read(0, &m_table);
    read.ReadZRDX(font);
    EXPECT_EQ(read.LogFont().height, 12000);
    EXPECT_EQ(read.LogFont().face, L"Times New Roman");
    EXPECT_EQ(read.LogFont().charSet, 0);
    EXPECT_EQ(read.LogFont().pitchAndFamily, 18);
    EXPECT_TRUE(log().contains(QStringLiteral("required float attribute \"height\" lacking, set to \"12.00\"")));
    EXPECT_TRUE(log().contains(QStringLiteral("required string attribute \"face\" lacking, set to \"Times New Roman\"")));
}

TEST_F(FontFormsTest, LegacyStreamWritesEachFontOnceAndReadsTheSameNumbering)
{
    FontRef a(0, &m_table);
    a.Set(fontFormsFont(L"Café Sans"));
    FontRef b(0, &m_table);
    b.Set(fontFormsFont(L"DejaVu Serif"));
    // Only the colour changes, so b moves to a different descriptor before anything is written.
    TLogFont colored = b.LogFont();
    colored.color = 0x00336699;   // no palette colour
    b.Set(colored);

    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        StreamArchive ar(&buffer, 0);
        m_table.ResetExportIndices();
        a.Serialize(ar);
        a.Serialize(ar);
        a.Serialize(ar);
        b.Serialize(ar);
        b.Serialize(ar);
        ar.close();
    }
    // 0 + descriptor, then 1, 1, then 0 + descriptor, then 2.
    EXPECT_EQ(quint8(bytes.at(0)), 0);
    // Number, block, palette colour (black), length and the UTF-8 face.
    const int firstSize = 1 + 28 + 1 + 1 + int(QByteArray("Café Sans").size());
    // The face takes 10 bytes in UTF-8, as é needs two, so the first record is 1 + 28 + 1 + 1 + 10
    // = 41 bytes long. Bytes 41 and 42 are the two repeats, byte 43 opens the second font.
    ASSERT_GT(bytes.size(), firstSize + 2);
    EXPECT_EQ(bytes.mid(firstSize - 10, 10), QByteArray("Café Sans"));
    EXPECT_EQ(quint8(bytes.at(firstSize)), 1);
    EXPECT_EQ(quint8(bytes.at(firstSize + 1)), 1);
    EXPECT_EQ(quint8(bytes.at(firstSize + 2)), 0);
    EXPECT_EQ(quint8(bytes.at(bytes.size() - 1)), 2);

    FontTable other;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    StreamArchive ar(&buffer, 1);
    // The reading table counts new fonts in the order they arrive, so the numbers 1 and 2 resolve
    // only if the handles are read in the order of writing: three times a, then twice b.
    other.ResetExportIndices();
    QVector<FontRef> read(5, FontRef(0, &other));
    for (FontRef& ref : read)
        ref.Serialize(ar);
    EXPECT_EQ(read.at(0).LogFont(), a.LogFont());
    EXPECT_EQ(read.at(0).LogFont().face, L"Café Sans");
    EXPECT_EQ(read.at(2).LogFont(), a.LogFont());
    EXPECT_EQ(read.at(3).LogFont(), colored);
    EXPECT_EQ(read.at(4).LogFont(), colored);

    // After a reset the next write starts again with 0.
    QByteArray again;
    QBuffer out(&again);
    out.open(QIODevice::WriteOnly);
    StreamArchive ar2(&out, 0);
    // Without this b would still have its number 2 from the first pass, and the new stream would
    // refer to a descriptor it does not contain.
    m_table.ResetExportIndices();
    b.Serialize(ar2);
    ar2.close();
    EXPECT_EQ(quint8(again.at(0)), 0);
}

TEST_F(FontFormsTest, DictionaryFormUpdatesOnlyTheGivenKeys)
{
    FontRef ref(0, &m_table);
    TLogFont d = fontFormsFont(L"DejaVu Sans");
    d.weight = 700;
    d.color = 0x00010203;
    ref.Set(d);
    const QVariantMap dict = ref.WriteDict();
    EXPECT_EQ(dict.value(QStringLiteral("face")).toString(), QStringLiteral("DejaVu Sans"));
    EXPECT_DOUBLE_EQ(dict.value(QStringLiteral("height")).toDouble(), 12.0);
    EXPECT_EQ(dict.value(QStringLiteral("weight")).toInt(), 700);
    // The dictionary carries the colour as the plain number, not as the red-first text of the
    // element.
    EXPECT_EQ(dict.value(QStringLiteral("color")).toLongLong(), 0x00010203);
    EXPECT_FALSE(dict.contains(QStringLiteral("italic")));
    EXPECT_FALSE(dict.contains(QStringLiteral("charSet")));   // the text font's default set is 0

    QVariantMap change;
    change.insert(QStringLiteral("height"), 10.5);
    change.insert(QStringLiteral("italic"), 1);
    change.insert(QStringLiteral("face"), 5);          // not a string: ignored
    change.insert(QStringLiteral("color"), 2.5);        // not an integer: ignored
    // Values of the wrong type are skipped one by one; the call still succeeds and applies the
    // others. The height is given in points, so 10.5 is stored as 10500, and weight, which is not
    // in the map, stays 700.
    EXPECT_TRUE(ref.ReadDict(change));
    EXPECT_EQ(ref.LogFont().height, 10500);
    EXPECT_EQ(ref.LogFont().italic, 1);
    EXPECT_EQ(ref.LogFont().weight, 700);
    EXPECT_EQ(ref.LogFont().face, L"DejaVu Sans");
    EXPECT_EQ(ref.LogFont().color, 0x00010203u);
}
