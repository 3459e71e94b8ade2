// The converter's less common paths, each on a small hand-written score:
// prints (system and page breaks, margins, distances, the tempo carried on),
// hidden staves and parts, cross-staff notes, forwards undone by backups, a
// two-bar repeat, a clef change reached inside a note, keys per staff,
// transposition, unpitched notes, tremolos written as tuplets and the
// alignment of credits.
#include "MusicXmlTestSupport.h"

#include "../model/ScoreText.h"

#include "api/Zoreduv.h"
#include "fileformat/XmlValues.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QBuffer>
#include <QDomDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <numeric>

namespace musicxmlpathstest {

// One note element; staff 0 writes no "staff", extra goes before "staff"
// (type, stem, notations and the like).
QByteArray note(const char* step, int octave, int duration, int voice, const QByteArray& extra, int staff = 0)
{
    QByteArray xml = "<note><pitch><step>" + QByteArray(step) + "</step><octave>" + QByteArray::number(octave)
                     + "</octave></pitch><duration>" + QByteArray::number(duration) + "</duration><voice>"
                     + QByteArray::number(voice) + "</voice>" + extra;
    if (staff > 0)
        xml += "<staff>" + QByteArray::number(staff) + "</staff>";
    return xml + "</note>";
}

QByteArray backup(int duration)
{
    return "<backup><duration>" + QByteArray::number(duration) + "</duration></backup>";
}

// The usual opening of a part: 1 division a quarter, 4/4, and for two staves
// a treble and a bass clef.
QByteArray opening(int staves, const QByteArray& extra = QByteArray())
{
    QByteArray xml = "<attributes><divisions>1</divisions>" + extra
                     + "<time><beats>4</beats><beat-type>4</beat-type></time>";
    if (staves == 2)
        xml += "<staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef>"
               "<clef number=\"2\"><sign>F</sign><line>4</line></clef>";
    else
        xml += "<clef><sign>G</sign><line>2</line></clef>";
    return xml + "</attributes>";
}

// A score of several parts, each given as its measures' inner XML.
QByteArray parts(const QList<QStringList>& measures, const QByteArray& partListExtra = QByteArray(),
                 const QByteArray& header = QByteArray())
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\">" + header
                     + "<part-list>" + partListExtra;
    for (int p = 1; p <= measures.size(); ++p)
        xml += "<score-part id=\"P" + QByteArray::number(p) + "\"><part-name>Stimme " + QByteArray::number(p)
               + "</part-name></score-part>";
    xml += "</part-list>";
    for (int p = 1; p <= measures.size(); ++p) {
        xml += "<part id=\"P" + QByteArray::number(p) + "\">";
        int number = 1;
        for (const QString& m : measures[p - 1])
            xml += "<measure number=\"" + QByteArray::number(number++) + "\">" + m.toUtf8() + "</measure>";
        xml += "</part>";
    }
    return xml + "</score-partwise>\n";
}

// A list as one readable string, for comparisons whose failures show it.
std::string lines(const QByteArrayList& list)
{
    return list.join(" / ").toStdString();
}

QByteArray attr(const XmlNode& node, const char* name)
{
    const char* v = node.getAttribute(name);
    return v ? QByteArray(v) : QByteArray("-");
}

// n/d quarters, reduced.
QByteArray quarters(qint64 n, qint64 d)
{
    const qint64 g = std::gcd(n < 0 ? -n : n, d);
    n /= g;
    d /= g;
    return d == 1 ? QByteArray::number(n) : QByteArray::number(n) + "/" + QByteArray::number(d);
}

// The onsets in quarters from the start of every note (chord members and
// grace notes aside) of one part of a MusicXML file, by the file's clock:
// its durations, and each measure as long as the longest part has it.
QByteArrayList fileOnsets(const QByteArray& xml, int partIndex)
{
    QDomDocument document;
    if (!document.setContent(xml))
        return { "not XML" };
    const QDomNodeList parts = document.elementsByTagName(QStringLiteral("part"));
    QList<QList<QPair<qint64, qint64>>> onsets;   // per part and note: position in the measure, measure
    QList<qint64> lengths;                         // per measure: the longest part's reach (in the common clock)
    const qint64 clock = 720720;                   // a multiple of every divisions used here
    for (int p = 0; p < parts.count(); ++p) {
        QList<QPair<qint64, qint64>> mine;
        qint64 divisions = 1;
        int index = 0;
        for (QDomElement measure = parts.at(p).firstChildElement(QStringLiteral("measure")); !measure.isNull();
             measure = measure.nextSiblingElement(QStringLiteral("measure")), ++index) {
            qint64 position = 0, reach = 0;
            for (QDomElement c = measure.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
                const qint64 duration = c.firstChildElement(QStringLiteral("duration")).text().toLongLong();
                const QDomElement div = c.firstChildElement(QStringLiteral("divisions"));
                if (!div.isNull())
                    divisions = div.text().toLongLong();
                if (c.tagName() == QLatin1String("backup"))
                    position -= duration * clock / divisions;
                else if (c.tagName() == QLatin1String("forward"))
                    position += duration * clock / divisions;
                if (c.tagName() != QLatin1String("note") || !c.firstChildElement(QStringLiteral("chord")).isNull()
                    || !c.firstChildElement(QStringLiteral("grace")).isNull())
                    continue;
                if (c.firstChildElement(QStringLiteral("rest")).isNull())
                    mine.append({ position, index });
                position += duration * clock / divisions;
                reach = qMax(reach, position);
            }
            while (lengths.size() <= index)
                lengths.append(0);
            lengths[index] = qMax(lengths[index], reach);
        }
        onsets.append(mine);
    }
    QByteArrayList out;
    for (const auto& [position, measure] : onsets.value(partIndex)) {
        qint64 start = 0;
        for (int m = 0; m < measure; ++m)
            start += lengths[m];
        out << quarters(start + position, clock);
    }
    return out;
}

