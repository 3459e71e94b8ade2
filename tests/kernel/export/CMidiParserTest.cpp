/*
 * Feeds hand-built MIDI bytes to the parser and checks the resulting events, tempo map or error
 * text. Small builders turn hex strings into track chunks and whole files; the fixture writes them
 * to one path in a temporary folder and parses them with a single parser object, which is reused
 * within a test. Malformed input must give a false return and an exact message, while queries
 * without a successful parse, or with bad arguments, must end the process. The tempo analysis
 * works on a parsed parser and expresses positions in whole notes and tempi in seconds per whole
 * note. A round trip through the writer and checks on hand-made events complete the set.
 */
#include "midi/CMidiParser.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "TestSupport.h"
#include "midi/CMidiEvent.h"
#include "midi/CMidiFile.h"
#include "midi/CMidiParserAnalysis.h"
#include "midi/CMidiTrack.h"
#include "music/CTempoMap.h"

namespace {

// Header chunk of format 1 with one track and 96 ticks per quarter.
const char* const kMidiParserTestHeader = "4d546864 00000006 0001 0001 0060";

// A track chunk ("MTrk", its length, the event bytes) from hex event bytes.
QByteArray midiParserTestTrack(const char* hex)
{
    // Blanks in the hex text are skipped, so the cases can separate deltas, events and end markers
    // visibly.
    const QByteArray data = QByteArray::fromHex(QByteArray(hex));
    QByteArray chunk("MTrk");
    const quint32 n = quint32(data.size());
    // Most significant byte first, as MIDI files need: 4 data bytes give 00 00 00 04. The length
    // always matches the data here, so cases with a wrong length spell out their chunk by hand.
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.append(char((n >> shift) & 0xff));
    return chunk + data;
}

// A header with the given format, track count and division, then the tracks.
QByteArray midiParserTestFile(int format, int division, const std::vector<const char*>& tracks)
{
    QByteArray file = QByteArray::fromHex("4d54686400000006");
    // Three 16-bit big-endian values follow the fixed length 6. The track count comes from the
    // list, and a division of 0xe728 is written as E7 28.
    for (int value : {format, int(tracks.size()), division}) {
        file.append(char((value >> 8) & 0xff));
        file.append(char(value & 0xff));
    }
    for (const char* track : tracks)
        file += midiParserTestTrack(track);
    return file;
}

// Header errors carry this prefix. Errors inside a track carry the next one, which names the track
// counting from 0.
const QString kMidiParserTestFilePrefix = QStringLiteral("Fehler beim Analysieren der Midi-Datei: ");
const QString kMidiParserTestTrack0 = QStringLiteral("Fehler beim Analysieren von Midi-Track 0: ");

// A file the parser must refuse, and the message after the prefix.
struct MidiParserTestRefusal
{
    const char* what;
    QByteArray bytes;
    QString message;
};

class MidiParserTest : public ::testing::Test
{
protected:
    // Writes the bytes to a file of the temporary folder and parses it.
    bool parseBytes(const QByteArray& bytes)
    {
        // The same name serves each call, and Truncate drops the previous content, so a short case
        // cannot keep the tail of a longer one.
        const QString path = m_dir.filePath(QStringLiteral("in.mid"));
        QFile file(path);
        // ADD_FAILURE marks the test as failed but lets it go on. The fatal ASSERT macros cannot
        // be used in a function that returns bool.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
        // Must come before parse, which opens the file by its path; until then bytes may still sit
        // in the QFile buffer.
        file.close();
        return m_parser.parse(path);
    }
    // For raw bytes without any builder, such as a header cut after three bytes.
    bool parseHex(const char* hex) { return parseBytes(QByteArray::fromHex(QByteArray(hex))); }

    // All cases run through the same parser, so each one also shows that the message of the case
    // before it is replaced. The label in each check tells which row failed.
    void expectRefusals(const std::vector<MidiParserTestRefusal>& cases, const QString& prefix)
    {
        for (const MidiParserTestRefusal& c : cases) {
            EXPECT_FALSE(parseBytes(c.bytes)) << c.what;
            EXPECT_FALSE(m_parser.isParsed()) << c.what;
            EXPECT_EQ(m_parser.errorText(), prefix + c.message) << c.what;
        }
    }

    // (track, tick) of every event of the merged order.
    std::vector<std::pair<int, int>> order() const
    {
        // Call this only after a successful parse, since the event count is fatal otherwise.
        std::vector<std::pair<int, int>> out;
        for (int n = 0; n < m_parser.getNumTotalEvents(); ++n)
            out.emplace_back(m_parser.getTotalEvent(n).track(), m_parser.getTotalEvent(n).tick());
        return out;
    }

