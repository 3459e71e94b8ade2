/*
 * Drives the partition widget through its sliders and buttons and reads the resulting positions
 * and bounds back from its partition. Slider values are hundredths, so 80 becomes the bound 0.8.
 * The steps build on each other: the second click on Iterate finds nothing left to move and
 * reports that in a modal box, which the catcher must be armed for beforehand.
 */
#include "research/AreaPartitionTestWidget.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Closes the next modal message box and keeps its title and text.
struct AreaPartitionTestWidgetTest_BoxCatcher {
    QString title;
    QString text;
    int seen = 0;
    void arm()
    {
        // Checks every 20 ms and arms itself again until a box is there. The click that opens the
        // box returns only after the box is closed, so this runs inside the box's own event loop.
        QTimer::singleShot(20, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                arm();
                return;
            }
            title = box->windowTitle();
            text = box->text();
            ++seen;
            box->accept();
        });
    }
};

} // namespace

TEST(AreaPartitionTestWidget, SlidersSetBoundsButtonsIterateAndFinish)
{
    AreaPartitionTestWidget w(2);
    w.resize(300, 200);
    w.show();
    EXPECT_EQ(w.partition().count, 2);
    EXPECT_EQ(w.partition().pos, (std::vector<double>{1.0 / 3, 2.0 / 3}));

    // Second point bounded to [0.8, 1]: the slider re-initialises the partition.
    w.lowerSlider(1)->setValue(80);
    EXPECT_DOUBLE_EQ(w.partition().lower[1], 0.8);
    EXPECT_DOUBLE_EQ(w.partition().upper[1], 1.0);

    auto* iterate = w.findChild<QPushButton*>("buIterate");
    auto* finish = w.findChild<QPushButton*>("buFinish");
    ASSERT_TRUE(iterate && finish);
    AreaPartitionTestWidgetTest_BoxCatcher catcher;
    iterate->click();
    EXPECT_EQ(catcher.seen, 0);
    EXPECT_DOUBLE_EQ(w.partition().pos[1], 0.8);
    // Halfway between 0 and the second point at 0.8.
    EXPECT_DOUBLE_EQ(w.partition().pos[0], 0.4);

    catcher.arm();
    iterate->click();
    EXPECT_EQ(catcher.seen, 1);
    EXPECT_EQ(catcher.title, "Iterate");
    EXPECT_EQ(catcher.text, "Fertig!");

    // Finish clamps into new bounds.
    w.upperSlider(0)->setValue(20);
    finish->click();
    EXPECT_DOUBLE_EQ(w.partition().pos[0], 0.2);
    w.repaint();
}