// The onsets in quarters of the chords of a staff's voice in an opened
// score, across its systems (each system as long as its longest voice).
QByteArrayList scoreOnsets(const Score& score, int stave, int voice)
{
    QByteArrayList out;
    TTime start;
    for (int s = 0; s < score.NSystems(); ++s) {
        const ::System* system = score.System(s);
        const TTime end = musicxmltest::longestVoiceReach(*system);
        if (stave < system->NStaves() && voice < system->GetStave(stave)->NVoices()) {
            const VozOvudo* v = system->GetStave(stave)->GetVoice(voice);
            for (int i = 0; i < v->NNoteObjs(); ++i) {
                const NoteObj* o = v->GetNoteObj(i);
                if (o->Type() != NoteObj::TypeChord)
                    continue;
                const TTime t = start + o->time;
                out << quarters(t.Value(), qint64(t.Divisor()) * (TTime::WHOLE / 4));
            }
        }
        start += end;
    }
    return out;
}

class MusicXmlImportPathsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Zoreduv::instanceCount(), 0);
        ASSERT_TRUE(m_dir.isValid());
        m_lib.reset(new Zoreduv(QStringLiteral("de")));
    }

    void TearDown() override { m_lib.reset(); }

    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(musicxmltest::writeFile(path, content));
        return path;
    }

    // The converter's score XML of a document.
    musicxmltest::Conversion convert(const QByteArray& content)
    {
        QTemporaryDir out;
        return musicxmltest::convert(write(QStringLiteral("paths.musicxml"), content), out.path());
    }

    // The systems of a document opened through the library in the compact
    // text form, joined by " / "; the reading must not complain.
    std::string music(const QByteArray& content)
    {
        QBuffer log;
        log.open(QIODevice::ReadWrite);
        setXmlLogDevice(&log);
        ZoreduvDoc* doc = m_lib->openDoc(write(QStringLiteral("music.musicxml"), content));
        setXmlLogDevice(nullptr);
        EXPECT_NE(doc, nullptr) << m_lib->lastError().toStdString();
        EXPECT_TRUE(log.data().isEmpty()) << log.data().constData();
        if (!doc)
            return std::string();
        const QString text = scoretext::compactSystems(*ZoreduvDoc::score(doc)).join(QStringLiteral(" / "));
        m_lib->closeDoc(doc);
        return text.toStdString();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Zoreduv> m_lib;
};

TEST_F(MusicXmlImportPathsTest, PrintsBreakSystemsAndPagesSetMarginsAndDistancesAndTheTempoCarriesOn)
{
    const QByteArray whole = "<type>whole</type>";
    const QByteArray xml = parts({ {
        // Margins 105 and 0.
        "<print><system-layout><system-margins><left-margin>105</left-margin><right-margin>0</right-margin>"
        "</system-margins></system-layout></print>"
            + opening(2) + "<sound tempo=\"96\"/>" + note("C", 5, 4, 1, whole, 1) + backup(4) + note("C", 3, 4, 2, whole, 2),
        // A new system 120 tenths below the previous one, staff 2 at 100 (the
        // distance the staff layouts are made for).
        "<print new-system=\"yes\"><system-layout><system-distance>120</system-distance></system-layout>"
        "<staff-layout number=\"2\"><staff-distance>100</staff-distance></staff-layout></print>"
            + note("D", 5, 4, 1, whole, 1) + backup(4) + note("D", 3, 4, 2, whole, 2),
        // A new page, its system 170 tenths below the page's top margin.
        "<print new-page=\"yes\"><system-layout><top-system-distance>170</top-system-distance></system-layout></print>"
            + note("E", 5, 4, 1, whole, 1) + backup(4) + note("E", 3, 4, 2, whole, 2),
        note("F", 5, 4, 1, whole, 1) + backup(4) + note("F", 3, 4, 2, whole, 2),
    } });
    const musicxmltest::Conversion c = convert(xml);
    ASSERT_EQ(c.result, 0) << c.error.toStdString();
    const QList<XmlNode> systems = musicxmltest::elementsAt(c.score, "systems/system");
    ASSERT_EQ(systems.size(), 3);
    QByteArrayList seen;
    for (const XmlNode& system : systems) {
        QByteArray line = attr(system, "tempo") + " " + attr(system, "leftIndent") + " " + attr(system, "rightIndent")
                          + " " + attr(system, "pageBreak") + " " + attr(system, "instrNotation");
        for (const XmlNode& staff : musicxmltest::elementsAt(system, "staves/staff"))
            line += " | " + attr(staff, "defaultTime") + " " + attr(staff.firstChild("extraDistance"), "top");
        seen << line;
    }
    // The piano's layouts (from the staff distance): staff 1 4 above and 7
    // below, staff 2 7 above and 4 below. System distance 120 → 12 + 4 = 16
    // from middle line to middle line, the systems' distance (the only one
    // given): 8 between, 4 below staff 2 of the previous system and 4 above
    // staff 1; staff distance 100 → 10 + 2 = 12, not above 7 + 7; top system
    // distance 170 → 17 + 2 = 19 below the new page's margin over staff 1's 4.
    EXPECT_EQ(lines(seen), lines(QByteArrayList({ "96 10 - - long | 4/4 - | 4/4 -", "96 - - true short | 4/4 - | 4/4 -",
                                     "96 - - - short | 4/4 15 | 4/4 -" })));
    EXPECT_EQ(music(xml), std::string("treble 4/4 c1 | ; bass 4/4 c1 | / treble d1 | ; bass d1 | / "
                                         "treble e1 | f1 | ; bass e1 | f1 |"));
}

