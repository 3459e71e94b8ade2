// The older binary score format: files built field by field read into the
// expected staves, voices and objects in all three versions; lyrics, ties,
// graphic records and pictures; and damaged files refused with a message and
// no score, without reading outside the data.
#include "../fileformat/XmlStateFixture.h"
#include "../model/ScoreText.h"
#include "LegacyStreamSupport.h"
#include "OlderBinaryBuilder.h"

#include "api/Zoreduv.h"
#include "drawobj/CBracketObj.h"
#include "drawobj/CLineObj.h"
#include "drawobj/CMetafileObj.h"
#include "drawobj/CRectEllipseObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CSlurObj.h"
#include "drawobj/CVoltaObj.h"
#include "drawobj/CWedgeObj.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "layout/LayoutBracket.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace scoreolderbinarytest {

using legacystreamsupport::loadScore;

using namespace olderbinary;

// Both lists live at namespace level because the handlers that fill them are plain functions
// without access to the fixture. They outlast a single test, so SetUp empties them, and a test
// that checks the messages of one load among several clears them again first.
QStringList messages;
QStringList warnings;
// The Qt handler that was active before the test. captureWarning passes messages on to it, and
// TearDown reinstalls it.
QtMessageHandler previousQtHandler = nullptr;

// Matches the plain function type that ScoreFileContainer::setMessageHandler takes, so a test can
// check the exact texts reported while loading, including that there were none.
void captureMessage(const QString& text)
{
    messages << text;
}

// Warnings are collected and not passed on, so expected ones do not reach the previous handler.
// Debug output is dropped, and the remaining kinds go to the previous handler if there is one,
// which keeps critical and fatal messages visible.
void captureWarning(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg)
        warnings << text;
    else if (previousQtHandler && type != QtDebugMsg)
        previousQtHandler(type, context, text);
}

// Takes the object by value and returns the changed copy, so it can wrap chord(...) directly
// inside an initializer list.
Object withTuplet(Object o, int count)
{
    o.tuplet = count;
    return o;
}

// Two stave layouts under one brace and one barline group; a first system
// with a melody in 3/4 and G major over a bass of two voices, whose last
// chords tie into the second system.
File twoSystemFile(int version)
{
    File f;
    f.version = version;
    f.layouts.resize(2);
    f.layouts[0].description = "Oben";
    f.layouts[0].name = "Violine\\Geige";
    f.layouts[0].abbrev = "Vl.";
    f.layouts[0].marks = "1 1";
    f.layouts[1].clef = kBass;
    // A sound is an index into the reader's tables, not an instrument number. Index 3 is expected
    // to come back as instrument 43 with volume 97.
    f.layouts[1].sound = 3;
    f.layouts[1].marks = "7 7";
    f.header.text = "Links\\Mitte\\Rechts";
    f.footer.text = "Seite \\ Fuss";
    f.footer.y = 20;
    f.footer.align = 2;
    f.footer.notOnFirstPage = true;

    SystemRecord first;
    first.flags1 = 127 << 8 | 0x2 | 0x1;   // meters shown, justified
    first.flags2 = 0x8000 | 2 << 11;        // page break, two bars to add to the next system's count
    Entry melody;
    // The first number of chord() and rest() is the note value: 0 whole, 1 half, 2 quarter, 3
    // eighth. Chord members are scale steps from the tonic of the key in effect. Under key 8 step
    // 0 reads back as g, 3 as c and -7 as g with a comma; under key 7 step 0 would be c. The three
    // triplet eighths fill one quarter, so the melody makes two bars of 3/4.
    melody.objects = {signs(kTreble, 8, 3), chord(2, {0}), chord(2, {2, 4}), rest(2),
                      withTuplet(chord(3, {1}), 3), withTuplet(chord(3, {2}), 3), withTuplet(chord(3, {3}), 3),
                      chord(2, {4}), tied(chord(2, {0})), terminator()};
    Entry bass;
    bass.layout = 1;
    // The kind decides the stem direction of the voice: 1 gives stemDir 1, 2 gives -1, and the
    // melody, which leaves the kind alone, gives 0.
    bass.kind = 1;
    // Deliberately above the largest accepted distance; it must read back as 100.
    bass.extraTop = 150;
    // The whole rest fills one bar although the meter is 3/4: the half rest and the quarter make
    // the first bar, rest(0) the second, so the bass is as long as the melody.
    bass.objects = {signs(kBass, 8, 3), rest(1), chord(2, {-7}), rest(0), terminator()};
    Entry bassSecond;
    bassSecond.layout = 1;
    // Kind 2 puts the entry into the stave of the entry before it as a second voice. Without it, a
    // repeated layout index would mean a second stave of the same layout, which is refused.
    bassSecond.kind = 2;
    // The middle of three tied chords is tied into and ties on.
    bassSecond.objects = {signs(kBass, 8, 3), chord(1, {-3}), chord(2, {-2}), tied(chord(2, {-4})),
                          tied(chord(2, {-4})), tied(chord(2, {-4})), terminator()};
    first.entries = {melody, bass, bassSecond};

    SystemRecord second;
    Entry melody2;
    // The first chord is written without tied(). Its incoming tie has to be carried over from the
    // last chord of the melody in the first system.
    melody2.objects = {signs(kTreble, 8, 3), chord(1, {0}), chord(2, {1}), terminator()};
    Entry bass2;
    bass2.layout = 1;
    bass2.objects = {signs(kBass, 8, 3), rest(0), terminator()};
    Entry bassSecond2;
    bassSecond2.layout = 1;
    bassSecond2.kind = 2;
    // This voice ends with a rest instead of terminator(). Rests at the end are read, so both
    // quarter rests must appear in the result.
    bassSecond2.objects = {signs(kBass, 8, 3), chord(1, {-4}), rest(2), rest(2)};
    second.entries = {melody2, bass2, bassSecond2};
    f.systems = {first, second};
    return f;
}

} // namespace scoreolderbinarytest

