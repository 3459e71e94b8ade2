/*
 * Google Test cases for the settings dialog, its pages and the manager that opens it. They work at
 * three levels: a single page built on a config record and a GuiDataSync, a whole ConfigDlg built
 * on five records, and the dialog run modally through the ConfigManager's actions in a GUI scene.
 * Pages write into their record as soon as a control changes, so many checks drive a widget and
 * then read the record. Recorder functions replace the sound services for the length of each test,
 * and modal runs register their answer before they trigger the action.
 */
#include "dialogs/ConfigDlg.h"
#include "frame/ConfigManager.h"
#include "dialogs/ConfigPages.h"
#include "frame/ConfigSoundAccess.h"
#include "frame/HelpManager.h"
#include "managers/EditManager.h"

#include "GuiTestKit.h"
#include "MenusTestKit.h"
#include "app/AppConfig.h"
#include "settings/DisplayManagConfig.h"
#include "bars/HelpField.h"
#include "binder/GuiDataSync.h"
#include "document/DocManagConfig.h"
#include "settings/EditManagConfig.h"
#include "managers/DisplayManager.h"
#include "shell/MainWindow.h"
#include "sound/SoundManagConfig.h"
#include "sound/SoundManager.h"
#include "views/ObjManagerInst.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace configdlgtest {

// Records what the pages ask of the sound services.
struct SoundRecorder
{
    // Read at call time through the captured pointer, so a test can change the list up to the
    // moment a page asks for the names.
    QStringList devices;
    QList<ScoreSoundSound> played;
    // Plays the user in both choosers: true writes a new value into the sound, false leaves it
    // untouched and reports a cancelled choice.
    bool accept = true;
    QString chosenDevice = QStringLiteral("Gewählt");
    // The hooks found at construction, which the destructor puts back so that they do not leak
    // into the next test.
    ConfigSoundAccess saved;

    // Swaps the shared hooks for functions that capture this, so the recorder has to stay at one
    // address and outlive the pages that call them.
    SoundRecorder()
    {
        // This copy must come before the assignments below; afterwards current() already holds the
        // test functions.
        saved = ConfigSoundAccess::current();
        ConfigSoundAccess& access = ConfigSoundAccess::current();
        access.deviceNames = [this]() { return devices; };
        // The prefixes tie a label to its field: device Alt becomes D:Alt and instrument 41
        // becomes S:41.
        access.soundNames = [](const ScoreSoundSound& s, QString& name, QString& description) {
            name = QStringLiteral("D:") + s.device;
            description = QStringLiteral("S:%1").arg(s.instr);
        };
        access.selectDevice = [this](ScoreSoundSound& s, QWidget*) {
            if (accept)
                s.device = chosenDevice;
            return accept;
        };
        // An accepted choice changes instr and leaves device alone, so a test can tell this
        // chooser from the one above.
        access.selectSound = [this](ScoreSoundSound& s, QWidget*) {
            if (accept)
                s.instr = 41;
            return accept;
        };
        // Keeps a copy of the sound instead of playing it, so the requested device and volume can
        // be checked apart from the record.
        access.playTestSound = [this](const ScoreSoundSound& s) { played.append(s); };
    }
    ~SoundRecorder() { ConfigSoundAccess::current() = saved; }
};

// The records of one dialog.
struct Records
{
    // The dialog gets pointers to these members, so a Records object is declared before the dialog
    // and has to outlive it.
    AppConfig app;
    DocManagConfig doc;
    SoundManagConfig sound;
    DisplayManagConfig display;
    EditManagConfig edit;
};

