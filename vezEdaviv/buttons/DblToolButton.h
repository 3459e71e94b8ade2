#pragma once

#include <QToolButton>

namespace VezEdaviv {

// A tool button that reports double clicks: the second press of a double
// click does not press the button again, so a double click gives one
// clicked() and one doubleClicked().
class DblToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit DblToolButton(QWidget* parent = nullptr);

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace VezEdaviv
