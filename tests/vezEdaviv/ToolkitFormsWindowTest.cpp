#include "buttons/Switch.h"
#include "filelist/FileListWidget.h"
#include "spinbox/QDoubleSpinBoxX.h"
#include "spinbox/QSpinBoxX.h"
#include "spinner/WaitingSpinnerWidget.h"

#include <QImage>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// A window with the toolkit's form widgets, as a panel would hold them,
// drawn for real (under Xvfb as offscreen): the picture is not of one colour
// and every widget shows in it.
TEST(toolkit_forms_Window, SwitchSpinBoxesSpinnerAndFileListDrawn)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* sw = new VezEdaviv::Switch;
    sw->setText(QStringLiteral("Metronom"));
    sw->setCheckbox(false);
    sw->setChecked(true);
    auto* mm = new VezEdaviv::QDoubleSpinBoxX(nullptr, 0.01);
    mm->setRange(0, 100000);
    mm->setSuffix(QStringLiteral(" mm"));
    mm->setValue(1500);
    auto* spin = new VezEdaviv::QSpinBoxX;
    spin->setValue(42);
    auto* files = new VezEdaviv::FileListWidget;
    files->setFiles({QStringLiteral("/tmp/Lied.ondx"), QStringLiteral("/tmp/Tanz.ondx")}, {}, true);
    layout->addWidget(sw);
    layout->addWidget(mm);
    layout->addWidget(spin);
    layout->addWidget(files);
    window.resize(300, 300);
    auto* spinner = new VezEdaviv::WaitingSpinnerWidget(files, true, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    spinner->start();
    QTest::qWait(100); // the spinner turns, the switch's knob arrives

    const QImage image = window.grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 10);

    // The switch's track shows the program colour; the spinner draws dark lines.
    const QPoint track = sw->mapTo(&window, QPoint(3, sw->height() / 2));
    EXPECT_EQ(image.pixelColor(track), QColor(QStringLiteral("#0058b0")));
    const QPoint head = spinner->mapTo(&window, QPoint(35, 20));
    EXPECT_LT(image.pixelColor(head).lightness(), 100);
}
