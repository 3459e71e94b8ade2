// MusicXML files opened through the library as a user opens them: the music
// that arrives, written in the score tests' compact text form, and the
// converter's score XML where the layout is what matters.
#include "MusicXmlTestSupport.h"

#include "../model/ScoreText.h"

#include "api/Zoreduv.h"
#include "fileformat/XmlValues.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace musicxmlscoretest {

class MusicXmlImportScoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Zoreduv::instanceCount(), 0);
        ASSERT_TRUE(m_dir.isValid());
        m_lib.reset(new Zoreduv(QStringLiteral("de")));
    }

    void TearDown() override { m_lib.reset(); }

    // Opens a fixture (or a file of the temporary folder) through the library.
    Score* open(const QString& path)
    {
        ZoreduvDoc* doc = m_lib->openDoc(path);
        EXPECT_NE(doc, nullptr) << m_lib->lastError().toStdString();
        return doc ? ZoreduvDoc::score(doc) : nullptr;
    }

    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(musicxmltest::writeFile(path, content));
        return path;
    }

    musicxmltest::Conversion convert(const QString& path)
    {
        QTemporaryDir out;
        return musicxmltest::convert(path, out.path());
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Zoreduv> m_lib;
};

struct ArrivalCase
{
    const char* fixture;
    const char* music;   // the systems in the compact text form
};

TEST_F(MusicXmlImportScoreTest, EachFixtureArrivesAsWrittenAndReadsWithoutComplaint)
{
    const ArrivalCase cases[] = {
        // Key, metre, beams, an accidental, a rest and the final barline.
        { "melody.musicxml", "treble key:8 3/4 g,4 a,8 b,8 cis,4 | d,2 r4 |." },
        // Voices 1 and 2 share staff 1, voice 5 has staff 2 with its clef change.
        { "piano.musicxml", "treble key:4 4/4 g2 f2 | e4 d,4 c,2 | & treble key:4 4/4 c,1 | a,1 | ; "
                            "bass key:4 4/4 c,4 d,4 e2 | f2 treble g,4 a,4 |" },
        // A grace note, a triplet, a tie, a duplet (2 in the time of 3), a cue
        // note, a chord with a flat, a cross head, and octave 9 an octave lower.
        { "notes.musicxml", "treble 4/4 d8 c4 e8t f8t g8t a4~ a4 | c8 d8 e8 r2 | <c ees>2 g4 b'''4 |" },
        { "lyrics.musicxml", "treble 4/4 c4 d4 r4 e4 | f2 g2 |" },
        // Repeat barlines and final barlines from bar styles.
        { "directions.musicxml", "treble 4/4 c4 d4 e4 f4 |: g1 |. a1 :| b1 |." },
        // A four-bar rest in both voices, then a one-bar repeat as a hidden bar rest.
        { "rests.musicxml", "bass 4/4 c2 e2 | r1*4 | d1 | x1 | c1 | & bass 4/4 g,1 | r1*4 | b,1 | x1 | c,1 |" },
        // 5 divisions at 4 a quarter filled by a quarter and a 16th; 1 division
        // at 3 a quarter by a triplet eighth: the bars stay in step.
        { "fills.musicxml", "treble 4/4 c1 | d1 | e1 | ; bass 4/4 c2 g,8. x4 x16 | d2 a,4 b,8t c8t x8t | c1 |" },
    };
    for (const ArrivalCase& c : cases) {
        SCOPED_TRACE(c.fixture);
        QBuffer log;
        log.open(QIODevice::ReadWrite);
        setXmlLogDevice(&log);
        Score* score = open(musicxmltest::fixturePath(QString::fromLatin1(c.fixture)));
        setXmlLogDevice(nullptr);
        ASSERT_NE(score, nullptr);
        EXPECT_EQ(scoretext::compactSystems(*score).join(QStringLiteral(" / ")), QString::fromUtf8(c.music));
        EXPECT_EQ(score->fileType, Zoreduv::FileMusicXml);
        EXPECT_TRUE(log.data().isEmpty()) << log.data().constData();
    }
}

