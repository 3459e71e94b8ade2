#include "drawobj/CFilePicture.h"

#include "base/PyDict.h"
#include "base/ScriptRunContext.h"
#include "base/ZoreduvTools.h"
#include "drawobj/CRectObj.h"
#include "drawobj/PictureEntries.h"
#include "drawobj/ScriptDict.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "scoredoc/Score.h"
#include "scoredoc/ZipIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool CFilePicture::read(CRectObj& obj, XmlNode element, ZipIndex* archive)
{
    Score* score = currentXmlScore();
    if (!score)
        return true;
    obj.ReadGeometry(element);
    const QString file = QString::fromLatin1(element.getAttribute("file"));
    format = PictureEntries::formatOfName(file);
    int index = -1;
    if (archive && archive->zip) {
        QByteArray data;
        if (PictureEntries::readZipEntry(archive, file, data) == PictureEntries::ZipEntryRefused)
            return false;
        index = PictureEntries::appendEntry(score, format, &obj);
        score->embeddedFiles[index].data = data;
        ++score->nextEmbeddedNumber;
    } else {
        index = PictureEntries::takeTableEntry(score, file);
        if (index < 0) {
            index = PictureEntries::appendEntry(score, format, &obj);
            ++score->nextEmbeddedNumber;
        }
    }
    EmbeddedFile& entry = score->embeddedFiles[index];
    obj.embeddedFileIndex = index;
    entry.owner = &obj;
    bytes = entry.data;
    if (entry.name != file)
        PictureEntries::setFileAttribute(element, entry.name);
    formatChanged = false;
    return true;
}

void CFilePicture::write(CRectObj& obj, XmlNode element, ZipIndex* archive)
{
    QString name;
    if (archive) {
        name = archive->AddEntry(format, bytes.constData(), bytes.size(), false);
    } else {
        Score* score = obj.OwnerScore();
        if (!score)
            score = currentXmlScore();
        if (score) {
            QVector<EmbeddedFile>& table = score->embeddedFiles;
            int& index = obj.embeddedFileIndex;
            if (formatChanged) {
                if (index >= 0 && index < table.size())
                    Score::ClearEmbeddedEntry(table[index]);
                index = -1;
                formatChanged = false;
            }
            if (index < 0 || index >= table.size())
                index = PictureEntries::appendEntry(score, format, &obj);
            table[index].data = bytes;
            table[index].owner = &obj;
            name = table[index].name;
        }
    }
    if (!name.isEmpty())
        PictureEntries::setFileAttribute(element, name);
    obj.WriteGeometry(element);
}

bool CFilePicture::readDict(CRectObj& obj, PyObject* dict, const QStringList& formats, const QString& defaultFormat)
{
    obj.ReadBasicDict(dict);
    obj.ReadGeometryDict(dict);
    const QString oldFormat = format;
    format = defaultFormat;
    bytes.clear();
    bool ok = true;
    QString file;
    if (scriptDictText(dict, "file", file)) {
        const QString suffix = QFileInfo(file).suffix().toLower();
        if (formats.contains(suffix)) {
            format = suffix;
            QByteArray data;
            ok = readScriptPictureFile(file, data);
            if (ok)
                bytes = data;
        } else {
            // An unknown suffix leaves the defaults; the reading still succeeds.
            appendScriptError(QStringLiteral("%1: unbekanntes Bildformat\n").arg(file));
        }
    } else {
        QString given;
        if (scriptDictText(dict, "format", given) && formats.contains(given.toLower()))
            format = given.toLower();
        QByteArray data;
        if (scriptDictBytes(dict, "data", data))
            bytes = data;
    }
    formatChanged = format != oldFormat;
    return ok;
}

void CFilePicture::writeDict(const CRectObj& obj, PyObject* dict, const char* type) const
{
    pyDictSetVariant(dict, "type", QString::fromLatin1(type));
    obj.WriteBasicDict(dict);
    obj.WriteGeometryDict(dict);
    pyDictSetVariant(dict, "format", format);
    pyDictSetVariant(dict, "data", bytes);
}

bool readScriptPictureFile(const QString& name, QByteArray& out)
{
    out.clear();
    QString path = name;
    if (QFileInfo(path).isRelative()) {
        const QString folder = currentScriptFolder();
        path = QDir(folder.isEmpty() ? QDir::currentPath() : folder).filePath(path);
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        appendScriptError(QStringLiteral("%1: Datei nicht gefunden\n").arg(path));
        return false;
    }
    if (!info.isFile()) {
        appendScriptError(QStringLiteral("%1: keine Datei\n").arg(path));
        return false;
    }
    if (info.size() > MaxScriptPictureBytes) {
        appendScriptError(QStringLiteral("%1: Datei zu groß\n").arg(path));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        appendScriptError(QStringLiteral("%1: Datei kann nicht gelesen werden\n").arg(path));
        return false;
    }
    const QByteArray data = file.read(MaxScriptPictureBytes + 1);
    if (data.size() > MaxScriptPictureBytes) {
        appendScriptError(QStringLiteral("%1: Datei zu groß\n").arg(path));
        return false;
    }
    out = data;
    return true;
}
