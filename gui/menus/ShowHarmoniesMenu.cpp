/*
 * Builds the popup for the chord names of a transcription view and turns its clicks into two kinds
 * of change. setView binds a view and its document and loads the controls from them with signals
 * off. The group box then writes a setting of the view, while the four radio buttons copy the
 * document's notation, alter one flag and pass the result to changeDisplaySett, which runs it as
 * an editor operation. View and document are held as QPointers, which turn null when their object
 * is destroyed.
 */
#include "menus/ShowHarmoniesMenu.h"

#include "bars/HelpField.h"
#include "bars/LayerPopupParts.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpSettings.h"
#include "views/RecogView.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

ShowHarmoniesMenu::ShowHarmoniesMenu(QWidget* parent)
    : VezEdaviv::PopupWidget(parent)
{
    // Creates the widgets, so it has to run before the connects below use their pointers.
    setupUi();
    connect(m_grpMain, &QGroupBox::toggled, this, &ShowHarmoniesMenu::on_grpMain);
    // setChecked does not emit clicked, so loading the controls cannot reach these slots. toggled
    // would also report the other button of the pair as it goes off.
    connect(m_rbGerman, &QRadioButton::clicked, this, &ShowHarmoniesMenu::on_rbGerman);
    connect(m_rbInternat, &QRadioButton::clicked, this, &ShowHarmoniesMenu::on_rbInternat);
    connect(m_rbSimple, &QRadioButton::clicked, this, &ShowHarmoniesMenu::on_rbSimple);
    connect(m_rbCorrect, &QRadioButton::clicked, this, &ShowHarmoniesMenu::on_rbCorrect);
    // Stays disabled until setView gets a view with a document in a recognition mode.
    setEnabled(false);
}

ShowHarmoniesMenu::~ShowHarmoniesMenu() = default;

void ShowHarmoniesMenu::setupUi()
{
    setObjectName(QStringLiteral("ShowHarmoniesMenu"));
    resize(245, 227);
    QVBoxLayout* main = nullptr;
    m_grpMain = layerpopup::addMainGroup(this, &main);
    // Captures main by value, so it may only be created once addMainGroup has set that pointer.
    // The fixed spacer indents the button by 15 pixels.
    const auto indentedRadio = [this, main](const char* name, QButtonGroup* group) {
        auto* row = new QHBoxLayout;
        row->addItem(new QSpacerItem(15, 1, QSizePolicy::Fixed, QSizePolicy::Minimum));
        auto* rb = new QRadioButton(m_grpMain);
        rb->setObjectName(QLatin1String(name));
        row->addWidget(rb);
        main->addLayout(row);
        group->addButton(rb);
        return rb;
    };
    m_label = new QLabel(m_grpMain);
    m_label->setObjectName(QStringLiteral("label"));
    main->addWidget(m_label);
    // All four radio buttons have m_grpMain as parent, and Qt makes radio buttons of one parent
    // exclusive by default. The two button groups split them into independent pairs, so choosing
    // the names leaves the choice of spelling alone.
    auto* names = new QButtonGroup(this);
    names->setObjectName(QStringLiteral("buttonGroup"));
    m_rbGerman = indentedRadio("rbGerman", names);
    m_rbInternat = indentedRadio("rbInternat", names);
    main->addWidget(layerpopup::newSeparator(m_grpMain, "line_2"));
    auto* harmonics = new QHBoxLayout;
    m_label3 = new QLabel(m_grpMain);
    m_label3->setObjectName(QStringLiteral("label_3"));
    harmonics->addWidget(m_label3);
    m_hfHarmonics = layerpopup::newHelpField(m_grpMain, "hfHarmonics");
    harmonics->addWidget(m_hfHarmonics);
    harmonics->addStretch(1);
    main->addLayout(harmonics);
    auto* spelling = new QButtonGroup(this);
    spelling->setObjectName(QStringLiteral("buttonGroup_2"));
    m_rbCorrect = indentedRadio("rbCorrect", spelling);
    m_rbSimple = indentedRadio("rbSimple", spelling);
    setTabOrder(m_grpMain, m_rbGerman);
    setTabOrder(m_rbGerman, m_rbInternat);
    setTabOrder(m_rbInternat, m_rbCorrect);
    setTabOrder(m_rbCorrect, m_rbSimple);
    retranslateUi();
}

