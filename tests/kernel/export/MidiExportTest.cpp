#include "export/MidiExport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <tuple>
#include <vector>

#include "document/RecogDoc.h"
#include "midi/CMidiParser.h"
#include "midi/CMidiParserAnalysis.h"
#include "RequiredTools.h"
#include "TestSupport.h"

#include "MidiTestLockedFolder.h"
#include "QStringPrint.h"

namespace {

// ---------------------------------------------------------------------------
// Channel assignment

struct MidiChannelsCase {
    const char* name;
    QVector<int> instruments;
    QVector<int> preferred;
    QVector<int> channels;
    bool ok;
};

QVector<int> midiChannelsRange(int first, int last)
{
    QVector<int> v;
    for (int i = first; i <= last; ++i)
        v.append(i);
    return v;
}

QVector<int> midiChannelsNone(int n)
{
    return QVector<int>(n, -1);
}

// ---------------------------------------------------------------------------
// The exported files read back

struct MidiExportTestNote {
    int track;
    int channel;
    int pitch;
    int on;
    int off;
    int velocity;

    bool operator==(const MidiExportTestNote& o) const
    {
        return std::tie(track, channel, pitch, on, off, velocity) ==
               std::tie(o.track, o.channel, o.pitch, o.on, o.off, o.velocity);
    }
    bool operator<(const MidiExportTestNote& o) const
    {
        return std::tie(track, channel, pitch, on, off, velocity) <
               std::tie(o.track, o.channel, o.pitch, o.on, o.off, o.velocity);
    }
};

void PrintTo(const MidiExportTestNote& n, std::ostream* os)
{
    *os << "{track " << n.track << " ch " << n.channel << " pitch " << n.pitch << " " << n.on << ".." << n.off
        << " vel " << n.velocity << "}";
}

// A channel or meta event in a short text form: "ctl 0 7 100" (channel,
// controller, value), "prg 9 0", "name Stimme 1", "key -3 1", "time 4 2 24 8",
// "tempo 500000"; notes are collected apart.
QString midiExportTestEventText(const CMidiEvent& e)
{
    const QByteArray& d = e.data();
    switch (e.status() & 0xF0) {
    case 0xB0:
        return QStringLiteral("ctl %1 %2 %3").arg(e.channel()).arg(e.data1()).arg(e.data2());
    case 0xC0:
        return QStringLiteral("prg %1 %2").arg(e.channel()).arg(e.data1());
    default:
        break;
    }
    if (e.isMeta(0x03))
        return QStringLiteral("name ") + QString::fromUtf8(d);
    if (e.isMeta(0x59) && d.size() == 2)
        return QStringLiteral("key %1 %2").arg(int(qint8(d[0]))).arg(int(quint8(d[1])));
    if (e.isMeta(0x58) && d.size() == 4)
        return QStringLiteral("time %1 %2 %3 %4")
            .arg(int(quint8(d[0])))
            .arg(int(quint8(d[1])))
            .arg(int(quint8(d[2])))
            .arg(int(quint8(d[3])));
    if (e.isMeta(0x51) && d.size() == 3)
        return QStringLiteral("tempo %1").arg((quint8(d[0]) << 16) | (quint8(d[1]) << 8) | quint8(d[2]));
    return QStringLiteral("other %1 %2").arg(e.status()).arg(e.data1());
}

struct MidiExportTestFile {
    bool parsed = false;
    QString error;
    int format = -1;
    int ticksPerQuarter = 0;
    int tracks = 0;
    std::vector<MidiExportTestNote> notes;          // sorted
    std::vector<std::pair<int, int>> tempos;        // tick, microseconds per quarter
    std::vector<QStringList> trackEvents;           // per track, notes left out, "tick text"
    QStringList order;                              // notes and tempi in merged order: "tick on|off pitch",
                                                    // "tick tempo value"
    CTempoMap tempoMap;
};

MidiExportTestFile midiExportTestRead(const QString& path)
{
    MidiExportTestFile f;
    QFile raw(path);
    if (raw.open(QIODevice::ReadOnly)) {
        const QByteArray head = raw.read(10);
        if (head.size() == 10)
            f.format = (quint8(head[8]) << 8) | quint8(head[9]);
    }
    CMidiParser parser;
    f.parsed = parser.parse(path);
    f.error = parser.errorText();
    if (!f.parsed)
        return f;
    f.ticksPerQuarter = parser.getTicksPerQuarter();
    f.tracks = parser.getNumTracks();
    f.trackEvents.resize(size_t(f.tracks));
    std::map<std::tuple<int, int, int>, std::vector<std::pair<int, int>>> sounding;
    for (int n = 0; n < parser.getNumTotalEvents(); ++n) {
        const CMidiEvent e = parser.getTotalEvent(n);
        int pitch = 0;
        int velocity = 0;
        e.noteData(pitch, velocity);
        const auto key = std::make_tuple(e.track(), e.channel(), pitch);
        if (e.isNoteOn()) {
            sounding[key].push_back({ e.tick(), velocity });
            f.order << QStringLiteral("%1 on %2").arg(e.tick()).arg(pitch);
        } else if (e.isNoteOff()) {
            f.order << QStringLiteral("%1 off %2").arg(e.tick()).arg(pitch);
            auto& started = sounding[key];
            if (started.empty()) {
                f.error = QStringLiteral("note off without note on at %1").arg(e.tick());
                continue;
            }
            f.notes.push_back({ e.track(), e.channel(), pitch, started.front().first, e.tick(),
                                started.front().second });
            started.erase(started.begin());
        } else if (e.status() != 0xFF || !e.isMeta(0x2F)) {
            if (e.isMeta(0x51)) {
                f.tempos.push_back({ e.tick(), midiExportTestEventText(e).mid(6).toInt() });
                f.order << QStringLiteral("%1 %2").arg(e.tick()).arg(midiExportTestEventText(e));
            }
            f.trackEvents[size_t(e.track())] << QStringLiteral("%1 %2").arg(e.tick()).arg(midiExportTestEventText(e));
        }
    }
    for (const auto& entry : sounding) {
        if (!entry.second.empty())
            f.error = QStringLiteral("note without note off");
    }
    std::sort(f.notes.begin(), f.notes.end());
    CMidiParserAnalysis(&parser).createTempoMap(f.tempoMap, 0.0);
    return f;
}

// ---------------------------------------------------------------------------
// The second reading with Debian's mido

// Empty when Debian's python3 runs the check with mido; else what is missing.
QString midiExportTestMidoMissing()
{
    static const QString missing = [] {
        const QString python = testsupport::missingSystemPython();
        if (!python.isEmpty())
            return python;
        QProcess probe;
        probe.start(QStringLiteral(ONDIVO_SYSTEM_PYTHON),
                    { QStringLiteral(ONDIVO_MIDO_CHECK), QStringLiteral("--probe") });
        if (probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return QString();
        // The last line of Python's complaint (the import error).
        return QStringLiteral("python3-mido is missing (scripts/install-deps.sh installs it): ")
               + QString::fromUtf8(probe.readAllStandardError()).trimmed().section(QLatin1Char('\n'), -1);
    }();
    return missing;
}

// What a file must hold, also as the input of the mido check.
struct MidiExportTestExpected {
    int format = 1;
    int ticksPerQuarter = 96;
    int tracks = 3;
    std::vector<MidiExportTestNote> notes;
    std::vector<std::pair<int, int>> tempos;
    std::vector<std::tuple<int, int, int>> programs; // track, channel, program
    int timeNum = 4;
    int timeDen = 4;
    int fifths = 0;
    bool minor = false;
};

// Runs the mido check on the file (midiExportTestMidoMissing() must be
// empty); empty when it agrees, else its complaint.
QString midiExportTestMido(const QString& path, const MidiExportTestExpected& x, const QString& scratch)
{
    QJsonArray notes;
    for (const MidiExportTestNote& n : x.notes)
        notes.append(QJsonArray{ n.track, n.channel, n.pitch, n.on, n.off, n.velocity });
    QJsonArray tempos;
    for (const auto& t : x.tempos)
        tempos.append(QJsonArray{ t.first, t.second });
    QJsonArray programs;
    for (const auto& p : x.programs)
        programs.append(QJsonArray{ std::get<0>(p), std::get<1>(p), std::get<2>(p) });
    QJsonObject root;
    root.insert(QStringLiteral("type"), x.format);
    root.insert(QStringLiteral("ticks_per_beat"), x.ticksPerQuarter);
    root.insert(QStringLiteral("tracks"), x.tracks);
    root.insert(QStringLiteral("notes"), notes);
    root.insert(QStringLiteral("tempos"), tempos);
    root.insert(QStringLiteral("programs"), programs);
    root.insert(QStringLiteral("time_signature"), QJsonArray{ x.timeNum, x.timeDen });
    root.insert(QStringLiteral("key"), QJsonArray{ x.fifths, x.minor ? 1 : 0 });
    const QString jsonPath = scratch + QStringLiteral("/expected.json");
    QFile json(jsonPath);
    if (!json.open(QIODevice::WriteOnly) || json.write(QJsonDocument(root).toJson()) < 0)
        return QStringLiteral("cannot write ") + jsonPath;
    json.close();
    QProcess check;
    check.start(QStringLiteral(ONDIVO_SYSTEM_PYTHON), { QStringLiteral(ONDIVO_MIDO_CHECK), path, jsonPath });
    if (!check.waitForFinished(60000))
        return QStringLiteral("the mido check did not finish");
    if (check.exitStatus() != QProcess::NormalExit || check.exitCode() != 0)
        return QString::fromUtf8(check.readAllStandardError() + check.readAllStandardOutput());
    return QString();
}

// ---------------------------------------------------------------------------
// The transcription

RecogTone midiExportTestTone(int pitch, int velocity, CFraction begin, CFraction end, int beginSample,
                             int endSample)
{
    RecogTone t;
    t.pitch = pitch;
    t.velocity = velocity;
    t.rhythmBegin = begin;
    t.rhythmEnd = end;
    // The score positions lie elsewhere: the export must not take them.
    t.quantBegin = begin + CFraction(1, 8);
    t.quantEnd = end + CFraction(1, 8);
    t.beginSample = beginSample;
    t.endSample = endSample;
    return t;
}

// Two voices on two staves "Stimme 1" and "Stimme 2" in 4/4 and C minor.
// Voice 0 plays a violin (program 40) without a preferred channel, voice 1 a
// piano on preferred channel 10. The tempo map holds 2 s per whole note up to
// rhythm time 3/2, then 1.5 s. The document's spectrum has 100 samples per
// second; rhythm time 0 lies at sample 5.
//
// Quantised, with 96 ticks per quarter, the first tone (1.3 whole notes,
// tick 499) puts the file start at bar 2 (rhythm time 1, tick 384):
//   voice 0: 72 [115, 192), 74 [192, 384), 76 [384, 480)
//   voice 1: 48 [192, 576); a tone of 1/1536 at 2 rounds to no tick.
// At their recorded times (sample - 5 in 1/100 s through the tempo map):
//   voice 0: 72 [119, 192), 74 [192, 384), 76 [384, 476)
//   voice 1: 48 [192, 576), 50 [384, 387)
void midiExportTestFill(RecogDoc& doc)
{
    VoiceTable& voices = doc.voiceTable();
    voices.setDefaultLayout(0, 2);
    ScoreSoundSound violin;
    violin.instr = 40;
    violin.volume = 100;
    violin.panorama = -20;
    ScoreSoundSound piano;
    piano.instr = 0;
    piano.volume = 70;
    piano.panorama = 10;
    piano.preferredChannel = 10;
    voices.setSound(0, violin);
    voices.setSound(1, piano);

    BeatTable& beats = doc.beatTable();
    beats.startTick = 5;
    beats.tempoMap.setFromRhythmT({ 0.0, 1.5 }, { 2.0, 1.5 });

    RecogResult& result = doc.result();
    result.reset(2);
    result.key = CMusicKey(-3, true);
    result.tones[0] = { midiExportTestTone(72, 90, CFraction(13, 10), CFraction(3, 2), 267, 305),
                        midiExportTestTone(74, 80, CFraction(3, 2), CFraction(2, 1), 305, 380),
                        midiExportTestTone(76, 70, CFraction(2, 1), CFraction(9, 4), 380, 416) };
    result.tones[1] = { midiExportTestTone(48, 60, CFraction(3, 2), CFraction(5, 2), 305, 455),
                        midiExportTestTone(50, 50, CFraction(2, 1), CFraction(3073, 1536), 380, 381) };
}

struct MidiExportVariant {
    const char* name;
    int format;
    bool quant;
    bool tempoDynamic;
    bool velDynamic;
    bool tuning;
    double stdPitch;
};

void PrintTo(const MidiExportVariant& v, std::ostream* os)
{
    *os << v.name;
}

MidiExportTestExpected midiExportTestExpect(const MidiExportVariant& v)
{
    MidiExportTestExpected x;
    x.format = v.format;
    x.tracks = v.format == 0 ? 1 : 3;
    x.fifths = -3;
    x.minor = true;
    struct Tone {
        int voice, pitch, on, off, velocity;
    };
    const std::vector<Tone> quant = { { 0, 72, 115, 192, 90 }, { 0, 74, 192, 384, 80 }, { 0, 76, 384, 480, 70 },
                                      { 1, 48, 192, 576, 60 } };
    const std::vector<Tone> recorded = { { 0, 72, 119, 192, 90 }, { 0, 74, 192, 384, 80 }, { 0, 76, 384, 476, 70 },
                                         { 1, 48, 192, 576, 60 }, { 1, 50, 384, 387, 50 } };
    const int channel[2] = { 0, 9 };
    for (const Tone& t : v.quant ? quant : recorded) {
        x.notes.push_back({ v.format == 0 ? 0 : t.voice + 1, channel[t.voice], t.pitch, t.on, t.off,
                            v.velDynamic ? t.velocity : 100 });
    }
    std::sort(x.notes.begin(), x.notes.end());
    // Dynamic: 2 s per whole note at the start, 1.5 s from rhythm time 3/2
    // (tick 576 - 384). Average from the start bar (1) to the last tone's end
    // (5/2): (4.5 s - 2 s) / 1.5.
    if (v.tempoDynamic)
        x.tempos = { { 0, 500000 }, { 192, 375000 } };
    else
        x.tempos = { { 0, 416667 } };
    x.programs = { std::make_tuple(v.format == 0 ? 0 : 1, 0, 40), std::make_tuple(v.format == 0 ? 0 : 2, 9, 0) };
    return x;
}

const MidiExportVariant kMidiExportVariants[] = {
    { "Format1QuantDynamic", 1, true, true, true, false, 440.0 },
    { "Format0QuantDynamic", 0, true, true, true, false, 440.0 },
    { "Format1RecordedDynamic", 1, false, true, true, false, 440.0 },
    { "Format0RecordedAverage", 0, false, false, true, false, 440.0 },
    { "Format1QuantAverageEqualVelocities", 1, true, false, false, false, 440.0 },
    { "Format1QuantTuning442", 1, true, true, true, true, 442.0 },
    { "Format0RecordedTuning440", 0, false, true, false, true, 440.0 },
};

} // namespace

// ---------------------------------------------------------------------------

TEST(MidiChannels, AssignmentTable)
{
    QVector<int> sixteenInstruments = midiChannelsRange(0, 15);
    QVector<int> fifteenAndARepeat = midiChannelsRange(1, 15);
    fifteenAndARepeat.append(1);
    const QVector<int> skipNine = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15 };
    const MidiChannelsCase cases[] = {
        { "three voices", { 0, 0, 40 }, midiChannelsNone(3), { 0, 1, 2 }, true },
        { "eleven voices skip index 9", QVector<int>(11, 0), midiChannelsNone(11),
          { 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11 }, true },
        { "sixteen voices of one instrument", QVector<int>(16, 0), midiChannelsNone(16),
          QVector<int>{ 0, 0 } + midiChannelsRange(1, 8) + midiChannelsRange(10, 15), true },
        { "sixteen instruments run out", sixteenInstruments, midiChannelsNone(16), skipNine + QVector<int>{ 15 },
          false },
        { "the last voice shares with its instrument", fifteenAndARepeat, midiChannelsNone(16),
          skipNine + QVector<int>{ 0 }, true },
        { "preferred channel 10 plays on index 9", { 5 }, { 9 }, { 9 }, true },
        { "two voices prefer channel 1", { 0, 40 }, { 0, 0 }, { 0, 0 }, true },
        { "preferences first, the others fill in", { 0, 0, 0 }, { -1, 0, 5 }, { 1, 0, 5 }, true },
        { "out-of-range preferences mean none", { 0, 1 }, { 16, -7 }, { 0, 1 }, true },
    };
    for (const MidiChannelsCase& c : cases) {
        QVector<int> channels{ 99 };
        EXPECT_EQ(calcMidiChannels(c.instruments, c.preferred, channels), c.ok) << c.name;
        EXPECT_EQ(channels, c.channels) << c.name;
    }

