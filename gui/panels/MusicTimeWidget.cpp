/*
 * Edits the time signature of a document's beat table and shows its tempo range on a button that
 * opens a popup. updateGui fills the boxes from the beat table; a user change in either box runs
 * applyMusicTime, which combines both boxes into one time signature, files it with the editor and
 * sets the view's selection. updateGui has to bind a view first, as applyMusicTime does nothing
 * without view, document and editor.
 */
#include "panels/MusicTimeWidget.h"

#include "menus/TempoRangeMenu.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpBeatTabDrag.h"
#include "edit/RecogSel.h"
#include "music/CMusicTime.h"
#include "popup/WidgetMenu.h"
#include "recog/BeatTable.h"
#include "tools/GuiTools.h"
#include "views/RecogView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>

// Plain pointers without ownership: the widgets are children of the panel and the layouts belong
// to its grid, so Qt deletes them, not this struct.
struct MusicTimeWidget::Form
{
    QLabel* label = nullptr;
    QSpinBox* spTimeNum = nullptr;
    QLabel* label_2 = nullptr;
    QComboBox* cbTimeDenom = nullptr;
    QLabel* label_3 = nullptr;
    QToolButton* buTempoRange = nullptr;

    void setupUi(QWidget* w)
    {
        w->setObjectName(QStringLiteral("MusicTimeWidget"));
        w->setWindowTitle(MusicTimeWidget::tr("Form"));
        w->resize(232, 67);
        auto* grid = new QGridLayout(w);
        label = new QLabel(MusicTimeWidget::tr("Takt:"), w);
        label->setObjectName(QStringLiteral("label"));
        grid->addWidget(label, 0, 0);
        auto* timeRow = new QHBoxLayout;
        spTimeNum = new QSpinBox(w);
        spTimeNum->setObjectName(QStringLiteral("spTimeNum"));
        timeRow->addWidget(spTimeNum);
        label_2 = new QLabel(QStringLiteral("/"), w);
        label_2->setObjectName(QStringLiteral("label_2"));
        timeRow->addWidget(label_2);
        cbTimeDenom = new QComboBox(w);
        cbTimeDenom->setObjectName(QStringLiteral("cbTimeDenom"));
        timeRow->addWidget(cbTimeDenom);
        timeRow->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
        grid->addLayout(timeRow, 0, 1);
        label_3 = new QLabel(MusicTimeWidget::tr("Tempobereich:"), w);
        label_3->setObjectName(QStringLiteral("label_3"));
        grid->addWidget(label_3, 1, 0);
        auto* tempoRow = new QHBoxLayout;
        buTempoRange = new QToolButton(w);
        buTempoRange->setObjectName(QStringLiteral("buTempoRange"));
        buTempoRange->setText(QStringLiteral("..."));
        tempoRow->addWidget(buTempoRange);
        tempoRow->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
        grid->addLayout(tempoRow, 1, 1);
        QWidget::setTabOrder(spTimeNum, cbTimeDenom);
        QWidget::setTabOrder(cbTimeDenom, buTempoRange);
    }
};

MusicTimeWidget::MusicTimeWidget(QWidget* parent)
    : VezEdaviv::RubricContentWidget(parent)
    , m_form(std::make_unique<Form>())
{
    m_form->setupUi(this);
    setTitle(tr("Takt und Tempo"));
    setExpanded(true);
    setTitleToolTip(tr("Takt und Tempobereich einstellen"));
    m_tempoRangePopup = new TempoRangeMenu;
    m_tempoRangeMenu = VezEdaviv::createWidgetMenu(m_tempoRangePopup, this);
    // Range and entries are set before the slots are connected: raising the new spin box from 0 to
    // 1 and adding the first combo entry both emit change signals, which would otherwise run
    // applyMusicTime.
    m_form->spTimeNum->setRange(1, 32);
    // Each entry carries its denominator as item data, so applyMusicTime gets the number itself
    // rather than a position: the fourth entry yields 8.
    for (int den : { 1, 2, 4, 8, 16, 32 })
        m_form->cbTimeDenom->addItem(QStringLiteral("%1").arg(den), den);
    m_form->buTempoRange->setMenu(qobject_cast<QMenu*>(m_tempoRangeMenu));
    m_form->buTempoRange->setPopupMode(QToolButton::MenuButtonPopup);
    // A click on the button's body opens the popup as the arrow does.
    connect(m_form->buTempoRange, &QToolButton::clicked, m_form->buTempoRange, &QToolButton::showMenu);
    connect(m_form->spTimeNum, QOverload<int>::of(&QSpinBox::valueChanged), this, &MusicTimeWidget::on_spTimeNum);
    connect(m_form->cbTimeDenom, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MusicTimeWidget::on_cbTimeDenom);
    hide();
}

MusicTimeWidget::~MusicTimeWidget() = default;

QSpinBox* MusicTimeWidget::numeratorBox() const
{
    return m_form->spTimeNum;
}

QComboBox* MusicTimeWidget::denominatorBox() const
{
    return m_form->cbTimeDenom;
}

QToolButton* MusicTimeWidget::tempoRangeButton() const
{
    return m_form->buTempoRange;
}

void MusicTimeWidget::updateGui(RecogView* view, int)
{
    if (!view || !view->recogDoc()) {
        m_doc = nullptr;
        m_view = nullptr;
        hide();
        return;
    }
    m_view = view;
    m_doc = view->recogDoc();
    // In other display modes the panel hides but keeps view and document; only a missing view or
    // document clears them.
    if (view->displayMode() != RecogView::DisplayBeats) {
        hide();
        return;
    }
    show();
    const BeatTable& beats = m_doc->beatTable();
    {
        // Without the blocker, going from 4/4 to 6/8 would file 6/4 here, because the denominator
        // box still shows the old value.
        const QSignalBlocker block(m_form->spTimeNum);
        m_form->spTimeNum->setValue(beats.musicTime.num);
    }
    selectComboDataSilent(m_form->cbTimeDenom, beats.musicTime.den);
    // Copes with limits stored in either order: minTempo 180 and maxTempo 90 are shown as 90 - 180
    // bpm. Only the text is sorted, the beat table stays as it is.
    const int low = std::min<int>(beats.minTempo, beats.maxTempo);
    const int high = std::max<int>(beats.minTempo, beats.maxTempo);
    m_form->buTempoRange->setText(tr("%1 - %2 bpm").arg(low).arg(high));
    m_tempoRangePopup->setView(view);
}

void MusicTimeWidget::on_spTimeNum()
{
    applyMusicTime();
}

void MusicTimeWidget::on_cbTimeDenom()
{
    applyMusicTime();
}

void MusicTimeWidget::applyMusicTime()
{
    if (!m_view || !m_doc || !m_doc->editor())
        return;
    // Reads both boxes whichever one changed, with 4 passed as the fallback denominator. Setting 3
    // beside a selected 4 gives 3/4.
    const CMusicTime time(m_form->spTimeNum->value(), getComboData(m_form->cbTimeDenom, 4).toInt());
    RecogSel sel = m_view->selection();
    auto* op = new RecogOpBeatTabDrag(m_doc, sel);
    const bool changed = op->setNew(&time, -1, -1, nullptr);
    m_doc->editor()->execOp(op, tr("Takt"), changed, &sel);
    m_view->setSelection(sel, true, RecogView::SelDefault);
}
