// The quantisation controls: the raster/rest/triplet group on its own, the
// recognition panel's undoable quantisation steps through the edit manager,
// and the two controls of the view's quantised-tones flag.
#include "QuantAndInputScene.h"

#include "buttons/Switch.h"
#include "panels/CQuantGuiGroup.h"
#include "menus/QuantModeMenu.h"
#include "panels/QuantWidget.h"
#include "panels/RecogQuantWidget.h"
#include "panels/WorkRasterWidget.h"

#include <QAction>
#include <QComboBox>
#include <QRadioButton>
#include <QSignalSpy>

using quantandinputscene::acceptMessageBox;
using quantandinputscene::ModalAnswerer;
using quantandinputscene::PanelScene;

namespace quantpanelstest {

// Finds a combo box by object name anywhere below w. findChild returns null when no child matches,
// and the tests dereference the result directly, so the name must be one that the panel really
// uses.
QComboBox* combo(QWidget* w, const char* name)
{
    return w->findChild<QComboBox*>(QLatin1String(name));
}

// Chooses the item with that data as a user would (the change signals run).
void choose(QComboBox* box, int data)
{
    // findData returns -1 when no item carries the data. The assertion then leaves only this
    // helper: the calling test goes on with the box unchanged.
    const int index = box->findData(data);
    ASSERT_GE(index, 0) << data;
    // Qt emits the change signal only when the index really differs, so choosing the item already
    // shown would test nothing.
    box->setCurrentIndex(index);
}

// Builds the value to show or to expect. Raster and rest are narrowed to eight bits and the
// triplet flag is stored as 0 or 1; what isn't set here keeps the defaults of CQuantSettings.
CQuantSettings quantOf(int raster, int rest0, bool triplet = true)
{
    CQuantSettings q;
    q.raster = std::uint8_t(raster);
    q.rest0 = std::uint8_t(rest0);
    q.triplet = triplet ? 1 : 0;
    return q;
}

} // namespace quantpanelstest

namespace qpt = quantpanelstest;

// Raster and rest are denominators, so the larger number is the shorter length, and 0 stands for
// no rest. With raster 8, choosing rest 16 asks for something shorter than the raster and the rest
// is set to 8. Each row uses a fresh widget, so no row depends on the one before.
TEST(QuantGuiGroup, SmallestRestNeverShorterThanTheRaster)
{
    struct Row {
        const char* what;
        int raster, rest0;      // shown before
        bool chooseRaster;      // else the rest is chosen
        int chosen;
        int rasterAfter, restAfter;
        bool box;
        // Number of change signals expected. It is 0 when the correction ends at the value shown
        // before: 8/8 with rest 16 chosen falls back to 8/8. From 8/4 the same choice ends at 8/8,
        // which is a change and is reported once.
        int emitted;
    } rows[] = {
        { "rest 1/16 under raster 1/8, value as before", 8, 8, false, 16, 8, 8, true, 0 },
        { "rest 1/16 under raster 1/8, value changes", 8, 4, false, 16, 8, 8, true, 1 },
        { "longer rest", 8, 8, false, 4, 8, 4, false, 1 },
        { "no rest with the finest raster", 32, 8, false, 0, 32, 0, false, 1 },
        { "finest raster with no rest", 1, 0, true, 32, 32, 0, false, 1 },
        { "coarser raster pulls the rest along", 8, 8, true, 4, 4, 4, true, 1 },
        { "finer raster keeps the rest", 8, 8, true, 16, 16, 8, false, 1 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        QuantWidget w;
        w.setQuant(qpt::quantOf(r.raster, r.rest0));
        // The spy is attached after setQuant, so that only the user's choice is counted.
        QSignalSpy spy(&w, &QuantWidget::si_quantChanged);
        // The answerer has to be running before the choice, because the message box opens inside
        // that call and has to be closed for the call to return.
        ModalAnswerer answer(acceptMessageBox);
        qpt::choose(qpt::combo(&w, r.chooseRaster ? "cbRaster" : "cbRest0"), r.chosen);
        EXPECT_EQ(answer.count(), r.box ? 1 : 0);
        if (r.box) {
            EXPECT_EQ(answer.title(), QStringLiteral("Kleinste Pause"));
            EXPECT_EQ(answer.text(),
                      QStringLiteral("Die kleinste Pause kann nicht kürzer sein als das Raster und wurde angepasst."));
        }
        EXPECT_EQ(qpt::combo(&w, "cbRaster")->currentData().toInt(), r.rasterAfter);
        EXPECT_EQ(qpt::combo(&w, "cbRest0")->currentData().toInt(), r.restAfter);
        // Has to stop the test on a mismatch, as spy.last() below needs at least one recorded
        // signal.
        ASSERT_EQ(spy.count(), r.emitted);
        if (r.emitted) {
            // The reported value already holds the corrected rest.
            const auto q = spy.last().at(0).value<CQuantSettings>();
            EXPECT_EQ(q, qpt::quantOf(r.rasterAfter, r.restAfter));
        }
    }
}

// Raster 12 has no item in the box, so the second setQuant leaves 16 showing. The click then
// reports 16, 4 and triplet on, which shows that the reported value is built from the controls and
// not from the 12 passed last.
TEST(QuantGuiGroup, ShowingAValueWithoutItemKeepsTheControls)
{
    QuantWidget w;
    w.setQuant(qpt::quantOf(16, 4, false));
    w.setQuant(qpt::quantOf(12, 4, false));
    EXPECT_EQ(qpt::combo(&w, "cbRaster")->currentData().toInt(), 16);
    // The next user change reads the controls.
    QSignalSpy spy(&w, &QuantWidget::si_quantChanged);
    // The triplet switch was shown off, so one click turns it on and leaves raster and rest alone.
    w.findChild<VezEdaviv::Switch*>(QStringLiteral("chkTriplet"))->click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.last().at(0).value<CQuantSettings>(), qpt::quantOf(16, 4, true));
}

