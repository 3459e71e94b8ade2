// The tuning and key panel and the key popup on the program's edit manager,
// with a transcription of the text helper whose analysed standard pitch the
// tests set.
#include "../panels/QuantAndInputScene.h"

#include "analysis/ToneAreaData.h"
#include "menus/MusicKeyMenu.h"
#include "panels/RecogTuneKeyWidget.h"

#include "Wait.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tunekeypaneltest {

using quantandinputscene::PanelScene;

// The analysed standard pitch and the document's standard pitch. Retuning
// rebinds the tone recogniser to the document's spectra, so the channel
// count stays that of the stereo spectra the document was made with.
std::function<void(RecogDoc&)> tuned(double analysed, double pitch)
{
    return [analysed, pitch](RecogDoc& doc) {
        doc.setAnalysisFormat(3, 2, 1000, 10.0);
        ToneAreaData& area = doc.toneAreaData();
        const int low = area.numPitches() > 0 ? area.minPitch() : 21;
        const int high = area.numPitches() > 0 ? area.maxPitch() : 108;
        area.init(low, high, analysed, std::max(1, area.numSamples()));
        doc.setStdPitch(pitch);
    };
}

// The panel of a document opened in the recognition mode; none (the
// failure recorded) when the document's view did not come up.
RecogTuneKeyWidget* openPanel(PanelScene& scene, double analysed, double pitch, RecogDoc** docOut = nullptr)
{
    const ::testing::AssertionResult opened =
        scene.open(quantandinputscene::threeVoicesText(), tuned(analysed, pitch));
    EXPECT_TRUE(opened);
    if (!opened)
        return nullptr;
    RecogDoc* doc = scene.opened;
    if (docOut)
        *docOut = doc;
    scene.view()->setDisplayMode(RecogView::DisplayRecog);
    return scene.edit()->recogTuneKeyWidget();
}

TEST(TuneKeyPanel, AnalysedPitchReadsAsSemitonesFrom440)
{
    struct Case
    {
        const char* name;
        double analysed;
        const char* text;
    };
    const Case cases[] = {
        { "443 Hz", 443.0, "440 Hz + 0.12 HT" },
        { "432 Hz", 432.0, "440 Hz - 0.32 HT" },
        { "440 Hz", 440.0, "440 Hz + 0.00 HT" },
        { "no pitch", 0.0, "440 Hz + 0.00 HT" },
        { "not a number", std::numeric_limits<double>::quiet_NaN(), "440 Hz + 0.00 HT" },
    };
    for (const Case& c : cases) {
        PanelScene scene;
        RecogTuneKeyWidget* panel = openPanel(scene, c.analysed, 440.0);
        ASSERT_TRUE(panel);
        EXPECT_FALSE(panel->isHidden()) << c.name;
        EXPECT_EQ(panel->tuneSemitonesLabel()->text(), QLatin1String(c.text)) << c.name;
    }
}

TEST(TuneKeyPanel, SemitoneShiftRetunesInOneStep)
{
    PanelScene scene;
    RecogDoc* doc = nullptr;
    RecogTuneKeyWidget* panel = openPanel(scene, 443.0, 443.0, &doc);
    ASSERT_TRUE(panel);
    QSpinBox* box = panel->tuneSemitonesBox();
    EXPECT_EQ(box->value(), 0);
    EXPECT_EQ(panel->tuneFrqLabel()->text(), QStringLiteral("443.0 Hz"));
    EXPECT_EQ(box->minimum(), -24);
    EXPECT_EQ(box->maximum(), 24);

    const int steps = PanelScene::steps(doc);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(PanelScene::steps(doc), steps + 1);
    EXPECT_EQ(PanelScene::undoText(doc), QStringLiteral("Stimmung"));
    EXPECT_NEAR(doc->stdPitch(), 443.0 * std::pow(2.0, 1.0 / 12.0), 1e-6);
    EXPECT_EQ(panel->tuneFrqLabel()->text(), QStringLiteral("469.3 Hz"));
    EXPECT_EQ(box->value(), 1);

    // The box stops at its ends.
    box->setValue(100);
    EXPECT_EQ(box->value(), 24);
    box->setValue(-100);
    EXPECT_EQ(box->value(), -24);
}

TEST(TuneKeyPanel, MinorWithoutAccidentalsFilesAMinor)
{
    PanelScene scene;
    RecogDoc* doc = nullptr;
    RecogTuneKeyWidget* panel = openPanel(scene, 440.0, 440.0, &doc);
    ASSERT_TRUE(panel);
    QComboBox* accs = panel->keyAccsBox();
    QComboBox* mode = panel->keyMajMinBox();
    EXPECT_EQ(accs->count(), 15);
    EXPECT_EQ(accs->currentText(), QStringLiteral("C"));
    EXPECT_EQ(mode->currentText(), QStringLiteral("Dur"));

    const int steps = PanelScene::steps(doc);
    mode->setCurrentIndex(1);
    EXPECT_EQ(PanelScene::steps(doc), steps + 1);
    EXPECT_EQ(PanelScene::undoText(doc), QStringLiteral("Tonart"));
    EXPECT_EQ(doc->result().key, CMusicKey(0, true));
    EXPECT_EQ(accs->currentText(), QStringLiteral("a"));
    EXPECT_EQ(accs->currentData().toInt(), 0);
}

TEST(KeyPopup, ShowsTheKeyAndFilesOnlyChanges)
{
    PanelScene scene;
    ASSERT_TRUE(scene.open(quantandinputscene::threeVoicesText() + QStringLiteral("key 2\n")));
    RecogDoc* doc = scene.opened;
    MusicKeyMenu menu(nullptr);
    EXPECT_FALSE(menu.isEnabled());
    const int steps = PanelScene::steps(doc);
    menu.setView(scene.view());
    EXPECT_TRUE(menu.isEnabled());
    EXPECT_EQ(menu.accsBox()->currentData().toInt(), 2);
    EXPECT_EQ(PanelScene::steps(doc), steps);

    // The current key chosen again files nothing.
    menu.accsBox()->setCurrentIndex(menu.accsBox()->findData(2));
    menu.majMinBox()->setCurrentIndex(0);
    EXPECT_EQ(PanelScene::steps(doc), steps);

    menu.accsBox()->setCurrentIndex(menu.accsBox()->findData(-3));
    EXPECT_EQ(PanelScene::steps(doc), steps + 1);
    EXPECT_EQ(doc->result().key, CMusicKey(-3, false));

    // After an undo the popup shows the restored key, filing nothing.
    ONDIVO_ASSERT_WAIT_TRUE(!doc->editor()->isFinishing(), 20000);
    doc->editor()->setIndex(steps, nullptr);
    EXPECT_EQ(doc->result().key, CMusicKey(2, false));
    menu.setView(scene.view());
    EXPECT_EQ(menu.accsBox()->currentData().toInt(), 2);
    EXPECT_EQ(PanelScene::steps(doc), steps);
}

} // namespace tunekeypaneltest
