/*
 * Builds the form for a new audio project and writes the choices straight into the caller's
 * RecogAudioSource. updateInfo() is the hub: it reads the widgets, checks the time range, stores
 * range, method and kind of recording, and then sets error hints, the OK button and the visible
 * parts. The constructor fills the widgets, calls it once and only then connects the signals that
 * call it again on user changes. Accepting therefore has nothing left to copy, while rejecting
 * clears the valid flag and leaves the other fields as last written.
 */
#include "dialogs/CreateRecogDocDlg.h"

#include "bars/HelpField.h"
#include "document/RecogDoc.h"
#include "document/RecogAudioSource.h"
#include "frame/HelpTopic.h"
#include "managers/IconManager.h"
#include "shell/Gui.h"
#include "shell/HelpTarget.h"
#include "tools/GuiTools.h"
#include "tools/Tools.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Keeps a reference to info, not a copy, so the record must outlive the dialog. The steps depend
// on their order: buildForm() creates the widgets that everything after it uses, and the signals
// are connected last so that filling in the start values does not run updateInfo() on a
// half-filled form.
CreateRecogDocDlg::CreateRecogDocDlg(RecogAudioSource& info, QWidget* parent)
    : QDialog(parent)
    , m_info(info)
{
    buildForm();
    // Files handed over while a dialog is up wait and are offered one after
    // another: the title names the file so that the dialogs can be told apart.
    if (!m_info.file.fileName.isEmpty())
        setWindowTitle(tr("Neues Projekt aus Audio-Datei – %1").arg(m_info.file.fileName));
    setContextHelpButton(this);
    m_showMore = false;

    // One and a half times the width of a full time text in the field's own font, so the fields
    // follow the font size instead of a fixed pixel count.
    const int width = qRound(QFontMetricsF(edAreaTime0->font()).horizontalAdvance(QStringLiteral("00:00:00")) * 1.5);
    edAreaTime0->setFixedWidth(width);
    edAreaTime1->setFixedWidth(width);

    m_hfInstrOnlyPiano->setHelpText(tr("<p>Verwende KI, die für Solo-Klavier optimiert wurde</p>"));
    m_hfInstrClassic->setHelpText(
        tr("<p>Verwende KI, die zur Unterscheidung von Klangfarben (Bläser/Streicher/Klavier) optimiert wurde</p>"));
    m_hfInstrPop->setHelpText(
        tr("<p>Verwende KI, die zur Erkennung von Gesang, instrumentalen Melodien und Begleitung optimiert "
           "wurde</p>"));
    m_hfDocVers->setHelpText(
        tr("<p>Die neue KI-Erkennung ist der alten Erkennung meist deutlich überlegen.</p><p>Die alte Version wird "
           "nur noch zur Kompatibilität angeboten, und weil die Berechnung schneller ist.</p>"));
    // Only the range has a preset. No kind of recording is checked here, so OK stays disabled
    // until the user picks one.
    rbAreaComplete->setChecked(true);

    // A sample rate of 0 gives a duration of 0 instead of a division by zero. For example, 441000
    // samples at 44100 per second give 10.0 seconds.
    const double duration =
        m_info.file.sampleRate > 0 ? static_cast<double>(m_info.file.sampleCount) / m_info.file.sampleRate : 0.0;
    edAreaTime0->setText(formatTime(0));
    edAreaTime1->setText(formatTime(duration));

    // The method number is stored as item data, which is what updateInfo() reads back. The entries
    // must exist before the record's current method can be selected below.
    for (int method : {5, 4, 3})
        cbDocVers->addItem(QIcon(), RecogDoc::methodName(method), method);
    selectComboData(cbDocVers, m_info.spec.method);

    // Brings the record, the error hints and the buttons in line with the start values, since no
    // signal is connected yet.
    updateInfo();

    connect(buBox, &QDialogButtonBox::helpRequested, this, &CreateRecogDocDlg::on_help);
    if (QPushButton* help = buBox->button(QDialogButtonBox::Help))
        help->setShortcut(QKeySequence::HelpContents);
    connect(buMore, &QPushButton::clicked, this, &CreateRecogDocDlg::on_buMore);
    // clicked comes once for a user's choice. toggled would come twice, for the button switched
    // off and for the one switched on.
    for (QRadioButton* rb : {rbAreaComplete, rbAreaSection, rbInstrOnlyPiano, rbInstrClassic,
                             rbInstrPopWithoutSinging, rbInstrPopWithSinging})
        connect(rb, &QRadioButton::clicked, this, &CreateRecogDocDlg::updateInfo);
    connect(edAreaTime0, &QLineEdit::textChanged, this, &CreateRecogDocDlg::updateInfo);
    connect(edAreaTime1, &QLineEdit::textChanged, this, &CreateRecogDocDlg::updateInfo);
    connect(cbDocVers, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CreateRecogDocDlg::updateInfo);
    connect(buBox, &QDialogButtonBox::accepted, this, &CreateRecogDocDlg::accept);
    connect(buBox, &QDialogButtonBox::rejected, this, &CreateRecogDocDlg::reject);
}

