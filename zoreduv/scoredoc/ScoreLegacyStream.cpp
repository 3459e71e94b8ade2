// The legacy native score stream: magic "zrd3", a revision marker, the body
// (info strings, spacing, layout, extension block, gallery, page objects,
// bar-number settings, page margins, systems), a zero word and the tail of
// drawing-object tags. Reading also recognises a zip score file; the older
// binary format goes to its own reader.
#include "scoredoc/Score.h"

#include "base/LibraryContext.h"
#include "base/ZoreduvPropsGeneral.h"
#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlValues.h"
#include "layout/CStaveLayout.h"
#include "layout/FontTable.h"
#include "layout/TLogFont.h"
#include "model/NoteObj.h"
#include "model/NoteObjLegacy.h"
#include "model/ScoreXmlContext.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoredoc/ScoreOlderBinary.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileDevice>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

constexpr quint32 kLegacyStreamMagic = 0x3364727A;        // "zrd3"
constexpr quint32 kLegacyStreamOlderBinary = 0x74B3E289;  // + 0, 1 or 2

int legacyStreamGeneralCharset()
{
    const LibraryContext* impl = LibraryContext::instance();
    return impl ? impl->propsGeneral().charSet : 0;
}

// The code page of the info strings of a revision.
int legacyStreamInfoCodePage(int revision)
{
    return revision >= 3 ? 65001 : codePageFromCharset(legacyStreamGeneralCharset(), 65001);
}

void legacyStreamResetFontExport()
{
    FontRef().table->ResetExportIndices();
}

QString legacyStreamInvalidFile()
{
    return QCoreApplication::translate("Score", "invalid file");
}

// The bar-number offsets: -223..32 in one byte, negative values as 32 - v.
void legacyStreamOffset(qint8& value, StreamArchive& ar)
{
    if (ar.isStoring()) {
        const int v = value;
        quint8 b = quint8(v >= 0 ? v : 32 - v);
        archiveWriteByte(b, ar);
        return;
    }
    quint8 b = 0;
    archiveReadByte(b, ar);
    value = b <= 32 ? qint8(b) : qint8(32 - qint8(b));
}

// Every drawing object in the order of the tail: the page-objects system, then the systems; in each
// its staves, voices and note objects, and of durational objects their drawing objects. The tail's
// indices count the objects of the stream: in writing (written) only those the stream keeps, the
// others being left out of it (and counted as lost) by their owners.
void legacyStreamForEachTagged(const Score& score, bool written, const std::function<bool(int, DrawObj*)>& visit)
{
    int index = 0;
    QVector<::System*> order;
    if (score.pageObjectsSystem)
        order.append(score.pageObjectsSystem);
    order += score.systems;
    for (::System* system : qAsConst(order)) {
        for (Stave* stave : qAsConst(system->staves)) {
            for (VozOvudo* voice : qAsConst(stave->voices)) {
                for (NoteObj* obj : qAsConst(voice->objects)) {
                    if (!obj->IsDurational())
                        continue;
                    for (int k = 0; k < obj->NDrawObjs(); ++k) {
                        DrawObj* d = obj->GetDrawObj(k);
                        if (written && !d->IsStorable(false, -1))
                            continue;
                        if (!visit(index++, d))
                            return;
                    }
                }
            }
        }
    }
}

