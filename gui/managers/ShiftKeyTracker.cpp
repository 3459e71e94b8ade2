#include "managers/ShiftKeyTracker.h"

#include "managers/EditManager.h"
#include "utility/GuiToolFunctions.h"

#include <QApplication>
#include <QKeyEvent>

ShiftKeyTracker::ShiftKeyTracker(EditManager* manager)
    : QObject(manager)
    , m_manager(manager)
{
    if (qApp)
        qApp->installEventFilter(this);
}

ShiftKeyTracker::~ShiftKeyTracker()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool ShiftKeyTracker::isLeftShiftDown() const
{
    return m_sidesKnown ? m_left : VezEdaviv::isLeftShiftPressed();
}

bool ShiftKeyTracker::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ApplicationStateChange && QGuiApplication::applicationState() != Qt::ApplicationActive) {
        // Keys released elsewhere are never seen: start afresh.
        m_left = m_right = false;
        m_manager->applyShift(false, false);
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    // A key event passes the filter once for its window and once for every
    // widget it is propagated to; a repeated delivery changes nothing more.
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched->isWindowType())
        return false;
    const bool press = type == QEvent::KeyPress;
    bool shiftDown = key->modifiers().testFlag(Qt::ShiftModifier);
    if (key->key() == Qt::Key_Shift) {
        if (key->nativeVirtualKey() == nativeShiftLeft) {
            m_sidesKnown = true;
            m_left = press;
        } else if (key->nativeVirtualKey() == nativeShiftRight) {
            m_sidesKnown = true;
            m_right = press;
        } else {
            m_sidesKnown = false;
        }
        shiftDown = m_sidesKnown ? (m_left || m_right) : press;
    } else if (m_sidesKnown && !shiftDown) {
        // Shift released where no event of ours showed it.
        m_left = m_right = false;
    }
    m_manager->applyShift(shiftDown, isLeftShiftDown());
    return false;
}
