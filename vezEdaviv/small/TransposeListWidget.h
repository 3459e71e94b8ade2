#pragma once

#include <QListWidget>
#include <QPointer>

class QAction;

namespace VezEdaviv {

// List of transposition choices: the current entry's user-role data becomes
// the data of the action that receives the chosen value.
class TransposeListWidget : public QListWidget
{
    Q_OBJECT
public:
    explicit TransposeListWidget(QWidget* parent = nullptr);

    void setAction(QAction* action) { m_pAction = action; }
    QAction* action() const { return m_pAction; }

public slots:
    void onCurItemChanged(QListWidgetItem* cur, QListWidgetItem* previous);

private:
    QPointer<QAction> m_pAction;
};

} // namespace VezEdaviv
