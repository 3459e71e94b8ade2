/*
 * Checks how chords and rests compute their duration, step to longer or shorter values, store
 * their settings and find their neighbours. Objects are built largely from short text tokens by
 * the scoretext helpers, and the table tests print the token or input of a failing row. Tests of
 * single objects need no owner. Those of neighbours, ties and positions place the objects in
 * voices first, since the search goes through the containers, and the last test needs a Score to
 * get from one system to the next.
 */
#include "ScoreText.h"

#include "model/NChord.h"
#include "model/Rest.h"
#include "model/ScoreChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"

#include <memory>

#include <gtest/gtest.h>

TEST(DurationalObjTest, DurationsOfStepsDotsAndTuplets)
{
    struct Row { const char* token; int value; int divisor; };
    // A quarter is 4096 units and each dot adds half of the part before it, so q.. is 4096 + 2048
    // + 1024 = 7168. The triplet quarter is two thirds of 4096, which is no whole number, so it is
    // kept as 8192 with divisor 3.
    const Row rows[] = {
        {"q:0", 4096, 1},     {"b:0", 32768, 1},    {"b.:0", 49152, 1},   {"w:0", 16384, 1},
        {"h.:0", 12288, 1},   {"q..:0", 7168, 1},   {"e...:0", 3840, 1},  {"256:0", 64, 1},
        {"q3:0", 8192, 3},    {"r:e", 2048, 1},     {"r:h..", 14336, 1},
    };
    for (const Row& row : rows) {
        std::unique_ptr<NoteObj> obj(scoretext::parseObject(QString::fromLatin1(row.token)));
        // A token that does not parse yields no object, and the next line would then use a null
        // pointer.
        ASSERT_TRUE(obj) << row.token;
        const TTime d = obj->Duration();
        EXPECT_EQ(d, TTime::FromValue(row.value, row.divisor)) << row.token << " gave " << d.Value() << "/"
                                                                << d.Divisor();
    }
}

TEST(DurationalObjTest, MultiBarRestLastsItsBarsUnlessTheMeterIsOpen)
{
    std::unique_ptr<Rest> rest(scoretext::rest("r:3bars"));
    rest->meter = Meter(3, 2);
    // Three bars of 3/4 are 3 * 3 * 4096 = 36864.
    EXPECT_EQ(rest->Duration().Value(), 36864);
    EXPECT_EQ(rest->Step(), 0);
    rest->SetStep(4);   // ignored for a multi-bar rest
    // Taking the bars away shows that the ignored step was not stored for later.
    rest->SetNBars(0);
    EXPECT_EQ(rest->Step(), 0);
    rest->SetNBars(3);
    rest->meter = Meter(0, Meter::INFINITE_LOG2);
    // An open meter has no bar length to multiply, so the rest lasts one whole note, 16384,
    // despite its three bars.
    EXPECT_EQ(rest->Duration().Value(), 16384);
    rest->meter = Meter(3, 2);
    // The normal meter is back, so the 0 comes from this flag alone.
    rest->SetNoDuration(true);
    EXPECT_EQ(rest->Duration().Value(), 0);
}

TEST(DurationalObjTest, StepDurationLadder)
{
    // Steps count halvings of a whole note: -1 is a breve, 2 a quarter and 7 a 128th. A positive
    // kind lengthens. Kind 1 or -1 moves to the nearest value, dotted ones included, while 2 or -2
    // doubles or halves and keeps the dot, as q. with -2 becomes a dotted eighth. Kind 3 is
    // refused.
    struct Row { const char* token; int kind; bool possible; int step; int dots; };
    const Row rows[] = {
        {"q.:0", 1, true, 1, 0},    // dotted quarter lengthens to a half
        {"h:0", -1, true, 2, 1},    // half shortens to a dotted quarter
        {"64:0", -1, true, 7, 0},   // 64th to 128th without a dot
        {"128:0", 1, true, 6, 0},   // 128th to 64th
        {"q:0", 1, true, 2, 1},     // quarter to dotted quarter
        {"q.:0", -1, true, 2, 0},   // dotted quarter loses its dot
        {"q:0", 2, true, 1, 0},
        {"q.:0", -2, true, 3, 1},
        {"128:0", -1, false, 7, 0},
        {"128.:0", -1, true, 7, 0},
        {"64.:0", -2, false, 6, 1},  // 6 + 1 is not below 7
        {"b:0", 1, true, -1, 1},     // a breve chord may take a dot
        {"r:b", 1, false, -1, 0},    // a breve rest may not
        {"b:0", 2, false, -1, 0},
        {"q:0", 3, false, 2, 0},
    };
    for (const Row& row : rows) {
        // The answer must be the same whether the step is just asked for or carried out. A refused
        // step leaves the object alone, so those rows list its old step and dots.
        for (bool apply : {false, true}) {
            std::unique_ptr<NoteObj> obj(scoretext::parseObject(QString::fromLatin1(row.token)));
            auto* d = static_cast<DurationalObj*>(obj.get());
            EXPECT_EQ(d->StepDuration(row.kind, apply), row.possible) << row.token << " kind " << row.kind;
            if (apply) {
                EXPECT_EQ(d->Step(), row.step) << row.token << " kind " << row.kind;
                EXPECT_EQ(d->NDots(), row.dots) << row.token << " kind " << row.kind;
            }
        }
    }
}

