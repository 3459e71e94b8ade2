// The zoom box, its action and the zoom menu bound to a transcription view:
// the box's text and what typed texts do, the preset buttons' check marks,
// hidden axes (their rows hidden, out of the mean), the ranges of the axis
// controls, and in the program the tool bar's box and zoom in and out.

#include "ViewControlsScene.h"

#include "bars/ZoomBox.h"
#include "menus/ZoomMenu.h"
#include "managers/DisplayManager.h"
#include "slider/QSliderX.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zoomcontrolstest {

struct Bound
{
    std::unique_ptr<RecogDoc> doc = viewtest::makeDoc();
    std::unique_ptr<RecogView> view = viewtest::makeView(doc.get(), QSize(900, 600));
};

void setZooms(RecogView* view, double time, double pitch, double frq, double score)
{
    view->setZoom(RecogView::ZoomTime, time);
    view->setZoom(RecogView::ZoomPitch, pitch);
    view->setZoom(RecogView::ZoomFrq, frq);
    view->setZoom(RecogView::ZoomScore, score);
}

void typeIntoBox(ZoomBox* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

QToolButton* zoomButton(ZoomMenu& menu, int percent)
{
    const int i = menu.percents().indexOf(percent);
    return i >= 0 ? menu.buttons().at(i) : nullptr;
}

} // namespace zoomcontrolstest

TEST(ZoomBox, TextAndTypedZooms)
{
    zoomcontrolstest::Bound b;
    ZoomBox box(nullptr);
    EXPECT_FALSE(box.isEnabled());
    EXPECT_TRUE(box.text().isEmpty());
    box.setView(b.view.get());
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_EQ(box.text(), QStringLiteral("100%"));
    EXPECT_TRUE(box.isEnabled());

    // Mode 1 shows time, pitch and score; the frequency axis is out of the mean.
    zoomcontrolstest::setZooms(b.view.get(), 1.0, 1.0, 5.0, 1.0);
    box.setView(b.view.get());
    EXPECT_EQ(box.text(), QStringLiteral("100%"));
    zoomcontrolstest::setZooms(b.view.get(), 1.0, 1.6, 5.0, 1.0);
    box.setView(b.view.get());
    EXPECT_EQ(box.text(), QStringLiteral("Ø 120%"));

    struct Case
    {
        const char* typed;
        double start[3]; // time, pitch, score
        double expect[3];
        const char* shown;
    };
    // The hidden frequency axis stays at 2.0 (scaled along with the others:
    // each axis keeps its limits, 9.99 at most).
    const Case cases[] = {
        { "150", { 1.0, 1.6, 1.0 }, { 1.5, 1.5, 1.5 }, "150%" },
        { " 150 %%%", { 1.0, 1.6, 1.0 }, { 1.5, 1.5, 1.5 }, "150%" },
        { "Ø150", { 1.0, 1.6, 1.0 }, { 1.25, 2.0, 1.25 }, "Ø 150%" }, // ratios kept, mean to 150 %
        { " Ø 240 % ", { 1.0, 1.6, 1.0 }, { 2.0, 3.2, 2.0 }, "Ø 240%" },
        { "0", { 1.0, 1.6, 1.0 }, { 1.0, 1.6, 1.0 }, "Ø 120%" },
        { "-5", { 1.0, 1.6, 1.0 }, { 1.0, 1.6, 1.0 }, "Ø 120%" },
        { "abc", { 1.0, 1.6, 1.0 }, { 1.0, 1.6, 1.0 }, "Ø 120%" },
        { "Ø150", { 1.2, 1.2, 1.2 }, { 1.5, 1.5, 1.5 }, "150%" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        zoomcontrolstest::setZooms(b.view.get(), c.start[0], c.start[1], 2.0, c.start[2]);
        box.setView(b.view.get());
        zoomcontrolstest::typeIntoBox(&box, QString::fromUtf8(c.typed));
        EXPECT_NEAR(b.view->zoomFactorOf(RecogView::ZoomTime), c.expect[0], 1e-9);
        EXPECT_NEAR(b.view->zoomFactorOf(RecogView::ZoomPitch), c.expect[1], 1e-9);
        EXPECT_NEAR(b.view->zoomFactorOf(RecogView::ZoomScore), c.expect[2], 1e-9);
        EXPECT_EQ(box.text(), QString::fromUtf8(c.shown));
    }
    // Without a typed change nothing happens.
    zoomcontrolstest::setZooms(b.view.get(), 1.0, 1.6, 5.0, 1.0);
    box.setView(b.view.get());
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_NEAR(b.view->zoomFactorOf(RecogView::ZoomPitch), 1.6, 1e-9);

    // The box is as wide as the widest text plus its arrow.
    EXPECT_GT(box.sizeHint().width(), box.fontMetrics().horizontalAdvance(QStringLiteral("Ø 000%")));
    EXPECT_EQ(box.minimumSizeHint().width(), 0);
    box.setView(nullptr);
    EXPECT_FALSE(box.isEnabled());
    EXPECT_TRUE(box.text().isEmpty());
}

TEST(ZoomBoxAction, EveryBoxShowsTheView)
{
    zoomcontrolstest::Bound b;
    QMenu menu;
    ZoomBoxAction action(&menu, nullptr);
    QToolBar first;
    first.addAction(&action);
    action.setView(b.view.get());
    QToolBar second;
    second.addAction(&action); // made after setView: shows the view at once
    auto* one = qobject_cast<ZoomBox*>(first.widgetForAction(&action));
    auto* two = qobject_cast<ZoomBox*>(second.widgetForAction(&action));
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->text(), QStringLiteral("100%"));
    EXPECT_EQ(two->text(), QStringLiteral("100%"));
    b.view->setZoomAll(2.0);
    action.setView(b.view.get());
    EXPECT_EQ(one->text(), QStringLiteral("200%"));
    EXPECT_EQ(two->text(), QStringLiteral("200%"));
    action.setView(nullptr);
    EXPECT_FALSE(one->isEnabled());
    EXPECT_FALSE(two->isEnabled());
}

