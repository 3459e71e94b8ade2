/*
 * Checks the help field, the floating tip and the icon label through their public calls. The tip
 * is one shared instance, read through TipLabelX::instance(), so a tip left open by one step would
 * be seen by the next. The tip tests therefore drain before they show something and between
 * placements. Expected positions are computed from the mouse point, the screen and the tip's own
 * size, so they hold for different fonts and screens.
 */
#include "help/IconLabel.h"
#include "help/TipHelpField.h"
#include "help/TipLabelX.h"

#include "TestSupport.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

using VezEdaviv::TipLabelX;

namespace {

// Hiding alone is not enough for the tests: an object given to deleteLater() dies only when its
// DeferredDelete event is delivered. Sending those events here makes instance() null before the
// next step.
void helpTestDrain()
{
    TipLabelX::hideText();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Records the links handed to QDesktopServices instead of letting the desktop open them. The
// handler is called by its name, so open() has to be a slot.
class HelpTestUrlCatcher : public QObject
{
    Q_OBJECT
public slots:
    void open(const QUrl& url) { urls << url; }

public:
    QList<QUrl> urls;
};

} // namespace

TEST(TipHelpField, VisibleExactlyWithAText)
{
    QWidget parent;
    auto* field = new VezEdaviv::TipHelpField(&parent, false);
    // The parent is never shown, so isVisible() would be false in either case; isVisibleTo()
    // ignores that and tells the field's own state.
    EXPECT_FALSE(field->isVisibleTo(&parent));
    field->setHelpText(QStringLiteral("Hilfe"));
    EXPECT_TRUE(field->isVisibleTo(&parent));
    field->setHelpText(QString());
    EXPECT_FALSE(field->isVisibleTo(&parent));
    QObject holder;
    holder.setProperty("helpText", QStringLiteral("aus der Eigenschaft"));
    field->setHelpText(&holder);
    EXPECT_EQ(field->helpText(), QStringLiteral("aus der Eigenschaft"));
    // The cast picks the QObject overload; a null object clears the text.
    field->setHelpText(static_cast<QObject*>(nullptr));
    EXPECT_TRUE(field->helpText().isEmpty());
}

TEST(TipHelpField, AClickShowsTheTipAndAnEmptyTextShowsNothing)
{
    helpTestDrain();
    QWidget parent;
    parent.resize(200, 100);
    auto* field = new VezEdaviv::TipHelpField(&parent, true);
    field->move(20, 20);
    parent.show();
    // No text is set yet, so this click must not create a tip.
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_EQ(TipLabelX::instance(), nullptr);
    field->setHelpText(QStringLiteral("Eine Hilfe"));
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    ASSERT_NE(TipLabelX::instance(), nullptr);
    EXPECT_EQ(TipLabelX::instance()->text(), QStringLiteral("Eine Hilfe"));
    EXPECT_EQ(TipLabelX::instance()->objectName(), QStringLiteral("qtooltip_label"));
    helpTestDrain();
}

TEST(TipLabelX, DisplayTimeGrowsWithLongTexts)
{
    // The 50 characters beyond the 100 of the next case add 2000 ms, which is 40 ms each.
    EXPECT_EQ(TipLabelX::displayTime(QString(150, QLatin1Char('x')), -1), 12000);
    EXPECT_EQ(TipLabelX::displayTime(QString(100, QLatin1Char('x')), -1), 10000);
    // A time of 0 gives the default just as -1 does, while a positive time is taken as it is.
    EXPECT_EQ(TipLabelX::displayTime(QStringLiteral("x"), 0), 10000);
    EXPECT_EQ(TipLabelX::displayTime(QStringLiteral("x"), 500), 500);
    helpTestDrain();
    TipLabelX::showText(QPoint(10, 10), QString(150, QLatin1Char('y')));
    ASSERT_NE(TipLabelX::instance(), nullptr);
    EXPECT_EQ(TipLabelX::instance()->expireInterval(), 12000);
    helpTestDrain();
    EXPECT_EQ(TipLabelX::instance(), nullptr);
}

TEST(TipLabelX, PlacementStaysOnTheScreen)
{
    const QRect s = QGuiApplication::primaryScreen()->geometry();
    helpTestDrain();
    TipLabelX::showText(QPoint(100, 100), QStringLiteral("Ein Tipp"));
    ASSERT_NE(TipLabelX::instance(), nullptr);
    const int w = TipLabelX::instance()->width();
    const int h = TipLabelX::instance()->height();
    // The platform may add a constant window offset; every case shares it.
    const QPoint d = TipLabelX::instance()->pos() - QPoint(102, 116);
    // The tip is expected 2 to the right of and 16 below the mouse, so (100, 100) gives (102,
    // 116). What is left over in d may be at most 4 pixels, both axes added together.
    EXPECT_LE(d.manhattanLength(), 4);
    helpTestDrain();
    // at the right edge: left of the mouse
    TipLabelX::showText(QPoint(s.right() - 5, 100), QStringLiteral("Ein Tipp"));
    // With a right edge of 1919 and a tip 60 wide, the mouse is at 1914 and x becomes 1914 + 2 -
    // 60 - 4 = 1852, so the tip ends at 1911, left of the mouse.
    EXPECT_EQ(TipLabelX::instance()->pos() - d, QPoint(s.right() - 5 + 2 - w - 4, 116));
    helpTestDrain();
    // at the bottom edge: above it
    TipLabelX::showText(QPoint(100, s.bottom() - 5), QStringLiteral("Ein Tipp"));
    // With a bottom edge of 1079 and a height of 20, y becomes 1074 + 16 - 20 - 24 = 1046, which
    // ends above the mouse.
    EXPECT_EQ(TipLabelX::instance()->pos() - d, QPoint(102, s.bottom() - 5 + 16 - h - 24));
    helpTestDrain();
    // never above or left of the screen
    TipLabelX::showText(QPoint(s.left() - 50, s.top() - 50), QStringLiteral("Ein Tipp"));
    EXPECT_EQ(TipLabelX::instance()->pos() - d, s.topLeft());
    helpTestDrain();
}

TEST(TipLabelX, SameTextForTheSameWidgetDoesNotMoveAndTheWheelCloses)
{
    helpTestDrain();
    QWidget w;
    w.resize(100, 100);
    w.show();
    const QPoint g = w.mapToGlobal(QPoint(10, 10));
    TipLabelX::showText(g, QStringLiteral("Text"), &w);
    ASSERT_NE(TipLabelX::instance(), nullptr);
    const QPoint first = TipLabelX::instance()->pos();
    TipLabelX::showText(w.mapToGlobal(QPoint(50, 50)), QStringLiteral("Text"), &w);
    // The new mouse point is ignored because text and widget are both unchanged; the other text
    // below makes the tip move.
    EXPECT_EQ(TipLabelX::instance()->pos(), first);
    TipLabelX::showText(w.mapToGlobal(QPoint(50, 50)), QStringLiteral("Anderer Text"), &w);
    EXPECT_NE(TipLabelX::instance()->pos(), first);

    QWheelEvent wheel(QPointF(5, 5), QPointF(w.mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // While the tip (a popup) is open the wheel goes to it.
    QCoreApplication::sendEvent(TipLabelX::instance(), &wheel);
    // Only the pending deletion is delivered here. helpTestDrain() would hide the tip itself and
    // so conceal whether the wheel had closed it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TipLabelX::instance(), nullptr);
}

TEST(TipLabelX, OnlyWebAndHelpLinksAreFollowed)
{
    HelpTestUrlCatcher web;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &web, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &web, "open");
    // Caught as well, so that a file link followed by mistake would show up in web.urls.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &web, "open");
    QList<QUrl> help;
    TipLabelX::setHelpLinkHandler([&help](const QUrl& u) { help << u; });

    EXPECT_TRUE(TipLabelX::openLink(QStringLiteral("https://example.org/hilfe")));
    EXPECT_TRUE(TipLabelX::openLink(QStringLiteral("http://example.org/")));
    EXPECT_TRUE(TipLabelX::openLink(QStringLiteral("qthelp://org.ondivo/doc/tempo.html")));
    EXPECT_TRUE(TipLabelX::openLink(QStringLiteral("tempo.html#abschnitt")));
    EXPECT_FALSE(TipLabelX::openLink(QStringLiteral("file:///usr/bin/xterm")));
    // A path without a scheme is a help page name: it goes to the help manager only.
    EXPECT_TRUE(TipLabelX::openLink(QStringLiteral("/usr/bin/xterm")));
    // These are the qthelp link, tempo.html#abschnitt and the plain path.
    EXPECT_EQ(help.size(), 3);
    EXPECT_FALSE(TipLabelX::openLink(QStringLiteral("smb://server/share/programm.exe")));
    EXPECT_FALSE(TipLabelX::openLink(QStringLiteral("javascript:alert(1)")));
    EXPECT_EQ(web.urls.size(), 2);
    for (const QUrl& u : web.urls)
        EXPECT_NE(u.scheme(), QStringLiteral("file"));

    // The handler holds a reference to the local list, so it must be removed before the test
    // returns. Without a handler a help link reports false.
    TipLabelX::setHelpLinkHandler(nullptr);
    EXPECT_FALSE(TipLabelX::openLink(QStringLiteral("qthelp://org.ondivo/doc/tempo.html")));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

TEST(IconLabel, DisabledLookAndSizes)
{
    VezEdaviv::IconLabel label;
    QPixmap pm(16, 16);
    pm.fill(QColor(200, 0, 0));
    const QIcon icon(pm);
    label.setIconSize(QSize(16, 16));
    label.setIcon(icon);
    EXPECT_EQ(label.sizeHint(), QSize(16, 16));
    EXPECT_EQ(label.renderedPixmap().toImage(), icon.pixmap(QSize(16, 16), QIcon::Normal).toImage());
    label.setEnabled(false);
    EXPECT_EQ(label.renderedPixmap().toImage(), icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage());
    label.setEnabled(true);
    EXPECT_EQ(label.renderedPixmap().toImage(), icon.pixmap(QSize(16, 16), QIcon::Normal).toImage());
    label.setIconSize(QSize(0, 0));
    // An empty size is raised to one pixel each way.
    EXPECT_EQ(label.iconSize(), QSize(1, 1));

    // The background fills the widget; the icon sits in the middle.
    label.setIconSize(QSize(8, 8));
    label.setBackgrColor(QColor(0, 0, 255));
    label.resize(20, 20);
    const QImage img = label.grab().toImage();
    // An 8 pixel icon centred in 20 pixels covers 6 to 13, so (1, 1) shows background and (10, 10)
    // shows the icon.
    EXPECT_EQ(img.pixelColor(1, 1), QColor(0, 0, 255));
    EXPECT_EQ(img.pixelColor(10, 10), QColor(200, 0, 0));
}

#include "HelpTipTest.moc"