// The recorder is a member, so the sound hooks are swapped before SetUp runs and restored after
// TearDown.
class ConfigDlgTest : public menustest::SettingsFixture
{
protected:
    // Compares trimmed texts because sub-items are indented by three spaces, so "Mithören" finds "
    // Mithören". Returns the first match, or null if there is none.
    QListWidgetItem* item(ConfigDlg& dlg, const QString& text)
    {
        for (int i = 0; i < dlg.pageList()->count(); ++i)
            if (dlg.pageList()->item(i)->text().trimmed() == text)
                return dlg.pageList()->item(i);
        return nullptr;
    }
    // Sends a real mouse click instead of setting the row, so the list's own click handling takes
    // part. ASSERT_NE leaves only this helper; the calling test carries on after the recorded
    // failure.
    void clickItem(ConfigDlg& dlg, const QString& text)
    {
        QListWidgetItem* it = item(dlg, text);
        ASSERT_NE(it, nullptr) << text.toStdString();
        // Item rectangles are given in viewport coordinates, so the click has to go to the
        // viewport and not to the list widget itself.
        const QRect rect = dlg.pageList()->visualItemRect(it);
        QTest::mouseClick(dlg.pageList()->viewport(), Qt::LeftButton, {}, rect.center());
        QCoreApplication::processEvents();
    }
    SoundRecorder m_sound;
};

