#include "recog/MelodyRecog.h"

#include "analysis/ToneAreaData.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../FatalTest.h"

namespace {

const double melodyRecogTest_pi = 3.14159265358979323846;

// One sung note: MIDI pitch, first sample, length; glide: the samples over
// which the pitch slides in from the note before.
struct MelodyRecogTest_Note {
    int pitch;
    int start;
    int length;
    int glide;
};

// Fills the peak matrices of a tone-area record as the carpet of a singing
// voice would: per sample a fractional pitch x (with vibrato of +-0.35
// semitone at 5.5 Hz on every note); each semitone's peak amplitude falls
// with its distance from x, its fine position is where x lies inside it.
void melodyRecogTest_sing(ToneAreaData& data, const std::vector<MelodyRecogTest_Note>& notes, int n)
{
    data.init(40, 90, 440.0, n);
    std::vector<double> x(static_cast<size_t>(n), -1.0);
    for (size_t j = 0; j < notes.size(); ++j) {
        const MelodyRecogTest_Note& note = notes[j];
        for (int l = note.start; l < note.start + note.length && l < n; ++l) {
            double p = note.pitch + 0.35 * std::sin(2.0 * melodyRecogTest_pi * 5.5 * (l - note.start) / 100.0);
            const int into = l - note.start;
            if (note.glide > 0 && into < note.glide && j > 0)
                p = notes[j - 1].pitch + (note.pitch - notes[j - 1].pitch) * double(into) / note.glide;
            x[size_t(l)] = p;
        }
    }
    for (int l = 0; l < n; ++l) {
        double squares = 0.0;
        for (int p = 0; p < data.m_numPitches; ++p) {
            const int pitch = p + 40;
            float a = 0.0f;
            int pos = 5;
            if (x[size_t(l)] >= 0.0) {
                const double d = x[size_t(l)] - pitch;
                a = float(std::exp(-(d / 0.45) * (d / 0.45)));
                pos = int(std::floor((d + 0.5) * 10.0));
                pos = std::max(0, std::min(9, pos));
            }
            data.m_peakAmpl[size_t(p)][size_t(l)] = a;
            data.m_peakPos[size_t(p)][size_t(l)] = std::uint8_t(pos);
            squares += double(a) * a;
        }
        data.m_peakRms[size_t(l)] = float(std::sqrt(squares));
    }
}

MelTone melodyRecogTest_tone(int begin, const std::vector<int>& bins)
{
    MelTone t;
    t.begin = begin;
    t.end = begin + int(bins.size());
    t.bins = bins;
    return t;
}

} // namespace

TEST(MelodyRecog, SungLineGivesExactPitches)
{
    // Phrases separated by rests; within a phrase steps and glides.
    const std::vector<MelodyRecogTest_Note> notes = {
        {60, 20, 45, 0}, {62, 65, 45, 0}, {64, 110, 60, 8},                   // steps, then a glide
        {67, 220, 50, 0}, {65, 270, 40, 6}, {64, 310, 45, 0}, {60, 355, 60, 10}, // falling line
        {72, 470, 70, 0}, {71, 540, 40, 0}, {72, 580, 55, 0},                 // neighbour tones
    };
    ToneAreaData data;
    melodyRecogTest_sing(data, notes, 680);

    MelodyRecog recog;
    MelodyParams params;
    params.minAmpl = 0.0003;
    params.minDur = 0.07;
    params.pitchMotion = true;
    std::vector<MelTone> tones;
    recog.calcMelTones(&data, 0.01, 48, 84, 440.0, params, tones);

    ASSERT_EQ(tones.size(), notes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(tones[i].pitch, notes[i].pitch) << i;
        // A tone after a rest starts within 5 samples, a split within 8 (of
        // the glide's middle, where the pitch is half-way).
        const bool afterRest = i == 0 || notes[i - 1].start + notes[i - 1].length < notes[i].start;
        const int expected = notes[i].start + notes[i].glide / 2;
        EXPECT_LE(std::abs(tones[i].begin - expected), afterRest ? 5 : 8) << i;
        EXPECT_EQ(int(tones[i].bins.size()), tones[i].end - tones[i].begin) << i;
        if (i > 0) {
            EXPECT_GE(tones[i].begin, tones[i - 1].end) << i;
        }
    }
}