// The drawing objects of a voice's note objects in order: for each object
// with any, its index and the kinds of its objects.
QStringList drawObjectsOf(const XmlNode& noteObjects)
{
    QStringList out;
    int index = 0;
    for (XmlNode o = noteObjects.firstChild(); !o.isEmpty(); o = o.nextSibling(), ++index) {
        QStringList kinds;
        for (XmlNode d = o.firstChild("drawObjects").firstChild("drawObj"); !d.isEmpty(); d = d.nextSibling("drawObj")) {
            const XmlNode kind = d.firstChild();
            QString text = QString::fromUtf8(kind.name());
            if (text == QLatin1String("text"))
                text += QLatin1Char(':') + QString::fromUtf8(kind.firstChild("content").text());
            const XmlNode basic = d.firstChild("basic");
            if (!basic.isEmpty())
                text += QLatin1Char('+') + QString::fromUtf8(basic.getAttribute("noteRange"));
            kinds << text;
        }
        if (!kinds.isEmpty())
            out << QStringLiteral("%1 %2").arg(index).arg(kinds.join(QLatin1Char(',')));
    }
    return out;
}

QByteArray attrText(const XmlNode& node, const char* name)
{
    const char* v = node.getAttribute(name);
    return v ? QByteArray(v) : QByteArray("(none)");
}

TEST_F(MusicXmlImportScoreTest, DirectionsAndNotationsBecomeDrawingObjects)
{
    const musicxmltest::Conversion c = convert(musicxmltest::fixturePath(QStringLiteral("directions.musicxml")));
    ASSERT_EQ(c.result, 0) << c.error.toStdString();
    const QList<XmlNode> voices = musicxmltest::elementsAt(c.score, "systems/system/staves/staff/voices/voice/noteObjects");
    ASSERT_EQ(voices.size(), 1);
    // Objects of one note, newest first; "+n" is the number of further notes spanned.
    const QString whole = QString::fromUtf8("\xC3\xA2\"=\"30");
    EXPECT_EQ(drawObjectsOf(voices[0]),
              QStringList({ QStringLiteral("2 slur+2,wedge+2,text:f,text:") + whole,
                            QStringLiteral("3 text:Z,text:t,text:u,text:dolce"), QStringLiteral("5 text:p,text:A"),
                            QStringLiteral("7 text:a,text:y,volta+1"), QStringLiteral("11 text:n") }));
    EXPECT_EQ(musicxmltest::childNames(voices[0]),
              QStringLiteral("clefSign timeSign chord chord chord chord barline chord barline chord barline chord barline"));
    QByteArrayList types;
    for (const XmlNode& b : musicxmltest::elementsAt(voices[0], "barline"))
        types << attrText(b, "type");
    EXPECT_EQ(types.join(' '), QByteArray("repBegin end repEnd end"));

    const QList<XmlNode> chords = musicxmltest::elementsAt(voices[0], "chord");
    ASSERT_EQ(chords.size(), 7);
    // Staccato followed by tenuto in one element.
    EXPECT_EQ(attrText(chords[0].firstChild("articulation"), "type"), QByteArray("staccato tenuto"));
    // The slur above, the wedge below the staff.
    const XmlNode first = chords[0].firstChild("drawObjects");
    const XmlNode slur = first.child("drawObj", 0).firstChild("slur");
    EXPECT_EQ(attrText(slur, "y1") + " " + attrText(slur, "y2"), QByteArray("-2.5 -4"));
    const XmlNode wedge = first.child("drawObj", 1).firstChild("wedge");
    EXPECT_EQ(attrText(wedge, "y1") + " " + attrText(wedge, "decrescendo"), QByteArray("4.5 (none)"));
    // "f" below without a position, "p" at default-y -80.
    EXPECT_EQ(attrText(first.child("drawObj", 2).firstChild("text"), "y"), QByteArray("4.5"));
    EXPECT_EQ(attrText(chords[3].firstChild("drawObjects").child("drawObj", 0).firstChild("text"), "y"), QByteArray("6.0"));
    // The rehearsal mark: 3/2 of the words' size, bold; the words above at -3.5.
    const XmlNode rehearsal = chords[3].firstChild("drawObjects").child("drawObj", 1).firstChild("text");
    EXPECT_EQ(attrText(rehearsal.firstChild("font"), "height") + " " + attrText(rehearsal.firstChild("font"), "weight"),
              QByteArray("15 700"));
    EXPECT_EQ(attrText(chords[1].firstChild("drawObjects").child("drawObj", 3).firstChild("text"), "y"), QByteArray("-3.5"));
    // The ending "1, 2" without text.
    const XmlNode volta = chords[4].firstChild("drawObjects").child("drawObj", 2).firstChild("volta");
    EXPECT_EQ(attrText(volta, "firstNumber") + " " + attrText(volta, "lastNumber") + " " + attrText(volta, "allNumbers"),
              QByteArray("1 2 true"));
    // The tempo of the first system; its first chord repeats none.
    EXPECT_EQ(attrText(c.score.firstChild("systems").firstChild("system"), "tempo"), QByteArray("120"));
    EXPECT_EQ(attrText(chords[0], "tempo"), QByteArray("(none)"));
}

