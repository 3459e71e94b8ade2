// The work raster panel in both forms on the real GUI: when each shows, the
// raster and triplet choice stored in the view's settings, the view's values
// shown without feedback and the tone-kind button.
#include "QuantAndInputScene.h"

#include "buttons/Switch.h"
#include "managers/IconManager.h"
#include "menus/QuantModeMenu.h"
#include "panels/WorkRasterWidget.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QToolButton>

using quantandinputscene::PanelScene;

namespace workrasterpaneltest {

// The lookup goes by object name, so renaming cbRaster in the panel makes this return null, and
// the tests use the result without a check. The triplet switch below depends on its name in the
// same way.
QComboBox* rasterBox(WorkRasterWidget* panel)
{
    return panel->findChild<QComboBox*>(QStringLiteral("cbRaster"));
}

VezEdaviv::Switch* tripletSwitch(WorkRasterWidget* panel)
{
    return panel->findChild<VezEdaviv::Switch*>(QStringLiteral("chkTriplet"));
}

// Works on a copy of the view's whole settings and replaces only the raster before storing it, so
// the other view settings keep their values between the rows of a test.
void setViewRaster(RecogView* view, int denominator, bool triplet)
{
    RecogViewSettings settings = view->viewSettings();
    settings.raster = RhythmRaster(denominator, triplet);
    view->setViewSettings(settings);
}

// QIcon has no comparison of its content, so icons are rendered at one common size and compared as
// images. An empty icon gives a null image, which the caller has to rule out.
QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage();
}

} // namespace workrasterpaneltest

namespace wrpt = workrasterpaneltest;

// One view is taken through all rows without a reset, so a row's result depends on the rows before
// it. The plain form follows the display mode alone: hidden in 1, shown in 2. The selection form
// follows the last selection that was not empty: tones show it, harmonies hide it, and clearing
// the selection leaves it as it is.
TEST(WorkRasterPanel, VisibilityPerFormModeAndSelection)
{
    PanelScene s;
    WorkRasterWidget* plain = s.edit()->workRasterWidget();
    WorkRasterWidget* forSel = s.edit()->workRasterWidget2();
    ASSERT_TRUE(plain && forSel);
    EXPECT_FALSE(plain->isForSelection());
    EXPECT_TRUE(forSel->isForSelection());
    EXPECT_TRUE(plain->isHidden()) << "no view";
    EXPECT_TRUE(forSel->isHidden()) << "no view";
    EXPECT_EQ(plain->title(), QStringLiteral("Töne bearbeiten & eingeben"));
    EXPECT_EQ(plain->titleToolTip(), QStringLiteral("Einstellungen zum Bearbeiten der Tongrenzen"));
    // The added harm line gives the document a harmony with index 0, which the harmonies row
    // selects.
    ASSERT_TRUE(s.open(quantandinputscene::threeVoicesText() + QStringLiteral("harm C@0-1 G7@1-2\n")));

    // The values are those of RecogSel, so a row's kind can be compared directly with the kind the
    // view reports.
    enum SelKind { None = RecogSel::KindNone, Tones = RecogSel::KindTones, Harmonies = RecogSel::KindHarmonies };
    // The order of the rows matters: the same input, mode 2 with nothing selected, expects the
    // selection form hidden in the second row and shown in the fourth, because tones were selected
    // in between.
    struct Row {
        const char* what;
        int mode;
        SelKind sel;
        bool plainShown;
        bool selShown;
    } rows[] = {
        { "recognition, nothing selected", 1, None, false, false },
        { "post-processing, nothing selected", 2, None, true, false },
        { "post-processing, tones", 2, Tones, true, true },
        { "nothing selected again: the selection form stays", 2, None, true, true },
        { "recognition, still nothing: the selection form stays", 1, None, false, true },
        { "harmonies", 2, Harmonies, true, false },
        { "nothing selected after harmonies", 2, None, true, false },
        { "recognition, tones", 1, Tones, false, true },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        s.view()->setDisplayMode(r.mode);
        RecogSel sel;
        if (r.sel == Tones)
            sel.setTones({ RecogSelTone(0, 1) });
        else if (r.sel == Harmonies)
            sel.setHarmonies({ 0 });
        s.view()->setSelection(sel, false);
        // Checked before the visibility, since a selection the view did not take over would make
        // the two checks below judge another state than the row describes.
        ASSERT_EQ(s.view()->selection().kind, int(r.sel));
        EXPECT_EQ(plain->isHidden(), !r.plainShown);
        EXPECT_EQ(forSel->isHidden(), !r.selShown);
    }
}

