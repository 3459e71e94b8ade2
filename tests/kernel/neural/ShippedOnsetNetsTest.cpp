// The three shipped onset networks (models/, made by tools/onsetnet/) on a
// short piano phrase rendered with a General MIDI soundfont
// (tests/data/onsetnet/piano-phrase.wav, tools/onsetnet/make_test_phrase.py):
// each one loads from the enciphered files and yields full result matrices,
// and the piano network's onsets, turned into segments by calcOnsetValues,
// lie within 50 ms of the phrase's notes.

#include "neural/TFW_Onsets.h"

#include "analysis/CToneCarpet.h"
#include "analysis/CWaveSpectrum.h"
#include "analysis/CreateFFTSpectrumFromPool.h"
#include "analysis/ToneAreaCalc.h"
#include "analysis/ToneAreaData.h"
#include "analysis/ToneRecog.h"
#include "audio/CAudioFileIO.h"
#include "audio/CWavePool.h"
#include "recog/CalcOnsetValues.h"
#include "recog/OnsetValues2.h"
#include "recog/RecogInstrSet.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The phrase's notes: MIDI pitch and onset in analysis samples (100 per second).
struct ShippedOnsetNetsTest_Note
{
    int pitch;
    int sample;
};
const std::vector<ShippedOnsetNetsTest_Note> shippedOnsetNetsTest_notes = {
    {60, 30}, {48, 30}, {64, 90}, {67, 150}, {72, 210}, {43, 210}, {71, 300}, {67, 330}, {69, 360}};

// The recording analysed as a new transcription analyses it: spectrum of the
// mean channel, tone carpet, tuning, tone recognition at the found pitch.
class ShippedOnsetNetsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        CWavePool* left = nullptr;
        CWavePool* right = nullptr;
        QString error;
        ASSERT_TRUE(CAudioFileIO::createWavePoolFromAudioFile(
            QStringLiteral(ONDIVO_TEST_DATA_DIR "/onsetnet/piano-phrase.wav"), true, &left, &right, &error, nullptr))
            << error.toStdString();
        s_wave.reset(left);
        delete right;
        s_spectrum.reset(Wave_createFFTSpectrumFromPool(left, nullptr, 1, 0, left->numSamples() - 1,
                                                        fftSizeForWindow(0.1, left->sampleRate()), 100.0, 1, 2.0, true,
                                                        true, 10000.0, &error, nullptr));
        ASSERT_NE(s_spectrum, nullptr) << error.toStdString();
        s_carpet.reset(new CToneCarpet);
        s_carpet->setNumSamples(s_spectrum->numSamples());
        s_recog.reset(new ToneRecog);
        s_recog->init(s_spectrum.get(), nullptr, s_carpet.get(), 21, 108, 440.0);
        s_recog->calcCarpet(0, s_spectrum->numSamples() - 1, nullptr);
        double stdPitch = 440.0;
        double deviation = 0.0;
        if (s_recog->calcStdPitchFrq(-1, 0, s_spectrum->numSamples() - 1, stdPitch, deviation, nullptr) != 0)
            stdPitch = 440.0;
        s_recog->init(s_spectrum.get(), nullptr, s_carpet.get(), 21, 108, stdPitch);
    }
    static void TearDownTestSuite()
    {
        s_recog.reset();
        s_carpet.reset();
        s_spectrum.reset();
        s_wave.reset();
    }
    void SetUp() override { ASSERT_TRUE(m_decipherDir.isValid()); }

    // The shipped, enciphered networks as the program finds them.
    TFModelLocation location() const
    {
        return TFModelLocation{m_decipherDir.path(), QStringLiteral(ONDIVO_BIN_DIR "/models")};
    }

    static std::unique_ptr<CWavePool> s_wave;
    static std::unique_ptr<CWaveSpectrum> s_spectrum;
    static std::unique_ptr<CToneCarpet> s_carpet;
    static std::unique_ptr<ToneRecog> s_recog;
    QTemporaryDir m_decipherDir;
};

std::unique_ptr<CWavePool> ShippedOnsetNetsTest::s_wave;
std::unique_ptr<CWaveSpectrum> ShippedOnsetNetsTest::s_spectrum;
std::unique_ptr<CToneCarpet> ShippedOnsetNetsTest::s_carpet;
std::unique_ptr<ToneRecog> ShippedOnsetNetsTest::s_recog;

} // namespace