TEST_F(MusicXmlImportScoreTest, NotesLyricsAndRestsInTheScoreXml)
{
    const musicxmltest::Conversion notes = convert(musicxmltest::fixturePath(QStringLiteral("notes.musicxml")));
    ASSERT_EQ(notes.result, 0) << notes.error.toStdString();
    const QList<XmlNode> chords =
        musicxmltest::elementsAt(notes.score, "systems/system/staves/staff/voices/voice/noteObjects/chord");
    ASSERT_EQ(chords.size(), 13);
    // The slashed grace note: no duration, small, a stroke, its own beam group.
    const XmlNode grace = chords[0];
    EXPECT_EQ(attrText(grace.firstChild("duration"), "noDuration"), QByteArray("true"));
    EXPECT_EQ(attrText(grace.firstChild("display"), "small"), QByteArray("true"));
    EXPECT_EQ(attrText(grace.firstChild("stem"), "tremoloBars"), QByteArray("1"));
    EXPECT_EQ(attrText(grace.firstChild("beam"), "group"), QByteArray("split"));
    // Triplet eighths with a bracket over the three notes.
    const XmlNode triplet = chords[2].firstChild("duration");
    EXPECT_EQ(attrText(triplet, "base") + " " + attrText(triplet.firstChild("tuplet"), "count") + " "
                  + attrText(triplet.firstChild("tuplet"), "tripartite"),
              QByteArray("1/8 3 (none)"));
    const XmlNode bracket = chords[2].firstChild("drawObjects").firstChild("drawObj");
    EXPECT_EQ(attrText(bracket.firstChild("bracket"), "number") + " " + attrText(bracket.firstChild("basic"), "noteRange"),
              QByteArray("3 2"));
    // The tie over two quarters.
    EXPECT_EQ(attrText(chords[5].firstChild("heads").firstChild("head").firstChild("tie"), "begin"), QByteArray("true"));
    EXPECT_EQ(attrText(chords[6].firstChild("heads").firstChild("head").firstChild("tie"), "end"), QByteArray("true"));
    // Two in the time of three.
    const XmlNode duplet = chords[7].firstChild("duration").firstChild("tuplet");
    EXPECT_EQ(attrText(duplet, "count") + " " + attrText(duplet, "tripartite") + " " + attrText(duplet, "prolong"),
              QByteArray("2 true true"));
    // The cue note is small.
    EXPECT_EQ(attrText(chords[9].firstChild("display"), "small"), QByteArray("true"));
    // The chord of C and E flat; an x head on a quarter; octave 9 written as 8.
    const XmlNode heads = chords[10].firstChild("heads");
    EXPECT_EQ(attrText(heads.child("head", 0), "pitch") + " " + attrText(heads.child("head", 1), "pitch") + " "
                  + attrText(heads.child("head", 1).firstChild("alter"), "step"),
              QByteArray("C6 E6 -1"));
    EXPECT_EQ(attrText(chords[11].firstChild("heads").firstChild("head"), "shape"), QByteArray("crossCircle"));
    EXPECT_EQ(attrText(chords[12].firstChild("heads").firstChild("head"), "pitch"), QByteArray("B9"));
    EXPECT_EQ(notes.warnings, QStringList{ QStringLiteral("Measure 3: a note in octave 9 is written an octave lower") });

    const musicxmltest::Conversion lyrics = convert(musicxmltest::fixturePath(QStringLiteral("lyrics.musicxml")));
    ASSERT_EQ(lyrics.result, 0) << lyrics.error.toStdString();
    QStringList verses;
    for (const XmlNode& v : musicxmltest::elementsAt(
             lyrics.score, "systems/system/staves/staff/voices/voice/noteObjects/chord/lyric/verse")) {
        verses << QStringLiteral("%1:%2%3%4")
                      .arg(QString::fromUtf8(v.getAttribute("i")), QString::fromUtf8(v.text() ? v.text() : ""),
                           v.hasAttribute("hyphen") ? QStringLiteral(" -") : QString(),
                           v.hasAttribute("extender") ? QStringLiteral(" __") : QString());
    }
    // The elision joins "so" and "a"; the extenders before the rest and at the
    // end of the system are taken back.
    EXPECT_EQ(verses, QStringList({ "0:Hal -", "1:so_a", "0:lo", "0:Welt" }));
    const XmlNode settings =
        musicxmltest::elementsAt(lyrics.score, "systems/system/staves/staff/voices/voice/lyricsSettings").value(0);
    EXPECT_EQ(attrText(settings, "firstLine") + " " + attrText(settings, "lineDist"), QByteArray("6.0 3.0"));

    const musicxmltest::Conversion rests = convert(musicxmltest::fixturePath(QStringLiteral("rests.musicxml")));
    ASSERT_EQ(rests.result, 0) << rests.error.toStdString();
    const QList<XmlNode> voices = musicxmltest::elementsAt(rests.score, "systems/system/staves/staff/voices/voice/noteObjects");
    ASSERT_EQ(voices.size(), 2);
    for (const XmlNode& voice : voices) {
        const QList<XmlNode> restNodes = musicxmltest::elementsAt(voice, "rest");
        ASSERT_EQ(restNodes.size(), 2);
        // Four bars in one rest with its count shown, then the repeated bar.
        EXPECT_EQ(attrText(restNodes[0].firstChild("duration"), "base") + " " + attrText(restNodes[0].firstChild("display"), "number"),
                  QByteArray("4 up"));
        EXPECT_EQ(attrText(restNodes[1].firstChild("display"), "invisible"), QByteArray("true"));
        EXPECT_EQ(QByteArray(restNodes[1].firstChild("drawObjects").firstChild("drawObj").firstChild("text").firstChild("content").text()),
                  QByteArray("W"));
    }
}

