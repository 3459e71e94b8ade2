// MusicXML files as notation programs write them, opened through the library
// as a user opens them: small files for one feature each (pickups, bar lines,
// key and clef changes, octave lines) and short but complete pieces of
// several kinds (a piano piece, a string quartet, a brass quintet, a string
// orchestra). Each arrives with the right bars, staves, signatures at the
// right bar, slurs, dynamics, texts and credits, in the score tests' compact
// text form where it helps.
#include "MusicXmlTestSupport.h"

#include "../model/ScoreText.h"

#include "api/Zoreduv.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CVoltaObj.h"
#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "fileformat/XmlValues.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "layout/LayoutBracket.h"
#include "model/MeterObj.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using musicxmltest::barsOf;

namespace musicxmlpiecestest {

class MusicXmlImportPiecesTest : public musicxmltest::OpenedFixtureTest
{
};

QString music(const Score& score)
{
    return scoretext::compactSystems(score).join(QStringLiteral(" / "));
}

// The stave layouts' instrument names, joined by "|".
QString staveNames(const Score& score)
{
    QStringList names;
    for (int i = 0; i < score.layout.NStaveLayouts(); ++i)
        names << QString::fromStdWString(score.layout.StaveLayout(i)->name);
    return names.join(QLatin1Char('|'));
}

// The brackets as "kind:from-to" (1 square bracket, 2 brace, 3 line).
QString bracketsOf(const Score& score)
{
    QStringList out;
    for (const LayoutBracket* b : score.layout.brackets)
        out << QStringLiteral("%1:%2-%3").arg(b->kind()).arg(b->from).arg(b->to);
    return out.join(QLatin1Char(' '));
}

QString drawObjText(const DrawObj& obj)
{
    switch (obj.objType()) {
    case DrawObj::TypeSimpleText: {
        // A music-font text holds its characters as U+F020 to U+F0FF.
        QString text = static_cast<const CSimpleTextObj&>(obj).text;
        for (QChar& c : text) {
            if (c.unicode() >= 0xF020 && c.unicode() <= 0xF0FF)
                c = QChar(ushort(c.unicode() - 0xF000));
        }
        return QStringLiteral("text:") + text;
    }
    case DrawObj::TypeSlur:
        return QStringLiteral("slur");
    case DrawObj::TypeWedge:
        return QStringLiteral("wedge");
    case DrawObj::TypeBracket:
        return QStringLiteral("bracket");
    case DrawObj::TypeVolta:
        return QStringLiteral("volta");
    case DrawObj::TypeOctaveClef:
        return QStringLiteral("octave:") + QString::number(static_cast<const COctaveClefObj&>(obj).octave);
    default:
        return QStringLiteral("type%1").arg(obj.objType());
    }
}

// The drawing objects of every stave of a system, in voice order, each as
// "stave.object kind" with "+n" for the further notes it spans; a text
// shows its content (dynamics in the music font's letters: p, f, "i" mp,
// "j" mf).
QStringList drawObjectsOf(const Score& score, int systemIndex)
{
    QStringList out;
    const ::System* system = score.System(systemIndex);
    for (int t = 0; t < system->NStaves(); ++t) {
        const Stave* stave = system->GetStave(t);
        for (int v = 0; v < stave->NVoices(); ++v) {
            const VozOvudo* voice = stave->GetVoice(v);
            for (int i = 0; i < voice->NNoteObjs(); ++i) {
                const DrawObjList* list = voice->GetNoteObj(i)->DrawObjs();
                if (!list)
                    continue;
                for (const DrawObj* obj : *list) {
                    QString text = QStringLiteral("%1.%2 ").arg(t).arg(i) + drawObjText(*obj);
                    if (obj->NoteRange() > 0)
                        text += QLatin1Char('+') + QString::number(obj->NoteRange());
                    out << text;
                }
            }
        }
    }
    return out;
}

// The texts of the page objects (credits).
QStringList pageTexts(const Score& score)
{
    QStringList out;
    const ::System* pages = score.System(-1);
    if (!pages)
        return out;
    for (int t = 0; t < pages->NStaves(); ++t) {
        const Stave* stave = pages->GetStave(t);
        for (int v = 0; v < stave->NVoices(); ++v) {
            const VozOvudo* voice = stave->GetVoice(v);
            for (int i = 0; i < voice->NNoteObjs(); ++i) {
                const DrawObjList* list = voice->GetNoteObj(i)->DrawObjs();
                if (!list)
                    continue;
                for (const DrawObj* obj : *list) {
                    if (obj->objType() == DrawObj::TypeSimpleText)
                        out << static_cast<const CSimpleTextObj*>(obj)->text;
                }
            }
        }
    }
    out.sort();
    return out;
}

struct FeatureCase
{
    const char* fixture;
    int bars;
    const char* music;   // the systems in the compact text form, joined by " / "
};

TEST_F(MusicXmlImportPiecesTest, EachFeatureFixtureArrivesWithItsBarsAndSignaturesAtTheRightBar)
{
    const FeatureCase cases[] = {
        // A pickup of two eighths closed by a barline of its own (a pickup is
        // no bar of the count), two full bars and a short last bar with the
        // final barline.
        { "bars_pickup.musicxml", 3, "treble 3/4 g,8 b,8 bar c4 d4 e4 | f2. | e2 |." },
        // Right barlines written before the backup to the lower staff (one
        // also before a direction, one before a sound) close their bar in
        // both staves.
        { "barlines_before_backup.musicxml", 3,
          "treble 2/4 e4 d4 || c2 :| b,4 c4 |. ; bass 2/4 c2 || g,2 :| g,4 c4 |." },
        // A key change for the whole part after a direction, then keys given
        // per staff: both staves change at the same bar.
        { "key_change.musicxml", 4,
          "treble key:5 2/4 bes,2 || key:8 g,2 | fis,,2 || key:6 f,2 |. ; "
          "bass key:5 2/4 bes,2 || key:8 g,2 | d,2 || key:6 f,2 |." },
        // Clef changes at bar starts in either staff and one in the middle of
        // a bar of the lower staff.
        { "clef_change.musicxml", 4,
          "treble 2/4 c2 | d2 alto | c2 treble | e2 |. ; bass 2/4 c2 treble | g,2 | e,4 bass c4 | c2 |." },
        // Octave shifts are not converted: the notes under "8va" and "15mb"
        // keep the pitch the file gives them.
        { "octave_lines.musicxml", 3, "treble 4/4 c4 e'4 g'4 c''4 | c2 a,,,2 | g,,,2 c2 |." },
        // A second voice of the lower staff with notes in bar 2 only: hidden
        // rests fill its other bars, before the double and the final barline.
        { "voice_in_one_bar.musicxml", 3,
          "treble 2/4 e2 | d2 || c2 |. ; bass 2/4 c'2 | b2 || c'2 |. & bass 2/4 x4 x4 | x4 g,4 || x4 x4 |." },
    };
    for (const FeatureCase& c : cases) {
        SCOPED_TRACE(c.fixture);
        Score* score = open(QString::fromLatin1(c.fixture));
        ASSERT_NE(score, nullptr);
        EXPECT_EQ(music(*score), QString::fromUtf8(c.music));
        EXPECT_EQ(barsOf(*score), c.bars);
    }
}

TEST_F(MusicXmlImportPiecesTest, SeveralRightBarlinesBeforeTheBackupCloseTheirMeasureInTheirOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("barlines.musicxml"));
    const QString first = QStringLiteral(
        "<attributes><divisions>1</divisions><time><beats>2</beats><beat-type>4</beat-type></time><staves>2</staves>"
        "<clef number=\"1\"><sign>G</sign><line>2</line></clef><clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>"
        "<note><pitch><step>C</step><octave>5</octave></pitch><duration>2</duration><voice>1</voice><type>half</type><staff>1</staff></note>"
        "<barline location=\"right\"><bar-style>light-light</bar-style></barline>"
        "<barline location=\"right\"><bar-style>light-heavy</bar-style><repeat direction=\"backward\"/></barline>"
        "<backup><duration>2</duration></backup>"
        "<note><pitch><step>C</step><octave>3</octave></pitch><duration>2</duration><voice>5</voice><type>half</type><staff>2</staff></note>");
    const QString second = QStringLiteral(
        "<note><pitch><step>D</step><octave>5</octave></pitch><duration>2</duration><voice>1</voice><type>half</type><staff>1</staff></note>"
        "<backup><duration>2</duration></backup>"
        "<note><pitch><step>D</step><octave>3</octave></pitch><duration>2</duration><voice>5</voice><type>half</type><staff>2</staff></note>");
    ASSERT_TRUE(musicxmltest::writeFile(path, musicxmltest::onePart({ first, second })));
    ZoreduvDoc* doc = m_lib->openDoc(path);
    ASSERT_NE(doc, nullptr) << m_lib->lastError().toStdString();
    // The later barline decides the type, in both staves, after bar 1.
    EXPECT_EQ(music(*ZoreduvDoc::score(doc)), QStringLiteral("treble 2/4 c2 :| d2 | ; bass 2/4 c2 :| d2 |"));
}

