/*
 * Edits an export settings record on five tabs, shows a preview of the resulting score beside
 * them, and writes the score to a file or transfers it. Widgets reach the record through bindings
 * in m_sync or through slots that write a field and then call emitGuiChanged and updateGui. In the
 * other direction on_updateGui loads the unbound fields and passes the record to m_export, whose
 * needsUpdate decides whether the preview is rebuilt. Delivery uses the same m_export: preview
 * mode off, rebuild, deliver, preview mode on again. The record is changed in place, and
 * cancelling does not take the changes back.
 */
#include "dialogs/RecogExportDlg.h"

#include "dialogs/ExportPaperSizes.h"

#include "bars/FormWidgets.h"

#include "app/App.h"
#include "bars/HelpField.h"
#include "binder/GuiDataSync.h"
#include "dialogs/ScoreMiniPreview.h"
#include "document/RecogDoc.h"
#include "document/VoiceTable.h"
#include "export/RecogExport.h"
#include "export/RecogExportSettings.h"
#include "frame/HelpTopic.h"
#include "managers/IconManager.h"
#include "managers/StyleManager.h"
#include "shell/Gui.h"
#include "shell/HelpTarget.h"
#include "spinbox/QDoubleSpinBoxX.h"
#include "utility/ClockDelay.h"
#include "tools/GuiTools.h"
#include "tools/Tools.h"
#include "tools/WaitCursor.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace {

using formwidgets::checkBox;
using formwidgets::groupBox;
using formwidgets::helpField;
using formwidgets::radio;

// These strings are the keys in the user's stored settings; changing one loses the value
// remembered under it.
const char* const kScoreDlgGroup = "gui/dialogs/RecogExportDlg";
const char* const kScoreDlgOpenAfter = "openAfterExport";
const char* const kScoreDlgGeometry = "geometry";
constexpr int kTypingDelayMs = 500;

QSpinBox* spinBox(QWidget* parent, const char* name, int min, int max)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(min, max);
    return box;
}

// The decimals are set before the range because QDoubleSpinBox rounds its limits to the decimals
// in force. The lower limit comes from the caller: 1.0 for page sizes, 0.0 for margins.
VezEdaviv::QDoubleSpinBoxX* sizeBox(QWidget* parent, const char* name, double min)
{
    auto* box = new VezEdaviv::QDoubleSpinBoxX(parent, 0.01);
    box->setObjectName(QLatin1String(name));
    box->setSuffix(QStringLiteral(" mm"));
    box->setDecimals(2);
    box->setRange(min, 99999.0);
    return box;
}

// A button's id is its position in the list, so the order in which a tab function returns its
// radio buttons has a meaning and must not be changed casually.
QButtonGroup* buttonGroup(QObject* parent, const char* name, const QList<QAbstractButton*>& buttons)
{
    auto* group = new QButtonGroup(parent);
    group->setObjectName(QLatin1String(name));
    for (int i = 0; i < buttons.size(); ++i)
        group->addButton(buttons.at(i), i);
    return group;
}