TEST(DurationalObjTest, StepDurationOfMultiBarRests)
{
    // Kind 1 or -1 adds or removes a bar, 2 or -2 doubles or halves the count, and halving 7 gives
    // 3. Without barStyle the highest count is 9, so 8 cannot double. With it 100 is accepted but
    // 102, twice 51, is not. A rest cannot go below one bar.
    struct Row { int bars; bool barStyle; int kind; bool possible; int after; };
    const Row rows[] = {
        {8, false, 1, true, 9},   {8, false, 2, false, 8}, {4, false, 2, true, 8},  {9, false, 1, false, 9},
        {99, true, 1, true, 100}, {50, true, 2, true, 100}, {51, true, 2, false, 51}, {1, true, -1, false, 1},
        {7, true, -2, true, 3},   {7, false, -1, true, 6},
    };
    for (const Row& row : rows) {
        Rest rest(0, 0);
        rest.SetNBars(row.bars);
        // The common duration setting is the reverse of barStyle and must be set before stepping,
        // because it decides the upper limit.
        rest.SetCommonDuration(!row.barStyle);
        EXPECT_EQ(rest.StepDuration(row.kind, true), row.possible) << row.bars << " kind " << row.kind;
        EXPECT_EQ(rest.NBars(), row.after) << row.bars << " kind " << row.kind;
    }
}

TEST(DurationalObjTest, FlagsAndClampedSettings)
{
    std::unique_ptr<NChord> c(scoretext::chord("q:0"));
    c->SetBeamOffset(300);
    // Offsets, slope and stem length are held to -256 to 255 instead of wrapping round.
    EXPECT_EQ(c->BeamOffset(), 255);
    c->SetBeamOffset(-300);
    EXPECT_EQ(c->BeamOffset(), -256);
    c->SetBeamSlope(-999);
    EXPECT_EQ(c->BeamSlope(), -256);
    c->SetDeltaStemLength(1000);
    EXPECT_EQ(c->DeltaStemLength(), 255);

    c->SetArticulation(9);
    // A number outside the known articulations leaves the chord with 0.
    EXPECT_EQ(c->Articulation(), 0);
    c->SetArticulation(NChord::ArtTenuto);
    c->SetStaccato(true);
    // Staccato and tenuto merge into one combined value, and switching one off must leave the
    // other.
    EXPECT_EQ(c->Articulation(), NChord::ArtStaccatoTenuto);
    c->SetStaccato(false);
    EXPECT_EQ(c->Articulation(), NChord::ArtTenuto);
    c->SetTenuto(false);
    EXPECT_EQ(c->Articulation(), NChord::ArtNone);

    for (int dir : {0, 1, -1, 3}) {
        c->SetStemDir(dir);
        EXPECT_EQ(c->StemDir(), dir);
    }
    c->SetTremoloBars(5);
    EXPECT_EQ(c->TremoloBars(), 5);
    // The value 3 is the last one from the loop above. From here on, each setter is followed by a
    // look at settings made earlier, which it must not disturb.
    EXPECT_EQ(c->StemDir(), 3);
    c->SetNotationStaff(-1);
    EXPECT_EQ(c->NotationStaff(), -1);
    c->SetTies(true, false);
    // SetTies takes the tie from the previous chord first and the tie to the next one second.
    // TieFlag(true) asks for the one to the next.
    EXPECT_TRUE(c->TieFlag(false));
    EXPECT_FALSE(c->TieFlag(true));
    EXPECT_EQ(c->TremoloBars(), 5);
    EXPECT_EQ(c->NotationStaff(), -1);

    c->SetNDots(3);
    c->SetNoDuration(true);
    c->SetPostGrace(true);
    c->SetInvisible(true);
    // Four settings share this field: three dots fill two bits and each of the others adds one,
    // 0x2F together.
    EXPECT_EQ(c->durFlags, 0x03 | 0x04 | 0x08 | 0x20);
    c->SetNDots(5);   // two bits only
    // Binary 101 cut to its two low bits is 01, so 5 is stored as 1.
    EXPECT_EQ(c->NDots(), 1);

    Rest rest(0, 0);
    for (int placement : {-1, 0, 1}) {
        rest.SetNumberPlacement(placement);
        EXPECT_EQ(rest.NumberPlacement(), placement);
    }
    rest.SetCommonDuration(false);
    EXPECT_FALSE(rest.CommonDuration());
    // The number placement keeps the last value of the loop while the duration style changes.
    EXPECT_EQ(rest.NumberPlacement(), 1);
    rest.SetCommonDuration(true);
    EXPECT_TRUE(rest.CommonDuration());
}

