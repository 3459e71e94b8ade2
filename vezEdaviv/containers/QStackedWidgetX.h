#pragma once

#include <QStackedWidget>

namespace VezEdaviv {

// Stacked widget whose size hints and size policy can follow the current page.
class QStackedWidgetX : public QStackedWidget
{
    Q_OBJECT
public:
    explicit QStackedWidgetX(QWidget* parent = nullptr);

    // Takes effect at the next page change and size-hint query.
    void setSizeFromCurrent(bool on) { m_bSizeFromCurrent = on; }
    bool sizeFromCurrent() const { return m_bSizeFromCurrent; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected slots:
    void on_currentChanged(int nIndex);

private:
    bool m_bSizeFromCurrent = false;
};

} // namespace VezEdaviv