TEST_F(MusicXmlImportPathsTest, HiddenStavesAndPartsAreLeftOutAndTheRestKeepsItsBars)
{
    const QByteArray quarter = "<type>quarter</type>";
    const QByteArray whole = "<type>whole</type>";
    // P1: staff 2 hidden. P2: its only staff hidden, with a divisions
    // change that must not disturb P3.
    const QByteArray hiddenSecond = "<staff-details number=\"2\" print-object=\"no\"/>";
    const QByteArray xml = parts({
        { opening(2, hiddenSecond) + note("C", 5, 4, 1, whole, 1) + backup(4) + note("C", 3, 4, 2, whole, 2),
          note("D", 5, 4, 1, whole, 1) + backup(4) + note("D", 3, 4, 2, whole, 2) },
        { opening(1, "<staff-details print-object=\"no\"/>") + note("G", 4, 4, 1, whole),
          "<attributes><divisions>4</divisions></attributes>" + note("A", 4, 16, 1, whole) },
        { opening(1) + note("E", 5, 1, 1, quarter) + note("F", 5, 1, 1, quarter) + note("G", 5, 2, 1, "<type>half</type>"),
          note("A", 5, 4, 1, whole) },
    });
    const musicxmltest::Conversion c = convert(xml);
    ASSERT_EQ(c.result, 0) << c.error.toStdString();
    QByteArrayList layouts;
    for (const XmlNode& staff : musicxmltest::elementsAt(c.score, "systems/system/staves/staff"))
        layouts << attr(staff, "layout");
    EXPECT_EQ(lines(layouts), lines(QByteArrayList({ "P1", "P3" })));
    EXPECT_EQ(music(xml), std::string("treble 4/4 c1 | d1 | ; treble 4/4 e4 f4 g2 | a1 |"));
}

TEST_F(MusicXmlImportPathsTest, ANoteOnAStaffItsVoiceDoesNotHaveIsDrawnThereFromItsOwnVoice)
{
    const QByteArray quarter = "<type>quarter</type>";
    // Voices 1 and 2 on staff 1, voice 5 on staff 2; voice 2 reaches down
    // into staff 2 with its third note, where it has no voice of its own.
    const QByteArray xml = parts({ {
        opening(2) + note("E", 5, 1, 1, quarter, 1) + note("F", 5, 1, 1, quarter, 1) + note("G", 5, 2, 1, "<type>half</type>", 1)
        + backup(4) + note("C", 5, 1, 2, quarter, 1) + note("B", 4, 1, 2, quarter, 1) + note("G", 3, 1, 2, quarter, 2)
        + note("A", 4, 1, 2, quarter, 1) + backup(4) + note("C", 3, 4, 5, "<type>whole</type>", 2),
    } });
    const musicxmltest::Conversion c = convert(xml);
    ASSERT_EQ(c.result, 0) << c.error.toStdString();
    const QList<XmlNode> voices = musicxmltest::elementsAt(c.score, "systems/system/staves/staff/voices/voice/noteObjects");
    ASSERT_EQ(voices.size(), 3);
    const QList<XmlNode> chords = musicxmltest::elementsAt(voices[1], "chord");
    ASSERT_EQ(chords.size(), 4);
    QByteArrayList staves;
    for (const XmlNode& chord : chords)
        staves << attr(chord.firstChild("display"), "notationStaff") + " " + attr(chord.firstChild("heads").firstChild("head"), "pitch");
    EXPECT_EQ(lines(staves), lines(QByteArrayList({ "- C6", "- B5", "down G4", "- A5" })));
    EXPECT_EQ(musicxmltest::elementsAt(voices[2], "chord").size(), 1);
}

TEST_F(MusicXmlImportPathsTest, AVoiceWritingOnBothStavesAtOnceGetsAVoiceOnEachAndKeepsItsBars)
{
    const QByteArray quarter = "<type>quarter</type>";
    const QByteArray half = "<type>half</type>";
    // Voice 1 alone: in bar 1 four quarters on staff 1 and, after a backup,
    // a whole note on staff 2 at the same time; in bar 2 it merely moves
    // down to staff 2 for its last half, without overlapping itself.
    const QByteArray xml = parts({ {
        opening(2) + note("C", 5, 1, 1, quarter, 1) + note("D", 5, 1, 1, quarter, 1) + note("E", 5, 1, 1, quarter, 1)
            + note("F", 5, 1, 1, quarter, 1) + backup(4) + note("C", 3, 4, 1, "<type>whole</type>", 2),
        note("G", 5, 1, 1, quarter, 1) + note("A", 5, 1, 1, quarter, 1) + note("G", 3, 2, 1, half, 2),
    } });
    const musicxmltest::Conversion c = convert(xml);
    ASSERT_EQ(c.result, 0) << c.error.toStdString();
    const QList<XmlNode> staves = musicxmltest::elementsAt(c.score, "systems/system/staves/staff");
    ASSERT_EQ(staves.size(), 2);
    QByteArrayList seen;
    for (const XmlNode& staff : staves) {
        QByteArray line = attr(staff, "layout");
        for (const XmlNode& voice : musicxmltest::elementsAt(staff, "voices/voice")) {
            line += " |";
            for (const XmlNode& chord : musicxmltest::elementsAt(voice, "noteObjects/chord"))
                line += " " + attr(chord.firstChild("heads").firstChild("head"), "pitch")
                        + (attr(chord.firstChild("display"), "notationStaff") == "down" ? "v" : "");
        }
        seen << line;
    }
    // The whole note has a voice of its own on staff 2; the half of bar 2
    // stays in the voice of staff 1, drawn on staff 2.
    EXPECT_EQ(lines(seen), lines(QByteArrayList({ "P1 | C6 D6 E6 F6 G6 A6 G4v", "P1-2 | C4" })));
    // Two bars on each staff: the treble's quarters do not follow the whole
    // note into a bar of their own.
    EXPECT_EQ(music(xml), std::string("treble 4/4 c4 d4 e4 f4 | g4 a4 g,,2 | ; bass 4/4 c1 | x4 x4 x4 x4 |"));
}