    // Sixteen voices of one instrument beside a voice that holds index 15 by
    // preference: fourteen free channels for sixteen voices, so the first
    // takes 0, the second shares it, and so on while channels stay short.
    QVector<int> instruments(16, 7);
    instruments << 8;
    QVector<int> preferred(16, -1);
    preferred << 15;
    QVector<int> channels;
    EXPECT_TRUE(calcMidiChannels(instruments, preferred, channels));
    EXPECT_EQ(channels, (QVector<int>{ 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15 }));
}

TEST(MidiChannels, EmptyOrMismatchedListsAreFatal)
{
    QVector<int> channels;
    EXPECT_DEATH(
        {
            testsupport::autoCloseModalDialogs();
            calcMidiChannels({}, {}, channels);
        },
        "calcMidiChannels - Invalid midi-instr size");
    EXPECT_DEATH(
        {
            testsupport::autoCloseModalDialogs();
            calcMidiChannels({ 0, 0 }, { -1 }, channels);
        },
        "calcMidiChannels - Invalid midi-ch-in size");
}

// ---------------------------------------------------------------------------

class MidiExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        midiExportTestFill(doc);
        settings.fileName = dir.filePath(QStringLiteral("song"));
    }

    // Exports with the settings; the written file read back.
    MidiExportTestFile exportAndRead()
    {
        MidiExport exporter;
        exporter.setSettings(settings);
        QString error;
        const bool ok = exporter.exportMidi(&doc, error);
        EXPECT_TRUE(ok) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        return midiExportTestRead(midiFilePath(settings.fileName));
    }

    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir;
    RecogDoc doc;
    MidiExportSettings settings;
};

