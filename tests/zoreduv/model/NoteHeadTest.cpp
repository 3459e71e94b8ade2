#include "ScoreText.h"

#include "api/Zoreduv.h"
#include "base/ClavAlteration.h"
#include "model/NChord.h"

#include <memory>

#include <gtest/gtest.h>

using scoretext::pitchesOf;

TEST(NoteHeadTest, PackedFieldsKeepTheirWidths)
{
    NoteHead h;
    EXPECT_EQ(h.AccidentalKind(), -4);
    for (int pitch : {-64, -3, 0, 63}) {
        h.SetPitch(pitch);
        EXPECT_EQ(h.Pitch(), pitch);
    }
    h.SetPitch(64);   // seven bits only
    EXPECT_EQ(h.Pitch(), -64);
    for (int alter : {-2, -1, 0, 1, 2}) {
        h.SetAlter(alter);
        EXPECT_EQ(h.Alter(), alter);
        EXPECT_EQ(h.Pitch(), -64);
    }
    h.SetAccidentalKind(-2);
    EXPECT_EQ(h.AccidentalKind(), -2);
    h.SetSilent(true);
    EXPECT_TRUE(h.IsSilent());
    EXPECT_EQ(h.Alter(), 2);
    h.SetAlterXShift(-3);
    h.accAutoXShift = 2;
    EXPECT_EQ(h.AlterXShift(true), -3);
    EXPECT_EQ(h.AlterXShift(false), -1);
    h.SetAlterXShift(1);
    EXPECT_EQ(h.accAutoXShift, 0);
}

TEST(NoteHeadTest, AccidentalDisplayAndParentheses)
{
    NoteHead h;
    h.SetAlterDisplay(1);
    EXPECT_EQ(h.AlterDisplay(), 1);
    h.SetAlterParenth(true);
    EXPECT_EQ(h.AlterDisplay(), 3);
    EXPECT_TRUE(h.AlterParenth());
    EXPECT_EQ(h.EffectiveAlterDisplay(), 1);
    h.SetAlterDisplay(1);   // a parenthesised head keeps 3 against a forced display
    EXPECT_EQ(h.AlterDisplay(), 3);
    h.SetAlterParenth(false);
    EXPECT_EQ(h.AlterDisplay(), 1);
    h.SetAlterDisplay(2);
    h.SetAlterParenth(true);   // only a forced display becomes parenthesised
    EXPECT_EQ(h.AlterDisplay(), 2);
    EXPECT_EQ(h.EffectiveAlterDisplay(), 2);
}

TEST(NoteHeadTest, AbsoluteAlterationAndPitchInfoFollowTheKey)
{
    std::unique_ptr<NChord> c(scoretext::chord("q:3#"));
    c->key = Key(8);   // G major: its fourth step (C) is natural, the seventh (F) sharp
    EXPECT_EQ(c->heads[0].AbsAlter(), 1);
    c->heads[0].SetPitch(6);
    EXPECT_EQ(c->heads[0].AbsAlter(), 2);   // F sharp plus a sharp
    c->heads[0].SetAbsAlter(0);
    EXPECT_EQ(c->heads[0].Alter(), -1);

    NoteHead g;
    int line = 0;
    int alter = 0;
    g.GetPitchInfo(Clef::createTreble(), Key(8), line, alter);
    EXPECT_EQ(line, 46);
    EXPECT_EQ(alter, 0);
}

TEST(NoteHeadTest, ChromaticPitchTableAndClamping)
{
    struct Row { unsigned char key; const char* clef; const char* token; int chromatic; };
    const Row rows[] = {
        {8, "treble", "q:0", 79},      // G of the key G in the treble frame
        {7, "treble", "q:0", 72},
        {7, "treble", "q:0#", 73},
        {7, "treble", "q:-7", 60},
        {6, "treble", "q:3", 82},      // F major, fourth step: B flat
        {7, "bass", "q:0", 48},
    };
    for (const Row& row : rows) {
        std::unique_ptr<NChord> c(scoretext::chord(QString::fromLatin1(row.token)));
        c->key = Key(row.key);
        c->clef.fromQString(QString::fromLatin1(row.clef));
        EXPECT_EQ(c->ChromaticPitch(0, false), row.chromatic) << row.token << " in " << int(row.key);
        EXPECT_EQ(c->heads[0].SoundingPitch(c.get()), row.chromatic);
    }
    std::unique_ptr<NChord> high(scoretext::chord("q:60"));
    EXPECT_EQ(high->ChromaticPitch(0, true), 127);
    std::unique_ptr<NChord> low(scoretext::chord("q:-50"));
    EXPECT_EQ(low->ChromaticPitch(0, false), 0);
    EXPECT_EQ(high->ChromaticPitch(3, false), 0);   // no such head

    EXPECT_TRUE(high->ValidPitch(20, Clef::createTreble(), Key(7)));
    EXPECT_TRUE(high->ValidPitch(23, Clef::createTreble(), Key(8)));
    EXPECT_FALSE(high->ValidPitch(24, Clef::createTreble(), Key(8)));
    EXPECT_FALSE(high->ValidPitch(-65, Clef::createTreble(), Key(7)));
}

