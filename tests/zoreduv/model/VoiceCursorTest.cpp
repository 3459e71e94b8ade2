// Cursor positions in a voice: edges, position-table columns, the cursor
// index for an x and the hit test of the input cursor. The objects' x and the
// system's position table are set by hand so that every boundary is known.
#include "ScoreText.h"

#include "model/DurationalObj.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A point far below the staff, where no note head can be.
constexpr int voiceCursorNoHeadY = 100000;

struct VoiceCursorHitResult
{
    bool hit = false;
    bool between = false;
    int index = -99;
    int positionIndex = -99;
    int cursorX = -99;
};

VoiceCursorHitResult voiceCursorHit(const VozOvudo& voice, int x, bool strict, bool missOutside,
                                    int y = voiceCursorNoHeadY)
{
    VoiceCursorHitResult r;
    r.hit = voice.GetHitObj(QPoint(x, y), strict, missOutside, false, &r.between, &r.index, &r.positionIndex,
                            &r.cursorX);
    return r;
}

class VoiceCursorTest : public ::testing::Test
{
protected:
    // The voice of a one-stave system; object i is placed at xs[i]. A column is made at every time at
    // which a voice object starts or ends (as the spacing would), its x from columnXs.
    VozOvudo* make(const QString& text, const QVector<int>& xs)
    {
        sys.reset(scoretext::system(text));
        VozOvudo* voice = sys->staves.at(0)->voices.at(0);
        for (int i = 0; i < xs.size(); ++i)
            voice->objects.at(i)->x = xs.at(i);
        ld = sys->staves.at(0)->LineDist();
        return voice;
    }
    void columns(const QVector<TTime>& times, const QVector<int>& xs)
    {
        sys->_systemPositions.clear();
        for (int i = 0; i < times.size(); ++i)
            sys->_systemPositions.append({times.at(i), 7, xs.at(i)});
    }

    std::unique_ptr<System> sys;
    int ld = 0;
};

TTime voiceCursorQuarters(int n)
{
    return TTime::FromValue(n * TTime::WHOLE / 4);
}

} // namespace

TEST_F(VoiceCursorTest, EmptyVoiceMissesAndHasNoEdges)
{
    VozOvudo* voice = make(QString(), {});
    EXPECT_FALSE(voiceCursorHit(*voice, 500, false, false).hit);
    EXPECT_EQ(voice->EdgeX(0, true), 0);
    EXPECT_EQ(voice->CursorIndexAtX(500), 0);
}

TEST_F(VoiceCursorTest, GapBetweenTwoNotesSplitsIntoNeighboursAndBetween)
{
    const int o = 2000;
    VozOvudo* voice = make(QStringLiteral("c4 d4 e4"), {o, o + 12 * 180, o + 24 * 180});
    ASSERT_EQ(ld, 180);
    const int u = o + 12 * ld;
    const int w = u - o;
    struct Case {
        int e;   // the point's x less half a line distance
        bool strict;
        bool hit;
        bool between;
        int index;
        int cursorX;
    };
    const Case cases[] = {
        // Outer quarters go to the neighbours, the middle half lies between them.
        {o + w / 4 - 1, false, true, false, 0, o},
        {o + w / 4, false, true, true, 1, (o + u) / 2},
        {u - w / 4 - 1, false, true, true, 1, (o + u) / 2},
        {u - w / 4, false, true, false, 1, u},
        // Strict: the outer sixths go to the neighbours, the next sixths miss, the middle third is between.
        {o + w / 6 - 1, true, true, false, 0, o},
        {o + w / 6, true, false, false, 0, 0},
        {o + 2 * w / 6 - 1, true, false, false, 0, 0},
        {o + 2 * w / 6, true, true, true, 1, (o + u) / 2},
        {u - 2 * w / 6 - 1, true, true, true, 1, (o + u) / 2},
        {u - 2 * w / 6, true, false, false, 0, 0},
        {u - w / 6 - 1, true, false, false, 0, 0},
        {u - w / 6, true, true, false, 1, u},
    };
    for (const Case& c : cases) {
        const VoiceCursorHitResult r = voiceCursorHit(*voice, c.e + ld / 2, c.strict, false);
        EXPECT_EQ(r.hit, c.hit) << c.e - o << (c.strict ? " strict" : "");
        if (!c.hit || !r.hit)
            continue;
        EXPECT_EQ(r.between, c.between) << c.e - o;
        EXPECT_EQ(r.index, c.index) << c.e - o;
        EXPECT_EQ(r.cursorX, c.cursorX) << c.e - o;
        EXPECT_EQ(r.positionIndex, -1) << c.e - o;
    }
}

