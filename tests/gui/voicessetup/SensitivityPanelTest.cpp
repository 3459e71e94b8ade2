// The sensitivity panel "Empfindlichkeit" on the edit dock of the main
// program: its label and threshold kind, the slider set-ups and the steps it
// files.
#include "VoicesSetupScene.h"

#include "buttons/Switch.h"
#include "panels/RecogSensitivityWidget.h"
#include "slider/QSliderX.h"

#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

using editdocktest::DockScene;
using voicessetuptest::recognisedWith;
using voicessetuptest::undoText;

namespace {

// Checks the panel at two levels. The first test runs the panel's static set-up functions on bare
// sliders; the others open a document in a DockScene, with recognisedWith preparing it, and find
// the panel's widgets by object name. They then move a slider, switch or display mode and compare
// the widget with result().params, the undo text and the editor's step count. A scene has to be
// opened before its document and panel are read. Throughout, the stored threshold is a factor and
// the slider holds its reciprocal on a logarithmic scale.
const RecogInstrSet kClassical(RecogInstrSet::Classical, false, 1);
const RecogInstrSet kPopWithSinging(RecogInstrSet::Pop, true, 1);
const RecogInstrSet kPopWithoutSinging(RecogInstrSet::Pop, false, 1);

// One slider serves both threshold kinds, so a pointer fetched before switching to singing can
// still be used after it. The result is null when the panel has no such child.
VezEdaviv::QSliderX* thresholdSlider(RecogSensitivityWidget* panel)
{
    return panel->findChild<VezEdaviv::QSliderX*>(QStringLiteral("slVolThreshF"));
}

// The object name and the field params.sharpness belong to what the status bar calls "Details".
VezEdaviv::QSliderX* detailsSlider(RecogSensitivityWidget* panel)
{
    return panel->findChild<VezEdaviv::QSliderX*>(QStringLiteral("slSharpness"));
}

} // namespace

TEST(SensitivityPanel, SliderSetUpsMapPositionsToFactorsAndTicks)
{
    VezEdaviv::QSliderX threshold;
    // The set-up functions need neither a panel nor a document, so the scale can be checked
    // without opening a window.
    RecogSensitivityWidget::initVolThreshFSlider(&threshold);
    EXPECT_EQ(threshold.minimum(), 0);
    EXPECT_EQ(threshold.maximum(), 200);
    EXPECT_EQ(threshold.clickMode(), 1);
    // Position 100 is the factor 1.0, 0 the factor 50, 200 the factor 0.02.
    EXPECT_NEAR(1.0 / threshold.posToLogValue(100), 1.0, 1e-9);
    // The slider's own log value is 1 / factor: 0.02 at position 0 gives 1 / 0.02 = 50, and 50 at
    // position 200 gives 0.02. Moving right therefore lowers the factor.
    EXPECT_NEAR(1.0 / threshold.posToLogValue(0), 50.0, 1e-9);
    EXPECT_NEAR(1.0 / threshold.posToLogValue(200), 0.02, 1e-9);
    // The way back from value to position has to land on the same whole position, or a stored
    // factor of 1.0 would not show in the middle.
    EXPECT_EQ(threshold.logValueToPos(1.0), 100);
    // A tick at each 20 positions with both ends counted makes 200 / 20 + 1 = 11. The loop checks
    // the spacing only by the remainder, so the count is needed beside it.
    ASSERT_EQ(threshold.ticks().size(), 11);
    for (const QSliderXTick& tick : threshold.ticks()) {
        EXPECT_EQ(tick.nValue % 20, 0);
        EXPECT_FALSE(tick.bFullLength);
        // The middle tick, at the neutral factor 1.0, stands out by width and colour. The others
        // keep an invalid QColor, which is what a default-constructed one is.
        EXPECT_EQ(tick.nWidth, tick.nValue == 100 ? 2 : 1) << tick.nValue;
        EXPECT_EQ(tick.color.isValid(), tick.nValue == 100) << tick.nValue;
    }

    VezEdaviv::QSliderX details;
    RecogSensitivityWidget::initDetailsSlider(&details);
    EXPECT_EQ(details.minimum(), 0);
    EXPECT_EQ(details.maximum(), 40);
    EXPECT_EQ(details.clickMode(), 1);
    // Stops the test on a wrong count before at(2), which must not be called out of range. Index 2
    // of five is the middle tick, at the default position 20.
    ASSERT_EQ(details.ticks().size(), 5);
    EXPECT_EQ(details.ticks().at(2).nValue, 20);
    EXPECT_EQ(details.ticks().at(2).nWidth, 2);
    EXPECT_EQ(details.ticks().at(2).color, QColor(0, 0, 0, 255));
}

