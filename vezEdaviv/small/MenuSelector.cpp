#include "small/MenuSelector.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QThread>

namespace VezEdaviv {

namespace {

void postKey(QWidget* target, int key)
{
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

// The submenu of the entry at index (separators not counted), or null.
QMenu* submenuAt(QWidget* menu, int index)
{
    if (!menu)
        return nullptr;
    int n = 0;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        if (n++ == index)
            return action->menu();
    }
    return nullptr;
}

} // namespace

MenuSelector::MenuSelector(QWidget* menu, const QByteArray& path, QObject* parent)
    : QObject(parent)
    , m_pMenu(menu)
    , m_path(path)
{
    if (!m_path.endsWith(char(PathEnd)))
        m_path.append(char(PathEnd));
}

void MenuSelector::select()
{
    // The menus are watched through guarded pointers: one destroyed during
    // a wait ends the walk.
    QPointer<QWidget> menu = m_pMenu;
    if (!menu || static_cast<unsigned char>(m_path.at(0)) == PathEnd)
        return;
    for (int level = 0; level < m_path.size(); ++level) {
        for (int tries = 0; tries < 30 && menu && !menu->isVisible(); ++tries) {
            QThread::msleep(10);
            QCoreApplication::processEvents();
        }
        if (!menu)
            return;
        const int entry = static_cast<unsigned char>(m_path.at(level));
        // On the first level no entry is active yet: one press more.
        const int presses = level == 0 ? entry + 1 : entry;
        for (int i = 0; i < presses; ++i)
            postKey(menu, Qt::Key_Down);
        if (level + 1 >= m_path.size() || static_cast<unsigned char>(m_path.at(level + 1)) == PathEnd)
            return;
        postKey(menu, Qt::Key_Right);
        menu = submenuAt(menu, entry);
        if (!menu)
            return;
    }
}

} // namespace VezEdaviv
