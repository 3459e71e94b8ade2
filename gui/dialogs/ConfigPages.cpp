/*
 * Builds the pages of the settings dialog, each editing a record that the caller owns. Simple
 * values are bound to their widgets by handing the binder the address of a field. Values without
 * such a binding, such as devices and sounds, are written into the record by the page's own slots,
 * which then call configReportChange. Pages whose display depends on the record listen to
 * si_updateGui and read it again there. The sound functions are reached through ConfigSoundAccess
 * and are tested before each call, since they may be unset.
 */
#include "dialogs/ConfigPages.h"

#include "bars/FormWidgets.h"

#include "app/AppConfig.h"
#include "settings/DisplayManagConfig.h"
#include "bars/HelpField.h"
#include "binder/GuiDataSync.h"
#include "buttons/ActionPushButton.h"
#include "document/DocManagConfig.h"
#include "settings/EditManagConfig.h"
#include "frame/ConfigManager.h"
#include "frame/ConfigSoundAccess.h"
#include "managers/IconManager.h"
#include "shell/Gui.h"
#include "slider/VolumeSlider.h"
#include "sound/SoundManagConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {



// The first of the two names the sound library gives for a sound (its device).
QString configDeviceName(const ScoreSoundSound& sound)
{
    QString name;
    QString description;
    // With no function set, both strings stay empty and the button that shows the name has no
    // text.
    if (ConfigSoundAccess::current().soundNames)
        ConfigSoundAccess::current().soundNames(sound, name, description);
    return name;
}

// Makes the same call as configDeviceName but returns the second string, the one for the sound
// itself.
QString configSoundName(const ScoreSoundSound& sound)
{
    QString name;
    QString description;
    if (ConfigSoundAccess::current().soundNames)
        ConfigSoundAccess::current().soundNames(sound, name, description);
    return description;
}

// For changes written straight into the record, where no bound widget reports them. The record
// must already hold the new value when this is called, because the slots on si_updateGui read it
// from there.
void configReportChange(VezEdaviv::GuiDataSync* sync, QObject* page)
{
    sync->emitGuiChanged(page);
    sync->updateGui();
}
} // namespace

// ---------------------------------------------------------------- save page

ConfigSavePage::ConfigSavePage(VezEdaviv::GuiDataSync* sync, DocManagConfig* config, QWidget* parent)
    : QWidget(parent)
{
    // ConfigDlg finds the page by this name, in its item table and in the stored setting, so a new
    // name has to be changed there too. The same holds for the other pages.
    setObjectName(QStringLiteral("ConfigSavePage"));
    auto* layout = new QVBoxLayout(this);
    QGroupBox* group = formwidgets::groupBox(this, "groupBox", tr("Sicherungskopien"));
    auto* groupLayout = new QVBoxLayout(group);
    QCheckBox* bak = formwidgets::checkBox(group, "chkBakFiles", tr("Beim &Speichern alte Version in *.bak umbenennen"));
    groupLayout->addWidget(bak);
    layout->addWidget(group);
    layout->addStretch(1);
    // The binder gets the address of the field, not a copy of its value, so the record must
    // outlive the page.
    sync->addCheckBox(bak, &config->bakFiles);
}

// -------------------------------------------------------------- expert page

