// The assistant's pages "Layout" and "Export": title, paper, system division,
// distances and reading aids of the export score; file name and format, the
// export itself and the hand-over to the notation program. Every change is
// filed as one undo step of the transcription's score-export settings.
#include "assistant/MainWidgetLight.h"

#include "app/App.h"
#include "binder/GuiDataSync.h"
#include "bars/FormWidgets.h"
#include "buttons/ActionToolButton.h"
#include "dialogs/ExportPaperSizes.h"
#include "dialogs/ScoreMiniPreview.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpSettings.h"
#include "export/RecogExport.h"
#include "export/RecogExportSettings.h"
#include "managers/StyleManager.h"
#include "tools/GuiTools.h"
#include "tools/WaitCursor.h"
#include "views/RecogView.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

using namespace formwidgets;

namespace {

// The name matters beyond debugging: controls without a pointer in m_work, such as spSysDistTop1,
// can only be reached later by object name.
QSpinBox* spinBox(QWidget* parent, const char* name, int min, int max)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(min, max);
    return box;
}

// Ids follow the argument order, 0, 1 and, if a third button is given, 2. Code that works with a
// group sees these ids, so swapping two arguments changes the meaning of a stored choice. The
// group is a plain QObject without a place in the layout; the owner passed in deletes it.
QButtonGroup* buttonGroup(QObject* owner, const char* name, QAbstractButton* first, QAbstractButton* second,
                          QAbstractButton* third = nullptr)
{
    auto* group = new QButtonGroup(owner);
    group->setObjectName(QLatin1String(name));
    group->addButton(first, 0);
    group->addButton(second, 1);
    if (third)
        group->addButton(third, 2);
    return group;
}

} // namespace

// ------------------------------------------------------------ the forms