    QTemporaryDir m_dir;
    CMidiParser m_parser;
};

} // namespace

TEST_F(MidiParserTest, RefusesEveryMalformedHeaderWithItsMessage)
{
    // A valid track follows many of the broken headers, so that the header is the defect which
    // gets reported.
    const QByteArray track = midiParserTestTrack("00ff2f00");
    const QString notMidi = QStringLiteral("Datei ist keine Midi-Datei (ungültige Header-ID).");
    const QString headerSize = QStringLiteral("Ungültige Header-Größe.");
    const QString format = QStringLiteral("Ungültiges Format. Unterstützt wird nur SMF-0 und SMF-1.");
    const QString timeFormat = QStringLiteral(
        "Ungültiges Zeitformat. Unterstützt werden nur positive Werte für Ticks-per-Quarter-Note (kein SMPTE).");
    // The rows follow the order of the header fields. A cut inside the id counts as a wrong id, a
    // cut inside the length as a wrong size, and a cut inside the format as an unsupported format.
    // Track count and division have their own messages for a cut. In 0xe728 the high byte is -25
    // as a signed number, the SMPTE mark for 25 frames per second; 0x8000 is the lowest negative
    // division.
    const std::vector<MidiParserTestRefusal> cases = {
        {"empty file", QByteArray(), notMidi},
        {"three bytes", QByteArray::fromHex("4d5468"), notMidi},
        {"other chunk id", QByteArray::fromHex("5249464600000006000100010060") + track, notMidi},
        {"seven bytes", QByteArray::fromHex("4d546864000000"), headerSize},
        {"header size 7", QByteArray::fromHex("4d546864000000070001000100600000") + track, headerSize},
        {"nine bytes", QByteArray::fromHex("4d54686400000006 00"), format},
        {"format 2", midiParserTestFile(2, 96, {"00ff2f00"}), format},
        {"track count cut", QByteArray::fromHex("4d54686400000006 0001 00"), QStringLiteral("Kann Track-Anzahl nicht lesen.")},
        {"no track", QByteArray::fromHex("4d54686400000006 0001 0000 0060") + track, QStringLiteral("Kein Track vorhanden.")},
        {"division cut", QByteArray::fromHex("4d54686400000006 0001 0001 00"),
         QStringLiteral("Kann zeitliche Auflösung nicht lesen.")},
        {"SMPTE 25 fps", midiParserTestFile(0, 0xe728, {"00ff2f00"}), timeFormat},
        {"division 0x8000", midiParserTestFile(0, 0x8000, {"00ff2f00"}), timeFormat},
        {"division 0", midiParserTestFile(0, 0, {"00ff2f00"}), timeFormat},
    };
    expectRefusals(cases, kMidiParserTestFilePrefix);
}