// The buddy makes the & shortcut in the label's text move the focus to the field next to it.
QLabel* buddyLabel(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// The steps depend on their order: the form comes first, then m_export and m_timer, which
// on_updateGui uses, then the filled lists and the bindings, and at the end the first load of the
// form and the first preview.
RecogExportDlg::RecogExportDlg(RecogDoc* doc, RecogExportSettings* settings, QWidget* parent)
    : QDialog(parent)
    , m_doc(doc)
    , m_settings(settings)
{
    // 1. The form.
    buildForm();
    setContextHelpButton(this);
    m_tabs->setCurrentIndex(0);

    // 2. The builder in preview mode, the binder and the rebuild timer.
    m_export = new RecogExport;
    m_export->setPreviewMode(true);
    // Neither m_sync nor m_export gets a QObject parent here, so the destructor deletes both.
    m_sync = new VezEdaviv::GuiDataSync;
    m_timer = new VezEdaviv::ClockDelay(kTypingDelayMs, this);
    connect(m_timer, &VezEdaviv::ClockDelay::si_timeout, this, &RecogExportDlg::updatePreview);

    // 3. The buttons.
    QPushButton* ok = m_buttons->button(QDialogButtonBox::Ok);
    ok->setText(tr("Exportieren"));
    // The clicked signal of this button is connected, not the box's accepted signal. The dialog
    // therefore stays open until on_buExport itself decides to close it, for example after a
    // refused overwrite or a failed export.
    connect(ok, &QPushButton::clicked, this, &RecogExportDlg::on_buExport);
    m_buZovadav = m_buttons->addButton(tr("Nach Zovadav übernehmen"), QDialogButtonBox::AcceptRole);
    m_buZovadav->setObjectName(QStringLiteral("buZovadav"));
    Gui* gui = Gui::instance();
    IconManager* icons = gui ? gui->iconManager() : nullptr;
    if (icons)
        m_buZovadav->setIcon(icons->icon(QStringLiteral("zovadav")));
    connect(m_buZovadav, &QPushButton::clicked, this, &RecogExportDlg::on_buZovadav);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &RecogExportDlg::reject);
    connect(m_buttons, &QDialogButtonBox::helpRequested, this, &RecogExportDlg::on_help);
    m_buttons->button(QDialogButtonBox::Help)->setShortcut(QKeySequence::HelpContents);

    // 4. File name.
    connect(m_fileName, &QLineEdit::textChanged, this, &RecogExportDlg::on_edFileName);
    StyleManager::fitButtonToText(m_buFileName);
    connect(m_buFileName, &QPushButton::clicked, this, &RecogExportDlg::on_buFileName);

    // 5. and 6. Subformats and page sizes.
    for (int i = 0; i < RecogExportSettings::subformatCount(RecogExportSettings::MusicXmlFormat); ++i)
        m_subformat->addItem(RecogExportSettings::extension(RecogExportSettings::MusicXmlFormat, i).mid(1));
    // Connected after the list is filled, because QComboBox makes the first added item current and
    // signals index 0. The slot would write that into the record and replace the stored choice.
    // The same holds for the page formats and the voices below.
    connect(m_subformat, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &RecogExportDlg::on_cbSubformatMusicXML);
    for (QPageSize::PageSizeId id : exportpaper::kPageSizes)
        m_pageFormat->addItem(QPageSize::name(id), int(id));
    connect(m_pageFormat, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &RecogExportDlg::on_cbPageFormat);

    // 7. The margins are written by hand (the record keeps them as QMargins).
    for (VezEdaviv::QDoubleSpinBoxX* box : {m_marginBottom, m_marginTop, m_marginLeft, m_marginRight})
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &RecogExportDlg::on_marginsChanged);

    // 9. Voices and placement of the chord symbols.
    if (m_doc) {
        // The names go in by voice number, so a list index is also a voice index; on_cbHarmVoice
        // and on_updateGui rely on that. Long names are shortened in the middle and serve for
        // display alone.
        const VoiceTable& voices = m_doc->voiceTable();
        for (int v = 0; v < voices.voiceCount(); ++v)
            m_harmVoice->addItem(elideMiddle(voices.voiceName(v), 40));
    }
    connect(m_harmVoice, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &RecogExportDlg::on_cbHarmVoice);
    m_harmDir->addItem(tr("Über Zeile"), 1);
    m_harmDir->addItem(tr("Unter Zeile"), -1);
    if (icons) {
        // The icons are assigned by position, so they depend on the order of the two addItem calls
        // above.
        m_harmDir->setItemIcon(0, icons->icon(QStringLiteral("yPlacementAbove")));
        m_harmDir->setItemIcon(1, icons->icon(QStringLiteral("yPlacementBelow")));
    }

    // 10. Bindings.
    m_sync->addButtonGroup(m_format, &m_settings->format);
    m_sync->addLineEdit(m_title, &m_settings->title);
    m_sync->addDoubleSpinBoxX(m_pageW, &m_settings->pageWidth);
    m_sync->addDoubleSpinBoxX(m_pageH, &m_settings->pageHeight);
    m_sync->addButtonGroupBool(m_orientation, &m_settings->landscape);
    m_sync->addCheckBox(m_pageNumbers, &m_settings->pageNumbers);
    m_sync->addCheckBox(m_barNumbers, &m_settings->barNumbers);
    m_sync->addButtonGroupBool(m_fill, &m_settings->fillUniform);
    m_sync->addSpinBox(m_barsPerSys, &m_settings->barsPerSystem);
    m_sync->addSpinBox(m_sysDistTop, &m_settings->sysDistTop);
    m_sync->addSpinBox(m_sysDistBetween, &m_settings->sysDistBetween);
    m_sync->addCheckBox(m_harm, &m_settings->harmonies);
    m_sync->addComboBox(m_harmDir, &m_settings->harmDir);
    m_sync->addSpinBox(m_harmAddDist, &m_settings->harmAddDist);
    m_sync->addSpinBox(m_harmSize, &m_settings->harmSize);
    m_sync->addCheckBox(m_harmOnlyChanges, &m_settings->harmOnlyChanges);
    m_sync->addButtonGroupBool(m_tempo, &m_settings->tempoDynamic);
    // File name, subformat, page format, margins and anchor voice have no binding above. Their
    // slots write the record themselves, because the value needs a conversion, a lookup or a
    // further step.
    connect(m_sync, &VezEdaviv::GuiDataSync::si_updateGui, this, &RecogExportDlg::on_updateGui);
    connect(m_sync, &VezEdaviv::GuiDataSync::si_guiChanged, this, &RecogExportDlg::on_syncGuiChanged);
    // Called once by hand to load the unbound fields and to give m_export its first settings; the
    // needsUpdate question below depends on that.
    on_updateGui();

    // 11. The first preview.
    if (m_export->needsUpdate())
        updatePreview();

    // 12. Remembered choices and geometry.
    QSettings store;
    store.beginGroup(QLatin1String(kScoreDlgGroup));
    m_openAfter->setChecked(store.value(QLatin1String(kScoreDlgOpenAfter), false).toBool());
    // The size hint is the fallback: on the first run the stored geometry is an empty array, which
    // restoreGeometry rejects without changing the window.
    resize(sizeHint());
    restoreGeometry(store.value(QLatin1String(kScoreDlgGeometry)).toByteArray());
}