void MainWidgetLight::buildExportPages(QWidget* layoutPage, QWidget* exportPage)
{
    // Only creates and lays out the controls. Lists are filled and signals connected in
    // setupExportPages, values come in through updateExportPages. Pointers that those methods need
    // go into m_work; the other controls stay local here, so renaming one breaks any lookup by its
    // object name.
    WorkPagesForm& f = m_work;

    // "Layout"
    auto* layout = new QVBoxLayout(layoutPage);
    layout->setObjectName(QStringLiteral("verticalLayout_10"));
    QGroupBox* titleBox = groupBox(layoutPage, "groupBox_5", tr("Titel"));
    auto* titleLayout = new QHBoxLayout(titleBox);
    auto* title = new QLineEdit(titleBox);
    title->setObjectName(QStringLiteral("edTitle"));
    titleLayout->addWidget(title);
    layout->addWidget(titleBox);

    QGroupBox* paperBox = groupBox(layoutPage, "groupBox_8", tr("Papierformat"));
    auto* paperGrid = new QGridLayout(paperBox);
    f.cbPageFormat = new QComboBox(paperBox);
    f.cbPageFormat->setObjectName(QStringLiteral("cbPageFormat"));
    QRadioButton* portrait = radio(paperBox, "rbPortrait", tr("Ho&chformat"));
    QRadioButton* landscape = radio(paperBox, "rbLandscape", tr("&Querformat"));
    paperGrid->addWidget(f.cbPageFormat, 0, 0);
    // Column 1 is an empty gap of 10 pixels between the list and the two radio buttons; the
    // stretch in column 3 takes the spare width and keeps everything on the left.
    paperGrid->setColumnMinimumWidth(1, 10);
    paperGrid->addWidget(portrait, 0, 2);
    paperGrid->addWidget(landscape, 1, 2);
    paperGrid->setColumnStretch(3, 1);
    buttonGroup(layoutPage, "bgrpOrientation", portrait, landscape);
    layout->addWidget(paperBox);

    QGroupBox* fillBox = groupBox(layoutPage, "groupBox_9", tr("Takte je System"));
    auto* fillLayout = new QVBoxLayout(fillBox);
    QRadioButton* fillOpt = radio(fillBox, "rbFillOpt", tr("&Optimale Füllung"));
    QRadioButton* fillUniform = radio(fillBox, "rbFillUniform", tr("&Einheitlich"));
    // The minimum of 1 rules out a system without bars. The box is usable only while the uniform
    // division is chosen, see updateExportPages.
    f.spBarsPerSys = spinBox(fillBox, "spBarsPerSys", 1, 999);
    fillLayout->addWidget(fillOpt);
    auto* uniformRow = new QHBoxLayout;
    uniformRow->addWidget(fillUniform);
    uniformRow->addWidget(f.spBarsPerSys);
    uniformRow->addStretch();
    fillLayout->addLayout(uniformRow);
    buttonGroup(layoutPage, "bgrpFill", fillOpt, fillUniform);
    layout->addWidget(fillBox);

    QGroupBox* distBox = groupBox(layoutPage, "groupBox_13", tr("Abstände"));
    auto* distGrid = new QGridLayout(distBox);
    // Both distances may be negative, down to -99, so the range is symmetrical around 0.
    QSpinBox* distTop = spinBox(distBox, "spSysDistTop1", -99, 99);
    QSpinBox* distBetween = spinBox(distBox, "spSysDistBetween", -99, 99);
    auto* topLabel = new QLabel(tr("Vor dem e&rsten System:"), distBox);
    topLabel->setObjectName(QStringLiteral("label_4"));
    // The buddy makes the mnemonic in the label text move the focus to the spin box.
    topLabel->setBuddy(distTop);
    auto* betweenLabel = new QLabel(tr("&Zwischen Systemen:"), distBox);
    betweenLabel->setObjectName(QStringLiteral("label_5"));
    betweenLabel->setBuddy(distBetween);
    distGrid->addWidget(topLabel, 0, 0);
    distGrid->addWidget(distTop, 0, 1);
    distGrid->addWidget(betweenLabel, 1, 0);
    distGrid->addWidget(distBetween, 1, 1);
    distGrid->setColumnStretch(2, 1);
    layout->addWidget(distBox);

    QGroupBox* aidsBox = groupBox(layoutPage, "groupBox_6", tr("Lesehilfen"));
    auto* aidsLayout = new QVBoxLayout(aidsBox);
    aidsLayout->addWidget(checkBox(aidsBox, "chkPageNumbers", tr("&Seitenzahlen")));
    aidsLayout->addWidget(checkBox(aidsBox, "chkBarNumbers", tr("Takt&nummern")));
    layout->addWidget(aidsBox);
    // The stretch at the end takes the spare height, so that the group boxes stay together at the
    // top of the page.
    layout->addStretch(1);

    // "Export"
    auto* exportLayout = new QVBoxLayout(exportPage);
    exportLayout->setObjectName(QStringLiteral("verticalLayout_15"));
    QGroupBox* nameBox = groupBox(exportPage, "groupBox_3", tr("Dateiname"));
    auto* nameLayout = new QHBoxLayout(nameBox);
    f.edExportFileName = new QLineEdit(nameBox);
    f.edExportFileName->setObjectName(QStringLiteral("edExportFileName"));
    f.buExportFileName = new QPushButton(QStringLiteral("..."), nameBox);
    f.buExportFileName->setObjectName(QStringLiteral("buExportFileName"));
    nameLayout->addWidget(f.edExportFileName);
    nameLayout->addWidget(f.buExportFileName);
    exportLayout->addWidget(nameBox);

    QGroupBox* formatBox = groupBox(exportPage, "groupBox_4", tr("Format"));
    auto* formatGrid = new QGridLayout(formatBox);
    QRadioButton* scoreXml = radio(formatBox, "rbFormatScoreXml", tr("&Zovadav (Partitur-XML)"));
    QRadioButton* musicXml = radio(formatBox, "rbFormatMusicXML", tr("&MusicXML"));
    QRadioButton* pdf = radio(formatBox, "rbFormatPDF", tr("&PDF"));
    f.cbSubformatMusicXML = new QComboBox(formatBox);
    f.cbSubformatMusicXML->setObjectName(QStringLiteral("cbSubformatMusicXML"));
    formatGrid->addWidget(scoreXml, 0, 0);
    formatGrid->addWidget(
        helpField(formatBox, "hfFormatScoreXml",
                  tr("<p>Das Partiturformat des Notensatzprogramms Zovadav: die Noten lassen sich dort mit allen "
                     "Einzelheiten weiterbearbeiten und mit den Leseprogrammen von Zovadav öffnen.</p>")
                      + tr("<p>Wenn Sie Zovadav installiert haben, können Sie alternativ den Button 'Nach Zovadav "
                           "übernehmen' verwenden, ohne einen Dateinamen angeben zu müssen.</p>")),
        0, 2);
    formatGrid->addWidget(musicXml, 1, 0);
    formatGrid->addWidget(f.cbSubformatMusicXML, 1, 1);
    formatGrid->addWidget(helpField(formatBox, "hfFormatMusicXML",
                                    tr("<p>Zur Weiterverwendung mit Software anderer Hersteller.</p><p>Als "
                                       "Dateiendungen sind musicxml (Standard), mxl (gepackt) oder xml (veraltet) "
                                       "auswählbar.</p>")),
                          1, 2);
    formatGrid->addWidget(pdf, 2, 0);
    formatGrid->addWidget(helpField(formatBox, "hfFormatPDF", tr("<p>Zum Ausdrucken</p>")), 2, 2);
    formatGrid->setColumnStretch(3, 1);
    // The ids are 0 for the score XML, 1 for MusicXML and 2 for PDF.
    buttonGroup(exportPage, "bgrpFormat", scoreXml, musicXml, pdf);
    exportLayout->addWidget(formatBox);

    auto* exportRow = new QHBoxLayout;
    f.buExport = new VezEdaviv::ActionToolButton(exportPage);
    f.buExport->setObjectName(QStringLiteral("buExport"));
    f.buExport->setText(tr("&Exportieren"));
    f.buExport->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    exportRow->addWidget(f.buExport);
    exportRow->addStretch();
    exportRow->addWidget(helpField(exportPage, "hfExport",
                                   tr("<p><b>Weitergehende Möglichkeiten</b> zum Export finden Sie im "
                                      "<b>Hauptprogramm</b> im Menü unter <b>Datei -- Export -- Noten</b> und "
                                      "<b>Datei -- Export -- MIDI</b>.</p>")));
    exportLayout->addLayout(exportRow);
    f.chkOpenAfterExport = checkBox(exportPage, "chkOpenAfterExport", tr("Datei &öffnen nach dem Export"));
    exportLayout->addWidget(f.chkOpenAfterExport);
    exportLayout->addItem(new QSpacerItem(10, 30, QSizePolicy::Minimum, QSizePolicy::Fixed));
    exportLayout->addStretch(1);
}

