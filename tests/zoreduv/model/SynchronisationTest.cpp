// The formatting of a system: implicit barlines, filler rests at bar lines,
// beam groups, shown accidentals, chord layout and collisions, horizontal
// positions, justification and the time and x queries.
#include "ScoreText.h"

#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/ClefObj.h"
#include "model/ImplicitBarline.h"
#include "model/KeyObj.h"
#include "model/NChord.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/ZoreduvDoc.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {
const int synchTestWhole = TTime::WHOLE;
} // namespace

// A score whose systems come from the text form, on a page 17000 units wide.
class SynchFixture : public ::testing::Test
{
protected:
    SynchFixture() { score.paperWidth = 21000; }

    System* add(const QString& text)
    {
        System* sys = scoretext::system(text, &score);
        sys->kind = System::KindNormal;
        score.systems.append(sys);
        return sys;
    }

    static VozOvudo* voice(System* sys, int stave = 0, int v = 0) { return sys->staves.at(stave)->voices.at(v); }
    static NoteObj* obj(System* sys, int i, int stave = 0, int v = 0) { return voice(sys, stave, v)->objects.at(i); }
    static NChord* chord(System* sys, int i, int stave = 0, int v = 0)
    {
        NoteObj* o = obj(sys, i, stave, v);
        return o->IsChord() ? static_cast<NChord*>(o) : nullptr;
    }
    static int chainLength(const NoteObj* o)
    {
        int n = 0;
        for (const NoteObj* b = o->LinkedObj(); b; b = b->LinkedObj())
            ++n;
        return n;
    }

    Score score;
};

namespace {

// The group lengths of a voice, one entry per object ('-' for none).
QString synchTestBeamGroups(const VozOvudo* voice)
{
    QString out;
    for (const NoteObj* o : voice->objects)
        out += o->IsDurational() ? QString::number(static_cast<const DurationalObj*>(o)->beamGroupLength) : QStringLiteral("-");
    return out;
}

} // namespace

TEST_F(SynchFixture, ImplicitBarlinesFallWhereTheMeterSays)
{
    struct Case {
        const char* text;
        const char* shape;
    };
    const Case cases[] = {
        {"4/4 c4 d e f g2", "Mnnnn'n"},
        {"3/4 c4 d e f g a b", "Mnnn'nnn'n"},
        {"6/8 c8 d e f g a b4. c'4.", "Mnnnnnn'nn'"},
        {"4/4 c1 bass d1", "MnC'n'"},       // a clef at the bar line carries the barline
        {"4/4 c1 key:8 d1", "MnKn'"},       // a key change at the bar line is the barline
        {"4/4 c1 || d1", "Mn|n'"},
    };
    for (const Case& c : cases) {
        System* sys = add(QString::fromLatin1(c.text));
        sys->SynchVoices(false, false);
        EXPECT_EQ(scoretext::shape(*voice(sys)), QString::fromLatin1(c.shape)) << c.text;
    }
    // The first barline of "4/4 c4 d e f g2" starts after one whole note and has no overhang.
    const auto* bar = static_cast<const ImplicitBarline*>(obj(score.systems.at(0), 4)->LinkedObj());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->time, TTime::FromValue(synchTestWhole));
    EXPECT_TRUE(bar->overhang.IsNull());
    EXPECT_TRUE(static_cast<KeyObj*>(obj(score.systems.at(4), 2))->actsAsBarline);
    EXPECT_EQ(static_cast<ClefObj*>(obj(score.systems.at(3), 2))->flags & 1, 1);
}

TEST_F(SynchFixture, NotesAcrossTheBarLineGetAnOverhangAndExternalBarsChain)
{
    System* sys = add("4/4 c2 d1 e2");
    sys->SynchVoices(false, false);
    const auto* bar = static_cast<const ImplicitBarline*>(obj(sys, 2)->LinkedObj());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->overhang, TTime::FromValue(synchTestWhole / 2));
    EXPECT_EQ(bar->time, TTime::FromValue(synchTestWhole * 3 / 2));

    // A breve from beat 3 crosses two bar lines: one barline normally, a chain of two when the stave
    // draws its barlines only between staves.
    for (int mode : {1, 2}) {
        score.layout.StaveLayout(0)->barlineMode = quint8(mode);
        System* two = add("4/4 c2 d0 ; 4/4 c1 d1 e1");
        two->SynchVoices(false, false);
        EXPECT_EQ(chainLength(obj(two, 2)), mode == 1 ? 1 : 2) << mode;
    }
}

