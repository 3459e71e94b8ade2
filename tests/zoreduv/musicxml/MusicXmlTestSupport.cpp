/*
 * Builds MusicXML input as text, stores it plain or as a package, runs the importer on it and
 * hands back what the importer reported together with the parsed score element of the file it
 * wrote. A test usually chains these steps: onePart or containerXml supplies the bytes, writeFile
 * or writePackage stores them, convert runs the import, and elementsAt and childNames look into
 * the resulting tree. OpenedFixtureTest takes the other route and opens a fixture through the
 * library, giving a live Score that barsOf and longestVoiceReach can measure.
 */
#include "MusicXmlTestSupport.h"

#include "../fileformat/ScoreZipSupport.h"

#include "api/Zoreduv.h"
#include "fileformat/XmlValues.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "musicxml/MusicXmlImport.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QBuffer>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace musicxmltest {

void quietMessages(const QString&) {}

QString fixturePath(const QString& name)
{
    return QStringLiteral(ONDIVO_TEST_DATA_DIR "/musicxml/") + name;
}

QByteArray readFile(const QString& path)
{
    // A file that can't be opened gives the same empty array as an empty file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

bool writePackage(const QString& path, const QList<QPair<QString, QByteArray>>& entries)
{
    return scorezip::write(path, entries);
}

QByteArray containerXml(const QStringList& rootFiles)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<container><rootfiles>";
    for (const QString& root : rootFiles)
        xml += "<rootfile full-path=\"" + root.toUtf8() + "\" media-type=\"application/vnd.recordare.musicxml+xml\"/>";
    return xml + "</rootfiles></container>\n";
}

QByteArray onePart(const QStringList& measures, const QByteArray& partListExtra, const QByteArray& header)
{
    // The header lands before the part list and partListExtra inside it, ahead of the score-part.
    // Measures go in unescaped, since they are markup, and are numbered from 1.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\">" + header
                     + "<part-list>" + partListExtra
                     + "<score-part id=\"P1\"><part-name>Stimme</part-name></score-part></part-list><part id=\"P1\">";
    int number = 1;
    for (const QString& measure : measures)
        xml += "<measure number=\"" + QByteArray::number(number++) + "\">" + measure.toUtf8() + "</measure>";
    return xml + "</part></score-partwise>\n";
}

Conversion convert(const QString& input, const QString& outFolder, int pageWidth, int pageHeight)
{
    Conversion c;
    // The separator is added here, so outFolder comes without one. Result, error, warnings and
    // losses are filled whether or not a score file was written.
    c.result = MusicXMLImport_(input, outFolder + QLatin1Char('/'), pageWidth, pageHeight, c.error, &c.warnings,
                               &c.losses);
    const QStringList files = QDir(outFolder).entryList({ QStringLiteral("*.zrdx") }, QDir::Files);
    // Exactly one score file must be in the folder, otherwise entries and score stay empty. A
    // folder still holding the output of another run under a different name would give two.
    if (files.size() != 1)
        return c;
    QuaZip zip(QDir(outFolder).filePath(files.front()));
    if (!zip.open(QuaZip::mdUnzip))
        return c;
    c.outputEntries = zip.getFileNameList();
    // Selects the entry that the QuaZipFile below then reads through the same open archive.
    // Without a score.xml the entry names are still returned.
    if (zip.setCurrentFile(QStringLiteral("score.xml"))) {
        QuaZipFile entry(&zip);
        if (entry.open(QIODevice::ReadOnly))
            c.score = XmlNode::parseString(entry.readAll(), "score");
    }
    return c;
}

QList<XmlNode> elementsAt(const XmlNode& root, const QString& path)
{
    // The path starts with a child of root, not with root itself; an empty path returns root.
    // Every step replaces the list by all matching children in order: two staves with three voices
    // each give six nodes for "staff/voice".
    QList<XmlNode> current{ root };
    for (const QString& step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QByteArray name = step.toUtf8();
        QList<XmlNode> next;
        for (const XmlNode& node : current) {
            for (XmlNode c = node.firstChild(name.constData()); !c.isEmpty(); c = c.nextSibling(name.constData()))
                next << c;
        }
        current = next;
    }
    return current;
}

QString childNames(const XmlNode& element)
{
    QStringList names;
    for (XmlNode c = element.firstChild(); !c.isEmpty(); c = c.nextSibling())
        names << QString::fromUtf8(c.name());
    return names.join(QLatin1Char(' '));
}

int barsOf(const Score& score)
{
    int bars = 0;
    for (int s = 0; s < score.NSystems(); ++s)
        bars += score.System(s)->NBars();
    return bars;
}

TTime longestVoiceReach(const ::System& system)
{
    TTime end;
    for (int t = 0; t < system.NStaves(); ++t) {
        for (int v = 0; v < system.GetStave(t)->NVoices(); ++v) {
            const VozOvudo* voice = system.GetStave(t)->GetVoice(v);
            if (voice->NNoteObjs() == 0)
                continue;
            // Only the last object of a voice is measured, which relies on the objects standing in
            // time order. Voices without objects are skipped; if all are empty, the default TTime
            // is returned.
            const NoteObj* last = voice->GetNoteObj(voice->NNoteObjs() - 1);
            const TTime reach = last->time + last->Duration();
            if (int(reach) > int(end))
                end = reach;
        }
    }
    return end;
}

void OpenedFixtureTest::SetUp()
{
    // Fails when an instance from elsewhere is still alive, so that each test starts with the only
    // library.
    ASSERT_EQ(Zoreduv::instanceCount(), 0);
    m_lib.reset(new Zoreduv(QStringLiteral("de")));
}

void OpenedFixtureTest::TearDown()
{
    m_lib.reset();
}

Score* OpenedFixtureTest::open(const QString& name)
{
    QBuffer log;
    log.open(QIODevice::ReadWrite);
    setXmlLogDevice(&log);
    ZoreduvDoc* doc = m_lib->openDoc(fixturePath(name));
    // Detached before the checks and the return, because the buffer is local and the reader must
    // not keep a pointer to it.
    setXmlLogDevice(nullptr);
    // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a value.
    // Callers therefore have to allow for a null score.
    EXPECT_NE(doc, nullptr) << m_lib->lastError().toStdString();
    EXPECT_TRUE(log.data().isEmpty()) << log.data().constData();
    return doc ? ZoreduvDoc::score(doc) : nullptr;
}

} // namespace musicxmltest