class MidiExportVariantTest : public MidiExportTest, public ::testing::WithParamInterface<MidiExportVariant>
{
};

// Each variant read back by our parser (notes per track and channel, setup
// events, tempo map) and by mido.
TEST_P(MidiExportVariantTest, FileReadsBackAsExpected)
{
    const MidiExportVariant& v = GetParam();
    settings.format = v.format;
    settings.quant = v.quant;
    settings.tempoDynamic = v.tempoDynamic;
    settings.velDynamic = v.velDynamic;
    settings.tuning = v.tuning;
    doc.setStdPitch(v.stdPitch);
    const MidiExportTestFile f = exportAndRead();
    ASSERT_TRUE(f.parsed) << f.error.toStdString();
    EXPECT_TRUE(f.error.isEmpty()) << f.error.toStdString();
    const MidiExportTestExpected x = midiExportTestExpect(v);

    EXPECT_EQ(f.format, x.format);
    EXPECT_EQ(f.ticksPerQuarter, 96);
    ASSERT_EQ(f.tracks, x.tracks);
    EXPECT_EQ(f.notes, x.notes);
    EXPECT_EQ(f.tempos, x.tempos);

    // The setup of each voice, at tick 0 in this order: name (format 1
    // only), volume, expression, pan, tuning, program.
    const auto setup = [&](int channel, int volume, int pan, int program, const QString& name) {
        QStringList s;
        if (v.format != 0)
            s << QStringLiteral("0 name ") + name;
        s << QStringLiteral("0 ctl %1 7 %2").arg(channel).arg(volume)
          << QStringLiteral("0 ctl %1 11 127").arg(channel) << QStringLiteral("0 ctl %1 10 %2").arg(channel).arg(pan);
        if (v.tuning) {
            // 442 Hz: 12 log2(442/440) = 0.0785 semitones, 5/64: fine 69, coarse 64.
            const int fine = v.stdPitch == 442.0 ? 69 : 64;
            s << QStringLiteral("0 ctl %1 101 0").arg(channel) << QStringLiteral("0 ctl %1 100 1").arg(channel)
              << QStringLiteral("0 ctl %1 6 %2").arg(channel).arg(fine)
              << QStringLiteral("0 ctl %1 101 0").arg(channel) << QStringLiteral("0 ctl %1 100 2").arg(channel)
              << QStringLiteral("0 ctl %1 6 64").arg(channel);
        }
        s << QStringLiteral("0 prg %1 %2").arg(channel).arg(program);
        return s;
    };
    QStringList head = { QStringLiteral("0 key -3 1"), QStringLiteral("0 time 4 2 24 8") };
    const QStringList voice0 = setup(0, 100, 44, 40, QStringLiteral("Stimme 1"));
    const QStringList voice1 = setup(9, 70, 74, 0, QStringLiteral("Stimme 2"));
    QStringList tempoEvents;
    for (const auto& t : x.tempos)
        tempoEvents << QStringLiteral("%1 tempo %2").arg(t.first).arg(t.second);
    if (v.format == 0) {
        EXPECT_EQ(f.trackEvents[0], head + voice0 + voice1 + tempoEvents);
    } else {
        // The tempo track holds key, time signature and tempo only.
        EXPECT_EQ(f.trackEvents[0], head + tempoEvents);
        EXPECT_EQ(f.trackEvents[1], voice0);
        EXPECT_EQ(f.trackEvents[2], voice1);
    }

    // The tempo map the analysis derives from the file: rhythm time from the
    // file start (bar 2 of the transcription).
    if (v.tempoDynamic) {
        EXPECT_EQ(f.tempoMap.rhythmBreakpoints(), (std::vector<double>{ 0.0, 0.5 }));
        EXPECT_EQ(f.tempoMap.tempi(), (std::vector<double>{ 2.0, 1.5 }));
    } else {
        ASSERT_EQ(f.tempoMap.tempi().size(), 1u);
        EXPECT_NEAR(f.tempoMap.tempi()[0], 2.5 / 1.5, 1e-5);
    }

    // The second reading, with mido; without it the other checks still run
    // and the test then fails (or skips where missing tools are allowed).
    const QString midoMissing = midiExportTestMidoMissing();
    if (midoMissing.isEmpty()) {
        const QString mido = midiExportTestMido(midiFilePath(settings.fileName), x, dir.path());
        EXPECT_TRUE(mido.isEmpty()) << mido.toStdString();
    }
    QStringList written = entries();
    written.removeAll(QStringLiteral("expected.json"));
    EXPECT_EQ(written, QStringList{ QStringLiteral("song.mid") });
    ONDIVO_REQUIRE_PRESENT(midoMissing);
}