TEST(MelodyRecog, SteadyPitchesAreWeakened)
{
    // The same line without vibrato falls below the threshold: a pitch
    // steadier than 0.3 semitone keeps no weight.
    ToneAreaData data;
    data.init(40, 90, 440.0, 100);
    for (int l = 10; l < 80; ++l) {
        data.m_peakAmpl[size_t(60 - 40)][size_t(l)] = 1.0f;
        data.m_peakPos[size_t(60 - 40)][size_t(l)] = 5;
        data.m_peakRms[size_t(l)] = 1.0f;
    }
    MelodyRecog recog;
    MelodyParams params;
    params.minAmpl = 0.0003;
    params.pitchMotion = true;
    std::vector<MelTone> tones;
    recog.calcMelTones(&data, 0.01, 48, 84, 440.0, params, tones);
    EXPECT_TRUE(tones.empty());

    // Without pitch motion the steady tone is found, and a run shorter than
    // minLen is skipped.
    params.pitchMotion = false;
    recog.calcMelTones(&data, 0.01, 48, 84, 440.0, params, tones);
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].pitch, 60);
    EXPECT_EQ(tones[0].begin, 10);
    EXPECT_EQ(tones[0].end, 80);
    params.minDur = 0.8;
    recog.calcMelTones(&data, 0.01, 48, 84, 440.0, params, tones);
    EXPECT_TRUE(tones.empty());

    ToneAreaData empty;
    empty.init(40, 90, 440.0, 0);
    recog.calcMelTones(&empty, 0.01, 48, 84, 440.0, params, tones);
    EXPECT_TRUE(tones.empty());
}

TEST(MelodyRecog, TonePitchSplitsWherePitchMoves)
{
    MelodyRecog recog;
    recog.toneScale.initToneScala(50, 80, 10, 440.0);
    // 40 samples: 60.05 on [0, 20), 62.05 on [20, 40).
    std::vector<int> bins(20, 105);
    bins.insert(bins.end(), 20, 125);
    MelTone tone = melodyRecogTest_tone(100, bins);
    std::vector<MelTone> parts;
    recog.calcMelTonePitch(tone, parts, 10);
    EXPECT_EQ(tone.pitch, 60);
    EXPECT_EQ(tone.begin, 100);
    EXPECT_EQ(tone.end, 120);
    EXPECT_EQ(tone.bins, std::vector<int>(20, 105));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].pitch, 62);
    EXPECT_EQ(parts[0].begin, 120);
    EXPECT_EQ(parts[0].end, 140);
    EXPECT_EQ(parts[0].bins, std::vector<int>(20, 125));

    // A short tone (below 15 samples) relies on the raw windows.
    MelTone shortTone = melodyRecogTest_tone(0, std::vector<int>(8, 145));
    recog.calcMelTonePitch(shortTone, parts, 5);
    EXPECT_EQ(shortTone.pitch, 64);
    EXPECT_EQ(shortTone.end, 8);
    EXPECT_TRUE(parts.empty());
}

TEST(MelodyRecog, CountValues)
{
    std::vector<int> values, counts;
    countValues({3, 1, 3, 2, 3, 7}, values, counts, 0, INT_MAX);
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 7}));
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 3, 1}));
    countValues({3, 1, 3, 2, 3, 7}, values, counts, 2, 4);
    EXPECT_EQ(values, (std::vector<int>{2, 3}));
    EXPECT_EQ(counts, (std::vector<int>{1, 2}));
}

TEST(MelodyRecogDeath, InvalidTones)
{
    MelodyRecog recog;
    recog.toneScale.initToneScala(50, 80, 10, 440.0);
    std::vector<MelTone> parts;
    MelTone shortTone = melodyRecogTest_tone(0, std::vector<int>(4, 105));
    EXPECT_FATAL(recog.calcMelTonePitch(shortTone, parts, 5), "MelodyRecog::calcMelTonePitch - Invalid tone length");
    MelTone wrongBins = melodyRecogTest_tone(0, std::vector<int>(10, 105));
    wrongBins.bins.pop_back();
    EXPECT_FATAL(recog.calcMelTonePitch(wrongBins, parts, 5),
                 "MelodyRecog::calcMelTonePitch - Invalid tone wave length");
}