void ShowHarmoniesMenu::retranslateUi()
{
    m_grpMain->setTitle(tr("Harmonien"));
    m_label->setText(tr("Schema:"));
    m_rbGerman->setText(tr("&Deutsch (C .. A, H)"));
    m_rbInternat->setText(tr("&International (C .. A, B)"));
    m_label3->setText(tr("Harmonik:"));
    m_hfHarmonics->setHelpText(
        tr("<p>Wählen Sie <b>korrekt</b>, um Harmonien anzuzeigen, die enharmonisch zu der gewählten Tonart passen "
           "(z.B. Harmonie Eb in Tonart C-Dur, aber D# in H-Dur).</p><p>Wenn Sie <b>einfach</b> wählen, wird dagegen "
           "immer die 'einfachere' Harmonie angezeigt (Eb in jeder Tonart).</p>"));
    m_rbCorrect->setText(tr("&Korrekt"));
    m_rbSimple->setText(tr("&Einfach"));
}

void ShowHarmoniesMenu::setView(RecogView* view)
{
    m_view = view;
    m_doc = view ? view->recogDoc() : nullptr;
    if (!view || !m_doc || !view->isRecogDisplayMode()) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    const RecogHarmoniesDisplaySett d = current();
    // Without the blockers, setChecked on the box would emit toggled and write the value just read
    // back to the view. They hold until the method returns.
    const QSignalBlocker b0(m_grpMain);
    const QSignalBlocker b1(m_rbGerman);
    const QSignalBlocker b2(m_rbInternat);
    const QSignalBlocker b3(m_rbCorrect);
    const QSignalBlocker b4(m_rbSimple);
    m_grpMain->setChecked(view->viewSettings().showHarmonies);
    m_rbGerman->setChecked(!d.international);
    m_rbInternat->setChecked(d.international);
    m_rbCorrect->setChecked(d.correct);
    m_rbSimple->setChecked(!d.correct);
}

RecogHarmoniesDisplaySett ShowHarmoniesMenu::current() const
{
    // Without a document the default notation stands in, so callers need no null check of their
    // own.
    return m_doc ? m_doc->harmonies().displaySett : RecogHarmoniesDisplaySett();
}

void ShowHarmoniesMenu::on_grpMain(bool bOn)
{
    layerpopup::changeSettings(m_view, [bOn](RecogViewSettings& s) { s.showHarmonies = bOn; });
}

void ShowHarmoniesMenu::on_rbGerman()
{
    // Starts from the document's present notation, so the correct flag keeps its value while
    // international changes.
    RecogHarmoniesDisplaySett d = current();
    d.international = false;
    changeDisplaySett(d);
}

void ShowHarmoniesMenu::on_rbInternat()
{
    RecogHarmoniesDisplaySett d = current();
    d.international = true;
    changeDisplaySett(d);
}

void ShowHarmoniesMenu::on_rbSimple()
{
    RecogHarmoniesDisplaySett d = current();
    d.correct = false;
    changeDisplaySett(d);
}

void ShowHarmoniesMenu::on_rbCorrect()
{
    RecogHarmoniesDisplaySett d = current();
    d.correct = true;
    changeDisplaySett(d);
}

// One undo step; the notation that is already set files nothing.
void ShowHarmoniesMenu::changeDisplaySett(const RecogHarmoniesDisplaySett& sett)
{
    if (!m_doc || !m_view || !m_doc->editor() || sett == current())
        return;
    // The operation is built with the selection as it was before the change. execOpChanged gets a
    // pointer to this local copy and may alter it, so the view is given the copy afterwards.
    RecogSel sel = m_view->selection();
    auto* op = new RecogOpHarmoniesDisplaySett(m_doc, sel, sett);
    m_doc->editor()->execOpChanged(op, tr("Ansichtsoptionen Harmonien"), &sel);
    m_view->setSelection(sel, true, 127);
}
