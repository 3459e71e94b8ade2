#pragma once

#include "zoreduv_global.h"

#include <QWidget>

// Shows a rendered image of another widget, faded by an opacity. The content
// widget is owned (reparented) and never shown as a child.
class ZOREDUV_EXPORT OpaqueWidget : public QWidget
{
public:
    OpaqueWidget(QWidget* content, QWidget* parent = nullptr);
    ~OpaqueWidget() override;

    QWidget* content() const { return m_content; }
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content;
    double m_opacity;
};