ConfigExpertPage::ConfigExpertPage(VezEdaviv::GuiDataSync* sync, AppConfig* config, QWidget* parent)
    : QWidget(parent)
    , m_config(config)
{
    setObjectName(QStringLiteral("ConfigExpertPage"));
    auto* layout = new QVBoxLayout(this);
    QCheckBox* several = formwidgets::checkBox(this, "chkSeveralInst", tr("&Mehrere Instanzen des Programms erlauben"));
    layout->addWidget(several);
    auto* proxyRow = new QHBoxLayout;
    QCheckBox* proxy = formwidgets::checkBox(this, "chkProxy", tr("&Proxy-Konfiguration des Systems verwenden"));
    proxyRow->addWidget(proxy);
    proxyRow->addWidget(formwidgets::helpField(
        this, "hfProxy",
        tr("<p>Bei Netzwerkzugriffen die Proxy-Konfiguration des Betriebssystems verwenden.</p>"
           "<p><a href='help:///configExpert'>Details</a></p>")));
    proxyRow->addStretch(1);
    layout->addLayout(proxyRow);
    m_restart = new QLabel(tr("Bitte starten Sie das Programm neu,\ndamit sich die Änderung auswirkt."), this);
    m_restart->setObjectName(QStringLiteral("lbRestart"));
    layout->addWidget(m_restart);
    layout->addStretch(1);
    setTabOrder(several, proxy);

    sync->addCheckBox(several, &config->allowSeveralInstances);
    sync->addCheckBox(proxy, &config->useSystemProxy);
    // The label depends on a value bound to a check box, so it follows the binder's signal. The
    // direct call after it sets the label's first state.
    connect(sync, &VezEdaviv::GuiDataSync::si_updateGui, this, &ConfigExpertPage::on_updateGui);
    on_updateGui();
}

void ConfigExpertPage::on_updateGui()
{
    // Compares the chosen setting with the one the running program uses. With false in effect,
    // ticking the box gives true != false and shows the restart note; unticking it hides the note
    // again.
    m_restart->setVisible(m_config->useSystemProxy != m_config->systemProxyInEffect);
}

// ------------------------------------------------------ input keyboard page

ConfigInputKeyboardPage::ConfigInputKeyboardPage(VezEdaviv::GuiDataSync* sync, EditManagConfig* config,
                                                 QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ConfigInputKeyboardPage"));
    auto* layout = new QVBoxLayout(this);
    QGroupBox* group = formwidgets::groupBox(this, "groupBox", tr("Eingabetasten"));
    auto* grid = new QGridLayout(group);
    auto* scale = new QComboBox(group);
    scale->setObjectName(QStringLiteral("cbInputScale"));
    // The entries are filled in before the binding below, which works with the entry's text, so
    // the texts offered here are also the values for inputScale.
    scale->addItems(EditManagConfig::inputScales());
    grid->addWidget(scale, 0, 0, 1, 2);
    auto* label = new QLabel(tr("Wirkung der &Shift-Tasten:"), group);
    label->setObjectName(QStringLiteral("label_2"));
    auto* shift = new QComboBox(group);
    shift->setObjectName(QStringLiteral("cbShift"));
    // These two entries are bound to a bool, so their order carries the meaning and must not be
    // changed. The texts are translated and serve only for display.
    shift->addItem(tr("Beide: Eine Oktave höher"));
    shift->addItem(tr("Links niedriger, rechts höher"));
    label->setBuddy(shift);
    grid->addWidget(label, 1, 0);
    grid->addWidget(shift, 1, 1);
    layout->addWidget(group);
    layout->addStretch(1);

    sync->addComboBoxText(scale, &config->inputScale);
    sync->addComboBoxBool(shift, &config->leftRightShift);
}

// ------------------------------------------------------------- display page

ConfigDisplayPage::ConfigDisplayPage(VezEdaviv::GuiDataSync* sync, DisplayManagConfig* config, QWidget* parent)
    : QWidget(parent)
    , m_sync(sync)
    , m_config(config)
{
    setObjectName(QStringLiteral("ConfigDisplayPage"));
    auto* layout = new QVBoxLayout(this);
    QGroupBox* group = formwidgets::groupBox(this, "groupBox", tr("Ausgeblendete Hinweisdialoge"));
    auto* groupLayout = new QHBoxLayout(group);
    m_reset = new QPushButton(tr("&Alle wieder anzeigen"), group);
    m_reset->setObjectName(QStringLiteral("buDontShowReset"));
    groupLayout->addWidget(m_reset);
    groupLayout->addStretch(1);
    layout->addWidget(group);
    layout->addStretch(1);
    connect(m_reset, &QPushButton::clicked, this, &ConfigDisplayPage::on_buDontShowReset);
    connect(sync, &VezEdaviv::GuiDataSync::si_updateGui, this, &ConfigDisplayPage::on_updateGui);
    // Sets the button's first state, as nothing has signalled an update for this page yet.
    on_updateGui();
}