void legacyStreamExtensionBlock(Score& score, StreamArchive& ar)
{
    if (ar.isStoring()) {
        const bool channels = score.layout.HasPreferredChannels();
        const int n = qMin(score.layout.NStaveLayouts(), 255);
        quint32 length = 19 + (channels ? quint32(n + 2) : 0);
        archiveWriteCompactUInt(length, ar);
        if (channels)
            score.layout.WriteChannelSection(ar);
        quint8 tag = 2;
        quint8 size = 2;
        archiveWriteByte(tag, ar);
        archiveWriteByte(size, ar);
        qint16 pageLines = qint16(score.layout.pageObjLineDist);
        archiveShort(pageLines, ar);
        tag = 3;
        size = 13;
        archiveWriteByte(tag, ar);
        archiveWriteByte(size, ar);
        archiveWriteByte(score.barIntervalOn, ar);
        archiveWriteByte(score.barInterval, ar);
        archiveWriteByte(score.barNumbersFilled, ar);
        archiveWriteByte(score.barNumbersLineWidth, ar);
        archiveWriteByte(score.barNumbersFillOpacity, ar);
        archiveWriteInt(score.barNumbersLineColor, ar);
        archiveWriteInt(score.barNumbersFillColor, ar);
        return;
    }
    quint32 length = 0;
    archiveReadCompactUInt(length, ar);
    if (!ar.plausibleCount(length))
        return;
    qint64 count = 0;
    while (count < qint64(length) && ar.bytesLeft() > 0) {
        quint8 tag = 0;
        archiveReadByte(tag, ar);
        if (tag == 1) {
            count += score.layout.ReadChannelSection(ar) + 1;
        } else if (tag == 2) {
            quint8 size = 0;
            archiveReadByte(size, ar);
            qint16 pageLines = 0;
            archiveShort(pageLines, ar);
            score.layout.pageObjLineDist = pageLines;
            count += size + 2;
        } else if (tag == 3) {
            quint8 size = 0;
            archiveReadByte(size, ar);
            archiveReadByte(score.barIntervalOn, ar);
            archiveReadByte(score.barInterval, ar);
            archiveReadByte(score.barNumbersFilled, ar);
            archiveReadByte(score.barNumbersLineWidth, ar);
            archiveReadByte(score.barNumbersFillOpacity, ar);
            archiveReadInt(score.barNumbersLineColor, ar);
            archiveReadInt(score.barNumbersFillColor, ar);
            count += 15;
        } else {
            quint8 size = 0;
            archiveReadByte(size, ar);
            ar.skipRaw(size);
            count += size + 2;
        }
    }
    if (score.layout.pageObjLineDist == 0)
        score.layout.pageObjLineDist = score.layout.normalLineDist;
}

void legacyStreamPadGalleryNames(Score& score)
{
    while (score.galleryNames.size() < score.galleryObjects.size())
        score.galleryNames.append(QString::asprintf("G%d", score.galleryNames.size() + 1));
}

// The page's paper against the library's default paper: the stream keeps no paper of its own.
void legacyStreamCountPaper(Score& score)
{
    LibraryContext* impl = LibraryContext::instance();
    if (!impl)
        return;
    std::string defaultName;
    QSize paper = impl->GetPaperSize(&defaultName);   // 0.1 mm
    if (score.landscape)
        paper.transpose();
    if (!score.paperName.empty() && score.paperName != defaultName) {
        addLostFeature();
        return;
    }
    if (std::abs(10 * paper.width() - score.paperWidth) >= 10 || std::abs(10 * paper.height() - score.paperHeight) >= 10)
        addLostFeature();
}

// Body items 1 to 22; the systems follow.
void legacyStreamBody(Score& score, StreamArchive& ar, int revision)
{
    legacyStreamResetFontExport();
    const int infoCodePage = legacyStreamInfoCodePage(revision);
    archiveString(score.author, ar, infoCodePage);
    archiveString(score.keywords, ar, infoCodePage);
    archiveString(score.comment, ar, infoCodePage);
    archiveCompactUInt(score.spacingRel, ar);
    if (!ar.isStoring() && score.spacingRel < 50)
        score.spacingRel = 75;
    archiveCompactUInt(score.spacingAbs, ar);
    quint8 flags = quint8(int(score.useRealSize) | (score.allowCompression ? 2 : 0) | (score.useLyricsSize ? 0 : 4)
                          | (score.landscape ? 16 : 0));
    archiveByte(flags, ar);
    score.useRealSize = (flags & 1) != 0;
    score.allowCompression = (flags & 2) != 0;
    score.useLyricsSize = (flags & 4) == 0;
    score.landscape = (flags & 16) != 0;
    score.layout.Serialize(ar);
    if (revision >= 2) {
        int* flattening[4] = {&score.beamFlatteningFrom, &score.beamFlatteningTo, &score.beamFlatteningFromMax,
                              &score.beamFlatteningToMax};
        for (int* value : flattening) {
            quint8 b = quint8(*value);
            archiveByte(b, ar);
            *value = b;
        }
        legacyStreamExtensionBlock(score, ar);
    }

    if (ar.isStoring()) {
        legacyStreamPadGalleryNames(score);
        score.galleryObjects.Serialize(ar, nullptr);
        QStringList names;
        int storable = 0;
        for (int i = 0; i < score.galleryObjects.size(); ++i) {
            if (!score.galleryObjects.at(i)->IsStorable(false, revision))
                continue;
            ++storable;
            names.append(score.galleryNames.value(i));
        }
        addLostFeature(score.galleryObjects.size() - storable);
        archiveStringList(names, ar);
    } else {
        score.galleryObjects.Serialize(ar, nullptr);
        score.galleryNames.clear();
        archiveStringList(score.galleryNames, ar);
        legacyStreamPadGalleryNames(score);
    }
    if (NoteObj* holder = score.PageBackground())
        holder->Serialize(ar);
    archiveByte(score.barNumbersAtSystems, ar);
    archiveByte(score.barNumbersFrame, ar);
    legacyStreamOffset(score.barNumbersX, ar);
    legacyStreamOffset(score.barNumbersY, ar);
    score.barNumbersFont.Serialize(ar);
    archiveCompactUInt(score.firstPageNumber, ar);
    for (int& margin : score.marginsOdd)
        archiveCompactUInt(margin, ar);
    if (ar.isStoring()) {
        addLostFeature(int(!std::equal(score.marginsOdd, score.marginsOdd + 4, score.marginsEven)));
        legacyStreamCountPaper(score);
        addLostFeature(int(score.useAutoPlacement || score.resolveStaveCollisions));
    } else {
        std::copy(score.marginsOdd, score.marginsOdd + 4, score.marginsEven);
    }
}

