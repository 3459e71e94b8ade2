/*
 * Stops wheel events for four kinds of controls and leaves other events to the base class.
 */
#include "utility/MouseWheelEater.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QSlider>
#include <QTabBar>

namespace VezEdaviv {

MouseWheelEater::MouseWheelEater(QObject* parent)
    : QObject(parent)
{
}

bool MouseWheelEater::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel
        && (qobject_cast<QComboBox*>(watched) || qobject_cast<QAbstractSpinBox*>(watched)
            || qobject_cast<QSlider*>(watched) || qobject_cast<QTabBar*>(watched))) {
        // Both steps are needed: true keeps the event from the control, ignore() lets it travel on
        // to the parent.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace VezEdaviv