// Redirects the two channels a load can report through, the score file messages and Qt's warnings,
// into the lists above for the duration of one test. Both handlers are process-wide, so each test
// must put back what it found.
class ScoreOlderBinaryTest : public XmlStateTest
{
protected:
    void SetUp() override
    {
        XmlStateTest::SetUp();
        scoreolderbinarytest::messages.clear();
        scoreolderbinarytest::warnings.clear();
        previous = ScoreFileContainer::setMessageHandler(&scoreolderbinarytest::captureMessage);
        // qInstallMessageHandler returns the handler it replaces. It is kept in the namespace and
        // not in the fixture because captureWarning, a free function, has to reach it.
        scoreolderbinarytest::previousQtHandler = qInstallMessageHandler(&scoreolderbinarytest::captureWarning);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, with the base fixture last.
        qInstallMessageHandler(scoreolderbinarytest::previousQtHandler);
        ScoreFileContainer::setMessageHandler(previous);
        XmlStateTest::TearDown();
    }

    ScoreFileContainer::MessageHandler previous = nullptr;
};

// Compares the music as compact text first, then checks what that text does not show: flags, stem
// directions, the tie flags at both ends, layouts and page texts.
TEST_F(ScoreOlderBinaryTest, TwoSystemsReadIntoTheirStavesAndVoices)
{
    using namespace scoreolderbinarytest;
    std::unique_ptr<Score> score = loadScore(twoSystemFile(2).build());
    ASSERT_TRUE(score) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(score->fileType, 2);
    // The last chord of every voice closes it and is not read; a rest there is.
    EXPECT_EQ(scoretext::compactSystems(*score),
              QStringList({"treble key:8 3/4 g4 <b d>4 r4 | a8t b8t c8t d4 g4~ | ; "
                           "bass key:8 3/4 r2 g,4 | r1 | & bass key:8 3/4 d,2 e,4 | c,4~ c,4~ c,4~ |",
                           "treble key:8 g2 a4 | ; bass key:8 r1 | & bass key:8 c,2 r4 | r4"}));

    const ::System* first = score->System(0);
    const ::System* second = score->System(1);
    EXPECT_TRUE(first->flags & ::System::JustifiedFlag);
    EXPECT_TRUE(first->flags & ::System::PageBreakFlag);
    EXPECT_EQ(first->flags & ::System::InstrNotationMask, 0x10u) << "short instrument names";
    EXPECT_EQ(first->leftIndent, -1);
    // The count is stored in the flags of the first system but belongs to the one after it, so it
    // is checked on the second.
    EXPECT_EQ(second->nAdd, 2);
    EXPECT_EQ(first->Tempo(0), 96.0f);
    EXPECT_EQ(second->beamGrouping, 3);
    EXPECT_EQ(first->GetStave(1)->extraDistTop, 100) << "clamped";
    EXPECT_EQ(first->GetStave(0)->GetVoice(0)->stemDir, 0);
    EXPECT_EQ(first->GetStave(1)->GetVoice(0)->stemDir, 1);
    EXPECT_EQ(first->GetStave(1)->GetVoice(1)->stemDir, -1);

    // Ties: within a voice, in a chain (both flags) and across the system break.
    auto chordAt = [&](const ::System* system, int stave, int voice, int index) {
        const NoteObj* obj = system->GetStave(stave)->GetVoice(voice)->GetNoteObj(index);
        EXPECT_TRUE(obj && obj->Type() == NoteObj::TypeChord);
        return static_cast<const NChord*>(obj);
    };
    const VozOvudo* chain = first->GetStave(1)->GetVoice(1);
    // Counting from the end avoids depending on how many signatures come first. The closing chord
    // leaves no object behind, so the last object is the third of the tied chords.
    const int last = chain->NNoteObjs() - 1;
    // TieFlag(false) asks whether the chord is tied to the one before, TieFlag(true) whether it
    // ties on to the next. The chain starts here, so nothing leads in; the middle chord must have
    // both flags.
    EXPECT_FALSE(chordAt(first, 1, 1, last - 2)->TieFlag(false));
    EXPECT_TRUE(chordAt(first, 1, 1, last - 1)->TieFlag(false));
    EXPECT_TRUE(chordAt(first, 1, 1, last - 1)->TieFlag(true));
    EXPECT_TRUE(chordAt(first, 1, 1, last)->TieFlag(false));
    // The second system does not show its meter, so clef and key take indexes 0 and 1 and the
    // first chord is at 2. The tie must find its way by stave and voice, not just to the first
    // voice of the stave.
    EXPECT_TRUE(chordAt(second, 1, 1, 2)->TieFlag(false)) << "tied from the previous system's second voice";
    EXPECT_TRUE(chordAt(second, 0, 0, 2)->TieFlag(false)) << "tied from the previous system's melody";
    EXPECT_FALSE(chordAt(second, 0, 0, 3)->TieFlag(false));

    // Stave layouts: names split at the backslash, sounds from the tables, groups from the marks.
    const CScoreLayout& layout = score->layout;
    ASSERT_EQ(layout.NStaveLayouts(), 2);
    EXPECT_EQ(layout.normalLineDist, 180);
    EXPECT_EQ(layout.smallLineDist, 120);
    EXPECT_EQ(layout.StaveLayout(0)->name, L"Violine");
    EXPECT_EQ(layout.StaveLayout(0)->pairName, L"Geige");
    EXPECT_EQ(layout.StaveLayout(0)->abbrev, L"Vl.");
    EXPECT_EQ(layout.StaveLayout(0)->description, L"Oben");
    EXPECT_EQ(layout.StaveLayout(1)->description, L"_2");
    EXPECT_TRUE(layout.StaveLayout(1)->defaultClef.IsBass());
    EXPECT_EQ(layout.StaveLayout(0)->sounds.first().instr, 0) << "the first entry's top bit is ignored";
    EXPECT_EQ(layout.StaveLayout(1)->sounds.first().instr, 43);
    EXPECT_EQ(layout.StaveLayout(1)->sounds.first().volume, 97);
    ASSERT_EQ(layout.brackets.size(), 1);
    EXPECT_TRUE(layout.brackets.first()->curly);
    EXPECT_EQ(layout.brackets.first()->to, 1);
    EXPECT_EQ(layout.StaveLayout(0)->barlineMode, 3);
    EXPECT_EQ(layout.StaveLayout(1)->barlineMode, 1);

    // Page texts: the header's two backslashes give three texts; the footer's one stays in its text.
    EXPECT_EQ(score->marginsOdd[1], 1500);
    EXPECT_EQ(score->marginsEven[0], 2000);
    const NoteObj* holder = score->PageBackground();
    // Three header texts and one footer text. The assertion also protects the loop below, which
    // fetches exactly four objects.
    ASSERT_EQ(holder->NDrawObjs(), 4);
    QStringList texts;
    for (int i = 0; i < 4; ++i) {
        const auto* text = dynamic_cast<const CSimpleTextObj*>(holder->GetDrawObj(i));
        ASSERT_TRUE(text);
        // Text, position and alignment go into one string so that a single comparison covers all
        // four. In 1/100 mm the header's y is 1000 - 1500 = -500, times 32 / 180 gives -89. The
        // footer's is 29700 - 2000 - 1500 = 26200, which gives 4658. The full width 17000 gives
        // 3022.
        texts << QStringLiteral("%1@%2,%3/%4").arg(text->text).arg(text->pos.x()).arg(text->pos.y()).arg(text->align);
    }
    // x: 0, half and all of the content width (17000) in 1/32 line distance (180); y from the top margin
    // (1500): the header at 10 mm, the footer 20 mm above the bottom of the 29700 high paper.
    EXPECT_EQ(texts, QStringList({"Links@0,-89/0", "Mitte@1511,-89/1", "Rechts@3022,-89/2",
                                  "Seite \\ Fuss@3022,4658/2"}));
    EXPECT_TRUE(holder->GetDrawObj(0)->flags & DrawObj::FirstPageFlag);
    // Leaving the footer off the first page must clear that one flag and keep the footer on the
    // later pages, hence the check for even pages next to it.
    EXPECT_FALSE(holder->GetDrawObj(3)->flags & DrawObj::FirstPageFlag) << "not on the first page";
    EXPECT_TRUE(holder->GetDrawObj(3)->flags & DrawObj::EvenPagesFlag);
}