// The same rest rule with a document behind it. From 16/16, choosing raster 8 also moves the rest
// to 8, and both changes go into a single undo step. From 8/8, choosing rest 16 is corrected back
// to 8/8, which equals the document, so no step is filed although the box appears.
TEST(RecogQuantPanel, ChoicesFileOneQuantisationStepOrNone)
{
    struct Row {
        const char* what;
        int docRaster, docRest;
        bool chooseRaster;
        int chosen;
        bool box;
        int steps;
        int rasterAfter, restAfter;
    } rows[] = {
        { "raster 1/8 over rest 1/16", 16, 16, true, 8, true, 1, 8, 8 },
        { "rest 1/16 under raster 1/8 equals the document", 8, 8, false, 16, true, 0, 8, 8 },
        { "shorter rest than before", 8, 4, false, 8, false, 1, 8, 8 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        PanelScene s;
        // The starting value is written before the document is added and without going through the
        // editor, so the step index can be compared with plain 0 or 1 below.
        ASSERT_TRUE(s.open(quantandinputscene::threeVoicesText(), [&](RecogDoc& d) {
            d.result().quant = qpt::quantOf(r.docRaster, r.docRest);
        }));
        RecogDoc* doc = s.opened;
        // The panel is hidden in the other display modes, so the mode has to be set before its
        // controls are read.
        s.view()->setDisplayMode(RecogView::DisplayRecog);
        RecogQuantWidget* panel = s.edit()->recogQuantWidget();
        ASSERT_TRUE(panel);
        ASSERT_FALSE(panel->isHidden());
        EXPECT_EQ(qpt::combo(panel, "cbRaster")->currentData().toInt(), r.docRaster);
        EXPECT_EQ(qpt::combo(panel, "cbRest0")->currentData().toInt(), r.docRest);
        {
            // The block ends the answerer's life, and with it its timer, before the document is
            // checked.
            ModalAnswerer answer(acceptMessageBox);
            qpt::choose(qpt::combo(panel, r.chooseRaster ? "cbRaster" : "cbRest0"), r.chosen);
            EXPECT_EQ(answer.count(), r.box ? 1 : 0);
        }
        EXPECT_EQ(PanelScene::steps(doc), r.steps);
        if (r.steps)
            EXPECT_EQ(PanelScene::undoText(doc), QStringLiteral("Quantisierung"));
        EXPECT_EQ(doc->result().quant, qpt::quantOf(r.rasterAfter, r.restAfter));
    }
}

// Follows one value both ways: the switch writes to the document through a step, and undo or an
// outside change writes back to the controls. The second direction must not file a step, or each
// refresh would disturb the undo history.
TEST(RecogQuantPanel, TripletSwitchAndUndoShowTheDocumentWithoutASecondStep)
{
    PanelScene s;
    ASSERT_TRUE(s.open(quantandinputscene::threeVoicesText(),
                           [](RecogDoc& d) { d.result().quant = qpt::quantOf(16, 8, true); }));
    RecogDoc* doc = s.opened;
    s.view()->setDisplayMode(RecogView::DisplayRecog);
    RecogQuantWidget* panel = s.edit()->recogQuantWidget();
    auto* triplet = panel->findChild<VezEdaviv::Switch*>(QStringLiteral("chkTriplet"));
    ASSERT_TRUE(triplet);
    EXPECT_TRUE(triplet->isChecked());

    triplet->click();
    EXPECT_EQ(PanelScene::steps(doc), 1);
    EXPECT_EQ(PanelScene::undoText(doc), QStringLiteral("Quantisierung"));
    EXPECT_EQ(doc->result().quant, qpt::quantOf(16, 8, false));

    // The undo shows the document's value again; showing it files nothing,
    // so the step stays to be redone.
    s.edit()->action(EditManager::ActUndo)->trigger();
    EXPECT_EQ(doc->result().quant, qpt::quantOf(16, 8, true));
    EXPECT_TRUE(triplet->isChecked());
    // Index 0 with a step count of 1 means that the step is undone but still held. A step filed by
    // the refresh would put the index back to 1.
    EXPECT_EQ(doc->editor()->index(), 0);
    EXPECT_EQ(doc->editor()->stepCount(), 1);

    // A change of the document from elsewhere is shown without a step.
    doc->result().quant = qpt::quantOf(4, 0, true);
    // The assignment above bypasses the editor, so the test has to announce the change itself
    // before the boxes can show 4 and 0.
    doc->emitChanged(32);
    EXPECT_EQ(qpt::combo(panel, "cbRaster")->currentData().toInt(), 4);
    EXPECT_EQ(qpt::combo(panel, "cbRest0")->currentData().toInt(), 0);
    EXPECT_EQ(doc->editor()->index(), 0);
    EXPECT_EQ(doc->editor()->stepCount(), 1);
}

TEST(RecogQuantPanel, ShownInTheRecognitionModeOnly)
{
    PanelScene s;
    RecogQuantWidget* panel = s.edit()->recogQuantWidget();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isHidden()) << "no view";
    EXPECT_FALSE(panel->isExpanded());
    EXPECT_EQ(panel->title(), QStringLiteral("Quantisierung"));
    ASSERT_TRUE(s.open(quantandinputscene::threeVoicesText()));
    // Mode 1 is the recognition mode. It comes twice so that the panel is also seen to return
    // after mode 2 has hidden it.
    for (int mode : { 0, 1, 2, 1 }) {
        s.view()->setDisplayMode(mode);
        EXPECT_EQ(panel->isHidden(), mode != 1) << mode;
    }
}