RecogExportDlg::~RecogExportDlg()
{
    // The bindings go first, while the widgets they refer to still exist. The widgets are children
    // of the dialog and die later, in the base class destructor, so m_preview can still be used
    // below.
    delete m_sync;
    // The preview must let go of the export documents before they close.
    m_preview->setDoc(nullptr);
    delete m_export;
}

// addTabsAndPreview has to run first because it creates m_tabs, to which the tab functions add
// their pages. The call order of those functions is the order of the tabs. The button groups are
// made at the end from the lists they returned.
void RecogExportDlg::buildForm()
{
    setObjectName(QStringLiteral("RecogExportDlg"));
    setWindowTitle(tr("Notenexport"));
    resize(787, 533);
    auto* outer = new QVBoxLayout(this);
    addTabsAndPreview(outer);
    const QList<QAbstractButton*> formats = addFileTab();
    const QList<QAbstractButton*> orientations = addLayoutTab();
    const QList<QAbstractButton*> fills = addSystemsTab();
    addHarmoniesTab();
    const QList<QAbstractButton*> tempos = addTempoTab();
    addBottomRows(outer);

    m_format = buttonGroup(this, "bgrpFormat", formats);
    m_orientation = buttonGroup(this, "bgrpOrientation", orientations);
    m_fill = buttonGroup(this, "bgrpFill", fills);
    m_tempo = buttonGroup(this, "bgrpTempo", tempos);
}

void RecogExportDlg::addTabsAndPreview(QVBoxLayout* outer)
{
    auto* columns = new QHBoxLayout;
    outer->addLayout(columns, 1);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabMain"));
    // Without scroll buttons the tab bar asks for room for its titles instead of hiding some of
    // them behind arrows.
    m_tabs->setUsesScrollButtons(false);
    columns->addWidget(m_tabs);

    auto* right = new QVBoxLayout;
    auto* previewLabel = new QLabel(tr("<b>Vorschau</b>"), this);
    right->addWidget(previewLabel);
    m_preview = new ScoreMiniPreview(this);
    m_preview->setObjectName(QStringLiteral("viewPreview"));
    right->addWidget(m_preview, 1);
    // The stretch factor sends extra width to the preview, while the tabs keep about their
    // preferred width.
    columns->addLayout(right, 1);
}

QList<QAbstractButton*> RecogExportDlg::addFileTab()
{
    // The page starts without a parent; addTab at the end of the function hands it over to m_tabs.
    // The other tab functions do the same.
    auto* fileTab = new QWidget;
    fileTab->setObjectName(QStringLiteral("tabFile"));
    auto* fileTabLayout = new QVBoxLayout(fileTab);
    QGroupBox* nameBox = groupBox(fileTab, "grpFileName", tr("&Dateiname"));
    auto* nameLayout = new QHBoxLayout(nameBox);
    m_fileName = new QLineEdit(nameBox);
    m_fileName->setObjectName(QStringLiteral("edFileName"));
    m_buFileName = new QPushButton(QStringLiteral("..."), nameBox);
    m_buFileName->setObjectName(QStringLiteral("buFileName"));
    nameLayout->addWidget(m_fileName);
    nameLayout->addWidget(m_buFileName);
    fileTabLayout->addWidget(nameBox);

    QGroupBox* formatBox = groupBox(fileTab, "grpFormat", tr("Format"));
    auto* formatGrid = new QGridLayout(formatBox);
    QRadioButton* scoreXml = radio(formatBox, "rbFormatScoreXml", tr("&Zovadav (Partitur-XML)"));
    QRadioButton* musicXml = radio(formatBox, "rbFormatMusicXML", tr("&MusicXML"));
    QRadioButton* pdf = radio(formatBox, "rbFormatPDF", tr("&PDF"));
    m_subformat = new QComboBox(formatBox);
    m_subformat->setObjectName(QStringLiteral("cbSubformatMusicXML"));
    formatGrid->addWidget(scoreXml, 0, 0);
    formatGrid->addWidget(
        helpField(formatBox, "hfFormatScoreXml",
                  tr("<p>Das Partiturformat des Notensatzprogramms Zovadav: die Noten lassen sich dort mit allen "
                     "Einzelheiten weiterbearbeiten.</p><p>Wenn Sie Zovadav installiert haben, können Sie alternativ "
                     "den Button 'Nach Zovadav übernehmen' verwenden, ohne einen Dateinamen angeben zu müssen.</p>")),
        0, 2);
    formatGrid->addWidget(musicXml, 1, 0);
    formatGrid->addWidget(m_subformat, 1, 1);
    formatGrid->addWidget(
        helpField(formatBox, "hfFormatMusicXML",
                  tr("<p>Zur Weiterverwendung mit Software anderer Hersteller.</p><p>Als Dateiendungen sind musicxml "
                     "(Standard), mxl (gepackt) oder xml (veraltet) auswählbar.</p>")),
        1, 2);
    formatGrid->addWidget(pdf, 2, 0);
    formatGrid->addWidget(helpField(formatBox, "hfFormatPDF", tr("<p>Zum Ausdrucken</p>")), 2, 2);
    // Column 3 is empty and takes up the spare width, so the help fields stay close to their
    // buttons.
    formatGrid->setColumnStretch(3, 1);
    fileTabLayout->addWidget(formatBox);
    fileTabLayout->addStretch(1);
    m_tabs->addTab(fileTab, tr("Datei"));
    // The positions become the ids 0, 1 and 2 in the group bound to the record's format, so this
    // order has to match the format numbers in RecogExportSettings.
    return {scoreXml, musicXml, pdf};
}