// Writes the same music in each of the three versions. A header field read with the wrong size or
// in the wrong version would shift everything behind it, so the unchanged music shows that the
// reader stays in step.
TEST_F(ScoreOlderBinaryTest, EveryVersionReadsItsOwnHeader)
{
    using namespace scoreolderbinarytest;
    const QStringList music = {"treble key:8 3/4 g4 <b d>4 r4 | a8t b8t c8t d4 g4~ | ; "
                               "bass key:8 3/4 r2 g,4 | r1 | & bass key:8 3/4 d,2 e,4 | c,4~ c,4~ c,4~ |",
                               "treble key:8 g2 a4 | ; bass key:8 r1 | & bass key:8 c,2 r4 | r4"};
    for (int version : {0, 1, 2}) {
        SCOPED_TRACE(version);
        File file = twoSystemFile(version);
        file.firstPageNumber = 5;
        file.systemsTop = 7;
        file.systemsBetween = 3;
        std::unique_ptr<Score> score = loadScore(file.build());
        ASSERT_TRUE(score) << messages.join('\n').toStdString();
        EXPECT_EQ(scoretext::compactSystems(*score), music);
        // The file type stands for the format as a whole and does not follow the version inside
        // the file.
        EXPECT_EQ(score->fileType, 2);
        EXPECT_EQ(score->layout.systemsTop, 7);
        EXPECT_EQ(score->layout.systemsBetween, 3);
        EXPECT_EQ(score->layout.StaveLayout(1)->sounds.first().instr, 43);
        // Version 0 does not deliver a first page number, so the 5 set above is lost and the score
        // starts at page 1.
        EXPECT_EQ(score->firstPageNumber, version >= 1 ? 5 : 1);
        EXPECT_EQ(score->barNumbersAtSystems, version == 2);
        if (version == 2) {
            EXPECT_EQ(score->barNumbersFrame, 1);
            EXPECT_EQ(score->barNumbersX, 3);
            EXPECT_EQ(score->barNumbersY, -4);
        }
        EXPECT_EQ(score->beamFlatteningFromMax, 34);
    }
}

