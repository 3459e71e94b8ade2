/*
 * Tests how accompaniment tones are made from harmonies, in one way from a text pattern repeated
 * bar by bar, in the other by adding chord tones below a melody. Helper functions print patterns,
 * pitch tables and tones as short strings, so that a whole output is compared with one literal.
 * Two small document structs hold the inputs and an output list; their create() runs the creator
 * and returns the printed tones. The pattern parser, the pattern catalogue and the time slot
 * tables with their merging iterator are also tested by themselves.
 */
#include "document/RecogHarmonies.h"
#include "document/RecogResult.h"
#include "document/VoiceValues.h"
#include "export/AccompPattern.h"
#include "export/AccompanimentCreator.h"
#include "export/AccompanimentForMelCreator.h"
#include "export/TimeSlotTable.h"
#include "export/VoiceAccForMelParams.h"
#include "export/VoiceAccParams.h"
#include "music/CChord.h"
#include "recog/BeatTable.h"

#include <QJsonObject>
#include <QStringList>

#include "QStringPrint.h"

#include <gtest/gtest.h>

namespace {

CFraction accF(int n, int d)
{
    return CFraction(n, d);
}

// "1/8B12": duration, numbering (B base, M min, S bass) and digits ("-" for
// a rest) of every step, then "nice" or "plain".
QString accPatternForm(const QString& text)
{
    const AccompPattern p(text);
    QStringList parts;
    for (int i = 0; i < p.steps.size(); ++i) {
        // steps holds the digits and stepRecords the duration and numbering under the same index.
        // The numbering value picks the letter, so its order must stay Base, Min, Bass (0, 1, 2).
        const AccompPattern::Step& s = p.stepRecords.at(i);
        parts << s.duration.toString(false) + QLatin1Char("BMS"[s.numbering]) +
                     (p.steps.at(i).isEmpty() ? QStringLiteral("-") : p.steps.at(i));
    }
    parts << (p.niceBass ? QStringLiteral("nice") : QStringLiteral("plain"));
    return parts.join(QLatin1Char(' '));
}

// "48@0-1/2 52@1/2-3/4": pitch, rhythm begin and end of every tone in
// output order; "b" after the pitch for a flat spelling.
QString accTonesForm(const QVector<RecogTone>& tones)
{
    QStringList parts;
    for (const RecogTone& t : tones)
        parts << QStringLiteral("%1%2@%3-%4")
                     .arg(t.pitch)
                     .arg(t.alter < 0 ? QStringLiteral("b") : QString())
                     .arg(t.rhythmBegin.toString(true), t.rhythmEnd.toString(true));
    return parts.join(QLatin1Char(' '));
}

// chordPitches() fills a table of nine pitches, entry n - 1 being the pitch that digit n of a
// pattern stands for; no entry lies below low.
QString accPitches(const CChord& chord, int numbering, int low, bool niceBass)
{
    std::array<int, 9> p;
    AccompanimentCreator::chordPitches(chord, numbering, low, niceBass, p);
    QStringList parts;
    for (int x : p)
        parts << QString::number(x);
    return parts.join(QLatin1Char(' '));
}

// A harmony track and beats (default tempo map: a whole note lasts 2 s, 0.01
// s ticks) of the given number of whole notes of audio.
struct AccompanimentTestDoc
{
    explicit AccompanimentTestDoc(int wholeNotes, CMusicTime time = CMusicTime())
    {
        beats.musicTime = time;
        beats.sampleCount = wholeNotes * 200;
    }

    void harmony(CChord chord, CFraction begin, CFraction end)
    {
        RecogHarmony h;
        h.chord = chord;
        h.begin = begin;
        h.end = end;
        harmonies.harmonies.append(h);
        harmonies.resort();
    }

    QString create(const QString& pattern, int low = 48, int high = 84, int keyFifths = 0)
    {
        // The leftover tone would appear in the returned text if the creator appended to the list
        // instead of replacing it.
        out = { RecogTone() }; // emptied first
        AccompanimentCreator().create(low, high, &pattern, &beats, &harmonies, keyFifths, &out);
        return accTonesForm(out);
    }

