#pragma once

#include <QObject>

namespace VezEdaviv {

// Application-wide event filter: keeps mouse wheel events away from combo
// boxes, spin boxes, sliders and tab bars, so that a turn of the wheel over a
// scrollable panel scrolls the panel instead of changing a control's value.
// The event is left unaccepted, so the application hands it on to the
// control's parent widgets. The style manager installs one at start-up.
class MouseWheelEater : public QObject
{
    Q_OBJECT
public:
    explicit MouseWheelEater(QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace VezEdaviv
