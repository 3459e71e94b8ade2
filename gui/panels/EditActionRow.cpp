/*
 * Builds a strip of four buttons and binds them to the edit manager's actions; setupUi has to run
 * before setActions, which dereferences the buttons made there.
 */
#include "panels/EditActionRow.h"

#include "buttons/ActionToolButton.h"
#include "managers/EditManager.h"

#include <QHBoxLayout>
#include <QSpacerItem>

namespace {

VezEdaviv::ActionToolButton* editRowButton(QWidget* parent, const char* name)
{
    auto* b = new VezEdaviv::ActionToolButton(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

void EditActionRow::setupUi(QWidget* form)
{
    // The layout has no parent until the caller adds it to another layout, while the buttons
    // belong to form from the start.
    layout = new QHBoxLayout;
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    buDel = editRowButton(form, "buDel");
    layout->addWidget(buDel);
    layout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    buCut = editRowButton(form, "buCut");
    buCopy = editRowButton(form, "buCopy");
    buPaste = editRowButton(form, "buPaste");
    layout->addWidget(buCut);
    layout->addWidget(buCopy);
    layout->addWidget(buPaste);
    // The expanding spacer takes the surplus width, so the buttons stay packed at the start of the
    // row.
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

void EditActionRow::setActions(EditManager* edit)
{
    buDel->setAction(edit->action(EditManager::ActDelete));
    buCut->setAction(edit->action(EditManager::ActCut));
    buCopy->setAction(edit->action(EditManager::ActCopy));
    buPaste->setAction(edit->action(EditManager::ActPaste));
}