TEST_F(MusicXmlImportPiecesTest, OctaveShiftsMakeNoOctaveBrackets)
{
    Score* score = open(QStringLiteral("octave_lines.musicxml"));
    ASSERT_NE(score, nullptr);
    ASSERT_EQ(score->NSystems(), 1);
    // Neither "8va" over the three notes after the first nor "15mb" from the
    // second half note of bar 2 to the first of bar 3 is converted.
    EXPECT_EQ(drawObjectsOf(*score, 0), QStringList());
}

TEST_F(MusicXmlImportPiecesTest, OctaveShiftsOfStavesThePartLacksOrThatNeverEndAreHarmless)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray note = "<note><pitch><step>C</step><octave>6</octave></pitch><duration>1</duration><voice>1</voice>"
                            "<type>quarter</type></note>";
    auto shift = [](const QByteArray& attributes, const QByteArray& staff) {
        return "<direction><direction-type><octave-shift " + attributes + "/></direction-type>" + staff + "</direction>";
    };
    struct Case
    {
        const char* name;
        QByteArray measure;
        const char* music;
    };
    const QByteArray start = "<attributes><divisions>1</divisions><time><beats>2</beats><beat-type>4</beat-type></time>"
                             "<clef><sign>G</sign><line>2</line></clef></attributes>";
    const Case cases[] = {
        // The part has one staff: a shift of staff 7 or of a huge staff number
        // leaves the notes where they are.
        { "staff 7", start + shift("type=\"down\" size=\"8\"", "<staff>7</staff>") + note + note, "treble 2/4 c'4 c'4 |" },
        { "huge staff", start + shift("type=\"down\" size=\"8\"", "<staff>2147483647</staff>") + note + note,
          "treble 2/4 c'4 c'4 |" },
        // Never stopped, of an odd size, of an unknown type or a lone stop:
        // the notes keep their pitch.
        { "no stop", start + note + shift("type=\"down\" size=\"8\"", "") + note, "treble 2/4 c'4 c'4 |" },
        { "size 22", start + shift("type=\"up\" size=\"22\"", "") + note + note, "treble 2/4 c'4 c'4 |" },
        { "unknown type", start + shift("type=\"sideways\"", "") + shift("type=\"stop\"", "") + note + note,
          "treble 2/4 c'4 c'4 |" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("shift.musicxml"));
        ASSERT_TRUE(musicxmltest::writeFile(path, musicxmltest::onePart({ QString::fromUtf8(c.measure) })));
        ZoreduvDoc* doc = m_lib->openDoc(path);
        ASSERT_NE(doc, nullptr) << m_lib->lastError().toStdString();
        EXPECT_EQ(music(*ZoreduvDoc::score(doc)), QString::fromUtf8(c.music));
        m_lib->closeDoc(doc);
    }
}