TEST_F(VoiceCursorTest, OutsideTheVoice)
{
    const int first = 2000;
    const int last = first + 10 * 180;
    VozOvudo* voice = make(QStringLiteral("c4 d4"), {first, last});

    // Three line distances right of the last object: after it, the cursor three line distances on.
    VoiceCursorHitResult r = voiceCursorHit(*voice, last + 3 * ld, false, true);
    EXPECT_TRUE(r.hit);
    EXPECT_TRUE(r.between);
    EXPECT_EQ(r.index, 2);
    EXPECT_EQ(r.cursorX, last + 3 * ld);
    // Eleven line distances right of it misses when outside points miss, else the same place.
    EXPECT_FALSE(voiceCursorHit(*voice, last + 11 * ld, false, true).hit);
    r = voiceCursorHit(*voice, last + 11 * ld, false, false);
    EXPECT_TRUE(r.hit && r.between && r.index == 2);
    // One and a half line distances right of it: the last object, but a miss in strict mode.
    r = voiceCursorHit(*voice, last + 2 * ld, false, true);
    EXPECT_TRUE(r.hit && !r.between && r.index == 1 && r.cursorX == last);
    EXPECT_FALSE(voiceCursorHit(*voice, last + 2 * ld, true, true).hit);

    // Left of the first object: index 0, unless far out and outside points miss.
    r = voiceCursorHit(*voice, first - ld / 2 + ld / 2 - 1, false, true);
    EXPECT_TRUE(r.hit && !r.between && r.index == 0 && r.cursorX == first);
    EXPECT_FALSE(voiceCursorHit(*voice, first - ld - 1 + ld / 2, false, true).hit);
    EXPECT_TRUE(voiceCursorHit(*voice, first - ld - 1 + ld / 2, false, false).hit);
}

TEST_F(VoiceCursorTest, BetweenLeadingSignaturesMissesWhenOutsidePointsMiss)
{
    VozOvudo* voice = make(QStringLiteral("treble 4/4 c4"), {1000, 1000 + 8 * 180, 1000 + 16 * 180});
    const int middle = 1000 + 4 * ld + ld / 2;   // between clef and meter
    EXPECT_FALSE(voiceCursorHit(*voice, middle, false, true).hit);
    const VoiceCursorHitResult r = voiceCursorHit(*voice, middle, false, false);
    EXPECT_TRUE(r.hit && r.between && r.index == 1);
    // Between the meter and the note is the place to insert.
    const VoiceCursorHitResult r2 = voiceCursorHit(*voice, 1000 + 12 * ld + ld / 2, false, true);
    EXPECT_TRUE(r2.hit && r2.between && r2.index == 2);
}

TEST_F(VoiceCursorTest, HeadOfAChordIsHitDirectly)
{
    VozOvudo* voice = make(QStringLiteral("c4 q:0,4 e4"), {1000, 1000 + 8 * 180, 1000 + 16 * 180});
    const auto* chord = static_cast<const NChord*>(voice->objects.at(1));
    const QRect upper = chord->HeadRect(1);
    ASSERT_FALSE(upper.isEmpty());
    EXPECT_EQ(chord->HeadAt(upper.center()), 1);
    EXPECT_EQ(chord->HeadAt(chord->HeadRect(0).center()), 0);
    EXPECT_EQ(chord->HeadAt(QPoint(upper.center().x(), voiceCursorNoHeadY)), -1);
    // Even a point that would fall between two objects selects the chord when it is on a head.
    const int x = chord->XPos() + upper.center().x();
    const VoiceCursorHitResult r = voiceCursorHit(*voice, x, true, true, upper.center().y());
    EXPECT_TRUE(r.hit);
    EXPECT_FALSE(r.between);
    EXPECT_EQ(r.index, 1);
    EXPECT_EQ(r.cursorX, chord->XPos());
}

