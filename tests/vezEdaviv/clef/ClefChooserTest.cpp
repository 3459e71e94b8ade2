/*
 * Exercises a clef chooser together with its quick-choice tool bar, its "more" panel and its
 * painted icons. A clef is one byte: the low three bits hold the form, 0x38 the line and 0xC0 the
 * octave, and choice indexes map straight to these fields. ChooserWindow assembles the parts as a
 * dialog would, and clicks go either to a tool bar button or, through chooseInPart, to a choice in
 * an opened panel. The tests then compare the clef, the checked buttons, the name label, the staff
 * view and the two si_clefChanged signals, which differ in when they fire and in what they carry.
 */
#include "buttons/myToolButton.h"
#include "clef/widgetClefEdit.h"
#include "clef/widgetnotelines.h"
#include "notes/NoteLib.h"
#include "popup/PanelMenu.h"
#include "popup/TabbedMenu.h"

#include "TestSupport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace VezEdaviv;

namespace clefchoosertest {

// The widgets are children of the window and go with it, so the raw pointers must not be used
// after this struct is gone.
struct ChooserWindow
{
    ChooserWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        // Built once without a chooser and without a place for the groups, then thrown away, to
        // show that both pointers may be null.
        bar = widgetClefEdit::makeClefToolbar(&window, nullptr, nullptr);
        delete bar;
        chooser = new widgetClefEdit(&window, 2);
        // Fills in both button groups: the first holds the buttons on the bar, the second those of
        // the more panel.
        bar = widgetClefEdit::makeClefToolbar(&window, chooser, &groups);
        layout->addWidget(widgetClefEdit::makeClefHeaderBox(&window));
        layout->addWidget(bar);
        layout->addWidget(chooser);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    // Finds a button by the clef code in its "data" property. Only the bar's own group is
    // searched, so a code from the more panel, such as 96, gives null.
    myToolButton* toolbarButton(int code) const
    {
        for (QAbstractButton* b : groups.first->buttons())
            if (b->property("data").toInt() == code)
                return qobject_cast<myToolButton*>(b);
        return nullptr;
    }
    QWidget window;
    widgetClefEdit* chooser = nullptr;
    QToolBar* bar = nullptr;
    QPair<QButtonGroup*, QButtonGroup*> groups{nullptr, nullptr};
};

// Sends the events directly to the button, so its panel need not be open; the no-clef test makes
// use of that.
void clickButton(QAbstractButton* b)
{
    const QPoint c(4, 4);
    QMouseEvent press(QEvent::MouseButtonPress, c, b->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, c, b->mapToGlobal(c), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(b, &press);
    QApplication::sendEvent(b, &release);
}

// Opens a part's panel as the user sees it and clicks a choice in it.
void chooseInPart(widgetClefEdit* chooser, int part, int index)
{
    // popup() has to return while the panel is still open, otherwise the click below would come
    // too late. After the click the function waits for the panel to close, so the next step starts
    // with no popup in the way.
    TabbedMenu* menu = chooser->partMenu(part)->menu();
    menu->popup(chooser->partButton(part)->mapToGlobal(QPoint(0, chooser->partButton(part)->height())));
    (void)QTest::qWaitForWindowExposed(menu);
    clickButton(chooser->choiceButton(part, index));
    (void)testsupport::waitUntil([&] { return !menu->isVisible(); }, 20000);
}

} // namespace clefchoosertest

using namespace clefchoosertest;

TEST(ClefChooser, SetClefChecksItsPartsNamesItAndEmitsBothSignals)
{
    ChooserWindow w;
    QSignalSpy one(w.chooser, qOverload<int>(&widgetClefEdit::si_clefChanged));
    QSignalSpy two(w.chooser, qOverload<int, int>(&widgetClefEdit::si_clefChanged));
    w.chooser->setClef(152, false);
    EXPECT_TRUE(w.chooser->choiceButton(0, 0)->isChecked()); // G
    EXPECT_TRUE(w.chooser->choiceButton(1, 3)->isChecked()); // second line from the bottom
    EXPECT_TRUE(w.chooser->choiceButton(2, 2)->isChecked()); // octave down
    EXPECT_EQ(w.chooser->nameLabel()->text(), NoteLib::clefName(152));
    EXPECT_FALSE(w.chooser->nameLabel()->text().isEmpty());
    EXPECT_EQ(w.chooser->staffView()->clef(), 152);
    EXPECT_EQ(w.chooser->clef(), 152);
    ASSERT_EQ(one.count(), 1);
    EXPECT_EQ(one.at(0).at(0).toInt(), 152);
    ASSERT_EQ(two.count(), 1);
    EXPECT_EQ(two.at(0).at(0).toInt(), 152);
    EXPECT_EQ(two.at(0).at(1).toInt(), 0);
    // The buttons' ids in the group are the clef codes themselves.
    EXPECT_EQ(w.groups.first->checkedId(), 152);
    EXPECT_TRUE(w.chooser->partButton(1)->isEnabled());
    // Equal cache keys mean that the part button shows the very icon of the checked choice, not
    // one painted again.
    EXPECT_EQ(w.chooser->partButton(0)->icon().cacheKey(), w.chooser->choiceButton(0, 0)->icon().cacheKey());

    // the invisible box's state travels in the second signal
    w.chooser->invisibleBox()->setTristate(true);
    // The three states travel as 0 for unchecked, 1 for checked and -1 for partially checked. A
    // change of the box emits the signal again with the clef unchanged.
    w.chooser->invisibleBox()->setCheckState(Qt::PartiallyChecked);
    EXPECT_EQ(two.last().at(1).toInt(), -1);
    w.chooser->invisibleBox()->setCheckState(Qt::Checked);
    EXPECT_EQ(two.last().at(1).toInt(), 1);
    EXPECT_EQ(two.last().at(0).toInt(), 152);
}

TEST(ClefChooser, VariousChecksNoFormAndDisablesLineAndOctave)
{
    ChooserWindow w;
    // Sets a real clef first, so that there are checked buttons for 255 to clear.
    w.chooser->setClef(88, false);
    w.chooser->setClef(255, false);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(w.chooser->choiceButton(0, i)->isChecked()) << i;
    EXPECT_FALSE(w.chooser->partButton(1)->isEnabled());
    EXPECT_FALSE(w.chooser->partButton(2)->isEnabled());
    EXPECT_EQ(w.groups.first->checkedButton(), nullptr);
    EXPECT_EQ(w.groups.second->checkedButton(), nullptr);
    EXPECT_EQ(w.chooser->nameLabel()->text(), NoteLib::clefName(255));
}

TEST(ClefChooser, ChoosingAFormKeepsLineAndOctave)
{
    struct Case
    {
        int from;
        int formIndex;
        int expected;
        int emitted;
    };
    // Forms 0 to 3 replace the low three bits only: 88 is 0x58, and form 1 makes it 0x59 = 89. 255
    // has no usable line or octave, so the form brings its own clef, 73 or 74. No clef is a single
    // code: from 152 the result is 92, not 152 + 4 = 156.
    const Case cases[] = {
        {88, 1, 89, 1},   // C clef on the line of the G clef
        {255, 1, 73, 1},  // from various: the form's own clef
        {255, 2, 74, 1},
        {74, 0, 72, 1},
        {88, 4, 92, 1},   // no clef
        {152, 4, 92, 1},
        {88, 0, 88, 0},   // the same form: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " form " + std::to_string(c.formIndex));
        // A new window per case, so that no checked button or signal is left over from the one
        // before.
        ChooserWindow w;
        w.chooser->setClef(quint8(c.from), false);
        // Attached after setClef, so that only the signal caused by the choice is counted.
        QSignalSpy one(w.chooser, qOverload<int>(&widgetClefEdit::si_clefChanged));
        chooseInPart(w.chooser, 0, c.formIndex);
        EXPECT_EQ(w.chooser->clef(), c.expected);
        EXPECT_EQ(one.count(), c.emitted);
        EXPECT_FALSE(w.chooser->partMenu(0)->menu()->isVisible());
    }
}

TEST(ClefChooser, LineAndOctaveChangeTheirBitsButNotTheNoClefForm)
{
    ChooserWindow w;
    w.chooser->setClef(88, false);
    chooseInPart(w.chooser, 1, 1); // second line from the top
    // 88 is 0x58. Clearing the line bits leaves 0x40, and index 1 adds 0x08, giving 0x48 = 72.
    EXPECT_EQ(w.chooser->clef(), (88 & ~0x38) | 0x08);
    chooseInPart(w.chooser, 2, 0); // octave up
    // Octave up is index 0, so both octave bits are cleared and 0x48 becomes 0x08.
    EXPECT_EQ(w.chooser->clef(), ((88 & ~0x38) | 0x08) & ~0xC0);

    w.chooser->setClef(92, false);
    QSignalSpy one(w.chooser, qOverload<int>(&widgetClefEdit::si_clefChanged));
    // Clicked without opening a panel: even a click that reaches the choices must leave the
    // no-clef code alone and send nothing.
    clickButton(w.chooser->choiceButton(1, 0));
    clickButton(w.chooser->choiceButton(2, 2));
    EXPECT_EQ(w.chooser->clef(), 92);
    EXPECT_EQ(one.count(), 0);
    chooseInPart(w.chooser, 0, 4); // the no-clef form again
    EXPECT_EQ(w.chooser->clef(), 92);
}

// The first click of a double click already sets the clef; the double click then only reports that
// it is accepted and doesn't change the clef a second time.
TEST(ClefChooser, ToolBarClickSetsAndDoubleClickAccepts)
{
    ChooserWindow w;
    EXPECT_EQ(w.bar->objectName(), QStringLiteral("ClefToolbar"));
    EXPECT_FALSE(w.bar->isFloatable());
    EXPECT_EQ(w.groups.first->buttons().size(), 7);
    EXPECT_EQ(w.groups.second->buttons().size(), 8);
    EXPECT_EQ(w.chooser->toolbarGroup(), w.groups.first);
    EXPECT_EQ(w.chooser->moreGroup(), w.groups.second);
    EXPECT_EQ(w.bar->focusProxy(), w.toolbarButton(88)); // the first button, until a clef is checked

    myToolButton* bass = w.toolbarButton(74);
    ASSERT_TRUE(bass);
    EXPECT_EQ(bass->toolTip(), NoteLib::clefName(74));
    QSignalSpy accepted(w.chooser, &widgetClefEdit::si_clefDoubleClicked);
    const QPoint c(5, 5);
    auto send = [&](QEvent::Type t, Qt::MouseButtons held) {
        QMouseEvent e(t, c, bass->mapToGlobal(c), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(bass, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(w.chooser->clef(), 74);
    EXPECT_EQ(accepted.count(), 0);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(w.chooser->clef(), 74);
    EXPECT_TRUE(bass->isChecked());
    // Focus that enters the bar goes to the checked button, no longer to the first one.
    EXPECT_EQ(bass->parentWidget()->focusProxy(), bass);

    // a clef of the more panel checks there
    w.chooser->setClef(96, false);
    // The two groups act as one choice: checking a clef in the more panel clears the check on the
    // bar.
    EXPECT_EQ(w.groups.second->checkedId(), 96);
    EXPECT_EQ(w.groups.first->checkedButton(), nullptr);
}

TEST(ClefChooser, TemporaryClefShowsWithoutTheOneArgumentSignal)
{
    ChooserWindow w;
    w.chooser->setClef(88, false);
    QSignalSpy one(w.chooser, qOverload<int>(&widgetClefEdit::si_clefChanged));
    QSignalSpy two(w.chooser, qOverload<int, int>(&widgetClefEdit::si_clefChanged));
    myToolButton* bass = w.toolbarButton(74);
    // pressed carries no argument, so the slot has to find the clef through the button that sent
    // the signal.
    QObject::connect(bass, &QAbstractButton::pressed, w.chooser, &widgetClefEdit::setTemporaryClefFromButton);
    // Only a press, without a release: a full click would set the clef for good.
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(3, 3), bass->mapToGlobal(QPoint(3, 3)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bass, &press);
    EXPECT_EQ(w.chooser->staffView()->clef(), 74);
    EXPECT_EQ(w.chooser->nameLabel()->text(), NoteLib::clefName(74));
    // The staff and the name already show 74, while clef() still returns the lasting choice.
    EXPECT_EQ(w.chooser->clef(), 88);
    EXPECT_TRUE(w.chooser->temporaryShown());
    EXPECT_EQ(one.count(), 0);
    ASSERT_EQ(two.count(), 1);
    EXPECT_EQ(two.at(0).at(0).toInt(), 74);

    // Going back announces 88 through both signals, so a listener to either one ends up with the
    // lasting clef.
    w.chooser->hideTemporaryClef();
    EXPECT_EQ(w.chooser->staffView()->clef(), 88);
    ASSERT_EQ(one.count(), 1);
    EXPECT_EQ(one.at(0).at(0).toInt(), 88);
    EXPECT_EQ(two.count(), 2);
    w.chooser->hideTemporaryClef(); // nothing shown temporarily: nothing
    EXPECT_EQ(two.count(), 2);
}

// Layout 0 has no group boxes, 1 has one with a frame and 2 has two flat ones. The title
// comparison also fixes the order in which the boxes are created.
TEST(ClefChooser, LayoutsAndTheirGroupBoxes)
{
    struct Case
    {
        int layout;
        QStringList titles;
        bool flat;
    };
    const Case cases[] = {{0, {}, false},
                          {1, {QStringLiteral("Details")}, false},
                          {2, {QStringLiteral("Vorschau"), QStringLiteral("Details")}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        widgetClefEdit chooser(nullptr, c.layout);
        QStringList titles;
        for (QGroupBox* g : chooser.findChildren<QGroupBox*>()) {
            titles << g->title();
            EXPECT_EQ(g->isFlat(), c.flat);
        }
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(chooser.focusProxy(), chooser.partButton(0));
        EXPECT_TRUE(chooser.nameLabel()->text().isEmpty());
        // The chooser itself is never shown here, so isVisible() would be false in any case.
        // isVisibleTo() asks whether the box would appear along with its parent.
        EXPECT_FALSE(chooser.invisibleBox()->isVisibleTo(&chooser));
        for (int part = 0; part < 3; ++part)
            EXPECT_EQ(chooser.partButton(part)->toolTip(), NoteLib::m_clefPartNames.at(part));
        EXPECT_EQ(chooser.choiceButton(2, 1)->toolTip(), NoteLib::m_clefOctaveHints.at(1));
    }
    QWidget parent;
    QGroupBox* header = widgetClefEdit::makeClefHeaderBox(&parent);
    EXPECT_EQ(header->title(), QStringLiteral("Schnellwahl"));
    EXPECT_TRUE(header->isFlat());
}

TEST(ClefChooser, ClefIconsAtDevicePixelRatiosOneAndTwo)
{
    const int m = QApplication::style()->pixelMetric(QStyle::PM_ButtonIconSize);
    // With a button icon size of 16, for example, d is 24: large icons are then 24 x 48 and small
    // ones 16 x 24.
    const int d = int(1.5 * m);
    struct Case
    {
        quint8 code;
        bool large;
        bool staff;
        QSize logical;
        bool named;
    };
    const Case cases[] = {{88, true, true, QSize(d, 2 * d), true},
                          {254, true, false, QSize(d, 2 * d), false},
                          {80, false, false, QSize(m, d), false},
                          {87, false, true, QSize(m, d), false},
                          {150, false, false, QSize(m, d), false}};
    for (const Case& c : cases) {
        for (qreal ratio : {1.0, 2.0}) {
            SCOPED_TRACE(std::to_string(c.code) + " at " + std::to_string(ratio));
            const ClefIcon icon = widgetClefEdit::paintClefIcon(c.code, c.large, c.staff, ratio);
            EXPECT_EQ(icon.size, c.logical);
            // The pixmap grows with the ratio while the logical size stays: 24 x 48 at ratio 2 is
            // 48 x 96 pixels.
            EXPECT_EQ(icon.pixmap.size(), c.logical * ratio);
            EXPECT_EQ(icon.pixmap.devicePixelRatio(), ratio);
            // A tool tip is expected only for the named clef and for 254, whose text is checked
            // below.
            EXPECT_EQ(icon.toolTip.isEmpty(), !c.named && c.code != 254);
        }
    }
    EXPECT_EQ(widgetClefEdit::paintClefIcon(254, true, false, 1).toolTip, QStringLiteral("Mehr..."));
    // the staff lines are drawn (not one colour)
    const QImage staff = widgetClefEdit::paintClefIcon(83, true, true, 2).pixmap.toImage();
    QSet<QRgb> colours;
    // Walks down the middle column, which crosses the horizontal staff lines; an empty pixmap
    // would give a single colour.
    for (int y = 0; y < staff.height(); ++y)
        colours.insert(staff.pixel(staff.width() / 2, y));
    EXPECT_GT(colours.size(), 1);

    // Made without a parent, so the test has to delete it itself.
    myToolButton* b = widgetClefEdit::makeClefButton(74, true, true, nullptr);
    EXPECT_EQ(b->property("data").toInt(), 74);
    EXPECT_EQ(b->iconSize(), QSize(d, 2 * d));
    EXPECT_EQ(b->focusPolicy(), Qt::StrongFocus);
    delete b;
}

// The chooser with its tool bar and an open colour-button popup are drawn
// for real (under Xvfb as offscreen); see ColorButtonTest for the popup.
TEST(ClefChooser, WindowIsDrawn)
{
    ChooserWindow w;
    w.chooser->setClef(74, false);
    // Gives pending layout and paint events time to run before the grab.
    QTest::qWait(20);
    const QImage image = w.window.grab().toImage();
    // Every second pixel in both directions is enough, as the check only rules out a blank or
    // nearly blank window.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 3);
}