// A song whose choir staves are hidden in the first system (written in
// choir_enters_later.musicxml: soprano and bass over a piano, G major, the
// choir's measures 1 and 2 hidden with staff-details print-object="no"):
// the first system holds the piano alone; bar 3 begins the second system,
// whose first measure shows the choir again, and there soprano and bass
// enter with their two quarters of pickup after a half rest, in their own
// clef and in the part's key of one sharp. (The compact form names pitches
// from the key's tonic: in G major "g," to "f," is G4 to F sharp 5 in the
// treble clef and G2 to F sharp 3 in the bass clef.)
TEST_F(MusicXmlImportPiecesTest, HiddenStavesEnterWithTheirNotesClefAndKey)
{
    Score* score = open(QStringLiteral("choir_enters_later.musicxml"));
    ASSERT_NE(score, nullptr);
    ASSERT_EQ(score->NSystems(), 2);
    EXPECT_EQ(score->System(0)->NStaves(), 2);
    const QStringList systems = scoretext::compactSystems(*score);
    ASSERT_EQ(systems.size(), 2);
    EXPECT_EQ(systems.at(1).toStdString(),
              "treble key:8 r2 d,4 e,4 | d,1 |. ; bass key:8 r2 b,4 c,4 | g,1 |. ; "
              "treble key:8 g,2 b,2 | g,1 |. ; bass key:8 g,2 g2 | g,1 |.");
}

