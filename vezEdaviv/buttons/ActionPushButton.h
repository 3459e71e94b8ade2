#pragma once

#include <QPointer>
#include <QPushButton>

class QAction;

namespace VezEdaviv {

// Push button that mirrors a QAction (text, icon, tips, enabled, checkable,
// checked), follows its changes and triggers it when clicked.
class ActionPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ActionPushButton(QWidget* parent = nullptr);

    void setAction(QAction* action);
    QAction* action() const { return m_pAction; }
    // Bits of ActionButtonIgnore; mirrors again when changed.
    void setIgnoreFlags(int bits);
    int ignoreFlags() const { return m_ignoreFlags; }
    void setKeepAmpersand(bool keep);
    bool keepAmpersand() const { return m_bKeepAmpersand; }

public slots:
    void updateButtonStatusFromAction();

private:
    QPointer<QAction> m_pAction;
    int m_ignoreFlags = 0;
    bool m_bKeepAmpersand = true;
};

} // namespace VezEdaviv