TEST_F(MidiParserTest, RefusesEveryMalformedTrackWithItsMessage)
{
    // The header announces one track, so each refusal below names track 0.
    const QByteArray header = QByteArray::fromHex(kMidiParserTestHeader);
    // The check for FF 2F 00 at the chunk's end comes before the events are read: 00 ff2f01 is
    // reported as a bad track end, not as a bad meta length. Cases aimed at a later check must
    // therefore still end in these three bytes, which is why some hide them in a payload or a
    // delta. The shortest accepted length is 4, one delta plus the end marker. 88 80 80 80 00 is 8
    // * 128^4 = 2^31, one more than the largest tick.
    const std::vector<MidiParserTestRefusal> cases = {
        {"no chunk after the header", header, QStringLiteral("Ungültige Header-ID.")},
        {"other chunk type", header + QByteArray::fromHex("4d54726c0000000400ff2f00"), QStringLiteral("Ungültige Header-ID.")},
        {"length cut", header + QByteArray::fromHex("4d54726b0000"), QStringLiteral("Kann Track-Länge nicht lesen.")},
        {"length 3", header + QByteArray::fromHex("4d54726b00000003ff2f00"), QStringLiteral("Track-Länge zu klein.")},
        {"length past the end", header + QByteArray::fromHex("4d54726b0000000800ff2f00"),
         QStringLiteral("Track-Länge zu groß.")},
        {"length 0xffffffff", header + QByteArray::fromHex("4d54726bffffffff00ff2f00"),
         QStringLiteral("Track-Länge zu groß.")},
        {"last bytes not FF 2F 00", header + midiParserTestTrack("00ff2f01"), QStringLiteral("Ungültiges Track-Ende.")},
        // 2^31 as one delta.
        {"delta too large", header + midiParserTestTrack("8880808000ff2f00"), QStringLiteral("Ungültiger Delta-Tick-Wert.")},
        // A tick of 2147483647, then one more.
        {"absolute tick past 2^31-1", header + midiParserTestTrack("87ffffff7f903c40 01803c00 00ff2f00"),
         QStringLiteral("Ungültiger Delta-Tick-Wert.")},
        // The text's payload takes FF 2F, the last 00 is a delta without event.
        {"status missing", header + midiParserTestTrack("00ff2f00 00ff0102ff2f 00"),
         QStringLiteral("Kann Event-Kommando-Byte nicht lesen.")},
        {"status F1", header + midiParserTestTrack("00f100 00ff2f00"), QStringLiteral("Ungültiges Event-Kommando-Byte.")},
        {"status FE", header + midiParserTestTrack("00fe 00ff2f00"), QStringLiteral("Ungültiges Event-Kommando-Byte.")},
        {"data byte before any status", header + midiParserTestTrack("003c40 00ff2f00"),
         QStringLiteral("Ungültiges Event-Kommando-Byte.")},
        // Delta FF 2F, then running status 0x90 with one data byte left.
        {"data byte missing", header + midiParserTestTrack("00903c40 ff2f 00"),
         QStringLiteral("Kann Event-Daten-Byte nicht lesen.")},
        {"data byte with bit 7", header + midiParserTestTrack("00903c80 00ff2f00"),
         QStringLiteral("Ungültige Event-Daten-Bytes.")},
        {"program with bit 7", header + midiParserTestTrack("00c080 00ff2f00"), QStringLiteral("Ungültige Event-Daten-Bytes.")},
        {"SysEx past the end", header + midiParserTestTrack("00f07f 00ff2f00"), QStringLiteral("Länge von SysEx-Event ungültig.")},
        {"SysEx length 2^31", header + midiParserTestTrack("00f78880808000 00ff2f00"),
         QStringLiteral("Länge von SysEx-Event ungültig.")},
        // Delta 2F, then running status 0xFF: the last 00 is the meta type, no length follows.
        {"meta length missing", header + midiParserTestTrack("00ff2f00 00ff0101ff 2f00"),
         QStringLiteral("Kann Länge von Meta-Event nicht lesen.")},
        {"meta past the end", header + midiParserTestTrack("00ff017f 00ff2f00"), QStringLiteral("Länge von Meta-Event ungültig.")},
        {"meta length 2^31", header + midiParserTestTrack("00ff018880808000 00ff2f00"),
         QStringLiteral("Länge von Meta-Event ungültig.")},
        {"two end markers", header + midiParserTestTrack("00ff2f00 00ff2f00"),
         QStringLiteral("Ungültige Anzahl von Track-Ende-Markierungen.")},
        // The chunk ends in FF 2F 00, but as the payload of a text event.
        {"no end marker", header + midiParserTestTrack("00ff0103ff2f00"),
         QStringLiteral("Ungültige Anzahl von Track-Ende-Markierungen.")},
        {"end marker with a payload", header + midiParserTestTrack("00ff2f0100 00ff0103ff2f00"),
         QStringLiteral("Ungültige Anzahl von Track-Ende-Markierungen.")},
    };
    expectRefusals(cases, kMidiParserTestTrack0);
}

TEST_F(MidiParserTest, NamesTheFailingTrackAndTheUnreadableFile)
{
    // The first track is valid and the second has two end markers, so the message must name index
    // 1.
    EXPECT_FALSE(parseBytes(midiParserTestFile(1, 96, {"00ff2f00", "00ff2f00 00ff2f00"})));
    EXPECT_EQ(m_parser.errorText(),
              QStringLiteral("Fehler beim Analysieren von Midi-Track 1: Ungültige Anzahl von Track-Ende-Markierungen."));

    // Three tracks announced, two present.
    QByteArray file = midiParserTestFile(1, 96, {"00ff2f00", "00ff2f00", "00ff2f00"});
    // The last chunk is 8 bytes of id and length plus 4 of data. Cutting 12 removes it whole,
    // while the header still announces three tracks.
    file.chop(12);
    EXPECT_FALSE(parseBytes(file));
    EXPECT_EQ(m_parser.errorText(), QStringLiteral("Fehler beim Analysieren von Midi-Track 2: Ungültige Header-ID."));

    const QString missing = m_dir.filePath(QStringLiteral("missing.mid"));
    // A file that cannot be loaded has its own message with the path and without the analysis
    // prefix.
    EXPECT_FALSE(m_parser.parse(missing));
    EXPECT_EQ(m_parser.errorText(), QStringLiteral("Fehler beim Laden der Datei '%1'.").arg(missing));
}

