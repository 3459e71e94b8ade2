// The tone-area voice recogniser on a synthesised recording through the tone
// carpet and the tone-area analysis, as recognition method 3 runs it.

#include "neural/NeuroRecog.h"

#include "analysis/CToneCarpet.h"
#include "analysis/CWaveSpectrum.h"
#include "analysis/ToneAreaCalc.h"
#include "analysis/ToneAreaData.h"
#include "analysis/ToneRecog.h"
#include "audio/CWavePool.h"
#include "music/CTempoMap.h"
#include "neural/RecogParams.h"

#include "../analysis/ToneTestAudio.h"
#include "NeuroTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The notes rendered at 22.05 kHz, through spectrum, carpet and tone areas as
// method 3 runs them, recognised with voice 0 the bass line (36 .. 57) and
// voice 1 the melody (60 .. 88).
struct NeuroRecogAudioScene
{
    std::unique_ptr<CWaveSpectrum> spectrum;
    CToneCarpet carpet;
    ToneRecog toneRecog;
    ToneAreaData areas;
    NeuroRecog recog;
    std::vector<std::vector<ToneSeg>> result;

    bool run(const std::vector<ToneTestNote>& notes, double seconds)
    {
        std::unique_ptr<CWavePool> wave = toneTestRender(notes, seconds, 22050, 440.0, 0.002, 3);
        spectrum = toneTestSpectrum(wave.get());
        carpet.setNumChan(1);
        carpet.setNumSamples(spectrum->numSamples());
        if (!toneRecog.init(spectrum.get(), nullptr, &carpet, 21, 108, 440.0) ||
            !toneRecog.calcCarpet(0, spectrum->numSamples() - 1, nullptr))
            return false;
        ToneAreaCalc calc;
        if (!calc.calc(&toneRecog, &areas, true, nullptr))
            return false;
        recog.init(&toneRecog);
        const QVector<EnsRecogValues> voices{neurotest::voice(36, 57), neurotest::voice(60, 88)};
        return recog.doRecog(&areas, RecogParams(), voices, -1, CTempoMap(), 0, result, nullptr, nullptr) &&
               result.size() == 2;
    }
};

} // namespace

TEST(NeuroRecogAudio, MelodyOverBassLineInSeparateRanges)
{
    const std::vector<int> melody{72, 74, 76, 77, 79, 76, 74, 72};
    const std::vector<int> bass{48, 43, 45, 41};
    std::vector<ToneTestNote> notes;
    toneTestMelody(notes, melody, 0.3, 0.4, 0.2);
    toneTestMelody(notes, bass, 0.3, 0.8, 0.2);
    NeuroRecogAudioScene scene;
    ASSERT_TRUE(scene.run(notes, 3.8));
    const std::vector<std::vector<ToneSeg>>& result = scene.result;
    const ToneRecog& toneRecog = scene.toneRecog;

    const std::vector<int>* lines[2] = {&bass, &melody};
    const double noteLength[2] = {0.8, 0.4};
    for (int v = 0; v < 2; ++v) {
        const std::vector<int>& line = *lines[v];
        std::vector<bool> found(line.size(), false);
        for (const ToneSeg& t : result[size_t(v)]) {
            // The note of the line that sounds at the tone's middle.
            const double middle = toneRecog.tickL((t.beginTick + t.endTick) / 2);
            const int k = int((middle - 0.3) / noteLength[v]);
            ASSERT_GE(k, 0) << v << " " << t.pitch << " at " << middle;
            ASSERT_LT(k, int(line.size())) << v << " " << t.pitch << " at " << middle;
            EXPECT_EQ(t.pitch, line[size_t(k)]) << "voice " << v << " at " << middle;
            found[size_t(k)] = true;
        }
        EXPECT_EQ(std::count(found.begin(), found.end(), true), long(line.size())) << "voice " << v;
    }
}

TEST(NeuroRecogAudio, ToneTimesMatchTheNotes)
{
    // Notes with rests between them, the last ones a second before the end
    // of the recording: every tone begins at its note's onset and ends at its
    // release (the spectrum's window is 93 ms long and starts at a sample's
    // time).
    const std::vector<int> melody{72, 76, 74, 79, 77, 72};
    const std::vector<int> bass{43, 48, 41};
    std::vector<ToneTestNote> notes;
    for (size_t i = 0; i < melody.size(); ++i)
        notes.push_back(ToneTestNote{double(melody[i]), 0.4 + 0.45 * double(i), 0.3, 0.15});
    for (size_t i = 0; i < bass.size(); ++i)
        notes.push_back(ToneTestNote{double(bass[i]), 0.4 + 0.9 * double(i), 0.6, 0.2});
    NeuroRecogAudioScene scene;
    ASSERT_TRUE(scene.run(notes, 4.0));
    const int voiceOf[2] = {1, 0};
    for (const ToneTestNote& n : notes) {
        const std::vector<ToneSeg>& tones = scene.result[size_t(voiceOf[n.pitch < 60 ? 1 : 0])];
        int count = 0;
        for (const ToneSeg& t : tones) {
            const double begin = scene.toneRecog.tickL(int(t.beginTick));
            const double end = scene.toneRecog.tickL(int(t.endTick));
            if (t.pitch != int(n.pitch) || end <= n.start || begin >= n.start + n.duration)
                continue;
            ++count;
            EXPECT_NEAR(begin, n.start, 0.025) << n.pitch << " at " << n.start;
            EXPECT_NEAR(end, n.start + n.duration, 0.06) << n.pitch << " at " << n.start;
        }
        EXPECT_EQ(count, 1) << n.pitch << " at " << n.start;
    }
}