// Must run after buildExportPages, because it uses the pointers in m_work, and after m_sync has
// been created, because its signal is connected here.
void MainWidgetLight::setupExportPages()
{
    WorkPagesForm& f = m_work;
    // Both lists are filled before their signals are connected. The first item added to an empty
    // combo box moves the current index from -1 to 0 and emits currentIndexChanged; with the slot
    // already connected, that would overwrite the page size in the settings and file an undo step.
    // The items keep the order of kPageSizes, since on_cbPageFormat uses the list index directly
    // as an index into that array.
    for (QPageSize::PageSizeId id : exportpaper::kPageSizes)
        f.cbPageFormat->addItem(QPageSize::name(id), int(id));
    // The list index is the subformat number. mid(1) drops the first character of the extension,
    // so ".mxl" is listed as "mxl".
    for (int i = 0; i < RecogExportSettings::subformatCount(RecogExportSettings::MusicXmlFormat); ++i)
        f.cbSubformatMusicXML->addItem(RecogExportSettings::extension(RecogExportSettings::MusicXmlFormat, i).mid(1));
    StyleManager::fitButtonToText(f.buExportFileName);
    setStyleProperty(f.buExport, "mainButton", true);

    connect(f.cbPageFormat, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWidgetLight::on_cbPageFormat);
    connect(f.edExportFileName, &QLineEdit::textChanged, this, &MainWidgetLight::on_edExportFileName);
    connect(f.buExportFileName, &QPushButton::clicked, this, &MainWidgetLight::on_buExportFileName);
    connect(f.cbSubformatMusicXML, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWidgetLight::on_cbSubformatMusicXML);
    connect(f.chkOpenAfterExport, &QCheckBox::toggled, this, &MainWidgetLight::on_chkOpenAfterExport);
    connect(f.buExport, &QToolButton::clicked, this, &MainWidgetLight::on_buExport);
    // The button is not created by buildExportPages, so it is looked up by name among all
    // children; if there is none, the connection is simply left out.
    if (auto* zovadav = findChild<QAbstractButton*>(QStringLiteral("buZovadav")))
        connect(zovadav, &QAbstractButton::clicked, this, &MainWidgetLight::on_buZovadav);
    connect(m_sync, &VezEdaviv::GuiDataSync::si_guiChanged, this, &MainWidgetLight::on_syncGuiChanged);
}