// A piano part whose upper staff is hidden from the second system on
// (piano_upper_staff_hidden.musicxml, under a solo part): the second system
// holds the solo and the piano's lower staff with its notes D3 and E3, the
// first all three staves with theirs. (The compact form: in the treble clef
// "g," is G4 and "c" C5, in the bass clef "c" is C3.)
TEST_F(MusicXmlImportPiecesTest, ALowerStaffKeepsItsNotesWhileTheUpperIsHidden)
{
    Score* score = open(QStringLiteral("piano_upper_staff_hidden.musicxml"));
    ASSERT_NE(score, nullptr);
    ASSERT_EQ(score->NSystems(), 2);
    EXPECT_EQ(score->System(0)->NStaves(), 3);
    EXPECT_EQ(score->System(1)->NStaves(), 2);
    const QStringList systems = scoretext::compactSystems(*score);
    ASSERT_EQ(systems.size(), 2);
    EXPECT_EQ(systems.at(0).toStdString(), "treble 4/4 c1 | ; treble 4/4 g,1 | ; bass 4/4 c1 |");
    EXPECT_EQ(systems.at(1).toStdString(), "treble d1 | e1 | ; bass d1 | e1 |");
}

// A part whose first two staves are hidden (written in
// hidden_staves_of_one_part.musicxml: a cantus over a contratenor of three
// staves in F major, the contratenor's own line on its third staff): the
// first system holds the cantus and that third staff with its notes, not
// the hidden first staff; in the second the part's first staff (a tenor in
// the octave treble clef) enters with a note tied over the bar line, above
// the third, and rests the last bar; the second staff stays out. (The compact form names the
// pitches as the staff shows them, from the key's tonic: in F major "f," is
// F4 in the treble clef.)
TEST_F(MusicXmlImportPiecesTest, APartWhoseFirstStavesAreHiddenShowsItsOwnLine)
{
    Score* score = open(QStringLiteral("hidden_staves_of_one_part.musicxml"));
    ASSERT_NE(score, nullptr);
    ASSERT_EQ(score->NSystems(), 2);
    const QStringList systems = scoretext::compactSystems(*score);
    ASSERT_EQ(systems.size(), 2);
    EXPECT_EQ(systems.at(0).toStdString(), "treble key:6 2/4 a,2 | bes,2 | ; treble key:6 2/4 d,,4 f,4 | g,2 |");
    // The tenor's clef sounds an octave lower: "c," is the C below the
    // cantus' C, held over the bar line.
    EXPECT_EQ(systems.at(1).toStdString(),
              "treble key:6 c,2 | a,2 | f,2 |. ; clef:G2- key:6 c,2~ | c,2 | r1 |. ; treble key:6 e,,2 | f,2 | f,2 |.");
}

