#pragma once

#include "zoreduv_global.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

class QuaZip;

// Context of the XML fragment readers and writers for embedded files: the
// entries collected while writing, and the zip archive opened while reading.
class ZOREDUV_EXPORT ZipIndex
{
public:
    ZipIndex();
    ~ZipIndex();
    ZipIndex(const ZipIndex&) = delete;
    ZipIndex& operator=(const ZipIndex&) = delete;

    QString name;
    QStringList entryNames;          // names of the collected entries, in order
    QVector<QByteArray*> entryData;  // their contents (owned), parallel to entryNames
    int entryCount;                  // entries added
    int numberedCount;               // entries that got a number of their own
    QuaZip* zip;                     // owned, may be null
};
