#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

class QWidget;

namespace VezEdaviv {

// Drives a popup menu through a path of entries with posted key presses, as
// if the user walked it with the keyboard: per menu level the index of the
// entry (counting no separators), the path ending with 255. The last entry is
// made current, the ones before it open their submenus.
class MenuSelector : public QObject
{
    Q_OBJECT
public:
    static constexpr unsigned char PathEnd = 255;

    // path: entry indexes, ending with PathEnd (one is added when missing).
    MenuSelector(QWidget* menu, const QByteArray& path, QObject* parent = nullptr);

protected slots:
    void select();

private:
    QPointer<QWidget> m_pMenu;
    QByteArray m_path;
};

} // namespace VezEdaviv
