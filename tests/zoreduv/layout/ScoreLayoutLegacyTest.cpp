// The score layout in the legacy stream: what its form keeps, what it counts as
// lost, the pitch maps' stored ranges, brackets, the preferred-channel record
// and the oldest revision's values for the systems.
#include "../model/LegacyStreamFixture.h"

#include "fileformat/ArchivePrimitives.h"
#include "layout/FontTable.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "layout/LayoutBracket.h"

#include <functional>

namespace scorelayoutlegacytest {

// Each pass is a stream of its own: fonts are numbered afresh.
QByteArray storeWith(int revision, const std::function<void(StreamArchive&)>& write)
{
    setXmlWriteMode(revision);
    FontRef().table->ResetExportIndices();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        StreamArchive ar(&buffer, StreamArchive::MODE_STORE);
        write(ar);
        ar.flush();
    }
    return bytes;
}

// Reads bytes; answers whether the archive stayed sound and all bytes were taken.
bool loadWith(const QByteArray& bytes, int revision, const std::function<void(StreamArchive&)>& read)
{
    setXmlWriteMode(revision);
    FontRef().table->ResetExportIndices();
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    StreamArchive ar(&buffer, StreamArchive::MODE_LOAD);
    read(ar);
    return !ar.isDamaged() && ar.bytesLeft() == 0;
}

void addBracket(CScoreLayout& layout, int from, int to, bool curly, bool line)
{
    auto* b = new LayoutBracket;
    b->from = from;
    b->to = to;
    b->curly = curly;
    b->line = line;
    layout.brackets.append(b);
}

} // namespace scorelayoutlegacytest

using ScoreLayoutLegacyTest = LegacyStreamTest;