    BeatTable beats;
    RecogHarmonies harmonies;
    QVector<RecogTone> out;
};

const CChord accCMajor(2, 0, 0);
const CChord accCMinor(3, 0, 0);

} // namespace

TEST(AccompPattern, Language)
{
    // A text is a comma list read from left to right. A setting holds for the steps after it,
    // except NICEBASS, which holds for the whole pattern with the last one winning. A setting that
    // cannot be read leaves the value as it was, at first 1/4, Base and nice. The digits of a step
    // are sorted and doubled ones dropped, 1123 giving 123. A lone "-" is a rest, and an entry
    // with a 0 or a letter makes no step.
    const struct {
        const char* text;
        const char* form;
    } cases[] = {
        { "1,2,3", "1/4B1 1/4B2 1/4B3 nice" },
        { "D=1/8,1,-,D=3/8,12", "1/8B1 1/8B- 3/8B12 nice" },
        { "D=0/4,1", "1/4B1 nice" },
        { "D=1/0,1", "1/4B1 nice" },
        { "D=3,1", "3/1B1 nice" },
        { "D=1/1000,1", "1/4B1 nice" },   // shorter than 1/128: ignored
        { "D=1/128,1", "1/128B1 nice" },
        { "D=-1/4,1", "1/4B1 nice" },
        { "D=1/2/3,1", "1/4B1 nice" },
        { "D=x,1", "1/4B1 nice" },
        { " d = 1/8 ,1", "1/8B1 nice" },  // trimmed and upper-cased
        { "D=1=2,1", "1/4B1 nice" },      // more than one "="
        { "NUM=FOO,1", "1/4B1 nice" },
        { "NUM=MIN,1,num=bass,2,NUM=BASE,3", "1/4M1 1/4S2 1/4B3 nice" },
        { "nicebass=off,1", "1/4B1 plain" },
        { "NICEBASS=OFF,1,NICEBASS=ON", "1/4B1 nice" }, // the last setting counts
        { "NICEBASS=MAYBE,1", "1/4B1 nice" },
        { "12a,3", "1/4B3 nice" },
        { "10,2", "1/4B2 nice" },
        { "321,1123", "1/4B123 1/4B123 nice" },
        { ",,1,,", "1/4B1 nice" },
        { "FOO=1,X,", "nice" },
        { "", "nice" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(accPatternForm(QLatin1String(c.text)), QLatin1String(c.form)) << c.text;

    // Parsing again starts afresh.
    AccompPattern p(QStringLiteral("NICEBASS=OFF,D=1/8,1"));
    p.parse(QStringLiteral("2"));
    EXPECT_EQ(p.steps, QVector<QString>({ QStringLiteral("2") }));
    EXPECT_EQ(p.stepRecords.at(0).duration, accF(1, 4));
    EXPECT_TRUE(p.niceBass);
}

TEST(AccompPattern, Catalogue)
{
    // The texts are pinned exactly because a type is recognised by its text: after a change here,
    // a pattern saved with the former text would no longer be found in the catalogue.
    const struct {
        int type;
        const char* name;
        const char* text;
    } catalogue[] = {
        { 0, "Akkorde", "D=2/1,1234" },
        { 1, "Akkorde (1/4)", "D=1/4,1234" },
        { 2, "Akkorde (1/8)", "D=1/8,1234" },
        { 3, "Akkorde (1/16)", "D=1/16,1234" },
        { 4, "Akkorde (mit Basston)", "NUM=BASS,D=2/1,1234" },
        { 5, "Akkorde (1/4, mit Basston)", "NUM=BASS,D=1/4,1234" },
        { 6, "Akkorde (1/8, mit Basston)", "NUM=BASS,D=1/8,1234" },
        { 7, "Akkorde (1/16, mit Basston)", "NUM=BASS,D=1/16,1234" },
        { 8, "Fächer (1/4)", "D=1/4,1,2,3,4,3,2" },
        { 9, "Fächer (1/8)", "D=1/8,1,2,3,4,3,2" },
        { 10, "Fächer (1/16)", "D=1/16,1,2,3,4,3,2,1,2" },
        { 11, "Fächer (1/4, mit Basston)", "NUM=BASS,D=1/4,1,2,3,4,3,2" },
        { 12, "Fächer (1/8, mit Basston)", "NUM=BASS,D=1/8,1,2,3,4,3,2" },
        { 13, "Fächer (1/16, mit Basston)", "NUM=BASS,D=1/16,1,2,3,4,3,2,1,2" },
        { 14, "Pop 1", "NUM=MIN,D=1/4,123,D=1/8,123,123" },
        { 15, "Pop 2", "NUM=MIN,D=1/8,1,2,123,1" },
        { 16, "Pop 3", "NUM=MIN,D=1/8,1,123,D=1/16,1,2,3,2" },
        { 17, "Rock 1", "NUM=MIN,D=1/8,123,D=1/16,1,2,D=1/8,123,1,D=1/16,123,123,d=1/8,1,123,1" },
        { 18, "Rock 2", "NUM=MIN,D=1/8,123,D=1/16,1,2,1,2,123,123,1,2,1,2,D=1/8,123,D=1/16,1,2" },
        { 19, "Tango", "NUM=MIN,D=1/4,1,123,1,D=1/8,123,123" },
        { 20, "Walzer", "NUM=MIN,D=1/4,-,123,123,123" },
        { 21, "Nachschlagend", "NUM=MIN,D=1/8,-,123" },
        { 22, "Grundtöne", "D=2/1,1" },
        { 23, "Basstöne", "NUM=BASS,D=2/1,1" },
    };
    for (const auto& s : catalogue) {
        QString text;
        accompPatternText(s.type, text);
        EXPECT_EQ(text, QString::fromUtf8(s.text));
        EXPECT_EQ(accompPatternName(s.type), QString::fromUtf8(s.name));
    }
    QStringList names;
    for (int type = 0; type < accompPatternCount; ++type) {
        QString text;
        accompPatternText(type, text);
        EXPECT_FALSE(AccompPattern(text).isEmpty()) << type;
        EXPECT_EQ(accompPatternType(text), type);
        // The comparison is on the raw text: a leading space, which the parser trims, already
        // makes the type unknown.
        EXPECT_EQ(accompPatternType(QLatin1Char(' ') + text), -1);
        names << accompPatternName(type);
        EXPECT_EQ(accompPatternStartsGroup(type), type == 4 || type == 8 || type == 11 || type == 14 || type == 22)
            << type;
    }
    EXPECT_EQ(names.size(), 24);
    EXPECT_EQ(names.removeDuplicates(), 0);
    EXPECT_EQ(accompPatternName(24), QString());
    EXPECT_EQ(accompPatternName(-1), QString());
    // An unknown type leaves the caller's text alone instead of clearing it, unlike
    // accompPatternName(), which returns an empty string.
    QString unchanged = QStringLiteral("mine");
    accompPatternText(24, unchanged);
    accompPatternText(-1, unchanged);
    EXPECT_EQ(unchanged, QStringLiteral("mine"));
    EXPECT_EQ(accompPatternType(QStringLiteral("1,2")), -1);

    // The default pattern of a voice is catalogue entry 12.
    EXPECT_EQ(accompPatternType(VoiceAccParams().pattern), 12);
}

TEST(AccompPattern, VoiceJsonWithoutAccompanimentKeys)
{
    VoiceValues values(0);
    values.acc = QStringLiteral("D=1/4,1");
    values.accForMel = { 5, 2, false, 16 };
    QJsonObject json = values.toJson(0, true).toObject();
    json.remove(QStringLiteral("acc"));
    json.remove(QStringLiteral("accForMel"));
    VoiceValues read(0);
    // The value set beforehand shows that a missing key resets the pattern to the default and does
    // not keep what was there.
    read.acc = QStringLiteral("x");
    read.fromJson(json, 0);
    EXPECT_EQ(read.acc, QStringLiteral("NUM=BASS,D=1/8,1,2,3,4,3,2"));
    EXPECT_EQ(read.accForMel, VoiceAccForMelParams());
    // "acc" without "pattern" as well.
    json.insert(QStringLiteral("acc"), QJsonObject{ { QStringLiteral("other"), 1 } });
    read.fromJson(json, 0);
    EXPECT_EQ(read.acc, VoiceAccParams::defaultPattern());
}

TEST(TimeSlotTable, SlotAtOnEmptyAndSplitTables)
{
    TimeSlotTable empty;
    // Looking up a time can change the table: with no slot at all it makes one with an empty list.
    EXPECT_EQ(empty.slotAt(accF(1, 4)), 0);
    EXPECT_TRUE(empty.lists.at(0).isEmpty());

    TimeSlotTable table;
    table.times = { accF(0, 1), accF(1, 2) };
    table.lists = { { 3 }, { 5 } };
    // 1/4 falls inside the slot [0, 1/2), so the slot is split and the new one at index 1 takes a
    // copy of its list. The old index 1 moves to 2, and 1/2 is then found there without adding a
    // slot. An index taken before a slotAt() call may thus be out of date after it.
    EXPECT_EQ(table.slotAt(accF(1, 4)), 1);
    EXPECT_EQ(table.lists.at(1), QVector<int>({ 3 }));
    EXPECT_EQ(table.slotAt(accF(1, 2)), 2);
    EXPECT_EQ(table.lists.at(2), QVector<int>({ 5 }));
    EXPECT_EQ(table.size(), 3);
}

TEST(TimeMergeIterator, WalksTheUnionOfTimePoints)
{
    TimeSlotTable a;
    a.times = { accF(0, 1), accF(1, 2), accF(1, 1) };
    a.lists = { { 1 }, { 2 }, {} };
    TimeSlotTable b;
    b.times = { accF(1, 4), accF(1, 2), accF(2, 1) };
    b.lists = { { 7 }, { 8, 9 }, {} };
    // The iterator stops at each time that either table has, at 1/2 once although both have it. An
    // index is that of the slot in force: at 1/4 table a stays at slot 0 while b enters its slot
    // 0. Before a table's first time its index is -1 and its list empty, and after its last time
    // it stays at the last index.
    TimeMergeIterator it({ &a, &b });
    QStringList walk;
    while (!it.ended()) {
        walk << QStringLiteral("%1:%2,%3:%4").arg(it.current().toString(true)).arg(it.index(0)).arg(it.index(1))
                    .arg(it.list(1).isEmpty() ? -1 : it.list(1).first());
        it.advance();
    }
    EXPECT_EQ(walk.join(QLatin1Char(' ')),
              QStringLiteral("0:0,-1:-1 1/4:0,0:7 1/2:1,1:8 1/1:2,1:8 2/1:2,2:-1"));
    it.advance(); // stays ended
    EXPECT_TRUE(it.ended());
    EXPECT_EQ(it.current(), accF(2, 1));

    TimeSlotTable none;
    // Tables without times leave nothing to walk, so the iterator starts out ended, and current()
    // and list() can still be asked.
    TimeMergeIterator empty({ &none, &none });
    EXPECT_TRUE(empty.ended());
    EXPECT_EQ(empty.current(), accF(0, 1));
    EXPECT_TRUE(empty.list(0).isEmpty());
    TimeMergeIterator noTables({});
    EXPECT_TRUE(noTables.ended());
}

TEST(AccompanimentCreator, PitchTables)
{
    // Base starts at the lowest root from low upwards, Min at the lowest chord tone, and Bass at
    // the bass, even if the chord lacks it; the chord tones above follow in rising order. With the
    // nice flag, a tone close above a first pitch below 48 is skipped: after 36 the 40 is left out
    // and 43 follows, while after 48 the 52 stays.
    const struct {
        CChord chord;
        int numbering;
        int low;
        bool nice;
        const char* expected;
    } cases[] = {
        { accCMajor, AccompPattern::Base, 48, true, "48 52 55 60 64 67 72 76 79" },
        { accCMajor, AccompPattern::Base, 36, true, "36 43 48 52 55 60 64 67 72" },
        { accCMajor, AccompPattern::Base, 36, false, "36 40 43 48 52 55 60 64 67" },
        { accCMajor, AccompPattern::Min, 50, true, "52 55 60 64 67 72 76 79 84" },
        { accCMajor, AccompPattern::Min, 48, true, "48 52 55 60 64 67 72 76 79" },
        { CChord(2, 0, 4), AccompPattern::Bass, 48, true, "52 55 60 64 67 72 76 79 84" },
        { CChord(2, 0, 4), AccompPattern::Bass, 36, true, "40 48 52 55 60 64 67 72 76" },
        { CChord(2, 0, 4), AccompPattern::Bass, 36, false, "40 43 48 52 55 60 64 67 72" },
        { CChord(2, 0, 2), AccompPattern::Bass, 48, false, "50 52 55 60 64 67 72 76 79" }, // bass no chord tone
        { CChord(8, 7, 7), AccompPattern::Base, 40, false, "43 47 50 53 55 59 62 65 67" },  // G7
        // A single chord tone just above a bass below 48: taken although it
        // is close, as nothing else could follow.
        { CChord(0, 3, 2), AccompPattern::Bass, 36, true, "38 39 51 63 75 87 99 111 123" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(accPitches(c.chord, c.numbering, c.low, c.nice), QLatin1String(c.expected))
            << c.chord.type << "/" << c.chord.root << "/" << c.chord.bass << " num " << c.numbering << " low "
            << c.low;

    EXPECT_EQ(AccompanimentCreator::spellingOf(accCMinor, 0, 63), -1);
    EXPECT_EQ(AccompanimentCreator::spellingOf(accCMajor, 0, 64), 1);
}

TEST(AccompanimentCreator, NothingWithoutHarmoniesStepsOrBars)
{
    AccompanimentTestDoc doc(2);
    EXPECT_EQ(doc.create(QStringLiteral("D=1/4,1234")), QString());
    doc.harmony(accCMajor, accF(0, 1), accF(2, 1));
    EXPECT_EQ(doc.create(QStringLiteral("X,12a")), QString());
    EXPECT_EQ(doc.create(QStringLiteral("-,-")), QString());
    AccompanimentCreator creator;
    // A null pattern also empties the list, which starts with a tone left in it.
    QVector<RecogTone> out{ RecogTone() };
    creator.create(48, 84, nullptr, &doc.beats, &doc.harmonies, 0, &out);
    EXPECT_TRUE(out.isEmpty());
    // A bar length that is not positive makes no tones (and ends).
    doc.beats.musicTime = CMusicTime(0, 4);
    EXPECT_EQ(doc.create(QStringLiteral("D=1/4,1")), QString());
}

TEST(AccompanimentCreator, EventsPerBar)
{
    // Whether a bar is filled depends on its start alone. In 3/4 with one whole note of audio, bar
    // two starts at 3/4, before the end at 1/1, and is written whole, so a chord begins at 5/4.
    // With two whole notes, bars start at 0, 3/4 and 3/2, and the next at 9/4 is too late.
    const struct {
        CMusicTime time;
        int wholeNotes;
        int type;
        const char* expected;
    } cases[] = {
        { CMusicTime(4, 4), 2, 1, "0 1/4 1/2 3/4 1/1 5/4 3/2 7/4" },
        { CMusicTime(3, 4), 1, 1, "0 1/4 1/2 3/4 1/1 5/4" }, // the second bar starts at 3/4, before the end
        { CMusicTime(4, 4), 2, 0, "0 1/1" },
        { CMusicTime(3, 4), 2, 0, "0 3/4 3/2" },
    };
    for (const auto& c : cases) {
        AccompanimentTestDoc doc(c.wholeNotes, c.time);
        doc.harmony(accCMajor, accF(0, 1), accF(4, 1));
        QString pattern;
        accompPatternText(c.type, pattern);
        doc.create(pattern);
        QStringList begins;
        for (int i = 0; i < doc.out.size(); i += 4) {
            begins << doc.out.at(i).rhythmBegin.toString(true);
            // four tones per chord step: 48, 52, 55, 60 from the root
            EXPECT_EQ(doc.out.at(i + 3).rhythmBegin, doc.out.at(i).rhythmBegin);
            EXPECT_EQ(doc.out.at(i + 3).pitch, 60);
        }
        EXPECT_EQ(doc.out.size() % 4, 0);
        EXPECT_EQ(begins.join(QLatin1Char(' ')), QLatin1String(c.expected))
            << c.time.num << "/" << c.time.den << " type " << c.type;
    }
    // Type 0 in 3/4: the 2/1 step is cut at each bar end.
    AccompanimentTestDoc doc(1, CMusicTime(3, 4));
    doc.harmony(accCMajor, accF(0, 1), accF(4, 1));
    EXPECT_EQ(doc.create(QStringLiteral("D=2/1,1")), QStringLiteral("48@0-3/4 48@3/4-3/2"));
    // Samples follow the rhythm times: 3/4 of a whole note is 1.5 s.
    EXPECT_EQ(doc.out.at(1).beginSample, 150);
    EXPECT_EQ(doc.out.at(1).velocity, 100);
    EXPECT_EQ(doc.out.at(1).quantEnd, accF(3, 2));
}

TEST(AccompanimentCreator, BassStepIsCutAtABassChange)
{
    AccompanimentTestDoc doc(2);
    doc.harmony(accCMajor, accF(0, 1), accF(3, 4));
    doc.harmony(CChord(2, 0, 4), accF(3, 4), accF(2, 1)); // C/E
    // Until 3/4 the digits 1 and 2 stand for 48 and 52. The change to bass E ends the second step
    // there, and digit 1, now 52, follows. The bar end at 1/1 cuts that tone in turn, and the next
    // bar has 52 and 55.
    EXPECT_EQ(doc.create(QStringLiteral("NUM=BASS,D=1/2,1,2")),
              QStringLiteral("48@0-1/2 52@1/2-3/4 52@3/4-1/1 52@1/1-3/2 55@3/2-2/1"));
    // Without BASS numbering the step runs on over the change.
    EXPECT_EQ(doc.create(QStringLiteral("D=1/2,1,2")),
              QStringLiteral("48@0-1/2 52@1/2-1/1 48@1/1-3/2 52@3/2-2/1"));
}

TEST(AccompanimentCreator, ChordChangeInsideAStep)
{
    AccompanimentTestDoc doc(1);
    doc.harmony(accCMajor, accF(0, 1), accF(1, 2));
    doc.harmony(accCMinor, accF(1, 2), accF(1, 1));
    // Tone 1 is C in both: it holds.
    EXPECT_EQ(doc.create(QStringLiteral("D=1/1,1")), QStringLiteral("48@0-1/1"));
    // With tone 2 both tones end and C with E flat start.
    EXPECT_EQ(doc.create(QStringLiteral("D=1/1,12")),
              QStringLiteral("48@0-1/2 52@0-1/2 48@1/2-1/1 51b@1/2-1/1"));
    // A new step strikes again; no chord left ends the tones.
    AccompanimentTestDoc gap(2);
    gap.harmony(accCMajor, accF(0, 1), accF(1, 2));
    gap.harmony(CChord(-1, -1, -1), accF(1, 2), accF(3, 4));
    gap.harmony(accCMajor, accF(3, 4), accF(5, 4));
    // The steps fall on the quarters. The one at 1/2 meets the invalid chord and those from 5/4 on
    // have no harmony, so they stay silent, while the one at 1/4 strikes again although the pitch
    // is unchanged.
    EXPECT_EQ(gap.create(QStringLiteral("D=1/4,1")),
              QStringLiteral("48@0-1/4 48@1/4-1/2 48@3/4-1/1 48@1/1-5/4"));
}

TEST(AccompanimentCreator, NarrowRangeDropsPitches)
{
    AccompanimentTestDoc doc(1);
    doc.harmony(accCMajor, accF(0, 1), accF(1, 1));
    // Digit 3 is 55, above 53; an octave lower it would be 43, below 48, so it has no place in the
    // range.
    EXPECT_EQ(doc.create(QStringLiteral("D=1/1,123"), 48, 53), QStringLiteral("48@0-1/1 52@0-1/1"));
    // Less than an octave: a step can lose every tone.
    EXPECT_EQ(doc.create(QStringLiteral("D=1/1,1"), 50, 53), QString());
    // Tones moved by octaves into the range that fall onto one pitch count once.
    EXPECT_EQ(doc.create(QStringLiteral("D=1/1,14"), 48, 59), QStringLiteral("48@0-1/1"));
}

namespace {

// Melody tones (pitch, score begin and end) in voice 0 of a result with the
// key of C major.
struct AccForMelTestDoc
{
    AccForMelTestDoc()
    {
        beats.sampleCount = 800;
        result.reset(1);
        RecogHarmony h;
        h.chord = accCMajor;
        h.begin = accF(0, 1);
        h.end = accF(4, 1);
        harmonies.harmonies.append(h);
        harmonies.resort();
    }

    void tone(int pitch, CFraction begin, CFraction end)
    {
        RecogTone t;
        t.pitch = pitch;
        t.rhythmBegin = t.quantBegin = begin;
        t.rhythmEnd = t.quantEnd = end;
        result.tones[0].append(t);
    }

    QString create(const VoiceAccForMelParams& params, int low = 36, int high = 72)
    {
        result.updateIndices(-1, true, true);
        out = { RecogTone() };
        AccompanimentForMelCreator().create(low, high, params, &beats, &harmonies, &result, 0, &out);
        return accTonesForm(out);
    }

    BeatTable beats;
    RecogHarmonies harmonies;
    RecogResult result;
    QVector<RecogTone> out;
};

VoiceAccForMelParams accMel(int maxTones, int maxInterval, bool onlyLong = true, int durMin = 8)
{
    // durMin is the denominator of the shortest note value taken when onlyLong is set, 8 for an
    // eighth; 0 switches the limit off.
    return VoiceAccForMelParams{ maxTones, maxInterval, onlyLong, durMin };
}

} // namespace

TEST(AccompanimentForMelCreator, ChordTonesBelowTheMelody)
{
    AccForMelTestDoc e4;
    e4.tone(64, accF(0, 1), accF(1, 4));
    // The creator walks down the chord from the melody tone: 60, then 55. maxTones includes the
    // melody tone, so 1 leaves no room for more, and maxInterval is the greatest distance below
    // it, inclusive: 5 admits 60 but not 55, and 12 reaches 52.
    EXPECT_EQ(e4.create(VoiceAccForMelParams()), QStringLiteral("60@0-1/4 55@0-1/4"));
    EXPECT_EQ(e4.out.at(1).endSample, 50);
    EXPECT_EQ(e4.create(accMel(3, 5)), QStringLiteral("60@0-1/4"));
    EXPECT_EQ(e4.create(accMel(1, 9)), QString());
    EXPECT_EQ(e4.create(accMel(4, 12)), QStringLiteral("60@0-1/4 55@0-1/4 52@0-1/4"));
    // Above the high pitch: passed over without counting.
    EXPECT_EQ(e4.create(VoiceAccForMelParams(), 36, 58), QStringLiteral("55@0-1/4"));
    // The first candidate below the low pitch: nothing.
    EXPECT_EQ(e4.create(VoiceAccForMelParams(), 61, 72), QString());

    AccForMelTestDoc c4;
    c4.tone(60, accF(0, 1), accF(1, 2));
    EXPECT_EQ(c4.create(VoiceAccForMelParams()), QStringLiteral("55@0-1/2 52@0-1/2"));
}

TEST(AccompanimentForMelCreator, GroupsLengthsAndHarmonies)
{
    // Groups of one, two and three melody tones with maxTones 3.
    AccForMelTestDoc doc;
    doc.tone(72, accF(0, 1), accF(1, 4));
    doc.tone(76, accF(1, 4), accF(1, 2));
    doc.tone(72, accF(1, 4), accF(1, 2));
    doc.tone(79, accF(1, 2), accF(3, 4));
    doc.tone(76, accF(1, 2), accF(3, 4));
    doc.tone(72, accF(1, 2), accF(3, 4));
    // Each group is filled up to three tones, counting its melody tones: 72 alone gets 67 and 64,
    // the pair 76 and 72 gets 67, and the full triad gets nothing. The added tones lie below the
    // lowest tone of the group.
    EXPECT_EQ(doc.create(accMel(3, 12), 36, 84), QStringLiteral("67@0-1/4 64@0-1/4 67@1/4-1/2"));

    // Only tones of at least an eighth.
    AccForMelTestDoc lengths;
    lengths.tone(64, accF(0, 1), accF(1, 16));
    lengths.tone(64, accF(1, 4), accF(3, 8));
    EXPECT_EQ(lengths.create(accMel(2, 9)), QStringLiteral("60@1/4-3/8"));
    EXPECT_EQ(lengths.create(accMel(2, 9, false)), QStringLiteral("60@0-1/16 60@1/4-3/8"));
    EXPECT_EQ(lengths.create(accMel(2, 9, true, 0)), QStringLiteral("60@0-1/16 60@1/4-3/8"));

    // Before the first harmony slot and in a slot without a valid chord.
    AccForMelTestDoc slotsDoc;
    slotsDoc.harmonies.harmonies[0].begin = accF(1, 2);
    slotsDoc.harmonies.harmonies[0].end = accF(1, 1);
    RecogHarmony none;
    none.chord.invalidate();
    none.begin = accF(1, 1);
    none.end = accF(2, 1);
    slotsDoc.harmonies.harmonies.append(none);
    slotsDoc.harmonies.resort();
    slotsDoc.tone(64, accF(0, 1), accF(1, 4));
    slotsDoc.tone(64, accF(1, 2), accF(3, 4));
    slotsDoc.tone(64, accF(1, 1), accF(5, 4));
    slotsDoc.tone(64, accF(3, 1), accF(13, 4)); // after the last slot's end: its list is empty
    // Just the second tone has a chord to take from: the harmony now begins at 1/2, the chord at
    // 1/1 is invalidated, and the last slot ends at 2/1, before the fourth tone.
    EXPECT_EQ(slotsDoc.create(accMel(2, 9)), QStringLiteral("60@1/2-3/4"));

    // No such melody voice: nothing.
    QVector<RecogTone> out{ RecogTone() };
    // The result has voice 0 alone, so voice 3 does not exist; the output is still emptied.
    AccompanimentForMelCreator().create(36, 72, VoiceAccForMelParams(), &doc.beats, &doc.harmonies, &doc.result, 3,
                                        &out);
    EXPECT_TRUE(out.isEmpty());
}

TEST(AccompanimentForMelCreator, SpellingFromTheChord)
{
    AccForMelTestDoc doc;
    doc.harmonies.harmonies[0].chord = accCMinor;
    doc.harmonies.resort();
    doc.tone(67, accF(0, 1), accF(1, 4));
    EXPECT_EQ(doc.create(accMel(3, 9)), QStringLiteral("63b@0-1/4 60@0-1/4"));
}
