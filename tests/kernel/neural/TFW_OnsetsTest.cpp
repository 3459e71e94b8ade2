#include "neural/TFW_Onsets.h"

#include "NeuralTestScene.h"

#include "../CancelAfterProt.h"

#include "neural/NetInputFeatures.h"
#include "recog/RecogInstrSet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

const RecogInstrSet tfwOnsetsTest_piano(RecogInstrSet::PianoOnly, false, 1);
const RecogInstrSet tfwOnsetsTest_classical(RecogInstrSet::Classical, false, 1);
const RecogInstrSet tfwOnsetsTest_pop(RecogInstrSet::Pop, false, 1);

// The batch sizes that the runner logs ("TFW_Onsets - batch c with size n").
QStringList* tfwOnsetsTest_log = nullptr;
void tfwOnsetsTest_handler(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (tfwOnsetsTest_log && text.contains(QStringLiteral("calc start")))
        tfwOnsetsTest_log->append(text.section(QLatin1Char(' '), 3, 6));
}

// A development location whose networks are copies of a test model folder
// (tests/support/torch/MakeTestModels.cpp).
class TFW_OnsetsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void install(const RecogInstrSet& set, const char* model)
    {
        const QString dest = m_dir.path() + QLatin1Char('/') + TFW_Onsets::networkName(set) + QStringLiteral(".tf");
        QDir(dest).removeRecursively();
        ASSERT_TRUE(neuralTestCopyFolder(QStringLiteral(ONDIVO_TEST_MODELS_DIR "/") + QLatin1String(model), dest));
    }
    void uninstall(const RecogInstrSet& set)
    {
        QDir(m_dir.path() + QLatin1Char('/') + TFW_Onsets::networkName(set) + QStringLiteral(".tf")).removeRecursively();
    }
    TFModelLocation location() const { return TFModelLocation{m_dir.path(), QString()}; }
    // The batches ("c with size n") that one recognition started.
    QStringList batches(TFW_Onsets& runner, ToneRecog* tr, const RecogInstrSet& set, bool* ok = nullptr,
                        CBackgrWorkProt* prot = nullptr)
    {
        QStringList log;
        tfwOnsetsTest_log = &log;
        QtMessageHandler old = qInstallMessageHandler(tfwOnsetsTest_handler);
        const bool done = runner.doRecog(tr, set, prot);
        qInstallMessageHandler(old);
        tfwOnsetsTest_log = nullptr;
        if (ok)
            *ok = done;
        return log;
    }
    QTemporaryDir m_dir;
};

// The probe's entry 3: "onset" is the window frame of a sample, "on" the network pitch.
float tfwOnsetsTest_frame(const TFW_Onsets& r, int row, int s)
{
    return r.onsetMatrices[3]->value(row, s);
}

} // namespace

TEST_F(TFW_OnsetsTest, WindowsJoinWithoutGapOrOverlap)
{
    install(tfwOnsetsTest_classical, "onset_probe");
    TFW_Onsets runner(location());
    struct Case { int samples; QStringList batches; };
    for (const Case& c : {Case{3100, {"0 with size 1"}}, Case{3101, {"0 with size 2"}},
                          Case{27900, {"0 with size 4", "1 with size 4", "2 with size 1"}}}) {
        NeuralTestScene scene;
        scene.buildSilent(c.samples);
        bool ok = false;
        EXPECT_EQ(batches(runner, &scene.recog, tfwOnsetsTest_classical, &ok), c.batches) << c.samples;
        ASSERT_TRUE(ok) << c.samples << runner.lastError().toStdString();
        EXPECT_TRUE(runner.lastError().isEmpty());
        for (int e = 0; e <= TFW_Onsets::instrCount; ++e) {
            ASSERT_NE(runner.onsetMatrices[size_t(e)], nullptr);
            EXPECT_EQ(runner.onsetMatrices[size_t(e)]->name(), QStringLiteral("onset"));
            EXPECT_EQ(runner.onMatrices[size_t(e)]->name(), QStringLiteral("on"));
            EXPECT_EQ(runner.onsetMatrices[size_t(e)]->cols(), c.samples);
            EXPECT_EQ(runner.onMatrices[size_t(e)]->rows(), 88);
        }
        // Sample s lies in window s / 3100 at frame 200 + s % 3100.
        for (int s = 0; s < c.samples; ++s)
            ASSERT_EQ(tfwOnsetsTest_frame(runner, 10, s), float(200 + s % 3100)) << c.samples << " " << s;
        for (int j = 0; j < 88; ++j)
            ASSERT_EQ(runner.onMatrices[3]->value(j, c.samples - 1), float(j));
    }
    EXPECT_DOUBLE_EQ(runner.stretchPivot, 0.1);
    runner.clear();
    EXPECT_EQ(runner.onsetMatrices[0], nullptr);
}