QList<QAbstractButton*> RecogExportDlg::addLayoutTab()
{
    auto* layoutTab = new QWidget;
    layoutTab->setObjectName(QStringLiteral("tabLayout"));
    auto* layoutTabLayout = new QVBoxLayout(layoutTab);
    QGroupBox* titleBox = groupBox(layoutTab, "grpTitle", tr("&Titel"));
    auto* titleLayout = new QHBoxLayout(titleBox);
    m_title = new QLineEdit(titleBox);
    m_title->setObjectName(QStringLiteral("edTitle"));
    titleLayout->addWidget(m_title);
    layoutTabLayout->addWidget(titleBox);

    QGroupBox* paperBox = groupBox(layoutTab, "grpPaper", tr("Papierformat"));
    auto* paperGrid = new QGridLayout(paperBox);
    m_pageFormat = new QComboBox(paperBox);
    m_pageFormat->setObjectName(QStringLiteral("cbPageFormat"));
    // The lower limit of 1.0 keeps a page from having no width or height; the margins below may go
    // down to 0.
    m_pageW = sizeBox(paperBox, "dspPageW", 1.0);
    m_pageH = sizeBox(paperBox, "dspPageH", 1.0);
    QRadioButton* portrait = radio(paperBox, "rbPortrait", tr("Ho&chformat"));
    QRadioButton* landscape = radio(paperBox, "rbLandscape", tr("&Querformat"));
    paperGrid->addWidget(m_pageFormat, 0, 0, 1, 2);
    paperGrid->addWidget(buddyLabel(paperBox, tr("&Breite:"), m_pageW), 1, 0);
    paperGrid->addWidget(m_pageW, 1, 1);
    paperGrid->addWidget(buddyLabel(paperBox, tr("&Höhe:"), m_pageH), 2, 0);
    paperGrid->addWidget(m_pageH, 2, 1);
    paperGrid->addWidget(portrait, 1, 2);
    paperGrid->addWidget(landscape, 2, 2);
    layoutTabLayout->addWidget(paperBox);

    QGroupBox* marginBox = groupBox(layoutTab, "grpMargins", tr("Ränder"));
    auto* marginGrid = new QGridLayout(marginBox);
    m_marginBottom = sizeBox(marginBox, "dspMarginBottom", 0.0);
    m_marginTop = sizeBox(marginBox, "dspMarginTop", 0.0);
    m_marginLeft = sizeBox(marginBox, "dspMarginLeft", 0.0);
    m_marginRight = sizeBox(marginBox, "dspMarginRight", 0.0);
    marginGrid->addWidget(buddyLabel(marginBox, tr("&Unten:"), m_marginBottom), 0, 0);
    marginGrid->addWidget(m_marginBottom, 0, 1);
    marginGrid->addWidget(buddyLabel(marginBox, tr("&Oben:"), m_marginTop), 0, 2);
    marginGrid->addWidget(m_marginTop, 0, 3);
    marginGrid->addWidget(buddyLabel(marginBox, tr("&Links:"), m_marginLeft), 1, 0);
    marginGrid->addWidget(m_marginLeft, 1, 1);
    marginGrid->addWidget(buddyLabel(marginBox, tr("&Rechts:"), m_marginRight), 1, 2);
    marginGrid->addWidget(m_marginRight, 1, 3);
    layoutTabLayout->addWidget(marginBox);

    QGroupBox* aidsBox = groupBox(layoutTab, "grpReadingAids", tr("Lesehilfen"));
    auto* aidsLayout = new QHBoxLayout(aidsBox);
    m_pageNumbers = checkBox(aidsBox, "chkPageNumbers", tr("&Seitenzahlen"));
    m_barNumbers = checkBox(aidsBox, "chkBarNumbers", tr("Takt&nummern"));
    aidsLayout->addWidget(m_pageNumbers);
    aidsLayout->addWidget(m_barNumbers);
    aidsLayout->addStretch(1);
    layoutTabLayout->addWidget(aidsBox);
    layoutTabLayout->addStretch(1);
    m_tabs->addTab(layoutTab, tr("Layout"));
    // The group is bound to the flag landscape, so the button for false comes first and the one
    // for true second. Swapping them would turn the meaning of the choice around.
    return {portrait, landscape};
}