// In this format the last chord of a voice marks its end and is not music. Each case ends a voice
// differently to pin down when the last object is dropped: three quarter chords give two, while a
// chord followed by a rest gives both.
TEST_F(ScoreOlderBinaryTest, TheLastChordOfAVoiceIsNotRead)
{
    using namespace scoreolderbinarytest;
    struct Case {
        const char* what;
        QVector<Object> objects;
        QString voice;
    };
    const Case cases[] = {
        {"a chord at the end is dropped", {signs(kTreble, 7, 2), chord(2, {0}), chord(2, {1}), chord(2, {2})},
         "treble 2/4 c4 d4 |"},
        {"a rest at the end is read", {signs(kTreble, 7, 2), chord(2, {0}), rest(2)}, "treble 2/4 c4 r4 |"},
        {"a voice of one chord is left with its signatures", {signs(kTreble, 7, 2), chord(2, {0})},
         "treble 2/4"},
        {"an object without duration at the end changes nothing", {signs(kTreble, 7, 2), chord(2, {0}),
                                                                     rest(2), signs(kNoClef, kNoKey, kNoMeter)},
         "treble 2/4 c4 r4 |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        File file;
        SystemRecord system;
        // Has the system show its meter, which is why the expected texts contain 2/4.
        system.flags1 |= 0x2;
        Entry entry;
        entry.objects = c.objects;
        system.entries = {entry};
        file.systems = {system};
        std::unique_ptr<Score> score = loadScore(file.build());
        ASSERT_TRUE(score) << messages.join('\n').toStdString();
        EXPECT_EQ(scoretext::compactSystems(*score), QStringList{c.voice});
    }
}

// Reads two verses from one text, separated by a line break, and lists for every chord what it
// received. The voice has six chords before the terminator; the rest between them takes no
// syllable.
TEST_F(ScoreOlderBinaryTest, LyricLinesGoToTheChordsSyllableBySyllable)
{
    using namespace scoreolderbinarytest;
    File file;
    file.version = 1;
    file.spaceSubstitute = '+';
    SystemRecord system;
    Entry entry;
    // Traced for the first line: Hal, le and lu go to chords 1 to 3, each tilde moves one chord
    // further, so chords 4 and 5 belong to lu and ja lands on chord 6. The leading "1. " becomes
    // the verse number and not part of the syllable.
    entry.lyrics = "1. Hal-le-lu~~ja\r\n2. Gott+sei_ Dank";
    entry.objects = {signs(kTreble, 7, 4), chord(2, {0}), chord(2, {1}), chord(2, {2}), rest(2),
                     chord(2, {3}), chord(2, {4}), chord(2, {5}), terminator()};
    system.entries = {entry};
    file.systems = {system};
    std::unique_ptr<Score> score = loadScore(file.build());
    ASSERT_TRUE(score) << messages.join('\n').toStdString();
    const VozOvudo* voice = score->System(0)->GetStave(0)->GetVoice(0);
    EXPECT_EQ(voice->firstLine, 12);
    EXPECT_EQ(voice->lineDist, 4);
    EXPECT_EQ(voice->fonts.first().LogFont().height, -1440);

    QStringList verses[2];
    for (const NoteObj* obj : voice->objects) {
        if (obj->Type() != NoteObj::TypeChord)
            continue;
        for (int verse = 0; verse < 2; ++verse) {
            LyricSyllable s;
            if (!static_cast<const NChord*>(obj)->GetVerse(verse, s)) {
                // A chord without this verse gets a bare dash, which keeps it apart from a chord
                // whose syllable exists but is empty, such as [||L].
                verses[verse] << QStringLiteral("-");
                continue;
            }
            // The parts are verse number, text and flags: L for left aligned, E for extender, H
            // for hyphen. A flag that is not set adds nothing.
            verses[verse] << QStringLiteral("[%1|%2|%3%4%5]")
                                 .arg(s.verseNumber, s.text)
                                 .arg(s.leftAligned ? "L" : "")
                                 .arg(s.extender ? "E" : "")
                                 .arg(s.hyphen ? "H" : "");
        }
    }
    // "lu" reaches two more chords (left aligned, marked again); the chord reached last is passed over.
    EXPECT_EQ(verses[0], QStringList({"[1. |Hal|H]", "[|le|H]", "[|lu|L]", "[||L]", "-", "[|ja|]"}));
    // The space substitute is a blank in the syllable; an underscore draws an extender.
    EXPECT_EQ(verses[1], QStringList({"[2. |Gott sei|]", "[|Dank|]", "-", "-", "-", "-"}));
}

TEST_F(ScoreOlderBinaryTest, GraphicRecordsBecomeDrawingObjects)
{
    using namespace scoreolderbinarytest;
    File file;
    SystemRecord system;
    Entry entry;
    Object first = chord(2, {0});
    // Nine records on one chord. The unknown one sits in the middle, so the line, rectangle and
    // texts behind it prove that it was skipped by its full length.
    first.graphics = {slurRecord(2, {-32, 0, -64, -96, 64, -96, 32, 0}), wedgeRecord(0, 200, 10, 40, 30),
                      voltaRecord(3, 100, 0, -150, 0x10), unknownRecord(12), lineRecord(1, 0, 0, 64, 64, 0x23),
                      rectRecord(0, 0, 0, 32, 32, 0x13), textRecord(0, 5, -40, 0x8 | 2, "mf", 83),
                      textRecord(0, 0, -60, 0, "A"), textRecord(0, 0, -80, 5, "x")};
    // An object with neither a signature nor a duration leaves nothing in the voice, and the line
    // attached to it disappears too instead of moving to a neighbouring chord.
    Object dropped = signs(kNoClef, kNoKey, kNoMeter);
    dropped.graphics = {lineRecord(0, 0, 0, 1, 1, 1)};
    entry.objects = {signs(kTreble, 7, 4), first, dropped, chord(2, {1}), terminator()};
    system.entries = {entry};
    file.systems = {system};
    // The length is given explicitly because the bytes contain zeros, at which the constructor
    // would otherwise stop. The empty first picture must not produce a drawing object.
    file.pictures = {QByteArray(), QByteArray("\x01\x00\x09\x00metafile", 12)};
    std::unique_ptr<Score> score = loadScore(file.build());
    ASSERT_TRUE(score) << messages.join('\n').toStdString();
    EXPECT_EQ(warnings.filter("Grafikobjekt type falsch: 12").size(), 1);
    // The font index 5 is reported, yet the text "x" is still kept: it is the drawing object at
    // index 7, between the symbol text and the picture.
    EXPECT_EQ(warnings.filter("fontIndex falsch: 5").size(), 1);

    const VozOvudo* voice = score->System(0)->GetStave(0)->GetVoice(0);
    // The voice ends with its two chords, so the second to last object is the chord that carries
    // the records.
    const NoteObj* owner = voice->GetNoteObj(voice->NNoteObjs() - 2);
    ASSERT_EQ(owner->Type(), NoteObj::TypeChord);
    ASSERT_EQ(owner->NDrawObjs(), 9) << "eight records and the picture";
    const auto* slur = dynamic_cast<const CSlurObj*>(owner->GetDrawObj(0));
    ASSERT_TRUE(slur);
    EXPECT_EQ(slur->points[1], QPoint(-64, -96));
    EXPECT_EQ(slur->NoteRange(), 2);
    const auto* wedge = dynamic_cast<const CWedgeObj*>(owner->GetDrawObj(1));
    ASSERT_TRUE(wedge);
    EXPECT_TRUE(wedge->IsDecrescendo()) << "no range and running leftwards";
    // The ends are exchanged so that point1 is the left one: the record runs from x 200 to 40, the
    // object from 40 to 200, and the direction survives as the decrescendo.
    EXPECT_EQ(wedge->point1, QPoint(40, 10));
    EXPECT_EQ(wedge->point2, QPoint(200, 10));
    EXPECT_EQ(wedge->Span(), 40);
    const auto* volta = dynamic_cast<const CVoltaObj*>(owner->GetDrawObj(2));
    ASSERT_TRUE(volta);
    EXPECT_EQ(volta->firstNumber, 1);
    EXPECT_EQ(volta->lastNumber, 0);
    EXPECT_FALSE(volta->rightBent);
    EXPECT_EQ(volta->x2, 100);
    EXPECT_EQ(volta->y, -150);
    const auto* line = dynamic_cast<const CLineObj*>(owner->GetDrawObj(3));
    ASSERT_TRUE(line) << "read in step after the unknown record";
    EXPECT_EQ(line->point2, QPoint(64, 64));
    EXPECT_EQ(line->lineWidth, 3);
    const auto* rect = dynamic_cast<const CRectEllipseObj*>(owner->GetDrawObj(4));
    ASSERT_TRUE(rect);
    EXPECT_TRUE(rect->filled);
    EXPECT_EQ(rect->fillColor, 0x000000);
    const auto* own = dynamic_cast<const CSimpleTextObj*>(owner->GetDrawObj(5));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->text, QStringLiteral("mf"));
    EXPECT_EQ(own->align, int(CSimpleTextObj::AlignCenter));
    // The exact product is -11952, which rounds to -12000.
    EXPECT_EQ(own->font.LogFont().height, -12000) << "-144 x 83 to the nearest 1000";
    const auto* symbol = dynamic_cast<const CSimpleTextObj*>(owner->GetDrawObj(6));
    ASSERT_TRUE(symbol);
    // The code of "A", 0x41, is moved up by 0xF000 into the private use area, where symbol fonts
    // keep their characters.
    EXPECT_EQ(symbol->text, QString(QChar(0xF041)));
    EXPECT_EQ(symbol->font.LogFont().height, 18000);
    const auto* metafile = dynamic_cast<const CMetafileObj*>(owner->GetDrawObj(8));
    ASSERT_TRUE(metafile) << "the picture goes to the first chord";
    EXPECT_EQ(metafile->bytes, QByteArray("\x01\x00\x09\x00metafile", 12));
    // The second chord stays empty: it receives neither the line of the dropped object nor the
    // picture.
    EXPECT_EQ(voice->GetNoteObj(voice->NNoteObjs() - 1)->NDrawObjs(), 0);
}