void ConfigDisplayPage::on_updateGui()
{
    // The button can be pressed only while at least one hint is hidden, so it turns grey once the
    // reset has been reported.
    m_reset->setEnabled(m_config->anyHintHidden());
}

void ConfigDisplayPage::on_buDontShowReset()
{
    // Changes the record at once; the report afterwards lets the page read the new state and
    // disable the button.
    m_config->showAllHints();
    configReportChange(m_sync, this);
}

// ------------------------------------------------------------ playback page

ConfigPlaybackPage::ConfigPlaybackPage(VezEdaviv::GuiDataSync* sync, SoundManagConfig* config, QWidget* parent)
    : QWidget(parent)
    , m_sync(sync)
    , m_config(config)
{
    setObjectName(QStringLiteral("ConfigPlaybackPage"));
    auto* layout = new QVBoxLayout(this);

    QGroupBox* wave = formwidgets::groupBox(this, "groupBox", tr("Vorspiel des Originals"));
    auto* waveLayout = new QHBoxLayout(wave);
    auto* waveLabel = new QLabel(tr("&Gerät:"), wave);
    waveLabel->setObjectName(QStringLiteral("label"));
    m_waveDev = new QComboBox(wave);
    m_waveDev->setObjectName(QStringLiteral("cbWaveDev"));
    m_waveDev->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    waveLabel->setBuddy(m_waveDev);
    waveLayout->addWidget(waveLabel);
    waveLayout->addWidget(m_waveDev, 1);
    layout->addWidget(wave);

    QGroupBox* midi = formwidgets::groupBox(this, "groupBox_2", tr("Vorspiel der Erkennung"));
    auto* midiGrid = new QGridLayout(midi);
    auto* midiLabel = new QLabel(tr("G&erät:"), midi);
    midiLabel->setObjectName(QStringLiteral("label_2"));
    m_midiDev = new VezEdaviv::ActionPushButton(midi);
    m_midiDev->setObjectName(QStringLiteral("buMidiDev"));
    m_midiDev->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    midiLabel->setBuddy(m_midiDev);
    midiGrid->addWidget(midiLabel, 0, 0);
    midiGrid->addWidget(m_midiDev, 0, 1);
    midiGrid->addWidget(
        formwidgets::helpField(midi, "hfMidiDev",
                        tr("<p>Zum Vorspiel der erkannten Töne empfehlen wir den Soundfont <b>%1</b>.</p>"
                           "<p>Dieser Soundfont ist wegen seiner klaren Tonanfänge (bei Streichern / Gesang) besser "
                           "zum Kontrollhören geeignet als der Standard-Soundfont in Zovadav.</p>"
                           "<p><a href='help:///configPlayback'>Details</a></p>")
                            .arg(ConfigSoundAccess::recommendedSoundfont().toHtmlEscaped())),
        0, 2);
    auto* soundfont = new VezEdaviv::ActionPushButton(midi);
    soundfont->setObjectName(QStringLiteral("buSoundfont"));
    soundfont->setText(tr("&Soundfont herunterladen..."));
    Gui* gui = Gui::instance();
    // The button takes its action from the configuration manager. If there is no Gui or no
    // manager, it is still shown but has no action.
    if (ConfigManager* manager = gui ? gui->configManager() : nullptr) {
        soundfont->setIgnoreFlags(1);
        soundfont->setAction(manager->action(ConfigManager::ActSoundfont));
    }
    midiGrid->addWidget(soundfont, 1, 1);
    layout->addWidget(midi);
    layout->addStretch(1);

    // The devices: the default, the present ones, and a configured one that
    // is absent now (kept so that it stays chosen).
    m_waveDev->addItem(tr("[Standardgerät]"), QString());
    const QStringList names =
        ConfigSoundAccess::current().deviceNames ? ConfigSoundAccess::current().deviceNames() : QStringList();
    for (const QString& name : names)
        m_waveDev->addItem(name, name);
    // With "A" present and "B" configured, the list becomes default, "A", "B". Without the extra
    // entry, findData would not find "B" and the box would show the default device instead.
    if (!m_config->waveOutDev.isEmpty() && !names.contains(m_config->waveOutDev))
        m_waveDev->addItem(m_config->waveOutDev, m_config->waveOutDev);

    // Connected only after the list is filled: adding the first entry to an empty combo box
    // changes its current index, and the slot would then overwrite the configured device with the
    // empty default.
    connect(m_waveDev, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ConfigPlaybackPage::on_cbWaveDev);
    connect(m_midiDev, &QPushButton::clicked, this, &ConfigPlaybackPage::on_buMidiDev);
    connect(sync, &VezEdaviv::GuiDataSync::si_updateGui, this, &ConfigPlaybackPage::on_updateGui);
    showValues();
}