// Four headings and seven sub-items make eleven rows, while the stack holds eight widgets, so a
// list row cannot be used as a stack index.
TEST_F(ConfigDlgTest, ListHasTheElevenItemsWithHeadingsInBold)
{
    Records r;
    ConfigDlg dlg(&r.app, &r.doc, &r.sound, &r.display, &r.edit);
    const QStringList texts{QStringLiteral("Allgemein"),      QStringLiteral("   Speichern"),
                            QStringLiteral("   Experte"),     QStringLiteral("Noteneingabe"),
                            QStringLiteral("   Tastatur"),    QStringLiteral("Ansicht"),
                            QStringLiteral("   Hinweisdialoge"), QStringLiteral("Sound"),
                            QStringLiteral("   Vorspiel"),    QStringLiteral("   Mithören"),
                            QStringLiteral("   Mausklavier und Harmonien")};
    ASSERT_EQ(dlg.pageList()->count(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        QListWidgetItem* it = dlg.pageList()->item(i);
        EXPECT_EQ(it->text(), texts.at(i));
        const bool heading = it->data(ConfigDlg::HeadingRole).toBool();
        // The indentation is the reference: a text without a leading space must carry HeadingRole,
        // and the bold font must follow that role.
        EXPECT_EQ(heading, !texts.at(i).startsWith(QLatin1Char(' ')));
        EXPECT_EQ(it->font().bold(), heading);
    }
    // The placeholder and the seven pages, in order.
    const QStringList pages{QStringLiteral("wiBasePage1"),       QStringLiteral("ConfigSavePage"),
                            QStringLiteral("ConfigExpertPage"),  QStringLiteral("ConfigInputKeyboardPage"),
                            QStringLiteral("ConfigDisplayPage"), QStringLiteral("ConfigPlaybackPage"),
                            QStringLiteral("ConfigSoundFeedbackPage"), QStringLiteral("ConfigSoundClavHarmPage")};
    ASSERT_EQ(dlg.stack()->count(), pages.size());
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(dlg.stack()->widget(i)->objectName(), pages.at(i));
}

// The inner scope destroys the first dialog before the second one is built, so the remembered page
// has to be kept outside the dialog object.
TEST_F(ConfigDlgTest, RemembersThePageAndHeadingsSelectTheirFirstPage)
{
    Records r;
    {
        // First opening: the save page.
        ConfigDlg dlg(&r.app, &r.doc, &r.sound, &r.display, &r.edit);
        EXPECT_EQ(dlg.pageList()->currentItem()->text(), QStringLiteral("   Speichern"));
        EXPECT_EQ(dlg.stack()->currentWidget()->objectName(), QStringLiteral("ConfigSavePage"));
        EXPECT_EQ(dlg.helpTarget(), QStringLiteral("configSave"));

        // The heading "Sound" shows the playback page and moves the selection
        // onto "Vorspiel".
        dlg.show();
        // While a heading is current, help opens the general topic.
        dlg.pageList()->setCurrentRow(3);
        // Row 3 is the heading "Noteneingabe". The target is read before events are processed
        // again, while the heading is still the current item.
        EXPECT_EQ(dlg.helpTarget(), QStringLiteral("config"));
        clickItem(dlg, QStringLiteral("Sound"));
        QCoreApplication::processEvents();
        EXPECT_EQ(dlg.pageList()->currentItem()->text(), QStringLiteral("   Vorspiel"));
        EXPECT_EQ(dlg.stack()->currentWidget()->objectName(), QStringLiteral("ConfigPlaybackPage"));

        clickItem(dlg, QStringLiteral("Mithören"));
        EXPECT_EQ(dlg.stack()->currentWidget()->objectName(), QStringLiteral("ConfigSoundFeedbackPage"));
        EXPECT_EQ(dlg.helpTarget(), QStringLiteral("configSoundFeedback"));
        // Unknown and empty names leave it where it is.
        dlg.activatePage(QStringLiteral("NoSuchPage"));
        dlg.activatePage(QString());
        EXPECT_EQ(dlg.stack()->currentWidget()->objectName(), QStringLiteral("ConfigSoundFeedbackPage"));
    }
    // Same records, new dialog: the page shown last wins over the save page of a first opening.
    ConfigDlg again(&r.app, &r.doc, &r.sound, &r.display, &r.edit);
    EXPECT_EQ(again.stack()->currentWidget()->objectName(), QStringLiteral("ConfigSoundFeedbackPage"));
    EXPECT_EQ(again.pageList()->currentItem()->text(), QStringLiteral("   Mithören"));
}

TEST_F(ConfigDlgTest, RendersSomethingVisible)
{
    Records r;
    ConfigDlg dlg(&r.app, &r.doc, &r.sound, &r.display, &r.edit);
    dlg.show();
    QCoreApplication::processEvents();
    const QImage image = dlg.grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QRgb first = image.pixel(0, 0);
    bool uniform = true;
    // Samples every third pixel in both directions and stops at the first colour that differs from
    // the top left one. A blank grab would leave uniform true.
    for (int y = 0; y < image.height() && uniform; y += 3)
        for (int x = 0; x < image.width() && uniform; x += 3)
            uniform = image.pixel(x, y) == first;
    EXPECT_FALSE(uniform);
}

// ------------------------------------------------------------------ pages

TEST_F(ConfigDlgTest, PlaybackPageDeviceList)
{
    // One row holds the configured device, the devices present, the expected entries and the
    // selected one. "Weg" is not among the present devices, yet it is appended and selected, so
    // the page does not silently replace a missing device.
    struct Case
    {
        const char* configured;
        QStringList present;
        QStringList items;
        const char* current;
    };
    const Case cases[] = {
        {"", {QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("[Standardgerät]"), QStringLiteral("A"), QStringLiteral("B")}, "[Standardgerät]"},
        {"B", {QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("[Standardgerät]"), QStringLiteral("A"), QStringLiteral("B")}, "B"},
        {"Weg", {QStringLiteral("A")}, {QStringLiteral("[Standardgerät]"), QStringLiteral("A"), QStringLiteral("Weg")}, "Weg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured);
        // The names and the configured device are set before the page is built, because the
        // entries are checked right after construction.
        m_sound.devices = c.present;
        SoundManagConfig config;
        config.waveOutDev = QString::fromUtf8(c.configured);
        VezEdaviv::GuiDataSync sync;
        ConfigPlaybackPage page(&sync, &config);
        auto* combo = page.findChild<QComboBox*>(QStringLiteral("cbWaveDev"));
        ASSERT_NE(combo, nullptr);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(combo->currentText(), QString::fromUtf8(c.current));

        // Another device, then the default again: the empty string.
        combo->setCurrentIndex(1);
        // Index 1 is "A" in all three rows, since the default entry takes index 0. Going there
        // first also makes the return to 0 a real change; a combo box already at 0 would emit no
        // signal.
        EXPECT_EQ(config.waveOutDev, QStringLiteral("A"));
        combo->setCurrentIndex(0);
        EXPECT_EQ(config.waveOutDev, QString());
    }
}

TEST_F(ConfigDlgTest, PlaybackPageMidiDeviceChooserAndSoundfontButton)
{
    menustest::ModalAnswerer boxes;
    // The soundfont button follows an action of this scene's ConfigManager, so the scene is built
    // before the page and, by reverse destruction order, outlives it.
    guitest::GuiScene scene;
    SoundManagConfig config;
    config.midiOutDev = QStringLiteral("Alt");
    VezEdaviv::GuiDataSync sync;
    ConfigPlaybackPage page(&sync, &config);
    page.show();
    auto* midi = page.findChild<QPushButton*>(QStringLiteral("buMidiDev"));
    ASSERT_NE(midi, nullptr);
    EXPECT_EQ(midi->text(), QStringLiteral("D:Alt"));
    auto* help = page.findChild<HelpField*>(QStringLiteral("hfMidiDev"));
    ASSERT_NE(help, nullptr);
    // The recommendation names the soundfont the playback installs by default.
    EXPECT_TRUE(help->helpText().contains(QStringLiteral("<b>SF2: FluidR3_GM</b>")));
    EXPECT_TRUE(help->helpText().contains(QStringLiteral("help:///configPlayback")));

    // The refused choice comes first, so the record must still read "Alt". The accepted one then
    // writes "Gewählt" into the record, and the button label has to follow.
    m_sound.accept = false;
    QTest::mouseClick(midi, Qt::LeftButton);
    EXPECT_EQ(config.midiOutDev, QStringLiteral("Alt"));
    m_sound.accept = true;
    QTest::mouseClick(midi, Qt::LeftButton);
    EXPECT_EQ(config.midiOutDev, QStringLiteral("Gewählt"));
    EXPECT_EQ(midi->text(), QStringLiteral("D:Gewählt"));

    // The soundfont button mirrors the manager's action but keeps its text.
    auto* soundfont = page.findChild<QPushButton*>(QStringLiteral("buSoundfont"));
    ASSERT_NE(soundfont, nullptr);
    EXPECT_EQ(soundfont->text(), QStringLiteral("&Soundfont herunterladen..."));
    QAction* action = scene.gui->configManager()->action(ConfigManager::ActSoundfont);
    // The button is not touched directly, so both state changes have to reach it through the
    // action.
    action->setEnabled(false);
    EXPECT_FALSE(soundfont->isEnabled());
    action->setEnabled(true);
    EXPECT_TRUE(soundfont->isEnabled());
}

TEST_F(ConfigDlgTest, ExpertPageRestartHintFollowsTheProxyChoice)
{
    AppConfig config;
    VezEdaviv::GuiDataSync sync;
    ConfigExpertPage page(&sync, &config);
    // isVisible() is true only when the parents are shown too; without show() the hint would look
    // hidden in every state.
    page.show();
    auto* proxy = page.findChild<QCheckBox*>(QStringLiteral("chkProxy"));
    auto* several = page.findChild<QCheckBox*>(QStringLiteral("chkSeveralInst"));
    auto* restart = page.findChild<QLabel*>(QStringLiteral("lbRestart"));
    ASSERT_TRUE(proxy && several && restart);
    EXPECT_FALSE(restart->isVisible());
    // The unrelated box is clicked first to prove that it does not bring up the hint. The proxy
    // box starts off, so switching it on shows the hint and switching it back hides it.
    QTest::mouseClick(several, Qt::LeftButton);
    EXPECT_TRUE(config.allowSeveralInstances);
    EXPECT_FALSE(restart->isVisible());
    QTest::mouseClick(proxy, Qt::LeftButton);
    EXPECT_TRUE(config.useSystemProxy);
    EXPECT_TRUE(restart->isVisible());
    QTest::mouseClick(proxy, Qt::LeftButton);
    EXPECT_FALSE(config.useSystemProxy);
    EXPECT_FALSE(restart->isVisible());
}

TEST_F(ConfigDlgTest, DisplayPageShowsAllHintsAgain)
{
    DisplayManagConfig config;
    // Set before the page is built, so the reset button has a hint to bring back and starts
    // enabled.
    config.dontShowSF2Hint = true;
    VezEdaviv::GuiDataSync sync;
    ConfigDisplayPage page(&sync, &config);
    page.show();
    auto* reset = page.findChild<QPushButton*>(QStringLiteral("buDontShowReset"));
    ASSERT_NE(reset, nullptr);
    EXPECT_TRUE(reset->isEnabled());
    // The spy is created after the page, so the count of 1 belongs to the click alone.
    QSignalSpy changed(&sync, &VezEdaviv::GuiDataSync::si_guiChanged);
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_FALSE(config.dontShowSF2Hint);
    EXPECT_FALSE(reset->isEnabled());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ConfigDlgTest, KeyboardAndHarmonySoundsVolumeChoosersAndTest)
{
    // The key completes the object names, "Clav" giving slClavVol and buClavTest, and the member
    // pointer picks the matching sound from the config. A page that mixed up the two sounds would
    // fail here.
    struct Case
    {
        const char* key;
        ScoreSoundSound SoundManagConfig::*sound;
    };
    const Case cases[] = {{"Clav", &SoundManagConfig::clavSound}, {"Harm", &SoundManagConfig::harmonySound}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        SoundManagConfig config;
        config.midiOutDev = QStringLiteral("SF2: Vorspiel");
        (config.*c.sound).device.clear();
        VezEdaviv::GuiDataSync sync;
        ConfigSoundClavHarmPage page(&sync, &config);
        page.show();
        auto* slider = page.findChild<QSlider*>(QStringLiteral("sl%1Vol").arg(key));
        auto* spin = page.findChild<QSpinBox*>(QStringLiteral("sp%1Vol").arg(key));
        auto* test = page.findChild<QToolButton*>(QStringLiteral("bu%1Test").arg(key));
        auto* device = page.findChild<QPushButton*>(QStringLiteral("bu%1Device").arg(key));
        auto* sound = page.findChild<QPushButton*>(QStringLiteral("bu%1Sound").arg(key));
        ASSERT_TRUE(slider && spin && test && device && sound);
        EXPECT_EQ(slider->maximum(), 127);
        EXPECT_EQ(spin->maximum(), 127);

        // The slider moves the spin box and the record; the spin box the slider.
        slider->setFocus();
        // The slider sends 100 and the spin box 37, so each direction has to carry its own value
        // and cannot pass on a leftover.
        slider->setValue(100);
        EXPECT_EQ(spin->value(), 100);
        EXPECT_EQ((config.*c.sound).volume, 100);
        spin->setValue(37);
        EXPECT_EQ(slider->value(), 37);
        EXPECT_EQ((config.*c.sound).volume, 37);

        // The test plays on the recognised notes' device; the record keeps none.
        m_sound.played.clear();
        // The sound has no device yet, so it is played on midiOutDev at volume 37, the last value
        // of the spin box. The substitute goes into the played copy only. This has to run before
        // the device chooser below, which fills the field.
        QTest::mouseClick(test, Qt::LeftButton);
        ASSERT_EQ(m_sound.played.size(), 1);
        EXPECT_EQ(m_sound.played.first().device, QStringLiteral("SF2: Vorspiel"));
        EXPECT_EQ(m_sound.played.first().volume, 37);
        EXPECT_TRUE((config.*c.sound).device.isEmpty());

        QTest::mouseClick(device, Qt::LeftButton);
        EXPECT_EQ((config.*c.sound).device, QStringLiteral("Gewählt"));
        EXPECT_EQ(device->text(), QStringLiteral("D:Gewählt"));
        QTest::mouseClick(sound, Qt::LeftButton);
        EXPECT_EQ((config.*c.sound).instr, 41);
        EXPECT_EQ(sound->text(), QStringLiteral("S:41"));
    }
}

TEST_F(ConfigDlgTest, BoundPagesWriteTheirRecords)
{
    Records r;
    // Set before the dialog is built, so cbShift must start at index 1; choosing index 0 later
    // turns the flag off.
    r.edit.leftRightShift = true;
    ConfigDlg dlg(&r.app, &r.doc, &r.sound, &r.display, &r.edit);
    dlg.show();
    struct Case
    {
        const char* check;
        // Points into the local Records, the same memory the dialog writes to, so a change shows
        // without any apply step.
        bool* value;
    };
    const Case checks[] = {
        {"chkBakFiles", &r.doc.bakFiles},
        {"chkMouseEdit", &r.sound.feedbackMouseEdit},
        {"chkMouseIns", &r.sound.feedbackMouseIns},
        {"chkKeyboardEdit", &r.sound.feedbackKeyboardEdit},
        {"chkKeyboardIns", &r.sound.feedbackKeyboardIns},
    };
    for (const Case& c : checks) {
        SCOPED_TRACE(c.check);
        auto* box = dlg.findChild<QCheckBox*>(QLatin1String(c.check));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isChecked(), *c.value);
        // Only the flip is checked, so the test holds whichever default the record has.
        const bool before = *c.value;
        // click() needs just an enabled button, so it also reaches boxes on pages the stack is not
        // showing.
        box->click();
        EXPECT_EQ(*c.value, !before);
    }
    auto* scale = dlg.findChild<QComboBox*>(QStringLiteral("cbInputScale"));
    auto* shift = dlg.findChild<QComboBox*>(QStringLiteral("cbShift"));
    ASSERT_TRUE(scale && shift);
    EXPECT_EQ(scale->count(), 6);
    scale->setCurrentText(QStringLiteral("QWERTZU"));
    EXPECT_EQ(r.edit.inputScale, QStringLiteral("QWERTZU"));
    EXPECT_EQ(shift->currentIndex(), 1);
    shift->setCurrentIndex(0);
    EXPECT_FALSE(r.edit.leftRightShift);
}

// ---------------------------------------------------------------- manager

class ConfigManagerTest : public ConfigDlgTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, so the scene is created with its preparations in place;
        // TearDown runs in the reverse order.
        ConfigDlgTest::SetUp();
        m_scene = std::make_unique<guitest::GuiScene>();
    }
    void TearDown() override
    {
        // Released here and not with the fixture, so the scene is gone before the base cleans up
        // and before the recorder restores the sound hooks.
        m_scene.reset();
        // Key tracking is a static switch that would outlast the test, so it is turned off even
        // when a test stopped early.
        ObjManagerInst::setKeyTracking(false);
        ConfigDlgTest::TearDown();
    }
    ConfigManager* manager() const { return m_scene->gui->configManager(); }
    // Runs the action; the open dialog goes to fn, then to the button.
    QString runDialog(QAction* action, std::function<void(ConfigDlg*)> fn, QDialogButtonBox::StandardButton button)
    {
        // trigger() returns only after the dialog has closed, so the callback may refer to these
        // locals. It has to be registered first, because nothing after trigger() runs while the
        // dialog is open.
        QString shown;
        bool seen = false;
        guitest::answerNextModal([&](QWidget* w) {
            auto* dlg = qobject_cast<ConfigDlg*>(w);
            seen = true;
            // Another modal window is closed at once, so the caller gets an empty page name
            // instead of hanging.
            if (!dlg) {
                w->close();
                return;
            }
            // Read before fn runs, so a page switch made by fn does not alter the result and shows
            // only at the next opening.
            shown = dlg->stack()->currentWidget()->objectName();
            if (fn)
                fn(dlg);
            // fn has to leave the dialog open, because its button box is still needed here to end
            // the modal loop.
            dlg->findChild<QDialogButtonBox*>(QStringLiteral("buBox"))->button(button)->click();
        });
        action->trigger();
        EXPECT_TRUE(seen);
        return shown;
    }
    std::unique_ptr<guitest::GuiScene> m_scene;
};