// A part of two staves whose systems hide one staff after the other
// (layout_staves_hidden_by_system.musicxml: the second system hides the
// lower staff, the last hides the upper and shows the lower again): each
// system holds the staves it shows with their notes, G4 over C3, then A4
// alone, then G2 alone with the closing bar line (the staves' last details,
// which the survey of the measures reads before the notes are written, do
// not hide the upper staff's A4; MusicXmlImportLosses.TheFixtures: nothing
// is counted as a note of a hidden staff). (The compact form: in the treble
// clef "g," is G4, in the bass clef "c" is C3.)
TEST_F(MusicXmlImportPiecesTest, StavesHiddenOneAfterTheOtherKeepTheirNotes)
{
    Score* score = open(QStringLiteral("layout_staves_hidden_by_system.musicxml"));
    ASSERT_NE(score, nullptr);
    ASSERT_EQ(score->NSystems(), 3);
    const QStringList systems = scoretext::compactSystems(*score);
    ASSERT_EQ(systems.size(), 3);
    EXPECT_EQ(systems.at(0).toStdString(), "treble 2/2 g,1 | ; bass 2/2 c1 |");
    EXPECT_EQ(systems.at(1).toStdString(), "treble a,1 |");
    EXPECT_EQ(systems.at(2).toStdString(), "bass g,1 |.");
}

TEST_F(MusicXmlImportPiecesTest, APianoPieceWithAPickupAKeyChangeAndAnOctaveLine)
{
    Score* score = open(QStringLiteral("piece_piano.musicxml"));
    ASSERT_NE(score, nullptr);
    // Six measures, the pickup and five bars; the double barline and the key
    // change at bar 3 in both staves, the final barline after the last bar,
    // the lower staff's clef changes in bars 4 and 5.
    EXPECT_EQ(music(*score),
              QStringLiteral("treble key:6 3/4 c,4 bar a,2 f,4 | g,4 bes,4 a,4 || key:9 fis,4 a,4 d4 | fis'4 e'4 d'4 | d2 r4 |. ; "
                             "bass key:6 3/4 r4 bar f2. | c,2. || key:9 d2. treble | a,2. bass | d2 r4 |."));
    EXPECT_EQ(barsOf(*score), 5);
    EXPECT_EQ(score->layout.NStaveLayouts(), 2);
    // The part's name stands between its two staves.
    EXPECT_EQ(QString::fromStdWString(score->layout.StaveLayout(0)->pairName), QStringLiteral("Klavier"));
    EXPECT_TRUE(score->layout.IsNamedPair(0));
    // "p", the tempo words and the metronome mark on the pickup, the slur
    // over bar 1, "più mosso" at bar 3 and "mf" of the lower staff at bar 2
    // (the octave shift over bar 4 is not converted).
    EXPECT_EQ(drawObjectsOf(*score, 0),
              QStringList({ QStringLiteral("0.3 text:") + QString::fromUtf8("\xC2\xA2\"=\"72"),
                            QStringLiteral("0.3 text:Andante"), QStringLiteral("0.3 text:p"), QStringLiteral("0.5 slur+1"),
                            QString::fromUtf8("0.12 text:pi\xC3\xB9 mosso"),
                            QStringLiteral("1.6 text:j") }));
    EXPECT_EQ(pageTexts(*score), QStringList({ QStringLiteral("Kleines Wiegenlied"), QStringLiteral("Lena Hartung") }));
}

TEST_F(MusicXmlImportPiecesTest, AStringQuartet)
{
    Score* score = open(QStringLiteral("piece_string_quartet.musicxml"));
    ASSERT_NE(score, nullptr);
    // The viola in the alto clef; the cello changes to the tenor clef for bar 3 and back.
    EXPECT_EQ(music(*score),
              QStringLiteral("treble key:8 3/4 d,4 g8 fis,8 e,4 | d,2 b,4 | c,4 e,4 a,4 | g,2 r4 |. ; "
                             "treble key:8 3/4 b,2 c,4 | b,2 g,4 | a,2 fis,,4 | g,2 r4 |. ; "
                             "alto key:8 3/4 g2. | g2 d,4 | e,2 c,4 | b,2 r4 |. ; "
                             "bass key:8 3/4 g,2. | g,2 g4 tenor | a,4 c,4 d,4 bass | g,2 r4 |."));
    EXPECT_EQ(barsOf(*score), 4);
    EXPECT_EQ(staveNames(*score), QStringLiteral("Violine I|Violine II|Viola|Violoncello"));
    EXPECT_EQ(bracketsOf(*score), QStringLiteral("1:0-3"));
    EXPECT_EQ(drawObjectsOf(*score, 0),
              QStringList({ QStringLiteral("0.3 slur+2"), QStringLiteral("0.3 text:p"), QStringLiteral("0.3 text:Allegretto"),
                            QStringLiteral("0.9 slur+2"), QStringLiteral("0.9 text:dolce"),
                            QStringLiteral("0.12 text:u"), QStringLiteral("1.3 text:p"), QStringLiteral("2.3 text:p"),
                            QStringLiteral("3.3 text:p"), QStringLiteral("3.7 wedge+2") }));
    EXPECT_EQ(pageTexts(*score), QStringList({ QStringLiteral("Jonas Wendler"), QStringLiteral("Menuett"),
                                               QString::fromUtf8("f\xC3\xBCr Streichquartett") }));
}

