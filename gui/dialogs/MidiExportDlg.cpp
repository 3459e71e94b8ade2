/*
 * Lets the user set up a MIDI export and runs it when the dialog is accepted. The option widgets
 * are bound through a GuiDataSync to the caller's MidiExportSettings, so changes go there at once
 * and reject() does not take them back. The file name is handled by hand: its slots write the
 * setting, and on_updateGui() copies it back to the field. Window geometry and the
 * open-after-export choice belong to the user, not to the project, and are kept in QSettings.
 */
#include "dialogs/MidiExportDlg.h"

#include "bars/FormWidgets.h"

#include "app/App.h"
#include "bars/HelpField.h"
#include "binder/GuiDataSync.h"
#include "export/MidiExport.h"
#include "export/MidiExportSettings.h"
#include "frame/HelpTopic.h"
#include "managers/IconManager.h"
#include "managers/StyleManager.h"
#include "shell/Gui.h"
#include "shell/HelpTarget.h"
#include "tools/GuiTools.h"
#include "tools/WaitCursor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpacerItem>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const char* const kMidiDlgGroup = "gui/dialogs/MidiExportDlg";
const char* const kMidiDlgOpenAfter = "openAfterExport";
const char* const kMidiDlgGeometry = "geometry";
// Used here only for the number in the radio button's label. The exporter receives the settings
// object, not this constant.
constexpr int kMidiUniformVelocity = 100;



// Gives the first button id 0 and the second id 1. Callers pass the plain choice first, so for the
// groups bound to a bool the second button is the one for true, and for the format group the id
// equals the SMF type. Swapping the arguments would turn the stored meaning around.
QButtonGroup* midiButtonGroup(QObject* parent, const char* name, QAbstractButton* id0, QAbstractButton* id1)
{
    auto* group = new QButtonGroup(parent);
    group->setObjectName(QLatin1String(name));
    group->addButton(id0, 0);
    group->addButton(id1, 1);
    return group;
}
} // namespace