TEST_F(ConfigManagerTest, ActionsAndTheirPages)
{
    QAction* config = manager()->action(ConfigManager::ActConfig);
    QAction* sound = manager()->action(ConfigManager::ActSound);
    ASSERT_TRUE(config && sound && manager()->action(ConfigManager::ActSoundfont));
    EXPECT_EQ(config->text(), QStringLiteral("&Einstellungen..."));
    EXPECT_EQ(config->menuRole(), QAction::PreferencesRole);
    EXPECT_EQ(config->shortcuts().size(), 4);
    EXPECT_EQ(config->shortcut(), QKeySequence(QStringLiteral("Alt+Return")));
    EXPECT_EQ(sound->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+J")));
    // The id 3 belongs to no action, and the manager has to answer with null.
    EXPECT_EQ(manager()->action(3), nullptr);

    // Reached through the main window's "Extras" menu.
    auto* extras = m_scene->gui->mainWindow()->findChild<QMenu*>(QStringLiteral("menuExtras"));
    ASSERT_NE(extras, nullptr);
    EXPECT_TRUE(extras->actions().contains(config));
    EXPECT_TRUE(m_scene->gui->mainWindow()->actions().contains(sound));

    // The first run opens on the save page, the second opens there and leaves on playback, the
    // third opens on playback and leaves on save. Cancel therefore keeps the page as well. With
    // save shown last, ActSound cannot owe the playback page to memory.
    EXPECT_EQ(runDialog(config, nullptr, QDialogButtonBox::Cancel), QStringLiteral("ConfigSavePage"));
    // Closed on the playback page, opened again through action 0: playback.
    EXPECT_EQ(runDialog(config, [](ConfigDlg* d) { d->activatePage(QStringLiteral("ConfigPlaybackPage")); },
                        QDialogButtonBox::Cancel),
              QStringLiteral("ConfigSavePage"));
    EXPECT_EQ(runDialog(config, [](ConfigDlg* d) { d->activatePage(QStringLiteral("ConfigSavePage")); },
                        QDialogButtonBox::Cancel),
              QStringLiteral("ConfigPlaybackPage"));
    // Action 1 always opens the playback page.
    EXPECT_EQ(runDialog(sound, nullptr, QDialogButtonBox::Cancel), QStringLiteral("ConfigPlaybackPage"));

    // Nothing opens while an overlay tracks input.
    ObjManagerInst::setKeyTracking(true);
    // No answer is registered for these two calls, so a dialog that did open would have nothing to
    // close it.
    config->trigger();
    sound->trigger();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ObjManagerInst::setKeyTracking(false);
}

TEST_F(ConfigManagerTest, KeysOfTheMainWindowOpenTheDialog)
{
    MainWindow* window = m_scene->gui->mainWindow();
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* page;
    };
    // The order of the rows matters: Ctrl+Shift+J opens the playback page, and Alt+Return then
    // finds it as the last one. Run alone, the second row would open on the save page.
    const Case cases[] = {
        {Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier, "ConfigPlaybackPage"},
        {Qt::Key_Return, Qt::AltModifier, "ConfigPlaybackPage"}, // the page shown last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(int(c.modifiers) | c.key).toString().toStdString());
        // Starts empty in each round, so a key that opens no dialog fails the comparison below.
        QString shown;
        guitest::answerNextModal([&shown](QWidget* w) {
            if (auto* dlg = qobject_cast<ConfigDlg*>(w))
                shown = dlg->stack()->currentWidget()->objectName();
            if (auto* dlg = qobject_cast<QDialog*>(w))
                dlg->reject();
        });
        // Active again after the last dialog.
        window->activateWindow();
        // Qt matches window shortcuts against the active window, so the key is sent only once
        // activation has arrived.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, c.key, c.modifiers);
        EXPECT_EQ(shown, QLatin1String(c.page));
    }
}

