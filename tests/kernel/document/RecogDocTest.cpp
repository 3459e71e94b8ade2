#include "../CancelAfterProt.h"

#include "analysis/CToneCarpet.h"
#include "analysis/CWaveSpectrum.h"
#include "analysis/ToneRecog.h"
#include "document/RecogDoc.h"
#include "edit/RecogEdits.h"
#include "neural/NeuroRecog.h"
#include "neural/NeuroRecog2.h"
#include "recog/CChordRecog.h"

#include <gtest/gtest.h>

#include <limits>

TEST(RecogDoc, NewDocumentPlaceholder)
{
    RecogDoc doc;
    EXPECT_EQ(doc.docKind(), 0);
    EXPECT_EQ(doc.recogMethod(), 5);
    EXPECT_EQ(doc.sampleCount(), 10);
    EXPECT_DOUBLE_EQ(doc.duration(), 0.1);
    EXPECT_EQ(doc.pitchCount(), 88);
    EXPECT_EQ(doc.minPitch(), 21);
    EXPECT_EQ(doc.maxPitch(), 108);
    EXPECT_EQ(doc.stdPitch(), 440.0);
    EXPECT_FALSE(doc.contentInfo().valid);
    EXPECT_EQ(doc.result().tones.size(), doc.voiceTable().voiceCount());
    EXPECT_EQ(doc.voiceChords().voiceCount(), doc.voiceTable().voiceCount());
    EXPECT_EQ(doc.playCursor(), 0.0);
    EXPECT_EQ(doc.playStart(), 0.0);
    EXPECT_EQ(doc.edits()->doc(), &doc);
    // Without a project there is no audio file to name.
    EXPECT_TRUE(doc.contentFilePath().isEmpty());
}

TEST(RecogDoc, PlaceholderAnalysisData)
{
    RecogDoc doc;
    EXPECT_EQ(doc.channelCount(), 2);
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        const CWaveSpectrum& s = *doc.spectrum(c);
        EXPECT_EQ(s.numSamples(), 10);
        EXPECT_EQ(s.numFrqs(), 1025);
        EXPECT_DOUBLE_EQ(s.frq(1), 22050.0 / 2048.0);
        EXPECT_EQ(s.waveSampleRate(), 22050);
        EXPECT_TRUE(s.isFFT());
        EXPECT_EQ(s.window(), std::make_pair(1, 2.0));
        EXPECT_DOUBLE_EQ(s.timeStep(), 2048.0 / 22050.0 / 2.0);
        EXPECT_EQ(s.sampleRate(), 100.0);
        // Sample times fall on whole wave samples.
        EXPECT_NEAR(s.sampleTime(9), 0.09, 1.0 / 22050);
    }
    EXPECT_EQ(doc.toneCarpet()->numChan(), 2);
    EXPECT_EQ(doc.toneCarpet()->numSamples(), 10);
    EXPECT_EQ(doc.toneAreaData().numSamples(), 10);
    EXPECT_EQ(doc.toneAreaData().stdPitchFrq(), 440.0);
    EXPECT_EQ(doc.onsetValues().sampleCount, 10);
    EXPECT_EQ(doc.onsetValues().minPitch, 21);
    EXPECT_EQ(doc.onsetValues().maxPitch, 108);

    // The tone recogniser is bound to both placeholder spectra and the
    // carpet; the voice recognisers to it; the chord recogniser is ready.
    const ToneRecog& tr = *doc.toneRecog();
    ASSERT_TRUE(tr.isInit());
    EXPECT_EQ(tr.numSpecs(), 2);
    EXPECT_EQ(tr.waveSpectrum(0), doc.spectrum(0));
    EXPECT_EQ(tr.waveSpectrum(1), doc.spectrum(1));
    EXPECT_EQ(tr.carpet(), doc.toneCarpet());
    EXPECT_EQ(tr.minPitch(), 21);
    EXPECT_EQ(tr.maxPitch(), 108);
    EXPECT_EQ(tr.numSamples(), 10);
    EXPECT_EQ(tr.stdPitchFrq(), 440.0);
    EXPECT_TRUE(doc.neuroRecog()->isInit());
    EXPECT_TRUE(doc.neuroRecog2()->isInit());
    EXPECT_TRUE(doc.chordRecog()->isInitialised());
    EXPECT_NE(doc.melodyRecog(), nullptr);

    // Outside research mode there is no research list.
    EXPECT_EQ(doc.researchData(), nullptr);
    EXPECT_FALSE(doc.isResearchDataValid());
}

