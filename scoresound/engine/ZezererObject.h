#pragma once

#include <QObject>
#include <QString>

// The score-sound library's notification object: its dialogs ask for help
// pages through it.
namespace Zezerer {

class zezererObject : public QObject
{
    Q_OBJECT
public:
    static zezererObject* instance();
    static void release();

signals:
    void Help(QString target);
};

} // namespace Zezerer
