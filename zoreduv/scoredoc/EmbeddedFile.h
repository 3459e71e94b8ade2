#pragma once

#include <QByteArray>
#include <QString>

class DrawObj;

// A file stored inside a score file that a drawing object refers to by number.
struct EmbeddedFile
{
    QString name;        // zip entry name
    QString htmlName;    // name of an ".html" rendering stored beside it, or empty
    QByteArray data;
    QByteArray htmlData;
    qint64 value = 0;
    DrawObj* owner = nullptr;   // the drawing object whose file this is; not owned
};
