#include "document/RecogHarmonies.h"
#include "document/RecogResult.h"
#include "document/VoiceTable.h"
#include "export/VoiceChordModel.h"
#include "model/ScoreChord.h"
#include "recog/BeatTable.h"

#include "QStringPrint.h"

#include <gtest/gtest.h>

namespace {

// A transcription in small: beats (4/4, no upbeat, default tempo map: a whole
// note lasts 2 s; no audio unless a test gives ticks), one piano staff per
// voice, tones given by pitch and score times, harmonies.
struct VoiceChordModelTestDoc
{
    explicit VoiceChordModelTestDoc(int voiceCount)
    {
        beats.sampleCount = 0;
        voices.setDefaultLayout(0, std::max(voiceCount, 1));
        result.reset(voiceCount);
    }

    void tone(int voice, int pitch, CFraction begin, CFraction end, int alter = 1)
    {
        RecogTone t;
        t.pitch = pitch;
        t.alter = alter;
        t.rhythmBegin = t.quantBegin = begin;
        t.rhythmEnd = t.quantEnd = end;
        result.tones[voice].append(t);
    }

    void harmony(CFraction begin, CFraction end)
    {
        RecogHarmony h;
        h.begin = begin;
        h.end = end;
        harmonies.harmonies.append(h);
        harmonies.resort();
    }

    // Rebuilds the model and checks the invariants every rebuild keeps.
    void recalc()
    {
        result.updateIndices(-1, true, true);
        recalcVoiceChords(model, beats, voices, result, harmonies);
        const int n = result.tones.size();
        ASSERT_EQ(model.voiceChords.size(), n);
        ASSERT_EQ(model.voiceTimes.size(), n);
        for (int v = 0; v < n; ++v) {
            const std::vector<ChordGroup>& chords = model.voiceChords.at(v);
            const QVector<CFraction>& times = model.voiceTimes.at(v);
            ASSERT_EQ(times.size(), int(chords.size()) + 1) << "voice " << v;
            EXPECT_EQ(times.first(), CFraction(0, 1));
            EXPECT_EQ(times.last(), model.scoreEnd) << "voice " << v;
            for (size_t i = 0; i < chords.size(); ++i)
                EXPECT_EQ(times.at(int(i) + 1) - times.at(int(i)), chords[i].duration(true)) << "chord " << i;
        }
        EXPECT_LE(model.endTime, model.scoreEnd);
    }

    QString text(int voice) const { return model.voiceText(voice, beats); }

    BeatTable beats;
    VoiceTable voices;
    RecogResult result;
    RecogHarmonies harmonies;
    VoiceChordModel model;
};

const CFraction vcmZero(0, 1);

CFraction vcmF(int n, int d)
{
    return CFraction(n, d);
}

} // namespace

TEST(VoiceChordModel, ConstructionAndReset)
{
    VoiceChordModel model;
    ASSERT_EQ(model.voiceCount(), 1);
    EXPECT_TRUE(model.voiceChords.at(0).empty());
    EXPECT_EQ(model.voiceTimes.at(0), QVector<CFraction>({ vcmZero }));
    model.scoreEnd = vcmF(3, 1);
    model.reset(3);
    EXPECT_EQ(model.voiceCount(), 3);
    EXPECT_EQ(model.voiceTimes.at(2), QVector<CFraction>({ vcmZero }));
    EXPECT_EQ(model.scoreEnd, vcmZero);
    EXPECT_EQ(model.endTime, vcmZero);

    // A copy shares until it is changed.
    VoiceChordModel copy = model;
    copy.voiceTimes[0].append(vcmF(1, 4));
    EXPECT_EQ(model.voiceTimes.at(0).size(), 1);
}

