// MusicXML out and in again: a small MusicXML file per feature is opened,
// saved as a score file, written as MusicXML by the export script and opened
// again. The music in the score tests' text form and what the score file
// holds beyond it (drawing objects, articulations, instruments, brackets,
// page texts) must be the same before and after.
#include "MusicXmlTestSupport.h"

#include "../fileformat/ScoreZipSupport.h"
#include "../model/ScoreText.h"

#include "RequiredTools.h"
#include "api/Zoreduv.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QDomDocument>

#include <gtest/gtest.h>

namespace musicxmlexportroundtriptest {

// Attributes that say where a thing is drawn, not what it is: the export
// writes positions as MusicXML offsets, which the import places anew.
bool isPlacement(const QString& name)
{
    static const QRegularExpression placement(QStringLiteral("^(x|y|dx|dy)[0-9]?$"));
    return placement.match(name).hasMatch() || name == QLatin1String("lineWidth") || name == QLatin1String("leftIndent");
}

// Elements whose content is layout or bookkeeping the exchange format does
// not carry: the import sets them from its own defaults.
bool isBookkeeping(const QString& name)
{
    static const QStringList names = { QStringLiteral("comment"),  QStringLiteral("encodingSoftware"),
                                       QStringLiteral("pages"),    QStringLiteral("distances"),
                                       QStringLiteral("style"),    QStringLiteral("spacing"),
                                       QStringLiteral("beamFlattening"), QStringLiteral("autoPlacement"),
                                       QStringLiteral("barCount"), QStringLiteral("lyricsSettings") };
    return names.contains(name);
}

// The content of element and everything below it beyond the placement, one
// line per element: the last names of its path, its other attributes and its
// text. The drawing objects of a note are a set: their order says nothing.
void contentOf(const QDomElement& element, QStringList path, QStringList& out)
{
    const QString name = element.tagName();
    if (isBookkeeping(name))
        return;
    path << name;
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr a = map.item(i).toAttr();
        if (!isPlacement(a.name()))
            attributes << QStringLiteral("%1=%2").arg(a.name(), a.value());
    }
    attributes.sort();
    QString line = path.mid(qMax(0, path.size() - 3)).join(QLatin1Char('/'));
    if (!attributes.isEmpty())
        line += QLatin1Char(' ') + attributes.join(QLatin1Char(' '));
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isText() && !child.nodeValue().trimmed().isEmpty())
            line += QStringLiteral(" \"%1\"").arg(child.nodeValue().trimmed());
    }
    out << line;
    QStringList blocks;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        QStringList lines;
        contentOf(child, path, lines);
        if (name == QLatin1String("drawObjects"))
            blocks << lines.join(QLatin1Char('\n'));
        else
            out << lines;
    }
    blocks.sort();
    for (const QString& block : blocks)
        out << block.split(QLatin1Char('\n'));
}

QStringList contentOf(const QByteArray& xml)
{
    QDomDocument document;
    QStringList out;
    if (!document.setContent(xml))
        return { QStringLiteral("(no score XML)") };
    contentOf(document.documentElement(), QStringList(), out);
    return out;
}

// The lines of one list that the other lacks (each line counted), for a
// readable failure message.
QString missingLines(const QStringList& from, const QStringList& in)
{
    QStringList rest = in;
    QStringList missing;
    for (const QString& line : from) {
        if (!rest.removeOne(line))
            missing << line;
    }
    return missing.join(QLatin1Char('\n'));
}

void quiet(const QString&) {}

struct Round
{
    QString music;
    QStringList content;
    QString error;
};

// Opens path, saves it as the score file base.zrdx and reads both forms.
Round openAndSave(Zoreduv& library, const QString& path, const QString& base)
{
    Round round;
    ZoreduvDoc* doc = library.openDoc(path);
    if (!doc) {
        round.error = library.lastError();
        return round;
    }
    round.music = scoretext::compactSystems(*ZoreduvDoc::score(doc)).join(QStringLiteral(" / "));
    if (!library.saveDoc(doc, base + QStringLiteral(".zrdx"), Zoreduv::FileScoreXml, nullptr, true, true))
        round.error = library.lastError();
    library.closeDoc(doc);
    round.content = contentOf(scorezip::entry(base + QStringLiteral(".zrdx"), QStringLiteral("score.xml")));
    return round;
}

