#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class CRectObj;
class XmlNode;
class ZipIndex;
typedef struct _object PyObject;

// What the raster and the SVG picture share: the file as stored, its format,
// and their element and dictionary forms (their element names, format lists
// and decoders differ).
struct CFilePicture
{
    QString format;
    QByteArray bytes;
    bool formatChanged = false;

    // The element form; "file" names the embedded entry. Reads nothing when no
    // score is being read; false when the archive refused the entry.
    bool read(CRectObj& obj, XmlNode element, ZipIndex* archive);
    void write(CRectObj& obj, XmlNode element, ZipIndex* archive);
    // The dictionary form. "file" is resolved against the running script's
    // folder, must name a regular file within the size bound and have a
    // suffix of formats; false (the bytes empty) otherwise.
    bool readDict(CRectObj& obj, PyObject* dict, const QStringList& formats, const QString& defaultFormat);
    void writeDict(const CRectObj& obj, PyObject* dict, const char* type) const;
};

// The largest picture file a script may name.
constexpr qint64 MaxScriptPictureBytes = qint64(64) << 20;

// Reads a picture file named by a script: relative names count from the
// running script's folder; it must be a regular file of at most
// MaxScriptPictureBytes. False with a message otherwise.
bool readScriptPictureFile(const QString& name, QByteArray& out);
