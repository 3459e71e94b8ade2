/*
 * Drives a ColorPage with simulated clicks, keys and dialog answers and checks what reaches the
 * bound colour. BoundPage ties a page to a GuiDataSync and a QColor; a user action writes the new
 * colour into that variable and raises si_guiChanged, which a QSignalSpy counts. Layout and
 * visibility are tested on a bare page, whose controls are read through form(). The colour dialog
 * is modal, so its answer has to be queued with answerColorDialog before the click that opens it.
 */
#include "binder/GuiDataSync.h"
#include "color/ColorBox.h"
#include "color/ColorGrid.h"
#include "color/ColorPage.h"

#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace VezEdaviv;

namespace colorpagetest {

// The page is given the addresses of sync and color, so both are declared before it: members are
// destroyed in reverse order, and the page goes while its data still exists.
struct BoundPage
{
    BoundPage(int flags, QColor start)
        : color(start)
    {
        page.setFlags(flags);
        page.setData(&sync, &color);
        page.show();
        (void)QTest::qWaitForWindowExposed(&page);
    }
    GuiDataSync sync;
    QColor color;
    ColorPage page;
    const ColorPageForm& ui() const { return page.form(); }
};

// Answers the next modal colour dialog: accept with a colour, or cancel.
void answerColorDialog(QColor accept)
{
    // The timer fires inside the dialog's own event loop, while the click that opened it is still
    // blocked. By then this function has returned, hence the capture by value.
    QTimer::singleShot(50, [accept] {
        auto* dlg = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        // An invalid QColor stands for Cancel.
        if (accept.isValid()) {
            dlg->setCurrentColor(accept);
            dlg->accept();
        } else {
            dlg->reject();
        }
    });
}

// A point 10 pixels right of and below the cell's top left corner, in the grid's own coordinates.
// With cells of 28 x 24 pixels, column 3 and row 1 give (94, 34).
QPoint gridCell(ColorGrid* g, int column, int row)
{
    return QPoint(column * g->cellSize().width() + 10, row * g->cellSize().height() + 10);
}

} // namespace colorpagetest

using namespace colorpagetest;

TEST(ColorPage, FormNamesTextsAndTabOrder)
{
    ColorPage page;
    const ColorPageForm& ui = page.form();
    EXPECT_EQ(page.objectName(), QStringLiteral("VezEdaviv__ColorPage"));
    // 36 is 4 + 32, the value a page has before setFlags is called.
    EXPECT_EQ(page.flags(), 36);
    EXPECT_EQ(ui.cbAlpha128->objectName(), QStringLiteral("cbAlpha128"));
    EXPECT_EQ(page.findChild<QPushButton*>(QStringLiteral("buOther"))->text(), QStringLiteral("A&ndere..."));
    EXPECT_EQ(ui.lbLRMode2->text(), QStringLiteral("&Benutzerdefinierte\nFarben:"));
    EXPECT_EQ(ui.lbTranparenz->buddy(), ui.slAlpha);
    EXPECT_EQ(ui.lbLRMode1->buddy(), ui.colgrBase);
    EXPECT_EQ(ui.slAlpha->maximum(), 255);
    EXPECT_EQ(ui.slAlpha->value(), 255);
    EXPECT_EQ(ui.colgrBase->columns(), 8);
    EXPECT_EQ(ui.colgrBase->rows(), 6);
    // The standard colours run down the columns: with 6 rows, column 1, row 0 holds colour 1 * 6 +
    // 0 = 6.
    EXPECT_EQ(ui.colgrBase->cellColor(1, 0), QColorDialog::standardColor(6));
    EXPECT_EQ(ui.colgrCustom->rows(), 2);
    const QList<QWidget*> order = {ui.colgrBase, ui.colgrCustom, ui.buBlack, ui.buWhite,
                                   ui.buTransparent, ui.buOther, ui.cbAlpha128, ui.slAlpha};
    // the next widget that Tab reaches (labels and plain widgets take no focus)
    auto nextTabStop = [](QWidget* w) {
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        return w;
    };
    for (int i = 0; i + 1 < order.size(); ++i)
        EXPECT_EQ(nextTabStop(order[i]), order[i + 1]) << i;
    // unbound: every control can be used but changes nothing
    QTest::mouseClick(ui.buBlack, Qt::LeftButton);
}

