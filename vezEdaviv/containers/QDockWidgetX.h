#pragma once

#include <QDockWidget>

namespace VezEdaviv {

// Dock widget that reports Escape, lets receivers veto closing and switches
// the horizontal size policy of its content.
class QDockWidgetX : public QDockWidget
{
    Q_OBJECT
public:
    explicit QDockWidgetX(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    void si_escPressed();
    // A directly connected receiver sets bDontClose to keep the dock open.
    void si_close(bool& bDontClose);

public slots:
    void setSizePolicyHPreferred();
    void setSizePolicyHMinimum();
    void setSizePolicyHFixed();
    void setSizePolicyHIgnored();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setContentPolicyH(QSizePolicy::Policy policy);
};

} // namespace VezEdaviv