TEST_F(MusicXmlImportPiecesTest, ABrassQuintetWithTwoPartsOfOneName)
{
    Score* score = open(QStringLiteral("piece_brass_quintet.musicxml"));
    ASSERT_NE(score, nullptr);
    // The trumpets and the horn keep their written keys.
    EXPECT_EQ(music(*score),
              QStringLiteral("treble 2/2 c2 g,4 c4 | e1 | d4 e4 f2 | e1 |. ; treble 2/2 g,2 e,4 g,4 | c1 | b,4 c4 d2 | c1 |. ; "
                             "treble key:6 2/2 c,2 c,2 | a,1 | g,1 | a,1 |. ; bass key:5 2/2 d,2 f,2 | f,1 | ees,1 | d,1 |. ; "
                             "bass key:5 2/2 bes,,2 bes,2 | f,,1 | g,,1 | bes,,1 |."));
    EXPECT_EQ(barsOf(*score), 4);
    EXPECT_EQ(staveNames(*score), QStringLiteral("Trompete in B|Trompete in B|Horn in F|Posaune|Tuba"));
    const ::System* system = score->System(0);
    ASSERT_EQ(system->NStaves(), 5);
    // The cut time of every part.
    for (int t = 0; t < 5; ++t) {
        const VozOvudo* voice = system->GetStave(t)->GetVoice(0);
        const MeterObj* meter = nullptr;
        for (int i = 0; i < voice->NNoteObjs() && !meter; ++i)
            meter = dynamic_cast<const MeterObj*>(voice->GetNoteObj(i));
        ASSERT_NE(meter, nullptr) << t;
        EXPECT_TRUE(meter->meterValue.IsAllaBreve()) << t;
    }
    // Trumpets sound a whole tone lower, the horn a fifth.
    EXPECT_EQ(score->layout.StaveLayout(0)->transpose, -2);
    EXPECT_EQ(score->layout.StaveLayout(1)->transpose, -2);
    EXPECT_EQ(score->layout.StaveLayout(2)->transpose, -7);
    EXPECT_EQ(drawObjectsOf(*score, 0),
              QStringList({ QStringLiteral("0.2 text:f"), QStringLiteral("0.2 text:Maestoso"), QStringLiteral("0.6 slur+2"),
                            QStringLiteral("0.6 text:j"), QStringLiteral("0.6 text:A"), QStringLiteral("1.2 text:f"),
                            QStringLiteral("1.6 slur+2"), QStringLiteral("1.6 text:j"), QStringLiteral("2.3 text:f"),
                            QStringLiteral("2.6 text:p"), QStringLiteral("3.3 text:f"), QStringLiteral("3.6 text:p"),
                            QStringLiteral("4.3 text:f"), QStringLiteral("4.6 text:p") }));
    EXPECT_EQ(pageTexts(*score), QStringList({ QStringLiteral("Intrada"), QStringLiteral("Marta Kessler") }));
}

