/*
 * Checks the colour button from its static helpers up to the open popup: icon pixels, spectrum
 * colours, tooltip text, signal counts and the link to a bound variable. An invalid QColor serves
 * throughout as the state without a definite colour, shown as a spectrum. The signal tests rest on
 * one rule, that colorChanged is emitted when the colour differs from the current one and not when
 * the same one is set again. Tests with a popup show the parent window first, because the popup is
 * placed relative to the button on screen.
 */
#include "binder/GuiDataSync.h"
#include "clef/widgetClefEdit.h"
#include "color/ColorButton.h"
#include "color/ColorPage.h"

#include "TestSupport.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace VezEdaviv;

TEST(ColorButton, NewButtonShowsTheSpectrumAndEachNewColourIsReportedOnce)
{
    ColorButton b;
    EXPECT_FALSE(b.color().isValid());
    EXPECT_TRUE(b.property("inTristate").toBool());
    EXPECT_EQ(b.popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(b.menu(), b.popup());
    EXPECT_EQ(b.page()->flags(), 38);
    QSignalSpy changed(&b, &ColorButton::colorChanged);
    b.setColor(Qt::red);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(b.property("inTristate").toBool());
    b.setColor(Qt::red);
    EXPECT_EQ(changed.count(), 1);
    // Going back to the invalid colour counts as a change like any other: it is reported and sets
    // the tristate property again.
    b.setColor(QColor());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(b.property("inTristate").toBool());
}

TEST(ColorButton, IconPictures)
{
    const QSize size(24, 16);
    // spectrum: violet at the left, red at the right
    const QImage spectrum = ColorButton::colorIcon(QColor(), size, 1, false).toImage();
    EXPECT_GT(spectrum.pixelColor(1, 8).blue(), 100);
    EXPECT_GT(spectrum.pixelColor(22, 8).red(), 100);
    EXPECT_EQ(spectrum.pixelColor(22, 8).blue(), 0);
    // half-transparent red over the checkerboard
    const QImage half = ColorButton::colorIcon(QColor(255, 0, 0, 128), size, 1, false).toImage();
    // Alpha 128 lets about half of the background through. Over a white square green comes to
    // roughly 127, over a black one it stays at 0, so the two samples prove that the checkerboard
    // is there.
    const QColor overWhite = half.pixelColor(3, 3);
    const QColor overBlack = half.pixelColor(11, 3);
    EXPECT_GT(overWhite.green(), 100);
    EXPECT_LT(overBlack.green(), 20);
    // twice the pixels at device pixel ratio 2, the same logical size
    const QPixmap two = ColorButton::colorIcon(Qt::blue, size, 2, true);
    // QPixmap::size counts device pixels, so 24 x 16 at ratio 2 gives 48 x 32.
    EXPECT_EQ(two.size(), QSize(48, 32));
    EXPECT_EQ(two.devicePixelRatio(), 2.0);
    const QImage twoImage = two.toImage();
    EXPECT_EQ(twoImage.pixelColor(2, 2), QColor(Qt::blue));
    // Pixel (24, 26) at ratio 2 is the logical point (12, 13), the one sampled next at ratio 1 on
    // yellow, where the arrow has to be dark to stand out.
    EXPECT_EQ(twoImage.pixelColor(24, 26), QColor(Qt::white)); // the arrow, white on a dark colour
    EXPECT_LT(ColorButton::colorIcon(Qt::yellow, size, 1, true).toImage().pixelColor(12, 13).lightness(), 40);
}

TEST(ColorButton, SpectrumColours)
{
    struct Case
    {
        double lambda;
        QColor expected;
    };
    // 370 and 800 lie outside the visible range and give black. The other rows pin exact channel
    // values, including the mixed colours at 450 and 600.
    const Case cases[] = {{645, QColor(255, 0, 0)}, {510, QColor(0, 255, 0)}, {450, QColor(0, 70, 255)},
                          {800, QColor(0, 0, 0)},   {370, QColor(0, 0, 0)},   {600, QColor(255, 190, 0)}};
    for (const Case& c : cases)
        EXPECT_EQ(ColorButton::spectrumColor(c.lambda), c.expected) << c.lambda;
}

TEST(ColorButton, ToolTipWrapping)
{
    struct Case
    {
        QString tip;
        QColor color;
        QString expected;
    };
    // The colour part comes from the helper itself, so the cases test how the parts are joined and
    // not the helper's wording.
    const QString red = TooltipForColor::colorToolTip(Qt::red);
    // Plain text is wrapped in a paragraph before the colour part is appended, while text that is
    // already rich stays as it is. Without a valid colour nothing is appended and the plain tip is
    // not wrapped either.
    const Case cases[] = {{QStringLiteral("Farbe"), Qt::red, QStringLiteral("<p>Farbe</p>") + red},
                          {QStringLiteral("<b>Farbe</b>"), Qt::red, QStringLiteral("<b>Farbe</b>") + red},
                          {QString(), Qt::red, red},
                          {QStringLiteral("Farbe"), QColor(), QStringLiteral("Farbe")}};
    for (const Case& c : cases) {
        ColorButton b;
        b.setToolTip(c.tip);
        b.setColor(c.color);
        EXPECT_EQ(b.toolTipText(), c.expected);
    }
}

TEST(ColorButton, ToolTipEventShowsTheColour)
{
    QWidget window;
    auto* b = new ColorButton(&window);
    b->setToolTip(QStringLiteral("Farbe der Stimme"));
    b->setColor(Qt::red);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Sending the help event directly avoids waiting for the hover delay.
    QHelpEvent e(QEvent::ToolTip, QPoint(3, 3), b->mapToGlobal(QPoint(3, 3)));
    EXPECT_TRUE(QApplication::sendEvent(b, &e));
    EXPECT_EQ(QToolTip::text(), b->toolTipText());
    // The tooltip is shared by the whole application, so it is hidden here to keep it out of later
    // tests.
    QToolTip::hideText();
}

TEST(ColorButton, BlackFromThePageClosesThePopup)
{
    QWidget window;
    auto* b = new ColorButton(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Set before the spy exists, so that black is a real change and red is not counted.
    b->setColor(Qt::red);
    QSignalSpy changed(b, &ColorButton::colorChanged);
    // QMenu::popup returns at once, unlike exec, which would block before the click could be sent.
    b->popup()->popup(b->mapToGlobal(QPoint(0, b->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(b->popup()));
    QTest::mouseClick(b->page()->form().buBlack, Qt::LeftButton);
    EXPECT_FALSE(b->popup()->isVisible());
    EXPECT_EQ(b->color(), QColor(Qt::black));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QColor>(), QColor(Qt::black));
    // black again: the popup closes, nothing is reported
    b->popup()->popup(b->mapToGlobal(QPoint(0, b->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(b->popup()));
    QTest::mouseClick(b->page()->form().buBlack, Qt::LeftButton);
    EXPECT_FALSE(b->popup()->isVisible());
    EXPECT_EQ(changed.count(), 1);
}

TEST(ColorButton, BinderKeepsTheColourInStep)
{
    ColorButton b;
    GuiDataSync sync;
    QColor value(Qt::green);
    sync.addColorButton(&b, &value);
    EXPECT_EQ(b.color(), QColor(Qt::green));
    QSignalSpy changed(&sync, &GuiDataSync::si_guiChanged);
    b.setColor(Qt::blue);
    EXPECT_EQ(value, QColor(Qt::blue));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QObject*>(), &b);
    // The binder works on the variable's address: a plain assignment shows up in the button once
    // updateGui is called. That direction must not be reported as a change made in the GUI, so the
    // count stays at 1.
    value = Qt::yellow;
    sync.updateGui();
    EXPECT_EQ(b.color(), QColor(Qt::yellow));
    EXPECT_EQ(changed.count(), 1);
}

// The clef chooser with its tool bar and an open colour-button popup, drawn
// for real (under Xvfb as offscreen): neither picture is of one colour.
TEST(ColorButton, ClefChooserAndOpenColourPopupAreDrawn)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* chooser = new widgetClefEdit(&window, 2);
    QPair<QButtonGroup*, QButtonGroup*> groups;
    layout->addWidget(widgetClefEdit::makeClefToolbar(&window, chooser, &groups));
    layout->addWidget(chooser);
    auto* colour = new ColorButton(&window);
    layout->addWidget(colour);
    chooser->setClef(88, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    colour->popup()->popup(colour->mapToGlobal(QPoint(0, colour->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(colour->popup()));
    // Lets pending layout and paint events run before the pictures are taken.
    QTest::qWait(20);
    for (QWidget* w : {static_cast<QWidget*>(&window), static_cast<QWidget*>(colour->popup())}) {
        const QImage image = w->grab().toImage();
        QSet<QRgb> colours;
        // Sampling every second row and column looks at about a quarter of the pixels, which is
        // enough to tell a drawn widget from a blank one.
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 10);
    }
    colour->popup()->close();
}
