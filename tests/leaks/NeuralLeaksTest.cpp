// Run under LeakSanitizer (the program is linked with -fsanitize=leak, see
// tests/CMakeLists.txt): the onset runner over three batches, a cancelled
// run and a failed one must leave no unreachable memory at exit, in our code,
// the engine adapter or what the engine allocates for us.

#include "../kernel/neural/NeuralTestScene.h"

#include "../kernel/CancelAfterProt.h"

#include "neural/TFW_Onsets.h"
#include "recog/RecogInstrSet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

TEST(NeuralLeaks, ThreeBatchesACancelAndAFailure)
{
    QTemporaryDir dir;
    const RecogInstrSet set(RecogInstrSet::Classical, false, 1);
    ASSERT_TRUE(neuralTestCopyFolder(QStringLiteral(ONDIVO_TEST_MODELS_DIR "/onset_probe"),
                                     dir.path() + QLatin1Char('/') + TFW_Onsets::networkName(set) + QStringLiteral(".tf")));
    TFW_Onsets runner(TFModelLocation{dir.path(), QString()});
    NeuralTestScene scene;
    scene.buildSilent(9 * 3100); // 9 windows: batches of 4, 4 and 1
    ASSERT_TRUE(runner.doRecog(&scene.recog, set, nullptr)) << runner.lastError().toStdString();
    EXPECT_EQ(runner.onsetMatrices[3]->value(0, 9 * 3100 - 1), 3299.0f);

    CancelAfterProt prot(0);
    EXPECT_FALSE(runner.doRecog(&scene.recog, set, &prot));
    EXPECT_TRUE(runner.lastError().isEmpty());

    EXPECT_FALSE(runner.doRecog(&scene.recog, RecogInstrSet(RecogInstrSet::Pop, false, 1), nullptr));
    EXPECT_FALSE(runner.lastError().isEmpty());
}