TEST(DurationalObjTest, SmallChordClearsHeadFlagsOnChange)
{
    std::unique_ptr<NChord> c(scoretext::chord("q:0,2"));
    c->SetHeadSmall(0, true);
    EXPECT_TRUE(c->isHeadSmall(0));
    EXPECT_FALSE(c->IsSmall());
    EXPECT_TRUE(c->HasSmallHead());
    // When the last normal head turns small, the chord takes over the flag and the head flags are
    // cleared. Code that asks about heads alone would miss such a chord.
    c->SetHeadSmall(1, true);   // all heads small: the chord becomes small
    EXPECT_TRUE(c->IsSmall());
    EXPECT_FALSE(c->HasSmallHead());

    std::unique_ptr<NChord> one(scoretext::chord("q:0"));
    // With a single head this happens at once.
    one->SetHeadSmall(0, true);
    EXPECT_TRUE(one->IsSmall());
    EXPECT_FALSE(one->isHeadSmall(0));
}

TEST(DurationalObjTest, HorizontalShiftAndPosition)
{
    Stave stave(nullptr, false);
    VozOvudo* voice = stave.voices.first();
    scoretext::fillVoice(voice, "q:0");
    auto* c = static_cast<NChord*>(voice->objects.first());
    c->x = 1000;
    c->SetHorShift(3);
    c->autoXShift = 2;
    // With true the set shift counts alone, with false the automatic one is added: 3 + 2 = 5.
    EXPECT_EQ(c->HorShift(true), 3);
    EXPECT_EQ(c->HorShift(false), 5);
    EXPECT_EQ(c->XPos(false), 1000);
    EXPECT_EQ(c->XPos(true, true), 1000 + 135);    // 180 * 3 / 4
    EXPECT_EQ(c->XPos(true, false), 1000 + 225);   // 180 * 5 / 4
    // Setting the shift to 0 also clears the automatic part, so the chord returns to its plain x.
    c->SetHorShift(0);
    EXPECT_EQ(c->autoXShift, 0);
    EXPECT_EQ(c->XPos(), 1000);
}

TEST(DurationalObjTest, NeighboursInTheVoice)
{
    Stave stave(nullptr, false);
    VozOvudo* voice = stave.voices.first();
    // The objects are numbered 0 to 5, with the rest at 2 and the clef at 4. The cast in chordAt
    // is unchecked, so it may be used for 0, 1, 3 and 5.
    scoretext::fillVoice(voice, "q:0 q:1 r:q q:2 clef:bass q:3");
    auto chordAt = [voice](int i) { return static_cast<NChord*>(voice->objects.at(i)); };
    EXPECT_EQ(chordAt(0)->NextChord(), chordAt(1));
    EXPECT_EQ(chordAt(1)->NextChord(), nullptr);      // a rest comes first
    EXPECT_EQ(chordAt(1)->NextChordAny(), chordAt(3));
    EXPECT_EQ(chordAt(3)->PrevChord(), nullptr);
    EXPECT_EQ(chordAt(3)->PrevChordAny(), chordAt(1));
    EXPECT_EQ(chordAt(5)->PrevChord(), chordAt(3));   // a clef does not break the walk
    EXPECT_EQ(chordAt(0)->PrevChordAny(), nullptr);
    EXPECT_EQ(chordAt(5)->NextChordAny(), nullptr);
    EXPECT_EQ(chordAt(0)->NextObj(), voice->objects.at(1));
    EXPECT_EQ(chordAt(0)->PrevObj(), nullptr);
    EXPECT_EQ(chordAt(5)->NextObj(), nullptr);

    // A tie needs both ends: the first chord ties forward and the second ties back.
    chordAt(0)->SetTies(false, true);
    chordAt(1)->SetTies(true, false);
    bool same = false;
    EXPECT_EQ(chordAt(0)->tiePartner(true, &same), chordAt(1));
    EXPECT_TRUE(same);
    EXPECT_EQ(chordAt(1)->tiePartner(false, &same), chordAt(0));
    chordAt(1)->SetTies(false, false);
    EXPECT_EQ(chordAt(0)->tiePartner(true, nullptr), nullptr);   // the other end must agree
    chordAt(1)->SetTies(true, true);
    chordAt(3)->SetTies(true, false);
    EXPECT_EQ(chordAt(1)->tiePartner(true, &same), nullptr);     // the rest breaks the tie search
}

