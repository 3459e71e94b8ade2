/*
 * Edits the time signature of a document's beat table through a spin box and a combo box. setView
 * copies the current signature into the boxes without filing anything. A change in either box ends
 * in fileTime, which reads both, builds one RecogOpBeatTabDrag and hands it to the document's
 * editor. With no view, document or editor at hand, fileTime does nothing.
 */
#include "menus/MusicTimeMenu.h"

#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpBeatTabDrag.h"
#include "edit/RecogSel.h"
#include "music/CMusicTime.h"
#include "tools/GuiTools.h"
#include "views/RecogView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

struct MusicTimeMenu::Form
{
    QLabel* label = nullptr;
    QSpinBox* spTimeNum = nullptr;
    QLabel* label_2 = nullptr;
    QComboBox* cbTimeDenom = nullptr;

    void setupUi(QWidget* form)
    {
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("MusicTimeMenu"));
        form->resize(177, 40);
        auto* verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        auto* horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        label = new QLabel(form);
        label->setObjectName(QStringLiteral("label"));
        spTimeNum = new QSpinBox(form);
        spTimeNum->setObjectName(QStringLiteral("spTimeNum"));
        label_2 = new QLabel(form);
        label_2->setObjectName(QStringLiteral("label_2"));
        cbTimeDenom = new QComboBox(form);
        cbTimeDenom->setObjectName(QStringLiteral("cbTimeDenom"));
        horizontalLayout->addWidget(label);
        horizontalLayout->addWidget(spTimeNum);
        horizontalLayout->addWidget(label_2);
        horizontalLayout->addWidget(cbTimeDenom);
        verticalLayout->addLayout(horizontalLayout);
        const auto tr = [](const char* s) { return QCoreApplication::translate("MusicTimeMenu", s); };
        form->setWindowTitle(tr("Form"));
        label->setText(tr("<b>Takt:</b>"));
        label_2->setText(tr("/"));
    }
};

MusicTimeMenu::MusicTimeMenu(QWidget* parent)
    : VezEdaviv::PopupWidget(parent)
    , m_form(std::make_unique<Form>())
{
    m_form->setupUi(this);
    // Range and items are set before the connects: the range lifts the value from 0 to 1 and the
    // first item becomes current, and both would otherwise signal a change.
    m_form->spTimeNum->setRange(1, 32);
    // Each denominator is stored as item data too, so the number can be read back without parsing
    // the text.
    for (int n : { 1, 2, 4, 8, 16, 32 })
        m_form->cbTimeDenom->addItem(QStringLiteral("%1").arg(n), n);
    connect(m_form->spTimeNum, QOverload<int>::of(&QSpinBox::valueChanged), this, &MusicTimeMenu::on_spTimeNum);
    connect(m_form->cbTimeDenom, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MusicTimeMenu::on_cbTimeDenom);
    setEnabled(false);
}

MusicTimeMenu::~MusicTimeMenu() = default;

QSpinBox* MusicTimeMenu::numeratorBox() const
{
    return m_form->spTimeNum;
}

QComboBox* MusicTimeMenu::denominatorBox() const
{
    return m_form->cbTimeDenom;
}

void MusicTimeMenu::setView(RecogView* view)
{
    m_view = view;
    m_doc = view ? view->recogDoc() : nullptr;
    if (!m_view || !m_doc) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    const CMusicTime& time = m_doc->beatTable().musicTime;
    {
        // QSpinBox::setValue emits valueChanged when the number differs, which would run fileTime
        // while the boxes are only half updated: going from 3/4 to 6/8, it would file 6/4.
        const QSignalBlocker block(m_form->spTimeNum);
        m_form->spTimeNum->setValue(time.num);
    }
    selectComboDataSilent(m_form->cbTimeDenom, time.den);
}

void MusicTimeMenu::on_spTimeNum()
{
    fileTime();
}

void MusicTimeMenu::on_cbTimeDenom()
{
    fileTime();
}

void MusicTimeMenu::fileTime()
{
    if (!m_view || !m_doc || !m_doc->editor())
        return;
    // Both boxes are read whichever one changed, so the other half is kept: with 3/4 shown,
    // setting the numerator to 6 files 6/4, and choosing 8 afterwards files 6/8 as a second edit.
    const CMusicTime time(m_form->spTimeNum->value(), getComboData(m_form->cbTimeDenom, 0).toInt());
    RecogSel sel = m_view->selection();
    auto* op = new RecogOpBeatTabDrag(m_doc, sel);
    const bool changed = op->setNew(&time, -1, -1, nullptr);
    m_doc->editor()->execOp(op, tr("Takt"), changed, &sel);
    m_view->setSelection(sel, true, 127);
}