TEST(NoteHeadTest, ToggleHeadTable)
{
    std::unique_ptr<NChord> c(scoretext::chord("q:0,4"));
    EXPECT_EQ(c->ToggleHead(2), 1);
    EXPECT_EQ(pitchesOf(*c), (QVector<int>{0, 2, 4}));
    EXPECT_EQ(c->heads[1].chord, c.get());
    EXPECT_EQ(c->heads[1].AccidentalKind(), -4);
    EXPECT_EQ(c->ToggleHead(4), -1);
    EXPECT_EQ(pitchesOf(*c), (QVector<int>{0, 2}));
    EXPECT_EQ(c->MaxExtent(), 2);
    EXPECT_EQ(c->ToggleHead(-5), 0);
    EXPECT_EQ(c->MinExtent(), -5);

    std::unique_ptr<NChord> single(scoretext::chord("q:3"));
    EXPECT_EQ(single->ToggleHead(3), -2);
    EXPECT_EQ(single->NHeads(), 1);

    std::unique_ptr<NChord> full(scoretext::chord("q:0,1,2,3,4,5,6,7,8,9,10,11,12,13,14"));
    ASSERT_EQ(full->NHeads(), 15);
    EXPECT_EQ(full->ToggleHead(20), -2);
    EXPECT_EQ(full->ToggleHead(7), -1);
    EXPECT_EQ(full->ToggleHead(20), 14);
}

TEST(NoteHeadTest, NewHeadsTakeTheInputHeadShape)
{
    // The library's input head shape is the normal head; the library never changes it.
    Zoreduv library;
    std::unique_ptr<NChord> c(scoretext::chord("q:0"));
    c->heads[0].SetShape(NoteHead::ShapeSquare);
    EXPECT_EQ(c->heads[c->ToggleHead(2)].shape, NoteHead::ShapeNormal);
}

TEST(NoteHeadTest, ChangeHeadPitch)
{
    std::unique_ptr<NChord> c(scoretext::chord("q:0,2,4"));
    EXPECT_EQ(c->ChangeHeadPitch(1, 3, 0), -1);
    EXPECT_EQ(c->ChangeHeadPitch(0, 5, 1), 2);
    EXPECT_EQ(pitchesOf(*c), (QVector<int>{2, 4, 5}));
    EXPECT_EQ(c->heads[2].Alter(), 1);
    EXPECT_EQ(c->ChangeHeadPitch(2, 4, 0), -2);   // onto an existing head: the moved head goes
    EXPECT_EQ(pitchesOf(*c), (QVector<int>{4, 5}));
    EXPECT_EQ(c->ChangeHeadPitch(4, 4, -1), 0);
    EXPECT_EQ(c->heads[0].Alter(), -1);
}

TEST(NoteHeadTest, CrossStaffHeadsMustFormRunsAtTheOuterEnds)
{
    struct Row { QVector<int> staffs; bool reset; };
    const QVector<Row> rows = {
        {{0, -1, 0}, true},   {{0, 0, -1}, false}, {{1, 0, 0}, false},  {{1, 1, 0}, false},
        {{0, 1, 0}, true},    {{1, 0, -1}, true},  {{-1, -1, -1}, true}, {{1, 1, 1}, true},
        {{0, 0, 0}, false},   {{-1}, true},        {{0}, false},        {{1, 0, -1, -1}, true},
    };
    for (const Row& row : rows) {
        QString token = QStringLiteral("q:");
        for (int i = 0; i < row.staffs.size(); ++i)
            token += QString::number(2 * i) + QLatin1Char(',');
        std::unique_ptr<NChord> c(scoretext::chord(token));
        for (int i = 0; i < row.staffs.size(); ++i)
            c->heads[i].SetNotationStaff(row.staffs.at(i));
        EXPECT_EQ(c->normalizeNotationStaff(), row.reset) << row.staffs.size();
        for (int i = 0; i < row.staffs.size(); ++i)
            EXPECT_EQ(c->heads[i].NotationStaff(), row.reset ? 0 : row.staffs.at(i));
    }
    std::unique_ptr<NChord> c(scoretext::chord("q:0,2,4"));
    c->heads[2].SetNotationStaff(-1);
    EXPECT_EQ(c->headNotationStaff(), -1);
    c->SetNotationStaff(1);   // the chord's own value clears the heads' values
    EXPECT_EQ(c->headNotationStaff(), 0);
    EXPECT_EQ(c->NotationStaff(), 1);
}