TEST(ZoomMenu, PresetsAxesAndRanges)
{
    zoomcontrolstest::Bound b;
    ZoomMenu menu;
    EXPECT_FALSE(menu.isEnabled());
    EXPECT_EQ(menu.percents(), QVector<int>({ 10, 25, 50, 75, 100, 125, 150, 200, 400 }));
    menu.setView(b.view.get());
    menu.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    ASSERT_TRUE(menu.isEnabled());
    const auto checked = [&menu]() {
        QVector<int> on;
        for (int i = 0; i < menu.buttons().size(); ++i)
            if (menu.buttons()[i]->isChecked())
                on.append(menu.percents()[i]);
        return on;
    };
    EXPECT_EQ(checked(), QVector<int>({ 100 }));

    // A preset button: every axis to that zoom, its mark at once.
    QTest::mouseClick(zoomcontrolstest::zoomButton(menu, 200), Qt::LeftButton);
    for (int k = 0; k < RecogView::ZoomKindCount; ++k)
        EXPECT_NEAR(b.view->zoomFactorOf(k), 2.0, 1e-9) << k;
    EXPECT_EQ(checked(), QVector<int>({ 200 }));
    // Clicking the checked one leaves it checked.
    QTest::mouseClick(zoomcontrolstest::zoomButton(menu, 200), Qt::LeftButton);
    EXPECT_EQ(checked(), QVector<int>({ 200 }));
    // Differing visible axes: no mark.
    b.view->setZoom(RecogView::ZoomPitch, 1.5);
    menu.setView(b.view.get());
    EXPECT_TRUE(checked().isEmpty());

    // Rows of hidden axes are hidden: the frequency axis in mode 1, the
    // pitch axis with the spectrum.
    struct Rows
    {
        int mode;
        bool visible[4];
    };
    const Rows rows[] = { { 1, { true, true, false, true } }, { 4, { true, false, true, true } } };
    for (const Rows& r : rows) {
        b.view->setDisplayMode(r.mode);
        QApplication::processEvents();
        menu.setView(b.view.get());
        for (int axis = 0; axis < 4; ++axis)
            for (const QString& name : { QStringLiteral("icAxis%1"), QStringLiteral("lbAxis%1"),
                                         QStringLiteral("slAxis%1"), QStringLiteral("spAxis%1") })
                EXPECT_EQ(!menu.findChild<QWidget*>(name.arg(axis))->isHidden(), r.visible[axis])
                    << r.mode << " " << name.arg(axis).toStdString();
    }
    EXPECT_EQ(menu.findChild<QLabel*>(QStringLiteral("lbAxis1"))->text(), QStringLiteral("Tonhöhe:"));

    // The axis controls: a spin box of 1 .. 999 %, taken when editing ends;
    // a logarithmic slider of 10.01 % .. 999 % with 100 % in the middle.
    b.view->setDisplayMode(1);
    QApplication::processEvents();
    menu.setView(b.view.get());
    QSpinBox* spin = menu.axisSpinBox(RecogView::ZoomTime);
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 999);
    spin->setFocus();
    spin->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(spin, QStringLiteral("250"));
    EXPECT_NEAR(b.view->zoomFactorOf(RecogView::ZoomTime), 2.0, 1e-9); // not yet
    QTest::keyClick(spin, Qt::Key_Return);
    EXPECT_NEAR(b.view->zoomFactorOf(RecogView::ZoomTime), 2.5, 1e-9);
    VezEdaviv::QSliderX* slider = menu.axisSlider(RecogView::ZoomScore);
    EXPECT_NEAR(slider->posToLogValue(slider->minimum()), 0.1001, 1e-4);
    EXPECT_NEAR(slider->posToLogValue(slider->maximum()), 9.99, 1e-9);
    EXPECT_EQ(slider->logValueToPos(1.0), 500);
    ASSERT_EQ(slider->ticks().size(), 17);
    EXPECT_EQ(slider->ticks().at(8).nWidth, 2);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_NEAR(b.view->zoomFactorOf(RecogView::ZoomScore), 0.1001, 1e-4);
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_NEAR(b.view->zoomFactorOf(RecogView::ZoomScore), 9.99, 1e-9);

    menu.setView(nullptr);
    EXPECT_FALSE(menu.isEnabled());
}

