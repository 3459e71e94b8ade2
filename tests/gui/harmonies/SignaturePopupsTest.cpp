// The time-signature and clef popups bound to a transcription view of the
// program's edit manager.
#include "../panels/QuantAndInputScene.h"

#include "base/Clef.h"
#include "clef/widgetClefEdit.h"
#include "document/VoiceTable.h"
#include "menus/ClefMenu.h"
#include "menus/MusicTimeMenu.h"

#include "Wait.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>

namespace signaturepopupstest {

using quantandinputscene::PanelScene;

// Waits until the editor has finished its work on the document.
::testing::AssertionResult idle(RecogDoc* doc)
{
    // Edits may still be worked on after the call that filed them returns, so the tests wait here
    // before the next edit.
    return testsupport::waitTrue(
        "the editor has finished", [doc] { return !doc->editor()->isFinishing(); }, 20000);
}

TEST(TimePopup, NumeratorAndDenominatorEachFileAStep)
{
    PanelScene scene;
    ASSERT_TRUE(scene.open(QStringLiteral("meter 3/4\n") + quantandinputscene::threeVoicesText()));
    RecogDoc* doc = scene.opened;
    MusicTimeMenu menu(nullptr);
    // Without a view the popup has nothing to edit and stays disabled.
    EXPECT_FALSE(menu.isEnabled());
    const int steps = PanelScene::steps(doc);
    menu.setView(scene.view());
    EXPECT_TRUE(menu.isEnabled());
    EXPECT_EQ(menu.numeratorBox()->value(), 3);
    EXPECT_EQ(menu.denominatorBox()->currentText(), QStringLiteral("4"));
    // Binding fills both boxes from the document. These changes made by the program must not be
    // taken for user input and file a step.
    EXPECT_EQ(PanelScene::steps(doc), steps);

    menu.numeratorBox()->setValue(6);
    EXPECT_EQ(PanelScene::steps(doc), steps + 1);
    EXPECT_EQ(PanelScene::undoText(doc), QStringLiteral("Takt"));
    EXPECT_EQ(doc->beatTable().musicTime.num, 6);
    // Changing one part keeps the other: 3/4 becomes 6/4 here and 6/8 after the next edit.
    EXPECT_EQ(doc->beatTable().musicTime.den, 4);
    ASSERT_TRUE(idle(doc));

    // The entry is found by its data value, so the test does not depend on the order of the list.
    menu.denominatorBox()->setCurrentIndex(menu.denominatorBox()->findData(8));
    EXPECT_EQ(PanelScene::steps(doc), steps + 2);
    EXPECT_EQ(doc->beatTable().musicTime.num, 6);
    EXPECT_EQ(doc->beatTable().musicTime.den, 8);
    ASSERT_TRUE(idle(doc));

    QSpinBox* num = menu.numeratorBox();
    EXPECT_EQ(num->minimum(), 1);
    EXPECT_EQ(num->maximum(), 32);
    num->setValue(1);
    // At the minimum the Down key has no effect, so the numerator can't reach 0.
    QTest::keyClick(num, Qt::Key_Down);
    EXPECT_EQ(num->value(), 1);

    menu.setView(nullptr);
    EXPECT_FALSE(menu.isEnabled());
}

// Finds a button by the clef code in its "data" property, not by icon or position. Returns null
// when the toolbar or the code is missing, so callers check before clicking.
QAbstractButton* clefButton(ClefMenu& menu, int code)
{
    auto* bar = menu.findChild<QToolBar*>(QStringLiteral("ClefToolbar"));
    if (!bar)
        return nullptr;
    for (QAbstractButton* b : bar->findChildren<QAbstractButton*>())
        if (b->property("data").toInt() == code)
            return b;
    return nullptr;
}

TEST(ClefPopup, OkFilesTheChosenClefForItsStaffOnly)
{
    PanelScene scene;
    ASSERT_TRUE(scene.open(QStringLiteral("staves treble:2 treble\n"
                                              "voice 0: 67@0-1/4\n"
                                              "voice 1: 60@0-1/2\n"
                                              "voice 2: 55@0-1\n")));
    RecogDoc* doc = scene.opened;
    ASSERT_EQ(doc->voiceTable().staffCount(), 2);
    // Clefs are compared by their quint8 code, the same form that the clef editor and the button
    // property use.
    const quint8 treble = quint8(Clef::createTreble());
    const quint8 bass = quint8(Clef::createBass());
    ClefMenu menu(nullptr);
    EXPECT_FALSE(menu.isEnabled());
    int closed = 0;
    QObject::connect(&menu, &ClefMenu::si_closeMenu, [&]() { ++closed; });

    // Chosen, then closed without OK: nothing changes.
    const int steps = PanelScene::steps(doc);
    menu.setView(scene.view(), 1);
    EXPECT_TRUE(menu.isEnabled());
    EXPECT_EQ(menu.clefEdit()->clef(), treble);
    QAbstractButton* bassButton = clefButton(menu, bass);
    ASSERT_TRUE(bassButton);
    // The click changes only the popup's own clef; the document keeps treble until OK.
    bassButton->click();
    EXPECT_EQ(menu.clefEdit()->clef(), bass);
    EXPECT_EQ(PanelScene::steps(doc), steps);
    EXPECT_EQ(quint8(doc->voiceTable().staffClefs().at(1)), treble);

    // Bound again and confirmed with OK: one step for staff 1.
    menu.setView(scene.view(), 1);
    // Binding again reads the staff's clef from the document, which drops the bass chosen before
    // without OK.
    EXPECT_EQ(menu.clefEdit()->clef(), treble);
    // This button was looked up after the first binding, so the test relies on setView keeping the
    // toolbar's buttons alive.
    bassButton->click();
    auto* buttons = menu.findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons);
    buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(PanelScene::steps(doc), steps + 1);
    EXPECT_EQ(PanelScene::undoText(doc), QStringLiteral("Schlüssel"));
    EXPECT_EQ(quint8(doc->voiceTable().staffClefs().at(1)), bass);
    // Staff 0 also started as treble, so an edit written to the wrong staff or to both would show
    // here.
    EXPECT_EQ(quint8(doc->voiceTable().staffClefs().at(0)), treble);
    // Only OK asks for the menu to close; binding again and choosing a clef did not.
    EXPECT_EQ(closed, 1);

    // Reopened for the other staff it shows that staff's clef.
    menu.setView(scene.view(), 0);
    EXPECT_EQ(menu.clefEdit()->clef(), treble);
    // Going back to staff 1 shows the stored bass, so the popup follows the staff it is bound to
    // and not its last choice.
    menu.setView(scene.view(), 1);
    EXPECT_EQ(menu.clefEdit()->clef(), bass);
}

} // namespace signaturepopupstest
