/*
 * Lets the user see and change the voice of the marked tones through a combo box whose row numbers
 * are the voice indices. updateGui fills the list from the document's voice table and selects the
 * common voice; a choice by the user reaches on_cbVoice, which moves the tones and hands the
 * selection back to the view. The combo box also signals changes made by code, so updateGui blocks
 * its signals whenever it alters list or index. The flag m_needsRefill carries over between calls
 * that the list may be out of date.
 */
#include "panels/TonePropsVoiceWidget.h"

#include "bars/HelpField.h"
#include "document/RecogDoc.h"
#include "edit/RecogEdits.h"
#include "edit/RecogSel.h"
#include "managers/EditManager.h"
#include "panels/TonePropsTools.h"
#include "shell/Gui.h"
#include "tools/PaintTools.h"
#include "views/ObjManagerInst.h"
#include "views/RecogView.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

struct TonePropsVoiceWidget::Form
{
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QComboBox* cbVoice = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    HelpField* hfoice = nullptr;

    void setupUi(QWidget* form)
    {
        form->resize(119, 40);
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        cbVoice = new QComboBox(form);
        cbVoice->setObjectName(QStringLiteral("cbVoice"));
        // Lets the box follow the width of the voice names when the list is refilled.
        cbVoice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        horizontalLayout->addWidget(cbVoice);
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout->addItem(horizontalSpacer);
        hfoice = new HelpField(form, false);
        hfoice->setObjectName(QStringLiteral("hfoice"));
        hfoice->setMinimumSize(16, 16);
        horizontalLayout->addWidget(hfoice);
        verticalLayout->addLayout(horizontalLayout);
        retranslateUi(form);
    }
    void retranslateUi(QWidget* form)
    {
        form->setWindowTitle(QCoreApplication::translate("TonePropsVoiceWidget", "Form"));
    }
};

TonePropsVoiceWidget::TonePropsVoiceWidget(QWidget* parent)
    : VezEdaviv::RubricContentWidget(parent)
    , m_form(std::make_unique<Form>())
{
    setObjectName(QStringLiteral("TonePropsVoiceWidget"));
    m_form->setupUi(this);
    setTitle(tr("Stimme"));
    setTitleToolTip(tr("Stimme der markierten Töne"));
    setExpanded(true);

    Gui* gui = Gui::instance();
    EditManager* edit = gui ? gui->editManager() : nullptr;
    const QList<QAction*> voiceActions = edit ? edit->voiceActions() : QList<QAction*>();
    // The help text quotes the shortcuts of the first two voices, so at(0) and at(1) both have to
    // exist; with fewer actions the help field gets no text.
    if (voiceActions.size() > 1) {
        m_form->hfoice->setHelpText(
            tr("<p>Tastenkürzel: %1, %2 ...</p><p><a href='help:///prgPagePostprocessing'>Details</a></p>")
                .arg(voiceActions.at(0)->shortcut().toString(QKeySequence::NativeText),
                     voiceActions.at(1)->shortcut().toString(QKeySequence::NativeText)));
    }
    connect(m_form->cbVoice, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TonePropsVoiceWidget::on_cbVoice);
    // Has no view to show yet, but sets m_needsRefill, so the first call with marked tones fills
    // the list whatever its mask says.
    updateGui(nullptr, 0);
}

TonePropsVoiceWidget::~TonePropsVoiceWidget() = default;

void TonePropsVoiceWidget::updateGui(RecogView* view, int changeMask)
{
    m_view = view;
    m_doc = view ? view->recogDoc() : nullptr;
    const RecogSel sel = view ? view->selection() : RecogSel();
    if (!view || !m_doc || sel.isEmpty()) {
        // The next selection may belong to another document with other voices, so the list must be
        // rebuilt then even if the mask does not ask for it.
        m_needsRefill = true;
        return;
    }
    if (!sel.isTones()) {
        hide();
        m_needsRefill = true;
        return;
    }
    show();
    setEnabled(view->canEdit() && m_doc->edits()->canEditTones(sel));

    if ((changeMask & 0x10) || m_needsRefill) {
        // Without the blocker, adding the first item to the emptied box would make row 0 current
        // and signal it, and on_cbVoice would move the marked tones to voice 0.
        const QSignalBlocker block(m_form->cbVoice);
        m_form->cbVoice->clear();
        const VoiceTable& table = m_doc->voiceTable();
        for (int i = 0; i < table.voiceCount(); ++i)
            m_form->cbVoice->addItem(colorIcon(table.voiceColors().value(i), true), table.voiceName(i));
    }
    const TonePropsRanges ranges = TonePropsRanges::of(sel, *m_doc);
    {
        const QSignalBlocker block(m_form->cbVoice);
        // Tones all in voice 2 select row 2; tones in voices 0 and 2, or none found, give -1,
        // which leaves the box blank. The blocker keeps this display step from being taken for a
        // user's choice.
        m_form->cbVoice->setCurrentIndex(ranges.any && ranges.minVoice == ranges.maxVoice ? ranges.minVoice : -1);
    }
    m_needsRefill = false;
}

void TonePropsVoiceWidget::on_cbVoice(int nInd)
{
    if (ObjManagerInst::isTracking()) {
        // Shows the document's voice again.
        updateGui(m_view, 0);
        return;
    }
    // Index -1 means no row is current, so there is no voice to move the tones to.
    if (!m_view || !m_doc || nInd < 0)
        return;
    RecogSel sel = m_view->selection();
    m_doc->edits()->moveTonesToVoice(sel, nInd);
    m_view->setSelection(sel, true, RecogView::SelDefault);
}
