/*
 * Checks the colour widgets on their own: tooltip texts, grid cursor and selection, and painted
 * pixels. ColorGrid keeps a cursor cell apart from its current colour; arrow keys move the cursor,
 * while Space or a click makes the cell's colour current and emits si_currColorChanged if it
 * differs. Painting is tested by grabbing a widget into an image and reading single pixels, so
 * those tests depend on the fixed cell size of 28 x 24.
 */
#include "color/ColorBox.h"
#include "color/ColorGrid.h"
#include "color/TooltipForColor.h"

#include "TestSupport.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace VezEdaviv;

namespace colorwidgetstest {

// The event starts as accepted, so false means that the widget called ignore() on it, which is how
// Qt lets a key go on to the parent.
bool keyAccepted(QWidget* w, int key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    e.setAccepted(true);
    QCoreApplication::sendEvent(w, &e);
    return e.isAccepted();
}

QPoint cellCentre(const ColorGrid& g, int column, int row)
{
    return QPoint(column * g.cellSize().width() + g.cellSize().width() / 2,
                  row * g.cellSize().height() + g.cellSize().height() / 2);
}

} // namespace colorwidgetstest

using namespace colorwidgetstest;

TEST(ColorTips, ToolTipTexts)
{
    struct Case
    {
        QColor color;
        QString text;
    };
    // The style attribute has the alpha first (#AARRGGBB), the visible text has it last
    // (#RRGGBBAA): alpha 128 is hex 80, giving #80ff0000 and #ff000080. An opaque colour drops the
    // alpha from the text but keeps ff in the style. Small values are padded to two digits, as 5
    // to 05. Invalid and fully transparent colours give no tip.
    const Case cases[] = {
        {QColor(255, 0, 0, 128),
         QStringLiteral("<h1><span style='color: #80ff0000'>\u2588\u2588</span></h1><p>#ff000080 (255, 0, 0, 128)</p>")},
        {QColor(0, 128, 255),
         QStringLiteral("<h1><span style='color: #ff0080ff'>\u2588\u2588</span></h1><p>#0080ff (0, 128, 255)</p>")},
        {QColor(1, 2, 3, 5),
         QStringLiteral("<h1><span style='color: #05010203'>\u2588\u2588</span></h1><p>#01020305 (1, 2, 3, 5)</p>")},
        {QColor(), QString()},
        {QColor(10, 10, 10, 0), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TooltipForColor::colorToolTip(c.color), c.text);
}

TEST(ColorGrid, SizeCellsAndCursor)
{
    ColorGrid g;
    // A new grid has 8 columns and 2 rows: 8 * 28 = 224 and 2 * 24 = 48.
    EXPECT_EQ(g.sizeHint(), QSize(224, 48));
    g.setCellColor(3, 1, Qt::red);
    g.setGridSize(8, 2); // the same size keeps the colours
    EXPECT_EQ(g.cellColor(3, 1), QColor(Qt::red));
    // A different size resets the cells to white, even those such as (3, 1) that exist in both
    // sizes.
    g.setGridSize(8, 6);
    EXPECT_EQ(g.cellColor(3, 1), QColor(Qt::white));
    EXPECT_EQ(g.sizeHint(), QSize(224, 144));

    // the upper of two matching cells takes the cursor; in one row the left one
    g.setCellColor(3, 4, Qt::green);
    // Row 2 wins over row 4 although its column lies further right, so the row decides before the
    // column. The cells are filled in the opposite order, so that the first one set is not the
    // expected one.
    g.setCellColor(5, 2, Qt::green);
    g.setCellColor(6, 3, Qt::blue);
    g.setCellColor(1, 3, Qt::blue);
    QSignalSpy changed(&g, &ColorGrid::si_currColorChanged);
    g.setCurrColor(Qt::green);
    EXPECT_EQ(g.cursorColumn(), 5);
    EXPECT_EQ(g.cursorRow(), 2);
    g.setCurrColor(Qt::blue);
    EXPECT_EQ(g.cursorColumn(), 1);
    EXPECT_EQ(g.cursorRow(), 3);
    EXPECT_EQ(changed.count(), 2);
    g.setCurrColor(Qt::blue);
    EXPECT_EQ(changed.count(), 2);
    // a colour in no cell keeps the cursor
    g.setCurrColor(Qt::magenta);
    EXPECT_EQ(g.cursorColumn(), 1);
    EXPECT_EQ(g.cursorRow(), 3);

    // negative counts: an empty grid
    g.setGridSize(-3, 2);
    // The column count is raised from -3 to 0 while the 2 rows stay, hence a hint of 0 x 48. A
    // cell outside the grid reads as an invalid colour, and Return is still consumed with no cell
    // to choose.
    EXPECT_EQ(g.columns(), 0);
    EXPECT_EQ(g.sizeHint(), QSize(0, 48));
    EXPECT_FALSE(g.cellColor(0, 0).isValid());
    EXPECT_TRUE(keyAccepted(&g, Qt::Key_Return));
    // Without a real size grab() would return a null pixmap whatever the painting did.
    g.resize(50, 50);
    EXPECT_FALSE(g.grab().isNull()); // paints nothing, without a cursor cell
}

TEST(ColorGrid, KeysAndClicks)
{
    ColorGrid g;
    // The cells cover only 224 x 48, so the clicks beyond them further down still hit the widget.
    g.resize(400, 100); // larger than the cells
    g.setCellColor(0, 0, Qt::red);
    g.setCellColor(1, 0, Qt::yellow);
    g.setCellColor(1, 1, Qt::cyan);
    g.setCurrColor(Qt::red);
    QSignalSpy changed(&g, &ColorGrid::si_currColorChanged);

    struct Case
    {
        int key;
        bool accepted;
        int column, row;
    };
    // The rows build on each other: each starts from the cursor the one before it left. A move
    // past the edge is still accepted, as in the last row, where Down stays on row 1 of 0 to 1.
    const Case keys[] = {{Qt::Key_Left, true, 0, 0},  // column 0: consumed, nothing moves
                         {Qt::Key_Up, true, 0, 0},
                         {Qt::Key_Escape, false, 0, 0}, // goes to the parent
                         {Qt::Key_A, false, 0, 0},
                         {Qt::Key_Right, true, 1, 0},
                         {Qt::Key_Down, true, 1, 1},
                         {Qt::Key_Down, true, 1, 1}};
    for (const Case& c : keys) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(keyAccepted(&g, c.key), c.accepted);
        EXPECT_EQ(g.cursorColumn(), c.column);
        EXPECT_EQ(g.cursorRow(), c.row);
    }
    // Moving the cursor chooses nothing; only Space below takes the colour of cell (1, 1).
    EXPECT_EQ(changed.count(), 0);
    QTest::keyClick(&g, Qt::Key_Space);
    EXPECT_EQ(g.currColor(), QColor(Qt::cyan));
    EXPECT_EQ(changed.count(), 1);

    QTest::mouseClick(&g, Qt::LeftButton, Qt::NoModifier, cellCentre(g, 1, 0));
    EXPECT_EQ(g.currColor(), QColor(Qt::yellow));
    EXPECT_EQ(changed.count(), 2);
    // a click on the current colour moves the cursor but emits nothing
    g.setCellColor(4, 1, Qt::yellow);
    QTest::mouseClick(&g, Qt::LeftButton, Qt::NoModifier, cellCentre(g, 4, 1));
    EXPECT_EQ(g.cursorColumn(), 4);
    EXPECT_EQ(g.cursorRow(), 1);
    EXPECT_EQ(changed.count(), 2);
    // clicks right of the last column and below the last row change nothing
    QTest::mouseClick(&g, Qt::LeftButton, Qt::NoModifier, QPoint(8 * 28 + 5, 5));
    QTest::mouseClick(&g, Qt::LeftButton, Qt::NoModifier, QPoint(5, 2 * 24 + 5));
    EXPECT_EQ(g.cursorColumn(), 4);
    EXPECT_EQ(changed.count(), 2);
}