TEST_F(TFW_OnsetsTest, InputIsTheHarmonicStackOfTheAmplitudes)
{
    install(tfwOnsetsTest_piano, "onset_probe");
    TFW_Onsets runner(location());
    NeuralTestScene scene;
    scene.buildTones(24, 108);
    ASSERT_TRUE(runner.doRecog(&scene.recog, tfwOnsetsTest_piano, nullptr)) << runner.lastError().toStdString();
    EXPECT_EQ(runner.modelName(), QStringLiteral("onset-piano"));
    ASSERT_EQ(runner.onsetMatrices[0]->rows(), 85);
    ASSERT_EQ(runner.onsetMatrices[0]->minPitch(), 24);

    NetInputFeatures features;
    ASSERT_TRUE(features.calc(&scene.recog, QStringLiteral("a"), nullptr));
    const FeatureMatrix* a = features.matrix(NetInputFeatures::Ampl);
    auto input = [&](int pitch, int s) {
        return pitch > 125 ? 0.0f : float(std::log10(1.0 + 100.0 * double(a->value(pitch - 21, s))));
    };
    // The probe gives harmonics 0, 1, 2, 3, 4 and 7 (offsets 0, 12, 19, 24, 28, 36).
    const int offsets[6] = {0, 12, 19, 24, 28, 36};
    int nonZero = 0;
    for (int s : {0, 50, 100, 150, scene.recog.numSamples() - 1}) {
        for (int j = 0; j < 85; ++j) {
            const int pitch = 24 + j;
            for (int h = 0; h < 6; ++h) {
                const FeatureMatrix* m = (h % 2 == 0 ? runner.onsetMatrices : runner.onMatrices)[size_t(h / 2)].get();
                const float expected = input(pitch + offsets[h], s);
                ASSERT_FLOAT_EQ(m->value(j, s), expected) << "pitch " << pitch << " sample " << s << " h " << h;
                nonZero += expected != 0.0f;
            }
            // Rows 0 .. 84 are network pitches 3 .. 87.
            ASSERT_EQ(runner.onMatrices[3]->value(j, s), float(j + 3));
        }
    }
    EXPECT_GT(nonZero, 50);
    // Pitch 108: harmonics 0 and 1 (pitches 108 and 120) carry values, harmonic 2 (127) does not.
    EXPECT_EQ(runner.onsetMatrices[1]->value(84, 100), 0.0f);
}

TEST_F(TFW_OnsetsTest, NetworkFollowsTheInstrumentSetAndStaysLoaded)
{
    install(tfwOnsetsTest_piano, "onset_probe");
    install(tfwOnsetsTest_pop, "onset_probe");
    TFW_Onsets runner(location());
    EXPECT_TRUE(runner.modelName().isEmpty());
    NeuralTestScene scene;
    scene.buildSilent(100);
    ASSERT_TRUE(runner.doRecog(&scene.recog, tfwOnsetsTest_pop, nullptr));
    EXPECT_EQ(runner.modelName(), QStringLiteral("onset-pop"));
    ASSERT_TRUE(runner.doRecog(&scene.recog, tfwOnsetsTest_piano, nullptr));
    EXPECT_EQ(runner.modelName(), QStringLiteral("onset-piano"));
    // Loaded once: the same set runs without its folder.
    uninstall(tfwOnsetsTest_piano);
    EXPECT_TRUE(runner.doRecog(&scene.recog, tfwOnsetsTest_piano, nullptr));
    // A set with singing is not piano only; without a network the run fails
    // with a message and the runner holds nothing.
    uninstall(tfwOnsetsTest_pop);
    EXPECT_FALSE(runner.doRecog(&scene.recog, RecogInstrSet(RecogInstrSet::Classical, true, 1), nullptr));
    EXPECT_TRUE(runner.lastError().contains(QStringLiteral("onset-ensemble")));
    EXPECT_TRUE(runner.modelName().isEmpty());
    EXPECT_EQ(runner.onsetMatrices[3], nullptr);
    // The piano network was dropped with the change: it must be loaded again.
    EXPECT_FALSE(runner.doRecog(&scene.recog, tfwOnsetsTest_piano, nullptr));
    install(tfwOnsetsTest_piano, "onset_probe");
    EXPECT_TRUE(runner.doRecog(&scene.recog, tfwOnsetsTest_piano, nullptr));
    EXPECT_TRUE(runner.lastError().isEmpty());
}

