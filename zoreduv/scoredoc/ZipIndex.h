#pragma once

#include "zoreduv_global.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

class QIODevice;
class QuaZip;
class XmlNode;

// Context of the XML fragment readers and writers for embedded files: the
// entries collected while writing, and the zip archive opened while reading.
class ZOREDUV_EXPORT ZipIndex
{
public:
    ZipIndex();
    ~ZipIndex();
    ZipIndex(const ZipIndex&) = delete;
    ZipIndex& operator=(const ZipIndex&) = delete;

    // Adds an entry named embeddedObjName of the next number (or, with
    // sameNumber, the number of the entry before it) and returns the name.
    QString AddEntry(const QString& extension, const char* data, int size, bool sameNumber);
    // Writes a zip archive whose first entry holds the node's XML and whose
    // further entries are the collected ones; the collected data is released.
    bool WriteToDevice(QIODevice* device, const XmlNode& node, const QString& entryName);
    bool WriteToFile(const QString& path, const XmlNode& node, const QString& entryName);

    QString name;
    QStringList entryNames;          // names of the collected entries, in order
    QVector<QByteArray*> entryData;  // their contents (owned), parallel to entryNames
    int entryCount;                  // entries added
    int numberedCount;               // entries that got a number of their own
    QuaZip* zip;                     // owned, may be null
    qint64 readBudget;               // what the archive's entries may still inflate to while read
};
