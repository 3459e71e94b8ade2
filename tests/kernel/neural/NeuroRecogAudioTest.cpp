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

TEST(NeuroRecogAudio, MelodyOverBassLineInSeparateRanges)
{
    const std::vector<int> melody{72, 74, 76, 77, 79, 76, 74, 72};
    const std::vector<int> bass{48, 43, 45, 41};
    std::vector<ToneTestNote> notes;
    toneTestMelody(notes, melody, 0.3, 0.4, 0.2);
    toneTestMelody(notes, bass, 0.3, 0.8, 0.2);
    std::unique_ptr<CWavePool> wave = toneTestRender(notes, 3.8, 22050, 440.0, 0.002, 3);
    std::unique_ptr<CWaveSpectrum> spectrum = toneTestSpectrum(wave.get());
    CToneCarpet carpet;
    carpet.setNumChan(1);
    carpet.setNumSamples(spectrum->numSamples());
    ToneRecog toneRecog;
    ASSERT_TRUE(toneRecog.init(spectrum.get(), nullptr, &carpet, 21, 108, 440.0));
    ASSERT_TRUE(toneRecog.calcCarpet(0, spectrum->numSamples() - 1, nullptr));
    ToneAreaData areas;
    ToneAreaCalc calc;
    ASSERT_TRUE(calc.calc(&toneRecog, &areas, true, nullptr));

    NeuroRecog recog;
    recog.init(&toneRecog);
    // Voice 0 the bass line, voice 1 the melody (voice table order).
    const QVector<EnsRecogValues> voices{neurotest::voice(36, 57), neurotest::voice(60, 88)};
    std::vector<std::vector<ToneSeg>> result;
    ASSERT_TRUE(recog.doRecog(&areas, RecogParams(), voices, -1, CTempoMap(), 0, result, nullptr, nullptr));
    ASSERT_EQ(result.size(), 2u);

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