TEST_F(ShippedOnsetNetsTest, EachNetworkLoadsAndFillsItsResultMatrices)
{
    TFW_Onsets runner(location());
    const int samples = s_recog->numSamples();
    ASSERT_GT(samples, 400);
    struct Case { RecogInstrSet set; const char* name; };
    for (const Case& c : {Case{RecogInstrSet(RecogInstrSet::PianoOnly, false, 1), "onset-piano"},
                          Case{RecogInstrSet(RecogInstrSet::Classical, false, 1), "onset-ensemble"},
                          Case{RecogInstrSet(RecogInstrSet::Pop, true, 7), "onset-pop"}}) {
        ASSERT_TRUE(runner.doRecog(s_recog.get(), c.set, nullptr)) << c.name << ": " << runner.lastError().toStdString();
        EXPECT_EQ(runner.modelName(), QLatin1String(c.name));
        float largest = 0.0f;
        for (int e = 0; e <= TFW_Onsets::instrCount; ++e) {
            for (const FeatureMatrix* m : {runner.onsetMatrices[size_t(e)].get(), runner.onMatrices[size_t(e)].get()}) {
                ASSERT_NE(m, nullptr);
                EXPECT_EQ(m->rows(), 88);
                EXPECT_EQ(m->cols(), samples);
                EXPECT_EQ(m->minPitch(), 21);
                for (int r = 0; r < m->rows(); ++r)
                    for (int s = 0; s < m->cols(); ++s)
                        ASSERT_TRUE(m->value(r, s) >= 0.0f && m->value(r, s) <= 1.0f) << c.name << " " << e;
            }
            if (e == TFW_Onsets::instrCount)
                for (int s = 0; s < samples; ++s)
                    largest = std::max(largest, runner.onsetMatrices[size_t(e)]->value(60 - 21, s));
        }
        // Every network hears the phrase's middle C begin.
        EXPECT_GT(largest, 0.5f) << c.name;
    }
}

TEST_F(ShippedOnsetNetsTest, PianoPhraseSegmentsStartWithin50msOfItsNotes)
{
    TFW_Onsets runner(location());
    ToneAreaData areas;
    ToneAreaCalc calc;
    ASSERT_TRUE(calc.calc(s_recog.get(), &areas, true, nullptr));
    OnsetValues2 values;
    const RecogInstrSet piano(RecogInstrSet::PianoOnly, false, 1);
    ASSERT_TRUE(calcOnsetValues(&runner, s_recog.get(), piano, &values, &areas, nullptr))
        << runner.lastError().toStdString();

    // Every onset state of the piano slot: (pitch, first sample of its segment).
    const OnsetSegmentData& seg = values.segData;
    std::vector<ShippedOnsetNetsTest_Note> found;
    for (int p = 0; p < 88; ++p)
        for (int s = 0; s < seg.segmentCount(); ++s)
            if (seg.states[0][size_t(p)][size_t(s)].state == 0)
                found.push_back({21 + p, seg.segmentStarts()[size_t(s)]});
    const auto near = [](const ShippedOnsetNetsTest_Note& a, const ShippedOnsetNetsTest_Note& b) {
        return a.pitch == b.pitch && std::abs(a.sample - b.sample) <= 5;
    };
    // Every note of the phrase but one has an onset state. (The piano network
    // hears the low C (48) begin only weakly under the middle C that begins
    // with it, its own octave: the program's onset picking passes it by.)
    std::string missed;
    int misses = 0;
    for (const ShippedOnsetNetsTest_Note& n : shippedOnsetNetsTest_notes) {
        bool hit = false;
        for (const ShippedOnsetNetsTest_Note& f : found)
            hit = hit || near(n, f);
        if (!hit) {
            ++misses;
            missed += "no onset of pitch " + std::to_string(n.pitch) + " near sample " + std::to_string(n.sample) + "\n";
        }
    }
    EXPECT_LE(misses, 1) << missed;
    // Every onset segment begins within 50 ms of one of the phrase's onsets.
    // (The piano network also marks the second and third harmonic of the low
    // G (43) as onsets at its start: pitch errors are in the held-out figures.)
    for (const ShippedOnsetNetsTest_Note& f : found) {
        bool hit = false;
        for (const ShippedOnsetNetsTest_Note& n : shippedOnsetNetsTest_notes)
            hit = hit || std::abs(n.sample - f.sample) <= 5;
        EXPECT_TRUE(hit) << "onset of pitch " << f.pitch << " at sample " << f.sample << " belongs to no note";
    }
}