TEST_F(ScoreLayoutLegacyTest, RoundTripKeepsWhatTheFormHoldsAndCountsTheRest)
{
    using namespace scorelayoutlegacytest;
    struct Case {
        const char* what;
        std::function<void(CScoreLayout&)> change;
        int lost;
        std::function<void(const CScoreLayout&)> check;
    };
    const Case cases[] = {
        {"an unchanged layout", [](CScoreLayout&) {}, 0,
         [](const CScoreLayout& l) {
             EXPECT_EQ(l.NStaveLayouts(), 2);
             EXPECT_EQ(l.normalLineDist, 180);
         }},
        {"a single-part line distance", [](CScoreLayout& l) { l.normalLineDistSingle = 160; }, 1,
         [](const CScoreLayout& l) {
             EXPECT_EQ(l.normalLineDist, 180);
             EXPECT_EQ(l.normalLineDistSingle, 180);
             EXPECT_FALSE(l.normalLineDistSingleSet);
         }},
        {"odd line distances become even", [](CScoreLayout& l) { l.smallLineDist = l.smallLineDistSingle = 121; }, 0,
         [](const CScoreLayout& l) { EXPECT_EQ(l.smallLineDistSingle, 120); }},
        {"brackets", [](CScoreLayout& l) {
             addBracket(l, 1, 1, false, false);   // from = to: not stored
             addBracket(l, 0, 1, false, true);    // a line: comes back square
             addBracket(l, 0, 1, true, false);
         }, 2,
         [](const CScoreLayout& l) {
             ASSERT_EQ(l.brackets.size(), 2);
             EXPECT_EQ(l.brackets.at(0)->kind(), 1);
             EXPECT_EQ(l.brackets.at(1)->kind(), 2);
         }},
        {"the stave layout's sound details and hidden voices",
         [](CScoreLayout& l) {
             CStaveLayout* s = l.StaveLayout(1);
             s->sounds.first().instr = 41;
             s->sounds.first().volume = 70;
             s->sounds.first().panorama = 10;
             s->sounds.first().device = L"Synth";
             s->voiceSuppressed[1] = true;
             s->type = 1;
             s->transpose = -2;
             s->name = L"Bratsche";
             s->description = L"Viola";
         }, 4,
         [](const CScoreLayout& l) {
             const CStaveLayout* s = l.StaveLayout(1);
             EXPECT_EQ(s->sounds.first().instr, 41);
             EXPECT_EQ(s->sounds.first().volume, 70);
             EXPECT_EQ(s->sounds.first().panorama, 0);
             EXPECT_TRUE(s->sounds.first().device.empty());
             EXPECT_FALSE(s->voiceSuppressed[1]);
             EXPECT_EQ(s->type, 0);
             EXPECT_EQ(s->transpose, -2);
             EXPECT_EQ(s->name, L"Bratsche");
             EXPECT_EQ(s->description, L"Viola");
         }},
        {"breath marks and bracket suppression differ", [](CScoreLayout& l) {
             l.breathMarkDistY = 3;
             l.suppressBracketsSpanningOneStaff = true;
         }, 2,
         [](const CScoreLayout& l) {
             EXPECT_EQ(l.breathMarkDistY, 2);
             EXPECT_FALSE(l.suppressBracketsSpanningOneStaff);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CScoreLayout layout(nullptr, 2, 4);
        c.change(layout);
        setLostFeatureCount(0);
        const QByteArray bytes = storeWith(2, [&](StreamArchive& ar) { layout.Serialize(ar); });
        EXPECT_EQ(lostFeatureCount(), c.lost);
        CScoreLayout back(nullptr, 5, 4);
        ASSERT_TRUE(loadWith(bytes, 2, [&](StreamArchive& ar) { back.Serialize(ar); }));
        c.check(back);
        // What was read writes the same bytes, unless reading made a distance even.
        const QByteArray again = storeWith(2, [&](StreamArchive& ar) { back.Serialize(ar); });
        EXPECT_EQ(again == bytes, layout.smallLineDist % 2 == 0);
    }
}

TEST_F(ScoreLayoutLegacyTest, PitchMapsStoreTheirDifferingRange)
{
    using namespace scorelayoutlegacytest;
    CStaveLayout stave(4);
    stave.entryMapUsed = true;
    stave.entryMap[36] = 35;
    stave.entryMap[38] = 40;
    stave.outputMapUsed = true;   // the identity: written without its flag
    const QByteArray bytes = storeWith(2, [&](StreamArchive& ar) { stave.Serialize(ar, 1252); });
    // After the first 11 bytes (barline mode, lines, small, distances, barline range) come the
    // clef, the flags (entry map only) and the entry map's range.
    const int at = bytes.indexOf(QByteArray::fromHex("02" "2403" "232528"));
    ASSERT_GT(at, 0) << bytes.toHex().constData();
    EXPECT_EQ(quint8(bytes.at(at - 1)), quint8(stave.defaultClef));

    CStaveLayout back(4);
    ASSERT_TRUE(loadWith(bytes, 2, [&](StreamArchive& ar) { back.Serialize(ar, 1252); }));
    EXPECT_TRUE(back.entryMapUsed);
    EXPECT_FALSE(back.outputMapUsed);
    for (int p = 0; p < 128; ++p)
        ASSERT_EQ(back.entryMap[p], stave.entryMap[p]) << p;

    // An output map read from a file: a range running past pitch 127 is read but kept within the map,
    // and each differing pitch gives an output assignment.
    QByteArray hostile = bytes;
    hostile.replace(at, 6, QByteArray::fromHex("04" "7e03" "7d0102"));
    CStaveLayout mapped(4);
    ASSERT_TRUE(loadWith(hostile, 2, [&](StreamArchive& ar) { mapped.Serialize(ar, 1252); }));
    EXPECT_EQ(mapped.outputMap[126], 125);
    EXPECT_EQ(mapped.outputMap[127], 1);
    ASSERT_EQ(mapped.outputAssignments.size(), 2);
    EXPECT_EQ(mapped.outputAssignments.at(1).from, 127);
    EXPECT_EQ(mapped.outputAssignments.at(1).to, 1);
    EXPECT_EQ(mapped.outputAssignments.at(1).instr, 256);
}

TEST_F(ScoreLayoutLegacyTest, PreferredChannelRecord)
{
    using namespace scorelayoutlegacytest;
    CScoreLayout layout(nullptr, 3, 4);
    EXPECT_FALSE(layout.HasPreferredChannels());
    layout.StaveLayout(2)->sounds.first().preferredChannel = 10;
    EXPECT_TRUE(layout.HasPreferredChannels());
    int written = 0;
    EXPECT_EQ(storeWith(2, [&](StreamArchive& ar) { written = layout.WriteChannelSection(ar); }).toHex(),
              QByteArray("010300000a"));
    EXPECT_EQ(written, 3);

    // After the tag: a channel above 16 reads as none, entries past the stave layouts are dropped.
    CScoreLayout back(nullptr, 2, 4);
    back.StaveLayout(0)->sounds.first().preferredChannel = 5;
    int consumed = 0;
    ASSERT_TRUE(loadWith(QByteArray::fromHex("03" "14" "07" "09"), 2,
                         [&](StreamArchive& ar) { consumed = back.ReadChannelSection(ar); }));
    EXPECT_EQ(consumed, 4);
    EXPECT_EQ(back.StaveLayout(0)->sounds.first().preferredChannel, 0);
    EXPECT_EQ(back.StaveLayout(1)->sounds.first().preferredChannel, 7);

    // The count is one byte: of 256 stave layouts the first 255 keep their channel.
    CScoreLayout many(nullptr, 256, 4);
    for (int i = 0; i < 256; ++i)
        many.StaveLayout(i)->sounds.first().preferredChannel = quint8(1 + i % 16);
    const QByteArray record = storeWith(2, [&](StreamArchive& ar) { written = many.WriteChannelSection(ar); });
    EXPECT_EQ(written, 255);
    ASSERT_EQ(record.size(), 257);
    EXPECT_EQ(quint8(record.at(1)), 255);
    CScoreLayout manyBack(nullptr, 256, 4);
    ASSERT_TRUE(loadWith(record.mid(1), 2, [&](StreamArchive& ar) { manyBack.ReadChannelSection(ar); }));
    EXPECT_EQ(manyBack.StaveLayout(254)->sounds.first().preferredChannel, 1 + 254 % 16);
    EXPECT_EQ(manyBack.StaveLayout(255)->sounds.first().preferredChannel, 0);
}

TEST_F(ScoreLayoutLegacyTest, OldestRevisionKeepsBeamGroupingAndTempoForTheSystems)
{
    using namespace scorelayoutlegacytest;
    // Revision 2 has no tempo; the oldest one has it after the name font, and its justification
    // byte holds the beam grouping. Build the oldest form from the revision-2 bytes of a layout
    // without stave layouts and brackets.
    CScoreLayout empty(nullptr, 0, 4);
    empty.pageJustified = 3;
    const QByteArray head = storeWith(2, [&](StreamArchive& ar) { empty.Serialize(ar); });
    ASSERT_TRUE(head.endsWith(QByteArray::fromHex("0000")));
    const QByteArray oldest = head.left(head.size() - 2) + QByteArray::fromHex("fe" "9001" "00" "00");
    CScoreLayout back(nullptr, 1, 4);
    back.pageJustified = 0;
    ASSERT_TRUE(loadWith(oldest, 0, [&](StreamArchive& ar) { back.Serialize(ar); }));
    EXPECT_EQ(CScoreLayout::legacyBeamGrouping(), 3);
    EXPECT_EQ(CScoreLayout::legacyTempo(), 400);
    EXPECT_EQ(back.pageJustified, 0);
    EXPECT_EQ(back.NStaveLayouts(), 0);

    // A stave count the data cannot hold reads no stave layout and marks the archive damaged.
    const QByteArray hostile = head.left(head.size() - 2) + QByteArray::fromHex("fe" "ff00" "00");
    EXPECT_FALSE(loadWith(hostile, 2, [&](StreamArchive& ar) { back.Serialize(ar); }));
    EXPECT_EQ(back.NStaveLayouts(), 0);
}