QList<QAbstractButton*> RecogExportDlg::addSystemsTab()
{
    auto* sysTab = new QWidget;
    sysTab->setObjectName(QStringLiteral("tabSystems"));
    auto* sysTabLayout = new QVBoxLayout(sysTab);
    QGroupBox* fillBox = groupBox(sysTab, "grpFill", tr("Takte je System"));
    auto* fillGrid = new QGridLayout(fillBox);
    QRadioButton* fillOpt = radio(fillBox, "rbFillOpt", tr("&Optimale Füllung"));
    QRadioButton* fillUniform = radio(fillBox, "rbFillUniform", tr("&Einheitlich"));
    // The minimum of 1 rules out a system without bars. on_updateGui enables the field only while
    // the uniform filling is chosen.
    m_barsPerSys = spinBox(fillBox, "spBarsPerSys", 1, 999);
    fillGrid->addWidget(fillOpt, 0, 0);
    fillGrid->addWidget(fillUniform, 1, 0);
    fillGrid->addWidget(m_barsPerSys, 1, 1);
    fillGrid->setColumnStretch(2, 1);
    sysTabLayout->addWidget(fillBox);

    QGroupBox* distBox = groupBox(sysTab, "grpDist", tr("Zusätzliche Abstände"));
    auto* distGrid = new QGridLayout(distBox);
    // Negative values are allowed because these distances are added to others: they can also pull
    // the systems closer together.
    m_sysDistTop = spinBox(distBox, "spSysDistTop1", -99, 99);
    m_sysDistBetween = spinBox(distBox, "spSysDistBetween", -99, 99);
    distGrid->addWidget(buddyLabel(distBox, tr("Vor dem &ersten System:"), m_sysDistTop), 0, 0);
    distGrid->addWidget(m_sysDistTop, 0, 1);
    distGrid->addWidget(buddyLabel(distBox, tr("&Zwischen Systemen:"), m_sysDistBetween), 1, 0);
    distGrid->addWidget(m_sysDistBetween, 1, 1);
    distGrid->addWidget(
        helpField(distBox, "hfDist",
                  tr("<p>Diese Abstände wirken zusätzlich zu denen, die Sie unter 'Stimmen einrichten' "
                     "einstellen.</p>")),
        0, 2);
    distGrid->setColumnStretch(3, 1);
    sysTabLayout->addWidget(distBox);
    sysTabLayout->addStretch(1);
    m_tabs->addTab(sysTab, tr("Systemaufteilung"));
    // The same order as for the orientation: the button for a false fillUniform first, the one for
    // true second.
    return {fillOpt, fillUniform};
}

