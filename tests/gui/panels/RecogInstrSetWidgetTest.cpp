/*
 * Checks a widget that edits a bit mask through three check boxes, whose captions and visibility
 * depend on a pool number. The boxes run from the highest bit to the lowest: the first stands for
 * 4 and the last for 1. Setting a mask and ticking a box both report through the same signal, but
 * only when something changes.
 */
#include "panels/RecogInstrSetWidget.h"

#include <QCheckBox>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QList<QCheckBox*> RecogInstrSetWidgetTest_boxes(RecogInstrSetWidget& w)
{
    return w.findChildren<QCheckBox*>();
}

} // namespace

TEST(RecogInstrSetWidget, ShowsPoolInDisplayOrderAndEditsMask)
{
    RecogInstrSetWidget w;
    QSignalSpy spy(&w, &RecogInstrSetWidget::si_changed);
    w.setInstrMask(1, 4);
    EXPECT_EQ(spy.count(), 1);
    const QList<QCheckBox*> boxes = RecogInstrSetWidgetTest_boxes(w);
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0]->text(), "Gesang");
    EXPECT_TRUE(boxes[0]->isChecked());
    EXPECT_EQ(boxes[1]->text(), "Instr. Melodie");
    EXPECT_FALSE(boxes[1]->isChecked());
    EXPECT_EQ(boxes[2]->text(), "Begleitung");
    EXPECT_FALSE(boxes[2]->isChecked());

    // Adds bit 1 to the mask 4, giving 5, and reports once more.
    boxes[2]->setChecked(true);
    EXPECT_EQ(w.instrMask(), 5);
    EXPECT_EQ(spy.count(), 2);

    // The same pool and mask again: nothing happens.
    w.setInstrMask(1, 5);
    EXPECT_EQ(spy.count(), 2);
}

TEST(RecogInstrSetWidget, HidesBoxesBeyondThePool)
{
    RecogInstrSetWidget w;
    // Pool 7 shows no box, while pool 0 below shows all three and gives the last one another
    // caption.
    w.setInstrMask(7, 1);
    for (QCheckBox* box : RecogInstrSetWidgetTest_boxes(w))
        EXPECT_FALSE(box->isVisibleTo(&w));
    w.setInstrMask(0, 1);
    const QList<QCheckBox*> boxes = RecogInstrSetWidgetTest_boxes(w);
    for (QCheckBox* box : boxes)
        EXPECT_TRUE(box->isVisibleTo(&w));
    EXPECT_EQ(boxes[2]->text(), QString::fromUtf8("Klavier u.ä."));
    EXPECT_TRUE(boxes[2]->isChecked());
}
