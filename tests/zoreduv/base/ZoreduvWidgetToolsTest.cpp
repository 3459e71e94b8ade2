/*
 * Exercises the widget helpers: the modal message box, colour blending, unique names, animated
 * scrolling and the painted drag handle. The message box tests queue a timer callback before the
 * blocking call, and that callback reads the open box and clicks a button to end it. The drag
 * handle tests paint into an image and find the grips by the brightness of single pixels. The
 * tests create widgets but no QApplication, so the test program has to provide one.
 */
#include "view/PaintDragHandle.h"
#include "base/ZoreduvWidgetTools.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QScroller>
#include <QTimer>

#include <gtest/gtest.h>

TEST(ZoreduvWidgetTools, MsgBoxHelperTextsAndButtons)
{
    // The texts are copied out while the box is open, so the checks after the call do not touch
    // the box.
    QString windowTitle, boxText, saveText, discardText;
    // Has to be queued before msgBoxHelper blocks: the zero timer fires once the box runs its
    // event loop. Without it the call would wait for a user.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        windowTitle = box->windowTitle();
        boxText = box->text();
        saveText = box->button(QMessageBox::Save)->text();
        discardText = box->button(QMessageBox::Discard)->text();
        // The tick has to be set before the click, because the click closes the box and its state
        // is then handed back through checked.
        box->checkBox()->setChecked(true);
        box->button(QMessageBox::Discard)->click();
    });
    // Has no parent and is not deleted here: a QMessageBox takes ownership of the check box it is
    // given.
    auto* check = new QCheckBox(QStringLiteral("Nicht mehr fragen"));
    bool checked = false;
    // With an empty title the next two texts move up: "Titel" becomes the window title and
    // "Meldung" the main text. In the test below the title is given, so all three texts keep their
    // own places.
    const int result = VezEdaviv::msgBoxHelper(nullptr, QMessageBox::Warning, QString(), QStringLiteral("Titel"),
                                               QStringLiteral("Meldung"),
                                               QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                               QMessageBox::Save, check, &checked);
    EXPECT_EQ(result, QMessageBox::Discard);
    EXPECT_EQ(windowTitle, QStringLiteral("Titel"));
    EXPECT_EQ(boxText, QStringLiteral("Meldung"));
    // The buttons carry German labels; the & marks the shortcut letter and is part of the text.
    EXPECT_EQ(saveText, QStringLiteral("&Speichern"));
    EXPECT_EQ(discardText, QStringLiteral("&Verwerfen"));
    EXPECT_TRUE(checked);
    // No event loop runs between tests, so objects released with deleteLater would stay alive.
    // This deletes those still pending, for every receiver.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ZoreduvWidgetTools, MsgBoxHelperWithTitle)
{
    QString windowTitle, boxText, infoText;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        windowTitle = box->windowTitle();
        boxText = box->text();
        infoText = box->informativeText();
        box->button(QMessageBox::Ok)->click();
    });
    // With a title given, "Text" stays the main text and "Info" goes to the informative text below
    // it.
    const int result = VezEdaviv::msgBoxHelper(nullptr, QMessageBox::Information, QStringLiteral("T"),
                                               QStringLiteral("Text"), QStringLiteral("Info"),
                                               QMessageBox::Ok, QMessageBox::Ok);
    EXPECT_EQ(result, QMessageBox::Ok);
    EXPECT_EQ(windowTitle, QStringLiteral("T"));
    EXPECT_EQ(boxText, QStringLiteral("Text"));
    EXPECT_EQ(infoText, QStringLiteral("Info"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ZoreduvWidgetTools, OverlayColor)
{
    const QColor bg(10, 20, 30);
    // An opaque colour on top replaces the background, and one with alpha 0 leaves it as it was.
    EXPECT_EQ(VezEdaviv::overlayColor(bg, QColor(200, 100, 50)), QColor(200, 100, 50));
    EXPECT_EQ(VezEdaviv::overlayColor(bg, QColor(200, 100, 50, 0)), bg);
    // 51 / 255 is 0.2, so white over black gives 0.2 * 255 = 51 in each channel. The background's
    // own alpha of 40 is not kept: the result is opaque.
    const QColor half = VezEdaviv::overlayColor(QColor(0, 0, 0, 40), QColor(255, 255, 255, 51));   // alpha 0.2
    EXPECT_EQ(half.alpha(), 255);
    EXPECT_EQ(half.red(), 51);
    EXPECT_EQ(half.blue(), 51);
}

TEST(ZoreduvWidgetTools, MakeUniqueStrings)
{
    struct Case { QStringList in; QString sep; QString suffix; int start; bool always; QStringList out; };
    // An entry is compared with those before it. In the first row the second "a" becomes "a 2"
    // although that text follows later; the later one then clashes and becomes "a 2 2". In the
    // fourth row "c_1" is already taken, so the second "c" moves on to "c_2". With always set,
    // even the first "b" gets a number.
    const Case cases[] = {
        { { "a", "a", "a 2" }, " ", "", 2, false, { "a", "a 2", "a 2 2" } },
        { { "x", "y", "x", "x" }, "(", ")", 1, false, { "x", "y", "x(1)", "x(2)" } },
        { { "b", "b" }, "_", "", 0, true, { "b_0", "b_1" } },
        { { "c", "c_1", "c" }, "_", "", 1, false, { "c", "c_1", "c_2" } },
        { {}, " ", "", 1, false, {} },
    };
    for (const Case& c : cases) {
        QStringList list = c.in;
        VezEdaviv::makeUniqueStrings(list, c.sep, c.suffix, c.start, c.always);
        EXPECT_EQ(list, c.out) << c.in.join('|').toStdString();
    }
}

TEST(ZoreduvWidgetTools, ScrollViewToKeepsTheItemMovable)
{
    // The scene is far larger than the view of 200 by 200, so there is room to scroll, and the
    // movable item covers the area first shown.
    QGraphicsScene scene(0, 0, 4000, 4000);
    auto* item = scene.addRect(0, 0, 3000, 3000);
    item->setFlag(QGraphicsItem::ItemIsMovable, true);
    QGraphicsView view(&scene);
    view.resize(200, 200);
    view.show();
    VezEdaviv::scrollViewTo(&view, QPoint(1000, 800), 100);
    // The flag has to be set again when the call returns, although the scroll is still running, as
    // the state below shows.
    EXPECT_TRUE(item->flags() & QGraphicsItem::ItemIsMovable);
    QScroller* scroller = QScroller::scroller(view.viewport());
    EXPECT_EQ(scroller->state(), QScroller::Scrolling);
    // Ends the animation before the view it moves is destroyed at the end of the test.
    scroller->stop();
}

namespace {

// Rows in column x whose pixel is darker than the panel, counted as runs.
int dragHandleDarkRuns(const QImage& image, int x)
{
    int runs = 0;
    bool inRun = false;
    for (int y = 0; y < image.height(); ++y) {
        // The panel fill is 240 and counts as light, while its side edge of 192 would count as
        // dark. The callers therefore read column 25, the middle of a panel that runs from 5 to
        // 45.
        const bool dark = image.pixelColor(x, y).red() < 200;
        // Counts a run at its first dark row only, so a grip several rows high counts once.
        if (dark && !inRun)
            ++runs;
        inRun = dark;
    }
    return runs;
}

QImage dragHandleImage(const QRectF& rect, int cutSides, double pitch, double height, bool noFrame)
{
    // High enough for the tallest panel used here, which runs from 5 to 135.
    QImage image(60, 140, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    VezEdaviv::paintDragHandle(&painter, rect, cutSides, false, rect.center().y(), pitch, height,
                               0.3 * rect.width(), false, noFrame);
    return image;
}

} // namespace

TEST(ZoreduvWidgetTools, PaintDragHandleGripCount)
{
    struct Case { double rectHeight; int grips; };
    // The counts fit one grip for each 26 units, the pitch of 20 plus the height of 6, but at
    // least one and at most three: 25.9 still gives 1, 52 gives 2, 78 gives 3, and 130 gives 3
    // rather than 5.
    const Case cases[] = { { 20, 1 }, { 25.9, 1 }, { 52, 2 }, { 78, 3 }, { 130, 3 } };
    for (const Case& c : cases) {
        const QImage image = dragHandleImage(QRectF(5, 5, 40, c.rectHeight), 0, 20, 6, true);
        EXPECT_EQ(dragHandleDarkRuns(image, 25), c.grips) << c.rectHeight;
    }
    // Without grips only the panel is painted (its fill, then the edges).
    const QImage panel = dragHandleImage(QRectF(5, 5, 40, 100), 0, 0, 6, false);
    // The pitch of 0 is what turns the grips off here.
    EXPECT_EQ(panel.pixelColor(25, 50), QColor(240, 240, 240));
    EXPECT_EQ(panel.pixelColor(5, 50), QColor(192, 192, 192));
    EXPECT_EQ(dragHandleDarkRuns(panel, 25), 0);
}

TEST(ZoreduvWidgetTools, PaintDragHandleCutGripsFollowTheCut)
{
    // Both sides cut, 40 wide: u = 20, the cuts reach 20 units into the panel
    // from top and bottom. Two grips, the upper one from y 18 to 24: its centre
    // line lies 16 units below the top, where the cut is 4 units deep, so its
    // ends sit 4 units plus the inset of 12 in from the sides (x 21 to 29).
    const QImage image = dragHandleImage(QRectF(5, 5, 40, 52), 3, 20, 6, true);
    // Grip top row: find the dark span.
    int top = -1;
    for (int y = 0; y < image.height() && top < 0; ++y) {
        if (image.pixelColor(25, y).red() < 200)
            top = y;
    }
    ASSERT_GE(top, 0);
    int leftEnd = -1, rightEnd = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, top).red() < 200) {
            if (leftEnd < 0)
                leftEnd = x;
            rightEnd = x;
        }
    }
    // The panel's centre is at 5 + 26 = 31, so two grips with a pitch of 20 have their centre
    // lines at 21 and 41. The upper one is 6 high and starts at 21 - 3 = 18.
    EXPECT_EQ(top, 18);
    EXPECT_EQ(leftEnd, 21);
    EXPECT_GE(rightEnd, 28);   // the last pixel of a line may fall either side of its end
    EXPECT_LE(rightEnd, 29);

    // Uncut, the same grip runs from inset to inset.
    const QImage uncut = dragHandleImage(QRectF(5, 5, 40, 52), 0, 20, 6, true);
    // 5 plus the inset of 12 is 17, so column 17 is the first dark one and 16 still shows the
    // panel.
    EXPECT_LT(uncut.pixelColor(17, 18).red(), 200);
    EXPECT_GE(uncut.pixelColor(16, 18).red(), 200);
}