TEST_F(SynchFixture, FillerRestsMergeInsideABarAndAreCutAtTheBarLine)
{
    struct Case {
        const char* text;
        const char* shape;
        int steps[4];   // steps of the fillers in order
    };
    const Case cases[] = {
        {"4/4 c2 s4 s4 d1", "Mnf'n'", {1, -1, -1, -1}},   // two quarter fillers become a half
        {"4/4 c2. s4 s4 d2.", "Mnf'fn'", {2, 2, -1, -1}},  // fillers in different bars stay apart
        {"4/4 c2. s2 d2.", "Mnf'fn'", {2, 2, -1, -1}},     // a half from beat 4 is cut at the bar line
    };
    for (const Case& c : cases) {
        System* sys = add(QString::fromLatin1(c.text));
        sys->SynchVoices(true, false);
        EXPECT_EQ(scoretext::shape(*voice(sys)), QString::fromLatin1(c.shape)) << c.text;
        int k = 0;
        for (const NoteObj* o : voice(sys)->objects) {
            if (o->IsFiller() && k < 4) {
                EXPECT_EQ(static_cast<const Rest*>(o)->Step(), c.steps[k++]) << c.text;
            }
        }
        EXPECT_EQ(voice(sys)->endTime, TTime::FromValue(synchTestWhole * 2)) << c.text;
    }
}

TEST_F(SynchFixture, EighthsAreBeamedByTheBeat)
{
    struct Case {
        const char* text;
        const char* groups;
    };
    const Case cases[] = {
        {"4/4 c8 d e f g a b c'", "-30003000"},   // two groups of four: half-bar beats
        {"3/4 c8 d e f g a", "-500000"},          // the whole bar
        {"6/8 c8 d e f g a", "-200200"},          // dotted quarters
        {"4/4 c8 d r8 e f g a4", "-1000100"},      // an eighth rest ends the group
        {"4/4 c4 d8 e f4 g8 a", "-010010"},        // quarters break groups
    };
    for (const Case& c : cases) {
        System* sys = add(QString::fromLatin1(c.text));
        sys->SynchVoices(false, false);
        EXPECT_EQ(synchTestBeamGroups(voice(sys)), QString::fromLatin1(c.groups)) << c.text;
    }
    // With beam mode force on the note before it, the rest closes the group as its last member.
    System* forced = add("4/4 c8 d r8 e f4 g2");
    chord(forced, 2)->SetBeam(DurationalObj::BeamForce);
    forced->SynchVoices(false, false);
    EXPECT_EQ(synchTestBeamGroups(voice(forced)), QStringLiteral("-200000"));
}

TEST_F(SynchFixture, AccidentalsShowOncePerBarAndAgainAfterATie)
{
    // fis fis | fis~ | fis fis: shown, hidden, shown; the tied note hides it, the note after it shows it.
    System* sys = add("4/4 fis2 fis | fis1~ | fis2 fis");
    sys->SynchVoices(false, false);
    const int expected[] = {1, -4, 1, -4, 1};
    int k = 0;
    for (NoteObj* o : voice(sys)->objects) {
        if (o->IsChord()) {
            EXPECT_EQ(static_cast<NChord*>(o)->heads[0].AccidentalKind(), expected[k++]) << k;
        }
    }
    EXPECT_EQ(k, 5);

    // A forced accidental is always shown, a natural after a sharp shows 0.
    System* two = add("4/4 fis4 f fis fis");
    chord(two, 4)->heads[0].SetAlterDisplay(1);
    two->SynchVoices(false, false);
    EXPECT_EQ(chord(two, 1)->heads[0].AccidentalKind(), 1);
    EXPECT_EQ(chord(two, 2)->heads[0].AccidentalKind(), 0);
    EXPECT_EQ(chord(two, 3)->heads[0].AccidentalKind(), 1);
    EXPECT_EQ(chord(two, 4)->heads[0].AccidentalKind(), 1);
    EXPECT_TRUE(chord(two, 1)->hasAccidentals);
    EXPECT_LT(chord(two, 1)->GetAccidentalsDx(), 0);
}