CreateRecogDocDlg::~CreateRecogDocDlg() = default;

// Creates the widgets and their layout only. Start values and connections are left to the
// constructor, which has to call this before it touches a widget.
void CreateRecogDocDlg::buildForm()
{
    setWindowTitle(tr("Neues Projekt aus Audio-Datei"));
    resize(419, 411);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_4"));
    // Ties the dialog to its size hint, so it grows and shrinks by itself when updateInfo() shows
    // or hides grpDocVers. The user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    auto* groupBox = new QGroupBox(tr("Zeitbereich"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto* rangeLayout = new QVBoxLayout(groupBox);
    rbAreaComplete = new QRadioButton(tr("&Komplett"), groupBox);
    rbAreaComplete->setObjectName(QStringLiteral("rbAreaComplete"));
    rangeLayout->addWidget(rbAreaComplete);
    auto* sectionRow = new QHBoxLayout;
    rbAreaSection = new QRadioButton(tr("&Ausschnitt:"), groupBox);
    rbAreaSection->setObjectName(QStringLiteral("rbAreaSection"));
    edAreaTime0 = new QLineEdit(groupBox);
    edAreaTime0->setObjectName(QStringLiteral("edAreaTime0"));
    auto* dash = new QLabel(QStringLiteral("-"), groupBox);
    dash->setObjectName(QStringLiteral("label"));
    edAreaTime1 = new QLineEdit(groupBox);
    edAreaTime1->setObjectName(QStringLiteral("edAreaTime1"));
    sectionRow->addWidget(rbAreaSection);
    sectionRow->addWidget(edAreaTime0);
    sectionRow->addWidget(dash);
    sectionRow->addWidget(edAreaTime1);
    sectionRow->addStretch(1);
    rangeLayout->addLayout(sectionRow);
    outer->addWidget(groupBox);

    auto* groupBox3 = new QGroupBox(tr("Was enthält die Aufnahme?"), this);
    groupBox3->setObjectName(QStringLiteral("groupBox_3"));
    auto* grid = new QGridLayout(groupBox3);
    rbInstrOnlyPiano = new QRadioButton(tr("Nur K&lavier"), groupBox3);
    rbInstrOnlyPiano->setObjectName(QStringLiteral("rbInstrOnlyPiano"));
    rbInstrClassic = new QRadioButton(tr("Kla&ssik (ohne Gesang)"), groupBox3);
    rbInstrClassic->setObjectName(QStringLiteral("rbInstrClassic"));
    rbInstrPopWithoutSinging = new QRadioButton(tr("&Pop (ohne Gesang)"), groupBox3);
    rbInstrPopWithoutSinging->setObjectName(QStringLiteral("rbInstrPopWithoutSinging"));
    rbInstrPopWithSinging = new QRadioButton(tr("Pop (mit &Gesang)"), groupBox3);
    rbInstrPopWithSinging->setObjectName(QStringLiteral("rbInstrPopWithSinging"));
    m_hfInstrOnlyPiano = new HelpField(groupBox3);
    m_hfInstrOnlyPiano->setObjectName(QStringLiteral("hfInstrOnlyPiano"));
    m_hfInstrClassic = new HelpField(groupBox3);
    m_hfInstrClassic->setObjectName(QStringLiteral("hfInstrClassic"));
    m_hfInstrPop = new HelpField(groupBox3);
    m_hfInstrPop->setObjectName(QStringLiteral("hfInstrPop"));
    grid->addWidget(rbInstrOnlyPiano, 0, 0);
    grid->addWidget(m_hfInstrOnlyPiano, 0, 1);
    grid->addWidget(rbInstrClassic, 1, 0);
    grid->addWidget(m_hfInstrClassic, 1, 1);
    grid->addWidget(rbInstrPopWithoutSinging, 2, 0);
    grid->addWidget(m_hfInstrPop, 2, 1);
    grid->addWidget(rbInstrPopWithSinging, 3, 0);
    outer->addWidget(groupBox3);

    grpDocVers = new QGroupBox(tr("Erkennungsversion"), this);
    grpDocVers->setObjectName(QStringLiteral("grpDocVers"));
    auto* versRow = new QHBoxLayout(grpDocVers);
    cbDocVers = new QComboBox(grpDocVers);
    cbDocVers->setObjectName(QStringLiteral("cbDocVers"));
    m_hfDocVers = new HelpField(grpDocVers);
    m_hfDocVers->setObjectName(QStringLiteral("hfDocVers"));
    versRow->addWidget(cbDocVers, 1);
    versRow->addWidget(m_hfDocVers);
    outer->addWidget(grpDocVers);

    auto* note = new QLabel(tr("Ihre Einstellungen bewirken gewisse Optimierungen, die nach Anlegen des Projekts "
                               "nicht mehr geändert werden können. Probieren Sie ggf. durch Neu-Anlegen des "
                               "Projekts aus, welche Einstellungen am besten funktionieren."),
                            this);
    note->setObjectName(QStringLiteral("label_3"));
    note->setWordWrap(true);
    outer->addWidget(note);

    auto* buttonRow = new QHBoxLayout;
    buBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buBox->setObjectName(QStringLiteral("buBox"));
    // Stands outside the button box, so a click on it neither accepts nor rejects the dialog.
    buMore = new QPushButton(tr("Mehr"), this);
    buMore->setObjectName(QStringLiteral("buMore"));
    buttonRow->addWidget(buBox, 1);
    buttonRow->addWidget(buMore);
    outer->addLayout(buttonRow);

    // Button groups are exclusive by default, so range and content each have at most one checked
    // button, independently of each other.
    auto* rangeGroup = new QButtonGroup(this);
    rangeGroup->addButton(rbAreaComplete);
    rangeGroup->addButton(rbAreaSection);
    auto* contentGroup = new QButtonGroup(this);
    for (QRadioButton* rb : {rbInstrOnlyPiano, rbInstrClassic, rbInstrPopWithoutSinging, rbInstrPopWithSinging})
        contentGroup->addButton(rb);

    // Each call places the second widget right after the first, so the calls have to follow the
    // chain from top to bottom.
    setTabOrder(rbAreaComplete, rbAreaSection);
    setTabOrder(rbAreaSection, edAreaTime0);
    setTabOrder(edAreaTime0, edAreaTime1);
    setTabOrder(edAreaTime1, rbInstrOnlyPiano);
    setTabOrder(rbInstrOnlyPiano, rbInstrClassic);
    setTabOrder(rbInstrClassic, rbInstrPopWithoutSinging);
    setTabOrder(rbInstrPopWithoutSinging, rbInstrPopWithSinging);
    setTabOrder(rbInstrPopWithSinging, cbDocVers);
    setTabOrder(cbDocVers, buMore);
}