// Drives the panel's own controls and reads the result back from the view's settings. The editor's
// step count must stay the same, so a raster choice does not become an undoable edit of the
// document.
TEST(WorkRasterPanel, ChoicesStoreTheViewsRasterWithoutAnEdit)
{
    PanelScene s;
    ASSERT_TRUE(s.open(quantandinputscene::threeVoicesText()));
    RecogDoc* doc = s.opened;
    s.view()->setDisplayMode(RecogView::DisplayPost);
    WorkRasterWidget* panel = s.edit()->workRasterWidget();
    // Starts at 1/8, which is not among the rows. Each row then differs from the value before it,
    // which is needed because a combo box reports only a real change of its index.
    wrpt::setViewRaster(s.view(), 8, false);
    const int steps = doc->editor()->stepCount();

    struct Row {
        const char* text;
        int denominator;
    } rows[] = { { "1/16", 16 }, { "1/1", 1 }, { "1/32", 32 }, { "1/4", 4 } };
    for (const Row& r : rows) {
        const int index = wrpt::rasterBox(panel)->findText(QLatin1String(r.text));
        // findText gives -1 for a missing entry, and setCurrentIndex(-1) would clear the box
        // instead of choosing something.
        ASSERT_GE(index, 0) << r.text;
        EXPECT_EQ(wrpt::rasterBox(panel)->itemData(index).toInt(), r.denominator);
        wrpt::rasterBox(panel)->setCurrentIndex(index);
        EXPECT_EQ(s.view()->viewSettings().raster, RhythmRaster(r.denominator, false)) << r.text;
    }
    // The triplet switch changes only the triplet flag.
    wrpt::tripletSwitch(panel)->click();
    // The 4 comes from the last row above, 1/4. Reordering the rows changes the value expected
    // here and after the second click.
    EXPECT_EQ(s.view()->viewSettings().raster, RhythmRaster(4, true));
    wrpt::tripletSwitch(panel)->click();
    EXPECT_EQ(s.view()->viewSettings().raster, RhythmRaster(4, false));
    EXPECT_EQ(doc->editor()->stepCount(), steps);
}

// The opposite direction: the raster is set on the view and the panel has to follow. The spies on
// the two controls must stay at zero although their values change, so the panel has to fill them
// with their signals blocked.
TEST(WorkRasterPanel, ViewValuesShownWithoutFeedback)
{
    PanelScene s;
    ASSERT_TRUE(s.open(quantandinputscene::threeVoicesText()));
    s.view()->setDisplayMode(RecogView::DisplayPost);
    WorkRasterWidget* panel = s.edit()->workRasterWidget();
    // The spies are created after the display mode is set, so they count only what the loop below
    // causes.
    QSignalSpy settingsSpy(s.view(), &RecogView::si_viewSettingsChanged);
    QSignalSpy rasterSpy(wrpt::rasterBox(panel), qOverload<int>(&QComboBox::currentIndexChanged));
    QSignalSpy tripletSpy(wrpt::tripletSwitch(panel), &QAbstractButton::toggled);

    struct Row {
        int denominator;
        bool triplet;
        const char* shown; // an unknown denominator keeps the item
    } rows[] = { { 8, false, "1/8" }, { 16, true, "1/16" }, { 12, false, "1/16" }, { 2, true, "1/2" } };
    int set = 0;
    for (const Row& r : rows) {
        wrpt::setViewRaster(s.view(), r.denominator, r.triplet);
        ++set;
        EXPECT_EQ(wrpt::rasterBox(panel)->currentText(), QLatin1String(r.shown)) << r.denominator;
        EXPECT_EQ(wrpt::tripletSwitch(panel)->isChecked(), r.triplet) << r.denominator;
        // Only the test's own changes reached the view.
        EXPECT_EQ(settingsSpy.count(), set);
        // The third row shows why this is checked: the view holds 12, the box still shows 1/16,
        // and a panel writing its shown value back would turn the 12 into 16.
        EXPECT_EQ(s.view()->viewSettings().raster, RhythmRaster(r.denominator, r.triplet));
    }
    EXPECT_EQ(rasterSpy.count(), 0);
    EXPECT_EQ(tripletSpy.count(), 0);
}

// The button's text and icon must follow the view's sound settings when these are changed from
// outside the panel.
TEST(WorkRasterPanel, ModeButtonShowsTheToneKind)
{
    PanelScene s;
    ASSERT_TRUE(s.open(quantandinputscene::threeVoicesText()));
    s.view()->setDisplayMode(RecogView::DisplayPost);
    WorkRasterWidget* panel = s.edit()->workRasterWidget();
    auto* button = panel->findChild<QToolButton*>(QStringLiteral("buQuantMode"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->menu(), panel->quantPopup());
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(panel->quantMenu()->view(), s.view());
    IconManager* icons = s.gui->iconManager();
    struct Row {
        bool quantised;
        const char* text;
        const char* icon;
    } rows[] = { { false, "Unquantisiert", "soundMidiNotQuant-black" },
                 { true, "Quantisiert", "soundMidiQuant-black" } };
    // The rows hold both values of the flag, so the second one is a real change whatever the view
    // started with.
    for (const Row& r : rows) {
        SoundSettings sound = s.view()->soundSettings();
        sound.quantised = r.quantised;
        s.view()->setSoundSettings(sound);
        EXPECT_EQ(button->text(), QLatin1String(r.text));
        const QImage expected = wrpt::iconImage(icons->icon(QLatin1String(r.icon)));
        // Without this check a missing icon resource would go unnoticed, as two null images
        // compare equal.
        ASSERT_FALSE(expected.isNull()) << r.icon;
        EXPECT_EQ(wrpt::iconImage(button->icon()), expected) << r.icon;
    }
}
