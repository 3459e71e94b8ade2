/*
 * Checks the helper functions for widgets, settings colours and time, mostly by calling one and
 * reading the result back from a real Qt object. The time tests replace the clock source, which is
 * global, and put the real one back by passing null. The fatal error test runs in a child process,
 * because the call shows a message box and then ends the program.
 */
#include "utility/GuiToolFunctions.h"
#include "utility/TimeFunctions.h"
#include "utility/ToolsErr.h"

#include "TestSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>

TEST(GuiToolFunctions, CheckBoxValuesTristateAndInversion)
{
    QCheckBox box;
    // -1 stands for partially checked and switches the box to three states; 1 with the same flag
    // takes it back to two.
    VezEdaviv::setCheckBoxValue(&box, -1, true);
    EXPECT_TRUE(box.isTristate());
    EXPECT_EQ(VezEdaviv::checkBoxValue(&box), -1);
    VezEdaviv::setCheckBoxValue(&box, 1, true);
    EXPECT_FALSE(box.isTristate());
    EXPECT_EQ(VezEdaviv::checkBoxValue(&box), 1);
    VezEdaviv::setCheckBoxValue(&box, 0, false);
    EXPECT_EQ(VezEdaviv::checkBoxValue(&box), 0);
    // 2 or more: partially checked, the tristate setting untouched.
    box.setTristate(true);
    // The value 2 reads back as -1, so writing and reading are not exact opposites here.
    VezEdaviv::setCheckBoxValue(&box, 2, false);
    EXPECT_EQ(VezEdaviv::checkBoxValue(&box), -1);
    EXPECT_TRUE(box.isTristate());

    // Inversion swaps 0 and 1 and leaves the undecided -1 alone.
    EXPECT_EQ(VezEdaviv::invertCheckValue(0, true), 1);
    EXPECT_EQ(VezEdaviv::invertCheckValue(1, true), 0);
    EXPECT_EQ(VezEdaviv::invertCheckValue(-1, true), -1);
    EXPECT_EQ(VezEdaviv::invertCheckValue(1, false), 1);
}

TEST(GuiToolFunctions, SetCheckedButtonMinusOneClearsAnExclusiveGroup)
{
    QWidget parent;
    QButtonGroup group;
    auto* a = new QRadioButton(&parent);
    auto* b = new QRadioButton(&parent);
    // The ids differ from the positions 0 and 1, so a mix-up of id and index would show.
    group.addButton(a, 3);
    group.addButton(b, 7);
    VezEdaviv::setCheckedButton(&group, 7);
    EXPECT_TRUE(b->isChecked());
    // An exclusive QButtonGroup does not let its checked button be unchecked directly. After the
    // clearing the group must be exclusive again, which is checked below.
    VezEdaviv::setCheckedButton(&group, -1);
    EXPECT_FALSE(a->isChecked());
    EXPECT_FALSE(b->isChecked());
    EXPECT_TRUE(group.exclusive());
    VezEdaviv::setCheckedButton(&group, 42); // no such button: nothing
    EXPECT_EQ(group.checkedButton(), nullptr);
}

TEST(GuiToolFunctions, ModifierKeyNames)
{
    // Ctrl and Alt together are named as the one key AltGr, not as two modifiers.
    EXPECT_EQ(VezEdaviv::modifierKeyName(int(Qt::ControlModifier | Qt::AltModifier)), QStringLiteral("AltGr"));
    EXPECT_EQ(VezEdaviv::modifierKeyName(0), QString());
    const QString ctrl = VezEdaviv::modifierKeyName(Qt::ControlModifier);
    EXPECT_FALSE(ctrl.isEmpty());
    EXPECT_FALSE(ctrl.contains(QLatin1Char('+')));
    // The name depends on platform and language, so it is compared with the beginning of Qt's own
    // text for Ctrl+A instead of a fixed word.
    EXPECT_TRUE(QKeySequence(int(Qt::ControlModifier) | Qt::Key_A).toString(QKeySequence::NativeText).startsWith(ctrl));
    // With several modifiers only the first name is given.
    EXPECT_FALSE(VezEdaviv::modifierKeyName(int(Qt::ShiftModifier | Qt::ControlModifier)).contains(QLatin1Char('+')));
}

namespace {

// Counts how often a widget is polished and passes the call on to the real style. The override
// hides the other polish overloads of the base class, so they are brought back by the using line.
class GuiToolsCountingStyle : public QProxyStyle
{
public:
    void polish(QWidget* w) override
    {
        ++polished;
        QProxyStyle::polish(w);
    }
    using QProxyStyle::polish;
    int polished = 0;
};

} // namespace