void RecogExportDlg::addHarmoniesTab()
{
    auto* harmTab = new QWidget;
    harmTab->setObjectName(QStringLiteral("tabHarmonies"));
    auto* harmTabLayout = new QVBoxLayout(harmTab);
    // This box sits outside the two groups below because on_updateGui disables those when the
    // symbols are off. Inside one of them it could not be switched on again.
    m_harm = checkBox(harmTab, "chkHarm", tr("&Erzeuge Harmoniesymbole"));
    harmTabLayout->addWidget(m_harm);
    m_harm1 = groupBox(harmTab, "grpHarm1", tr("Position"));
    auto* harm1Grid = new QGridLayout(m_harm1);
    m_harmVoice = new QComboBox(m_harm1);
    m_harmVoice->setObjectName(QStringLiteral("cbHarmVoice"));
    m_harmDir = new QComboBox(m_harm1);
    m_harmDir->setObjectName(QStringLiteral("cbHarmDir"));
    // Unlike the system distances, this one starts at 0, so it can widen the gap but not narrow
    // it.
    m_harmAddDist = spinBox(m_harm1, "spHarmAddDist", 0, 99);
    harm1Grid->addWidget(buddyLabel(m_harm1, tr("&Ankerstimme:"), m_harmVoice), 0, 0);
    harm1Grid->addWidget(m_harmVoice, 0, 1);
    harm1Grid->addWidget(buddyLabel(m_harm1, tr("&Lage:"), m_harmDir), 1, 0);
    harm1Grid->addWidget(m_harmDir, 1, 1);
    harm1Grid->addWidget(buddyLabel(m_harm1, tr("&Zusatzabstand:"), m_harmAddDist), 2, 0);
    harm1Grid->addWidget(m_harmAddDist, 2, 1);
    harm1Grid->addWidget(
        helpField(m_harm1, "hfHarmAddDist",
                  tr("<p>Zusätzlicher Abstand zwischen der Ankerzeile und ihrer Nachbarzeile (damit die Symbole "
                     "genug Platz haben)</p>")),
        2, 2);
    harmTabLayout->addWidget(m_harm1);
    m_harm2 = groupBox(harmTab, "grpHarm2", tr("Darstellung"));
    auto* harm2Grid = new QGridLayout(m_harm2);
    m_harmSize = spinBox(m_harm2, "spHarmSize", 5, 20);
    m_harmOnlyChanges = checkBox(m_harm2, "chkHarmOnlyChanges", tr("Nur &Änderungen notieren"));
    harm2Grid->addWidget(buddyLabel(m_harm2, tr("&Größe:"), m_harmSize), 0, 0);
    harm2Grid->addWidget(m_harmSize, 0, 1);
    harm2Grid->addWidget(new QLabel(tr("pt"), m_harm2), 0, 2);
    harm2Grid->addWidget(
        helpField(m_harm2, "hfHarmDisplay",
                  tr("<p>Weitere Darstellungsoptionen (Schema deutsch / international, ...) finden Sie in der oberen "
                     "Leiste im Tonteppich-Fenster.</p>")),
        0, 3);
    harm2Grid->addWidget(m_harmOnlyChanges, 1, 0, 1, 4);
    harm2Grid->setColumnStretch(4, 1);
    harmTabLayout->addWidget(m_harm2);
    harmTabLayout->addStretch(1);
    m_tabs->addTab(harmTab, tr("Harmoniesymbole"));
}

QList<QAbstractButton*> RecogExportDlg::addTempoTab()
{
    auto* tempoTab = new QWidget;
    tempoTab->setObjectName(QStringLiteral("tabTempo"));
    auto* tempoTabLayout = new QVBoxLayout(tempoTab);
    QGroupBox* tempoBox = groupBox(tempoTab, "grpTempo", tr("Tempo"));
    auto* tempoLayout = new QVBoxLayout(tempoBox);
    QRadioButton* tempoUniform = radio(tempoBox, "rbTempoUniform", tr("&Gleichförmig (Mittelwert des Originals)"));
    QRadioButton* tempoDynamic = radio(tempoBox, "rbTempoDynamic", tr("Mit &Schwankungen (wie Original)"));
    tempoLayout->addWidget(tempoUniform);
    tempoLayout->addWidget(tempoDynamic);
    tempoTabLayout->addWidget(tempoBox);
    tempoTabLayout->addStretch(1);
    m_tabs->addTab(tempoTab, tr("Tempo"));
    // Bound to tempoDynamic, so the uniform tempo, the false case, comes first here too.
    return {tempoUniform, tempoDynamic};
}

void RecogExportDlg::addBottomRows(QVBoxLayout* outer)
{
    // This choice is not part of the export settings record. It is kept in the user's settings,
    // read in the constructor and written by saveSettings.
    m_openAfter = checkBox(this, "chkOpenAfterExport", tr("Datei &öffnen nach dem Export"));
    outer->addWidget(m_openAfter);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(helpField(
        this, "hfDlg",
        tr("<h3>Hinweise:</h3><p>- Alle <b>Exporteinstellungen</b> werden in der <b>Ondivo-Projektdatei</b> mit "
           "abgespeichert. Sie können also später ohne Probleme einen identischen Export wiederholen.</p><p>- Die "
           "<b>Größe der Noten</b> (Notenlinienabstand) stellen Sie unter 'Stimmen einrichten' (Spalte "
           "'Notenlinien') ein.</p>")));
    bottom->addStretch(1);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                     Qt::Horizontal, this);
    m_buttons->setObjectName(QStringLiteral("buBox"));
    bottom->addWidget(m_buttons);
    outer->addLayout(bottom);
}

// Reached from the timer, from the delayed call in on_syncGuiChanged, from the constructor and
// from prepareDelivery. The check at the top makes surplus calls harmless, so the callers need not
// know whether another one has already done the rebuild.
void RecogExportDlg::updatePreview()
{
    if (!m_export->needsUpdate())
        return;
    WaitCursor wait;
    ZoreduvDoc* score = m_export->updateExportDoc(m_doc);
    showInPreview(m_preview, score, false);
    // Counts real rebuilds, since calls without a pending change have returned above.
    ++m_previewBuilds;
}

void RecogExportDlg::on_edFileName(const QString& s)
{
    // The name must be in the record before takeExtension runs, because that call gets no argument
    // and works on the record alone. updateGui comes last so that the form shows what both steps
    // have left there.
    m_settings->fileName = s;
    m_settings->takeExtension();
    // Which object is passed matters: on_syncGuiChanged leaves a line edit to the timer, whereas
    // the button passed in on_buFileName counts as a change to show at once.
    m_sync->emitGuiChanged(m_fileName);
    m_sync->updateGui();
}

