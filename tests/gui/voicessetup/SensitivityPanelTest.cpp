// The sensitivity panel "Empfindlichkeit" on the edit dock of the main
// program: its label and threshold kind, the slider set-ups and the steps it
// files.
#include "EditDockScene.h"

#include "buttons/Switch.h"
#include "panels/RecogSensitivityWidget.h"
#include "slider/QSliderX.h"

#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

using editdocktest::DockScene;

namespace {

// A document recognised by the given method with the given instrument set.
std::function<void(RecogDoc&)> recognisedWith(int method, const RecogInstrSet& set)
{
    return [method, set](RecogDoc& doc) {
        doc.setAnalysisFormat(method, 1, 1000, 10.0);
        doc.contentInfo().valid = true;
        doc.contentInfo().file.instrSet = set;
    };
}

const RecogInstrSet kClassical(RecogInstrSet::Classical, false, 1);
const RecogInstrSet kPopWithSinging(RecogInstrSet::Pop, true, 1);
const RecogInstrSet kPopWithoutSinging(RecogInstrSet::Pop, false, 1);

QString undoText(RecogDoc* doc)
{
    QString text;
    doc->editor()->undoText(&text);
    return text;
}

} // namespace

TEST(SensitivityPanel, SliderSetUpsMapPositionsToFactorsAndTicks)
{
    VezEdaviv::QSliderX threshold;
    RecogSensitivityWidget::initVolThreshFSlider(&threshold);
    EXPECT_EQ(threshold.minimum(), 0);
    EXPECT_EQ(threshold.maximum(), 200);
    EXPECT_EQ(threshold.clickMode(), 1);
    // Position 100 is the factor 1.0, 0 the factor 50, 200 the factor 0.02.
    EXPECT_NEAR(1.0 / threshold.posToLogValue(100), 1.0, 1e-9);
    EXPECT_NEAR(1.0 / threshold.posToLogValue(0), 50.0, 1e-9);
    EXPECT_NEAR(1.0 / threshold.posToLogValue(200), 0.02, 1e-9);
    EXPECT_EQ(threshold.logValueToPos(1.0), 100);
    ASSERT_EQ(threshold.ticks().size(), 11);
    for (const QSliderXTick& tick : threshold.ticks()) {
        EXPECT_EQ(tick.nValue % 20, 0);
        EXPECT_FALSE(tick.bFullLength);
        EXPECT_EQ(tick.nWidth, tick.nValue == 100 ? 2 : 1) << tick.nValue;
        EXPECT_EQ(tick.color.isValid(), tick.nValue == 100) << tick.nValue;
    }

    VezEdaviv::QSliderX details;
    RecogSensitivityWidget::initDetailsSlider(&details);
    EXPECT_EQ(details.minimum(), 0);
    EXPECT_EQ(details.maximum(), 40);
    EXPECT_EQ(details.clickMode(), 1);
    ASSERT_EQ(details.ticks().size(), 5);
    EXPECT_EQ(details.ticks().at(2).nValue, 20);
    EXPECT_EQ(details.ticks().at(2).nWidth, 2);
    EXPECT_EQ(details.ticks().at(2).color, QColor(0, 0, 0, 255));
}

TEST(SensitivityPanel, LabelAndThresholdKindFollowTheSingingClass)
{
    struct Case
    {
        RecogInstrSet set;
        bool singing;
        bool menu;
        const char* label;
        const char* singingLabel;
    };
    const Case cases[] = {
        { kClassical, false, false, "Lautstärkeschwelle:", "Lautstärkeschwelle:" },
        { kPopWithoutSinging, false, false, "Lautstärkeschwelle:", "Lautstärkeschwelle:" },
        { kPopWithSinging, true, true, "Lautstärkeschwelle (Instrumente):", "Lautstärkeschwelle (Gesang):" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DockScene scene;
        RecogDoc* doc = scene.open(editdocktest::threeVoices(), recognisedWith(5, c.set));
        RecogSensitivityWidget* panel = scene.edit()->recogSensitivityWidget();
        ASSERT_TRUE(panel);
        EXPECT_EQ(RecogSensitivityWidget::hasSingingThreshold(doc), c.singing);
        EXPECT_EQ(RecogSensitivityWidget::volThreshFLabel(doc, false), QString::fromUtf8(c.label));
        EXPECT_EQ(RecogSensitivityWidget::volThreshFLabel(doc, true), QString::fromUtf8(c.singingLabel));
        RecogParams params;
        params.volThreshF = 2.0;
        params.volThreshFSinging = 3.0;
        EXPECT_EQ(&RecogSensitivityWidget::volThreshFRef(doc, true, params),
                  c.singing ? &params.volThreshFSinging : &params.volThreshF);
        EXPECT_EQ(&RecogSensitivityWidget::volThreshFRef(doc, false, params), &params.volThreshF);

        auto* label = panel->findChild<QLabel*>(QStringLiteral("lbVolThreshF"));
        auto* button = panel->findChild<QToolButton*>(QStringLiteral("buVolThreshF"));
        ASSERT_TRUE(label && button);
        EXPECT_TRUE(label->text().contains(QString::fromUtf8(c.label))) << label->text().toStdString();
        EXPECT_EQ(button->isVisibleTo(panel), c.menu);
    }
}
