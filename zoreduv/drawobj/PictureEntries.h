#pragma once

#include <QByteArray>
#include <QString>

class DrawObj;
class Score;
class XmlNode;
class ZipIndex;

// The score's embedded-file entries of the picture objects while a score or a
// fragment is read and while its XML tree is refreshed.
namespace PictureEntries {

// Result of reading an entry of the archive being read.
enum ZipRead { ZipEntryRead, ZipEntryMissing, ZipEntryRefused };

// Reads the archive's entry named name (looked up without regard to case)
// with the reader's bounds; a refused entry (damaged, or inflating past a
// bound) is reported as the score reader reports it and leaves out empty.
ZipRead readZipEntry(ZipIndex* archive, const QString& name, QByteArray& out);

// The table entry of a tree in memory for file name: the entry at the read
// cursor when one of its names is name, else the first entry with that name,
// the cursor moved to it. The cursor then advances past it. -1 when no entry
// has the name (the cursor stays).
int takeTableEntry(Score* score, const QString& name);

// Appends an empty entry named embeddedObjName(index + 1, extension) owned by
// obj and returns its index.
int appendEntry(Score* score, const QString& extension, DrawObj* obj);

// The format of a file name: its suffix in lower case.
QString formatOfName(const QString& name);

// Sets the "file" attribute of element to name (Latin-1).
void setFileAttribute(XmlNode element, const QString& name);

} // namespace PictureEntries