INSTANTIATE_TEST_SUITE_P(Variants, MidiExportVariantTest, ::testing::ValuesIn(kMidiExportVariants),
                         [](const ::testing::TestParamInfo<MidiExportVariant>& info) {
                             return std::string(info.param.name);
                         });

// At one tick the tempo change comes first, then the note off of one tone,
// then the note ons (in the order of voices and tones).
TEST_F(MidiExportTest, EventsAtOneTickInFormat0)
{
    settings.format = 0;
    const MidiExportTestFile f = exportAndRead();
    ASSERT_TRUE(f.parsed) << f.error.toStdString();
    EXPECT_EQ(f.order, (QStringList{ "0 tempo 500000", "115 on 72", "192 tempo 375000", "192 off 72", "192 on 74",
                                     "192 on 48", "384 off 74", "384 on 76", "480 off 76", "576 off 48" }));
}

// The file starts with the bar that holds the earliest tone, also with a
// pickup: in 3/4 with a bar offset of 1/4 the bar lines lie at 1/2, 5/4,
// 2, ...; with 48 ticks per quarter a tone at 1.3 (tick 250) lies in the bar
// from 5/4 (tick 240) and is written at tick 10.
TEST_F(MidiExportTest, StartsWithTheBarOfTheEarliestTone)
{
    doc.beatTable().musicTime = CMusicTime(3, 4);
    doc.beatTable().upbeat = CFraction(1, 4);
    doc.result().tones[1].clear();
    settings.ticksPerQuarter = 48;
    const MidiExportTestFile f = exportAndRead();
    ASSERT_TRUE(f.parsed) << f.error.toStdString();
    EXPECT_EQ(f.ticksPerQuarter, 48);
    // 48 per quarter: 1.3 -> 249.6 -> 250, the bar at 5/4 -> 240.
    ASSERT_EQ(f.notes.size(), 3u);
    EXPECT_EQ(f.notes[0].on, 10);
    EXPECT_EQ(f.notes[0].off, 288 - 240);
    EXPECT_EQ(f.trackEvents[0].mid(0, 2), (QStringList{ "0 key -3 1", "0 time 3 2 24 8" }));
    // A tone exactly on a bar line starts the file there.
    doc.result().tones[0][0].rhythmBegin = CFraction(5, 4);
    const MidiExportTestFile g = exportAndRead();
    ASSERT_EQ(g.notes.size(), 3u);
    EXPECT_EQ(g.notes[0].on, 0);
    EXPECT_EQ(g.notes[0].off, 288 - 240);
}