TEST(SensitivityPanel, LabelAndThresholdKindFollowTheSingingClass)
{
    // label is expected when the instruments' threshold is asked for, singingLabel when the
    // singing one is. Without a singing class both are the same plain text, because the request
    // for singing then falls back to the common threshold.
    struct Case
    {
        RecogInstrSet set;
        bool singing;
        bool menu;
        const char* label;
        const char* singingLabel;
    };
    // The two pop rows differ in the singing flag alone, so they show that the flag, and not the
    // kind of the set, brings the second threshold and its menu button.
    const Case cases[] = {
        { kClassical, false, false, "Lautstärkeschwelle:", "Lautstärkeschwelle:" },
        { kPopWithoutSinging, false, false, "Lautstärkeschwelle:", "Lautstärkeschwelle:" },
        { kPopWithSinging, true, true, "Lautstärkeschwelle (Instrumente):", "Lautstärkeschwelle (Gesang):" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DockScene scene;
        ASSERT_TRUE(scene.open(editdocktest::threeVoices(), recognisedWith(5, c.set)));
        RecogDoc* doc = scene.opened;
        RecogSensitivityWidget* panel = scene.edit()->recogSensitivityWidget();
        ASSERT_TRUE(panel);
        EXPECT_EQ(RecogSensitivityWidget::hasSingingThreshold(doc), c.singing);
        EXPECT_EQ(RecogSensitivityWidget::volThreshFLabel(doc, false), QString::fromUtf8(c.label));
        EXPECT_EQ(RecogSensitivityWidget::volThreshFLabel(doc, true), QString::fromUtf8(c.singingLabel));
        RecogParams params;
        params.volThreshF = 2.0;
        params.volThreshFSinging = 3.0;
        // Compares addresses, not values: what matters is which field of params the panel would
        // work on. Asking for singing without a singing class has to give volThreshF.
        EXPECT_EQ(&RecogSensitivityWidget::volThreshFRef(doc, true, params),
                  c.singing ? &params.volThreshFSinging : &params.volThreshF);
        EXPECT_EQ(&RecogSensitivityWidget::volThreshFRef(doc, false, params), &params.volThreshF);

        auto* label = panel->findChild<QLabel*>(QStringLiteral("lbVolThreshF"));
        auto* button = panel->findChild<QToolButton*>(QStringLiteral("buVolThreshF"));
        ASSERT_TRUE(label && button);
        EXPECT_TRUE(label->text().contains(QString::fromUtf8(c.label))) << label->text().toStdString();
        // isVisibleTo answers as if the panel itself were shown, so the window can stay hidden
        // here.
        EXPECT_EQ(button->isVisibleTo(panel), c.menu);
    }
}

TEST(SensitivityPanel, SingingChoiceMovesTheSliderAndTheNextDragChangesOnlyIt)
{
    DockScene scene;
    // recognisedWith runs first and the two thresholds are set after it, so that its preparation
    // cannot replace them. The different factors 1.0 and 4.0 let the slider's position tell which
    // one it shows.
    ASSERT_TRUE(scene.open(editdocktest::threeVoices(), [](RecogDoc& d) {
        recognisedWith(5, kPopWithSinging)(d);
        d.result().params.volThreshF = 1.0;
        d.result().params.volThreshFSinging = 4.0;
    }));
    RecogDoc* doc = scene.opened;
    RecogSensitivityWidget* panel = scene.edit()->recogSensitivityWidget();
    VezEdaviv::QSliderX* slider = thresholdSlider(panel);
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->value(), 100);

    scene.window()->show();
    auto* button = panel->findChild<QToolButton*>(QStringLiteral("buVolThreshF"));
    ASSERT_TRUE(button->isVisibleTo(panel));
    // The choice is arranged before the click, since the click is what opens the menu.
    voicessetuptest::chooseInNextMenu(QStringLiteral("Gesang"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(panel->showsSinging());
    auto* label = panel->findChild<QLabel*>(QStringLiteral("lbVolThreshF"));
    EXPECT_TRUE(label->text().contains(QStringLiteral("Lautstärkeschwelle (Gesang):")));
    // The factor 4.0 is the log value 0.25, which lies below 1.0 and so to the left of position
    // 100.
    EXPECT_EQ(slider->value(), slider->logValueToPos(1.0 / 4.0));

    // Counted after the menu choice, so the difference below belongs to the drag alone.
    const int steps = doc->editor()->stepCount();
    voicessetuptest::dragSlider(slider, voicessetuptest::range(slider->value() + 1, 150));
    EXPECT_EQ(doc->editor()->stepCount(), steps + 1);
    EXPECT_EQ(undoText(doc), QStringLiteral("Empfindlichkeit"));
    // The instruments' threshold was not written and must be exactly the old number; the singing
    // one is computed from the slider, hence the small tolerance below.
    EXPECT_DOUBLE_EQ(doc->result().params.volThreshF, 1.0);
    EXPECT_NEAR(doc->result().params.volThreshFSinging, 1.0 / slider->posToLogValue(150), 1e-12);
}

TEST(SensitivityPanel, DefaultPositionsAndTheirStatusTexts)
{
    DockScene scene;
    ASSERT_TRUE(scene.open(editdocktest::threeVoices(), recognisedWith(5, kClassical)));
    RecogSensitivityWidget* panel = scene.edit()->recogSensitivityWidget();
    VezEdaviv::QSliderX* threshold = thresholdSlider(panel);
    VezEdaviv::QSliderX* details = detailsSlider(panel);
    EXPECT_EQ(threshold->value(), 100);
    EXPECT_EQ(details->value(), 20);

    voicessetuptest::StatusLog log(scene.window());
    threshold->setValue(101);
    details->setValue(21);
    details->setValue(20);
    // The threshold shows its position as a percentage, while Details is shown relative to the
    // middle: 21 - 20 = 1 and 20 - 20 = 0.
    EXPECT_EQ(log.messages, QStringList({ QStringLiteral("Lautstärkeschwelle: 101%"), QStringLiteral("Details: 1"),
                                          QStringLiteral("Details: 0") }));
}

TEST(SensitivityPanel, DetailsDragIsOneStepAndAGrooveClickFilesAtOnce)
{
    DockScene scene;
    ASSERT_TRUE(scene.open(editdocktest::threeVoices(), recognisedWith(5, kClassical)));
    RecogDoc* doc = scene.opened;
    RecogSensitivityWidget* panel = scene.edit()->recogSensitivityWidget();
    VezEdaviv::QSliderX* details = detailsSlider(panel);
    const int steps = doc->editor()->stepCount();
    voicessetuptest::dragSlider(details, voicessetuptest::range(21, 35));
    EXPECT_EQ(doc->editor()->stepCount(), steps + 1);
    EXPECT_EQ(undoText(doc), QStringLiteral("Empfindlichkeit"));
    // The document stores the slider's position itself, 35, and not the distance from the middle
    // that the status text shows.
    EXPECT_EQ(doc->result().params.sharpness, 35);
    // A release with nothing open files nothing.
    details->setSliderDown(false);
    EXPECT_EQ(doc->editor()->stepCount(), steps + 1);

    // A click on the groove near the left end sets the value there at once
    // and, on its release, files it as a step of its own.
    scene.window()->show();
    // The click point is derived from the slider's width, which is final only once the window is
    // laid out and on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(scene.window()));
    ASSERT_TRUE(details->isVisible());
    // A tenth of the width is roughly position 4 of 40, well away from the handle at 35, so the
    // press meets the groove.
    const QPoint nearLeft(details->width() / 10, details->height() / 2);
    QTest::mousePress(details, Qt::LeftButton, Qt::NoModifier, nearLeft);
    // The exact value depends on the style and the width, so only the side is checked here and the
    // document is compared with the slider itself.
    EXPECT_LT(details->value(), 20);
    EXPECT_EQ(doc->result().params.sharpness, details->value());
    QTest::mouseRelease(details, Qt::LeftButton, Qt::NoModifier, nearLeft);
    EXPECT_EQ(doc->editor()->stepCount(), steps + 2);
    EXPECT_EQ(undoText(doc), QStringLiteral("Empfindlichkeit"));
    EXPECT_EQ(doc->result().params.sharpness, details->value());

    // Undo gives back the earlier details.
    doc->editor()->setIndex(doc->editor()->index() - 1, nullptr);
    // Undo takes back the click but not the drag before it, so the value is 35 and not the initial
    // 20, and the slider has to follow the document.
    EXPECT_EQ(doc->result().params.sharpness, 35);
    EXPECT_EQ(details->value(), 35);
}

TEST(SensitivityPanel, UnknownTimbresOnlyWithNeuralMethodsAndSetsOtherThanKindTwo)
{
    struct Case
    {
        int method;
        RecogInstrSet set;
        bool shown;
    };
    // The first three rows vary the method with the classical set; the last two keep a method that
    // qualifies and change the set, so each condition is seen to fail by itself.
    const Case cases[] = {
        { 3, kClassical, false },
        { 5, kClassical, true },
        { 4, kClassical, true },
        { 5, kPopWithoutSinging, false },
        { 5, kPopWithSinging, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " kind " << c.set.kind);
        DockScene scene;
        ASSERT_TRUE(scene.open(editdocktest::threeVoices(), recognisedWith(c.method, c.set)));
        RecogDoc* doc = scene.opened;
        RecogSensitivityWidget* panel = scene.edit()->recogSensitivityWidget();
        auto* any = panel->findChild<QWidget*>(QStringLiteral("wiAnyTimbre"));
        ASSERT_TRUE(any);
        EXPECT_EQ(any->isVisibleTo(panel), c.shown);
        if (!c.shown)
            continue;
        // The switch files a step of its own.
        auto* sw = panel->findChild<VezEdaviv::Switch*>(QStringLiteral("chkAnyTimbre"));
        // The switch must start on, or turning it off below would change nothing and file no step.
        EXPECT_TRUE(sw->isChecked());
        const int steps = doc->editor()->stepCount();
        sw->setChecked(false);
        EXPECT_EQ(doc->editor()->stepCount(), steps + 1);
        EXPECT_EQ(undoText(doc), QStringLiteral("Empfindlichkeit"));
        EXPECT_FALSE(doc->result().params.anyTimbre);
    }
}

TEST(SensitivityPanel, ShownOnlyInTheRecognitionMode)
{
    DockScene scene;
    ASSERT_TRUE(scene.open(editdocktest::threeVoices(), recognisedWith(5, kClassical)));
    RecogSensitivityWidget* panel = scene.edit()->recogSensitivityWidget();
    // Mode 1 comes last, so the panel has to return after being hidden and not merely be there
    // from the start.
    for (int mode : { 0, 2, 3, 1 }) {
        scene.view()->setDisplayMode(RecogView::DisplayMode(mode));
        EXPECT_EQ(panel->isVisibleTo(panel->parentWidget()), mode == 1) << mode;
    }
}