// Tuplets of every kind the score has a count for, and a part whose bar is
// too long or whose note's type disagrees with its duration: every note
// starts where the file's durations put it, and the score has the file's bars.
TEST_F(MusicXmlImportPathsTest, NotesStartWhereTheFilesDurationsPutThem)
{
    struct Case
    {
        const char* fixture;
        int parts;
        int bars;
    };
    const Case cases[] = {
        // 3:2, 2:3, 4:6, 4:3, 5:3, 9:6, 11:6, 13:12 thirty-seconds and 13:6
        // sixteenths, a bar each.
        { "roundtrip/tuplets.musicxml", 1, 9 },
        // Four quarters in a bar of 3/4 in the viola; in the next bar a
        // violin note of a half written as a quarter, under a new metre.
        { "roundtrip/overfull_bar.musicxml", 2, 4 },
        // Eight quarters in every bar of 4/4 in both parts, the last bar
        // closed by a final bar line.
        { "roundtrip/overfull_every_part.musicxml", 2, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString path = musicxmltest::fixturePath(QString::fromLatin1(c.fixture));
        const QByteArray xml = musicxmltest::readFile(path);
        ZoreduvDoc* doc = m_lib->openDoc(path);
        ASSERT_NE(doc, nullptr) << m_lib->lastError().toStdString();
        const Score& score = *ZoreduvDoc::score(doc);
        int bars = 0;
        for (int s = 0; s < score.NSystems(); ++s)
            bars += score.System(s)->NBars();
        EXPECT_EQ(bars, c.bars);
        for (int p = 0; p < c.parts; ++p)
            EXPECT_EQ(lines(scoreOnsets(score, p, 0)), lines(fileOnsets(xml, p))) << "part " << p;
        m_lib->closeDoc(doc);
    }
}

// A staff of unpitched notes is a percussion staff, on a five-line bass
// clef as on one line; a staff of pitched notes is not.
TEST_F(MusicXmlImportPathsTest, AStaffOfUnpitchedNotesIsAPercussionStaff)
{
    const QString path = musicxmltest::fixturePath(QStringLiteral("roundtrip/percussion.musicxml"));
    QTemporaryDir out;
    const musicxmltest::Conversion c = musicxmltest::convert(path, out.path());
    ASSERT_EQ(c.result, 0) << c.error.toStdString();
    QByteArrayList layouts;
    for (const XmlNode& layout : musicxmltest::elementsAt(c.score, "layout/staves/staffLayout"))
        layouts << attr(layout, "description") + " " + attr(layout.firstChild("notation"), "defaultClef") + " "
                       + attr(layout.firstChild("notation"), "notelines") + " "
                       + attr(layout.firstChild("sound"), "percussion");
    EXPECT_EQ(lines(layouts), lines({ "P1 bass - true", "P2 P3 1 true" }));
    const QString pitchedPath = musicxmltest::fixturePath(QStringLiteral("roundtrip/overfull_bar.musicxml"));
    const musicxmltest::Conversion pitched = musicxmltest::convert(pitchedPath, out.path());
    ASSERT_EQ(pitched.result, 0);
    for (const XmlNode& layout : musicxmltest::elementsAt(pitched.score, "layout/staves/staffLayout"))
        EXPECT_EQ(attr(layout.firstChild("sound"), "percussion"), QByteArray("-"));
}

// Grace notes after the last note of a bar belong to that note: they are
// post-grace notes and stay in its bar, before the bar line.
TEST_F(MusicXmlImportPathsTest, GraceNotesAfterABarsLastNoteStayInItsBar)
{
    const QString path = musicxmltest::fixturePath(QStringLiteral("roundtrip/chord_tie_grace.musicxml"));
    QTemporaryDir out;
    const musicxmltest::Conversion c = musicxmltest::convert(path, out.path());
    ASSERT_EQ(c.result, 0) << c.error.toStdString();
    const XmlNode violin
        = musicxmltest::elementsAt(c.score, "systems/system/staves/staff/voices/voice/noteObjects").value(0);
    QByteArrayList graces;
    for (const XmlNode& chord : musicxmltest::elementsAt(violin, "chord")) {
        if (attr(chord.firstChild("duration"), "noDuration") == "true")
            graces << attr(chord.firstChild("heads").firstChild("head"), "pitch") + " "
                          + attr(chord.firstChild("display"), "postGrace");
    }
    EXPECT_EQ(lines(graces), lines({ "E6 true", "F6 true" }));
    ZoreduvDoc* doc = m_lib->openDoc(path);
    ASSERT_NE(doc, nullptr) << m_lib->lastError().toStdString();
    const QString music = scoretext::compactSystems(*ZoreduvDoc::score(doc)).join(QStringLiteral(" / "));
    m_lib->closeDoc(doc);
    // The second bar ends after the grace notes; the third holds the whole note alone.
    EXPECT_TRUE(music.contains(QRegularExpression(QStringLiteral("f16 \\| g1 "))) ) << music.toStdString();
}

// Voices that move between the staves of a piano, from the fixtures: each
// note stays in its own voice's staff voice, drawn on the other staff ("v"
// below, "^" above), and the bars keep their time.
TEST_F(MusicXmlImportPathsTest, AVoiceThatMovesToTheOtherStaffStaysInItsOwnStaffVoice)
{
    struct Case
    {
        const char* fixture;
        QByteArrayList voices;   // per staff: its layout, then per voice " |" and its chords' first heads
        std::string music;
    };
    const QByteArray m1 = " C3v G3v C4v E4v G4v C5 E5 G5 C6 E6 G6 C7 E7 C7 G6 E6";
    const QByteArray m3 = " C3v G3v C4v E4v G4v E4v C4v G3v";
    const std::string up = "c,,,16 g,,,16 c,,16 e,,16 g,,16 c,16 e,16 g,16 c16 e16 g16 c'16 e'16 c'16 g16 e16";
    const Case cases[] = {
        // Voice 5 in eighths from staff 2 up to staff 1 under voice 1's chord.
        { "roundtrip/crossing_eighths.musicxml",
          { "P1 | C6 C6 | C4v G4v C5 E5 G5 C6 C4v G4v C5 E5 G5 C6", "P1-2 | C3 C3" },
          "treble 3/4 <c e>2. | <c e>2. | & treble 3/4 c,,8 g,,8 c,8 e,8 g,8 c8 | c,,8 g,,8 c,8 e,8 g,8 c8 | ; "
          "bass 3/4 c,2. | c,2. |" },
        // Sixteenths from C2 to E6; in bar 3 the voice stays on staff 2.
        { "roundtrip/crossing_sixteenths.musicxml",
          { "P1 | G6 A6 G6 A6 G6 A6 G6 A6 |" + m1 + m1 + m3 + m1, "P1-2 | C3 C3 C3 C3" },
          "treble 4/4 g2 a2 | g2 a2 | & treble 4/4 " + up + " | " + up + " | ; bass 4/4 c,1 | c,1 | / treble g2 a2 | "
          "g2 a2 | & treble c,,,8 g,,,8 c,,8 e,,8 g,,8 e,,8 c,,8 g,,,8 | " + up + " | ; bass c,1 | c,1 |" },
        // Voice 1 moves down for its last two eighths; voice 5, mostly on
        // staff 2, moves up for one.
        { "roundtrip/crossing_moves.musicxml",
          { "P1 | C6 D6 E6 G4v E4v C6 D6 E6 G4v E4v", "P1-2 | C4 E4 G4 C5^ C4 C4 E4 G4 C5^ C4" },
          "treble key:6 3/4 c,4 d,8 e,8 g,,8 e,,,8 | c,4 d,8 e,8 g,,8 e,,,8 | ; "
          "bass key:6 3/4 c,8 e,8 g8 c8 c,4 | c,8 e,8 g8 c8 c,4 |" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QByteArray xml = musicxmltest::readFile(musicxmltest::fixturePath(QString::fromLatin1(c.fixture)));
        ASSERT_FALSE(xml.isEmpty());
        const musicxmltest::Conversion conversion = convert(xml);
        ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
        QByteArrayList seen;
        for (const XmlNode& staff : musicxmltest::elementsAt(conversion.score, "systems/system/staves/staff")) {
            QByteArray line = attr(staff, "layout");
            for (const XmlNode& voice : musicxmltest::elementsAt(staff, "voices/voice")) {
                line += " |";
                for (const XmlNode& chord : musicxmltest::elementsAt(voice, "noteObjects/chord")) {
                    const QByteArray drawn = attr(chord.firstChild("display"), "notationStaff");
                    line += " " + attr(chord.firstChild("heads").firstChild("head"), "pitch")
                            + (drawn == "down" ? "v" : drawn == "up" ? "^" : "");
                }
            }
            seen << line;
        }
        EXPECT_EQ(lines(seen), lines(c.voices));
        EXPECT_EQ(music(xml), c.music);
    }
}

TEST_F(MusicXmlImportPathsTest, AForwardThatABackupTakesBackOnlyCarriesItsDirections)
{
    const QByteArray quarter = "<type>quarter</type>";
    const QByteArray words = "<direction><direction-type><words>dolce</words></direction-type></direction>";
    const QByteArray xml = parts({ {
        opening(1) + "<forward><duration>2</duration></forward>" + words + backup(2) + note("C", 5, 1, 1, quarter)
            + note("D", 5, 1, 1, quarter) + note("E", 5, 2, 1, "<type>half</type>"),
        // A plain forward in the voice becomes hidden rests.
        note("F", 5, 1, 1, quarter) + "<forward><duration>2</duration><voice>1</voice></forward>" + note("G", 5, 1, 1, quarter),
    } });
    const musicxmltest::Conversion c = convert(xml);
    ASSERT_EQ(c.result, 0) << c.error.toStdString();
    const XmlNode first = musicxmltest::elementsAt(c.score, "systems/system/staves/staff/voices/voice/noteObjects/chord").value(0);
    EXPECT_EQ(QByteArray(first.firstChild("drawObjects").firstChild("drawObj").firstChild("text").firstChild("content").text()),
              QByteArray("dolce"));
    EXPECT_EQ(music(xml), std::string("treble 4/4 c4 d4 e2 | f4 x4 x4 g4 |"));
}

TEST_F(MusicXmlImportPathsTest, ATwoBarRepeatWritesHiddenBarsWithOneSignAndThenStops)
{
    const QByteArray whole = "<type>whole</type>";
    const QByteArray start = "<attributes><measure-style><measure-repeat type=\"start\" slashes=\"2\">2</measure-repeat>"
                             "</measure-style></attributes>";
    const QByteArray stop = "<attributes><measure-style><measure-repeat type=\"stop\"/></measure-style></attributes>";
    const QByteArray xml = parts({ {
        opening(1) + note("C", 5, 4, 1, whole),
        note("D", 5, 4, 1, whole),
        start + "<note><rest measure=\"yes\"/><duration>4</duration><voice>1</voice></note>",
        "<note><rest measure=\"yes\"/><duration>4</duration><voice>1</voice></note>",
        stop + note("E", 5, 4, 1, whole),
    } });
    const musicxmltest::Conversion c = convert(xml);
    ASSERT_EQ(c.result, 0) << c.error.toStdString();
    const XmlNode voice = musicxmltest::elementsAt(c.score, "systems/system/staves/staff/voices/voice/noteObjects").value(0);
    QByteArrayList signs;
    for (const XmlNode& rest : musicxmltest::elementsAt(voice, "rest")) {
        const XmlNode text = rest.firstChild("drawObjects").firstChild("drawObj").firstChild("text");
        signs << attr(rest.firstChild("display"), "invisible") + " " + QByteArray(text.firstChild("content").text())
                     + " " + attr(text, "x");
    }
    // The two-bar sign stands on the first repeated bar, between the two.
    EXPECT_EQ(lines(signs), lines(QByteArrayList({ "true X 4.0", "true  -" })));
    EXPECT_EQ(music(xml), std::string("treble 4/4 c1 | d1 | x1 | x1 | e1 |"));
}

TEST_F(MusicXmlImportPathsTest, AClefChangeReachedInsideANoteIsWrittenInvisibleAfterIt)
{
    const QByteArray quarter = "<type>quarter</type>";
    const QByteArray half = "<type>half</type>";
    const QByteArray bassClef = "<attributes><clef number=\"2\"><sign>G</sign><line>2</line></clef></attributes>";
    // Staff 2's clef changes at beat 2; its voice holds a half note across it.
    const QByteArray xml = parts({ {
        opening(2) + note("C", 5, 1, 1, quarter, 1) + note("D", 5, 1, 1, quarter, 1) + note("E", 5, 2, 1, half, 1)
            + backup(3) + bassClef + backup(1) + note("C", 3, 2, 2, half, 2) + note("G", 4, 2, 2, half, 2),
    } });
    const musicxmltest::Conversion c = convert(xml);
    ASSERT_EQ(c.result, 0) << c.error.toStdString();
    const QList<XmlNode> voices = musicxmltest::elementsAt(c.score, "systems/system/staves/staff/voices/voice/noteObjects");
    ASSERT_EQ(voices.size(), 2);
    EXPECT_EQ(musicxmltest::childNames(voices[1]), QStringLiteral("clefSign timeSign chord clefSign chord"));
    const XmlNode clef = voices[1].child("clefSign", 1);
    EXPECT_EQ(attr(clef, "clef") + " " + attr(clef, "invisible"), QByteArray("treble true"));
}

TEST_F(MusicXmlImportPathsTest, KeysPerStaffReachTheirOwnStaves)
{
    const QByteArray whole = "<type>whole</type>";
    // Staff 1 in D major, staff 2 in F major; in bar 2 both change to G major
    // through keys given per staff.
    const QByteArray keys = "<key number=\"1\"><fifths>2</fifths></key><key number=\"2\"><fifths>-1</fifths></key>";
    const QByteArray change = "<attributes><key number=\"1\"><fifths>1</fifths></key><key number=\"2\"><fifths>1</fifths>"
                              "</key></attributes>";
    const QByteArray xml = parts({ {
        opening(2, keys) + note("D", 5, 4, 1, whole, 1) + backup(4) + note("F", 3, 4, 2, whole, 2),
        change + note("G", 5, 4, 1, whole, 1) + backup(4) + note("G", 3, 4, 2, whole, 2),
    } });
    const musicxmltest::Conversion c = convert(xml);
    ASSERT_EQ(c.result, 0) << c.error.toStdString();
    // Every voice ends in G major.
    QByteArrayList last;
    for (const XmlNode& voice : musicxmltest::elementsAt(c.score, "systems/system/staves/staff/voices/voice/noteObjects"))
        last << attr(musicxmltest::elementsAt(voice, "keySign").value(2), "fifths");
    EXPECT_EQ(lines(last), lines(QByteArrayList({ "1", "1" })));
    // A key change at a bar's start stands for the barline there.
    EXPECT_EQ(music(xml), std::string("treble key:9 4/4 d1 key:8 g1 | ; bass key:6 4/4 f1 key:8 g1 |"));
}

TEST_F(MusicXmlImportPathsTest, TranspositionUnpitchedNotesAndTremolosAsTuplets)
{
    const QByteArray xml = parts({
        // A B-flat instrument: two semitones down, given only in the second
        // bar (the staff layout's transposition is for the whole part).
        { opening(1) + note("C", 5, 4, 1, "<type>whole</type>"),
          "<attributes><transpose><diatonic>-1</diatonic><chromatic>-2</chromatic></transpose></attributes>"
              + note("D", 5, 4, 1, "<type>whole</type>") },
        // Unpitched notes on a percussion staff: a display position with an x
        // head (on a half note the thick cross), and none (the middle line's B4).
        { "<attributes><divisions>2</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
          "<clef><sign>percussion</sign></clef></attributes>"
          "<note><unpitched><display-step>E</display-step><display-octave>5</display-octave></unpitched>"
          "<duration>4</duration><voice>1</voice><type>half</type><notehead>x</notehead></note>"
          "<note><unpitched/><duration>4</duration><voice>1</voice><type>half</type></note>" },
        // Tremolos written as tuplets: two halves in the time of one quarter
        // each (quarters with three strokes), a sixteenth lasting four (a
        // quarter with two strokes), then a plain quarter. A tuplet count of
        // one is not written.
        { opening(1)
          + "<note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration><voice>1</voice><type>half</type>"
            "<time-modification><actual-notes>2</actual-notes><normal-notes>1</normal-notes></time-modification></note>"
            "<note><pitch><step>E</step><octave>5</octave></pitch><duration>1</duration><voice>1</voice><type>half</type>"
            "<time-modification><actual-notes>2</actual-notes><normal-notes>1</normal-notes></time-modification></note>"
            "<note><pitch><step>G</step><octave>5</octave></pitch><duration>1</duration><voice>1</voice><type>16th</type>"
            "<time-modification><actual-notes>1</actual-notes><normal-notes>4</normal-notes></time-modification></note>"
          + note("C", 5, 1, 1, "<type>quarter</type>") },
    });
    const musicxmltest::Conversion c = convert(xml);
    ASSERT_EQ(c.result, 0) << c.error.toStdString();
    const QList<XmlNode> layouts = musicxmltest::elementsAt(c.score, "layout/staves/staffLayout");
    ASSERT_EQ(layouts.size(), 3);
    EXPECT_EQ(attr(layouts[0].firstChild("sound"), "transpose"), QByteArray("-2"));
    EXPECT_EQ(attr(layouts[1].firstChild("sound"), "transpose"), QByteArray("-"));
    EXPECT_EQ(attr(layouts[1].firstChild("notation"), "defaultClef"), QByteArray("P3"));

    const QList<XmlNode> voices = musicxmltest::elementsAt(c.score, "systems/system/staves/staff/voices/voice/noteObjects");
    ASSERT_EQ(voices.size(), 3);
    QByteArrayList drums;
    for (const XmlNode& chord : musicxmltest::elementsAt(voices[1], "chord"))
        drums << attr(chord.firstChild("heads").firstChild("head"), "pitch") + " "
                     + attr(chord.firstChild("heads").firstChild("head"), "shape");
    EXPECT_EQ(lines(drums), lines(QByteArrayList({ "E6 thickCross", "B5 -" })));

    QByteArrayList tremolos;
    for (const XmlNode& chord : musicxmltest::elementsAt(voices[2], "chord")) {
        const XmlNode duration = chord.firstChild("duration");
        tremolos << attr(duration, "base") + " " + attr(duration.firstChild("tuplet"), "count") + " "
                        + attr(chord.firstChild("stem"), "tremoloBars");
    }
    EXPECT_EQ(lines(tremolos), lines(QByteArrayList({ "1/4 - 3", "1/4 - 3", "1/4 - 2", "1/4 - -" })));
}

TEST_F(MusicXmlImportPathsTest, CreditsAlignByHalignElseByJustify)
{
    struct AlignCase
    {
        const char* attributes;
        const char* align;   // the page text's "align"; "-" is left
    };
    const AlignCase cases[] = {
        { "", "-" },
        { " justify=\"center\"", "center" },
        { " justify=\"right\"", "right" },
        { " justify=\"right\" halign=\"left\"", "-" },
        { " justify=\"left\" halign=\"center\"", "center" },
        { " halign=\"right\"", "right" },
    };
    for (const AlignCase& a : cases) {
        SCOPED_TRACE(a.attributes);
        const QByteArray credit = "<credit page=\"1\"><credit-words default-x=\"600\" default-y=\"1500\" font-size=\"14\""
                                  + QByteArray(a.attributes) + ">Titel</credit-words></credit>";
        const musicxmltest::Conversion c =
            convert(musicxmltest::onePart({ QString::fromUtf8(opening(1) + note("C", 5, 4, 1, "<type>whole</type>")) },
                                          QByteArray(), credit));
        ASSERT_EQ(c.result, 0) << c.error.toStdString();
        const QList<XmlNode> texts = musicxmltest::elementsAt(c.score, "pageObjects/drawObj/text");
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(attr(texts[0], "align"), QByteArray(a.align));
        EXPECT_EQ(QByteArray(texts[0].firstChild("content").text()), QByteArray("Titel"));
    }
}

TEST_F(MusicXmlImportPathsTest, EveryDynamicMarkArticulationAndBowBecomesItsSign)
{
    struct MarkCase
    {
        const char* notations;   // inside the note's "notations"
        const char* seen;        // the chord's articulation, then its objects' texts
    };
    const MarkCase cases[] = {
        { "<dynamics><ppp/></dynamics>", "- r" },         { "<dynamics><pp/></dynamics>", "- q" },
        { "<dynamics><p/></dynamics>", "- p" },           { "<dynamics><mp/></dynamics>", "- i" },
        { "<dynamics><mf/></dynamics>", "- j" },          { "<dynamics><f/></dynamics>", "- f" },
        { "<dynamics><ff/></dynamics>", "- g" },          { "<dynamics><fff/></dynamics>", "- h" },
        { "<dynamics><sf/></dynamics>", "- s" },          { "<dynamics><sfz/></dynamics>", "- z" },
        { "<dynamics><fz/></dynamics>", "- {" },          { "<dynamics><fp/></dynamics>", "- |" },
        // A dynamic without a mark of its own is composed of the music
        // font's letters (r U+00D5, f, z U+00D7).
        { "<dynamics><rfz/></dynamics>", "- \xC3\x95" "f\xC3\x97" }, { "<dynamics/>", "- " },
        { "<articulations><staccato/></articulations>", "staccato " },
        { "<articulations><tenuto/><staccato/></articulations>", "staccato tenuto " },
        { "<articulations><staccatissimo/></articulations>", "staccatissimo " },
        { "<articulations><accent/></articulations>", "normalAccent " },
        { "<articulations><strong-accent/></articulations>", "strongAccent " },
        { "<articulations><spiccato/></articulations>", "- " },
        { "<fermata type=\"inverted\"/>", "- k" },        { "<fermata/>", "- u" },
        // Objects of one note are written newest first.
        { "<technical><down-bow/><up-bow/><fingering>1</fingering></technical>", "- Z,Y" },
        { "<ornaments><trill-mark/></ornaments>", "- t" },
    };
    for (const MarkCase& m : cases) {
        SCOPED_TRACE(m.notations);
        const QByteArray mark = "<type>whole</type><notations>" + QByteArray(m.notations) + "</notations>";
        const musicxmltest::Conversion c =
            convert(musicxmltest::onePart({ QString::fromUtf8(opening(1) + note("C", 5, 4, 1, mark)) }));
        ASSERT_EQ(c.result, 0) << c.error.toStdString();
        const XmlNode chord =
            musicxmltest::elementsAt(c.score, "systems/system/staves/staff/voices/voice/noteObjects/chord").value(0);
        QByteArrayList texts;
        for (const XmlNode& t : musicxmltest::elementsAt(chord, "drawObjects/drawObj/text"))
            texts << QByteArray(t.firstChild("content").text());
        EXPECT_EQ((attr(chord.firstChild("articulation"), "type") + " " + texts.join(',')).toStdString(), std::string(m.seen));
    }
}

TEST_F(MusicXmlImportPathsTest, TimeSymbolsAndClefSignsTakeTheScoresNames)
{
    struct SignCase
    {
        const char* attributes;   // time and clef of the first bar
        const char* time;         // the voice's time signature and the staff's default meter
        const char* clef;
    };
    const SignCase cases[] = {
        // The numbers win over a symbol that does not say them.
        { "<time symbol=\"cut\"><beats>3</beats><beat-type>2</beat-type></time><clef><sign>G</sign><line>2</line>"
          "<clef-octave-change>-1</clef-octave-change></clef>", "3/2", "G2-" },
        { "<time symbol=\"cut\"><beats>2</beats><beat-type>2</beat-type></time><clef><sign>G</sign><line>2</line>"
          "</clef>", "allaBreve", "treble" },
        { "<time symbol=\"common\"><beats>4</beats><beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line>"
          "<clef-octave-change>1</clef-octave-change></clef>", "C", "G2+" },
        { "<time><beats>3+2</beats><beat-type>8</beat-type></time><clef><sign>F</sign><line>4</line>"
          "<clef-octave-change>-1</clef-octave-change></clef>", "5/8", "F4-" },
        { "<time><senza-misura/></time><clef><sign>C</sign><line>3</line></clef>", "infinite", "alto" },
        { "<time><beats>6</beats><beat-type>8</beat-type></time><clef><sign>C</sign><line>4</line></clef>", "6/8", "tenor" },
        { "<time><beats>2</beats><beat-type>4</beat-type></time><clef><sign>C</sign><line>1</line></clef>", "2/4", "treble" },
        { "<time><beats>2</beats><beat-type>2</beat-type></time><clef><sign>percussion</sign></clef>", "2/2", "P3" },
    };
    for (const SignCase& k : cases) {
        SCOPED_TRACE(k.attributes);
        const musicxmltest::Conversion c = convert(musicxmltest::onePart({ QString::fromUtf8(
            "<attributes><divisions>1</divisions>" + QByteArray(k.attributes) + "</attributes>"
            + note("C", 5, 1, 1, "<type>quarter</type>")) }));
        ASSERT_EQ(c.result, 0) << c.error.toStdString();
        const XmlNode staff = musicxmltest::elementsAt(c.score, "systems/system/staves/staff").value(0);
        const XmlNode voice = musicxmltest::elementsAt(staff, "voices/voice/noteObjects").value(0);
        const QByteArray seen = attr(voice.firstChild("timeSign"), "time") + " " + attr(staff, "defaultTime") + " "
                                + attr(voice.firstChild("clefSign"), "clef") + " "
                                + attr(musicxmltest::elementsAt(c.score, "layout/staves/staffLayout/notation").value(0),
                                       "defaultClef");
        EXPECT_EQ(seen.toStdString(),
                  QByteArray(k.time + QByteArray(" ") + k.time + " " + k.clef + " " + k.clef).toStdString());
    }

    // A tablature staff cannot be converted.
    const musicxmltest::Conversion tab = convert(musicxmltest::onePart({ QString::fromUtf8(
        "<attributes><divisions>1</divisions><clef><sign>TAB</sign><line>5</line></clef></attributes>"
        + note("C", 5, 1, 1, "<type>quarter</type>")) }));
    EXPECT_EQ(tab.result, 1);
    EXPECT_TRUE(tab.error.endsWith(QStringLiteral("No support for tablature"))) << tab.error.toStdString();
}

TEST_F(MusicXmlImportPathsTest, ALongSystemIsSplitUntilEverySystemFitsItsWidth)
{
    // 40 bars of eighth notes with a syllable each, all in one system of the
    // converted file. (Bars so wide that two of them overfill a system and
    // one fills less than half of it are not split further by the score's
    // rule and stay unjustified.)
    QStringList bars;
    const char* const steps[] = { "C", "D", "E", "F", "G", "A", "B" };
    const char* const words[] = { "la", "so", "i", "mir" };
    for (int b = 0; b < 40; ++b) {
        QByteArray bar = b == 0 ? opening(1) : QByteArray();
        for (int n = 0; n < 8; ++n)
            bar += note(steps[(b + n) % 7], 5, 1, 1,
                        "<type>eighth</type><lyric number=\"1\"><syllabic>single</syllabic><text>"
                            + QByteArray(words[(b + n) % 4]) + "</text></lyric>");
        bars << QString::fromUtf8(bar);
    }
    QByteArray xml = musicxmltest::onePart(bars);
    xml.replace("<divisions>1</divisions>", "<divisions>2</divisions>");
    ZoreduvDoc* doc = m_lib->openDoc(write(QStringLiteral("long.musicxml"), xml));
    ASSERT_NE(doc, nullptr) << m_lib->lastError().toStdString();
    const Score* score = ZoreduvDoc::score(doc);
    EXPECT_GT(score->NSystems(), 2);
    EXPECT_EQ(score->NumBars(), 40);
    for (int s = 0; s < score->NSystems(); ++s) {
        SCOPED_TRACE(s);
        const ::System* system = score->System(s);
        EXPECT_TRUE(system->flags & ::System::JustifiedFlag);
        ASSERT_FALSE(system->_systemPositions.isEmpty());
        EXPECT_LE(system->_systemPositions.last().x, system->justifyWidth);
    }
    m_lib->closeDoc(doc);
}

} // namespace musicxmlpathstest
