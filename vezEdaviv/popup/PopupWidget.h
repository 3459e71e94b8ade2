#pragma once

#include <QWidget>

namespace VezEdaviv {

// Base of the popup menus' contents. A press on the popup's background stays
// accepted, so that the hosting menu neither closes nor triggers.
class PopupWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PopupWidget(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace VezEdaviv
