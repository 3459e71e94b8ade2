/*
 * Copies the user-role data of the list's current item into the attached action whenever the
 * current item changes.
 */
#include "small/TransposeListWidget.h"

#include <QAction>

namespace VezEdaviv {

TransposeListWidget::TransposeListWidget(QWidget* parent)
    : QListWidget(parent)
{
    connect(this, &QListWidget::currentItemChanged, this, &TransposeListWidget::onCurItemChanged);
}

void TransposeListWidget::onCurItemChanged(QListWidgetItem* cur, QListWidgetItem*)
{
    // The action may be unset or already destroyed, and cur is null when no item is current; the
    // action then keeps its data.
    if (m_pAction && cur)
        m_pAction->setData(cur->data(Qt::UserRole));
}

} // namespace VezEdaviv