void ConfigPlaybackPage::showValues()
{
    // If the configured device is not in the list, the result is -1 and the box keeps its current
    // entry.
    const int index = m_waveDev->findData(m_config->waveOutDev);
    if (index >= 0) {
        // Signals are blocked because on_cbWaveDev would otherwise treat this as a choice by the
        // user, write the record and report a change in the middle of a refresh.
        const bool blocked = m_waveDev->blockSignals(true);
        m_waveDev->setCurrentIndex(index);
        m_waveDev->blockSignals(blocked);
    }
    // The name lookup takes a whole sound, so a temporary one carries just the device.
    ScoreSoundSound sound;
    sound.device = m_config->midiOutDev;
    m_midiDev->setText(configDeviceName(sound));
}

void ConfigPlaybackPage::on_updateGui()
{
    showValues();
}

void ConfigPlaybackPage::on_cbWaveDev()
{
    // The item data is stored, not the visible text, so the default entry gives an empty string
    // and not its translated label. An index of -1 also gives an empty string.
    m_config->waveOutDev = m_waveDev->currentIndex() >= 0 ? m_waveDev->currentData().toString() : QString();
    configReportChange(m_sync, this);
}

void ConfigPlaybackPage::on_buMidiDev()
{
    // The chooser works on a temporary sound because the record holds only a device string here.
    // Just the device is copied back, and only if the chooser returns true; otherwise the record
    // stays as it was and nothing is reported.
    ScoreSoundSound sound;
    sound.device = m_config->midiOutDev;
    const auto& choose = ConfigSoundAccess::current().selectDevice;
    if (choose && choose(sound, m_midiDev)) {
        m_config->midiOutDev = sound.device;
        configReportChange(m_sync, this);
    }
}

// ------------------------------------------------------ sound feedback page

ConfigSoundFeedbackPage::ConfigSoundFeedbackPage(VezEdaviv::GuiDataSync* sync, SoundManagConfig* config,
                                                 QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ConfigSoundFeedbackPage"));
    auto* layout = new QVBoxLayout(this);
    QGroupBox* group = formwidgets::groupBox(this, "groupBox", tr("Sound-Rückmeldung bei"));
    auto* feedback = new QVBoxLayout(group);
    feedback->setObjectName(QStringLiteral("layoutFeedback"));
    // Each row joins an object name, a translatable label and the field it edits. A new option
    // needs only one more row, with a shortcut letter of its own; B, E, T and A are taken.
    const struct
    {
        const char* name;
        const char* text;
        bool* value;
    } boxes[] = {
        {"chkMouseEdit", QT_TR_NOOP("&Bearbeiten von Tönen mit der Maus"), &config->feedbackMouseEdit},
        {"chkMouseIns", QT_TR_NOOP("&Eingeben von Tönen mit der Maus"), &config->feedbackMouseIns},
        {"chkKeyboardEdit", QT_TR_NOOP("Bearbeiten von Tönen mit der &Tastatur"), &config->feedbackKeyboardEdit},
        {"chkKeyboardIns", QT_TR_NOOP("Eingeben von Tönen mit der T&astatur"), &config->feedbackKeyboardIns},
    };
    // The bindings do all the work here, so the page needs no update slot and keeps no pointer to
    // the record.
    for (const auto& b : boxes) {
        QCheckBox* box = formwidgets::checkBox(group, b.name, tr(b.text));
        feedback->addWidget(box);
        sync->addCheckBox(box, b.value);
    }
    layout->addWidget(group);
    layout->addStretch(1);
}