// All systems, or those of the writers' system range when one is set (the range is then cleared).
void legacyStreamWriteSystems(Score& score, StreamArchive& ar)
{
    int first = ScoreXml::systemRangeFirst();
    int last = ScoreXml::systemRangeLast();
    if (first < 0) {
        first = 0;
        last = score.systems.size() - 1;
    }
    last = qMin(last, score.systems.size() - 1);
    quint32 n = quint32(qMax(0, last - first + 1));
    archiveWriteCompactUInt(n, ar);
    for (int i = first; i <= last; ++i)
        score.systems.at(i)->Serialize(ar);
    ScoreXml::setSystemRange(-1, -1);
}

void legacyStreamWriteTail(const Score& score, StreamArchive& ar)
{
    legacyStreamForEachTagged(score, true, [&ar](int index, DrawObj* d) {
        if (d->tag == 0)
            return true;
        quint8 tag = 'T';
        quint8 size = 8;
        qint32 at = index;
        qint32 number = d->tag;
        archiveWriteByte(tag, ar);
        archiveWriteByte(size, ar);
        archiveWriteInt(at, ar);
        archiveWriteInt(number, ar);
        return true;
    });
    quint8 end = 'Z';
    archiveWriteByte(end, ar);
}

// Reads one 'T' record; false at any other tag or at the end of the data.
bool legacyStreamReadTagRecord(StreamArchive& ar, qint32* index, qint32* number)
{
    quint8 tag = 0;
    if (ar.bytesLeft() <= 0)
        return false;
    archiveReadByte(tag, ar);
    if (tag != 'T' || ar.bytesLeft() < 9)
        return false;
    quint8 size = 0;
    archiveReadByte(size, ar);
    archiveReadInt(*index, ar);
    archiveReadInt(*number, ar);
    return true;
}

void legacyStreamReadTail(Score& score, StreamArchive& ar)
{
    qint32 pending = 0;
    qint32 number = 0;
    if (!legacyStreamReadTagRecord(ar, &pending, &number))
        return;
    legacyStreamForEachTagged(score, false, [&](int index, DrawObj* d) {
        if (index != pending)
            return true;
        d->tag = number;
        const qint32 previous = pending;
        // Records must name later objects; the first that does not ends the tail.
        return legacyStreamReadTagRecord(ar, &pending, &number) && pending > previous;
    });
}

int legacyStreamFail(Score& score, const QString& text)
{
    Q_UNUSED(score);
    ScoreFileContainer::showMessage(text);
    return -1;
}