// Keeps pointers to the document and the settings, which must therefore outlive the dialog.
// buildForm() comes first because the connections and bindings below need the widgets and button
// groups.
MidiExportDlg::MidiExportDlg(RecogDoc* doc, MidiExportSettings* settings, QWidget* parent)
    : QDialog(parent)
    , m_doc(doc)
    , m_settings(settings)
{
    buildForm();
    setContextHelpButton(this);
    m_tabs->setCurrentIndex(0);

    // Created without a parent, so the destructor deletes it.
    m_sync = new VezEdaviv::GuiDataSync;
    // Changes only the caption. The button keeps its accept role and still triggers accepted.
    m_buttons->button(QDialogButtonBox::Ok)->setText(tr("Exportieren"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &MidiExportDlg::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &MidiExportDlg::reject);
    connect(m_buttons, &QDialogButtonBox::helpRequested, this, &MidiExportDlg::on_help);
    m_buttons->button(QDialogButtonBox::Help)->setShortcut(QKeySequence::HelpContents);

    connect(m_fileName, &QLineEdit::textChanged, this, &MidiExportDlg::on_edFileName);
    StyleManager::fitButtonToText(m_buFileName);
    connect(m_buFileName, &QPushButton::clicked, this, &MidiExportDlg::on_buFileName);

    // The number is stored as item data next to its text. The list is filled before the combo box
    // is bound, so the entries are there when the binder deals with it.
    for (int ticks : ticksPerQuarterChoices())
        m_ticks->addItem(QString::number(ticks), ticks);

    m_sync->addButtonGroupBool(m_tempo, &m_settings->tempoDynamic);
    m_sync->addButtonGroupBool(m_quant, &m_settings->quant);
    m_sync->addButtonGroupBool(m_vel, &m_settings->velDynamic);
    m_sync->addButtonGroup(m_format, &m_settings->format);
    m_sync->addComboBox(m_ticks, &m_settings->ticksPerQuarter);
    m_sync->addButtonGroupBool(m_tuning, &m_settings->tuning);
    // The file name field is not bound like the others, so this connection is what keeps it up to
    // date.
    connect(m_sync, &VezEdaviv::GuiDataSync::si_updateGui, this, &MidiExportDlg::on_updateGui);

    if (m_fileName->text() != m_settings->fileName) {
        // The slot is already connected, so without the block this first setText would count as
        // user input, write the setting again and report a change.
        const bool blocked = m_fileName->blockSignals(true);
        m_fileName->setText(m_settings->fileName);
        m_fileName->blockSignals(blocked);
    }

    QSettings store;
    store.beginGroup(QLatin1String(kMidiDlgGroup));
    m_openAfter->setChecked(store.value(QLatin1String(kMidiDlgOpenAfter), false).toBool());

    // The height is fixed before the saved geometry is restored, so an old geometry can change the
    // width and position but not the height. On the first run the stored value is empty, and
    // restoreGeometry leaves the size as set here.
    resize(sizeHint());
    setFixedHeight(sizeHint().height());
    restoreGeometry(store.value(QLatin1String(kMidiDlgGeometry)).toByteArray());
}

MidiExportDlg::~MidiExportDlg()
{
    delete m_sync;
}

// Each value is a multiple of 24, so common note fractions come out in whole ticks. Even at 48, a
// sixteenth triplet is 48 / 6 = 8 ticks and a thirty-second note 48 / 8 = 6.
QList<int> MidiExportDlg::ticksPerQuarterChoices()
{
    return {48, 72, 96, 120, 144, 168, 192, 240, 288, 336, 384, 480, 576, 672, 768};
}

QRadioButton* MidiExportDlg::radio(QWidget* parent, const char* name, const QString& text)
{
    return formwidgets::radio(parent, name, text);
}

// Builds both pages and the row below them, then the button groups, icons and tab order, which
// need all the widgets to exist. No setting is read here.
void MidiExportDlg::buildForm()
{
    setObjectName(QStringLiteral("MidiExportDlg"));
    setWindowTitle(tr("MIDI-Export"));
    resize(525, 448);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_4"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabMain"));
    m_tabs->setUsesScrollButtons(false);
    outer->addWidget(m_tabs);

    // Page "Standard".
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("tab"));
    auto* tabLayout = new QVBoxLayout(tab);
    QGroupBox* fileBox = formwidgets::groupBox(tab, "groupBox", tr("&Dateiname"));
    auto* fileLayout = new QHBoxLayout(fileBox);
    m_fileName = new QLineEdit(fileBox);
    m_fileName->setObjectName(QStringLiteral("edFileName"));
    m_buFileName = new QPushButton(QStringLiteral("..."), fileBox);
    m_buFileName->setObjectName(QStringLiteral("buFileName"));
    fileLayout->addWidget(m_fileName);
    fileLayout->addWidget(m_buFileName);
    tabLayout->addWidget(fileBox);

    QGroupBox* tempoBox = formwidgets::groupBox(tab, "groupBox_10", tr("Tempo"));
    auto* tempoLayout = new QVBoxLayout(tempoBox);
    QRadioButton* tempoUniform = radio(tempoBox, "rbTempoUniform", tr("&Gleichförmig (Mittelwert des Originals)"));
    QRadioButton* tempoDynamic = radio(tempoBox, "rbTempoDynamic", tr("Mit &Schwankungen (wie Original)"));
    tempoLayout->addWidget(tempoUniform);
    tempoLayout->addWidget(tempoDynamic);
    tabLayout->addWidget(tempoBox);

    QGroupBox* quantBox = formwidgets::groupBox(tab, "groupBox_11", tr("Rhythmus"));
    auto* quantLayout = new QVBoxLayout(quantBox);
    QRadioButton* notQuant = radio(quantBox, "rbNotQuant", tr("&Unquantisierte Tonkästchen (-> Original)"));
    QRadioButton* quant = radio(quantBox, "rbQuant", tr("&Quantisierte Tonkästchen (-> Notenbild)"));
    quantLayout->addWidget(notQuant);
    quantLayout->addWidget(quant);
    tabLayout->addWidget(quantBox);

    QGroupBox* velBox = formwidgets::groupBox(tab, "groupBox_12", tr("Anschlag"));
    auto* velLayout = new QVBoxLayout(velBox);
    // The number is put in after translation, so each translation has to keep the XXX. The German
    // label ends in (Anschlag 100).
    QRadioButton* velUniform = radio(velBox, "rbVelUniform",
                                     tr("Alle Töne g&leich laut (Anschlag XXX)")
                                         .replace(QStringLiteral("XXX"), QString::number(kMidiUniformVelocity)));
    QRadioButton* velDynamic =
        radio(velBox, "rbVelDynamic", tr("&Verwende in den Tönen gespeicherten Anschlag (mit Dynamik)"));
    velLayout->addWidget(velUniform);
    velLayout->addWidget(velDynamic);
    tabLayout->addWidget(velBox);
    // Takes up the spare height, so the boxes stay together at the top of the page.
    tabLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_tabs->addTab(tab, tr("Standard"));

    // Page "Erweitert".
    auto* tab2 = new QWidget;
    tab2->setObjectName(QStringLiteral("tab_2"));
    auto* tab2Layout = new QVBoxLayout(tab2);
    QGroupBox* formatBox = formwidgets::groupBox(tab2, "groupBox_13", tr("Format"));
    auto* formatGrid = new QGridLayout(formatBox);
    QRadioButton* format0 = radio(formatBox, "rbFormat0", tr("&SMF-0"));
    QRadioButton* format1 = radio(formatBox, "rbFormat1", tr("S&MF-1"));
    formatGrid->addWidget(format0, 0, 0);
    formatGrid->addWidget(
        formwidgets::helpField(formatBox, "hfFormat0",
                      tr("<p>Standard Midi File, Typ 0</p><p>Alle Stimmen werden in einem einzigen Track gespeichert "
                         "(inkl. Tempoangaben).</p>")),
        0, 1);
    // Takes up the spare width in a column of its own, so the help fields stay next to their radio
    // buttons.
    formatGrid->addItem(new QSpacerItem(2, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    formatGrid->addWidget(format1, 1, 0);
    formatGrid->addWidget(
        formwidgets::helpField(formatBox, "hfFormat1",
                      tr("<p>Standard Midi File, Typ 1</p><p>Jede Stimme wird in einem separaten Track gespeichert; "
                         "am Anfang ein zusätzlicher Tempo-Track.</p><p>Empfohlen.</p>")),
        1, 1);
    tab2Layout->addWidget(formatBox);

    QGroupBox* ticksBox = formwidgets::groupBox(tab2, "groupBox_2", tr("&Auflösung"));
    auto* ticksLayout = new QHBoxLayout(ticksBox);
    m_ticks = new QComboBox(ticksBox);
    m_ticks->setObjectName(QStringLiteral("cbTicksPerQuarter"));
    ticksLayout->addWidget(m_ticks);
    ticksLayout->addWidget(new QLabel(tr("Ticks / Viertelnote"), ticksBox));
    ticksLayout->addItem(new QSpacerItem(2, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    tab2Layout->addWidget(ticksBox);

    QGroupBox* tuningBox = formwidgets::groupBox(tab2, "groupBox_3", tr("Stimmung"));
    auto* tuningLayout = new QVBoxLayout(tuningBox);
    QRadioButton* noTuning = radio(tuningBox, "rbNoTuning", tr("&Ohne"));
    QRadioButton* tuning = radio(tuningBox, "rbTuning", tr("Wert aus &Projekt (-> Original)"));
    tuningLayout->addWidget(noTuning);
    tuningLayout->addWidget(tuning);
    tab2Layout->addWidget(tuningBox);
    tab2Layout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_tabs->addTab(tab2, tr("Erweitert"));

    // The row under the pages.
    auto* bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("horizontalLayout_8"));
    // Belongs to the dialog and not to a page, so it stays visible whichever tab is open.
    m_openAfter = new QCheckBox(tr("Datei &öffnen nach dem Export"), this);
    m_openAfter->setObjectName(QStringLiteral("chkOpenAfterExport"));
    bottom->addWidget(m_openAfter);
    bottom->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bottom->addWidget(formwidgets::helpField(
        this, "hfDlg",
        tr("<p>Alle <b>Exporteinstellungen</b> werden in der <b>Ondivo-Projektdatei</b> mit abgespeichert. Sie "
           "können also später ohne Probleme einen identischen Export wiederholen.</p>")));
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                     Qt::Horizontal, this);
    m_buttons->setObjectName(QStringLiteral("buBox"));
    m_buttons->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    bottom->addWidget(m_buttons);
    outer->addLayout(bottom);

    // The groups add the ids the bindings work with; they are children of the dialog and are
    // deleted with it.
    m_tempo = midiButtonGroup(this, "bgrpTempo", tempoUniform, tempoDynamic);
    m_quant = midiButtonGroup(this, "bgrpQuant", notQuant, quant);
    m_vel = midiButtonGroup(this, "bgrpVel", velUniform, velDynamic);
    m_format = midiButtonGroup(this, "bgrpFormat", format0, format1);
    m_tuning = midiButtonGroup(this, "bgrpTuning", noTuning, tuning);

    // Without a Gui instance or icon manager the buttons simply stay without icons.
    Gui* gui = Gui::instance();
    if (IconManager* icons = gui ? gui->iconManager() : nullptr) {
        notQuant->setIcon(icons->icon(QStringLiteral("soundMidiNotQuant-black")));
        quant->setIcon(icons->icon(QStringLiteral("soundMidiQuant-black")));
        velDynamic->setIcon(icons->icon(QStringLiteral("soundMidiVel")));
    }

    // Lists the widgets of both pages in one chain. The loop starts at 1 because it links each
    // entry to the one before it, so a new widget only needs its place in this list.
    QWidget* order[] = {m_tabs,  m_fileName, m_buFileName, tempoUniform, tempoDynamic, notQuant,  quant, velUniform,
                        velDynamic, format0, format1,      m_ticks,      noTuning,     tuning,    m_openAfter};
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Runs on each edit of the field. The setting holds the name as stripMidiSuffix leaves it, and
// midiFilePath turns it into the full path where one is needed.
void MidiExportDlg::on_edFileName(const QString& s)
{
    QString name = s;
    stripMidiSuffix(name);
    m_settings->fileName = name;
    // The binder does not watch this field, so the change has to be reported by hand, naming the
    // field as its source.
    m_sync->emitGuiChanged(m_fileName);
    m_sync->updateGui();
}

// Opens the file dialog at the current export path. The fallback folder is the App's documents
// folder, or the home folder when there is no App.
void MidiExportDlg::on_buFileName()
{
    App* app = App::instance();
    const QString chosen =
        saveFileDlg(this, tr("Exportdatei auswählen"), midiFilePath(m_settings->fileName), m_settings->fileFilter(),
                    QStringLiteral("app/lastFileDlgDocDir"), app ? app->documentsDir() : QDir::homePath());
    // An empty result means no file was chosen, and the setting stays as it was.
    if (chosen.isEmpty())
        return;
    QString name = chosen;
    stripMidiSuffix(name);
    m_settings->fileName = name;
    m_sync->emitGuiChanged(m_fileName);
    m_sync->updateGui();
}

void MidiExportDlg::on_help()
{
    openHelpTarget(QLatin1String(helpTopic("exportMidi")));
}

void MidiExportDlg::on_updateGui()
{
    // Writes only on a real difference, because setText moves the cursor to the end and would
    // disturb typing in the middle of the name. The block stops setText from calling
    // on_edFileName(), which would update the binder again from within an update.
    if (m_fileName->text() != m_settings->fileName) {
        const bool blocked = m_fileName->blockSignals(true);
        m_fileName->setText(m_settings->fileName);
        m_fileName->blockSignals(blocked);
    }
}

// Shared by accept() and reject(), so size and position are remembered however the dialog is
// closed.
void MidiExportDlg::saveGeometrySetting()
{
    QSettings store;
    store.beginGroup(QLatin1String(kMidiDlgGroup));
    store.setValue(QLatin1String(kMidiDlgGeometry), saveGeometry());
}

// Closes the dialog only after a successful export. A declined overwrite or a failed export
// returns early, so the user can correct the settings and try again.
void MidiExportDlg::accept()
{
    // Taken once, so the question, the existence check and the later opening all refer to the same
    // path.
    const QString path = midiFilePath(m_settings->fileName);
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        // Cancel is the default button, so pressing Enter by habit does not overwrite the file.
        const int answer = showQuestion(this, tr("MIDI-Export"), tr("Datei existiert bereits."),
                                        tr("Zieldatei '%1' ist bereits vorhanden.\n\nÜberschreiben?").arg(path),
                                        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Ok)
            return;
    }
    QString error;
    bool ok = false;
    {
        // The scope limits the wait cursor to the export. It is restored before an error message
        // can appear, so the user does not face a message box with a busy cursor.
        WaitCursor wait;
        MidiExport exporter;
        exporter.setSettings(*m_settings);
        ok = exporter.exportMidi(m_doc, error);
        wait.restore();
    }
    if (!ok) {
        showCritical(this, tr("MIDI-Export"), error);
        return;
    }
    if (m_openAfter->isChecked())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    // Reached only after success, so a cancelled dialog does not change the remembered choice.
    QSettings store;
    store.beginGroup(QLatin1String(kMidiDlgGroup));
    store.setValue(QLatin1String(kMidiDlgOpenAfter), m_openAfter->isChecked());
    store.endGroup();
    saveGeometrySetting();
    QDialog::accept();
}

// Remembers the geometry only; the open-after-export choice is dropped.
void MidiExportDlg::reject()
{
    saveGeometrySetting();
    QDialog::reject();
}