TEST(NoteHeadTest, ChangeEnharmonicTable)
{
    struct Row { int pitch, alter; bool ok; int newPitch, newAlter; };
    const Row rows[] = {
        {0, 1, true, 1, -1},    // C sharp -> D flat
        {0, 0, true, -1, 1},    // C -> B sharp
        {0, -1, true, -1, 0},   // C flat -> B
        {2, -1, true, 1, 1},    // E flat -> D sharp
        {2, 0, true, 3, -1},    // E -> F flat
        {2, 1, true, 3, 0},     // E sharp -> F
        {1, 0, false, 1, 0},    // D natural is refused
        {1, 1, true, 2, -1},    // D sharp -> E flat
        {4, -1, true, 3, 1},    // G flat -> F sharp
        {0, 2, true, 1, 0},     // C double sharp -> D
        {3, -2, true, 2, -1},   // F double flat -> E flat
        {6, 2, true, 7, 1},     // B double sharp -> C sharp
        {6, -2, true, 5, 0},    // B double flat -> A
        {5, 2, true, 6, 0},     // A double sharp -> B
        {8, 0, false, 8, 0},    // D an octave up is refused as well
    };
    for (const Row& row : rows) {
        std::unique_ptr<NChord> c(scoretext::chord(QStringLiteral("q:0")));
        NoteHead& h = c->heads[0];
        h.SetPitch(row.pitch);
        h.SetAlter(row.alter);
        EXPECT_EQ(h.ChangeEnharmonic(), row.ok) << row.pitch << "/" << row.alter;
        EXPECT_EQ(h.Pitch(), row.newPitch) << row.pitch << "/" << row.alter;
        EXPECT_EQ(h.Alter(), row.newAlter) << row.pitch << "/" << row.alter;
        const int before = Clef::ChromaticAtLine(Clef::createTreble(), 7, row.pitch, row.alter);
        EXPECT_EQ(Clef::ChromaticAtLine(Clef::createTreble(), 7, h.Pitch(), h.Alter()), before);
    }
}

TEST(NoteHeadTest, ChangeEnharmonicMovesTheKeyboardPreference)
{
    Zoreduv input;
    ClavAlteration pref;
    pref.setMinor();   // all sharps
    input.setClavAlteration(pref);
    NoteHead h;
    h.SetAlter(1);   // C sharp -> D flat: black key 0 becomes a flat
    ASSERT_TRUE(h.ChangeEnharmonic());
    EXPECT_FALSE(input.clavAlteration().sharp[0]);
    EXPECT_TRUE(input.clavAlteration().sharp[1]);
    h.SetPitch(5);
    h.SetAlter(-1);   // A flat -> G sharp: black key 3 becomes a sharp
    pref.sharp[3] = false;
    input.setClavAlteration(pref);
    ASSERT_TRUE(h.ChangeEnharmonic());
    EXPECT_TRUE(input.clavAlteration().sharp[3]);
}

TEST(NoteHeadTest, StepEnharmonicTable)
{
    struct Row { int direction, pitch, alter; bool ok; int newPitch, newAlter; };
    const Row rows[] = {
        {-1, 2, 0, true, 3, -1},   // E -> F flat
        {1, 3, 0, true, 2, 1},     // F -> E sharp
        {-1, 0, 0, true, 1, -2},   // C -> D double flat
        {-1, 0, -1, false, 0, -1},
        {-1, 6, -2, false, 6, -2},
        {-1, 6, 1, true, 7, 0},    // B sharp -> C
        {1, 1, 0, true, 0, 2},     // D -> C double sharp
        {1, 1, 1, false, 1, 1},
        {1, 0, 2, false, 0, 2},
        {1, 0, 1, true, -1, 2},    // C sharp -> B double sharp
        {2, 0, 0, false, 0, 0},
        {0, 1, -2, true, 0, 0},    // D double flat -> C
        {0, 3, -1, true, 2, 0},    // F flat -> E
        {0, 9, -2, true, 8, 0},    // an octave up: E double flat -> D
    };
    for (const Row& row : rows) {
        NoteHead h;
        h.SetPitch(row.pitch);
        h.SetAlter(row.alter);
        const int before = Clef::ChromaticAtLine(Clef::createTreble(), 7, row.pitch, row.alter);
        EXPECT_EQ(h.StepEnharmonic(row.direction), row.ok) << row.direction << " " << row.pitch << "/" << row.alter;
        EXPECT_EQ(h.Pitch(), row.newPitch) << row.direction << " " << row.pitch << "/" << row.alter;
        EXPECT_EQ(h.Alter(), row.newAlter) << row.direction << " " << row.pitch << "/" << row.alter;
        EXPECT_EQ(Clef::ChromaticAtLine(Clef::createTreble(), 7, h.Pitch(), h.Alter()), before);
    }
}