TEST_F(SynchFixture, ChordLayoutPutsSecondsOnBothSidesOfTheStem)
{
    // Low in the treble staff the stem goes up and the upper head of the second is displaced;
    // high up the stem goes down and the lower head is displaced.
    System* sys = add("4/4 <c, d,>4 <f' g'>4 <c e g>4 r4");
    sys->SynchVoices(false, false);
    NChord* low = chord(sys, 1);
    NChord* high = chord(sys, 2);
    NChord* triad = chord(sys, 3);
    EXPECT_TRUE(low->stemUp);
    EXPECT_FALSE(low->heads[0].IsDisplaced());
    EXPECT_TRUE(low->heads[1].IsDisplaced());
    EXPECT_FALSE(high->stemUp);
    EXPECT_TRUE(high->heads[0].IsDisplaced());
    EXPECT_FALSE(high->heads[1].IsDisplaced());
    EXPECT_FALSE(triad->hasDisplacedHeads);
    // A displaced head widens the chord on its side.
    EXPECT_GT(low->dxRight, triad->dxRight);
    EXPECT_GT(high->dxLeft, triad->dxLeft);
    // The stem reaches 3.5 line distances (7 staff steps of 16) from the lowest head down.
    EXPECT_FALSE(triad->stemUp);
    EXPECT_EQ(triad->yTop, -16 * triad->layoutBytes[3]);
    EXPECT_EQ(triad->yBottom, 8 * (14 - 2 * triad->layoutBytes[2]));
}

TEST_F(SynchFixture, StemDirectionFollowsTheMiddleOfTheHeads)
{
    System* sys = add("4/4 c4");
    NChord* c = chord(sys, 1);
    sys->SynchVoices(false, false);
    // Place two heads on the middle line's neighbours: positions -1 and 0, then 0 and 1.
    const int middle = c->heads[0].Pitch() - c->layoutBytes[0];
    for (int lower : {-1, 0}) {
        c->heads[0].SetPitch(middle + lower);
        c->ToggleHead(middle + lower + 1);
        c->RecalcMetrics();
        EXPECT_EQ(c->stemUp, lower == -1) << lower;
        c->ToggleHead(middle + lower + 1);
    }
}

TEST_F(SynchFixture, UnbeamedStemsAreShortenedByTheirRule)
{
    // An up-stem note whose stem end would lie five line distances above the middle line.
    struct Case {
        int step;
        int yTop;
    };
    const Case cases[] = {
        {3, -136},   // eighth: q = -6
        {4, -144},   // sixteenth: limited to q = -4
        {2, -128},   // quarter: q = -8
    };
    for (const Case& c : cases) {
        System* sys = add("4/4 c4");
        NChord* n = chord(sys, 1);
        n->SetStep(c.step);
        n->SetStemDir(1);
        sys->SynchVoices(false, false);
        const int middle = n->heads[0].Pitch() - n->layoutBytes[0];
        n->heads[0].SetPitch(middle + 3);
        n->RecalcMetrics();
        EXPECT_EQ(n->yTop, c.yTop) << c.step;
    }
}

TEST_F(SynchFixture, TwoVoicesChordsInOneColumnAreDisplaced)
{
    struct Case {
        const char* text;
        int upperShift;
        int lowerShift;
    };
    const Case cases[] = {
        {"4/4 d4 & 4/4 c4", 0, 4},    // a second: the lower voice moves by a line distance
        {"4/4 c4 & 4/4 c4", 0, 0},    // quarters in unison share their head
        {"4/4 c2 & 4/4 c4 r4", 0, 5}, // half and quarter in unison do not share (both tops level: 4 + 1)
        {"4/4 e1 & 4/4 d4 r2.", 0, 6}, // a whole note beside a quarter moves it by 6
    };
    for (const Case& c : cases) {
        System* sys = add(QString::fromLatin1(c.text));
        sys->SynchVoices(false, false);
        NChord* upper = chord(sys, 1, 0, 0);
        NChord* lower = chord(sys, 1, 0, 1);
        EXPECT_EQ(upper->autoXShift, c.upperShift) << c.text;
        EXPECT_EQ(lower->autoXShift, c.lowerShift) << c.text;
        EXPECT_EQ(upper->x, lower->x) << c.text;
        if (c.lowerShift) {
            EXPECT_EQ(lower->XPos(), lower->x + 180 * c.lowerShift / 4) << c.text;
        }
    }
    // A manual shift keeps the chord in place.
    System* manual = add("4/4 d4 & 4/4 c4");
    chord(manual, 1, 0, 1)->xShift = 2;
    manual->SynchVoices(false, false);
    EXPECT_EQ(chord(manual, 1, 0, 1)->autoXShift, 0);
}