TEST_F(MidiParserTest, ReadsChannelMetaAndSystemExclusiveEvents)
{
    // The deltas add up along the track: 05 puts the sustain events at tick 5, and 0a moves the
    // silent note-on to tick 15.
    ASSERT_TRUE(parseBytes(midiParserTestFile(0, 480,
                                              {"00 c1 05"         // program 5 on channel 1
                                               "00 d2 40"         // channel pressure, one data byte
                                               "05 b3 40 7f"      // sustain on
                                               "00 b3 40 3f"      // sustain off
                                               "00 b3 07 64"      // volume: no sustain
                                               "0a 94 3c 00"      // note-on with velocity 0
                                               "00 84 3e 40"      // note-off
                                               "00 f0 03 7e 7f f7" // SysEx with its payload
                                               "00 ff 03 02 41 42" // track name "AB"
                                               "00 ff 2f 00"})));
    EXPECT_EQ(m_parser.getNumTracks(), 1);
    EXPECT_EQ(m_parser.getTicksPerQuarter(), 480);
    ASSERT_EQ(m_parser.getNumTotalEvents(), 10);

    const CMidiEvent program = m_parser.getTotalEvent(0);
    EXPECT_TRUE(program.isProgramChange());
    EXPECT_EQ(program.channel(), 1);
    EXPECT_EQ(program.data1(), 5);
    EXPECT_EQ(program.data2(), 0);
    // Channel pressure has one data byte, like a program change. Reading two would shift the
    // events that follow.
    EXPECT_EQ(m_parser.getTotalEvent(1).status(), 0xd2);
    EXPECT_EQ(m_parser.getTotalEvent(1).data1(), 0x40);

    const CMidiEvent sustainOn = m_parser.getTotalEvent(2);
    EXPECT_EQ(sustainOn.tick(), 5);
    EXPECT_TRUE(sustainOn.isSustain());
    // The second data byte decides: 0x7f is on and 0x3f = 63 is off. A value of 64 already counts
    // as on, as the built pitch bend at the end of the file shows.
    EXPECT_TRUE(sustainOn.isSwitchOn());
    EXPECT_TRUE(m_parser.getTotalEvent(3).isSustain());
    EXPECT_FALSE(m_parser.getTotalEvent(3).isSwitchOn());
    EXPECT_FALSE(m_parser.getTotalEvent(4).isSustain());

    // 94 3C 00 is kept as a note-off of channel 4.
    const CMidiEvent silent = m_parser.getTotalEvent(5);
    EXPECT_EQ(silent.tick(), 15);
    // The parser rewrites the status from 0x94 to 0x84 and keeps the channel, so later code sees
    // one form of note-off.
    EXPECT_EQ(silent.status(), 0x84);
    EXPECT_EQ(silent.data1(), 60);
    EXPECT_TRUE(silent.isNoteOff());
    EXPECT_FALSE(silent.isNoteOn());
    EXPECT_EQ(silent.channel(), 4);
    // Both start at -1, a value no data byte can have, so an output left unset would be noticed.
    int pitch = -1;
    int velocity = -1;
    m_parser.getTotalEvent(6).noteData(pitch, velocity);
    EXPECT_EQ(pitch, 0x3e);
    EXPECT_EQ(velocity, 0x40);
    EXPECT_TRUE(m_parser.getTotalEvent(6).isNoteOff());

    const CMidiEvent sysex = m_parser.getTotalEvent(7);
    EXPECT_EQ(sysex.status(), 0xf0);
    // For status F0 and above the low four bits are no channel, hence -1.
    EXPECT_EQ(sysex.channel(), -1);
    EXPECT_EQ(sysex.data1(), 0);
    // The length byte is not part of the payload, but the closing F7 is.
    EXPECT_EQ(sysex.dataLength(), 3);
    EXPECT_EQ(sysex.data(), QByteArray::fromHex("7e7ff7"));

    const CMidiEvent name = m_parser.getTotalEvent(8);
    EXPECT_EQ(name.status(), 0xff);
    // A meta event keeps its type in data1; the payload holds just the text.
    EXPECT_EQ(name.data1(), 0x03);
    EXPECT_EQ(name.data(), QByteArray("AB"));
    EXPECT_TRUE(m_parser.getTotalEvent(9).isMeta(0x2f));
    EXPECT_EQ(m_parser.getTotalEvent(9).dataLength(), 0);
    for (int n = 0; n < 10; ++n)
        EXPECT_FALSE(m_parser.getTotalEvent(n).isNoteOn()) << n;
}

