/*
 * Links picture objects to the files embedded in a score: it reads archive entries, finds or adds
 * rows in the embedded-file table and writes file names into XML. Table lookups share the score's
 * read cursor, so pictures visited in table order are matched without a search.
 */
#include "drawobj/PictureEntries.h"

#include "fileformat/XmlAttr.h"
#include "fileformat/XmlNode.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoredoc/ZipIndex.h"

#include <QFileInfo>

#include <quazip/quazip.h>

namespace PictureEntries {

ZipRead readZipEntry(ZipIndex* archive, const QString& name, QByteArray& out)
{
    out.clear();
    if (!archive || !archive->zip || name.isEmpty())
        return ZipEntryMissing;
    // The name is tested first, so a rejected one is never looked up and counts as missing.
    if (!ScoreFileContainer::isSafeEntryName(name) || !archive->zip->setCurrentFile(name, QuaZip::csInsensitive))
        return ZipEntryMissing;
    QString error;
    if (ScoreFileContainer::readCurrentEntry(*archive->zip, out, &archive->readBudget, &error))
        return ZipEntryRead;
    out.clear();
    // The result depends on this exact wording from readCurrentEntry; with other wording the entry
    // would be reported as refused.
    if (error == QLatin1String("cannot open entry"))
        return ZipEntryMissing;
    ScoreFileContainer::showMessage(QStringLiteral("Error reading %1: %2").arg(name, error));
    return ZipEntryRefused;
}

int takeTableEntry(Score* score, const QString& name)
{
    if (!score || name.isEmpty())
        return -1;
    QVector<EmbeddedFile>& table = score->embeddedFiles;
    int k = score->nextEmbeddedNumber;
    const auto named = [&](int i) { return table.at(i).name == name || table.at(i).htmlName == name; };
    // Trying the cursor first takes equal names in turn: with "a.png" in rows 0 and 1, two calls
    // from cursor 0 return 0 and then 1.
    if (k < 0 || k >= table.size() || !named(k)) {
        k = 0;
        while (k < table.size() && !named(k))
            ++k;
        if (k == table.size())
            return -1;
    }
    score->nextEmbeddedNumber = k + 1;
    return k;
}

int appendEntry(Score* score, const QString& extension, DrawObj* obj)
{
    EmbeddedFile entry;
    // The size is read before appending: with three entries the new one is numbered 4 and gets
    // index 3.
    entry.name = embeddedObjName(score->embeddedFiles.size() + 1, extension);
    entry.owner = obj;
    score->embeddedFiles.append(entry);
    return score->embeddedFiles.size() - 1;
}

QString formatOfName(const QString& name)
{
    return QFileInfo(name).suffix().toLower();
}

void setFileAttribute(XmlNode element, const QString& name)
{
    XmlAttr::setAttribute(element, "file", name.toLatin1().constData());
}

} // namespace PictureEntries
