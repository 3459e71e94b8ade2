#include "shell/HeldKeyFilter.h"

#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

HeldKeyFilter::HeldKeyFilter(QObject* parent)
    : QObject(parent)
{
}

bool HeldKeyFilter::guardsWindow(const QWidget* window)
{
    return window && (window->isModal() || qobject_cast<const QMenu*>(window));
}

bool HeldKeyFilter::isRepeat(const QKeyEvent* key) const
{
    if (key->isAutoRepeat())
        return true;
    // Key events made up inside the program carry neither a native key code
    // nor, often, a time: only the window system's own are paired by time.
    if (key->type() == QEvent::KeyRelease || key->nativeScanCode() == 0 || key->timestamp() == 0)
        return false;
    const auto released = m_releasedAt.constFind(key->key());
    return released != m_releasedAt.constEnd() && *released == key->timestamp();
}

bool HeldKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Hide) {
        // A window that comes up (or goes) has seen no key pressed yet.
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            m_windows.remove(static_cast<QWidget*>(watched));
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool repeat = isRepeat(key);
    if (type == QEvent::KeyRelease && !key->isAutoRepeat() && key->nativeScanCode() != 0 && key->timestamp() != 0)
        m_releasedAt.insert(key->key(), key->timestamp());
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    if (!guardsWindow(window))
        return false;

    WindowKeys& keys = m_windows[window];
    if (!repeat) {
        if (type == QEvent::KeyRelease) {
            if (keys.held.remove(key->key()))
                keys.releasedAt.insert(key->key(), key->timestamp());
        } else if (type == QEvent::KeyPress) {
            keys.held.insert(key->key());
        }
        return false;
    }
    if (keys.held.contains(key->key()))
        return false;
    // The second half of a repeat's pair whose first half was taken as a
    // release of a key this window saw pressed: the key is still held.
    if (type != QEvent::KeyRelease && key->timestamp() != 0 && keys.releasedAt.value(key->key()) == key->timestamp()) {
        if (type == QEvent::KeyPress)
            keys.held.insert(key->key());
        return false;
    }
    // A repeat of a key pressed before this window came: it goes nowhere.
    // The shortcut check is answered as taken by the focus widget, so that no
    // shortcut of the window fires on it either.
    if (type == QEvent::ShortcutOverride)
        key->accept();
    return true;
}