TEST_F(MidiParserTest, AcceptsTheSmallestTrackRunningStatusAndTheLastTick)
{
    ASSERT_TRUE(parseBytes(midiParserTestFile(0, 96, {"00ff2f00"})));
    ASSERT_EQ(m_parser.getNumTotalEvents(), 1);
    EXPECT_TRUE(m_parser.getTotalEvent(0).isMeta(0x2f));
    EXPECT_EQ(m_parser.getTotalEvent(0).tick(), 0);

    // 90 3C 40, then delta 0x10 and data without status: a second note-on.
    ASSERT_TRUE(parseBytes(midiParserTestFile(0, 96, {"00903c40 103e40 00ff2f00"})));
    // Two notes and the end marker, although the second note has no status byte of its own.
    ASSERT_EQ(m_parser.getNumTotalEvents(), 3);
    const CMidiEvent second = m_parser.getTotalEvent(1);
    EXPECT_EQ(second.tick(), 16);
    EXPECT_EQ(second.status(), 0x90);
    EXPECT_EQ(second.data1(), 0x3e);
    EXPECT_TRUE(second.isNoteOn());

    // Running status also after a meta event: the byte is the next meta type.
    ASSERT_TRUE(parseBytes(midiParserTestFile(0, 96, {"00ff0101 41 00 0301 42 00ff2f00"})));
    ASSERT_EQ(m_parser.getNumTotalEvents(), 3);
    // After the first text event, 00 03 01 42 is read as delta 0, meta type 03, length 1 and
    // payload 42, the letter B.
    EXPECT_TRUE(m_parser.getTotalEvent(1).isMeta(0x03));
    EXPECT_EQ(m_parser.getTotalEvent(1).data(), QByteArray("B"));

    // Leading zero groups in a delta, and the largest tick there is.
    ASSERT_TRUE(parseBytes(midiParserTestFile(0, 96, {"8080 00 903c40 87ffffff7f ff2f00"})));
    ASSERT_EQ(m_parser.getNumTotalEvents(), 2);
    // 80 80 00 is a delta of 0 in three groups. 87 ff ff ff 7f is 7 * 2^28 + (2^28 - 1) = 2^31 -
    // 1, the largest int; one tick more is among the refused tracks above.
    EXPECT_EQ(m_parser.getTotalEvent(1).tick(), 2147483647);

    // Bytes after the last announced track are ignored.
    ASSERT_TRUE(parseBytes(midiParserTestFile(0, 96, {"00ff2f00"}) + QByteArray::fromHex("4d54726b00")));
    EXPECT_EQ(m_parser.getNumTotalEvents(), 1);
}

TEST_F(MidiParserTest, MergesTracksByTickWithTiesToTheLowerTrack)
{
    // Track 0 has events at 0, 10, 10 and 10, track 1 at 0, 5, 10 and 10, track 2 only its end at
    // 10. End markers take part in the merge like other events.
    ASSERT_TRUE(parseBytes(midiParserTestFile(1, 96,
                                              {"00903c40 0a803c00 00903e40 00ff2f00",
                                               "00913040 05813000 05914040 00ff2f00",
                                               "0aff2f00"})));
    EXPECT_EQ(m_parser.getNumTracks(), 3);
    // At tick 10 all three events of track 0 come first, then two of track 1, then one of track 2.
    const std::vector<std::pair<int, int>> expected = {{0, 0},  {1, 0},  {1, 5},  {0, 10}, {0, 10},
                                                       {0, 10}, {1, 10}, {1, 10}, {2, 10}};
    EXPECT_EQ(order(), expected);
    // Within a track the file order holds.
    EXPECT_EQ(m_parser.getTotalEvent(3).status(), 0x80);
    // The note-off stays ahead of the note-on at the same tick. Reversing such a pair could cut
    // off a repeated note.
    EXPECT_EQ(m_parser.getTotalEvent(4).status(), 0x90);
    EXPECT_TRUE(m_parser.getTotalEvent(5).isMeta(0x2f));
}