TEST(RecogDoc, ReinitToneRecogFollowsTheStandardPitch)
{
    RecogDoc doc;
    // Bound to the same inputs already: nothing changes.
    EXPECT_FALSE(doc.reinitToneRecog());
    doc.setStdPitch(466.16);
    EXPECT_TRUE(doc.reinitToneRecog());
    EXPECT_EQ(doc.toneRecog()->stdPitchFrq(), 466.16);
    EXPECT_TRUE(doc.neuroRecog()->isInit());
    EXPECT_TRUE(doc.neuroRecog2()->isInit());
    EXPECT_FALSE(doc.reinitToneRecog());

    // A new first spectrum of the same format is taken up.
    auto* spectrum = new CWaveSpectrum(*doc.spectrum(0));
    doc.setSpectrum(0, spectrum);
    EXPECT_TRUE(doc.reinitToneRecog());
    EXPECT_EQ(doc.toneRecog()->waveSpectrum(0), spectrum);
}

TEST(RecogDoc, InstrumentPoolAndMethodInfo)
{
    struct Case {
        bool valid;
        RecogInstrSet set;
        int pool;
    };
    const Case cases[] = {
        { false, RecogInstrSet(), 0 },
        { true, RecogInstrSet(), 0 },
        // A pop set counts only in a valid content info.
        { false, RecogInstrSet(2, false, 1), 0 },
        { true, RecogInstrSet(2, false, 1), 1 },
        { true, RecogInstrSet(2, true, 3), 1 },
    };
    for (const Case& c : cases) {
        RecogDoc doc;
        doc.contentInfo().valid = c.valid;
        doc.contentInfo().file.instrSet = c.set;
        EXPECT_EQ(doc.instrPool(), c.pool) << c.valid << " " << c.set.kind;
        EXPECT_EQ(doc.instrCount(), 3);
    }

    RecogDoc doc;
    EXPECT_EQ(doc.methodInfo(), RecogMethodInfo(5));
    EXPECT_TRUE(doc.methodInfo().isNeural());
    // No document known: every choice offered, as for the neural methods.
    EXPECT_EQ(RecogMethodInfo().method, std::numeric_limits<int>::max());
    EXPECT_TRUE(RecogMethodInfo().isNeural());
    EXPECT_FALSE(RecogMethodInfo(3).isNeural());
    EXPECT_TRUE(RecogMethodInfo(4).isNeural());
}

TEST(RecogDoc, ContentFilePath)
{
    RecogDoc doc;
    doc.contentInfo().file.fileName = QStringLiteral("song.wav");
    doc.contentInfo().file.folder = QStringLiteral("/elsewhere/audio");
    doc.setFilePath(QStringLiteral("/home/u/projects/song.ondprj"));
    doc.setHasFilePath(true);
    // Not valid: a research document names no audio file.
    EXPECT_TRUE(doc.contentFilePath().isEmpty());
    doc.contentInfo().valid = true;
    // Taken as lying beside the project, wherever it was found.
    EXPECT_EQ(doc.contentFilePath(), QStringLiteral("/home/u/projects/song.wav"));
    doc.setHasFilePath(false);
    EXPECT_TRUE(doc.contentFilePath().isEmpty());
}

