// What a MusicXML file holds and the score has no place for is counted by
// kind while the file is converted: credits on pages after the first,
// rehearsal marks (kept as texts), a multi-bar rest style over measures
// that hold notes, directions the score has no mark for and a direction of
// a part of several staves that names none. What the score keeps counts
// nothing.
#include "MusicXmlTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace musicxmltest;

namespace {

using MusicXmlLossList = QVector<QPair<QString, int>>;

const char* const kLossNote = "<note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration>"
                              "<voice>1</voice><type>whole</type></note>";
const char* const kLossQuarter = "<note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration>"
                                 "<voice>1</voice><type>quarter</type></note>";
const char* const kLossHalf = "<note><pitch><step>C</step><octave>5</octave></pitch><duration>2</duration>"
                              "<voice>1</voice><type>half</type></note>";
const char* const kLossRest = "<note><rest measure=\"yes\"/><duration>4</duration><voice>1</voice></note>";
const char* const kLossAttributes = "<attributes><divisions>1</divisions><time><beats>4</beats>"
                                    "<beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef>"
                                    "</attributes>";

QString lossMeasure(const QString& before, const char* music)
{
    return before + QString::fromLatin1(music);
}

QByteArray lossRehearsal(const char* text)
{
    return QByteArray("<direction placement=\"above\"><direction-type><rehearsal>") + text
           + "</rehearsal></direction-type></direction>";
}

QByteArray lossCredit(int page, const char* text)
{
    return "<credit page=\"" + QByteArray::number(page) + "\"><credit-words default-x=\"600\" default-y=\"1500\">"
           + text + "</credit-words></credit>";
}

QByteArray lossMultiRest(int bars)
{
    return "<attributes><measure-style><multiple-rest>" + QByteArray::number(bars)
           + "</multiple-rest></measure-style></attributes>";
}

} // namespace