TEST_F(MidiParserTest, ParsingAgainReplacesTheOldContent)
{
    ASSERT_TRUE(parseBytes(midiParserTestFile(1, 96, {"00903c40 00ff2f00", "00ff2f00"})));
    EXPECT_EQ(m_parser.getNumTotalEvents(), 3);
    ASSERT_TRUE(parseBytes(midiParserTestFile(0, 120, {"00ff2f00"})));
    EXPECT_EQ(m_parser.getNumTracks(), 1);
    EXPECT_EQ(m_parser.getTicksPerQuarter(), 120);
    EXPECT_EQ(m_parser.getNumTotalEvents(), 1);

    // This failure in between sets an error text, so the last check shows that a successful parse
    // clears it.
    EXPECT_FALSE(parseHex("4d5468"));
    EXPECT_FALSE(m_parser.isParsed());
    ASSERT_TRUE(parseBytes(midiParserTestFile(0, 96, {"00ff2f00"})));
    EXPECT_TRUE(m_parser.errorText().isEmpty());
}

namespace {

// One row of the tempo test: division, track bytes and offset go in, the two lists are the
// expected breakpoints and their tempi, index by index.
struct MidiParserTestTempoCase
{
    const char* what;
    int division;
    const char* track;
    double offset;
    std::vector<double> rhythmT;
    std::vector<double> tempi;
};

} // namespace

TEST_F(MidiParserTest, TempoMapFromTheTempoEvents)
{
    // A tick becomes tick / (4 * division) plus the offset: 480 at division 480 is 0.25. A tempo
    // becomes four times its microseconds in seconds: 0927c0 = 600000 gives 2.4. With no tempo
    // event at the start, 2.0 applies. A positive offset puts 2.0 at 0 and starts the file's own
    // tempo at the offset, so offset 0.5 yields breakpoints 0, 0.5 and 0.75. Tempo events with
    // value 0, a length other than 3 or a value above 8388607 are ignored, which leaves the
    // default.
    const std::vector<MidiParserTestTempoCase> cases = {
        {"no tempo event", 96, "00ff2f00", 0.0, {0.0}, {2.0}},
        {"first tempo at tick 480", 480, "8360ff51030927c0 00ff2f00", 0.0, {0.0, 0.25}, {2.0, 2.4}},
        {"offset 1 over a tempo at 0", 96, "00ff510307a120 00ff2f00", 1.0, {0.0, 1.0}, {2.0, 2.0}},
        {"offset 0.5 before a later tempo", 480, "8360ff51030927c0 00ff2f00", 0.5, {0.0, 0.5, 0.75},
         {2.0, 2.0, 2.4}},
        {"value 0, length 2, value above 8388607",
         96,
         "00ff5103000000 00ff51020927 00ff5103ffffff 00ff2f00",
         0.0,
         {0.0},
         {2.0}},
        {"tempo at 0 and later", 96, "00ff5103061a80 60ff51030f4240 00ff2f00", 0.0, {0.0, 0.25}, {1.6, 4.0}},
    };
    for (const MidiParserTestTempoCase& c : cases) {
        ASSERT_TRUE(parseBytes(midiParserTestFile(0, c.division, {c.track}))) << c.what;
        const CMidiParserAnalysis analysis(&m_parser);
        std::vector<double> rhythmT;
        std::vector<double> tempi;
        analysis.tempoChanges(c.offset, rhythmT, tempi);
        EXPECT_EQ(rhythmT, c.rhythmT) << c.what;
        EXPECT_EQ(tempi, c.tempi) << c.what;

        // Built with an argument, unlike the expected map, so equality also shows that
        // createTempoMap replaces what the map held before.
        CTempoMap map(5.0);
        analysis.createTempoMap(map, c.offset);
        CTempoMap expected;
        expected.setFromRhythmT(c.rhythmT, c.tempi);
        EXPECT_TRUE(map == expected) << c.what;
    }

    // The map plays the file's tempi: the tempo at 480 of 480 per quarter
    // starts after a quarter of 0.5 s.
    ASSERT_TRUE(parseBytes(midiParserTestFile(0, 480, {"8360ff51030927c0 00ff2f00"})));
    CTempoMap map;
    CMidiParserAnalysis(&m_parser).createTempoMap(map, 0.0);
    EXPECT_DOUBLE_EQ(map.rhythmTToTime(0.25), 0.5);
    // The first quarter takes 0.25 * 2.0 = 0.5 s and the second 0.25 * 2.4 = 0.6 s.
    EXPECT_DOUBLE_EQ(map.rhythmTToTime(0.5), 1.1);
    EXPECT_DOUBLE_EQ(map.tempoAt(0.3), 2.4);

    // Tempo events of every track count, in the merged order.
    ASSERT_TRUE(parseBytes(midiParserTestFile(1, 96, {"00ff510307a120 00ff2f00", "60ff51030927c0 00ff2f00"})));
    std::vector<double> rhythmT;
    std::vector<double> tempi;
    CMidiParserAnalysis(&m_parser).tempoChanges(0.0, rhythmT, tempi);
    // The second tempo stands in track 1 at tick 96, and 96 / 384 = 0.25. Reading track 0 alone
    // would miss it.
    EXPECT_EQ(rhythmT, (std::vector<double>{0.0, 0.25}));
    EXPECT_EQ(tempi, (std::vector<double>{2.0, 2.4}));
}