TEST(VoiceChordModel, NoVoicesGrowsTheScoreEndInWholeBars)
{
    VoiceChordModelTestDoc doc(0);
    doc.recalc();
    EXPECT_TRUE(doc.model.voiceChords.isEmpty());
    EXPECT_EQ(doc.model.endTime, vcmZero);
    EXPECT_EQ(doc.model.scoreEnd, vcmZero);

    // 5 s of audio are 2.5 whole notes: three bars of 4/4.
    doc.beats.sampleCount = 500;
    doc.recalc();
    EXPECT_EQ(doc.model.scoreEnd, vcmF(3, 1));
    // A harmony ending in the fourth bar adds it.
    doc.harmony(vcmF(3, 1), vcmF(7, 2));
    doc.recalc();
    EXPECT_EQ(doc.model.scoreEnd, vcmF(4, 1));
    EXPECT_EQ(doc.model.endTime, vcmZero);
}

TEST(VoiceChordModel, TextFormOfTypicalVoices)
{
    const struct {
        const char* name;
        CFraction upbeat;
        int ticks; // audio length in 0.01 s (a whole note is 2 s)
        std::vector<std::array<int, 5>> tones; // pitch, begin num/den, end num/den
        const char* expected;
    } cases[] = {
        { "no tones", vcmZero, 400, {}, "r/1 | r/1" },
        { "no tones, upbeat", vcmF(1, 4), 400, {}, "r/4 r/2 | r/1 | r/1" },
        { "coinciding begins", vcmZero, 0, { { 67, 0, 1, 1, 4 }, { 60, 0, 1, 1, 4 }, { 64, 0, 1, 1, 4 } },
          "C4+E4+G4/4 r/4 r/2" },
        { "upbeat of a quarter", vcmF(1, 4), 0, { { 60, 0, 1, 3, 4 }, { 62, 3, 4, 7, 4 } },
          "C4/2. | D4/1" },
        { "tied over the bar line", vcmZero, 0, { { 60, 3, 4, 5, 4 } }, "r/2 r/4 C4/4~ | C4/4 r/4 r/2" },
        { "triplet", vcmZero, 0, { { 60, 0, 1, 1, 12 }, { 62, 1, 12, 1, 6 }, { 64, 1, 6, 1, 4 } },
          "C4/8t D4/8t E4/8t r/4 r/2" },
        { "sharps and octaves", vcmZero, 0, { { 61, 0, 1, 1, 2 }, { 47, 1, 2, 1, 1 } }, "C#4/2 B2/2" },
    };
    for (const auto& c : cases) {
        VoiceChordModelTestDoc doc(1);
        doc.beats.upbeat = c.upbeat;
        doc.beats.sampleCount = c.ticks;
        for (const auto& t : c.tones)
            doc.tone(0, t[0], vcmF(t[1], t[2]), vcmF(t[3], t[4]));
        doc.recalc();
        EXPECT_EQ(doc.text(0), QLatin1String(c.expected)) << c.name;
        if (c.upbeat > vcmZero) {
            // Every voice's first bar is a bar minus the upbeat; the rest are
            // whole bars.
            const CFraction whole = doc.model.scoreEnd - vcmF(3, 4);
            EXPECT_EQ((whole / vcmF(1, 1)).den(), 1) << c.name;
        }
    }
}

TEST(VoiceChordModel, CoincidingBeginsKeepTheirToneIndices)
{
    VoiceChordModelTestDoc doc(1);
    doc.tone(0, 67, vcmZero, vcmF(1, 4));
    doc.tone(0, 60, vcmZero, vcmF(1, 4));
    doc.tone(0, 64, vcmZero, vcmF(1, 2)); // longer: the chord lasts as the first tone
    doc.recalc();
    const ChordGroup& chord = doc.model.voiceChords.at(0).front();
    ASSERT_EQ(chord.notes.size(), size_t(3));
    EXPECT_EQ(chord.notes[0].toneIndex, 1);
    EXPECT_EQ(chord.notes[1].toneIndex, 2);
    EXPECT_EQ(chord.notes[2].toneIndex, 0);
    EXPECT_EQ(chord.duration(true), vcmF(1, 4));
}