TEST(GuiToolFunctions, StylePropertyRepolishesOnlyOnChange)
{
    auto* style = new GuiToolsCountingStyle;
    QWidget w;
    w.setStyle(style);
    // Set to 0 after setStyle, which may polish the widget itself.
    style->polished = 0;
    VezEdaviv::setStyleProperty(&w, "activeArea", true);
    EXPECT_EQ(w.property("activeArea"), QVariant(true));
    EXPECT_EQ(style->polished, 1);
    // The same value again must not polish: the count stays at 1 and rises to 2 only with the
    // change to false.
    VezEdaviv::setStyleProperty(&w, "activeArea", true);
    EXPECT_EQ(style->polished, 1);
    VezEdaviv::setStyleProperty(&w, "activeArea", false);
    EXPECT_EQ(style->polished, 2);
    // setStyle does not take ownership, so the style is deleted by hand, and only after the widget
    // has let go of it.
    w.setStyle(nullptr);
    delete style;

    QWidget bg;
    VezEdaviv::setBackgroundColor(&bg, QColor(0, 0, 255, 64));
    // The alpha comes first in the colour name: 64 is 0x40, then 0000ff for blue.
    EXPECT_EQ(bg.styleSheet(), QStringLiteral("background: #400000ff;"));
}

TEST(GuiToolFunctions, ColoursInTheSettingsKeepTheirAlpha)
{
    QTemporaryDir dir;
    // A file in a temporary directory keeps the user's settings untouched. The directory is
    // declared first, so it outlives the settings object that writes into it.
    QSettings settings(dir.filePath(QStringLiteral("c.ini")), QSettings::IniFormat);
    const QColor c(10, 20, 30, 40);
    VezEdaviv::writeColor(settings, QStringLiteral("col"), c);
    // Alpha first, then the colour in hex: 40, 10, 20, 30 become 28, 0a, 14, 1e.
    EXPECT_EQ(settings.value(QStringLiteral("col")).toString(), QStringLiteral("#280a141e"));
    EXPECT_EQ(VezEdaviv::readColor(settings, QStringLiteral("col"), Qt::red).rgba(), c.rgba());
    // An invalid colour is stored as an empty string and comes back invalid. The default is used
    // for a missing key or, as with the number 5 below, for a value that is no colour.
    VezEdaviv::writeColor(settings, QStringLiteral("none"), QColor());
    EXPECT_EQ(settings.value(QStringLiteral("none")).toString(), QString());
    EXPECT_FALSE(VezEdaviv::readColor(settings, QStringLiteral("none"), Qt::red).isValid());
    EXPECT_EQ(VezEdaviv::readColor(settings, QStringLiteral("missing"), Qt::red), QColor(Qt::red));
    settings.setValue(QStringLiteral("number"), 5);
    EXPECT_EQ(VezEdaviv::readColor(settings, QStringLiteral("number"), Qt::green), QColor(Qt::green));
}

TEST(GuiToolFunctions, WidgetTreeGeometryAndScrollBars)
{
    QWidget top;
    auto* mid = new QWidget(&top);
    auto* leaf = new QWidget(mid);
    // A widget counts as containing itself; the search goes down through all levels, never up, and
    // a null container holds nothing.
    EXPECT_TRUE(VezEdaviv::containsWidget(leaf, leaf));
    EXPECT_TRUE(VezEdaviv::containsWidget(&top, leaf));
    EXPECT_FALSE(VezEdaviv::containsWidget(leaf, &top));
    EXPECT_FALSE(VezEdaviv::containsWidget(nullptr, leaf));

    QGraphicsScene scene(0, 0, 1000, 1000);
    QGraphicsView view(&scene);
    view.resize(300, 300);
    view.scale(2, 2);
    const QRectF mapped = VezEdaviv::mapSceneRectToView(&view, QRectF(10, 10, 5, 5));
    // The view is scaled by 2, so a width of 5 in the scene becomes 10.
    EXPECT_DOUBLE_EQ(mapped.width(), 10.0);
    EXPECT_EQ(mapped, view.viewportTransform().mapRect(QRectF(10, 10, 5, 5)));

    QScrollArea area;
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(VezEdaviv::verticalScrollBarWidth(&area), 0);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With the policy "as needed" the width is the bar's size hint, even though this empty area
    // has nothing to scroll.
    EXPECT_EQ(VezEdaviv::verticalScrollBarWidth(&area), area.verticalScrollBar()->sizeHint().width());
}