TEST_F(MidiExportTest, ErrorsLeaveNoFile)
{
    QString error;
    MidiExport exporter;

    settings.fileName.clear();
    exporter.setSettings(settings);
    EXPECT_FALSE(exporter.exportMidi(&doc, error));
    EXPECT_EQ(error, QStringLiteral("Fehler: Keine Datei angegeben."));

    settings.fileName = QStringLiteral("song");
    exporter.setSettings(settings);
    error.clear();
    EXPECT_FALSE(exporter.exportMidi(&doc, error));
    EXPECT_EQ(error, QStringLiteral("Fehler: Der Dateiname muss eine Pfadangabe enthalten."));
    EXPECT_FALSE(QFile::exists(QStringLiteral("song.mid")));

    // Only a tone that rounds to no tick (1/1536 at 96 ticks per quarter);
    // at its recorded times it lasts 3 ticks, so with a single sample it
    // rounds to none there as well.
    settings.fileName = dir.filePath(QStringLiteral("song"));
    RecogResult& result = doc.result();
    result.tones[0].clear();
    result.tones[1].removeFirst();
    exporter.setSettings(settings);
    error.clear();
    EXPECT_FALSE(exporter.exportMidi(&doc, error));
    EXPECT_EQ(error, QStringLiteral("Fehler: Der MIDI-Export kann nicht durchgef\u00fchrt werden, weil kein "
                                    "einziger Ton vorhanden ist."));
    result.tones[1][0].endSample = result.tones[1][0].beginSample;
    settings.quant = false;
    exporter.setSettings(settings);
    error.clear();
    EXPECT_FALSE(exporter.exportMidi(&doc, error));
    EXPECT_TRUE(error.contains(QStringLiteral("kein einziger Ton")));
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(MidiExportTest, UnwritableFolderKeepsItsFile)
{
    const QString folder = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/song.mid");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old song");
    }
    settings.fileName = folder + QStringLiteral("/song");
    MidiExport exporter;
    exporter.setSettings(settings);
    QString error;
    bool written = true;
    {
        MidiTestLockedFolder lock(folder);
        if (!lock.locked())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        written = exporter.exportMidi(&doc, error);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error, QStringLiteral("Fehler: Die Datei '%1' konnte nicht ge\u00f6ffnet werden.").arg(target));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old song"));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{ QStringLiteral("song.mid") });
}