TEST_F(SynchFixture, PositionsRiseWithTimeAndSpacingFollowsTheTable)
{
    System* sys = add("4/4 c4 d e f g2 a8 b c'4");
    sys->SynchVoices(false, false);
    const VozOvudo* v = voice(sys);
    for (int i = 1; i + 1 < v->NNoteObjs(); ++i) {
        const NoteObj* a = v->objects.at(i);
        const NoteObj* b = v->objects.at(i + 1);
        EXPECT_LT(a->x, b->x) << i;
        if (!a->LinkedObj() && a->DxRight() + b->DxLeft() < a->DxRightSpace() + b->DxLeftSpace()) {
            EXPECT_EQ(b->x - a->x, a->DxRightSpace() + b->DxLeftSpace()) << i;
        }
    }
    // Quarter: 180 x 1079 / 256 = 758, half: 180 x 1439 / 256 = 1011, eighth: 180 x 809 / 256 = 568.
    EXPECT_EQ(v->objects.at(1)->DxRightSpace(), 758);
    EXPECT_EQ(v->objects.at(5)->DxRightSpace(), 1011);
    EXPECT_EQ(v->objects.at(6)->DxRightSpace(), 568);
    // The position table has one column per note plus the end, rising.
    const QVector<SystemPosition>& table = sys->_systemPositions;
    ASSERT_GE(table.size(), 9);
    for (int i = 1; i < table.size(); ++i)
        EXPECT_LT(table.at(i - 1).x, table.at(i).x) << i;
    EXPECT_EQ(table.last().time, v->endTime);

    // Half spacing halves the duration part but keeps the widths and the minimum column distance.
    int left = 0, right = 0;
    sys->CalcObjectPositions(left, right, 16);
    const int gap = v->objects.at(2)->x - v->objects.at(1)->x;
    EXPECT_GE(gap, 3 * 180 / 2);
    EXPECT_LT(gap, 758);
    // The first note keeps the extra first-note space: 180 x 64 / 32.
    EXPECT_GE(v->objects.at(1)->x, 360);
}

TEST_F(SynchFixture, ASecondSynchronisationChangesNothing)
{
    System* sys = add("treble 4/4 c8 d e f g4 s4 s4 a2 | fis8 g a4 <c e g>2 & s1 d4 e r2 ; bass 4/4 c1 d2. e8 f g1");
    sys->SynchVoices(true, false);
    auto snapshot = [sys]() {
        QStringList out;
        for (const Stave* s : sys->staves) {
            for (const VozOvudo* v : s->voices) {
                out << scoretext::shape(*v);
                for (const NoteObj* o : v->objects) {
                    QString item = QString::number(o->x) + QLatin1Char('@') + QString::number(o->time.Value());
                    if (o->IsDurational()) {
                        const auto* d = static_cast<const DurationalObj*>(o);
                        item += QStringLiteral(" g%1 s%2 b%3").arg(d->beamGroupLength).arg(d->stemUp).arg(d->beamGeometry[0]);
                    }
                    if (o->IsChord())
                        item += QStringLiteral(" a%1").arg(static_cast<const NChord*>(o)->heads[0].AccidentalKind());
                    for (const NoteObj* b = o->LinkedObj(); b; b = b->LinkedObj())
                        item += QStringLiteral(" |%1").arg(b->x);
                    out << item;
                }
            }
        }
        for (const SystemPosition& p : sys->_systemPositions)
            out << QStringLiteral("%1/%2/%3").arg(p.time.Value()).arg(p.order).arg(p.x);
        out << QString::number(sys->naturalWidth) << QString::number(sys->finalWidth);
        return out;
    };
    const QStringList first = snapshot();
    EXPECT_FALSE(sys->SynchVoices(true, false));
    EXPECT_EQ(snapshot(), first);
}

