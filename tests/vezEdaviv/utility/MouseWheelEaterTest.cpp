#include "utility/MouseWheelEater.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpontaneKeyEvent>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Installs the filter on the application for the life of the fixture.
class toolkit_forms_MouseWheelEater : public testing::Test
{
protected:
    void SetUp() override { qApp->installEventFilter(&m_eater); }
    void TearDown() override { qApp->removeEventFilter(&m_eater); }

    // A wheel turn of one notch down over the middle of a widget, delivered
    // as one from the window system (only those travel on to the parents).
    static void wheelDown(QWidget* widget)
    {
        const QPoint pos = widget->rect().center();
        QWheelEvent event(pos, widget->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // sendEvent would clear the flag again; the application's notify
        // keeps it, as for events from the window system.
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(widget, &event);
    }

    VezEdaviv::MouseWheelEater m_eater;
};

} // namespace

TEST_F(toolkit_forms_MouseWheelEater, ControlsInAScrollAreaKeepTheirValueWhileTheAreaScrolls)
{
    QScrollArea area;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* spin = new QSpinBox;
    spin->setRange(0, 100);
    spin->setValue(50);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    combo->setCurrentIndex(1);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setValue(50);
    auto* tabs = new QTabBar;
    tabs->addTab(QStringLiteral("eins"));
    tabs->addTab(QStringLiteral("zwei"));
    layout->addWidget(spin);
    layout->addWidget(combo);
    layout->addWidget(slider);
    layout->addWidget(tabs);
    layout->addSpacing(3000);
    area.setWidget(content);
    area.resize(200, 150);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QScrollBar* bar = area.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    int scrolled = bar->value();
    for (QWidget* control : std::initializer_list<QWidget*>{spin, combo, slider, tabs}) {
        SCOPED_TRACE(control->metaObject()->className());
        bar->setValue(0);
        scrolled = 0;
        wheelDown(control);
        EXPECT_GT(bar->value(), scrolled);
    }
    EXPECT_EQ(spin->value(), 50);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(slider->value(), 50);
    EXPECT_EQ(tabs->currentIndex(), 0);

    // The spin box's own editor hands the wheel on through the spin box too.
    bar->setValue(0);
    wheelDown(spin->findChild<QWidget*>());
    EXPECT_EQ(spin->value(), 50);
    EXPECT_GT(bar->value(), 0);
}

TEST_F(toolkit_forms_MouseWheelEater, ListsGetWheelEventsAndKeysAndClicksAreUnaffected)
{
    QListWidget list;
    for (int i = 0; i < 200; ++i)
        list.addItem(QString::number(i));
    list.resize(150, 100);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    wheelDown(list.viewport());
    EXPECT_GT(list.verticalScrollBar()->value(), 0);

    QSpinBox spin;
    spin.setRange(0, 100);
    spin.setValue(10);
    spin.show();
    spin.setFocus();
    QTest::keyClick(&spin, Qt::Key_Up);
    EXPECT_EQ(spin.value(), 11);
    QComboBox combo;
    combo.addItems({QStringLiteral("a"), QStringLiteral("b")});
    combo.show();
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.currentIndex(), 1);
    QSlider slider(Qt::Horizontal);
    slider.setRange(0, 10);
    slider.resize(200, 20);
    slider.show();
    QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(190, 10));
    EXPECT_GT(slider.value(), 0);
}
