/*
 * Collects named blocks of bytes and writes them as one zip archive, behind an entry with a node's
 * XML. WriteToFile runs WriteToDevice on a QSaveFile, so a failed write leaves an existing file as
 * it was. The collected data is freed once the entries have been tried, so one set serves one
 * write.
 */
#include "scoredoc/ZipIndex.h"

#include "fileformat/XmlNode.h"
#include "scoredoc/ScoreFileContainer.h"

#include <QSaveFile>

#include <quazip/quazip.h>

ZipIndex::ZipIndex()
    : entryCount(0), numberedCount(0), zip(nullptr), readBudget(ScoreFileContainer::MaxArchiveBytes)
{
}

ZipIndex::~ZipIndex()
{
    delete zip;
    qDeleteAll(entryData);
}

QString ZipIndex::AddEntry(const QString& extension, const char* data, int size, bool sameNumber)
{
    ++entryCount;
    if (!sameNumber)
        ++numberedCount;
    // Calls with sameNumber false, false, true get the numbers 1, 2, 2.
    const QString entry = embeddedObjName(numberedCount, extension);
    entryNames.append(entry);
    entryData.append(new QByteArray(data, size));
    return entry;
}

bool ZipIndex::WriteToDevice(QIODevice* device, const XmlNode& node, const QString& entryName)
{
    if (node.isEmpty())
        return false;
    QuaZip archive(device);
    archive.setFileNameCodec("UTF-8");
    // The device must outlast the archive's close, as WriteToFile has yet to commit it.
    archive.setAutoClose(false);
    if (!archive.open(QuaZip::mdCreate))
        return false;
    bool ok = ScoreFileContainer::writeEntry(archive, entryName, ScoreFileContainer::xmlFileBytes(node, 6));
    for (int i = 0; ok && i < entryData.size(); ++i)
        ok = ScoreFileContainer::writeEntry(archive, entryNames.value(i), *entryData.at(i));
    // Closing writes the zip's directory, so the error is read only afterwards.
    archive.close();
    qDeleteAll(entryData);
    entryData.clear();
    return ok && archive.getZipError() == 0;
}

bool ZipIndex::WriteToFile(const QString& path, const XmlNode& node, const QString& entryName)
{
    if (node.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!WriteToDevice(&file, node, entryName)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