TEST(RecogDoc, Conversions)
{
    RecogDoc doc;
    struct Case {
        double time;
        int sample;
    };
    const Case cases[] = { { -5.0, 0 }, { -0.001, 0 }, { 0.0, 0 }, { 0.034, 3 }, { 0.035, 4 },
                           { 0.1, 9 },  { 7.0, 9 },     { std::numeric_limits<double>::quiet_NaN(), 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(doc.timeToSample(c.time), c.sample) << c.time;
    EXPECT_EQ(doc.sampleToTime(doc.sampleCount()), doc.duration());
    EXPECT_DOUBLE_EQ(doc.sampleToTime(5), 0.05);
    // Unrounded and unclamped.
    EXPECT_DOUBLE_EQ(doc.timeToSampleF(0.2), 20.0);
    EXPECT_DOUBLE_EQ(doc.timeToSampleF(-0.015), -1.5);
}

TEST(RecogDoc, StdPitchTranspose)
{
    RecogDoc doc;
    const std::pair<double, int> cases[] = { { 440.0, 0 }, { 466.16, 1 }, { 415.30, -1 }, { 452.0, 0 },
                                             { 880.0, 12 } };
    for (const auto& c : cases) {
        doc.setStdPitch(c.first);
        EXPECT_EQ(doc.stdPitchTranspose(), c.second) << c.first;
    }
}

TEST(RecogDoc, PlayPositionsClampAndEmitOnce)
{
    RecogDoc doc;
    QVector<std::pair<double, double>> cursor;
    QVector<std::pair<double, double>> start;
    QObject::connect(&doc, &RecogDoc::si_playCursorChanged,
                     [&](double n, double o) { cursor.append({ n, o }); });
    QObject::connect(&doc, &RecogDoc::si_playStartChanged, [&](double n, double o) { start.append({ n, o }); });
    doc.setPlayCursor(5.0);
    EXPECT_EQ(doc.playCursor(), doc.duration());
    doc.setPlayCursor(5.0);
    ASSERT_EQ(cursor.size(), 1);
    EXPECT_EQ(cursor[0], std::make_pair(doc.duration(), 0.0));
    doc.setPlayCursor(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(doc.playCursor(), 0.0);
    EXPECT_EQ(cursor.size(), 2);

    doc.setPlayStart(-1.0);
    EXPECT_TRUE(start.isEmpty());
    doc.setPlayStart(0.05);
    ASSERT_EQ(start.size(), 1);
    EXPECT_EQ(start[0], std::make_pair(0.05, 0.0));
}

TEST(RecogDoc, MethodNames)
{
    EXPECT_EQ(RecogDoc::methodName(3), QStringLiteral("3 (alt)"));
    EXPECT_EQ(RecogDoc::methodName(4), QStringLiteral("4 (KI-Verfahren, veraltet)"));
    EXPECT_EQ(RecogDoc::methodName(5), QStringLiteral("5 (KI-Verfahren, aktuell)"));
    EXPECT_TRUE(RecogDoc::methodName(6).isEmpty());
    EXPECT_TRUE(RecogDoc::methodName(0).isEmpty());
}

TEST(RecogDoc, LoadDispatchesBySuffix)
{
    // Projects by either suffix go to the project reader, "fspec" to the
    // research spectrum reader, anything else to the audio reader.
    RecogDoc doc;
    QString error;
    EXPECT_FALSE(doc.load(QStringLiteral("/nonexistent/Song.ONDPRJ"), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Fehler beim Öffnen von Datei '/nonexistent/Song.ONDPRJ'")))
        << error.toStdString();
    EXPECT_FALSE(doc.load(QStringLiteral("/nonexistent/old.OndPr"), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Fehler beim Öffnen von Datei '/nonexistent/old.OndPr'")))
        << error.toStdString();
    EXPECT_FALSE(doc.load(QStringLiteral("/nonexistent/x.FSPEC"), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Fehler beim Öffnen von Datei '/nonexistent/x.FSPEC'")))
        << error.toStdString();
    EXPECT_FALSE(doc.load(QStringLiteral("/nonexistent/x.wav"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.startsWith(QStringLiteral("Fehler beim Öffnen von Datei"))) << error.toStdString();
    // Nothing was taken over.
    EXPECT_FALSE(doc.contentInfo().valid);
    EXPECT_EQ(doc.sampleCount(), 10);
}

namespace {

// A placeholder document whose rhythm runs fast enough for several bars in
// its 0.1 s: a whole note lasts 0.04 s, 4 spectrum samples. Every sample
// sounds C3 and the C major triad above middle C in the tone areas.
void recogDocTestChordDoc(RecogDoc& doc, CMusicTime metre, CFraction upbeat, int bass = 48)
{
    BeatTable& beats = doc.beatTable();
    beats.musicTime = metre;
    beats.startTick = 0;
    beats.upbeat = upbeat;
    beats.tempoMap = CTempoMap(0.04);
    ToneAreaData& areas = doc.toneAreaData();
    for (int pitch : { bass, 60, 64, 67 }) {
        std::vector<float>& cum = areas.m_cumBackgr[size_t(pitch - areas.minPitch())];
        for (size_t i = 0; i < cum.size(); ++i)
            cum[i] = float(i) * (pitch == bass ? 4.0f : 2.0f);
    }
}

QVector<CFraction> recogDocTestBegins(const QVector<RecogHarmony>& harmonies)
{
    QVector<CFraction> begins;
    for (const RecogHarmony& h : harmonies)
        begins.append(h.begin);
    return begins;
}

} // namespace

TEST(RecogDoc, HarmonySegmentsOverThePiece)
{
    // The document ends at rhythm position 2.5; a segment at sample 10 or
    // later yields nothing.
    struct Case {
        const char* name;
        CMusicTime metre;
        int perBar;
        CFraction upbeat;
        QVector<CFraction> begins;
    };
    const CFraction z(0, 1);
    const Case cases[] = {
        // Two per bar; the segment at 5/2 starts at the end.
        { "4/4", CMusicTime(4, 4), 2, z, { z, CFraction(1, 2), CFraction(1, 1), CFraction(3, 2), CFraction(2, 1) } },
        // Three per bar: the largest divisor of 4 not above 3 is 2.
        { "4/4 x3", CMusicTime(4, 4), 3, z,
          { z, CFraction(1, 2), CFraction(1, 1), CFraction(3, 2), CFraction(2, 1) } },
        // One per bar of 3/4.
        { "3/4", CMusicTime(3, 4), 2, z, { z, CFraction(3, 4), CFraction(3, 2), CFraction(9, 4) } },
        // Two per bar of 6/8; the one at 21/8 lies past the end.
        { "6/8", CMusicTime(6, 8), 2, z,
          { z, CFraction(3, 8), CFraction(3, 4), CFraction(9, 8), CFraction(3, 2), CFraction(15, 8),
            CFraction(9, 4) } },
        // The upbeat bar's first segment lies before position 0.
        { "upbeat", CMusicTime(4, 4), 2, CFraction(1, 4),
          { CFraction(1, 4), CFraction(3, 4), CFraction(5, 4), CFraction(7, 4), CFraction(9, 4) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecogDoc doc;
        recogDocTestChordDoc(doc, c.metre, c.upbeat);
        doc.harmonies().params.perBar = c.perBar;
        QVector<RecogHarmony> harmonies;
        CancelAfterProt prot(1000);
        ASSERT_TRUE(doc.recogHarmoniesTrack(harmonies, &prot));
        EXPECT_EQ(recogDocTestBegins(harmonies), c.begins);
        for (const RecogHarmony& h : harmonies) {
            EXPECT_EQ(h.chord, CChord(2, 0, 0));
            EXPECT_EQ(h.end - h.begin, c.metre.toFraction() / CFraction(c.metre.num == 3 ? 1 : 2, 1));
        }
        ASSERT_FALSE(prot.values.empty());
        EXPECT_EQ(prot.values.front(), 0.0);
    }
}

TEST(RecogDoc, HarmonyTrackWithoutHarmonies)
{
    RecogDoc doc;
    recogDocTestChordDoc(doc, CMusicTime(4, 4), CFraction(0, 1));
    QVector<RecogHarmony> harmonies{ RecogHarmony() };

    // Switched off: an empty track, progress complete.
    doc.harmonies().params.active = false;
    CancelAfterProt off(1000);
    EXPECT_TRUE(doc.recogHarmoniesTrack(harmonies, &off));
    EXPECT_TRUE(harmonies.isEmpty());
    EXPECT_EQ(off.values, std::vector<double>{ 1.0 });
    // Given parameters win over the track's own: one harmony per bar.
    RecogHarmoniesParams onePerBar;
    onePerBar.perBar = 1;
    EXPECT_TRUE(doc.recogHarmoniesTrack(onePerBar, harmonies, nullptr));
    EXPECT_EQ(recogDocTestBegins(harmonies),
              (QVector<CFraction>{ CFraction(0, 1), CFraction(1, 1), CFraction(2, 1) }));
    doc.harmonies().params.active = true;

    // Cancelled after the first segment.
    CancelAfterProt cancel(1);
    EXPECT_FALSE(doc.recogHarmoniesTrack(harmonies, &cancel));
    EXPECT_EQ(cancel.values.size(), 2u);

    // A pop recording reads the onset values, silent here: too quiet.
    doc.contentInfo().valid = true;
    doc.contentInfo().file.instrSet = RecogInstrSet(2, false, 1);
    EXPECT_TRUE(doc.recogHarmoniesTrack(harmonies, nullptr));
    EXPECT_TRUE(harmonies.isEmpty());

    // One segment past the end; a short one is analysed over one sample.
    CChord chord;
    doc.contentInfo().valid = false;
    doc.recogHarmonies(CFraction(5, 2), CFraction(3, 1), chord);
    EXPECT_FALSE(chord.isValid());
    doc.recogHarmonies(CFraction(9, 4), CFraction(19, 8), chord);
    EXPECT_EQ(chord, CChord(2, 0, 0));
}

TEST(RecogDoc, HarmoniesReadTheAnalysisRecordOnlyAsFarAsItGoes)
{
    // A record of 10 samples sounding C major in a document given 1000
    // samples from outside (the rate stays 100 a second): what lies past the
    // record's end is silence.
    RecogDoc doc;
    recogDocTestChordDoc(doc, CMusicTime(4, 4), CFraction(0, 1));
    doc.setAnalysisFormat(5, 2, 1000, 10.0);
    ASSERT_EQ(doc.toneAreaData().numSamples(), 10);
    CChord chord;
    doc.recogHarmonies(CFraction(0, 1), CFraction(1, 2), chord);
    EXPECT_EQ(chord, CChord(2, 0, 0));
    // From sample 4 to 30: the record's samples 4 .. 10 count.
    doc.recogHarmonies(CFraction(1, 1), CFraction(10, 1), chord);
    EXPECT_EQ(chord, CChord(2, 0, 0));
    // From sample 20 on: nothing of the record.
    doc.recogHarmonies(CFraction(5, 1), CFraction(6, 1), chord);
    EXPECT_FALSE(chord.isValid());
    // A pop recording reads the onset record, of 10 samples as well.
    doc.contentInfo().valid = true;
    doc.contentInfo().file.instrSet = RecogInstrSet(2, false, 1);
    ASSERT_EQ(doc.onsetValues().sampleCount, 10);
    doc.recogHarmonies(CFraction(5, 1), CFraction(6, 1), chord);
    EXPECT_FALSE(chord.isValid());
}

TEST(RecogDoc, HarmonyBass)
{
    // The strongest tone around the lowest tenth of the energy is the bass; a
    // loud high tone leaves the lowest chord tone as the bass.
    const std::pair<int, CChord> cases[] = { { 40, CChord(2, 0, 4) }, { 43, CChord(2, 0, 7) }, { 72, CChord(2, 0, 0) } };
    for (const auto& c : cases) {
        RecogDoc doc;
        recogDocTestChordDoc(doc, CMusicTime(4, 4), CFraction(0, 1), c.first);
        CChord chord;
        doc.recogHarmonies(CFraction(0, 1), CFraction(1, 2), chord);
        EXPECT_EQ(chord, c.second) << c.first;
    }
}