TEST_F(SynchFixture, AJustifiedSystemEndsAtItsJustifyWidth)
{
    System* sys = add("4/4 c4 d e f | g a b c' | d' c' b a | g f e d");
    sys->flags |= System::JustifiedFlag;
    sys->SynchVoices(false, false);
    EXPECT_EQ(sys->justifyWidth, score.PageContentWidth(0) - sys->x - sys->rightMargin);
    EXPECT_EQ(sys->finalWidth, sys->justifyWidth);
    EXPECT_LT(sys->usedWidth, sys->justifyWidth);
    EXPECT_EQ(sys->_systemPositions.last().x, sys->justifyWidth);

    // Too little content to stretch: not justified, and reported as underfull unless it is the last system
    // (the score keeps these lists only while somebody listens).
    QObject::connect(score.zoreduvDoc, &ZoreduvDoc::si_systemOverUnderFlow, score.zoreduvDoc,
                     [](const QList<int>&, const QList<int>&, bool) {});
    System* shortOne = add("4/4 c4");
    shortOne->flags |= System::JustifiedFlag;
    System* last = add("4/4 c4");
    shortOne->SynchVoices(false, false);
    last->SynchVoices(false, false);
    EXPECT_EQ(shortOne->finalWidth, shortOne->usedWidth);
    EXPECT_TRUE(score.underflowSystems.contains(1));
    EXPECT_FALSE(score.underflowSystems.contains(2));

    // Far too much content: compressed spacing, reported as overfull.
    QString many = QStringLiteral("4/4");
    for (int i = 0; i < 40; ++i)
        many += QStringLiteral(" c4 d e f");
    System* full = add(many);
    full->flags |= System::JustifiedFlag;
    full->SynchVoices(false, false);
    EXPECT_TRUE(score.overflowSystems.contains(3));
    EXPECT_LT(full->usedWidth, full->naturalWidth);
}

TEST_F(SynchFixture, BarRestsAreCentredAndThePageObjectSystemIsLeftAlone)
{
    System* sys = add("4/4 c1 || r1 || d1");
    sys->SynchVoices(false, false);
    const NoteObj* before = obj(sys, 2);
    const NoteObj* rest = obj(sys, 3);
    const NoteObj* after = obj(sys, 4);
    EXPECT_EQ(rest->x, (after->x + before->x + before->DxRight()) / 2 - (rest->DxRight() - rest->DxLeft()) / 2
                           - rest->DxLeft());

    System* page = add("4/4 c4");
    page->kind = System::KindPageObjects;
    page->hasAutoLyrics = true;
    EXPECT_FALSE(page->SynchVoices(false, true));
    EXPECT_FALSE(page->hasAutoLyrics);
    EXPECT_EQ(obj(page, 1)->x, 0);
}

TEST_F(SynchFixture, TheNextSystemStartsInTheUnfinishedBar)
{
    System* first = add("4/4 c1 d2");
    System* second = add("e2 f1");
    EXPECT_TRUE(first->SynchVoices(false, true));
    EXPECT_EQ(second->startTime, TTime::FromValue(synchTestWhole / 2));
    EXPECT_FALSE(first->SynchVoices(false, true));   // unchanged the second time
    EXPECT_FALSE(first->SynchVoices(false, false));
    // The second system's bars are counted from the phase: its barline falls after the half note.
    second->SynchVoices(false, false);
    EXPECT_EQ(scoretext::shape(*voice(second)), QStringLiteral("n'n'"));
    EXPECT_EQ(first->barCount, 1);
    EXPECT_EQ(second->firstBarNumber, 2);
}

