/*
 * Exercises GuiDataSync, which ties widgets to plain variables through pointers. Each add call
 * first shows the variable in its widget; a change made in the widget is then written back to the
 * variable, announced by si_guiChanged and si_updateGui, and shown in other widgets bound to the
 * same variable. The opposite direction needs an explicit updateGui(), because a plain variable
 * cannot announce its own change. The variables are locals of the tests and are read again on
 * later updates, so each has to live as long as its widget is bound.
 */
#include "binder/GuiDataSync.h"
#include "spinbox/QDoubleSpinBoxX.h"
#include "spinbox/QSpinBoxX.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using VezEdaviv::GuiDataSync;

// The checked id is (value AND mask) + offset, and a click writes only the masked bits back.
// Binding 5 with offset 10 and mask 3 gives (5 AND 3) + 10 = 11.
TEST(toolkit_forms_Binder, ButtonGroupWithOffsetAndMask)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    QButtonGroup group;
    for (int id = 10; id <= 13; ++id) {
        auto* button = new QRadioButton(QString::number(id));
        layout->addWidget(button);
        group.addButton(button, id);
    }
    QButtonGroup boolGroup;
    auto* off = new QRadioButton(QStringLiteral("aus"));
    auto* on = new QRadioButton(QStringLiteral("an"));
    layout->addWidget(off);
    layout->addWidget(on);
    boolGroup.addButton(off, 0);
    boolGroup.addButton(on, 1);
    host.show();
    int value = 5;
    GuiDataSync sync;
    sync.addButtonGroup(&group, &value, 10, 3);
    EXPECT_EQ(group.checkedId(), 11);

    QSignalSpy changed(&sync, &GuiDataSync::si_guiChanged);
    QSignalSpy updated(&sync, &GuiDataSync::si_updateGui);
    // The point near the left edge lands on the indicator. The layout may stretch the radio button
    // far beyond its text, and a click in that empty part would not count.
    QTest::mouseClick(group.button(12), Qt::LeftButton, Qt::NoModifier, QPoint(8, group.button(12)->height() / 2));
    EXPECT_EQ(value, 6); // 5 with its two low bits replaced by 2
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QObject*>(), &group);
    EXPECT_EQ(updated.count(), 1);

    // A click on the checked button changes nothing and says nothing.
    QTest::mouseClick(group.button(12), Qt::LeftButton, Qt::NoModifier, QPoint(8, group.button(12)->height() / 2));
    EXPECT_EQ(value, 6);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(updated.count(), 1);

    // A value whose id has no button leaves the group alone; id -1 unchecks all.
    value = 0x23; // id 13
    sync.updateGui();
    EXPECT_EQ(group.checkedId(), 13);
    value = 0x40; // id 10
    sync.updateGui();
    EXPECT_EQ(group.checkedId(), 10);
    int minusOne = -11; // (-11 AND -1) + 10 = -1: no button checked
    GuiDataSync other;
    other.addButtonGroup(&group, &minusOne, 10, 0);
    EXPECT_EQ(group.checkedId(), -1);
    // An exclusive Qt group does not let its checked button be unchecked, so showing id -1 takes a
    // detour; the group has to be exclusive again afterwards.
    EXPECT_TRUE(group.exclusive());

    bool flag = true;
    sync.addButtonGroupBool(&boolGroup, &flag);
    EXPECT_EQ(boolGroup.checkedId(), 1);
    QTest::mouseClick(off, Qt::LeftButton, Qt::NoModifier, QPoint(8, off->height() / 2));
    EXPECT_FALSE(flag);
}