TEST_F(ConfigManagerTest, HelpButtonOpensTheItemsTopic)
{
    QTemporaryDir files;
    const QString viewer = files.path() + QStringLiteral("/viewer");
    QDir().mkpath(viewer);
    ASSERT_TRUE(menustest::writeFakeViewer(viewer));
    HelpManager* help = m_scene->gui->helpManager();
    // configure() comes before collectionFile() is asked for its path. The empty file is then
    // created in a block of its own, which closes it before the viewer is started.
    help->configure(QStringLiteral("de"), files.path(), viewer);
    { QFile f(help->collectionFile()); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }

    // Builds the callback for runDialog. The row change and the Help click follow each other
    // without event processing, so a heading is still current when its topic is looked up. Help
    // must not close the dialog, as runDialog presses Cancel afterwards.
    const auto pressHelp = [](const QString& itemText) {
        return [itemText](ConfigDlg* d) {
            for (int i = 0; i < d->pageList()->count(); ++i)
                if (d->pageList()->item(i)->text().trimmed() == itemText)
                    d->pageList()->setCurrentRow(i);
            d->findChild<QDialogButtonBox*>(QStringLiteral("buBox"))->button(QDialogButtonBox::Help)->click();
        };
    };
    runDialog(manager()->action(ConfigManager::ActConfig), pressHelp(QStringLiteral("Noteneingabe")),
              QDialogButtonBox::Cancel);
    runDialog(manager()->action(ConfigManager::ActConfig), pressHelp(QStringLiteral("Mithören")),
              QDialogButtonBox::Cancel);
    QStringList lines;
    // The predicate refills lines at each poll, so the last reading is still there after the wait.
    // Polling ends at four or more lines, and the exact count is checked next, so a surplus line
    // fails too.
    QTest::qWaitFor([&]() { return (lines = menustest::readLines(viewer + QStringLiteral("/viewer.log"))).size() >= 4; },
                    30000);
    ASSERT_EQ(lines.size(), 4);
    // The topics stand in the last two lines: index 2 comes from the heading, which has only the
    // general topic, and index 3 from the sub-item with its own.
    EXPECT_TRUE(lines.at(2).endsWith(QStringLiteral("#config")));
    EXPECT_TRUE(lines.at(3).endsWith(QStringLiteral("#configSoundFeedback")));
}