// Uses a menu of its own, which stays disabled until it is given a view. All four combinations of
// the two flags are tried, so a control tied to the wrong flag would show up.
TEST(QuantModeMenu, DisabledWithoutViewAndShowsTheViewsFlags)
{
    PanelScene s;
    ASSERT_TRUE(s.open(quantandinputscene::threeVoicesText()));
    QuantModeMenu menu;
    EXPECT_FALSE(menu.isEnabled());
    for (bool quantised : { false, true }) {
        for (bool sync : { false, true }) {
            SoundSettings sound = s.view()->soundSettings();
            sound.quantised = quantised;
            s.view()->setSoundSettings(sound);
            ToneEditSettings edit = s.view()->toneEditSettings();
            edit.syncQuant = sync;
            s.view()->setToneEditSettings(edit);
            // The view is handed over again after both flags are written, so the menu reads them
            // afresh for each combination.
            menu.setView(s.view());
            EXPECT_TRUE(menu.isEnabled());
            EXPECT_EQ(menu.findChild<QRadioButton*>(QStringLiteral("rbUnquant"))->isChecked(), !quantised);
            EXPECT_EQ(menu.findChild<QRadioButton*>(QStringLiteral("rbQuant"))->isChecked(), quantised);
            EXPECT_EQ(menu.findChild<VezEdaviv::Switch*>(QStringLiteral("chkSync"))->isChecked(), sync);
        }
    }
    // The switch writes the view's synchronisation flag.
    auto* sync = menu.findChild<VezEdaviv::Switch*>(QStringLiteral("chkSync"));
    // The last combination left the synchronisation flag on, so this click must turn it off in the
    // view.
    sync->click();
    EXPECT_FALSE(s.view()->toneEditSettings().syncQuant);
    menu.setView(nullptr);
    EXPECT_FALSE(menu.isEnabled());
}

// Two controls in different panels stand for one flag of the view. Each is clicked in turn, and
// the other is read after the change to the mode in which its panel is used.
TEST(QuantModeMenu, MenuAndActiveSwitchChangeTheSameFlagAndShowEachOther)
{
    PanelScene s;
    ASSERT_TRUE(s.open(quantandinputscene::threeVoicesText()));
    RecogView* view = s.view();
    WorkRasterWidget* raster = s.edit()->workRasterWidget();
    RecogQuantWidget* quant = s.edit()->recogQuantWidget();
    ASSERT_TRUE(raster && quant);
    QuantModeMenu* menu = raster->quantMenu();
    auto* active = quant->findChild<VezEdaviv::Switch*>(QStringLiteral("chkActive"));
    auto* rbQuant = menu->findChild<QRadioButton*>(QStringLiteral("rbQuant"));
    auto* rbUnquant = menu->findChild<QRadioButton*>(QStringLiteral("rbUnquant"));
    // The flag must start as true, otherwise the click on the unquantised button below would
    // change nothing and prove nothing.
    ASSERT_TRUE(view->soundSettings().quantised);

    // The menu lives in post-processing, the switch in recognition.
    view->setDisplayMode(RecogView::DisplayPost);
    ASSERT_TRUE(menu->isEnabled());
    rbUnquant->click();
    EXPECT_FALSE(view->soundSettings().quantised);
    view->setDisplayMode(RecogView::DisplayRecog);
    EXPECT_FALSE(active->isChecked());

    // The switch was just seen to be off, so this click turns the flag on again, and the menu's
    // buttons must follow.
    active->click();
    EXPECT_TRUE(view->soundSettings().quantised);
    view->setDisplayMode(RecogView::DisplayPost);
    EXPECT_TRUE(rbQuant->isChecked());
    EXPECT_FALSE(rbUnquant->isChecked());
}
