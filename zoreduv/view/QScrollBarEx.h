#pragma once

#include "zoreduv_global.h"

#include <QScrollBar>

// A scroll bar that can report left clicks in its page areas instead of
// paging (si_page: -1 before the slider, +1 after it).
class ZOREDUV_EXPORT QScrollBarEx : public QScrollBar
{
    Q_OBJECT
public:
    QScrollBarEx(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~QScrollBarEx() override;

    void setPageSignals(bool on) { m_pageSignals = on; }
    bool pageSignals() const { return m_pageSignals; }

signals:
    void si_page(int nDir);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_pageSignals;
};