TEST(DurationalObjTest, BeamSpacing)
{
    struct Row { bool small; int thickness; int spacing; int outThickness; };
    // The spacing is returned and the thickness comes back through the last argument. Small beams
    // shrink in both: 16 gives 11 with spacing 18 instead of 27.
    const Row rows[] = {{false, 16, 27, 16}, {true, 16, 18, 11}, {false, 1, 1, 1}, {true, 3, 3, 2}, {false, 2, 3, 2}};
    for (const Row& row : rows) {
        int out = -1;
        EXPECT_EQ(DurationalObj::BeamSpacing(row.small, row.thickness, out), row.spacing) << row.thickness;
        EXPECT_EQ(out, row.outThickness) << row.thickness;
    }
}

TEST(ScoreChordTest, HighestNoteAndMoves)
{
    ScoreChord chord;
    EXPECT_EQ(chord.duration, 2);
    EXPECT_EQ(chord.highestNoteInd(), -1);
    chord.notes = {{60, 0}, {64, 0}, {64, 1}};
    // Two notes share the highest first value, 64, and the earlier index wins. The second value of
    // a note plays no part, as the appended 72 with -1 shows.
    EXPECT_EQ(chord.highestNoteInd(), 1);
    chord.notes.append({72, -1});
    EXPECT_EQ(chord.highestNoteInd(), 3);
    chord.flags = ScoreChord::Dotted | ScoreChord::TieToNext;
    ScoreChord moved(std::move(chord));
    EXPECT_EQ(moved.notes.size(), 4);
    // Moving empties the notes of the source but leaves its flags as they were.
    EXPECT_TRUE(chord.notes.isEmpty());
    EXPECT_EQ(chord.flags, ScoreChord::Dotted | ScoreChord::TieToNext);
    ScoreChord assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.highestNoteInd(), 3);
    EXPECT_TRUE(moved.notes.isEmpty());
}

TEST(DurationalObjTest, TiesReachIntoTheNextSystem)
{
    Score score;
    for (int i = 0; i < 2; ++i)
        score.systems.append(new ::System(&score, ::System::KindNormal));
    VozOvudo* first = score.systems.at(0)->staves.at(0)->voices.at(0);
    VozOvudo* second = score.systems.at(1)->staves.at(0)->voices.at(0);
    // The two voices belong to different systems, at the same stave and voice number, which is how
    // the tie search continues from one to the other.
    scoretext::fillVoice(first, "q:0 q:2");
    scoretext::fillVoice(second, "q:2 q:4");
    auto* last = static_cast<NChord*>(first->objects.last());
    auto* next = static_cast<NChord*>(second->objects.at(1));   // after the stave's clef
    last->SetTies(false, true);
    next->SetTies(true, false);
    // Set to the opposite of the expected answer before each call, so the check fails if the
    // output is not written. It comes back false because the partner is in another system.
    bool same = true;
    EXPECT_EQ(last->tiePartner(true, &same), next);
    EXPECT_FALSE(same);
    same = true;
    EXPECT_EQ(next->tiePartner(false, &same), last);
    EXPECT_FALSE(same);
    NoteObj* clef = second->objects.at(0);
    TPos pos;
    next->GetPos(pos);
    EXPECT_EQ(pos.system, 1);
    EXPECT_EQ(pos.stave, 0);
    EXPECT_EQ(pos.voice, 0);
    // The clef holds index 0, so the chord is object 1.
    EXPECT_EQ(pos.object, 1);
    EXPECT_EQ(clef->Type(), NoteObj::TypeClef);
}