TEST(GuiToolFunctions, LeftShiftIsNotHeldWithoutAKeyboard)
{
    // Offscreen there is no X11 display: the state comes from Qt's modifiers.
    EXPECT_FALSE(VezEdaviv::isLeftShiftPressed());
}

TEST(GuiToolFunctions, ElapsedSecondsAndWaiting)
{
    const double t0 = VezEdaviv::elapsedSecs();
    VezEdaviv::waitSecs(0.05);
    const double t1 = VezEdaviv::elapsedSecs();
    // Only the lower limit is checked, as a busy machine may return later at any time.
    EXPECT_GE(t1 - t0, 0.05);
    // A negative time returns at once. A busy machine may stall any single
    // call, so the quickest of a few tries counts; a call that really waits
    // is slow every time.
    double quickest = 1e9;
    // Stops at the first quick call, so the usual case takes one round.
    for (int i = 0; i < 5 && quickest >= 0.05; ++i) {
        const double before = VezEdaviv::elapsedSecs();
        VezEdaviv::waitSecs(-1);
        quickest = std::min(quickest, VezEdaviv::elapsedSecs() - before);
    }
    EXPECT_LT(quickest, 0.05);
}

// A clock that stands still. 4321.5 has an exact double form, so the readings can be compared for
// equality.
static double guiToolTestClock()
{
    return 4321.5;
}

// A clock on which a second passes between any two readings: to the waiting
// loop every wait has run out before it looks at the clock again.
static double guiToolTestLeapingClock()
{
    // Kept between calls: the first reading is 1, the next 2. A wait of 0.02 begun at 1 ends at
    // 1.02 and is over by the second reading.
    static double now = 0.0;
    now += 1.0;
    return now;
}

// A thread held up between taking a wait's end time and its first look at
// the clock still lets the pending events through once.
TEST(GuiToolFunctions, APositiveWaitProcessesEventsAtLeastOnce)
{
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    // Affects all later time readings in the process, so it must be undone before the test ends.
    VezEdaviv::setClockSource(&guiToolTestLeapingClock);
    VezEdaviv::waitSecs(0.02);
    VezEdaviv::setClockSource(nullptr);
    EXPECT_TRUE(fired);
}

// The coarse reading is the same clock to a few milliseconds, and follows a
// replaced source as the exact one does.
TEST(GuiToolFunctions, CoarseElapsedSecondsFollowTheClock)
{
    for (int i = 0; i < 3; ++i) {
        const double before = VezEdaviv::elapsedSecs();
        const double coarse = VezEdaviv::elapsedSecsCoarse();
        const double after = VezEdaviv::elapsedSecs();
        // The coarse reading may lag by up to 20 ms but may hardly run ahead, hence the uneven
        // limits.
        EXPECT_GE(coarse, before - 0.02);
        EXPECT_LE(coarse, after + 0.001);
        VezEdaviv::waitSecs(0.03);
    }
    VezEdaviv::setClockSource(&guiToolTestClock);
    EXPECT_EQ(VezEdaviv::elapsedSecsCoarse(), 4321.5);
    EXPECT_EQ(VezEdaviv::elapsedSecs(), 4321.5);
    VezEdaviv::setClockSource(nullptr);
    // Shows that the real clock is back, as long as its own reading is still below 4321.5 seconds.
    EXPECT_LT(VezEdaviv::elapsedSecsCoarse(), 4321.5);
}

// The block runs in a child process, so the message handler needs no resetting. The box closer
// must be installed before the call, because a modal box would otherwise block. The pattern is
// matched against the child's error output, with brackets and bars escaped.
TEST(GuiToolFunctionsDeathTest, ToolsErrShowsTheBoxAndLogsNothing)
{
    EXPECT_EXIT(
        {
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& msg) {
                // A logged error ends the child with code 2 instead of the expected 1, and so the
                // test fails.
                if (msg.contains(QLatin1String("ERR")))
                    std::_Exit(2);
            });
            testsupport::reportAndCloseMessageBoxes();
            VezEdaviv::Tools_ERR(QStringLiteral("Claviature::setPitches - Invalid pitch range"));
        },
        ::testing::ExitedWithCode(1),
        "BOX\\[Schwerer Fehler\\|3\\|Bei der Ausführung des Programms ist ein Fehler aufgetreten.  "
        "Claviature::setPitches - Invalid pitch range  Das Programm wird beendet.");
}