void RecogExportDlg::on_buFileName()
{
    QStringList filters;
    // Gathers one filter for each subformat of each format, so the user can switch the file type
    // within the file dialog. The filter of the current format and subformat is passed as the
    // selected one.
    for (int f = 0; f < RecogExportSettings::formatCount; ++f) {
        for (int s = 0; s < RecogExportSettings::subformatCount(f); ++s)
            filters << RecogExportSettings::filter(f, s);
    }
    QString selected = RecogExportSettings::filter(m_settings->format, m_settings->currentSubformat());
    App* app = App::instance();
    const QString chosen = saveFileDlg(this, tr("Exportdatei auswählen"), m_settings->filePath(),
                                       filters.join(QStringLiteral(";;")), QStringLiteral("app/lastFileDlgDocDir"),
                                       app ? app->documentsDir() : QDir::homePath(), &selected);
    // An empty path means that no file was chosen, and the record keeps its old name.
    if (chosen.isEmpty())
        return;
    m_settings->fileName = chosen;
    m_settings->takeExtension();
    m_sync->emitGuiChanged(m_buFileName);
    m_sync->updateGui();
}

void RecogExportDlg::on_cbSubformatMusicXML(int index)
{
    // QComboBox signals -1 when nothing is selected, which is not a subformat to store.
    if (index < 0)
        return;
    // Stored under the MusicXML key and not under the current format, because this list holds the
    // subformats of that format alone.
    m_settings->subformats[RecogExportSettings::MusicXmlFormat] = index;
    m_sync->emitGuiChanged(m_subformat);
    m_sync->updateGui();
}

void RecogExportDlg::on_cbPageFormat(int index)
{
    // The lower test catches the -1 of an empty selection, the upper one keeps the index inside
    // kPageSizes. The list was filled from that array in the same order, so the index fits both.
    if (index < 0 || index >= exportpaper::kPageSizeCount)
        return;
    const QSize size = exportpaper::pageSizeHundredths(exportpaper::kPageSizes[index]);
    // Choosing a format replaces width and height but leaves landscape alone; the orientation is a
    // separate setting.
    m_settings->pageWidth = size.width();
    m_settings->pageHeight = size.height();
    m_sync->emitGuiChanged(m_pageFormat);
    m_sync->updateGui();
}

void RecogExportDlg::on_marginsChanged()
{
    // All four margins are written whichever box has changed, which works because on_updateGui
    // keeps the boxes equal to the record. QMargins takes left, top, right, bottom, an order that
    // differs from the layout of the form. It holds whole numbers, so a value of 1499.6 becomes
    // 1500.
    m_settings->margins = QMargins(qRound(m_marginLeft->value()), qRound(m_marginTop->value()),
                                   qRound(m_marginRight->value()), qRound(m_marginBottom->value()));
    m_sync->emitGuiChanged(sender());
    m_sync->updateGui();
}

// With three voices, index 1 is stored as 1 and index 2 as INT_MAX. A single voice has index 0 and
// stays 0, because the test asks for an index above 0. on_updateGui gets back to a list index
// through clampedHarmVoice.
void RecogExportDlg::on_cbHarmVoice(int index)
{
    if (index < 0)
        return;
    // The last voice is stored as the largest int, so that the symbols stay
    // on the last voice when voices are added.
    m_settings->harmVoice = index > 0 && index == m_harmVoice->count() - 1 ? INT_MAX : index;
    m_sync->emitGuiChanged(m_harmVoice);
    m_sync->updateGui();
}

void RecogExportDlg::on_help()
{
    openHelpTarget(QLatin1String(helpTopic("exportScore")));
}