TEST(toolkit_forms_Binder, ComboBoxByDataByTextAndAsSwitch)
{
    QComboBox box;
    box.addItem(QStringLiteral("null"), 0);
    box.addItem(QStringLiteral("sieben"), 7);
    box.addItem(QStringLiteral("neun"), 9);
    box.addItem(QStringLiteral("ohne Daten"));

    struct Case {
        int value;
        int index;
    };
    // The value is looked up in the items' data and serves as an index when no data matches: 7 and
    // 9 are found as data at 1 and 2, 1 is nobody's data and selects index 1, -1 clears the
    // selection.
    for (const Case& c : {Case{7, 1}, Case{1, 1}, Case{-1, -1}, Case{9, 2}}) {
        SCOPED_TRACE(c.value);
        int value = c.value;
        GuiDataSync sync;
        sync.addComboBox(&box, &value);
        EXPECT_EQ(box.currentIndex(), c.index);
    }
    int value = 7;
    GuiDataSync sync;
    sync.addComboBox(&box, &value);
    box.setCurrentIndex(3); // the item without data stores its index
    EXPECT_EQ(value, 3);
    // This item carries data, so its 9 is stored and not the index 2.
    box.setCurrentIndex(2);
    EXPECT_EQ(value, 9);

    bool yes = true;
    QComboBox yesNo;
    yesNo.addItems({QStringLiteral("nein"), QStringLiteral("ja")});
    sync.addComboBoxBool(&yesNo, &yes);
    EXPECT_EQ(yesNo.currentIndex(), 1);
    yesNo.setCurrentIndex(0);
    EXPECT_FALSE(yes);

    for (bool editable : {false, true}) {
        SCOPED_TRACE(editable);
        // The string is declared before the box so that it outlives the widget bound to it; sync
        // lives on into the next round.
        QString text;
        QComboBox names;
        names.setEditable(editable);
        names.addItems({QStringLiteral("Klavier"), QStringLiteral("Gitarre")});
        // Filling an empty combo box selects its first item, so the cleared selection expected
        // below is the work of the binding: the bound text matches neither name.
        sync.addComboBoxText(&names, &text);
        if (editable) {
            EXPECT_EQ(names.currentText(), QString());
        } else {
            EXPECT_EQ(names.currentIndex(), -1);
        }
        names.setCurrentIndex(1);
        EXPECT_EQ(text, QStringLiteral("Gitarre"));
    }
}

TEST(toolkit_forms_Binder, CheckAndGroupBoxesInvertedAndByMask)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* box = new QCheckBox(QStringLiteral("aus"));
    layout->addWidget(box);
    host.show();
    bool value = true;
    GuiDataSync sync;
    // The type of the pointer decides what the third argument means: with a bool it inverts, with
    // an int it is a bit mask, and a mask of 0 takes the whole number.
    sync.addCheckBox(box, &value, true);
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
    EXPECT_EQ(box->checkState(), Qt::Checked);
    EXPECT_FALSE(value);

    // An int: -1 and 2 show partially checked, 0 and 1 return to two states.
    int number = -1;
    QCheckBox triple;
    sync.addCheckBox(&triple, &number, 0);
    EXPECT_TRUE(triple.isTristate());
    EXPECT_EQ(triple.checkState(), Qt::PartiallyChecked);
    number = 1;
    sync.updateGui();
    EXPECT_FALSE(triple.isTristate());
    EXPECT_EQ(triple.checkState(), Qt::Checked);

    int bits = 0x10;
    QCheckBox bitBox;
    sync.addCheckBox(&bitBox, &bits, 0x04);
    EXPECT_FALSE(bitBox.isChecked());
    // Only the masked bit changes: 0x10 OR 0x04 = 0x14.
    bitBox.setChecked(true);
    EXPECT_EQ(bits, 0x14);

    QGroupBox group;
    group.setCheckable(true);
    bool groupValue = false;
    sync.addGroupBox(&group, &groupValue, true);
    EXPECT_TRUE(group.isChecked());
    group.setChecked(false);
    EXPECT_TRUE(groupValue);
    int groupBits = 0x03;
    QGroupBox bitGroup;
    bitGroup.setCheckable(true);
    sync.addGroupBox(&bitGroup, &groupBits, 0x02);
    EXPECT_TRUE(bitGroup.isChecked());
    // Unchecking clears the masked bit alone: 0x03 without 0x02 leaves 0x01.
    bitGroup.setChecked(false);
    EXPECT_EQ(groupBits, 0x01);
}