TEST_F(VoiceCursorTest, ColumnsOfAWholeBarFiller)
{
    // A quarter, a filler whole rest spanning four columns three line distances apart, a quarter.
    const int step = 3 * 180;
    QVector<int> xs;
    for (int i = 0; i < 6; ++i)
        xs.append(1000 + i * step);
    VozOvudo* voice = make(QStringLiteral("c4 s1 d4"), {xs.at(0), xs.at(1), xs.at(5)});
    ASSERT_TRUE(voice->objects.at(1)->IsFiller());
    columns({voiceCursorQuarters(0), voiceCursorQuarters(1), voiceCursorQuarters(2), voiceCursorQuarters(3),
             voiceCursorQuarters(4), voiceCursorQuarters(5), voiceCursorQuarters(6)},
            {xs.at(0), xs.at(1), xs.at(2), xs.at(3), xs.at(4), xs.at(5), xs.at(5) + step});

    EXPECT_EQ(voice->GetPosColumn(0), 0);
    EXPECT_EQ(voice->GetPosColumn(1), 1);
    EXPECT_EQ(voice->GetPosColumn(2), 5);
    EXPECT_EQ(voice->GetPosColumn(3), 6);   // the voice's end

    // A click at the x of the filler's third column.
    VoiceCursorHitResult r = voiceCursorHit(*voice, xs.at(3), false, true);
    EXPECT_TRUE(r.hit);
    EXPECT_TRUE(r.between);
    EXPECT_EQ(r.index, 1);
    EXPECT_EQ(r.positionIndex, 3);
    EXPECT_EQ(r.cursorX, xs.at(3));
    // In strict mode the middle fifth between two columns misses.
    const int mid = (xs.at(2) + xs.at(3)) / 2 + ld / 2;
    EXPECT_FALSE(voiceCursorHit(*voice, mid, true, true).hit);
    EXPECT_TRUE(voiceCursorHit(*voice, mid, false, true).hit);
    // At the filler's first column: the filler's own index.
    r = voiceCursorHit(*voice, xs.at(1), false, true);
    EXPECT_TRUE(r.hit && r.between && r.index == 1 && r.positionIndex == 1 && r.cursorX == xs.at(1));

    // The cursor index for an x: the filler while the column lies inside it.
    int column = -1;
    EXPECT_EQ(voice->CursorIndexAtX(xs.at(3), &column), 1);
    EXPECT_EQ(column, 3);
    column = -1;
    EXPECT_EQ(voice->CursorIndexAtX(xs.at(1), &column), 1);
    EXPECT_EQ(column, 1);
    column = -1;
    EXPECT_EQ(voice->CursorIndexAtX(xs.at(5), &column), 2);
    EXPECT_EQ(column, 5);
    column = -1;
    EXPECT_EQ(voice->CursorIndexAtX(xs.at(0), &column), 0);
    EXPECT_EQ(column, -1);   // no filler near: no column
    EXPECT_EQ(voice->CursorIndexAtX(xs.at(5) + 1), 3);
}

TEST_F(VoiceCursorTest, CursorIndexBehindAVoiceThatEndsInAFiller)
{
    const int step = 3 * 180;
    VozOvudo* voice = make(QStringLiteral("c4 s1"), {1000, 1000 + step});
    columns({voiceCursorQuarters(0), voiceCursorQuarters(1), voiceCursorQuarters(2), voiceCursorQuarters(3),
             voiceCursorQuarters(4), voiceCursorQuarters(5)},
            {1000, 1000 + step, 1000 + 2 * step, 1000 + 3 * step, 1000 + 4 * step, 1000 + 5 * step});
    int column = -1;
    // A column inside the filler keeps the cursor on the filler.
    EXPECT_EQ(voice->CursorIndexAtX(1000 + 3 * step + 1, &column), 1);
    EXPECT_EQ(column, 4);
    // The last entry is the voice's end.
    EXPECT_EQ(voice->CursorIndexAtX(1000 + 4 * step + 1, &column), 2);
    EXPECT_EQ(column, 5);
}

TEST_F(VoiceCursorTest, EdgesAtBothEnds)
{
    VozOvudo* voice = make(QStringLiteral("c4 d4"), {1000, 3000});
    auto* first = static_cast<DurationalObj*>(voice->objects.at(0));
    first->SetHorShift(4);   // one line distance to the right
    EXPECT_EQ(voice->EdgeX(0, true), 1000 + ld - first->DxLeft());
    EXPECT_EQ(voice->EdgeX(0, false), 1000 - first->DxLeft());
    const NoteObj* last = voice->objects.at(1);
    EXPECT_GT(last->DxRightSpace(), 0);
    EXPECT_EQ(voice->EdgeX(2, true), 3000 + last->DxRightSpace());
    EXPECT_EQ(voice->EdgeX(1, true), 3000 - last->DxLeft());
}