// ------------------------------------------------------------ update

void MainWidgetLight::updateExportPages()
{
    // Carries m_settings into the controls that are handled directly here. The signals of the
    // combo boxes and the file name are blocked meanwhile, because they also fire on changes made
    // by code: without the blockers a mere refresh would run the edit slots and file undo steps.
    WorkPagesForm& f = m_work;
    {
        const QSignalBlocker block(f.cbPageFormat);
        f.cbPageFormat->setCurrentIndex(exportpaper::pageSizeIndex(m_settings.pageWidth, m_settings.pageHeight));
    }
    f.spBarsPerSys->setEnabled(m_settings.fillUniform);
    // The text is set only when it differs, because setText puts the cursor at the end and would
    // disturb someone typing in the middle of the name.
    if (f.edExportFileName->text() != m_settings.fileName) {
        const QSignalBlocker block(f.edExportFileName);
        f.edExportFileName->setText(m_settings.fileName);
    }
    {
        const QSignalBlocker block(f.cbSubformatMusicXML);
        // Without an entry for MusicXML the first subformat, 0, is shown.
        f.cbSubformatMusicXML->setCurrentIndex(m_settings.subformats.value(RecogExportSettings::MusicXmlFormat, 0));
    }
    f.cbSubformatMusicXML->setEnabled(m_settings.format == RecogExportSettings::MusicXmlFormat);
}

// ------------------------------------------------------------ edits

void MainWidgetLight::applyExportSettings(const QString& description)
{
    // Without a document, view or editor nothing is filed, but the caller's change stays in
    // m_settings.
    if (!m_doc || !m_view || !m_doc->editor())
        return;
    // The selection is copied, handed to the operation by address and then given back to the view,
    // so the view ends up with whatever the operation left in it. The operation receives the whole
    // of m_settings, not a single field; callers must therefore write their change there first.
    RecogSel sel = m_view->selection();
    m_doc->editor()->execOpChanged(new RecogOpRecogExportSett(m_doc, sel, m_settings), description, &sel);
    m_view->setSelection(sel, true, 127);
}

// Does not write m_settings itself, so the new value must already be there when the signal
// arrives. The control only decides the name of the undo step and whether the preview follows at
// once: a click in bgrpFormat is filed as "Exportformat" and updates the preview immediately, a
// number typed in spBarsPerSys is filed as "Layout" and does not. A null control counts as
// "Layout" and updates the preview too.
void MainWidgetLight::on_syncGuiChanged(QObject* control)
{
    QString description = tr("Layout");
    if (control && control->objectName() == QLatin1String("bgrpTempo"))
        description = tr("Tempo");
    else if (control && control->objectName() == QLatin1String("bgrpFormat"))
        description = tr("Exportformat");
    applyExportSettings(description);
    // Typed text and numbers reach the preview through the delay timer.
    if (!qobject_cast<QLineEdit*>(control) && !qobject_cast<QAbstractSpinBox*>(control))
        updatePreview();
}

void MainWidgetLight::on_cbPageFormat(int index)
{
    // A combo box reports -1 when no entry is current; the check also keeps the array access below
    // in range.
    if (index < 0 || index >= exportpaper::kPageSizeCount)
        return;
    const QSize size = exportpaper::pageSizeHundredths(exportpaper::kPageSizes[index]);
    m_settings.pageWidth = size.width();
    m_settings.pageHeight = size.height();
    applyExportSettings(tr("Layout"));
    updatePreview();
}

void MainWidgetLight::on_edExportFileName(const QString& text)
{
    // takeExtension works on the name just stored, so the assignment has to come first. This slot
    // runs on every change of the text, not just at the end of typing; the refresh in
    // updateExportPages blocks the signal and does not come back here.
    m_settings.fileName = text;
    m_settings.takeExtension();
    applyExportSettings(tr("Exportname"));
}

