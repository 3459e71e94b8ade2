#include "shell/HeldKeyFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QWidget>

namespace {

// How long a release that may end a held key waits for the press of its
// repeat's pair. The X server sends both halves together; the wait only
// bridges their being read apart, far below the repeat interval.
constexpr int kPairWaitMs = 50;

} // namespace

HeldKeyFilter::HeldKeyFilter(QObject* parent)
    : QObject(parent)
{
    m_heldBackWait.setSingleShot(true);
    m_heldBackWait.setInterval(kPairWaitMs);
    connect(&m_heldBackWait, &QTimer::timeout, this, [this] { settleHeldBackRelease(nullptr); });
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

void HeldKeyFilter::noteKey(const QKeyEvent* key, bool repeat, const QWidget* window)
{
    if (key->type() == QEvent::KeyRelease && !key->isAutoRepeat() && key->nativeScanCode() != 0
        && key->timestamp() != 0)
        m_releasedAt.insert(key->key(), key->timestamp());
    else if (key->type() == QEvent::KeyPress && !repeat)
        m_pressedIn.insert(key->key(), window);
}

bool HeldKeyFilter::pressedInAClosedWindow(int key) const
{
    const auto pressed = m_pressedIn.constFind(key);
    return pressed != m_pressedIn.constEnd() && (pressed->isNull() || !(*pressed)->isVisible());
}

bool HeldKeyFilter::takeRealKey(WindowKeys& keys, const QKeyEvent* key) const
{
    if (key->type() == QEvent::KeyPress) {
        keys.held.insert(key->key());
        keys.swallowed.remove(key->key());
    } else if (key->type() == QEvent::KeyRelease) {
        if (keys.held.remove(key->key()))
            keys.releasedAt.insert(key->key(), key->timestamp());
        return keys.swallowed.remove(key->key()) && pressedInAClosedWindow(key->key());
    }
    return false;
}

bool HeldKeyFilter::takesRepeat(WindowKeys& keys, QKeyEvent* key)
{
    const QEvent::Type type = key->type();
    if (keys.held.contains(key->key()))
        return true;
    // The second half of a repeat's pair whose first half was taken as a
    // release of a key this window saw pressed: the key is still held.
    if (type != QEvent::KeyRelease && key->timestamp() != 0 && keys.releasedAt.value(key->key()) == key->timestamp()) {
        if (type == QEvent::KeyPress)
            keys.held.insert(key->key());
        return true;
    }
    // A repeat of a key pressed before this window came: it goes nowhere.
    // The shortcut check is answered as taken by the focus widget, so that no
    // shortcut of the window fires on it either.
    if (type == QEvent::ShortcutOverride)
        key->accept();
    keys.swallowed.insert(key->key());
    return false;
}

void HeldKeyFilter::holdBackRelease(QWidget* to, QKeyEvent* release)
{
    m_heldBack.release =
        std::make_unique<QKeyEvent>(QEvent::KeyRelease, release->key(), release->modifiers(), release->nativeScanCode(),
                                    release->nativeVirtualKey(), release->nativeModifiers(), release->text());
    m_heldBack.release->setTimestamp(release->timestamp());
    m_heldBack.to = to;
    m_heldBackWait.start();
    release->accept();
}

void HeldKeyFilter::settleHeldBackRelease(const QKeyEvent* next)
{
    m_heldBackWait.stop();
    if (!m_heldBack.release)
        return;
    const bool pairsIt = next && next->type() != QEvent::KeyRelease && next->key() == m_heldBack.release->key()
        && next->timestamp() == m_heldBack.release->timestamp();
    if (pairsIt)
        m_heldBack.release.reset();
    else
        givePressAndRelease();
}

void HeldKeyFilter::givePressAndRelease()
{
    const std::unique_ptr<QKeyEvent> release = std::move(m_heldBack.release);
    const QPointer<QWidget> to = m_heldBack.to;
    if (!to)
        return;
    QKeyEvent press(QEvent::KeyPress, release->key(), release->modifiers(), release->nativeScanCode(),
                    release->nativeVirtualKey(), release->nativeModifiers(), release->text());
    press.setTimestamp(release->timestamp());
    const QScopedValueRollback<bool> giving(m_giving, true);
    QCoreApplication::sendEvent(to, &press);
    if (to)
        QCoreApplication::sendEvent(to, release.get());
}

bool HeldKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Hide) {
        // A window that comes up (or goes) has seen no key pressed yet; a
        // release held back for it no longer concerns it.
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            m_windows.remove(static_cast<QWidget*>(watched));
            if (m_heldBack.to && m_heldBack.to->window() == watched)
                m_heldBack.release.reset();
        }
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    if (!watched->isWidgetType() || m_giving)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QPointer<QObject> receiver(watched);
    settleHeldBackRelease(key);
    if (!receiver)
        return true;
    auto* widget = static_cast<QWidget*>(watched);
    const QWidget* window = widget->window();
    const bool repeat = isRepeat(key);
    noteKey(key, repeat, window);
    if (!guardsWindow(window))
        return false;

    WindowKeys& keys = m_windows[window];
    if (repeat)
        return !takesRepeat(keys, key);
    if (!takeRealKey(keys, key))
        return false;
    holdBackRelease(widget, key);
    return true;
}