// Runs on each change, including each keystroke in the time fields. It recomputes everything from
// the widgets, so no earlier result needs undoing. An invalid range leaves the last valid one in
// the record and disables OK.
void CreateRecogDocDlg::updateInfo()
{
    const qint64 n = m_info.file.sampleCount;
    const qint64 r = m_info.file.sampleRate;
    // Limits a sample position to 0 through n - 1. The inner qMax keeps the upper bound at 0 for
    // an empty recording, where n - 1 would be below the lower bound.
    const auto clampSample = [n](qint64 s) { return static_cast<int>(qBound<qint64>(0, s, qMax<qint64>(0, n - 1))); };

    bool beginValid = true;
    // An empty recording has no last sample, so with the complete range selected the end counts as
    // invalid and OK stays disabled.
    bool endValid = n - 1 >= 0;
    if (rbAreaComplete->isChecked()) {
        if (n - 1 >= 0) {
            m_info.spec.firstSample = 0;
            m_info.spec.lastSample = static_cast<int>(n - 1);
        }
    } else {
        // A negative result from parseTime is treated as unreadable input.
        const int b = parseTime(edAreaTime0->text());
        const int e = parseTime(edAreaTime1->text());
        beginValid = b >= 0;
        endValid = e >= 0;
        // 64-bit products: long recordings at high rates overflow int.
        const int begin = beginValid ? clampSample(static_cast<qint64>(b) * r) : 0;
        // The end second is included in full, hence the + 1. With 458640 samples at 44100 (10.4
        // seconds), an end of 10 gives 11 * 44100 = 485100, which is clamped to 458639, so the
        // tail is kept.
        const int end = endValid ? clampSample((static_cast<qint64>(e) + 1) * r) : 0;
        if (beginValid && endValid) {
            // Also catches a start past the end of the recording: both positions are then clamped
            // to the last sample and are equal. Both fields get the error hint, as either could be
            // the wrong one.
            if (begin >= end) {
                beginValid = false;
                endValid = false;
            } else {
                m_info.spec.firstSample = begin;
                m_info.spec.lastSample = end;
            }
        }
    }

    // Stays -1 while no content button is checked; the record's instrument set is then left alone.
    int kind = -1;
    bool singing = false;
    if (rbInstrOnlyPiano->isChecked())
        kind = 0;
    else if (rbInstrClassic->isChecked())
        kind = 1;
    else if (rbInstrPopWithoutSinging->isChecked())
        kind = 2;
    else if (rbInstrPopWithSinging->isChecked()) {
        kind = 2;
        singing = true;
    }
    m_info.spec.stereoMode = 0;
    m_info.spec.specChannels = 1;
    // Has to be read before the kind is stored, because the method decides below which kind is
    // written. The combo box counts even while its group is hidden.
    m_info.spec.method = getComboData(cbDocVers, m_info.spec.method, Qt::UserRole).toInt();
    if (kind >= 0) {
        // With method 4 or 3, kind 2 is stored as 1, while the singing flag is kept. Pop with
        // singing under method 4 thus gives kind 1 with withSinging true. Going back to method 5
        // restores kind 2, since kind is derived from the buttons on each run.
        if (m_info.spec.method <= 4 && kind == 2)
            kind = 1;
        m_info.file.instrSet.kind = kind;
        m_info.file.instrSet.withSinging = singing;
    }

    // The fields are only disabled, not cleared, so a typed range is still there when the user
    // returns to the section option.
    const bool section = rbAreaSection->isChecked();
    edAreaTime0->setEnabled(section);
    edAreaTime1->setEnabled(section);
    Gui::setErrorHint(edAreaTime0, beginValid ? QString() : tr("Ungültige Eingabe"));
    Gui::setErrorHint(edAreaTime1, endValid ? QString() : tr("Ungültige Eingabe"));
    if (QPushButton* ok = buBox->button(QDialogButtonBox::Ok))
        ok->setEnabled(beginValid && endValid && kind >= 0);

    grpDocVers->setVisible(m_showMore);
    IconManager* icons = Gui::instance() ? Gui::instance()->iconManager() : nullptr;
    buMore->setText(m_showMore ? tr("Weniger") : tr("Mehr"));
    buMore->setIcon(icons ? icons->icon(m_showMore ? QStringLiteral("less") : QStringLiteral("more")) : QIcon());
}

// QDialog also calls this for the Escape key and for closing the window, so these clear the flag
// just like the Cancel button.
void CreateRecogDocDlg::reject()
{
    m_info.valid = false;
    QDialog::reject();
}

void CreateRecogDocDlg::on_help()
{
    openHelpTarget(QLatin1String(helpTopic("introCanDo")));
}

// Only flips the flag; updateInfo() then applies it to the group's visibility and to the button's
// text and icon.
void CreateRecogDocDlg::on_buMore()
{
    m_showMore = !m_showMore;
    updateInfo();
}