TEST_F(MidiParserTest, QueriesBeforeASuccessfulParseAreFatal)
{
    // EXPECT_DEATH runs its statement in a child process, so the parser here stays usable for the
    // checks that follow. The dialog helper is called inside the statement because it has to act
    // in that child. The text is a pattern for the child's error output and must keep the spelling
    // the program prints.
    EXPECT_DEATH(
        {
            testsupport::autoCloseModalDialogs();
            m_parser.getNumTracks();
        },
        "CMidiParser::getNumTracks - Call only allowed after seccessful parsing");
    EXPECT_DEATH(
        {
            testsupport::autoCloseModalDialogs();
            m_parser.getTicksPerQuarter();
        },
        "CMidiParser::getTicksPerQuarter - Call only allowed after seccessful parsing");
    EXPECT_DEATH(
        {
            testsupport::autoCloseModalDialogs();
            m_parser.getNumTotalEvents();
        },
        "CMidiParser::getNumTotalEvents - Call only allowed after seccessful parsing");
    EXPECT_DEATH(
        {
            testsupport::autoCloseModalDialogs();
            m_parser.getTotalEvent(0);
        },
        "CMidiParser::getTotalEvent - Call only allowed after seccessful parsing");
    // The analysis checks the parser in its constructor, so no query on it is needed to fail.
    EXPECT_DEATH(
        {
            testsupport::autoCloseModalDialogs();
            CMidiParserAnalysis analysis(&m_parser);
        },
        "CMidiParserAnalysis::CMidiParserAnalysis - Not valid parsed");

    // A failed parse after a successful one leaves the parser unparsed.
    ASSERT_TRUE(parseBytes(midiParserTestFile(0, 96, {"00ff2f00"})));
    // The earlier success does not count any more: the state follows the latest parse.
    ASSERT_FALSE(parseHex("4d5468"));
    EXPECT_DEATH(
        {
            testsupport::autoCloseModalDialogs();
            m_parser.getNumTotalEvents();
        },
        "CMidiParser::getNumTotalEvents - Call only allowed after seccessful parsing");
}

TEST_F(MidiParserTest, BadEventNumberAndNegativeOffsetAreFatal)
{
    ASSERT_TRUE(parseBytes(midiParserTestFile(0, 96, {"00903c40 00ff2f00"})));
    // The file has two events, the note-on and the end marker, so valid numbers are 0 and 1. These
    // are the nearest invalid ones on either side.
    for (int n : {-1, 2}) {
        EXPECT_DEATH(
            {
                testsupport::autoCloseModalDialogs();
                m_parser.getTotalEvent(n);
            },
            "CMidiParser::getTotalEvent - Invalid event number");
    }
    // Built outside the death check, so that the negative offset is what ends the process and not
    // the constructor.
    const CMidiParserAnalysis analysis(&m_parser);
    CTempoMap map;
    EXPECT_DEATH(
        {
            testsupport::autoCloseModalDialogs();
            analysis.createTempoMap(map, -0.25);
        },
        "CMidiParserAnalysis::createTempoMap - Invalid rhythm-time offset");
}