TEST(ColorGrid, ToolTipShowsTheCellUnderTheMouse)
{
    QWidget window;
    auto* g = new ColorGrid(&window);
    g->resize(300, 100);
    g->setCellColor(2, 1, QColor(255, 0, 0, 128));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint inside = cellCentre(*g, 2, 1);
    QHelpEvent onCell(QEvent::ToolTip, inside, g->mapToGlobal(inside));
    QCoreApplication::sendEvent(g, &onCell);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), TooltipForColor::colorToolTip(QColor(255, 0, 0, 128)));
    // x = 234 lies right of the cells, which end at 224, but inside the widget's width of 300.
    const QPoint outside(8 * 28 + 10, 10);
    QHelpEvent offCells(QEvent::ToolTip, outside, g->mapToGlobal(outside));
    QCoreApplication::sendEvent(g, &offCells);
    EXPECT_FALSE(offCells.isAccepted());
    // QToolTip hides with a delay, so the test polls instead of checking at once.
    EXPECT_TRUE(testsupport::waitUntil([] { return !QToolTip::isVisible(); }, 20000));
}

TEST(ColorGrid, PaintsCellsAndADisabledVeil)
{
    ColorGrid g;
    g.resize(g.sizeHint());
    g.setCellColor(2, 1, Qt::black);
    // Setting the colour moves the cursor to the only black cell, so the border is drawn there.
    g.setCurrColor(Qt::black); // cursor on the black cell
    const QPoint inside = cellCentre(g, 2, 1);
    QImage on = g.grab().toImage();
    EXPECT_EQ(on.pixelColor(inside), QColor(Qt::black));
    // Cell (2, 1) starts at (56, 24); the pixel read is one further in, at (57, 25).
    EXPECT_EQ(on.pixelColor(2 * 28 + 1, 24 + 1), QColor(0, 0, 255)); // the current cell's blue border
    g.setEnabled(false);
    QImage off = g.grab().toImage();
    const QColor veiled = off.pixelColor(inside);
    // A grey of 200 laid over black with alpha 200 gives 200 * 200 / 255 = 156; the tolerance of 3
    // absorbs rounding.
    EXPECT_NEAR(veiled.red(), 200 * 200 / 255, 3);
    EXPECT_EQ(veiled.red(), veiled.blue());
}