TEST_F(SynchFixture, SnapsFindBoundariesOfAllVoices)
{
    System* sys = add("4/4 c2 d2 & e4 f g a");
    sys->SynchVoices(false, false);
    const VozOvudo* halves = voice(sys, 0, 0);
    const VozOvudo* quarters = voice(sys, 0, 1);

    TTime t = TTime::FromValue(synchTestWhole / 4);
    int order = 7;
    const int back = sys->SnapBackward(t, order, nullptr);
    EXPECT_EQ(t, TTime());
    const NoteObj* h1 = halves->objects.at(1);
    const NoteObj* q1 = quarters->objects.at(1);
    EXPECT_EQ(back, qMin(h1->x - h1->DxLeft(), q1->x - q1->DxLeft()) + sys->x);

    t = TTime::FromValue(synchTestWhole / 4);
    const int forward = sys->SnapForward(t, order, nullptr);
    EXPECT_EQ(t, TTime::FromValue(synchTestWhole / 2));
    EXPECT_EQ(forward, qMin(halves->objects.at(2)->x - halves->objects.at(2)->DxLeft(),
                            quarters->objects.at(3)->x - quarters->objects.at(3)->DxLeft())
                           + sys->x);

    // After the end of every voice both snaps give the rightmost end.
    t = TTime::FromValue(synchTestWhole * 2);
    const int end = sys->SnapForward(t, order, nullptr);
    const NoteObj* lastH = halves->objects.last();
    const NoteObj* lastQ = quarters->objects.last();
    EXPECT_EQ(end, qMax(lastH->x + lastH->DxRightSpace(), lastQ->x + lastQ->DxRightSpace()) + sys->x);

    EXPECT_TRUE(sys->IsTimeInVoices(TTime()));
    EXPECT_TRUE(sys->IsTimeInVoices(TTime::FromValue(synchTestWhole / 2)));
    EXPECT_FALSE(sys->IsTimeInVoices(TTime::FromValue(synchTestWhole / 4)));
    EXPECT_EQ(sys->GetFirstX(TTime::FromValue(synchTestWhole / 4), 7), q1->x - q1->DxLeft() + sys->x);
    EXPECT_EQ(sys->GetFirstX(TTime::FromValue(synchTestWhole / 8), 7), std::numeric_limits<int>::max());

    // A voice that holds only a filler at the time is ignored.
    System* fill = add("4/4 c2 d2 & s1");
    fill->SynchVoices(false, false);
    t = TTime::FromValue(synchTestWhole / 4);
    fill->SnapForward(t, order, nullptr);
    EXPECT_EQ(t, TTime::FromValue(synchTestWhole / 2));
}

TEST_F(SynchFixture, StaveSnapsLookAtTheirOwnVoicesOnly)
{
    System* sys = add("4/4 c2 d2 ; bass c4 d e f");
    sys->SynchVoices(false, false);
    const Stave* halves = sys->GetStave(0);
    const Stave* quarters = sys->GetStave(1);
    // Object 0 of each voice is its meter.
    const NoteObj* q1 = voice(sys, 1, 0)->objects.at(2);
    const NoteObj* h1 = voice(sys, 0, 0)->objects.at(2);

    // The quarter stave has a boundary at 1/4; the half stave only at 0 and 1/2.
    TTime t = TTime::FromValue(synchTestWhole / 4);
    int order = 7;
    EXPECT_EQ(quarters->SnapBackward(t, order), q1->x - q1->DxLeft());
    EXPECT_EQ(t, TTime::FromValue(synchTestWhole / 4));
    EXPECT_EQ(order, 7);

    t = TTime::FromValue(synchTestWhole / 4);
    halves->SnapForward(t, order);
    EXPECT_EQ(t, TTime::FromValue(synchTestWhole / 2));
    t = TTime::FromValue(synchTestWhole / 4);
    const int back = halves->SnapBackward(t, order);
    EXPECT_EQ(t, TTime());
    const NoteObj* h0 = voice(sys, 0, 0)->objects.at(1);
    EXPECT_EQ(back, h0->x - h0->DxLeft());

    // The whole system moves as the half stave does; its x includes the system's.
    t = TTime::FromValue(synchTestWhole / 4);
    EXPECT_LE(sys->SnapForward(t, order, nullptr), h1->x - h1->DxLeft() + sys->x);
    EXPECT_EQ(t, TTime::FromValue(synchTestWhole / 2));
}