// ------------------------------------- on-screen keyboard and harmonies page

ConfigSoundClavHarmPage::ConfigSoundClavHarmPage(VezEdaviv::GuiDataSync* sync, SoundManagConfig* config,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_sync(sync)
    , m_config(config)
{
    setObjectName(QStringLiteral("ConfigSoundClavHarmPage"));
    auto* layout = new QVBoxLayout(this);
    // buildGroup uses m_sync, so that member must be set before this call; the initializer list
    // does so. The call also fills m_clav, whose buttons are connected further down.
    layout->addWidget(buildGroup(tr("Sound für Mausklavier"), QStringLiteral("groupBox"), QStringLiteral("Clav"),
                                 &config->clavSound, m_clav,
                                 {tr("&Gerät:"), tr("&Klang:"), tr("&Lautstärke:")}));
    // The labels use E, A and U as shortcut letters because the group above has G, K and L. A
    // letter used twice on one page would no longer lead straight to one widget.
    layout->addWidget(buildGroup(tr("Sound für Vorspiel Harmonien"), QStringLiteral("groupBox_2"),
                                 QStringLiteral("Harm"), &config->harmonySound, m_harm,
                                 {tr("G&erät:"), tr("Kl&ang:"), tr("La&utstärke:")}));
    layout->addStretch(1);

    connect(m_clav.device, &QPushButton::clicked, this, &ConfigSoundClavHarmPage::on_buClavDevice_clicked);
    connect(m_clav.sound, &QPushButton::clicked, this, &ConfigSoundClavHarmPage::on_buClavSound_clicked);
    connect(m_clav.test, &QAbstractButton::clicked, this, &ConfigSoundClavHarmPage::on_buClavTest_clicked);
    connect(m_harm.device, &QPushButton::clicked, this, &ConfigSoundClavHarmPage::on_buHarmDevice_clicked);
    connect(m_harm.sound, &QPushButton::clicked, this, &ConfigSoundClavHarmPage::on_buHarmSound_clicked);
    connect(m_harm.test, &QAbstractButton::clicked, this, &ConfigSoundClavHarmPage::on_buHarmTest_clicked);
    connect(sync, &VezEdaviv::GuiDataSync::si_updateGui, this, &ConfigSoundClavHarmPage::on_updateGui);
    // Fills in the four button texts, which no binding supplies.
    on_updateGui();
}

// Builds one group of device, sound and volume controls and stores the widgets in row for the
// caller. The key makes the object names differ between the groups: "Clav" gives "buClavDevice",
// "buClavSound" and "slClavVol". The caller connects the buttons, because each group has its own
// slots.
QWidget* ConfigSoundClavHarmPage::buildGroup(const QString& title, const QString& groupName, const QString& key,
                                             ScoreSoundSound* sound, SoundRow& row, const QStringList& labels)
{
    auto* group = new QGroupBox(title, this);
    group->setObjectName(groupName);
    auto* grid = new QGridLayout(group);
    row.device = new QPushButton(group);
    row.device->setObjectName(QStringLiteral("bu%1Device").arg(key));
    row.device->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* test = new QToolButton(group);
    test->setObjectName(QStringLiteral("bu%1Test").arg(key));
    test->setText(QStringLiteral("test"));
    Gui* gui = Gui::instance();
    if (gui && gui->iconManager())
        test->setIcon(gui->iconManager()->icon(QStringLiteral("soundTest")));
    row.test = test;
    row.sound = new QPushButton(group);
    row.sound->setObjectName(QStringLiteral("bu%1Sound").arg(key));
    row.sound->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* slider = new VezEdaviv::VolumeSlider(group);
    slider->setOrientation(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("sl%1Vol").arg(key));
    row.slider = slider;
    row.spin = new QSpinBox(group);
    row.spin->setObjectName(QStringLiteral("sp%1Vol").arg(key));
    // Both ranges are set before the volume is bound. Qt's default maximum is 99 for sliders and
    // spin boxes alike, so a volume of 127 would be cut to 99.
    row.slider->setRange(0, 127);
    row.spin->setRange(0, 127);

    // The order must match that of the labels: device, sound, volume. Each label is paired by
    // index and its shortcut moves the focus to its buddy.
    QWidget* buddies[] = {row.device, row.sound, row.slider};
    for (int i = 0; i < 3; ++i) {
        // value() gives an empty string for an index beyond the end, so a list that is too short
        // leaves a label blank and does not fail.
        auto* label = new QLabel(labels.value(i), group);
        label->setBuddy(buddies[i]);
        grid->addWidget(label, i, 0);
    }
    grid->addWidget(row.device, 0, 1);
    grid->addItem(new QSpacerItem(6, 10, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 2);
    grid->addWidget(row.test, 0, 3);
    grid->addWidget(row.sound, 1, 1);
    grid->addWidget(row.slider, 2, 1);
    grid->addWidget(row.spin, 2, 3);

    // Slider and spin box share one field, so the binder has to keep them equal; they are not
    // connected to each other here.
    m_sync->addSlider(row.slider, &sound->volume);
    m_sync->addSpinBox(row.spin, &sound->volume);
    return group;
}

void ConfigSoundClavHarmPage::on_updateGui()
{
    // Only the button texts are renewed here; the volume widgets are left to their bindings.
    m_clav.device->setText(configDeviceName(m_config->clavSound));
    m_clav.sound->setText(configSoundName(m_config->clavSound));
    m_harm.device->setText(configDeviceName(m_config->harmonySound));
    m_harm.sound->setText(configSoundName(m_config->harmonySound));
}

void ConfigSoundClavHarmPage::reportChange()
{
    configReportChange(m_sync, this);
}

// The chooser gets the record's own sound and changes it in place, unlike on_buMidiDev, which goes
// through a temporary. The result only decides whether the change is reported. The anchor is the
// button that was pressed.
void ConfigSoundClavHarmPage::chooseDevice(ScoreSoundSound& sound, QWidget* anchor)
{
    const auto& choose = ConfigSoundAccess::current().selectDevice;
    if (choose && choose(sound, anchor))
        reportChange();
}

// Follows the same pattern as chooseDevice, but the chooser picks the sound. The button texts
// change through the report, not here.
void ConfigSoundClavHarmPage::chooseSound(ScoreSoundSound& sound, QWidget* anchor)
{
    const auto& choose = ConfigSoundAccess::current().selectSound;
    if (choose && choose(sound, anchor))
        reportChange();
}

void ConfigSoundClavHarmPage::playTest(const ScoreSoundSound& sound)
{
    // Works on a copy so that the device filled in below never reaches the record. With an empty
    // device and midiOutDev "Synth", the test plays on "Synth" while the stored device stays
    // empty.
    ScoreSoundSound copy = sound;
    if (copy.device.isEmpty())
        copy.device = m_config->midiOutDev;
    if (ConfigSoundAccess::current().playTestSound)
        ConfigSoundAccess::current().playTestSound(copy);
}

void ConfigSoundClavHarmPage::on_buClavDevice_clicked()
{
    // The reference leads into the caller's record, so a choice made here takes effect there
    // without any copying back.
    chooseDevice(m_config->clavSound, m_clav.device);
}

void ConfigSoundClavHarmPage::on_buClavSound_clicked()
{
    chooseSound(m_config->clavSound, m_clav.sound);
}

void ConfigSoundClavHarmPage::on_buClavTest_clicked()
{
    // Plays what the record holds at this moment and changes nothing, so there is nothing to
    // report.
    playTest(m_config->clavSound);
}

void ConfigSoundClavHarmPage::on_buHarmDevice_clicked()
{
    // Passes the harmony sound with its own button; the on-screen keyboard's sound is not touched.
    chooseDevice(m_config->harmonySound, m_harm.device);
}

void ConfigSoundClavHarmPage::on_buHarmSound_clicked()
{
    chooseSound(m_config->harmonySound, m_harm.sound);
}

void ConfigSoundClavHarmPage::on_buHarmTest_clicked()
{
    // Uses the same fallback as the other test button, so an empty harmony device is tested on the
    // playback device.
    playTest(m_config->harmonySound);
}
