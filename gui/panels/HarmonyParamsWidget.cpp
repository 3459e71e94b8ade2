/*
 * Connects a switch in the title bar and a spin box with the harmony parameters of the bound
 * document. updateGui carries values from the document to the controls with their signals blocked;
 * the two slots carry user changes back as editor operations and then set the view's selection. A
 * refused change is undone by calling updateGui again. View and document are held by QPointer, so
 * each slot first checks that both still exist.
 */
#include "panels/HarmonyParamsWidget.h"

#include "bars/HelpField.h"
#include "buttons/Switch.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpActive.h"
#include "edit/RecogOpSettings.h"
#include "edit/RecogSel.h"
#include "panels/RecogPanelBinding.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "views/RecogView.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

struct HarmonyParamsWidget::Form
{
    QVBoxLayout* verticalLayout = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* label_6 = nullptr;
    QSpinBox* spHarmoniesPerBar = nullptr;
    HelpField* hfHarmoniesPerBar = nullptr;

    void setupUi(QWidget* form)
    {
        form->setObjectName(QStringLiteral("HarmonyParamsWidget"));
        form->resize(193, 40);
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        gridLayout = new QGridLayout;
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        label_6 = new QLabel(form);
        label_6->setObjectName(QStringLiteral("label_6"));
        gridLayout->addWidget(label_6, 0, 0);
        spHarmoniesPerBar = new QSpinBox(form);
        spHarmoniesPerBar->setObjectName(QStringLiteral("spHarmoniesPerBar"));
        gridLayout->addWidget(spHarmoniesPerBar, 0, 1);
        gridLayout->addItem(new QSpacerItem(2, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
        hfHarmoniesPerBar = new HelpField(form);
        hfHarmoniesPerBar->setObjectName(QStringLiteral("hfHarmoniesPerBar"));
        hfHarmoniesPerBar->setMinimumSize(16, 16);
        gridLayout->addWidget(hfHarmoniesPerBar, 0, 3);
        verticalLayout->addLayout(gridLayout);
        // Form is no QObject and has no tr of its own, so the translation context is spelled out;
        // it has to equal the class name for these texts to share a context with the panel's own
        // tr calls.
        const auto tr = [](const char* s) { return QCoreApplication::translate("HarmonyParamsWidget", s); };
        form->setWindowTitle(tr("Form"));
        label_6->setText(tr("Harmonien pro Takt:"));
    }
};

HarmonyParamsWidget::HarmonyParamsWidget(QWidget* parent)
    : VezEdaviv::RubricContentWidget(parent)
    , m_form(std::make_unique<Form>())
{
    m_form->setupUi(this);
    setTitle(tr("Harmonien"));
    setExpanded(false);
    setTitleToolTip(tr("Erkennungseinstellungen für die Harmonien"));
    setTitleStyleSheet(QStringLiteral("QLabel { padding-left: 0px; }"));
    m_swActive = new VezEdaviv::Switch(nullptr);
    m_swActive->setObjectName(QStringLiteral("swActive"));
    connect(m_swActive, &QAbstractButton::toggled, this, &HarmonyParamsWidget::on_chkActive);
    addTitleWidget(m_swActive, false, false);
    // A new spin box stands at 0, so this range moves it to 1 and emits valueChanged. The slot is
    // connected afterwards and does not see that step.
    m_form->spHarmoniesPerBar->setRange(1, 12);
    connect(m_form->spHarmoniesPerBar, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &HarmonyParamsWidget::on_spHarmoniesPerBar);
    m_swActive->setToolTip(
        tr("<p>Erkennung für die Harmonien aktiv?</p><p>Wenn <b>eingeschaltet</b>, werden die Harmonien anhand der "
           "aktuellen <b>Erkennungseinstellungen</b> gebildet.</p><p>Sobald Sie einzelne Harmonien nachbearbeiten, "
           "geht der <b>Schalter aus</b> - das heißt: Die Harmonien sind nun unter Ihrer direkten <b>manuellen "
           "Kontrolle</b>.</p><p><b>Wenn Sie den Schalter wieder aktivieren, geht Ihre Nachbearbeitung der "
           "Harmonien verloren, und die Harmonien werden wieder durch die Erkennung ersetzt.</b></p>"));
    m_form->hfHarmoniesPerBar->setHelpText(
        tr("<p>Falls der Taktzähler nicht durch diesen Wert teilbar ist, wird der nächstkleinere Wert verwendet, "
           "bei dem das der Fall ist.</p>"));
    hide();
}

// m_swActive is a QPointer and turns null if the title bar has deleted the switch first; the
// delete then does nothing.
HarmonyParamsWidget::~HarmonyParamsWidget()
{
    // The switch lives in the rubric's title bar; it goes with the panel.
    delete m_swActive;
}

QSpinBox* HarmonyParamsWidget::harmoniesPerBarBox() const
{
    return m_form->spHarmoniesPerBar;
}

void HarmonyParamsWidget::updateGui(RecogView* view, int)
{
    if (!bindRecogPanel(this, view, m_view, m_doc))
        return;
    const RecogHarmoniesParams& params = m_doc->harmonies().params;
    // The switch stays usable in the title bar; the content follows it.
    m_form->label_6->setEnabled(params.active);
    m_form->spHarmoniesPerBar->setEnabled(params.active);
    m_form->hfHarmoniesPerBar->setEnabled(params.active);
    {
        // Without the blocker, setChecked would emit toggled and run on_chkActive, so merely
        // showing a document could ask the overwrite question or file an operation.
        const QSignalBlocker block(m_swActive);
        m_swActive->setChecked(params.active);
    }
    const QSignalBlocker block(m_form->spHarmoniesPerBar);
    m_form->spHarmoniesPerBar->setValue(params.perBar);
}

void HarmonyParamsWidget::on_chkActive(bool bOn)
{
    if (!m_view || !m_doc || !m_doc->editor())
        return;
    RecogSel sel = m_view->selection();
    RecogEditor* editor = m_doc->editor();
    // While the editor is finishing, switching off is refused; updateGui sets the switch back to
    // params.active.
    if (!bOn && editor->isFinishing()) {
        updateGui(m_view, -1);
        return;
    }
    if (bOn) {
        // Puts the switch back to the stored state before asking, so Cancel needs no further step.
        // After OK it shows on again once an updateGui reads the changed params.active.
        updateGui(m_view, -1);
        Gui* gui = Gui::instance();
        QWidget* parent = gui && gui->mainWindow() ? static_cast<QWidget*>(gui->mainWindow()) : window();
        const auto answer = QMessageBox::warning(
            parent, tr("Erkennung aktivieren"),
            tr("<p>Durch Einschalten der Erkennung wird Ihre Nachbearbeitung der Harmonien überschrieben.</p>"
               "<p><a href='help:///recogAndPostprocessing'>Details</a></p>"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton);
        // The message box runs its own event loop, during which view or document may be destroyed.
        // Both are tested again here, and the editor is fetched anew below instead of using the
        // pointer from before the question.
        if (answer != QMessageBox::Ok || !m_view || !m_doc)
            return;
    }
    auto* op = new RecogOpHarmoniesActive(m_doc, sel, bOn);
    m_doc->editor()->execOpChanged(op, bOn ? tr("Harmonie-Erkennung anschalten") : tr("Harmonie-Erkennung ausschalten"),
                                   &sel);
    m_view->setSelection(sel, true, 127);
}

void HarmonyParamsWidget::on_spHarmoniesPerBar()
{
    if (!m_view || !m_doc || !m_doc->editor())
        return;
    RecogEditor* editor = m_doc->editor();
    RecogHarmoniesParams params = m_doc->harmonies().params;
    params.perBar = m_form->spHarmoniesPerBar->value();
    // Only the outermost call opens an operation; a call nested inside it would reuse m_dragOp.
    // Changing the box from 2 to 4 takes the count from 0 to 1, hands perBar 4 to setNew, and
    // commits when the count is back at 0.
    if (m_dragCount == 0) {
        m_dragOp = new RecogOpHarmoniesParamsDrag(m_doc, m_view->selection());
        editor->beginOp(m_dragOp);
    }
    ++m_dragCount;
    const bool changed = m_dragOp->setNew(params);
    RecogSel empty;
    editor->updateOp(changed, &empty);
    m_view->setSelection(empty, true, 127);
    if (--m_dragCount == 0) {
        m_dragOp = nullptr;
        editor->commitOp(tr("Harmonien pro Takt"));
    }
}