TEST_F(MidiParserTest, ReadsWhatTheWriterWrites)
{
    CMidiTrack conductor;
    conductor.addTimeSignature(0, 3, 4);
    conductor.addTempo(0, 500000);
    // Tick 288 is three quarters of 96 ticks, so the change falls at 288 / 384 = 0.75 whole notes.
    conductor.addTempo(288, 600000);
    CMidiTrack voice;
    // The umlaut takes two bytes in UTF-8, so comparing the name after reading shows that the text
    // encoding survives.
    voice.addTrackName(0, QStringLiteral("Flöte"));
    voice.addProgram(0, 2, 73);
    voice.addNote(0, 2, 72, 90);
    // Velocity 0 ends the note; the parser must report it as a note-off at tick 96, where the next
    // note starts.
    voice.addNote(96, 2, 72, 0);
    voice.addNote(96, 2, 74, 80);
    voice.addNote(288, 2, 74, 0);
    CMidiFile file;
    file.setFormat(1);
    file.setTicksPerQuarter(96);
    file.addTrack(&conductor);
    file.addTrack(&voice);
    const QString path = m_dir.filePath(QStringLiteral("written.mid"));
    ASSERT_TRUE(file.write(path)) << file.errorText().toStdString();

    ASSERT_TRUE(m_parser.parse(path)) << m_parser.errorText().toStdString();
    EXPECT_EQ(m_parser.getNumTracks(), 2);
    EXPECT_EQ(m_parser.getTicksPerQuarter(), 96);
    std::vector<std::pair<int, int>> notesOn;
    std::vector<std::pair<int, int>> notesOff;
    int programs = 0;
    // Events of both tracks arrive merged, so they are sorted out by kind instead of by position.
    for (int n = 0; n < m_parser.getNumTotalEvents(); ++n) {
        const CMidiEvent e = m_parser.getTotalEvent(n);
        if (e.isNoteOn())
            notesOn.emplace_back(e.tick(), e.data1());
        if (e.isNoteOff())
            notesOff.emplace_back(e.tick(), e.data1());
        if (e.isProgramChange()) {
            ++programs;
            EXPECT_EQ(e.channel(), 2);
            EXPECT_EQ(e.data1(), 73);
        }
        if (e.isMeta(0x03)) {
            EXPECT_EQ(QString::fromUtf8(e.data()), QStringLiteral("Flöte"));
        }
    }
    EXPECT_EQ(programs, 1);
    // Each pair is tick and pitch. The note-offs must not appear among the note-ons, even though
    // the track was filled by the same addNote call.
    EXPECT_EQ(notesOn, (std::vector<std::pair<int, int>>{{0, 72}, {96, 74}}));
    EXPECT_EQ(notesOff, (std::vector<std::pair<int, int>>{{96, 72}, {288, 74}}));

    CTempoMap map;
    CMidiParserAnalysis(&m_parser).createTempoMap(map, 0.0);
    EXPECT_EQ(map.rhythmBreakpoints(), (std::vector<double>{0.0, 0.75}));
    EXPECT_EQ(map.tempi(), (std::vector<double>{2.0, 2.4}));
    // Three quarters at 2.0 take 1.5 s, and the last quarter of the whole note runs at 2.4.
    EXPECT_DOUBLE_EQ(map.rhythmTToTime(1.0), 1.5 + 0.25 * 2.4);
}

// The constructor takes track, tick, status, two data bytes and an optional payload. No parser is
// involved, so these checks cover the queries themselves and not the rewriting done on reading.
TEST(MidiEvent, QueriesOnBuiltEvents)
{
    // A note-on with velocity 0 built by hand still counts as a note-off.
    const CMidiEvent silentOn(0, 0, 0x93, 60, 0);
    EXPECT_TRUE(silentOn.isNoteOff());
    EXPECT_FALSE(silentOn.isNoteOn());
    EXPECT_EQ(silentOn.channel(), 3);

    const CMidiEvent pitchBend(1, 7, 0xef, 0, 64);
    // 0xef has the highest channel number, 15, in its low four bits.
    EXPECT_EQ(pitchBend.channel(), 15);
    EXPECT_FALSE(pitchBend.isNoteOn() || pitchBend.isNoteOff() || pitchBend.isProgramChange()
                 || pitchBend.isSustain());
    // The switch query looks at the value alone: 64 is on even though this is no sustain event.
    // Callers need to test isSustain as well.
    EXPECT_TRUE(pitchBend.isSwitchOn());

    const CMidiEvent meta(0, 0, 0xff, 0x51, 0, QByteArray::fromHex("07a120"));
    // The low bits of 0xff would read as channel 15; the query must give -1 instead.
    EXPECT_EQ(meta.channel(), -1);
    EXPECT_TRUE(meta.isMeta(0x51));
    EXPECT_FALSE(meta.isMeta(0x2f));
    EXPECT_FALSE(meta.isNoteOff() || meta.isProgramChange());
}