TEST_F(SynchFixture, PositionTableQueriesAndTheLongestVoice)
{
    System* sys = add("4/4 c4 d e f & g2 a4 & b2 c'2");
    sys->SynchVoices(false, false);
    int i = 0;
    ASSERT_TRUE(sys->NextNotePosition(i));
    EXPECT_GE(sys->_systemPositions.at(i).order, 6);
    EXPECT_EQ(sys->PositionIndexOf(obj(sys, 2)), 2);   // meter, then c4, then d
    EXPECT_EQ(sys->_systemPositions.at(sys->PositionIndexAtEnd(voice(sys, 0, 1))).time,
              TTime::FromValue(synchTestWhole * 3 / 4));

    int s = -1, v = -1;
    EXPECT_EQ(sys->LongestVoice(&s, &v, false, false), voice(sys, 0, 2));   // later voices win ties
    EXPECT_EQ(v, 2);
    voice(sys, 0, 2)->filledTime = TTime();
    EXPECT_EQ(sys->LongestVoice(&s, &v, false, true), voice(sys, 0, 0));
    EXPECT_EQ(v, 0);
}

TEST_F(SynchFixture, BarRestsJoin)
{
    System* sys = add("4/4 r1*2 r1*3 c1");
    sys->SynchVoices(false, false);
    EXPECT_FALSE(sys->JoinBarRests(nullptr, TTime(), TTime::FromValue(synchTestWhole * 4), true));
    ASSERT_TRUE(sys->JoinBarRests(nullptr, TTime(), TTime::FromValue(synchTestWhole * 5), false));
    EXPECT_EQ(voice(sys)->NNoteObjs(), 4);
    ASSERT_TRUE(sys->JoinBarRests(nullptr, TTime(), TTime::FromValue(synchTestWhole * 5), true));
    ASSERT_EQ(voice(sys)->NNoteObjs(), 3);
    const auto* joined = static_cast<const Rest*>(obj(sys, 1));
    EXPECT_EQ(joined->NBars(), 5);
    EXPECT_EQ(joined->NumberPlacement(), -1);
    EXPECT_FALSE(joined->CommonDuration());
}

TEST(NoteMetrics, SignatureAndRestWidths)
{
    std::unique_ptr<System> sys(scoretext::system("treble 4/4 c4 bass key:8 key:6 key:7 r1*5 r1*12"));
    VozOvudo* v = sys->staves.at(0)->voices.at(0);
    v->Prepare(false, false);
    auto* initial = static_cast<ClefObj*>(v->objects.at(0));
    auto* change = static_cast<ClefObj*>(v->objects.at(3));
    EXPECT_EQ(initial->DxRight(), 180 * 260 / 256);
    EXPECT_EQ(change->DxRight(), 180 * 100 / 256);
    change->invisible = true;
    EXPECT_EQ(change->DxLeft() + change->DxRight() + change->DxLeftSpace() + change->DxRightSpace(), 0);
    // Two sharps replaced by one flat take both counts with the modern rule (3 line distances);
    // one flat replaced by C takes the old key's count.
    v->objects.at(5)->key = Key(9);
    EXPECT_EQ(v->objects.at(5)->DxRight(), 3 * 180);
    EXPECT_EQ(v->objects.at(6)->DxRight(), 180);
    auto* church = static_cast<Rest*>(v->objects.at(7));
    EXPECT_EQ(church->dxRight, 180 * 5 * 2 / 3);
    auto* longRest = static_cast<Rest*>(v->objects.at(8));
    EXPECT_EQ(longRest->dxRight, 180 * 8 * 2 / 3);   // more than 9 bars: the 9-bar width
    longRest->SetCommonDuration(false);
    longRest->width = 6;
    longRest->RecalcMetrics();
    EXPECT_EQ(longRest->dxRight, 180 * 80 / 256 + 6 * 180);
}

TEST_F(SynchFixture, BeamsSlopeWithTheNotesAndStemsMeetTheBeam)
{
    System* sys = add("4/4 c8 c c c c,8 d, e, f,");
    sys->SynchVoices(false, false);
    const int h = 90;
    // Same pitch: a horizontal beam.
    for (int i = 2; i <= 4; ++i)
        EXPECT_EQ(chord(sys, i)->beamGeometry[0], chord(sys, 1)->beamGeometry[0]) << i;
    // A rising run below the staff: stems up, the beam rises (y grows downwards) but flatter than the notes.
    NChord* first = chord(sys, 5);
    NChord* last = chord(sys, 8);
    EXPECT_TRUE(first->stemUp);
    EXPECT_TRUE(last->stemUp);
    const int beamRise = first->beamGeometry[0] - last->beamGeometry[0];
    const int noteRise = (last->layoutBytes[3] - first->layoutBytes[3]) * h;
    EXPECT_GT(beamRise, 0);
    EXPECT_LT(beamRise, noteRise);
    EXPECT_EQ(beamRise % h, 0);
    // Every stem ends on the beam, at least 3.5 line distances from its head.
    for (int i = 5; i <= 8; ++i) {
        const NChord* c = chord(sys, i);
        EXPECT_EQ(c->yTop, (2 * c->beamGeometry[0] / h) * 8) << i;
        EXPECT_GE(-c->layoutBytes[3] * h - c->beamGeometry[0], 7 * h - h) << i;
    }

    // A voice with its stems up keeps them up also high in the staff.
    System* two = add("4/4 c''8 d'' e'' f'' & 4/4 c1");
    voice(two, 0, 0)->stemDir = 1;
    two->SynchVoices(false, false);
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(chord(two, i)->stemUp) << i;
}