TEST_F(TFW_OnsetsTest, DamagedOrMismatchedNetworkFailsAndTheNextRunReloads)
{
    TFW_Onsets runner(location());
    NeuralTestScene scene;
    scene.buildSilent(100);
    // A mismatched archive: it loads, but its results do not fit the manifest.
    install(tfwOnsetsTest_classical, "onset_mismatch");
    EXPECT_FALSE(runner.doRecog(&scene.recog, tfwOnsetsTest_classical, nullptr));
    EXPECT_TRUE(runner.lastError().contains(QStringLiteral("mismatched archive"))) << runner.lastError().toStdString();
    EXPECT_TRUE(runner.modelName().isEmpty());
    // A damaged archive does not load.
    install(tfwOnsetsTest_classical, "onset_probe");
    const QString pb = m_dir.path() + QLatin1Char('/') + TFW_Onsets::networkName(tfwOnsetsTest_classical)
                       + QStringLiteral(".tf/saved_model.pb");
    QFile file(pb);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.resize(file.size() / 3);
    file.close();
    EXPECT_FALSE(runner.doRecog(&scene.recog, tfwOnsetsTest_classical, nullptr));
    EXPECT_FALSE(runner.lastError().isEmpty());
    // Mended, the next run loads it afresh.
    install(tfwOnsetsTest_classical, "onset_probe");
    EXPECT_TRUE(runner.doRecog(&scene.recog, tfwOnsetsTest_classical, nullptr)) << runner.lastError().toStdString();
}

// The protocol is asked before every batch starts, so a cancel is found at a
// batch boundary however fast the network runs; a cancelled recognition keeps
// nothing, not even the network.
TEST_F(TFW_OnsetsTest, CancelBeforeABatchDropsTheNetworkAndTheResults)
{
    const QStringList three = {"0 with size 4", "1 with size 4", "2 with size 1"};
    struct Case
    {
        const char* name;
        int samples;
        int count;           // batches of 4 windows of 3100 samples
        int cancelStep;      // count never cancels
        QStringList batches; // the batches that started
        double top;          // the highest report: the end of the last batch that ran
    };
    const Case cases[] = {
        {"cancel before the first batch", 200, 1, 0, {}, 0.0},
        {"cancel before the second batch", 27900, 3, 1, {"0 with size 4"}, 1.0 / 3.0},
        {"no cancel", 27900, 3, 3, three, 1.0},
    };
    NeuralTestScene next;
    next.buildSilent(200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        install(tfwOnsetsTest_classical, "onset_probe");
        TFW_Onsets runner(location());
        NeuralTestScene scene;
        scene.buildSilent(c.samples);
        const bool complete = c.cancelStep == c.count;
        CancelAtStepProt prot(c.cancelStep, c.count);
        bool ok = !complete;
        EXPECT_EQ(batches(runner, &scene.recog, tfwOnsetsTest_classical, &ok, &prot), c.batches);
        ASSERT_EQ(ok, complete) << runner.lastError().toStdString();
        EXPECT_TRUE(runner.lastError().isEmpty());
        ASSERT_FALSE(prot.values.empty());
        EXPECT_DOUBLE_EQ(*std::max_element(prot.values.begin(), prot.values.end()), c.top);
        if (complete) {
            // The last run's final report closes the bar.
            EXPECT_DOUBLE_EQ(prot.values.back(), 1.0);
            EXPECT_EQ(runner.modelName(), QStringLiteral("onset-ensemble"));
            ASSERT_NE(runner.onsetMatrices[3], nullptr);
            EXPECT_EQ(tfwOnsetsTest_frame(runner, 10, c.samples - 1), float(200 + (c.samples - 1) % 3100));
        } else {
            EXPECT_TRUE(runner.modelName().isEmpty());
            for (int e = 0; e <= TFW_Onsets::instrCount; ++e) {
                EXPECT_EQ(runner.onsetMatrices[size_t(e)], nullptr) << e;
                EXPECT_EQ(runner.onMatrices[size_t(e)], nullptr) << e;
            }
        }
        // Without its folder, the next recognition runs only on a network kept
        // from before: a cancel dropped it, a completed run kept it.
        uninstall(tfwOnsetsTest_classical);
        EXPECT_EQ(runner.doRecog(&next.recog, tfwOnsetsTest_classical, nullptr), complete);
        EXPECT_EQ(runner.lastError().contains(QStringLiteral("onset-ensemble")), !complete)
            << runner.lastError().toStdString();
        install(tfwOnsetsTest_classical, "onset_probe");
        EXPECT_TRUE(runner.doRecog(&next.recog, tfwOnsetsTest_classical, nullptr)) << runner.lastError().toStdString();
    }
}
