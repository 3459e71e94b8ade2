/*
 * Pressing OK edits a copy of the document's voice table and hands its layout to the editor as one
 * operation. setView() comes first: it binds view and staff, loads the clef and enables the popup,
 * which starts disabled. View and document are guarded pointers, so on_ok() does nothing once
 * either is gone.
 */
#include "menus/ClefMenu.h"

#include "clef/widgetClefEdit.h"
#include "document/RecogDoc.h"
#include "document/VoiceTable.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpVoiceTab.h"
#include "edit/RecogSel.h"
#include "views/RecogView.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QToolBar>
#include <QVBoxLayout>

ClefMenu::ClefMenu(QWidget* parent)
    : VezEdaviv::PopupWidget(parent)
{
    setObjectName(QStringLiteral("ClefMenu"));
    auto* layout = new QVBoxLayout;
    layout->addWidget(VezEdaviv::widgetClefEdit::makeClefHeaderBox(this));
    m_clefEdit = new VezEdaviv::widgetClefEdit(nullptr, 2);
    QPair<QButtonGroup*, QButtonGroup*> groups(nullptr, nullptr);
    layout->addWidget(VezEdaviv::widgetClefEdit::makeClefToolbar(this, m_clefEdit, &groups));
    layout->addWidget(m_clefEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ClefMenu::on_ok);
    layout->addWidget(buttons);
    setLayout(layout);
    setEnabled(false);
}

ClefMenu::~ClefMenu() = default;

void ClefMenu::setView(RecogView* view, int staff)
{
    m_view = view;
    m_doc = view ? view->recogDoc() : nullptr;
    m_staff = staff;
    if (!m_view || !m_doc) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    const QVector<Clef>& clefs = m_doc->voiceTable().staffClefs();
    // A staff outside the list leaves the clef editor on its previous clef, while the popup is
    // enabled all the same.
    if (staff >= 0 && staff < clefs.size())
        m_clefEdit->setClef(quint8(clefs.at(staff)));
}

void ClefMenu::on_ok()
{
    if (!m_view || !m_doc || !m_doc->editor())
        return;
    VoiceTable table = m_doc->voiceTable();
    if (m_staff < 0 || m_staff >= table.staffCount())
        return;
    table.setStaffClef(m_staff, Clef(static_cast<unsigned char>(m_clefEdit->clef())));
    // Passed to the operation and by address to execOpChanged(); the view then takes over whatever
    // it holds.
    RecogSel sel = m_view->selection();
    auto* op = new RecogOpVoiceTabXml(m_doc, sel, table.layoutXml());
    m_doc->editor()->execOpChanged(op, tr("Schlüssel"), &sel);
    m_view->setSelection(sel, true, 127);
    emit si_closeMenu();
}