TEST(NoteMetrics, KeyChangeWidthWithoutTheModernRule)
{
    Score score;
    score.layout.noModernKeyChange = true;
    std::unique_ptr<System> sys(scoretext::system("4/4 c4 key:6 key:7", &score));
    VozOvudo* v = sys->staves.at(0)->voices.at(0);
    v->objects.at(2)->key = Key(9);
    EXPECT_EQ(v->objects.at(2)->DxRight(), 180);       // the new key's one flat
    EXPECT_EQ(v->objects.at(3)->DxRight(), 180);       // to C: the old key's one flat
    v->objects.at(3)->key = Key(10);
    EXPECT_EQ(v->objects.at(3)->DxRight(), 3 * 180);
}

TEST_F(SynchFixture, ExternalBarlinesInsideTiedNotesLineUpWithTheOtherStaves)
{
    // The upper stave draws its barlines only between staves; its half-note overhang barline takes the x
    // of the lower stave's barline at the bar line.
    score.layout.StaveLayout(0)->barlineMode = 2;
    System* sys = add("4/4 c2 d1 e2 ; 4/4 c1 d1");
    sys->SynchVoices(false, false);
    const auto* bar = static_cast<const ImplicitBarline*>(obj(sys, 2)->LinkedObj());
    const NoteObj* lower = obj(sys, 1, 1)->LinkedObj();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(lower, nullptr);
    EXPECT_TRUE(bar->overhang.IsNull());
    EXPECT_EQ(bar->time, TTime::FromValue(synchTestWhole));
    EXPECT_EQ(bar->x, lower->x);

    // Without a barline elsewhere its x is interpolated in proportion to time from the note it ends.
    System* alone = add("4/4 c2 d1 e2 ; 4/4 c2 d1 e2");
    alone->SynchVoices(false, false);
    const NoteObj* d = obj(alone, 2);
    const auto* inside = static_cast<const ImplicitBarline*>(d->LinkedObj());
    const int placed = static_cast<const ImplicitBarline*>(obj(alone, 2, 1)->LinkedObj())->x;
    EXPECT_TRUE(inside->overhang.IsNull());
    EXPECT_EQ(inside->time, TTime::FromValue(synchTestWhole));
    EXPECT_EQ(inside->x, int(placed - (placed - d->x) * 0.5));
}

TEST_F(SynchFixture, APositionMovesToTheNeighbouringStaveAtItsTime)
{
    System* sys = add("4/4 c4 d e f ; 4/4 c2 d2 ; 4/4 c1");
    sys->SynchVoices(false, false);
    TPos pos(0, 0, 0, 3, 0, 0, 0);   // e, at a half note
    ASSERT_TRUE(sys->MoveToAdjacentStave(pos, pos));
    EXPECT_EQ(pos.stave, 1);
    EXPECT_EQ(pos.object, 2);         // d2 of the stave below
    TPos last(0, 2, 0, 2, 0, 0, 0);  // the end of the lowest stave goes up
    ASSERT_TRUE(sys->MoveToAdjacentStave(last, last));
    EXPECT_EQ(last.stave, 1);
    EXPECT_EQ(last.object, 3);
    // A position whose partner lies on another stave stays.
    EXPECT_TRUE(sys->MoveToAdjacentStave(pos, TPos(0, 2, 0, 0, 0, 0, 0)));
    EXPECT_EQ(pos.stave, 1);
}