TEST_F(MusicXmlImportScoreTest, AClefChangeBehindThePartTimeWaitsForItsTime)
{
    const musicxmltest::Conversion c = convert(musicxmltest::fixturePath(QStringLiteral("piano.musicxml")));
    ASSERT_EQ(c.result, 0) << c.error.toStdString();
    const QList<XmlNode> voices = musicxmltest::elementsAt(c.score, "systems/system/staves/staff/voices/voice/noteObjects");
    ASSERT_EQ(voices.size(), 3);
    // Staff 2's clef came while its voice stood at the bar's start: it follows
    // the half note that reaches its time, and no pending clef is left.
    EXPECT_EQ(musicxmltest::childNames(voices[2]),
              QStringLiteral("clefSign keySign keySign timeSign chord chord chord chord clefSign chord chord"));
    EXPECT_EQ(attrText(voices[2].child("clefSign", 1), "clef") + " " + attrText(voices[2].child("clefSign", 1), "invisible"),
              QByteArray("treble (none)"));
}

TEST_F(MusicXmlImportScoreTest, ImportsLeaveNothingInTheTemporaryFolder)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const QString hostile = write(QStringLiteral("laughs.musicxml"),
                                  "<?xml version=\"1.0\"?><!DOCTYPE score-partwise [<!ENTITY a \"aaaa\">]>"
                                  "<score-partwise><part-list/></score-partwise>");
    EXPECT_EQ(m_lib->openDoc(hostile), nullptr);
    const QString error = m_lib->lastError();
    Score* good = open(musicxmltest::fixturePath(QStringLiteral("melody.musicxml")));
    const QStringList left = QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    qputenv("TMPDIR", previous);
    if (previous.isEmpty())
        qunsetenv("TMPDIR");
    EXPECT_TRUE(error.startsWith(QStringLiteral("Fehler beim Importieren von ") + hostile + QStringLiteral(":\nCould not read file ")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("entity declarations are refused"))) << error.toStdString();
    EXPECT_NE(good, nullptr);
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
}

} // namespace musicxmlscoretest