TEST(ColorPage, FlagsShowAndEnableTheirElements)
{
    struct Case
    {
        int flags;
        std::vector<const char*> visible;
        std::vector<const char*> hidden;
    };
    // With neither bit 1 nor bit 2 set, as in 36, the LR labels show. Bit 2 in 38 (2 + 4 + 32)
    // brings lbTBMode1 and lbTBMode2 instead and hides colbCurr, while bit 1 in the third row
    // shows colbCurr together with lbTBMode0.
    const Case cases[] = {
        {36, {"lbLRMode0", "lbLRMode1", "lbLRMode2", "colbCurr", "buBlack", "buOther"},
         {"lbTBMode0", "lbTBMode1", "lbTBMode2", "buWhite", "buTransparent", "slAlpha", "cbAlpha128", "wiSpace"}},
        {38, {"lbTBMode1", "lbTBMode2", "buBlack", "buOther"},
         {"lbTBMode0", "lbLRMode0", "lbLRMode1", "lbLRMode2", "colbCurr", "buWhite", "buTransparent", "wiSpace"}},
        {1 | 8 | 16 | 64 | 128, {"lbTBMode0", "lbTBMode1", "colbCurr", "buWhite", "buTransparent", "slAlpha",
                                  "lbTranparenz", "cbAlpha128", "wiSpace"},
         {"lbLRMode1", "buBlack", "buOther"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ColorPage page;
        page.setFlags(c.flags);
        // The page itself is not shown, so isVisible() would be false throughout; isVisibleTo()
        // tells whether the element would appear together with the page.
        for (const char* name : c.visible)
            EXPECT_TRUE(page.findChild<QWidget*>(QLatin1String(name))->isVisibleTo(&page)) << name;
        for (const char* name : c.hidden)
            EXPECT_FALSE(page.findChild<QWidget*>(QLatin1String(name))->isVisibleTo(&page)) << name;
    }
}

TEST(ColorPage, DisabledStandardColoursCannotBeChosen)
{
    // Bit 256 disables the base grid together with its label and leaves the custom grid usable.
    BoundPage p(36 | 256, QColor(Qt::white));
    EXPECT_FALSE(p.ui().colgrBase->isEnabled());
    EXPECT_FALSE(p.ui().lbLRMode1->isEnabled());
    EXPECT_TRUE(p.ui().colgrCustom->isEnabled());
    QSignalSpy changed(&p.sync, &GuiDataSync::si_guiChanged);
    QTest::mouseClick(p.ui().colgrBase, Qt::LeftButton, Qt::NoModifier, gridCell(p.ui().colgrBase, 0, 0));
    EXPECT_EQ(changed.count(), 0);
    // The cell gets a colour of its own, so the result does not depend on the custom colours
    // stored in QColorDialog.
    p.ui().colgrCustom->setCellColor(3, 1, QColor(1, 2, 3));
    QTest::mouseClick(p.ui().colgrCustom, Qt::LeftButton, Qt::NoModifier, gridCell(p.ui().colgrCustom, 3, 1));
    EXPECT_EQ(p.color, QColor(1, 2, 3));
    EXPECT_EQ(changed.count(), 1);
    // The first signal argument is the page that made the change.
    EXPECT_EQ(changed.at(0).at(0).value<QObject*>(), &p.page);
    ColorPage other;
    other.setFlags(36 | 512 | 1024);
    EXPECT_FALSE(other.form().colgrCustom->isEnabled());
    EXPECT_FALSE(other.form().buOther->isEnabled());
}

TEST(ColorPage, TransparencySliderAndHalfTransparentBox)
{
    BoundPage p(64 | 128, QColor(10, 20, 30));
    QSignalSpy changed(&p.sync, &GuiDataSync::si_guiChanged);
    p.ui().slAlpha->setFocus();
    p.ui().slAlpha->setValue(128);
    EXPECT_EQ(p.color.alpha(), 128);
    EXPECT_TRUE(p.ui().cbAlpha128->isChecked());
    EXPECT_EQ(changed.count(), 1);
    // The click lands at the left edge, on the check box's indicator. Unticking goes back to fully
    // opaque, not to an earlier alpha.
    QTest::mouseClick(p.ui().cbAlpha128, Qt::LeftButton, Qt::NoModifier, QPoint(4, p.ui().cbAlpha128->height() / 2));
    EXPECT_FALSE(p.ui().cbAlpha128->isChecked());
    EXPECT_EQ(p.color.alpha(), 255);
    EXPECT_EQ(p.ui().slAlpha->value(), 255);
    // One click counts once, although it also moves the slider from 128 to 255: the page's own
    // update of the slider is not reported as a second change.
    EXPECT_EQ(changed.count(), 2);
    QTest::keyClick(p.ui().slAlpha, Qt::Key_End); // already at 255: nothing
    EXPECT_EQ(changed.count(), 2);
    QTest::keyClick(p.ui().slAlpha, Qt::Key_Home);
    EXPECT_EQ(p.color.alpha(), 0);
    EXPECT_FALSE(p.ui().cbAlpha128->isChecked());
}

TEST(ColorPage, ButtonsAndGridsReplaceTheColour)
{
    // The start colour has alpha 128, so the box must be ticked from loading alone, before any
    // user action.
    BoundPage p(4 | 8 | 16 | 32 | 128, QColor(10, 20, 30, 128));
    EXPECT_TRUE(p.ui().cbAlpha128->isChecked());
    struct Case
    {
        QPushButton* button;
        QColor expected;
    };
    // The order matters: the last button leaves alpha 0, which the slider, check box and word
    // checks after the loop rely on.
    const Case cases[] = {{p.ui().buBlack, QColor(0, 0, 0)},
                          {p.ui().buWhite, QColor(255, 255, 255)},
                          {p.ui().buTransparent, QColor(255, 255, 255, 0)}};
    for (const Case& c : cases) {
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(p.color, c.expected);
        EXPECT_EQ(p.ui().colbCurr->currColor(), c.expected);
    }
    EXPECT_EQ(p.ui().slAlpha->value(), 0);
    EXPECT_FALSE(p.ui().cbAlpha128->isChecked());
    EXPECT_EQ(p.ui().colbCurr->wordFor(p.ui().colbCurr->currColor()), QStringLiteral("ungefüllt"));
    // a grid cell replaces the whole colour, alpha included
    QTest::mouseClick(p.ui().colgrBase, Qt::LeftButton, Qt::NoModifier, gridCell(p.ui().colgrBase, 2, 3));
    // Column 2, row 3 is colour 2 * 6 + 3 = 15. It is opaque, so the alpha of 0 left by
    // buTransparent must be gone.
    EXPECT_EQ(p.color, QColorDialog::standardColor(2 * 6 + 3));
    EXPECT_EQ(p.color.alpha(), 255);
    EXPECT_EQ(p.ui().colgrBase->currColor(), p.color);
}

TEST(ColorPage, OtherColourDialog)
{
    // QColorDialog keeps its custom colours in static storage shared by the whole process. This
    // one is set before the page is built, so that the page can take it over.
    QColorDialog::setCustomColor(0, QColor(11, 22, 33));
    BoundPage p(36, QColor(Qt::red));
    EXPECT_EQ(p.ui().colgrCustom->cellColor(0, 0), QColor(11, 22, 33));
    QSignalSpy changed(&p.sync, &GuiDataSync::si_guiChanged);

    // Changed while the page is already open, so the grid still holds the old colour. Even a
    // cancelled dialog must make the page read the custom colours again.
    QColorDialog::setCustomColor(0, QColor(44, 55, 66));
    answerColorDialog(QColor());
    QTest::mouseClick(p.ui().buOther, Qt::LeftButton);
    EXPECT_EQ(p.color, QColor(Qt::red));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(p.ui().colgrCustom->cellColor(0, 0), QColor(44, 55, 66)); // refreshed

    answerColorDialog(QColor(1, 2, 3));
    QTest::mouseClick(p.ui().buOther, Qt::LeftButton);
    EXPECT_EQ(p.color, QColor(1, 2, 3));
    EXPECT_EQ(changed.count(), 1);
}