TEST_F(ConfigManagerTest, CancelChangesNoOwnerOkAppliesAllRecords)
{
    DocManager* docs = m_scene->kernel->docManager();
    SoundManager* sound = m_scene->kernel->soundManager();
    DisplayManager* display = m_scene->gui->displayManager();
    DisplayManagConfig hidden = display->config();
    // Gives the reset button a flag to clear. This happens before the spies exist, so the
    // setConfig call is not counted.
    hidden.dontShowSF2Hint = true;
    display->setConfig(hidden);

    const DocManagConfig docBefore = docs->config();
    const SoundManagConfig soundBefore = sound->config();
    EditManager* edit = m_scene->gui->editManager();
    const EditManagConfig editBefore = edit->config();
    QSignalSpy editSpy(edit, &EditManager::si_configChanged);
    QSignalSpy docSpy(docs, &DocManager::si_configChanged);
    QSignalSpy soundSpy(sound, &SoundManager::si_configChanged);
    QSignalSpy displaySpy(display, &DisplayManager::si_configChanged);

    // Touches the records of four owners: documents, sound, display and editing. Both runs use the
    // same steps, so the button alone decides the outcome.
    const auto changeSeveral = [](ConfigDlg* d) {
        d->findChild<QCheckBox*>(QStringLiteral("chkBakFiles"))->click();
        d->findChild<QCheckBox*>(QStringLiteral("chkMouseIns"))->click();
        d->findChild<QPushButton*>(QStringLiteral("buDontShowReset"))->click();
        d->findChild<QComboBox*>(QStringLiteral("cbShift"))->setCurrentIndex(0);
    };
    runDialog(manager()->action(ConfigManager::ActConfig), changeSeveral, QDialogButtonBox::Cancel);
    // The pages have already written to their records by now, so these checks prove that the
    // owners keep their own state until OK.
    EXPECT_EQ(docSpy.count(), 0);
    EXPECT_EQ(soundSpy.count(), 0);
    EXPECT_EQ(displaySpy.count(), 0);
    EXPECT_EQ(docs->config(), docBefore);
    EXPECT_EQ(sound->config(), soundBefore);
    EXPECT_TRUE(display->config().dontShowSF2Hint);
    EXPECT_EQ(editSpy.count(), 0);
    EXPECT_EQ(edit->config(), editBefore);

    runDialog(manager()->action(ConfigManager::ActConfig), changeSeveral, QDialogButtonBox::Ok);
    ASSERT_EQ(docSpy.count(), 1);
    ASSERT_EQ(soundSpy.count(), 1);
    ASSERT_EQ(displaySpy.count(), 1);
    // Compared with the state before the cancelled run. Had Cancel kept the first click, this
    // second one would have flipped the box back to the old value.
    EXPECT_EQ(docs->config().bakFiles, !docBefore.bakFiles);
    EXPECT_EQ(sound->config().feedbackMouseIns, !soundBefore.feedbackMouseIns);
    EXPECT_FALSE(display->config().dontShowSF2Hint);
    ASSERT_EQ(editSpy.count(), 1);
    EXPECT_FALSE(edit->config().leftRightShift);

    // Accepting without changes hands every record over all the same.
    runDialog(manager()->action(ConfigManager::ActConfig), nullptr, QDialogButtonBox::Ok);
    // The spies keep counting: one signal from the OK with changes and one from this unchanged OK
    // make 2.
    EXPECT_EQ(docSpy.count(), 2);
    EXPECT_EQ(soundSpy.count(), 2);
    EXPECT_EQ(displaySpy.count(), 2);
    EXPECT_EQ(editSpy.count(), 2);
}

} // namespace configdlgtest