TEST(MusicXmlImportLosses, CountedByKind)
{
    const QString first = QString::fromLatin1(kLossAttributes);
    const struct {
        const char* name;
        QStringList measures;
        QByteArray header;
        MusicXmlLossList losses;
    } cases[] = {
        { "plain", { lossMeasure(first, kLossNote), lossMeasure({}, kLossNote) }, {}, {} },
        { "a credit on the first page and words",
          { lossMeasure(first + QStringLiteral("<direction><direction-type><words>dolce</words></direction-type>"
                                                "</direction>"),
                        kLossNote) },
          lossCredit(1, "Titel"),
          {} },
        { "a multi-bar rest over rests",
          { lossMeasure(first + QString::fromLatin1(lossMultiRest(2)), kLossRest), lossMeasure({}, kLossRest),
            lossMeasure({}, kLossNote) },
          {},
          {} },
        { "two rehearsal marks",
          { lossMeasure(first + QString::fromLatin1(lossRehearsal("A")), kLossNote),
            lossMeasure(QString::fromLatin1(lossRehearsal("B")), kLossNote) },
          {},
          { { QStringLiteral("rehearsal"), 2 } } },
        { "credits on the second and third page",
          { lossMeasure(first, kLossNote) },
          lossCredit(1, "Titel") + lossCredit(2, "Seite zwei") + lossCredit(3, "Seite drei"),
          { { QStringLiteral("creditLaterPage"), 2 } } },
        { "a multi-bar rest over notes",
          { lossMeasure(first + QString::fromLatin1(lossMultiRest(2)), kLossNote), lossMeasure({}, kLossNote) },
          {},
          { { QStringLiteral("multiRestOverNotes"), 1 } } },
        // Each child of a direction type is a mark: the second text of a
        // run is kept; a line of pedal or octave, dashes, harp pedals and a
        // metronome mark without its beat unit have no mark in the score and
        // are counted by their element once each (their stops not again).
        { "directions without a mark in the score",
          { lossMeasure(first
                            + QStringLiteral(
                                "<direction><direction-type><words>Allegro</words><words>con brio</words>"
                                "</direction-type></direction>"
                                "<direction><direction-type><pedal type=\"start\" line=\"yes\"/></direction-type>"
                                "</direction>"
                                "<direction><direction-type><octave-shift type=\"down\" size=\"8\"/>"
                                "</direction-type></direction>"
                                "<direction><direction-type><dashes type=\"start\"/></direction-type>"
                                "<direction-type><harp-pedals><pedal-tuning><pedal-step>D</pedal-step>"
                                "<pedal-alter>0</pedal-alter></pedal-tuning></harp-pedals></direction-type>"
                                "</direction>"
                                "<direction><direction-type><metronome><per-minute>60</per-minute></metronome>"
                                "</direction-type></direction>"),
                        kLossNote),
            lossMeasure(QStringLiteral("<direction><direction-type><pedal type=\"stop\" line=\"yes\"/>"
                                       "</direction-type></direction>"
                                       "<direction><direction-type><octave-shift type=\"stop\" size=\"8\"/>"
                                       "</direction-type></direction>"
                                       "<direction><direction-type><dashes type=\"stop\"/></direction-type>"
                                       "</direction>"),
                        kLossNote) },
          {},
          { { QStringLiteral("direction:pedal"), 1 }, { QStringLiteral("direction:octave-shift"), 1 },
            { QStringLiteral("direction:dashes"), 1 }, { QStringLiteral("direction:harp-pedals"), 1 },
            { QStringLiteral("direction:metronome"), 1 } } },
        // Without divisions a duration is read in quarters, which the file
        // does not say: each such note is counted.
        { "no divisions",
          { QStringLiteral("<attributes><time><beats>4</beats><beat-type>4</beat-type></time><clef><sign>G</sign>"
                           "<line>2</line></clef></attributes>")
                + QString::fromLatin1(kLossNote),
            lossMeasure({}, kLossNote) },
          {},
          { { QStringLiteral("durationWithoutDivisions"), 2 } } },
        // An invisible note that says no value and whose duration no value
        // says (a quarter and a sixteenth) is left out; its time is kept for
        // the notes after it. One that lasts a half is written as a half,
        // not counted.
        { "an invisible note without a value",
          { QStringLiteral("<attributes><divisions>4</divisions><time><beats>4</beats><beat-type>4</beat-type>"
                           "</time><clef><sign>G</sign><line>2</line></clef></attributes>"
                           "<note print-object=\"no\"><pitch><step>D</step><octave>5</octave></pitch>"
                           "<duration>5</duration><voice>1</voice></note>"
                           "<note><pitch><step>E</step><octave>5</octave></pitch><duration>3</duration>"
                           "<voice>1</voice><type>eighth</type><dot/></note>"
                           "<note><pitch><step>F</step><octave>5</octave></pitch><duration>8</duration>"
                           "<voice>1</voice><type>half</type></note>"),
            QStringLiteral("<note print-object=\"no\"><pitch><step>D</step><octave>5</octave></pitch>"
                           "<duration>8</duration><voice>1</voice></note>"
                           "<note><pitch><step>E</step><octave>5</octave></pitch><duration>8</duration>"
                           "<voice>1</voice><type>half</type></note>") },
          {},
          { { QStringLiteral("invisibleNoteWithoutType"), 1 } } },
        // Without a metre a bar line inside a measure splits it in the
        // score; a dotted one at the end of a measure does not count.
        { "a bar line inside a measure without a metre",
          { QStringLiteral("<attributes><divisions>1</divisions></attributes>") + QString::fromLatin1(kLossQuarter)
                + QStringLiteral("<barline location=\"middle\"><bar-style>dotted</bar-style></barline>")
                + QString::fromLatin1(kLossQuarter)
                + QStringLiteral("<barline location=\"right\"><bar-style>dotted</bar-style></barline>"),
            QString::fromLatin1(kLossQuarter) + QString::fromLatin1(kLossQuarter) },
          {},
          { { QStringLiteral("midBarlineWithoutMetre"), 1 } } },
        // A bar line inside a measure of a metre keeps the measure whole.
        { "a bar line inside a measure of a metre",
          { first + QString::fromLatin1(kLossHalf)
                + QStringLiteral("<barline location=\"middle\"><bar-style>dotted</bar-style></barline>")
                + QString::fromLatin1(kLossHalf) },
          {},
          {} },
        // The head sounds the pitch its alter gives; a sign that says
        // another pitch is the file's error. A sign that agrees (a sharp
        // over alter 1, a natural without alter) counts nothing.
        { "accidentals against and with the pitch",
          { first
            + QStringLiteral("<note><pitch><step>B</step><octave>4</octave></pitch><duration>1</duration>"
                             "<voice>1</voice><type>quarter</type><accidental>sharp</accidental></note>"
                             "<note><pitch><step>B</step><alter>-1</alter><octave>4</octave></pitch>"
                             "<duration>1</duration><voice>1</voice><type>quarter</type>"
                             "<accidental>natural</accidental></note>"
                             "<note><pitch><step>F</step><alter>1</alter><octave>4</octave></pitch>"
                             "<duration>1</duration><voice>1</voice><type>quarter</type>"
                             "<accidental>sharp</accidental></note>"
                             "<note><pitch><step>F</step><octave>4</octave></pitch><duration>1</duration>"
                             "<voice>1</voice><type>quarter</type><accidental>natural</accidental></note>") },
          {},
          { { QStringLiteral("accidentalAgainstPitch"), 2 } } },
        // A slur whose end is missing, and one that ends in another voice
        // (before its start in the file), have no end in their voice; a
        // slur to a later note of its voice counts nothing.
        { "slurs without an end in their voice",
          { first
            + QStringLiteral("<note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration>"
                             "<voice>1</voice><type>quarter</type><notations><slur number=\"1\" type=\"stop\"/>"
                             "</notations></note>"
                             "<note><pitch><step>D</step><octave>5</octave></pitch><duration>1</duration>"
                             "<voice>1</voice><type>quarter</type><notations><slur number=\"2\" type=\"start\"/>"
                             "</notations></note>"
                             "<note><pitch><step>E</step><octave>5</octave></pitch><duration>1</duration>"
                             "<voice>1</voice><type>quarter</type><notations><slur number=\"2\" type=\"stop\"/>"
                             "</notations></note>"
                             "<note><pitch><step>F</step><octave>5</octave></pitch><duration>1</duration>"
                             "<voice>1</voice><type>quarter</type><notations><slur number=\"3\" type=\"start\"/>"
                             "</notations></note>"
                             "<backup><duration>4</duration></backup>"
                             "<note><pitch><step>G</step><octave>4</octave></pitch><duration>4</duration>"
                             "<voice>2</voice><type>whole</type><notations><slur number=\"1\" type=\"start\"/>"
                             "</notations></note>") },
          {},
          { { QStringLiteral("slurEndNotInVoice"), 2 } } },
        // A slur the file draws from voice 1 into voice 2, whose notes the
        // score writes in a voice of their own, joins two voices.
        { "a slur from one voice into another",
          { first
            + QStringLiteral("<note><pitch><step>C</step><octave>5</octave></pitch><duration>2</duration>"
                             "<voice>1</voice><type>half</type><stem>up</stem><notations>"
                             "<slur number=\"1\" type=\"start\"/></notations></note>"
                             "<note><pitch><step>D</step><octave>5</octave></pitch><duration>2</duration>"
                             "<voice>1</voice><type>half</type><stem>up</stem></note>"
                             "<backup><duration>4</duration></backup>"
                             "<note><pitch><step>G</step><octave>4</octave></pitch><duration>4</duration>"
                             "<voice>2</voice><type>whole</type><stem>down</stem></note>"),
            QStringLiteral("<note><pitch><step>E</step><octave>5</octave></pitch><duration>4</duration>"
                           "<voice>1</voice><type>whole</type><stem>up</stem></note>"
                           "<backup><duration>4</duration></backup>"
                           "<note><pitch><step>A</step><octave>4</octave></pitch><duration>4</duration>"
                           "<voice>2</voice><type>whole</type><stem>down</stem><notations>"
                           "<slur number=\"1\" type=\"stop\"/></notations></note>") },
          {},
          { { QStringLiteral("slurJoinsVoices"), 1 } } },
        // A slur in voice 2 over a system break after which voice 2 is the
        // staff's only voice: the score writes it as the first staff voice
        // there, not the second one the slur began in (the slur spans the
        // second staff voice's next note).
        { "a slur over a system break that changes its voice's staff voice",
          { first
            + QStringLiteral("<note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration>"
                             "<voice>1</voice><type>whole</type><stem>up</stem></note>"
                             "<backup><duration>4</duration></backup>"
                             "<note><pitch><step>B</step><octave>4</octave></pitch><duration>4</duration>"
                             "<voice>2</voice><type>whole</type><stem>down</stem><notations>"
                             "<slur number=\"1\" type=\"start\"/></notations></note>"),
            QStringLiteral("<print new-system=\"yes\"/>"
                           "<note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration>"
                           "<voice>2</voice><type>whole</type><notations>"
                           "<slur number=\"1\" type=\"stop\"/></notations></note>") },
          {},
          { { QStringLiteral("slurOverVoiceChange"), 1 } } },
        // Clefs the score has (treble, bass, their octave forms, alto,
        // tenor, a C clef without its line, percussion) count nothing; a
        // soprano clef, a French violin clef and a baritone F clef are
        // drawn as the nearest clef the score has.
        { "clefs the score does not have",
          { QStringLiteral("<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type>"
                           "</time><clef><sign>G</sign><line>2</line><clef-octave-change>-1</clef-octave-change>"
                           "</clef></attributes>")
                + QString::fromLatin1(kLossNote),
            QStringLiteral("<attributes><clef><sign>C</sign></clef></attributes>") + QString::fromLatin1(kLossNote),
            QStringLiteral("<attributes><clef><sign>C</sign><line>1</line></clef></attributes>")
                + QString::fromLatin1(kLossNote),
            QStringLiteral("<attributes><clef><sign>G</sign><line>1</line></clef></attributes>")
                + QString::fromLatin1(kLossNote),
            QStringLiteral("<attributes><clef><sign>F</sign><line>4</line></clef></attributes>")
                + QString::fromLatin1(kLossNote),
            QStringLiteral("<attributes><clef><sign>F</sign><line>3</line></clef></attributes>")
                + QString::fromLatin1(kLossNote) },
          {},
          { { QStringLiteral("clefNotHeld"), 3 } } },
        // A direction of a part of two staves that names no staff is the
        // part's; the score draws it at one staff: counted. The one that
        // names its staff is kept.
        { "a dynamic of a two-staff part without its staff",
          { QStringLiteral("<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                           "<staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef>"
                           "<clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>"
                           "<direction placement=\"below\"><direction-type><dynamics><fp/></dynamics>"
                           "</direction-type></direction>"
                           "<note><pitch><step>E</step><octave>5</octave></pitch><duration>4</duration>"
                           "<voice>1</voice><type>whole</type><staff>1</staff></note>"
                           "<backup><duration>4</duration></backup>"
                           "<direction placement=\"below\"><direction-type><dynamics><p/></dynamics>"
                           "</direction-type><staff>2</staff></direction>"
                           "<note><pitch><step>C</step><octave>3</octave></pitch><duration>4</duration>"
                           "<voice>2</voice><type>whole</type><staff>2</staff></note>") },
          {},
          { { QStringLiteral("directionWithoutStaff"), 1 } } },
        { "all three",
          { lossMeasure(first + QString::fromLatin1(lossMultiRest(2)) + QString::fromLatin1(lossRehearsal("A")),
                        kLossNote),
            lossMeasure({}, kLossNote) },
          lossCredit(2, "Seite zwei"),
          { { QStringLiteral("creditLaterPage"), 1 }, { QStringLiteral("multiRestOverNotes"), 1 },
            { QStringLiteral("rehearsal"), 1 } } },
        // A part of three staves whose one voice writes chords over them:
        // the score draws a chord's heads on one staff, and a note on the
        // staff next to its voice's at most. Counted: the two heads of the
        // first chord off its first head's staff, the second chord's
        // first head two staves from its voice and its one head on
        // another staff. The chord on one staff counts nothing.
        { "chords over three staves",
          { QStringLiteral("<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                           "<staves>3</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef>"
                           "<clef number=\"2\"><sign>G</sign><line>2</line></clef>"
                           "<clef number=\"3\"><sign>F</sign><line>4</line></clef></attributes>"
                           "<note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration>"
                           "<voice>1</voice><type>quarter</type><staff>1</staff></note>"
                           "<note><chord/><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration>"
                           "<voice>1</voice><type>quarter</type><staff>2</staff></note>"
                           "<note><chord/><pitch><step>C</step><octave>3</octave></pitch><duration>1</duration>"
                           "<voice>1</voice><type>quarter</type><staff>3</staff></note>"
                           "<note><pitch><step>G</step><octave>5</octave></pitch><duration>1</duration>"
                           "<voice>1</voice><type>quarter</type><staff>1</staff></note>"
                           "<note><chord/><pitch><step>E</step><octave>5</octave></pitch><duration>1</duration>"
                           "<voice>1</voice><type>quarter</type><staff>1</staff></note>"
                           "<note><pitch><step>G</step><octave>2</octave></pitch><duration>1</duration>"
                           "<voice>1</voice><type>quarter</type><staff>3</staff></note>"
                           "<note><chord/><pitch><step>G</step><octave>4</octave></pitch><duration>1</duration>"
                           "<voice>1</voice><type>quarter</type><staff>1</staff></note>"
                           "<note><pitch><step>D</step><octave>5</octave></pitch><duration>1</duration>"
                           "<voice>1</voice><type>quarter</type><staff>1</staff></note>") },
          {},
          { { QStringLiteral("headOnStaffNotHeld"), 4 } } },
        // Unpitched notes on a staff of pitched ones are pitched notes at
        // their written place (with no place given, the middle line);
        // those of a staff of unpitched notes alone make it a percussion
        // staff and count nothing.
        { "unpitched notes among pitched ones",
          { QStringLiteral("<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                           "<staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef>"
                           "<clef number=\"2\"><sign>percussion</sign></clef></attributes>"
                           "<note><pitch><step>C</step><octave>5</octave></pitch><duration>2</duration>"
                           "<voice>1</voice><type>half</type><staff>1</staff></note>"
                           "<note><unpitched/><duration>1</duration><voice>1</voice><type>quarter</type>"
                           "<staff>1</staff></note>"
                           "<note><unpitched><display-step>A</display-step><display-octave>4</display-octave>"
                           "</unpitched><duration>1</duration><voice>1</voice><type>quarter</type>"
                           "<staff>1</staff></note>"
                           "<backup><duration>4</duration></backup>"
                           "<note><unpitched><display-step>E</display-step><display-octave>4</display-octave>"
                           "</unpitched><duration>4</duration><voice>2</voice><type>whole</type>"
                           "<staff>2</staff></note>") },
          {},
          { { QStringLiteral("unpitchedOnPitchedStaff"), 2 } } },
        // A long and a maxima are written as tied breves, a long rest as
        // breve rests; a breve is a breve.
        { "a long, a maxima and a long rest",
          { QStringLiteral("<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>1</beat-type>"
                           "</time><clef><sign>G</sign><line>2</line></clef></attributes>"
                           "<note><pitch><step>C</step><octave>5</octave></pitch><duration>16</duration>"
                           "<voice>1</voice><type>long</type></note>"),
            QStringLiteral("<note><rest/><duration>16</duration><voice>1</voice><type>long</type></note>"),
            QStringLiteral("<attributes><time><beats>8</beats><beat-type>1</beat-type></time></attributes>"
                           "<note><pitch><step>D</step><octave>5</octave></pitch><duration>32</duration>"
                           "<voice>1</voice><type>maxima</type></note>"),
            QStringLiteral("<note><pitch><step>E</step><octave>5</octave></pitch><duration>8</duration>"
                           "<voice>1</voice><type>breve</type></note>"
                           "<note><pitch><step>E</step><octave>5</octave></pitch><duration>8</duration>"
                           "<voice>1</voice><type>breve</type></note>"
                           "<note><pitch><step>E</step><octave>5</octave></pitch><duration>16</duration>"
                           "<voice>1</voice><type>long</type></note>") },
          {},
          { { QStringLiteral("longValueAsBreves"), 4 } } },
        // The notes and rests of a staff the file hides are not written: a
        // note, a chord (once) and a rest of the hidden upper staff count;
        // the shown lower staff's notes are kept.
        { "notes of a hidden staff",
          { QStringLiteral("<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                           "<staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef>"
                           "<clef number=\"2\"><sign>F</sign><line>4</line></clef>"
                           "<staff-details number=\"1\" print-object=\"no\"/></attributes>"
                           "<note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration>"
                           "<voice>1</voice><type>quarter</type><staff>1</staff></note>"
                           "<note><pitch><step>E</step><octave>5</octave></pitch><duration>1</duration>"
                           "<voice>1</voice><type>quarter</type><staff>1</staff></note>"
                           "<note><chord/><pitch><step>G</step><octave>5</octave></pitch><duration>1</duration>"
                           "<voice>1</voice><type>quarter</type><staff>1</staff></note>"
                           "<note><rest/><duration>2</duration><voice>1</voice><type>half</type><staff>1</staff></note>"
                           "<backup><duration>4</duration></backup>"
                           "<note><pitch><step>C</step><octave>3</octave></pitch><duration>4</duration>"
                           "<voice>2</voice><type>whole</type><staff>2</staff></note>") },
          {},
          { { QStringLiteral("noteOnHiddenStaff"), 3 } } },
        // The score holds three dots: a half of four dots is written with
        // three, counted; the half of three dots after it is kept.
        { "a value of four dots",
          { QStringLiteral("<attributes><divisions>8</divisions><time><beats>4</beats><beat-type>4</beat-type>"
                           "</time><clef><sign>G</sign><line>2</line></clef></attributes>"
                           "<note><pitch><step>F</step><octave>4</octave></pitch><duration>31</duration>"
                           "<voice>1</voice><type>half</type><dot/><dot/><dot/><dot/></note>"
                           "<note><pitch><step>G</step><octave>4</octave></pitch><duration>1</duration>"
                           "<voice>1</voice><type>eighth</type></note>"),
            QStringLiteral("<note><pitch><step>F</step><octave>4</octave></pitch><duration>30</duration>"
                           "<voice>1</voice><type>half</type><dot/><dot/><dot/></note>"
                           "<note><pitch><step>G</step><octave>4</octave></pitch><duration>2</duration>"
                           "<voice>1</voice><type>quarter</type></note>") },
          {},
          { { QStringLiteral("dotsBeyondThree"), 1 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("in.musicxml"));
        ASSERT_TRUE(writeFile(input, onePart(c.measures, {}, c.header)));
        const QString out = dir.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(out));
        const Conversion conversion = convert(input, out);
        ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
        EXPECT_EQ(conversion.losses, c.losses);
    }
}

// The library's fixtures with such things: the header's credit on page 2,
// the rehearsal mark among the directions.
TEST(MusicXmlImportLosses, TheFixtures)
{
    const struct {
        const char* file;
        MusicXmlLossList losses;
    } cases[] = {
        { "header.musicxml", { { QStringLiteral("creditLaterPage"), 1 } } },
        { "directions.musicxml", { { QStringLiteral("rehearsal"), 1 } } },
        { "melody.musicxml", {} },
        // Its staves hidden one after the other: every note is on a shown staff.
        { "layout_staves_hidden_by_system.musicxml", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QTemporaryDir dir;
        const Conversion conversion = convert(fixturePath(QString::fromLatin1(c.file)), dir.path());
        ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
        EXPECT_EQ(conversion.losses, c.losses);
    }
}

// A direction type may hold a run of texts: each is a text of the note.
TEST(MusicXmlImportLosses, EveryTextOfARunIsKept)
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("in.musicxml"));
    ASSERT_TRUE(writeFile(input, onePart({ lossMeasure(QString::fromLatin1(kLossAttributes)
                                                           + QStringLiteral("<direction><direction-type>"
                                                                            "<words>Allegro</words><words>con brio</words>"
                                                                            "</direction-type></direction>"),
                                                       kLossNote) })));
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const Conversion conversion = convert(input, out);
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    QStringList texts;
    for (const XmlNode& content :
         elementsAt(conversion.score, QStringLiteral("systems/system/staves/staff/voices/voice/noteObjects/chord/"
                                                     "drawObjects/drawObj/text/content")))
        texts << QString::fromUtf8(content.text());
    texts.sort();
    EXPECT_EQ(texts, QStringList({ QStringLiteral("Allegro"), QStringLiteral("con brio") }));
    EXPECT_TRUE(conversion.losses.isEmpty());
}