QString runExport(const QString& base, const QString& target)
{
    QProcess script;
    script.start(QStringLiteral(ONDIVO_SYSTEM_PYTHON),
                 { QStringLiteral(ONDIVO_BIN_DIR "/py-ext/musicxml/export.py"), QStringLiteral("-l1"),
                   QStringLiteral("-f") + base, QStringLiteral("-o") + target });
    if (!script.waitForFinished(60000))
        return QStringLiteral("the export did not end");
    if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        return QString::fromUtf8(script.readAllStandardError());
    return QString();
}

} // namespace musicxmlexportroundtriptest

using namespace musicxmlexportroundtriptest;

// One file per feature; each must come back as it left.
TEST(MusicXmlExportRoundTrip, EveryFeatureComesBack)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::missingSystemPython());
    const auto previous = ScoreFileContainer::setMessageHandler(&quiet);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Zoreduv library(QStringLiteral("de"));
    const char* const fixtures[] = {
        "piano.musicxml",            // one part of two staves, voices, a clef change
        "groups.musicxml",           // part groups, names and abbreviations, a transposition
        "header.musicxml",           // title and composer credits
        "directions.musicxml",       // slur, dynamics, wedge, words, tempo, articulations, repeats, volta
        "lyrics.musicxml",           // verses
        "notes.musicxml",            // notes, chords, ties, tuplets, grace and cue notes, note heads
        "melody.musicxml",           // a melody with a pickup, names and the MIDI program
        "rests.musicxml",            // rests of every kind
        "fills.musicxml",            // voices that fill their bars with hidden rests
        "roundtrip/pickup.musicxml", // a short first bar
        "roundtrip/changes.musicxml", // metre and key changes in mid-piece
        "roundtrip/beams.musicxml",  // beams
        "roundtrip/credits.musicxml", // title, composer and copyright
        "roundtrip/chords.musicxml", // chord symbols
        "roundtrip/voltas.musicxml", // voltas of several numbers, an open one, a transposing instrument
        "roundtrip/pianomarks.musicxml", // marks, lyrics and accents in a voice part and on a piano's two staves
        "bars_pickup.musicxml",       // a pickup and its bars
        "barlines_before_backup.musicxml", // bar lines written before the lower staff's notes
        "key_change.musicxml",        // a key change in mid-piece on both staves
        "clef_change.musicxml",       // a clef change on one staff
        "octave_lines.musicxml",      // octave lines up and down
        "voice_in_one_bar.musicxml",  // a voice that sings in one bar only
        "piece_piano.musicxml",       // a piano piece: pickup, key change, octave line, tempo changes
        "piece_string_quartet.musicxml", // four parts in a bracket
        "piece_brass_quintet.musicxml", // transposing parts with dynamics and slurs
        "piece_string_orchestra.musicxml", // nested part groups, a key and metre change on a new system
    };
    int n = 0;
    for (const char* fixture : fixtures) {
        SCOPED_TRACE(fixture);
        const QString source = musicxmltest::fixturePath(QString::fromLatin1(fixture));
        const QString first = dir.filePath(QStringLiteral("first%1").arg(n));
        const QString second = dir.filePath(QStringLiteral("second%1").arg(n));
        const QString written = dir.filePath(QStringLiteral("written%1.musicxml").arg(n));
        ++n;
        const Round before = openAndSave(library, source, first);
        ASSERT_TRUE(before.error.isEmpty()) << before.error.toStdString();
        const QString failure = runExport(first, written);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        const Round after = openAndSave(library, written, second);
        ASSERT_TRUE(after.error.isEmpty()) << after.error.toStdString();
        EXPECT_EQ(after.music.toStdString(), before.music.toStdString());
        EXPECT_EQ(after.content.join(QLatin1Char('\n')).toStdString(),
                  before.content.join(QLatin1Char('\n')).toStdString())
            << "lost:\n" << missingLines(before.content, after.content).toStdString() << "\ngained:\n"
            << missingLines(after.content, before.content).toStdString();
    }
    ScoreFileContainer::setMessageHandler(previous);
}