TEST_F(ScoreOlderBinaryTest, DamagedFilesAreRefusedWithAMessage)
{
    using namespace scoreolderbinarytest;
    // The smallest file the cases start from: two stave layouts, of which the single system uses
    // the first. Valid layout indexes are therefore 0 and 1, and the case with index 2 is the
    // first one outside.
    auto simple = [] {
        File f;
        f.layouts.resize(2);
        SystemRecord system;
        Entry entry;
        entry.objects = {signs(kTreble, 7, 4), chord(2, {0}), terminator()};
        system.entries = {entry};
        f.systems = {system};
        return f;
    };
    // Both helpers build a new file for every case, so each set of bytes carries exactly one kind
    // of damage and the cases cannot influence one another.
    auto withEntry = [&](const std::function<void(Entry&)>& change) {
        File f = simple();
        change(f.systems[0].entries[0]);
        return f.build();
    };
    auto withFile = [&](const std::function<void(File&)>& change) {
        File f = simple();
        change(f);
        return f.build();
    };
    const QByteArray good = simple().build();
    // Without this check every case below could pass merely because the base file itself was
    // refused.
    ASSERT_TRUE(loadScore(good)) << "the undamaged file reads";

    // Where a count has an upper limit and must also fit the data, both are tried: 300 layouts are
    // too many for a score, 40 are too many for this file. The offset cases each change one value
    // of 0, 7, 12, 17, the starts of the three objects and their end. The object count 0xFFFF is
    // -1 when read as a signed 16-bit number.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"a wrong magic word", QByteArray(good).replace(0, 1, "\x88")},
        {"no stave layout", withFile([](File& f) { f.staveCountOverride = 0; })},
        {"more stave layouts than a score holds", withFile([](File& f) { f.staveCountOverride = 300; })},
        {"a stave layout count larger than the data", withFile([](File& f) { f.staveCountOverride = 40; })},
        {"a sound index past the tables", withFile([](File& f) { f.layouts[1].sound = 16; })},
        {"a negative sound index", withFile([](File& f) { f.layouts[0].sound = -1; })},
        {"a negative text length", withFile([](File& f) { f.layouts[0].descriptionLengthOverride = -5; })},
        {"a text length larger than the data", withFile([](File& f) { f.layouts[0].descriptionLengthOverride = 9000; })},
        {"a system count larger than the data", withFile([](File& f) { f.systemCountOverride = 2000; })},
        {"a negative system count", withFile([](File& f) { f.systemCountOverride = -1; })},
        {"more stave entries than the data holds", withFile([](File& f) { f.systems[0].entryCountOverride = 900; })},
        {"a system without stave entries", withFile([](File& f) { f.systems[0].entries.clear(); })},
        {"a layout index past the stave layouts", withEntry([](Entry& e) { e.layout = 2; })},
        {"a second stave of one layout", withFile([](File& f) { f.systems[0].entries << f.systems[0].entries[0]; })},
        {"a second voice opening a system", withEntry([](Entry& e) { e.kind = 2; })},
        {"an object offset past the object bytes", withEntry([](Entry& e) { e.offsetsOverride = {0, 7, 900, 17}; })},
        {"a negative object offset", withEntry([](Entry& e) { e.offsetsOverride = {0, -4, 12, 17}; })},
        {"an object count larger than the data", withEntry([](Entry& e) { e.countOverride = 3000; })},
        {"a negative object count", withEntry([](Entry& e) { e.countOverride = 0xFFFF; })},
        {"an object byte count larger than the data", withEntry([](Entry& e) { e.byteCountOverride = 60000; })},
        {"an object running past its bytes", withEntry([](Entry& e) { e.offsetsOverride = {0, 7, 16, 17}; })},
        {"a meter of no beats", withEntry([](Entry& e) { e.objects[0] = signs(kTreble, 7, 0); })},
        {"a meter beyond the note values", withEntry([](Entry& e) { e.objects[0] = signs(kTreble, 7, 4, 15); })},
        {"a duration beyond the note values", withEntry([](Entry& e) { e.objects[1].step = 12; })},
        {"a graphic record running past the object bytes", withEntry([](Entry& e) {
             Object cut = chord(2, {0});
             cut.graphics = {Bytes().u8(7).u8(0).i16(1).data};   // a line record cut after its first value
             // The cut object comes last, with no terminator behind it, so that reading on would
             // leave the object bytes rather than run into the next object.
             e.objects = {signs(kTreble, 7, 4), cut};
         })},
        {"a picture length larger than the data",
         withFile([](File& f) { f.pictures = {"abc"}; f.pictureLengthOverride = 5000; })},
        {"a negative picture length", withFile([](File& f) { f.pictures = {"abc"}; f.pictureLengthOverride = -3; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        EXPECT_FALSE(loadScore(c.bytes));
        // Exactly one message: a load that fails must not report the same damage again on its way
        // out.
        EXPECT_EQ(messages, QStringList{QStringLiteral("invalid file")});
    }
}

// Cuts a complete file at many lengths, so that the data ends in the middle of as many different
// fields as possible. Each cut must give no score and one message.
TEST_F(ScoreOlderBinaryTest, AFileCutAnywhereIsRefused)
{
    using namespace scoreolderbinarytest;
    File file = twoSystemFile(2);
    // Lyrics, graphic records and pictures are added so that cuts also fall inside these parts,
    // which twoSystemFile leaves out.
    file.systems[0].entries[0].lyrics = "Hal-le-lu";
    file.systems[0].entries[0].objects[1].graphics = {textRecord(0, 5, -40, 2, "p", 10), wedgeRecord(1, 0, 0, 10, 4)};
    file.pictures = {QByteArray(), QByteArray("picture")};
    const QByteArray whole = file.build();
    ASSERT_TRUE(loadScore(whole));
    // Every third length (a damaged file costs a whole score each), and each of the last bytes.
    QVector<int> lengths;
    for (int length = 4; length < whole.size() - 8; length += 3)
        lengths << length;
    // Stops one short of the full size, because the uncut file is valid and has to load.
    for (int length = whole.size() - 8; length < whole.size(); ++length)
        lengths << length;
    for (int length : qAsConst(lengths)) {
        SCOPED_TRACE(length);
        messages.clear();
        EXPECT_FALSE(loadScore(whole.left(length)));
        // Just the number of messages is compared here, not the wording.
        EXPECT_EQ(messages.size(), 1);
    }
}

// Goes through the library's own entry point with real files on disk, where the other tests hand
// the bytes to loadScore directly. One file is intact, the other is cut after 300 bytes.
TEST_F(ScoreOlderBinaryTest, TheLibraryOpensAnOlderBinaryFile)
{
    using namespace scoreolderbinarytest;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("alt.ond"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(twoSystemFile(1).build());
    // Closing writes out the buffered bytes; the library opens the file by its path and would
    // otherwise find it incomplete.
    file.close();
    const QString damagedPath = dir.filePath(QStringLiteral("kaputt.ond"));
    QFile damaged(damagedPath);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(twoSystemFile(1).build().left(300));
    damaged.close();

    auto lib = std::make_unique<Zoreduv>(QStringLiteral("de"));
    ZoreduvDoc* doc = lib->openDoc(path);
    ASSERT_TRUE(doc) << messages.join('\n').toStdString();
    const Score* score = ZoreduvDoc::score(doc);
    // loadScore leaves the file type at 2, as the tests above expect, so the change to 5 belongs
    // to opening the file as a document.
    EXPECT_EQ(score->fileType, 5) << "opened older files are saved as the stream";
    EXPECT_EQ(scoretext::compactSystems(*score).size(), 2);
    EXPECT_EQ(scoretext::compactSystem(*score->System(1)),
              QStringLiteral("treble key:8 g2 a4 | ; bass key:8 r1 | & bass key:8 c,2 r4 | r4"));
    EXPECT_GT(score->paperHeight, 0) << "the paper is chosen after reading";
    lib->closeDoc(doc);

    messages.clear();
    EXPECT_FALSE(lib->openDoc(damagedPath));
    EXPECT_EQ(messages, QStringList{QStringLiteral("invalid file")});
}

// Checks which clefs, keys and meters end up as objects of the voice and which are left out
// because they change nothing or the system hides them.
TEST_F(ScoreOlderBinaryTest, SignaturesInsideAVoice)
{
    using namespace scoreolderbinarytest;
    // Puts the signature on an object that also has a duration. It takes effect in front of that
    // object, so the chord is already read under the new clef, key and meter.
    auto withSigns = [](Object o, int clef, int key, int meter) {
        o.signs = true;
        o.clef = clef;
        o.key = key;
        o.meter = meter;
        return o;
    };
    struct Case {
        const char* what;
        bool metersShown;        // flags 1 bit 1 of the system
        int scoreFlags;
        QVector<Object> objects;
        QString voice;
    };
    // In the first case the hidden 2/4 still sets the barlines: c4 d4 fill a bar and e4 begins the
    // next. In the key change case the meter appears although the system hides meters, and step 0
    // now reads as f, the tonic of key 6. In the last case key 8 and 2/4 already apply, so
    // repeating them adds nothing.
    const Case cases[] = {
        {"the first meter is the stave's default, shown only when the system says so", false, 0,
         {signs(kTreble, 7, 2), chord(2, {0}), chord(2, {1}), chord(2, {2}), terminator()}, "treble c4 d4 | e4"},
        {"a clef change in the voice", true, 0,
         {signs(kTreble, 7, 2), chord(2, {0}), chord(2, {1}), withSigns(chord(2, {-7}), kBass, kNoKey, kNoMeter),
          terminator()},
         "treble 2/4 c4 d4 bass | c,4"},
        {"a clef equal to the one in effect and a clef code meaning none add nothing", true, 0,
         {signs(kTreble, 7, 2), withSigns(chord(2, {0}), kTreble, kNoKey, kNoMeter),
          withSigns(chord(2, {1}), kNoClef | kTreble, kNoKey, kNoMeter), terminator()},
         "treble 2/4 c4 d4 |"},
        {"a key and a meter later in the voice are always added", false, 0,
         {signs(kTreble, 7, 2), chord(2, {0}), chord(2, {1}), withSigns(chord(1, {0}), kNoClef, 6, 3), terminator()},
         "treble c4 d4 key:6 3/4 f2"},
        {"a repeated signature is cleaned away", true, 0,
         {signs(kTreble, 8, 2), chord(2, {0}), chord(2, {1}), signs(kNoClef, 8, 2), chord(2, {2}), terminator()},
         "treble key:8 2/4 g4 a4 | b4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        File file;
        file.scoreFlags = c.scoreFlags;
        SystemRecord system;
        // Bit 1 stays clear otherwise, which the cases with a hidden meter rely on.
        if (c.metersShown)
            system.flags1 |= 0x2;
        Entry entry;
        entry.objects = c.objects;
        system.entries = {entry};
        file.systems = {system};
        std::unique_ptr<Score> score = loadScore(file.build());
        ASSERT_TRUE(score) << messages.join('\n').toStdString();
        EXPECT_EQ(scoretext::compactSystems(*score), QStringList{c.voice});
    }
}