// Brings the unbound fields and the enabled states in line with the record, then passes the record
// to the builder. The signals of each field are blocked while it is set, because its slot would
// write the record and call updateGui again from within this update. The previous blocking state
// is restored, not simply switched off.
void RecogExportDlg::on_updateGui()
{
    // The comparison matters while the user types: setText moves the cursor to the end, so setting
    // an equal text would disturb an edit in the middle of the name.
    if (m_fileName->text() != m_settings->fileName) {
        const bool blocked = m_fileName->blockSignals(true);
        m_fileName->setText(m_settings->fileName);
        m_fileName->blockSignals(blocked);
    }
    {
        const bool blocked = m_subformat->blockSignals(true);
        m_subformat->setCurrentIndex(m_settings->subformats.value(RecogExportSettings::MusicXmlFormat, 0));
        m_subformat->blockSignals(blocked);
    }
    m_subformat->setEnabled(m_settings->format == RecogExportSettings::MusicXmlFormat);
    {
        // Looked up from the current width and height, so the list also follows sizes typed into
        // the two fields.
        const int page = exportpaper::pageSizeIndex(m_settings->pageWidth, m_settings->pageHeight);
        const bool blocked = m_pageFormat->blockSignals(true);
        m_pageFormat->setCurrentIndex(page);
        m_pageFormat->blockSignals(blocked);
    }
    const QMargins margins = m_settings->margins;
    const std::pair<VezEdaviv::QDoubleSpinBoxX*, int> marginFields[] = {
        {m_marginLeft, margins.left()},
        {m_marginTop, margins.top()},
        {m_marginRight, margins.right()},
        {m_marginBottom, margins.bottom()}};
    for (const auto& field : marginFields) {
        const bool blocked = field.first->blockSignals(true);
        field.first->setValue(field.second);
        field.first->blockSignals(blocked);
    }
    m_barsPerSys->setEnabled(m_settings->fillUniform);
    // The voice list was filled only if there is a document. The stored voice can be INT_MAX, so
    // it has to be clamped before it can serve as a list index.
    if (m_doc) {
        const bool blocked = m_harmVoice->blockSignals(true);
        m_harmVoice->setCurrentIndex(m_settings->clampedHarmVoice(*m_doc));
        m_harmVoice->blockSignals(blocked);
    }
    m_harm1->setEnabled(m_settings->harmonies);
    m_harm2->setEnabled(m_settings->harmonies);
    // Has to come before the needsUpdate question, which would otherwise be answered for the
    // previous settings.
    m_export->setSettings(*m_settings);
    if (m_export->needsUpdate())
        m_timer->start();
}

void RecogExportDlg::on_syncGuiChanged(QObject* object)
{
    // Typed input waits for the timer; every other change shows at once.
    if (qobject_cast<QLineEdit*>(object) || qobject_cast<QAbstractSpinBox*>(object))
        return;
    // The zero delay lets the running signal chain finish first. The slots call emitGuiChanged
    // before updateGui, so a direct call here could come before on_updateGui has given m_export
    // the new settings, and the preview would miss the change.
    QTimer::singleShot(0, this, &RecogExportDlg::updatePreview);
}

// Switches the builder from preview to final output and rebuilds at once if needed. That also
// brings in typed changes whose timer has not run out yet. Both callers must switch preview mode
// on again afterwards.
void RecogExportDlg::prepareDelivery()
{
    m_export->setPreviewMode(false);
    updatePreview();
}

// Cancelling passes false: the window's geometry is remembered then, but a changed check box is
// not.
void RecogExportDlg::saveSettings(bool withOpenAfter)
{
    QSettings store;
    store.beginGroup(QLatin1String(kScoreDlgGroup));
    if (withOpenAfter)
        store.setValue(QLatin1String(kScoreDlgOpenAfter), m_openAfter->isChecked());
    store.setValue(QLatin1String(kScoreDlgGeometry), saveGeometry());
}

void RecogExportDlg::on_buExport()
{
    // Taken once, so the overwrite question and the opening at the end refer to the same path.
    const QString path = m_settings->filePath();
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        const int answer = showQuestion(this, tr("Notenexport"), tr("Datei existiert bereits."),
                                        tr("Zieldatei '%1' ist bereits vorhanden.\n\nÜberschreiben?").arg(path),
                                        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
        // Leaves before prepareDelivery, so the builder is still in preview mode and the user can
        // pick another name.
        if (answer != QMessageBox::Ok)
            return;
    }
    prepareDelivery();
    QString message;
    bool ok = false;
    {
        // The inner block ends the wait cursor before a message box can appear.
        WaitCursor wait;
        ok = m_export->exportScore(m_preview, message);
    }
    // Done before the result is looked at, because the dialog stays open after a failure and must
    // go on showing previews.
    m_export->setPreviewMode(true);
    if (!ok) {
        showCritical(this, tr("Notenexport"), message);
        return;
    }
    // The file is written; the notice says what its format did not keep.
    if (!message.isEmpty())
        showInformation(this, tr("Notenexport"), message);
    // Reached after a successful export only, and after the notice has been closed.
    if (m_openAfter->isChecked())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    saveSettings(true);
    QDialog::accept();
}

// Follows the same steps as on_buExport but works without a file name, so there is no overwrite
// question and no file to open. The message is shown only when the transfer fails, and the dialog
// then stays open for another try.
void RecogExportDlg::on_buZovadav()
{
    prepareDelivery();
    QString message;
    bool ok = false;
    {
        WaitCursor wait;
        ok = m_export->transferScore(m_preview, message);
    }
    m_export->setPreviewMode(true);
    if (!ok) {
        showCritical(this, tr("Nach Zovadav übernehmen"), message);
        return;
    }
    saveSettings(true);
    QDialog::accept();
}

// Escape and closing the window come here as well as the Cancel button, so the geometry is kept on
// those paths too.
void RecogExportDlg::reject()
{
    saveSettings(false);
    QDialog::reject();
}