// A format outside 0 and 1 asks for a track per voice; one below 0 is
// written as format 0 and is refused by the writer for its track count. The
// ticks are counted in the resolution the file states: 0 ticks per quarter
// is written as 1, and the tones are placed on that grid.
TEST_F(MidiExportTest, FormatAndResolutionOutsideTheRange)
{
    settings.ticksPerQuarter = 0;
    const MidiExportTestFile coarse = exportAndRead();
    ASSERT_TRUE(coarse.parsed) << coarse.error.toStdString();
    EXPECT_EQ(coarse.ticksPerQuarter, 1);
    // 4 ticks per whole note from the bar at 1 (tick 4): 1.3 -> 5, 3/2 -> 6,
    // 2 -> 8, 9/4 -> 9, 5/2 -> 10.
    EXPECT_EQ(coarse.notes, (std::vector<MidiExportTestNote>{ { 1, 0, 72, 1, 2, 90 }, { 1, 0, 74, 2, 4, 80 },
                                                              { 1, 0, 76, 4, 5, 70 }, { 2, 9, 48, 2, 6, 60 } }));
    settings.ticksPerQuarter = 96;

    settings.format = 7;
    MidiExportTestFile f = exportAndRead();
    ASSERT_TRUE(f.parsed) << f.error.toStdString();
    EXPECT_EQ(f.format, 1);
    EXPECT_EQ(f.tracks, 3);

    QFile::remove(midiFilePath(settings.fileName));
    settings.format = -1;
    MidiExport exporter;
    exporter.setSettings(settings);
    QString error;
    EXPECT_FALSE(exporter.exportMidi(&doc, error));
    EXPECT_EQ(error, QStringLiteral("Fehler: MIDI-Datei kann nicht geschrieben werden - ung\u00fcltige Anzahl Tracks."));
    EXPECT_TRUE(entries().isEmpty());
}
