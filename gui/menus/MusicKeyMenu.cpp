/*
 * Lets the user pick the document's key with two combo boxes and turns each pick into an undoable
 * edit. setView binds a view and its document and shows the stored key with signals blocked. A
 * later pick travels from the boxes through CMusicKeyGuiGroup to on_keyChanged, which builds an
 * operation and runs it through the document's editor. View and document are held by QPointer, so
 * either may be destroyed while the popup exists, and on_keyChanged tests both before use.
 */
#include "menus/MusicKeyMenu.h"

#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpSettings.h"
#include "edit/RecogSel.h"
#include "panels/CMusicKeyGuiGroup.h"
#include "views/RecogView.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

// Form holds plain pointers; the widgets belong to their Qt parents, so destroying Form deletes
// none of them.
struct MusicKeyMenu::Form
{
    QGroupBox* groupBox = nullptr;
    QComboBox* cbAccs = nullptr;
    QLabel* label_2 = nullptr;
    QComboBox* cbMajMin = nullptr;
    QLabel* label_3 = nullptr;

    void setupUi(QWidget* form)
    {
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("MusicKeyMenu"));
        form->resize(206, 129);
        auto* verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        groupBox = new QGroupBox(form);
        groupBox->setObjectName(QStringLiteral("groupBox"));
        auto* horizontalLayout_2 = new QHBoxLayout(groupBox);
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(2);
        cbAccs = new QComboBox(groupBox);
        cbAccs->setObjectName(QStringLiteral("cbAccs"));
        label_2 = new QLabel(groupBox);
        label_2->setObjectName(QStringLiteral("label_2"));
        cbMajMin = new QComboBox(groupBox);
        cbMajMin->setObjectName(QStringLiteral("cbMajMin"));
        horizontalLayout_2->addWidget(cbAccs);
        horizontalLayout_2->addWidget(label_2);
        horizontalLayout_2->addWidget(cbMajMin);
        horizontalLayout_2->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout->addWidget(groupBox);
        label_3 = new QLabel(form);
        label_3->setObjectName(QStringLiteral("label_3"));
        label_3->setWordWrap(true);
        verticalLayout->addWidget(label_3);

        // Form has no tr() of its own, so its texts are looked up under the context name of the
        // class, the same one that tr() uses in the methods below.
        const auto tr = [](const char* s) { return QCoreApplication::translate("MusicKeyMenu", s); };
        form->setWindowTitle(tr("Form"));
        groupBox->setTitle(tr("Tonart (global, klingend)"));
        label_2->setText(tr("-"));
        label_3->setText(tr("Hinweis: Abweichende Tonarten für einzelne Zeilen (transponierende Instrumente) stellen "
                            "Sie unter 'Stimmen einrichten' ein."));
    }
};

MusicKeyMenu::MusicKeyMenu(QWidget* parent)
    : VezEdaviv::PopupWidget(parent)
    , m_form(std::make_unique<Form>())
{
    m_form->setupUi(this);
    m_group = new CMusicKeyGuiGroup(m_form->cbAccs, m_form->cbMajMin, this);
    connect(m_group, &CMusicKeyGuiGroup::si_keyChanged, this, &MusicKeyMenu::on_keyChanged);
    setEnabled(false);
}

// Defined here because the unique_ptr needs the complete Form to delete it, and the header only
// declares that type.
MusicKeyMenu::~MusicKeyMenu() = default;

QComboBox* MusicKeyMenu::accsBox() const
{
    return m_form->cbAccs;
}

QComboBox* MusicKeyMenu::majMinBox() const
{
    return m_form->cbMajMin;
}

void MusicKeyMenu::setView(RecogView* view)
{
    m_view = view;
    m_doc = view ? view->recogDoc() : nullptr;
    if (!m_view || !m_doc) {
        if (!m_view)
            m_doc = nullptr;
        setEnabled(false);
        return;
    }
    setEnabled(true);
    // Keeps si_keyChanged from reaching on_keyChanged while the key is only being shown; otherwise
    // binding a view could file an edit.
    const QSignalBlocker block(m_group);
    m_group->setKey(m_doc->result().key);
}

void MusicKeyMenu::on_keyChanged(const CMusicKey& key)
{
    if (!m_view || !m_doc || !m_doc->editor())
        return;
    // The editor gets the address of this copy, so the selection set on the view afterwards
    // includes any change made to it during the edit.
    RecogSel sel = m_view->selection();
    auto* op = new RecogOpMusicKey(m_doc, sel, key);
    m_doc->editor()->execOpChanged(op, tr("Tonart"), &sel);
    m_view->setSelection(sel, true, 127);
}