TEST(ZoomControls, InTheProgram)
{
    viewcontrolstest::ShellScene scene;
    RecogView* view = scene.view();
    ASSERT_NE(view, nullptr);
    DisplayManager* display = scene.gui->displayManager();
    QToolBar* toolBar = scene.window()->mainToolBar();
    auto* box = qobject_cast<ZoomBox*>(toolBar->widgetForAction(display->action(DisplayManager::ActZoomBox)));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("100%"));
    EXPECT_TRUE(display->zoomMenu()->isEnabled());

    // The view's zoom signal refreshes box and menu.
    view->setZoomAll(1.5);
    EXPECT_EQ(box->text(), QStringLiteral("150%"));
    EXPECT_TRUE(zoomcontrolstest::zoomButton(*display->zoomMenu(), 150)->isChecked());

    // Zoom in, then out: the same zoom again.
    double before[RecogView::ZoomKindCount];
    for (int k = 0; k < RecogView::ZoomKindCount; ++k)
        before[k] = view->zoomFactorOf(k);
    display->action(DisplayManager::ActZoomIn)->trigger();
    EXPECT_NEAR(view->zoomFactorOf(RecogView::ZoomTime), 1.575, 1e-9);
    EXPECT_EQ(box->text(), QStringLiteral("158%"));
    display->action(DisplayManager::ActZoomOut)->trigger();
    for (int k = 0; k < RecogView::ZoomKindCount; ++k)
        EXPECT_NEAR(view->zoomFactorOf(k), before[k], 1e-9) << k;

    // A typed zoom in the tool bar's box.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("75"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_NEAR(view->zoomFactorOf(RecogView::ZoomPitch), 0.75, 1e-9);

    // In the assistant box and menu show no view.
    scene.gui->setWizardMode(true);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(display->zoomMenu()->isEnabled());
    scene.gui->setWizardMode(false);
    EXPECT_EQ(box->text(), QStringLiteral("75%"));
}
