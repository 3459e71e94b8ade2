/*
 * Checks spin boxes that separate the stored value from what the user sees. With a factor, the box
 * keeps the stored number and shows it multiplied, so typing and stepping have to be converted
 * back. In special mode one extra value, read and written through value3, stands beside the normal
 * range and is kept in the box as its minimum. The tests compare value, value3, text and the
 * si_value3Changed signal after each kind of input.
 */
#include "spinbox/QDoubleSpinBoxX.h"
#include "spinbox/QSpinBoxX.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A millimetre box over a record in 1/100 mm, as the export dialog has them.
struct MillimetreBox {
    // The factor 0.01 turns a stored 1500 into a shown 15.00.
    VezEdaviv::QDoubleSpinBoxX box{nullptr, 0.01};
    MillimetreBox()
    {
        // Fixes the decimal point, so that the texts compared do not depend on the machine's
        // language.
        box.setLocale(QLocale::c());
        box.setDecimals(2);
        // Must come before setValue: the default maximum of 99.99 would cut 1500 down.
        box.setRange(0, 100000);
        box.setSuffix(QStringLiteral(" mm"));
        box.setValue(1500);
        box.show();
    }
};

} // namespace

TEST(toolkit_forms_SpinBoxes, FactorShowsTypesAndStepsInTheShownUnit)
{
    MillimetreBox m;
    VezEdaviv::QDoubleSpinBoxX& box = m.box;
    EXPECT_EQ(box.text(), QStringLiteral("15.00 mm"));
    // One shown unit per step: 1 / 0.01 = 100 in stored units.
    EXPECT_DOUBLE_EQ(box.singleStep(), 100.0);

    QSignalSpy value3(&box, &VezEdaviv::QDoubleSpinBoxX::si_value3Changed);
    box.setFocus();
    box.selectAll();
    // Replaces the selected number: 12.5 shown is 12.5 / 0.01 = 1250 stored. The signal may come
    // several times while typing, so only its last value is checked below.
    QTest::keyClicks(&box, QStringLiteral("12.5"));
    QTest::keyClick(&box, Qt::Key_Enter);
    EXPECT_DOUBLE_EQ(box.value(), 1250.0);
    ASSERT_FALSE(value3.isEmpty());
    EXPECT_DOUBLE_EQ(value3.last().at(0).toDouble(), 1250.0); // the stored value, not the shown one

    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(box.value(), 1350.0);
    QTest::keyClick(&box, Qt::Key_Down);
    QTest::keyClick(&box, Qt::Key_Down);
    // 1350 less two steps of 100 is 1150, shown as 11.50.
    EXPECT_DOUBLE_EQ(box.value(), 1150.0);
    EXPECT_EQ(box.text(), QStringLiteral("11.50 mm"));

    // A number beyond the shown range is not taken.
    QString tooLarge = QStringLiteral("2000 mm");
    int pos = 4;
    // The upper limit of 100000 is shown as 1000 mm, so 2000 mm lies outside.
    EXPECT_NE(box.validate(tooLarge, pos), QValidator::Acceptable);
}

TEST(toolkit_forms_SpinBoxes, SetFactorSameChangesNothingNewShowsAnew)
{
    MillimetreBox m;
    VezEdaviv::QDoubleSpinBoxX& box = m.box;
    QSignalSpy changed(&box, QOverload<double>::of(&QDoubleSpinBox::valueChanged));
    box.setFactor(0.01);
    EXPECT_EQ(box.text(), QStringLiteral("15.00 mm"));
    // The text follows the new factor, 1500 * 0.1 = 150.00, and the step becomes 1 / 0.1 = 10. The
    // stored value stays, hence no valueChanged.
    box.setFactor(0.1);
    EXPECT_EQ(box.text(), QStringLiteral("150.00 mm"));
    EXPECT_DOUBLE_EQ(box.value(), 1500.0);
    EXPECT_DOUBLE_EQ(box.singleStep(), 10.0);
    EXPECT_EQ(box.suffix(), QStringLiteral(" mm"));
    EXPECT_TRUE(changed.isEmpty());
}

TEST(toolkit_forms_SpinBoxes, DoubleSpecialValueMode)
{
    VezEdaviv::QDoubleSpinBoxX box;
    box.setLocale(QLocale::c());
    box.setDecimals(2);
    box.setRange(0, 100);
    box.setSpecialMode(true);
    box.setJumpValue(5);
    box.show();
    const double special = box.specialValue();
    // For double, min() is the smallest positive normal number, not the most negative one. It is
    // passed through unchanged, so exact comparison is right.
    EXPECT_EQ(special, std::numeric_limits<double>::min());

    // 0.5 lies inside the range and yet counts as the special value: the text is empty and value3
    // gives the special value.
    box.setValue(0.5);
    EXPECT_EQ(box.text(), QString());
    EXPECT_EQ(box.value3(), special);
    EXPECT_EQ(box.stepEnabled(), QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled);

    // One step either way from the special value lands on the jump value.
    for (int steps : {1, -1}) {
        box.setValue3(special);
        EXPECT_DOUBLE_EQ(box.value(), 0.0);
        box.stepBy(steps);
        EXPECT_DOUBLE_EQ(box.value(), 5.0);
    }

    // Stepping down from 1 is disabled without wrapping; with it, 100.
    box.setValue(1);
    EXPECT_FALSE(box.stepEnabled() & QAbstractSpinBox::StepDownEnabled);
    box.stepBy(-1);
    EXPECT_DOUBLE_EQ(box.value(), 1.0);
    box.setWrapping(true);
    // Set up after wrapping is switched on, so that exactly the one wrapping step is counted.
    QSignalSpy value3(&box, &VezEdaviv::QDoubleSpinBoxX::si_value3Changed);
    box.stepBy(-1);
    EXPECT_DOUBLE_EQ(box.value(), 100.0);
    ASSERT_EQ(value3.count(), 1);
    EXPECT_DOUBLE_EQ(value3.last().at(0).toDouble(), 100.0);

    // Clearing the text gives the special value.
    box.setFocus();
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClick(&box, Qt::Key_Enter);
    EXPECT_EQ(box.value3(), special);
    EXPECT_EQ(value3.last().at(0).toDouble(), special);
}

TEST(toolkit_forms_SpinBoxes, IntSpecialValueMode)
{
    VezEdaviv::QSpinBoxX box;
    box.setRange(-1, 127);
    box.setSpecialMode(true);
    // 1000 lies outside the range of -1 to 127, so it cannot be confused with a normal value. The
    // box stores it as its minimum, -1, while value3 and the signal give 1000.
    box.setSpecialValue(1000);
    box.setValue(10);
    QSignalSpy value3(&box, &VezEdaviv::QSpinBoxX::si_value3Changed);
    box.setValue3(1000);
    EXPECT_EQ(box.value(), -1);
    EXPECT_EQ(box.value3(), 1000);
    ASSERT_EQ(value3.count(), 1);
    EXPECT_EQ(value3.last().at(0).toInt(), 1000);
    box.setValue3(5);
    EXPECT_EQ(box.value3(), 5);
    EXPECT_EQ(value3.last().at(0).toInt(), 5);

    box.setSpecialMode(false);
    box.setValue3(1000);
    EXPECT_EQ(box.value(), 127); // stored as it is (clamped by the range)
    box.setValue(-1);
    // With the mode off, -1 is an ordinary number again and is not translated to 1000.
    EXPECT_EQ(box.value3(), -1);
}