TEST(VoiceChordModel, StaffTranspositionWritesLowerSpelledFromTheKey)
{
    VoiceChordModelTestDoc doc(2);
    doc.voices.setLayoutXml(QStringLiteral(
        "<layout><staves><staffLayout description=\"Klarinette\"><sound instr=\"71\" transpose=\"2\"/></staffLayout>"
        "<staffLayout description=\"Klavier\"><sound instr=\"0\"/></staffLayout></staves></layout>"));
    ASSERT_EQ(doc.voices.staffTransposes(), QVector<int>({ 2, 0 }));
    doc.result.key = CMusicKey(2, false); // D major: written in C major
    for (int v = 0; v < 2; ++v) {
        doc.tone(v, 66, vcmZero, vcmF(1, 2));       // F#4
        doc.tone(v, 73, vcmF(1, 2), vcmF(1, 1)); // C#5
    }
    doc.recalc();
    EXPECT_EQ(doc.text(0), QStringLiteral("E4/2 B4/2"));
    EXPECT_EQ(doc.text(1), QStringLiteral("F#4/2 C#5/2"));
}

TEST(VoiceChordModel, HarmonyPastTheLastTonePadsEveryVoice)
{
    VoiceChordModelTestDoc doc(2);
    doc.tone(0, 60, vcmZero, vcmF(1, 1));
    doc.tone(1, 48, vcmZero, vcmF(1, 2));
    doc.harmony(vcmZero, vcmF(3, 1));
    doc.recalc();
    EXPECT_EQ(doc.model.endTime, vcmF(1, 1));
    EXPECT_EQ(doc.model.scoreEnd, vcmF(3, 1));
    EXPECT_EQ(doc.text(0), QStringLiteral("C4/1 | r/1 | r/1"));
    EXPECT_EQ(doc.text(1), QStringLiteral("C3/2 r/2 | r/1 | r/1"));

    // Voices of the result beyond the old model are added, surplus dropped.
    doc.result.tones.resize(1);
    doc.recalc();
    EXPECT_EQ(doc.model.voiceCount(), 1);
}

TEST(VoiceChordModel, LatestChordStart)
{
    VoiceChordModel model;
    model.reset(2);
    model.voiceTimes[0] = { vcmZero, vcmF(1, 2), vcmF(1, 1) };
    model.voiceTimes[1] = { vcmZero, vcmF(1, 4), vcmF(1, 2), vcmF(3, 4), vcmF(1, 1) };
    const struct {
        int voice;
        CFraction t;
        CFraction expected;
        int voiceOut;
        int indexOut;
    } cases[] = {
        { -1, vcmF(-1, 4), vcmZero, 0, 0 },      // before every chord: the first voice's 0
        { -1, vcmF(1, 2), vcmF(1, 2), 0, 1 },    // a tie keeps the lower voice
        { -1, vcmF(5, 8), vcmF(1, 2), 0, 1 },
        { -1, vcmF(13, 16), vcmF(3, 4), 1, 3 },
        { 1, vcmF(1, 2), vcmF(1, 2), 1, 2 },
        { 0, vcmF(7, 1), vcmF(1, 1), 0, 2 },     // after the end: the final time
        { 5, vcmF(1, 2), vcmF(-1, 1), -7, -7 },  // no such voice: nothing examined
    };
    for (const auto& c : cases) {
        int voice = -7;
        int index = -7;
        EXPECT_EQ(model.latestChordStart(c.voice, c.t, &voice, &index), c.expected)
            << c.voice << " " << c.t.toString(true).toStdString();
        EXPECT_EQ(voice, c.voiceOut);
        EXPECT_EQ(index, c.indexOut);
    }
    VoiceChordModel none;
    none.reset(0);
    EXPECT_EQ(none.latestChordStart(-1, vcmF(1, 1)), vcmF(-1, 1));
}