int legacyStreamLoad(Score& score, StreamArchive& ar)
{
    setAutoSlursPending(false);
    quint32 magic = 0;
    archiveReadInt(magic, ar);
    score.fileType = 0;
    score.fileVersionText.clear();
    score.fileVersionNewer = false;
    LegacyNoteRecords::resetState();

    const quint32 older = magic - kLegacyStreamOlderBinary;
    if (older <= 2) {
        setCurrentXmlScore(&score);
        score.fileType = 2;
        setXmlWriteMode(0);
        setCodePageFromCharset(legacyStreamGeneralCharset());
        score.paperName.clear();
        int result = ReadOnd2(score, ar, int(older));
        if (result == 0) {
            score.RecountDrawObjRanges();
            score.UpdateScoreNode(6);
        }
        return result < 0 ? result : score.CompleteLoading(result);
    }
    if ((magic & 0xFFFF) == 0x4B50) {   // "PK": a zip score file
        auto* file = qobject_cast<QFileDevice*>(ar.device());
        int result = file && score.ReadScoreFile(file->fileName()) ? 0 : -1;
        if (score.fileType == 6)
            score.RecountDrawObjRanges();
        if (score.fileType != 11 || score.fileVersionNewer)
            score.UpdateScoreNode(6);
        return score.CompleteLoading(result);
    }

    qDebug() << "reading native zovadav3 format file";
    setCurrentXmlScore(&score);
    score.paperName.clear();
    if (magic != kLegacyStreamMagic)
        return legacyStreamFail(score, legacyStreamInvalidFile());
    char marker[4] = {0, 0, 0, 0};
    ar.readRaw(marker, 4);
    int revision = -1;
    if (marker[0] == '/' && marker[1] == 'r' && marker[2] == '0' && (marker[3] == '0' || marker[3] == '1'))
        revision = marker[3] - '0';
    else if (marker[0] == '-' && marker[1] == 'v' && marker[2] == ':' && quint8(marker[3]) >= 'a')
        revision = quint8(marker[3]) == 'a' ? 2 : 3;
    if (revision < 0)
        return legacyStreamFail(score, legacyStreamInvalidFile());
    static const int kinds[4] = {3, 4, 5, 7};
    score.fileType = kinds[revision];
    setXmlWriteMode(revision);
    if (revision < 3)
        setCodePageFromCharset(legacyStreamGeneralCharset());

    legacyStreamBody(score, ar, revision);
    // Every stave refers to a stave layout: a layout without any leaves nothing to refer to. Staves
    // are drawn at the layout's line distances, and a distance of 0 or less draws nothing the
    // layout can measure by (it divides by them).
    const CScoreLayout& layout = score.layout;
    if (layout.NStaveLayouts() == 0 || layout.normalLineDist <= 0 || layout.smallLineDist <= 0
        || layout.pageObjLineDist <= 0)
        ar.setDamaged();
    if (!ar.isDamaged())
        score.ReadSystems(ar, 0);
    // A stream cut short reads zeros to its end: without the closing zero word it is damaged too.
    if (ar.isDamaged() || ar.bytesLeft() < 4 || score.systems.isEmpty())
        return legacyStreamFail(score, legacyStreamInvalidFile());
    quint32 zero = 0;
    archiveReadInt(zero, ar);
    if (ar.bytesLeft() > 0)
        legacyStreamReadTail(score, ar);
    score.RecountDrawObjRanges();
    qDebug() << "Score::Serialize successful read native zovadav3 format";
    // The in-memory score tree is built from what was read, as for every older kind.
    score.UpdateScoreNode(6);
    return score.CompleteLoading(0);
}

} // namespace

int Score::ReadSystems(StreamArchive& ar, int first)
{
    quint32 n = 0;
    archiveReadCompactUInt(n, ar);
    // A system record takes at least its tag and four more bytes.
    if (!ar.plausibleCount(n, 5))
        return 0;
    first = qBound(0, first, systems.size());
    const bool oldest = xmlWriteMode() == 0;
    for (quint32 i = 0; i < n && !ar.isDamaged(); ++i) {
        qDebug() << "Score::ReadSystems: reading system" << i;
        auto* system = new ::System(this, ::System::KindNormal);
        systems.insert(first + int(i), system);
        system->Serialize(ar);
        // The oldest revision keeps tempo and beam grouping once, in the layout, for all systems.
        if (oldest) {
            system->SetTempo(float(CScoreLayout::legacyTempo()), 0);
            system->beamGrouping = CScoreLayout::legacyBeamGrouping();
        }
    }
    return int(n);
}

int Score::Serialize(StreamArchive& ar)
{
    if (!ar.isStoring())
        return legacyStreamLoad(*this, ar);

    setLostFeatureCount(0);
    const int revision = fileType == 7 ? 3 : 2;
    setXmlWriteMode(revision);
    if (revision == 3)
        setCodePage(65001);
    else
        setCodePageFromCharset(legacyStreamGeneralCharset());
    LegacyNoteRecords::resetState();
    ar.writeRaw("zrd3", 4);
    ar.writeRaw(revision == 3 ? "-v:b" : "-v:a", 4);
    legacyStreamBody(*this, ar, revision);
    legacyStreamWriteSystems(*this, ar);
    quint32 zero = 0;
    archiveWriteInt(zero, ar);
    legacyStreamWriteTail(*this, ar);
    return 0;
}