void MainWidgetLight::on_buExportFileName()
{
    // One filter per subformat, grouped by format and joined with ";;", the separator Qt's file
    // dialogs expect. The filter of the current format and subformat is preselected.
    QStringList filters;
    for (int format = 0; format < RecogExportSettings::formatCount; ++format) {
        for (int sub = 0; sub < RecogExportSettings::subformatCount(format); ++sub)
            filters << RecogExportSettings::filter(format, sub);
    }
    QString selected = RecogExportSettings::filter(m_settings.format, m_settings.currentSubformat());
    App* app = App::instance();
    const QString chosen = saveFileDlg(this, tr("Exportdatei auswählen"), m_settings.filePath(),
                                       filters.join(QStringLiteral(";;")), QStringLiteral("app/lastFileDlgDocDir"),
                                       app ? app->documentsDir() : QDir::homePath(), &selected);
    // An empty result means that the dialog was cancelled; the settings stay as they are and no
    // undo step is filed.
    if (chosen.isEmpty())
        return;
    m_settings.fileName = chosen;
    m_settings.takeExtension();
    applyExportSettings(tr("Exportname"));
}

void MainWidgetLight::on_cbSubformatMusicXML(int index)
{
    if (index < 0)
        return;
    // Only the MusicXML entry changes, so the choice is kept while another format is selected.
    m_settings.subformats[RecogExportSettings::MusicXmlFormat] = index;
    applyExportSettings(tr("Exportformat"));
}

void MainWidgetLight::on_chkOpenAfterExport(bool on)
{
    // This choice lives in the widget and not in m_settings, so it is saved with the program's
    // settings and files no undo step.
    m_openAfterExport = on;
    writeSettings();
    updateGui();
}

// Shared by on_buExport and on_buZovadav. The result alone tells success from failure: message can
// also be filled on success, with a notice for the user.
bool MainWidgetLight::deliverScore(bool transfer, QString& message)
{
    // The order matters: preview mode goes off first, then updatePreview builds the complete
    // score, and only then is it delivered. Delivering before the rebuild would hand over the
    // score made for the preview.
    m_export->setPreviewMode(false);
    updatePreview();
    bool ok = false;
    {
        // The inner block ends the wait cursor before the method returns, so the callers' message
        // boxes appear with the normal cursor.
        WaitCursor wait;
        ok = transfer ? m_export->transferScore(preview(), message) : m_export->exportScore(preview(), message);
    }
    // Reached on success and failure alike. A new early return above must also switch preview mode
    // back on, or later previews would be built in full.
    m_export->setPreviewMode(true);
    return ok;
}

void MainWidgetLight::on_buExport()
{
    if (!m_doc)
        return;
    const QString path = m_settings.filePath();
    // With an empty path there is nothing to overwrite, so the question is skipped and the
    // exporter decides the outcome.
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        const int answer = showQuestion(this, tr("Notenexport"), tr("Datei existiert bereits."),
                                        tr("Zieldatei '%1' ist bereits vorhanden.\n\nÜberschreiben?").arg(path),
                                        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
        // Anything but an explicit Ok stops here, before the score is built or the file touched.
        if (answer != QMessageBox::Ok)
            return;
    }
    QString message;
    if (!deliverScore(false, message)) {
        showCritical(this, tr("Notenexport"), message);
        return;
    }
    // A notice of what the format did not keep is shown in any case.
    if (!message.isEmpty())
        showInformation(this, tr("Notenexport"), message);
    // Opening the file replaces the success message. Otherwise success is confirmed only if no
    // notice was shown above, so the user never gets two boxes in a row. The confirmation names
    // just the file: "/home/scores/song.pdf" appears as "song.pdf".
    if (m_openAfterExport)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    else if (message.isEmpty())
        showInformation(this, tr("Notenexport"), tr("Datei '%1' erfolgreich exportiert.").arg(QFileInfo(path).fileName()));
}

// The hand-over needs no file name, so unlike on_buExport it checks no path and asks no question
// about overwriting.
void MainWidgetLight::on_buZovadav()
{
    if (!m_doc)
        return;
    QString message;
    if (!deliverScore(true, message))
        showCritical(this, tr("Nach Zovadav übernehmen"), message);
}
