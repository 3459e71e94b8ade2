// The bars of an opened MusicXML file are its measures, one for one, where
// the file miscounts a measure too: two bar rests in one measure, a part
// whose last measure is short, a hidden pickup rest whose type says more
// than its duration, a part without a time signature or divisions, a time
// signature given after a backup, an empty measure, a backup past its
// measure's start, a forward after it that lands where the file's own clock
// puts it, a forward past the bar's end, a note of a negative duration,
// endings without a number, a repeat that opens a bar of a
// resting voice, a bar too long in a part beside one whose divisions
// cannot count the difference, a bar rest that the file's divisions round,
// notes the score writes shorter than the file, divisions that change
// inside a measure, a measure short or long of its bar by a length no rest
// or meter says, a hidden voice's forward of a 1/512 and dotted values that
// coarse divisions round to other values. The bar counts are
// those an outside MusicXML
// reader gives the same files; what the export gives back of them is
// checked by the export's round trip over every fixture.
#include "MusicXmlTestSupport.h"

#include "../model/ScoreText.h"

#include "api/Zoreduv.h"
#include "fileformat/XmlValues.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using musicxmltest::barsOf;

namespace musicxmlbarstest {

class MusicXmlImportBarsTest : public musicxmltest::OpenedFixtureTest
{
};

QString barsMusic(const Score& score)
{
    return scoretext::compactSystems(score).join(QStringLiteral(" / "));
}

TEST_F(MusicXmlImportBarsTest, EveryMeasureOfTheFileIsABar)
{
    const struct
    {
        const char* fixture;
        int bars;            // the file's measures, a pickup not counted
        const char* music;   // the systems in the compact text form, joined by " / "
    } cases[] = {
        // The viola's second measure holds two bar rests without a backup:
        // that bar is as long as both in the viola, the oboe's bar is filled
        // to it with hidden rests, and the third measure is the third bar.
        { "roundtrip/rests_overfull.musicxml", 3,
          "treble key:8 3/4 d,2 b,4 6/4 a,2. x4 x4 x4 3/4 g,2. | ; alto key:8 3/4 g,2. 6/4 r2. r2. 3/4 d,2. |" },
        // The bassoon's last measure holds one eighth: hidden rests fill it
        // before its final bar line; no bar follows the final bar line.
        { "roundtrip/short_last_bar.musicxml", 2,
          "treble 2/4 e4 c4 | g8 r8 r4 :| ; treble 2/4 g,2 | c8 r8 r4 :| ; bass 2/4 c4 g,4 | c8 x4 x8 :|" },
        // The pickup's hidden rest typed whole lasts the quarter its duration
        // says: a pickup of one quarter and two bars.
        { "roundtrip/pickup_hidden_rest.musicxml", 2,
          "treble key:6 3/4 c,4 bar f2 e,4 | f2. |. & treble key:6 3/4 x4 bar a,2. | a,2. |." },
        // No time signature: each measure of the file is a bar (2, 3, 2 and 4
        // quarters long).
        { "bars_without_time.musicxml", 4, "treble open d,4 f,4 bar g,4 a,2 bar g,4 f,4 bar e,2 d,2 |." },
        // The time signature after the backup holds for the upper staff too.
        { "bars_time_after_backup.musicxml", 3,
          "treble key:9 2/4 a,4 fis,4 | g,2 | fis,2 | ; bass key:9 2/4 d2 | b,2 | d2 |" },
        // The empty second measure is a bar of hidden rests.
        { "bars_empty_measure.musicxml", 4, "treble 4/4 c2 e2 | x1 | d1 | c1 | ; bass 4/4 c1 | x1 | g,1 | c1 |" },
        // The left hand starts with its measure although the backup before it
        // goes back much further.
        { "bars_backup_past_start.musicxml", 2, "treble 4/4 e1 | d1 | ; bass 4/4 c1 | g,1 |" },
        // The hidden cue voice's note after a backup far past the bar's start
        // stands at the bar's start; the forward after it lands where the
        // file's own clock puts it, on the third quarter, and the two cue
        // eighths follow there. The forward of 40 whole notes in the second
        // bar ends at its bar line.
        { "notkept/bars_forward_after_backup_past_start.musicxml", 3, "treble 4/4 e2 d2 | f1 | e1 | & treble 4/4 g4 x4 a8 b8 x4 | g4 x4 x4 x4 | x4 x4 x4 x4 | ; "
          "bass 4/4 c1 | g,1 | c1 |" },
        // The triplet eighth whose duration is negative lasts a triplet
        // eighth, and the bass starts with its bar; the quarter that lasts 65
        // whole notes by its duration is a quarter.
        { "notkept/bars_note_duration_negative.musicxml", 2, "treble 2/4 c8t d8t e8t f4 | g4 a4 | ; bass 2/4 c2 | g,2 |" },
        // The hidden rest typed as a dotted quarter lasts the quarter and the
        // sixteenth its duration says: the first bar is no longer than its
        // metre.
        { "bars_hidden_rest_typed_longer.musicxml", 2, "treble 3/4 g,16 d,16 e,16 c,16 b,,16 d,16 c,16 x4 x16 | e,2. | ; bass 3/4 c2. | g,2. |" },
        // The cadenza's forward in the lower staff goes past the metre but
        // not past the upper staff's eighths: the second quarter stands at
        // the cadenza's last quarter, and the cadenza is one bar.
        { "bars_cadenza_forward_past_metre.musicxml", 2, "treble 4/4 c8 d8 e8 f8 g8 f8 e8 d8 2/4 c2 | ; bass 4/4 c4 x4 x4 g,4 2/4 c2 |" },
        // The lower staff's hidden rest after the backup in its own voice
        // fills only what the cadenza has after the hidden quarter (a
        // quarter): the cadenza is as long as the upper staff writes it.
        { "bars_hidden_rest_over_own_voice.musicxml", 2,
          "treble 4/4 d2 c4 d16 e16 f16 g16 3/4 b,2. | ; bass 4/4 g,2 x4 x4 3/4 g,2. |" },
        // Without divisions the durations count in quarters: the one measure
        // is a bar of a whole note, closed by its bar line.
        { "bars_without_divisions.musicxml", 1, "treble open a,1 bar" },
        // The repeat opens the second bar in the resting lower voice too,
        // before its hidden rests.
        { "bars_repeat_in_resting_voice.musicxml", 3,
          "bass 2/4 g2 |: e4 f4 | g2 :| & bass 2/4 c2 |: x4 x4 | x4 x4 :|" },
        // The cello counts whole quarters only: the violin's bar a sixteenth
        // too long gets a hidden sixteenth in the cello as well.
        { "bars_overfull_coarse_divisions.musicxml", 3,
          "treble 3/4 c2. 13/16 d4 e4 f4 g16 3/4 c2. |. ; bass 3/4 c2. 13/16 g,4 a,4 b,4 x16 3/4 c2. |." },
        // The viola's rest without a type lasts its bar as the file rounds
        // it (14 of 15 divisions): it is the whole bar.
        // Seventeen eighths in the time of three are written as tuplets of
        // 32nds that the score holds (nine and eight, each in the time of
        // six: the compact form marks triplets alone) filling the three
        // eighths; a note without a type and a half of four dots are
        // written shorter than the file has them, and hidden rests make up
        // the rest of their bars before the next note.
        { "notkept/bars_notes_written_short.musicxml", 4,
          "treble 2/4 c32 c32 c32 c32 c32 c32 c32 c32 c32 c32 c32 c32 c32 c32 c32 c32 c32 "
          "d8 | e4. f8 4/4 g2... x32 a32 | c1 |." },
        // The cello changes its divisions inside a measure: the notes after
        // the change and the backup over the whole measure count in the new
        // ones from where the measure stands.
        { "bars_divisions_change.musicxml", 3,
          "treble 4/4 c1 | d1 | e1 | ; bass 4/4 c1 | g4 a4 b2 | c1 | & bass 4/4 x4 x4 x4 x4 | e,1 | x4 x4 x4 x4 |" },
        // The violin's first measure is ten divisions short of its bar, its
        // long note without a type two more short of its duration: together
        // what its written notes lack is a 1/256, one hidden rest, and the
        // second bar begins in both parts at the same time.
        { "notkept/bars_column_short_by_rounding.musicxml", 3,
          "treble 4/4 f2... x64 x128 x256 f32 x256 | g2 e2 | c1 |. ; bass 4/4 f1 | c2 g,2 | c1 |." },
        // An invisible note without a value is left out; the thirty-seconds
        // after it begin where the file puts them, after a hidden rest of
        // its length (5/24 of a quarter), not at its place. One that lasts
        // a sixteenth is kept as a hidden sixteenth.
        { "notkept/notes_invisible_without_value.musicxml", 2,
          "treble 2/4 c4 b,4 | a,2 |. & "
          "treble 2/4 x4 x32 x32t c32 b,32 c32 b,32 c32 b,32 x64t | a,16 g,32 x4 x8 x32 |." },
        // Notes without a type as long as a quarter with three dots are
        // written as that value: no hidden rest after them.
        { "notes_typeless_three_dots.musicxml", 2, "bass key:5 4/4 bes,4... bes,32 b,4... b,32 | c,1 |." },
        // The violin's first measure is longer than its bar by a rest
        // without a type of a length no metre says; it is written as a
        // 1/64, and the bar is as long as the violin writes it (73/64), its
        // lower voice and the cello filled to it.
        { "notkept/bars_overfull_by_rounding.musicxml", 3,
          "treble 73/64 a,2. a,4 a,16 a,64 b,64 c64 d64 e64 f64 g64 x64 9/8 g2. f4. | e2. d4. |. & "
          "treble 73/64 e,2. d,4. x64 9/8 x4 x4 x4 x4 x8 | x4 x4 x4 x4 x8 |. ; "
          "bass 73/64 a,2. a,4. x64 9/8 g2. f4. | e2. d4. |." },
        // A hidden voice's forward of a 1/512 and its forward of a half are
        // said together by hidden rests: the second bar begins in both
        // voices at the same time. The system the library splits off after
        // the first bar has the first voice only: the hidden voice writes
        // nothing in bars 2 and 3.
        { "notkept/bars_hidden_voice_forward_of_a_512th.musicxml", 3,
          "treble 4/4 f2 g2 | & treble 4/4 f64... g64... f64... g64... f64... g64... f64... g64... f64... g64... "
          "f64... g64... f64... g64... f64... g64... f64... x256. x4 x8 x16 x32 x64 x128 x256 | / treble a1 | g2 e2 |." },
        // The horn's divisions (one a quarter) cannot say its dotted
        // quarters and its eighth: it writes them rounded, the first bar's
        // dotted quarters as halves. Its notes last what their types say,
        // as the flute's, and fill each bar of 6/8.
        { "notkept/bars_dotted_values_of_coarse_divisions.musicxml", 3,
          "treble 6/8 a,4. b,4. | c2. | d2. |. ; bass 6/8 f4. g4. | a8 b4 c'4. | d'2. |. & bass 6/8 c2. | x4 x4 x4 | x4 x4 x4 |." },
        { "bars_rounded_bar_rest.musicxml", 3,
          "treble 6/8 g,4. a,4. | b,2. | c4. g,4. | ; alto 6/8 e4 f4 g4 | r1 | e2. |" },
        // The lower staff's hidden rest without a type lasts the whole
        // second measure, 23 eighths in 4/4: a length the divisions say, not
        // a rounding of three bars of 4/4, so no voice runs past the bar.
        { "roundtrip/overfull_bar_hidden_rest.musicxml", 3,
          "treble 4/4 c2 e2 23/8 d1 f1 e2 d4 c8 4/4 g,1 |. ; "
          "bass 4/4 c1 23/8 x4 x4 x4 x4 x4 x4 x4 x4 x4 x4 x4 x8 4/4 c1 |. & "
          "bass 4/4 x4 x4 x4 x4 23/8 g,1 a,1 b,2. c8 4/4 x4 x4 x4 x4 |." },
        // Only the violin asks for the new system and the new page: the
        // cello's third and fifth measures begin them too, none of its notes
        // left behind.
        // The second ending begins a new system with a left bar line that
        // says only the ending's start: the system begins with its bar's
        // notes, and the first ending's measure has no bar line between it
        // and the bar before but the metre's.
        { "bars_ending_at_system_start.musicxml", 4, "bass 2/4 c2 | g,2 :| / bass e2 bar c2 |." },
        // The viola's second, third and fourth measures are a quarter too
        // long, the third and the fourth each on a new system: one meter of
        // three quarters holds over the three bars across both system
        // breaks, and 2/4 comes back after them.
        { "bars_overfull_across_system_break.musicxml", 5,
          "treble 2/4 e2 3/4 d2 x4 | ; alto 2/4 c2 3/4 g,4 a,4 b,4 | / treble c2 x4 | ; alto c4 d4 e4 | / "
          "treble d2 x4 2/4 b,2 |. ; alto f4 e4 d4 2/4 c2 |." },
        { "bars_break_in_first_part.musicxml", 5,
          "treble 2/4 c4 d4 | e4 f4 | ; bass 2/4 c4 g,4 | a,4 f,4 | / treble g4 a4 | g2 | ; bass e,4 f,4 | g,2 | / "
          "treble e4 c4 |. ; bass c2 |." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        Score* score = open(QString::fromLatin1(c.fixture));
        ASSERT_NE(score, nullptr);
        EXPECT_EQ(barsMusic(*score).toStdString(), std::string(c.music));
        EXPECT_EQ(barsOf(*score), c.bars);
    }
}

// Endings the score's endings cannot say are kept as the nearest ending and
// counted: a number list with a gap ("1, 3") keeps its first number, an
// ending without number or text counts on from the ending before it, and
// the stop of an ending that never began draws nothing.
TEST(MusicXmlImportBarsLosses, EndingsTheScoreCannotSayAreCounted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const musicxmltest::Conversion conversion =
        musicxmltest::convert(musicxmltest::fixturePath(QStringLiteral("notkept/bars_endings_not_kept.musicxml")),
                              dir.path());
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    QStringList voltas;
    for (const XmlNode& volta : musicxmltest::elementsAt(
             conversion.score, QStringLiteral("systems/system/staves/staff/voices/voice/noteObjects/chord/"
                                              "drawObjects/drawObj/volta"))) {
        QString numbers = QString::fromLatin1(volta.getAttribute("firstNumber"));
        if (volta.getAttribute("lastNumber"))
            numbers += QLatin1Char('-') + QString::fromLatin1(volta.getAttribute("lastNumber"));
        voltas << numbers;
    }
    EXPECT_EQ(voltas.join(QStringLiteral(" ")).toStdString(), "1 2 3");
    const QVector<QPair<QString, int>> expected = { { QStringLiteral("endingNumberList"), 1 },
                                                    { QStringLiteral("endingWithoutStart"), 1 },
                                                    { QStringLiteral("endingWithoutNumber"), 1 } };
    EXPECT_EQ(conversion.losses, expected);
}

// A note without a type that no value says, a measure longer than its bar
// by a length no meter says and durations that round their types' values to
// other values are the files' errors: the save names them.
TEST(MusicXmlImportBarsLosses, BarsMeasuredByTheirWrittenValuesAreCounted)
{
    const struct
    {
        const char* fixture;
        const char* kind;
        int count;
    } cases[] = {
        { "notkept/bars_column_short_by_rounding.musicxml", "noteWithoutType", 1 },
        { "notkept/bars_overfull_by_rounding.musicxml", "overfullBarRounded", 1 },
        // The horn's two dotted quarters written as halves, its eighth and
        // its dotted quarter written as quarters; not its quarter.
        { "notkept/bars_dotted_values_of_coarse_divisions.musicxml", "durationRoundedByDivisions", 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const musicxmltest::Conversion conversion =
            musicxmltest::convert(musicxmltest::fixturePath(QString::fromLatin1(c.fixture)), dir.path());
        ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
        const QVector<QPair<QString, int>> expected{ { QString::fromLatin1(c.kind), c.count } };
        EXPECT_EQ(conversion.losses, expected);
    }
}

// A forward past its bar's end and a note whose duration is negative or
// longer than 64 whole notes are the files' errors: the file is converted
// (its bars as EveryMeasureOfTheFileIsABar gives them), and the save names
// each of them.
TEST(MusicXmlImportBarsLosses, ForwardsPastTheBarEndAndImpossibleDurationsAreCounted)
{
    const struct
    {
        const char* fixture;
        QVector<QPair<QString, int>> losses;
    } cases[] = {
        // The forward that lands by the file's clock and the one that ends
        // at its bar line; the backup before the first.
        { "notkept/bars_forward_after_backup_past_start.musicxml",
          { { QStringLiteral("forwardPastBarEnd"), 2 }, { QStringLiteral("backupBeforeBarStart"), 1 } } },
        // The triplet eighth of a negative duration and the quarter of 65
        // whole notes.
        { "notkept/bars_note_duration_negative.musicxml", { { QStringLiteral("durationFromType"), 2 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const musicxmltest::Conversion conversion =
            musicxmltest::convert(musicxmltest::fixturePath(QString::fromLatin1(c.fixture)), dir.path());
        ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
        EXPECT_EQ(conversion.losses, c.losses);
    }
}

// A backup past its measure's start is the file's error: it is read as a
// backup to the start, the file is converted, and the save reports it.
TEST(MusicXmlImportBarsLosses, ABackupPastTheMeasureStartIsCounted)
{
    const struct
    {
        const char* name;
        const char* backup;
        int losses;
    } cases[] = {
        { "to the start", "4", 0 },
        { "one quarter past it", "5", 1 },
        { "96 whole notes past it", "388", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString input = dir.filePath(QStringLiteral("in.musicxml"));
        const QString measure =
            QStringLiteral("<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                           "<staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef>"
                           "<clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>"
                           "<note><pitch><step>E</step><octave>5</octave></pitch><duration>4</duration><voice>1</voice>"
                           "<type>whole</type><staff>1</staff></note>"
                           "<backup><duration>%1</duration></backup>"
                           "<note><pitch><step>C</step><octave>3</octave></pitch><duration>4</duration><voice>2</voice>"
                           "<type>whole</type><staff>2</staff></note>")
                .arg(QLatin1String(c.backup));
        ASSERT_TRUE(musicxmltest::writeFile(input, musicxmltest::onePart({ measure, measure })));
        const QString out = dir.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(out));
        const musicxmltest::Conversion conversion = musicxmltest::convert(input, out);
        ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
        QVector<QPair<QString, int>> expected;
        if (c.losses > 0)
            expected.append({ QStringLiteral("backupBeforeBarStart"), c.losses * 2 });
        EXPECT_EQ(conversion.losses, expected);
        // Both staves hold a whole note in each bar; the lower one starts
        // with the bar, as the upper one (no rest before it).
        const QList<XmlNode> staves = musicxmltest::elementsAt(conversion.score, QStringLiteral("systems/system/staves/staff"));
        ASSERT_EQ(staves.size(), 2);
        for (const XmlNode& staff : staves) {
            EXPECT_EQ(musicxmltest::childNames(staff.firstChild("voices").firstChild("voice").firstChild("noteObjects"))
                          .toStdString(),
                      "clefSign timeSign chord timeSign chord");
        }
    }
}

} // namespace musicxmlbarstest