TEST_F(MusicXmlImportPiecesTest, AStringOrchestraWithPartGroupsOverTwoSystems)
{
    Score* score = open(QStringLiteral("piece_string_orchestra.musicxml"));
    ASSERT_NE(score, nullptr);
    // The new system at bar 3 brings the key of one flat and the 2/4 time in every stave.
    EXPECT_EQ(scoretext::compactSystems(*score),
              QStringList({ QStringLiteral("treble key:9 3/4 d2 fis4 | a2. || ; treble key:9 3/4 a,2. | cis,2. || ; "
                                           "alto key:9 3/4 fis2. | e2. || ; bass key:9 3/4 d2. | a,2. || ; "
                                           "bass key:9 3/4 d2. | a,2. ||"),
                            QStringLiteral("treble key:6 2/4 a4 g4 | f2 |. ; treble key:6 2/4 f4 e,4 | c,2 |. ; "
                                           "alto key:6 2/4 c2 | a2 |. ; bass key:6 2/4 f2 | f,2 |. ; "
                                           "bass key:6 2/4 f4 r4 | f,4 r4 |.") }));
    EXPECT_EQ(barsOf(*score), 4);
    EXPECT_EQ(staveNames(*score), QStringLiteral("Violine I|Violine II|Viola|Violoncello|Kontrabass"));
    // The bracket over the strings and the brace over the violins.
    EXPECT_EQ(bracketsOf(*score), QStringLiteral("2:0-1 1:0-4"));
    EXPECT_EQ(drawObjectsOf(*score, 0).join(QLatin1Char(',')),
              QStringLiteral("0.3 slur+1,0.3 text:i,0.3 text:Andante,1.3 text:i,2.3 text:i,3.3 text:i,4.3 text:i"));
    EXPECT_EQ(drawObjectsOf(*score, 1).join(QLatin1Char(',')),
              QStringLiteral("0.3 slur+1,0.3 text:espressivo,4.3 text:pizz."));
    EXPECT_EQ(pageTexts(*score), QStringList({ QStringLiteral("Abendlied"), QStringLiteral("Paula Eckert") }));
}

TEST_F(MusicXmlImportPiecesTest, EveryImportedFileSavesAndReopensToTheSameScore)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const char* const fixtures[] = { "bars_pickup.musicxml", "barlines_before_backup.musicxml", "key_change.musicxml",
                                     "clef_change.musicxml", "octave_lines.musicxml", "voice_in_one_bar.musicxml",
                                     "piece_piano.musicxml", "piece_string_quartet.musicxml",
                                     "piece_brass_quintet.musicxml", "piece_string_orchestra.musicxml" };
    for (const char* fixture : fixtures) {
        SCOPED_TRACE(fixture);
        ZoreduvDoc* doc = m_lib->openDoc(musicxmltest::fixturePath(QString::fromLatin1(fixture)));
        ASSERT_NE(doc, nullptr) << m_lib->lastError().toStdString();
        const Score* imported = ZoreduvDoc::score(doc);
        const QString path = dir.filePath(QString::fromLatin1(fixture) + QStringLiteral(".zrdx"));
        ASSERT_TRUE(m_lib->saveDoc(doc, path, Zoreduv::FileScoreXml)) << m_lib->lastError().toStdString();
        ZoreduvDoc* again = m_lib->openDoc(path);
        ASSERT_NE(again, nullptr) << m_lib->lastError().toStdString();
        const Score* reopened = ZoreduvDoc::score(again);
        EXPECT_EQ(scoretext::compactSystems(*reopened), scoretext::compactSystems(*imported));
        EXPECT_EQ(barsOf(*reopened), barsOf(*imported));
        EXPECT_EQ(staveNames(*reopened), staveNames(*imported));
        EXPECT_EQ(bracketsOf(*reopened), bracketsOf(*imported));
        ASSERT_EQ(reopened->NSystems(), imported->NSystems());
        for (int s = 0; s < imported->NSystems(); ++s) {
            EXPECT_EQ(drawObjectsOf(*reopened, s), drawObjectsOf(*imported, s)) << "system " << s;
            ASSERT_EQ(reopened->System(s)->NStaves(), imported->System(s)->NStaves()) << "system " << s;
            for (int t = 0; t < imported->System(s)->NStaves(); ++t)
                EXPECT_EQ(reopened->System(s)->GetStave(t)->layoutIndex, imported->System(s)->GetStave(t)->layoutIndex)
                    << "system " << s << " stave " << t;
        }
        EXPECT_EQ(pageTexts(*reopened), pageTexts(*imported));
        m_lib->closeDoc(again);
        m_lib->closeDoc(doc);
    }
}

} // namespace musicxmlpiecestest