TEST(ColorBox, WordsCheckerboardAndToolTips)
{
    ColorBox box;
    box.resize(120, 40);
    EXPECT_GE(box.sizeHint().width(), 120);
    EXPECT_GE(box.sizeHint().height(), 30);
    struct Case
    {
        QColor color;
        QString word;
        bool tip;
    };
    // An invalid colour and an alpha of 0 are shown as words without a tooltip. The other two have
    // a tooltip and no word.
    const Case cases[] = {{QColor(), QStringLiteral("unterschiedlich"), false},
                          {QColor(20, 30, 40, 0), QStringLiteral("ungefüllt"), false},
                          {QColor(255, 0, 0, 128), QString(), true},
                          {QColor(0, 0, 255), QString(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color.name(QColor::HexArgb).toStdString());
        box.setCurrColor(c.color);
        EXPECT_EQ(box.wordFor(box.currColor()), c.word);
        EXPECT_EQ(!box.toolTip().isEmpty(), c.tip);
        const QImage img = box.grab().toImage();
        const QColor centre = img.pixelColor(box.width() / 2, box.height() / 2);
        // The checkerboard has a black cell in this corner, so a pixel that is not black shows
        // that it is not drawn behind a word.
        if (!c.word.isEmpty())
            EXPECT_FALSE(img.pixelColor(6, 6) == QColor(Qt::black));
        if (c.color.isValid() && c.color.alpha() == 255)
            EXPECT_EQ(centre, c.color);
        if (c.color.isValid() && c.color.alpha() == 128) {
            // red over the black top-left cell and over the white second cell
            const QColor overBlack = img.pixelColor(box.width() / 8, box.height() / 4);
            const QColor overWhite = img.pixelColor(3 * box.width() / 8, box.height() / 4);
            EXPECT_LT(overBlack.green(), 20);
            EXPECT_GT(overWhite.green(), 100);
            EXPECT_GT(overBlack.red(), 100);
        }
    }
}