TEST(VoiceChordModel, TiedRuns)
{
    VoiceChordModelTestDoc doc(1);
    doc.tone(0, 60, vcmZero, vcmF(5, 4));     // C4/1~ | C4/4
    doc.tone(0, 62, vcmF(5, 4), vcmF(2, 1)); // D4 over three quarters, then
    doc.tone(0, 64, vcmF(2, 1), vcmF(13, 4)); // E4 tied into the next bar
    doc.recalc();
    EXPECT_EQ(doc.text(0), QStringLiteral("C4/1~ | C4/4 D4/2. | E4/1~ | E4/4 r/4 r/2"));
    const VoiceChordModel& m = doc.model;
    const struct {
        int i, first, last;
    } cases[] = {
        { 0, 0, 1 }, { 1, 0, 1 }, { 2, 2, 2 }, { 3, 3, 4 }, { 4, 3, 4 }, { 6, 6, 6 },
        { -1, -1, -1 }, { 7, 7, 7 }, // outside the voice: unchanged
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m.tiedRunFirst(0, c.i), c.first) << c.i;
        EXPECT_EQ(m.tiedRunLast(0, c.i), c.last) << c.i;
    }
}

TEST(VoiceChordModel, BeamBreakAtBeatBorders)
{
    const struct {
        int num, den;
        int value;          // note value of both chords
        CFraction start;    // of the first chord
        bool restAfter;     // the second chord is a rest
        bool expected;
    } cases[] = {
        { 4, 4, 16, vcmF(3, 16), false, true },  // sixteenths across a beat
        { 4, 4, 16, vcmF(1, 16), false, false }, // inside one beat
        { 4, 4, 8, vcmF(1, 8), false, false },   // eighths keep their beam in 4/4
        { 2, 2, 8, vcmF(3, 8), false, true },    // but break it in 2/2
        { 6, 8, 16, vcmF(5, 16), false, false }, // sixteenths keep it in 6/8
        { 6, 8, 32, vcmF(11, 32), false, true }, // thirty-seconds break it
        { 4, 4, 16, vcmF(3, 16), true, false },  // nothing before a rest
    };
    for (const auto& c : cases) {
        BeatTable beats;
        beats.musicTime = CMusicTime(c.num, c.den);
        ChordGroup a;
        a.value = std::int16_t(c.value);
        a.notes.push_back(ChordNote(60, 0));
        ChordGroup b = a;
        if (c.restAfter)
            b.notes.clear();
        const std::vector<ChordGroup> chords{ a, b };
        const CFraction d(1, c.value);
        const QVector<CFraction> times{ c.start, c.start + d, c.start + d + d };
        ScoreChord out;
        VoiceChordModel::chordToScoreChord(chords, times, 0, beats, out);
        EXPECT_EQ((out.flags & ScoreChord::BeamSplit) != 0, c.expected)
            << c.num << "/" << c.den << " value " << c.value << " at " << c.start.toString(true).toStdString();
        EXPECT_EQ(out.notes.size(), 1);
        // The last chord of a voice never breaks.
        VoiceChordModel::chordToScoreChord(chords, times, 1, beats, out);
        EXPECT_EQ(out.flags & ScoreChord::BeamSplit, 0);
    }

    // The upbeat shifts the beat grid: with 1/16 missing, 2/16 and 3/16 lie in
    // different beats.
    BeatTable beats;
    beats.upbeat = vcmF(1, 16);
    ChordGroup s;
    s.value = 16;
    s.notes.push_back(ChordNote(60, 0));
    ScoreChord out;
    VoiceChordModel::chordToScoreChord({ s, s }, { vcmF(2, 16), vcmF(3, 16), vcmF(4, 16) }, 0, beats, out);
    EXPECT_NE(out.flags & ScoreChord::BeamSplit, 0);
}