TEST(toolkit_forms_Binder, TypingIntoALineEditKeepsTheCursor)
{
    QLineEdit edit;
    edit.show();
    QString text = QStringLiteral("Klavier");
    GuiDataSync sync;
    sync.addLineEdit(&edit, &text);
    EXPECT_EQ(edit.text(), QStringLiteral("Klavier"));
    QSignalSpy changed(&sync, &GuiDataSync::si_guiChanged);
    QSignalSpy updated(&sync, &GuiDataSync::si_updateGui);
    edit.setFocus();
    edit.setCursorPosition(3);
    // Setting the text again after each key would move the cursor to the end: the y would then
    // follow the whole word and give "Klaxviery". Position 3 + 2 = 5 shows that the edit being
    // typed into is left alone.
    QTest::keyClicks(&edit, QStringLiteral("xy"));
    EXPECT_EQ(text, QStringLiteral("Klaxyvier"));
    EXPECT_EQ(edit.cursorPosition(), 5);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(updated.count(), 2);

    QString notes = QStringLiteral("eins\nzwei");
    QPlainTextEdit plain;
    sync.addPlainTextEdit(&plain, &notes);
    EXPECT_EQ(plain.toPlainText(), notes);
    QTextCursor cursor = plain.textCursor();
    cursor.setPosition(4);
    // textCursor() returns a copy, so the moved cursor takes effect only once it is set.
    plain.setTextCursor(cursor);
    QTest::keyClicks(&plain, QStringLiteral("!"));
    EXPECT_EQ(notes, QStringLiteral("eins!\nzwei"));
    EXPECT_EQ(plain.textCursor().position(), 5);

    QString list = QStringLiteral("b");
    QListWidget listBox;
    listBox.addItems({QStringLiteral("a"), QStringLiteral("b")});
    // The list is bound by the text of its current item, not by its row.
    sync.addListBox(&listBox, &list);
    EXPECT_EQ(listBox.currentItem()->text(), QStringLiteral("b"));
    listBox.setCurrentRow(0);
    EXPECT_EQ(list, QStringLiteral("a"));
}

TEST(toolkit_forms_Binder, RebindingCodeChangesSharedValuesAndDeletedWidgets)
{
    int first = 3;
    int second = 8;
    QSpinBox spin;
    spin.setRange(0, 127);
    GuiDataSync sync;
    sync.addSpinBox(&spin, &first);
    EXPECT_EQ(spin.value(), 3);
    sync.addSpinBox(&spin, &second); // replaces the value location
    EXPECT_EQ(spin.value(), 8);
    spin.setValue(9);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 9);

    // A code change shows only at updateGui.
    second = 20;
    EXPECT_EQ(spin.value(), 9);
    QSignalSpy changed(&sync, &GuiDataSync::si_guiChanged);
    sync.updateGui();
    EXPECT_EQ(spin.value(), 20);
    EXPECT_TRUE(changed.isEmpty()); // written with blocked signals

    // A slider and a spin box on one int show each other's changes.
    QSlider slider;
    slider.setRange(0, 127);
    sync.addSlider(&slider, &second);
    EXPECT_EQ(slider.value(), 20);
    slider.setValue(64);
    EXPECT_EQ(spin.value(), 64);
    spin.setValue(100);
    EXPECT_EQ(slider.value(), 100);

    // A deleted widget is skipped.
    auto* gone = new QSpinBox;
    int goneValue = 1;
    sync.addSpinBox(gone, &goneValue);
    // The binding is still registered when its widget dies. Both the explicit update and the one
    // set off by the other spin box's change have to get past it.
    delete gone;
    goneValue = 2;
    sync.updateGui();
    spin.setValue(50);
    EXPECT_EQ(slider.value(), 50);

    short little = 7;
    QSpinBox shortBox;
    // A short has a method of its own: storing through an int pointer would write beyond the
    // variable.
    sync.addSpinBoxShort(&shortBox, &little);
    shortBox.setValue(12);
    EXPECT_EQ(little, 12);
}

TEST(toolkit_forms_Binder, ScaledAndSpecialSpinBoxes)
{
    double width = 21000; // 1/100 mm
    VezEdaviv::QDoubleSpinBoxX mm(nullptr, 0.01);
    // The fixed locale keeps the decimal point in the expected text the same on every machine.
    mm.setLocale(QLocale::c());
    // Qt's default maximum of 99.99 would clamp the value, so the range comes before the binding.
    mm.setRange(0, 100000);
    int velocity = 1000;
    VezEdaviv::QSpinBoxX spin;
    spin.setRange(-1, 127);
    spin.setSpecialMode(true);
    // 1000 lies outside -1 to 127 and is shown as the minimum, -1. Going back, 60 is stored as it
    // is and -1 becomes 1000 again.
    spin.setSpecialValue(1000);
    GuiDataSync sync;
    sync.addDoubleSpinBoxX(&mm, &width);
    sync.addSpinBoxX(&spin, &velocity);
    EXPECT_EQ(mm.text(), QStringLiteral("210.00"));
    EXPECT_EQ(spin.value(), -1);
    // A step counts in the displayed unit: 210 becomes 211, which is 211 / 0.01 = 21100 in the
    // variable.
    mm.stepBy(1);
    EXPECT_DOUBLE_EQ(width, 21100);
    spin.setValue(60);
    EXPECT_EQ(velocity, 60);
    spin.setValue(-1);
    EXPECT_EQ(velocity, 1000);
}
