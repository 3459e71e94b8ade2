#include "ScoreText.h"

#include "api/Zoreduv.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "layout/LayoutBracket.h"
#include "model/ClefObj.h"
#include "model/DurationalObj.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/ModelUtilities.h"
#include "model/NChord.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/props/ScorePropsChordsFullRests.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

const int kSystemStaveWhole = TTime::WHOLE;

VozOvudo* systemStaveVoice(System* sys, int stave, int voice = 0)
{
    return sys->staves.at(stave)->voices.at(voice);
}

} // namespace

// A score over six stave layouts whose system list holds the systems made from
// the texts.
class SystemStaveTest : public ::testing::Test
{
protected:
    System* add(const QString& text)
    {
        System* sys = scoretext::system(text, &score);
        score.systems.append(sys);
        return sys;
    }
    CStaveLayout* layout(int i) { return score.layout.StaveLayout(i); }
    void SetUp() override { scoretext::staveLayouts(&score, 6); }

    Score score;
};

// ---- Layout defaults and voice construction ---------------------------------------

TEST(LayoutDefaults, NewScoreLayoutAndStaveLayout)
{
    Score score;
    const CScoreLayout& l = score.layout;
    ASSERT_EQ(l.NStaveLayouts(), 1);
    const CStaveLayout* s = l.StaveLayout(0);
    EXPECT_EQ(QString::fromStdWString(s->description), QString("unbenannt1"));
    EXPECT_EQ(s->top, 4);
    EXPECT_EQ(s->bottom, 4);
    EXPECT_EQ(s->group, 0);
    ASSERT_EQ(s->sounds.size(), 1);
    EXPECT_EQ(s->sounds.at(0).volume, 80);
    EXPECT_EQ(s->sounds.at(0).instr, 0);
    EXPECT_EQ(s->barlineMode, 1);
    EXPECT_EQ(s->barlineFrom, 3);
    EXPECT_EQ(s->barlineTo, 7);
    EXPECT_TRUE(s->defaultClef.IsTreble());
    EXPECT_EQ(s->minLine, -2);
    EXPECT_EQ(s->maxLine, 2);
    EXPECT_FALSE(s->entryMapUsed || s->outputMapUsed);
    EXPECT_EQ(s->outputMap[60], 60);

    EXPECT_EQ(l.smallLineDist, 120);
    EXPECT_EQ(l.normalLineDist, 180);
    EXPECT_EQ(l.normalLineDistSingle, 180);
    EXPECT_EQ(l.pageObjLineDist, 180);
    EXPECT_EQ(l.systemsTop, 4);
    EXPECT_EQ(l.systemsBetween, 0);
    EXPECT_EQ(l.melismDist, 10);
    EXPECT_EQ(l.autoPlacementVersion, 1);
    EXPECT_EQ(l.breathMarkDistY, 2);
    EXPECT_TRUE(l.breathMarkLiftToNextNote);
    EXPECT_EQ(l.instrumentNameAlign, 1);
    EXPECT_FALSE(l.noModernKeyChange);
    EXPECT_TRUE(l.modernBreve);
    EXPECT_FALSE(l.suppressBracketsSpanningOneStaff);
    EXPECT_TRUE(l.suppressCurlyBracketsSpanningOneStaff);
    EXPECT_TRUE(l.suppressBracketsInOneStaffSystemsSingle);
    EXPECT_FALSE(l.singlePart);
    EXPECT_TRUE(l.multiPartByAbbrev && l.multiPartByName);
    EXPECT_EQ(l.score, &score);

    // Unnamed stave layouts are numbered on.
    CScoreLayout three(&score, 3, 6);
    EXPECT_EQ(QString::fromStdWString(three.StaveLayout(2)->description), QString("unbenannt3"));
    EXPECT_EQ(three.StaveLayout(1)->top, 6);
}

TEST(LayoutDefaults, FullRestRecord)
{
    const ScorePropsChordsFullRests r;
    EXPECT_EQ(r.nCount, 0);
    EXPECT_EQ(r.nBars, 2);
    EXPECT_EQ(r.barStyle, 0);
    EXPECT_EQ(r.numberPos, 1);
    EXPECT_EQ(r.width, ScorePropsChordsFullRests::_DEF_WIDTH);
    EXPECT_EQ(ScorePropsChordsFullRests::_NO_BARS, INT_MIN);
    EXPECT_EQ(ScorePropsChordsFullRests::_MAX_BARS, 100);
    EXPECT_EQ(ScorePropsChordsFullRests::_MAX_WIDTH, 1000);
    ScorePropsChordsFullRests c;
    c.width = 12;
    c.nBars = 7;
    ScorePropsChordsFullRests d;
    d = c;
    EXPECT_EQ(d.width, 12);
    EXPECT_EQ(d.nBars, 7);
}

TEST(VoiceConstruction, NewVoiceCopyAndClone)
{
    Stave stave(nullptr);
    VozOvudo fresh(&stave);
    EXPECT_EQ(fresh.fonts.size(), 1);
    EXPECT_EQ(fresh.firstLine, 10);   // five lines in half line distances
    EXPECT_EQ(fresh.lineDist, 3);
    EXPECT_EQ(fresh.placement, 1);
    EXPECT_EQ(fresh.yPlacement, 0);
    EXPECT_FALSE(fresh.centerY);
    EXPECT_EQ(fresh.stemDir, 0);
    EXPECT_EQ(fresh.firstVerse, 9);
    EXPECT_EQ(fresh.lastVerse, -1);
    EXPECT_EQ(fresh.receivedMark, 0);
    EXPECT_TRUE(fresh.endTime.IsNull() && fresh.musicEnd.IsNull() && fresh.filledTime.IsNull());

    VozOvudo model(&stave);
    model.fonts.resize(3);
    model.stemDir = -1;
    model.firstLine = 14;
    model.receivedMark = 1;
    scoretext::fillCompact(&model, "treble c4 d4");
    Stave other(nullptr);
    VozOvudo copy(&other, model);
    EXPECT_EQ(copy.fonts.size(), 3);
    EXPECT_EQ(copy.fonts.at(2).key, model.fonts.at(2).key);   // the same font table entry
    EXPECT_TRUE(copy.objects.isEmpty());
    EXPECT_EQ(copy.stemDir, -1);
    EXPECT_EQ(copy.firstLine, 14);
    EXPECT_EQ(copy.stave, &other);
    EXPECT_EQ(copy.receivedMark, 0);   // the further flag is cleared

    std::unique_ptr<VozOvudo> clone(model.Clone(&other));
    EXPECT_EQ(clone->receivedMark, 1);   // and copied by the clone
    EXPECT_EQ(scoretext::shape(*clone), QString("Cnn"));
    EXPECT_EQ(clone->objects.at(1)->voice, clone.get());
}

// ---- Staves --------------------------------------------------------------------------

TEST_F(SystemStaveTest, LineDistanceFollowsTheLayoutAndPartMode)
{
    System* sys = add("c1 ; c1");
    Stave* s = sys->staves.at(0);
    EXPECT_EQ(s->LineDist(), 180);
    layout(0)->small = true;
    EXPECT_EQ(s->LineDist(), 120);
    score.layout.smallLineDistSingle = 100;
    score.layout.normalLineDistSingle = 150;
    score.layout.multiPartByName = false;   // one part shown
    EXPECT_EQ(s->LineDist(), 100);
    EXPECT_EQ(sys->staves.at(1)->LineDist(), 150);
    score.layout.multiPartByName = true;
    // A page-objects stave uses the page-object distance, falling back when it is 0.
    s->pageObjStave = true;
    score.layout.pageObjLineDist = 200;
    EXPECT_EQ(s->LineDist(), 200);
    score.layout.pageObjLineDist = 0;
    EXPECT_EQ(s->LineDist(), 120);

    Stave loose(nullptr);
    EXPECT_EQ(loose.LineDist(), 180);
}

TEST_F(SystemStaveTest, LinesRangeAndPercussion)
{
    System* sys = add("c1");
    Stave* s = sys->staves.at(0);
    int top = 0, bottom = 0;
    EXPECT_TRUE(s->GetLinesRange(top, bottom, false));
    EXPECT_EQ(top, -64);
    EXPECT_EQ(bottom, 64);
    EXPECT_TRUE(s->GetLinesRange(top, bottom, true));
    EXPECT_EQ(top, -360);
    for (int i = -5; i <= 5; ++i)
        layout(0)->notelines.SetLine(i, 0);
    EXPECT_FALSE(s->GetLinesRange(top, bottom, false));
    EXPECT_EQ(top, INT_MAX);
    EXPECT_EQ(bottom, INT_MIN);

    EXPECT_FALSE(s->IsPercussion());
    layout(0)->notelines.SetSingleLine();
    EXPECT_TRUE(s->IsPercussion());
    layout(0)->notelines.SetNormal();
    layout(0)->defaultClef = Clef(Clef::FORM_PERCUSSION);
    EXPECT_TRUE(s->IsPercussion());
    layout(0)->defaultClef = Clef::createTreble();
    layout(0)->percussion = true;
    EXPECT_TRUE(s->IsPercussion());
}

TEST_F(SystemStaveTest, SharedMusicFontsAndTimesInEveryVoice)
{
    System* sys = add("c4 d4 e2 & s2 f2 & g2. a4");
    Stave* s = sys->staves.at(0);
    s->PrepareMusicFonts();
    EXPECT_EQ(Stave::MusicFont(false).pixelSize(), 4 * 180);   // four line distances
    EXPECT_EQ(Stave::MusicFont(true).pixelSize(), 480);
    layout(0)->small = true;
    s->PrepareMusicFonts();
    EXPECT_EQ(Stave::MusicFont(false).pixelSize(), 4 * 120);

    EXPECT_TRUE(s->IsTimeInVoices(TTime()));
    EXPECT_FALSE(s->IsTimeInVoices(TTime::FromValue(kSystemStaveWhole / 4)));   // inside the dotted half
    EXPECT_FALSE(s->IsTimeInVoices(TTime::FromValue(kSystemStaveWhole / 2)));
    EXPECT_FALSE(s->IsTimeInVoices(TTime::FromValue(kSystemStaveWhole * 3 / 4)));   // inside the last half of voice 1
    EXPECT_TRUE(s->IsTimeInVoices(TTime::FromValue(kSystemStaveWhole)));         // every voice ends there
    std::unique_ptr<System> fillers(scoretext::system("c4 d4 e2 & s1"));
    // A time inside a filler rest counts as a boundary of that voice.
    EXPECT_TRUE(fillers->staves.at(0)->IsTimeInVoices(TTime::FromValue(kSystemStaveWhole / 4)));
    EXPECT_FALSE(fillers->staves.at(0)->IsTimeInVoices(TTime::FromValue(kSystemStaveWhole / 8)));
}

TEST_F(SystemStaveTest, BarlinesRunThroughAbsentStaves)
{
    System* sys = add("c1 ; c1 ; c1");
    sys->staves.at(1)->layoutIndex = 3;   // layouts 1 and 2 have no stave here
    sys->staves.at(2)->layoutIndex = 4;
    EXPECT_FALSE(sys->staves.at(0)->ExternalBarsToNext());
    layout(0)->barlineMode = 2;
    layout(1)->barlineMode = 3;
    EXPECT_FALSE(sys->staves.at(0)->ExternalBarsToNext());   // layout 2 stops the barline
    layout(2)->barlineMode = 2;
    EXPECT_TRUE(sys->staves.at(0)->ExternalBarsToNext());
    layout(3)->barlineMode = 2;
    EXPECT_FALSE(sys->staves.at(2)->ExternalBarsToNext());   // the last stave
    sys->staves.at(2)->layoutIndex = 3;
    EXPECT_FALSE(sys->staves.at(1)->ExternalBarsToNext());   // the next layout index is not greater

    // External barlines only: the inner top falls to the bottom; internal only: the outer bottom stays.
    sys->staves.at(2)->layoutIndex = 4;
    sys->CalcStavePositions();
    const Stave* first = sys->staves.at(0);
    EXPECT_EQ(first->innerBarlineTop, first->barlineBottom);
    EXPECT_EQ(first->outerBarlineBottom, first->nextBarlineTop);
    const Stave* third = sys->staves.at(2);
    EXPECT_EQ(third->innerBarlineTop, third->barlineTop);
    EXPECT_EQ(third->outerBarlineBottom, third->barlineBottom);
}

TEST_F(SystemStaveTest, CodaChainGivesTheFirstSystemsExtraDistances)
{
    System* a = add("c1 ; c1");
    System* b = add("c1 ; c1");
    System* c = add("c1 ; c1");
    a->staves.at(1)->extraDistTop = 3;
    a->staves.at(1)->extraDistBottom = -2;
    b->staves.at(1)->extraDistTop = 9;
    c->staves.at(1)->extraDistTop = 7;
    a->isCoda = true;
    EXPECT_FALSE(a->IsLinkedToPrev());   // the first system links to nothing
    EXPECT_FALSE(a->CanLinkToPrev());
    EXPECT_TRUE(b->CanLinkToPrev());
    EXPECT_FALSE(b->IsLinkedToPrev());
    b->isCoda = true;
    c->isCoda = true;
    EXPECT_TRUE(c->IsLinkedToPrev());
    EXPECT_EQ(c->staves.at(1)->ExtraDistTop(), 3);
    EXPECT_EQ(c->staves.at(1)->ExtraDistBottom(), -2);
    b->isCoda = false;
    EXPECT_EQ(c->staves.at(1)->ExtraDistTop(), 9);
    // A different stave count breaks the link.
    c->InsertStave(2, new Stave(c, true));
    EXPECT_FALSE(c->IsLinkedToPrev());
    EXPECT_EQ(c->staves.at(1)->ExtraDistTop(), 7);
    EXPECT_FALSE(score.pageObjectsSystem->CanLinkToPrev());
    EXPECT_TRUE(score.pageObjectsSystem->IsPageObjSystem());
    EXPECT_FALSE(a->IsPageObjSystem());
}

TEST_F(SystemStaveTest, LyricSideDeletabilityAndContentExtent)
{
    System* sys = add("c1 & c1 & c1");
    Stave* s = sys->staves.at(0);
    VozOvudo* v0 = s->GetVoice(0);
    VozOvudo* v1 = s->GetVoice(1);
    v0->stemDir = 1;
    v0->firstVerse = v0->lastVerse = 0;
    EXPECT_EQ(s->voiceLyricsSide(0), -1);   // one voice with lyrics
    v1->firstVerse = 0;
    v1->lastVerse = 1;
    EXPECT_EQ(s->voiceLyricsSide(0), 1);
    EXPECT_EQ(s->voiceLyricsSide(1), -1);
    // One visible voice in single-part mode.
    score.layout.singlePart = true;
    layout(0)->voiceSuppressed[1] = true;
    layout(0)->voiceSuppressed[2] = true;
    EXPECT_EQ(s->voiceLyricsSide(0), -1);
    score.layout.singlePart = false;

    v0->placement = 0;
    v0->yPlacement = 0;
    v1->placement = 0;
    v1->yPlacement = 1;
    EXPECT_FALSE(s->HasLyricsBelow());   // voice 0 sings above, voice 1 is placed above
    v1->yPlacement = 2;
    EXPECT_TRUE(s->HasLyricsBelow());
    v1->yPlacement = 1;
    v0->placement = 1;
    v0->firstLine = -4;
    EXPECT_FALSE(s->HasLyricsBelow());
    v0->firstLine = 0;
    EXPECT_TRUE(s->HasLyricsBelow());

    EXPECT_TRUE(s->isDeletable());   // more than one voice shown
    System* one = add("c1");
    EXPECT_TRUE(one->staves.at(0)->isDeletable());   // one voice, one stave
    System* two = add("c1 & c1 ; c1");
    score.layout.singlePart = true;
    layout(1)->suppressSingle = true;
    layout(0)->voiceSuppressed[1] = true;
    EXPECT_FALSE(two->staves.at(0)->isDeletable());   // the last thing shown
    score.layout.singlePart = false;
    layout(0)->voiceSuppressed[1] = false;
    layout(0)->voiceSuppressed[2] = false;

    v0->itemTop = -300;
    v0->itemBottom = 100;
    v1->itemTop = 50;
    v1->itemBottom = 400;
    EXPECT_EQ(s->ContentTop(), -300);
    EXPECT_EQ(s->ContentBottom(), 400);
    score.layout.singlePart = true;
    layout(0)->voiceSuppressed[0] = true;
    EXPECT_EQ(s->ContentTop(), 0);   // never above the middle line
    score.layout.singlePart = false;
}

TEST_F(SystemStaveTest, NewVoicesTakeSignaturesLyricSettingsAndFillers)
{
    System* sys = add("treble key:8 3/4 c2. | d2. |");
    Stave* s = sys->staves.at(0);
    VozOvudo* model = s->GetVoice(0);
    model->firstLine = 16;
    model->placement = 2;
    static_cast<MeterObj*>(model->objects.at(2))->space = 5;
    VozOvudo* plain = s->InsertVoiceWithSigns(-1, false, false);
    EXPECT_EQ(scoretext::shape(*plain), QString("C"));
    EXPECT_EQ(plain->firstLine, 16);
    EXPECT_EQ(plain->placement, 2);
    VozOvudo* filled = s->InsertVoiceWithSigns(0, true, true);
    EXPECT_EQ(s->GetVoice(0), filled);
    EXPECT_EQ(scoretext::shape(*filled), QString("CKMff"));
    EXPECT_EQ(static_cast<MeterObj*>(filled->objects.at(2))->space, 5);
    EXPECT_EQ(static_cast<Rest*>(filled->objects.at(3))->NBars(), 1);
    EXPECT_EQ(filled->endTime, model->endTime);
}

TEST_F(SystemStaveTest, JoinEvensTheVoiceCountsAndAppends)
{
    System* a = add("treble c1 & c1");
    System* b = add("treble d1 e1");
    Stave* left = a->staves.at(0);
    Stave* right = b->staves.at(0);
    left->Join(right);
    ASSERT_EQ(right->NVoices(), 2);   // the second voice was added to the shorter stave
    // The second treble clef changes nothing and goes; the removal reformats the system.
    EXPECT_EQ(scoretext::shape(*left->GetVoice(0)), QString("Cn'n'n'"));
    EXPECT_EQ(int(left->GetVoice(0)->endTime), 3 * kSystemStaveWhole);
    EXPECT_TRUE(right->GetVoice(0)->objects.isEmpty());
    EXPECT_EQ(left->GetVoice(1)->objects.at(2)->voice, left->GetVoice(1));
    // The voice added to the right stave followed its first voice with fillers.
    EXPECT_EQ(int(left->GetVoice(1)->endTime), 3 * kSystemStaveWhole);
}

// ---- Systems -------------------------------------------------------------------------

TEST_F(SystemStaveTest, InsertNewStaveBuildsSignaturesAndFillers)
{
    System* sys = add("treble key:9 3/4 c2. | d2. | ; bass c2. | d2. |");
    sys->staves.at(1)->layoutIndex = 4;
    sys->staves.at(0)->defaultTime = Meter(3, 2);
    EXPECT_EQ(sys->InsertNewStave(4, true, true, nullptr, false, true), nullptr);
    EXPECT_EQ(sys->NStaves(), 2);

    layout(2)->defaultClef = Clef::createAlto();
    VozOvudo* model = systemStaveVoice(sys, 0);
    model->firstLine = 12;
    model->placement = 2;
    Stave* added = sys->InsertNewStave(2, true, true, nullptr, false, true);
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(sys->NStaves(), 3);
    EXPECT_EQ(sys->staves.at(1), added);
    EXPECT_EQ(added->system, sys);
    EXPECT_EQ(added->defaultTime, Meter(3, 2));
    VozOvudo* v = added->GetVoice(0);
    EXPECT_EQ(v->firstLine, 12);
    EXPECT_EQ(v->placement, 1);   // only fonts and lyric lines are taken over
    // The system's synchronisation gives each filler bar its implicit barline.
    EXPECT_EQ(scoretext::shape(*v), QString("CKMf'f'"));
    EXPECT_TRUE(static_cast<ClefObj*>(v->objects.at(0))->clefValue.IsAlto());
    EXPECT_FALSE(static_cast<ClefObj*>(v->objects.at(0))->invisible);
    EXPECT_EQ(static_cast<KeyObj*>(v->objects.at(1))->keyValue.Code(), 9);
    EXPECT_EQ(static_cast<MeterObj*>(v->objects.at(2))->meterValue, Meter(3, 2));
    EXPECT_EQ(v->endTime, model->endTime);
    EXPECT_GT(added->y, sys->staves.at(0)->y);   // stave positions were computed

    // A transposing stave writes the key transposed back; a percussion stave gets no key.
    layout(3)->transpose = -2;
    Stave* transposing = sys->InsertNewStave(3, true, false, nullptr, false, false);
    EXPECT_EQ(scoretext::shape(*transposing->GetVoice(0)), QString("CK"));
    EXPECT_EQ(static_cast<KeyObj*>(transposing->GetVoice(0)->objects.at(1))->keyValue.Code(), 11);
    layout(5)->percussion = true;
    Stave* drums = sys->InsertNewStave(5, true, true, nullptr, false, false);
    EXPECT_EQ(scoretext::shape(*drums->GetVoice(0)), QString("CM"));
    EXPECT_EQ(sys->staves.last(), drums);

    // The meter of the neighbour when the model has none.
    System* bare = add("6/8 c4. d4. | ; c2 d2 |");
    Stave* first = bare->InsertNewStave(0, false, false, bare->staves.at(1), true, true);
    EXPECT_EQ(first, nullptr);   // layout 0 is there
    bare->staves.at(0)->layoutIndex = 1;
    bare->staves.at(1)->layoutIndex = 2;
    // The model has no meter; the stave that ends up below the new one gives it.
    first = bare->InsertNewStave(0, false, true, bare->staves.at(1), true, true);
    ASSERT_EQ(bare->staves.at(0), first);
    EXPECT_EQ(scoretext::shape(*first->GetVoice(0)), QString("CMf'"));
    EXPECT_EQ(static_cast<MeterObj*>(first->GetVoice(0)->objects.at(1))->space, -1);
}

TEST_F(SystemStaveTest, MoveStaveLayoutsRenumbersAndSorts)
{
    System* sys = add("c1 ; d1 ; e1 ; f1");
    // Layouts 1..2 move down one place: 1 -> 2, 2 -> 3, and 3 takes 1.
    EXPECT_EQ(sys->MoveStaveLayouts(1, 2, true), 3);
    QString order;
    for (Stave* s : qAsConst(sys->staves))
        order += QString::number(s->layoutIndex);
    EXPECT_EQ(order, QString("0123"));
    EXPECT_EQ(scoretext::shape(*systemStaveVoice(sys, 1)), QString("n"));
    EXPECT_EQ(static_cast<NChord*>(systemStaveVoice(sys, 1)->objects.at(0))->heads[0].Pitch(), 3);   // f moved up
    // Layouts 2..3 move up one place and 1 takes 3: the first order is back.
    sys->MoveStaveLayouts(2, 3, false);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sys->staves.at(i)->layoutIndex, i);
        EXPECT_EQ(static_cast<NChord*>(systemStaveVoice(sys, i)->objects.at(0))->heads[0].Pitch(), i);
    }
    // Moving up: the index above the block takes the block's last place.
    sys->MoveStaveLayouts(1, 2, false);
    EXPECT_EQ(static_cast<NChord*>(systemStaveVoice(sys, 0)->objects.at(0))->heads[0].Pitch(), 1);
    EXPECT_EQ(static_cast<NChord*>(systemStaveVoice(sys, 2)->objects.at(0))->heads[0].Pitch(), 0);
}

TEST_F(SystemStaveTest, VisibleVoicesAndStaves)
{
    System* sys = add("c1 & c1 ; c1 & c1 & c1 ; c1");
    EXPECT_EQ(sys->NVoicesVisible(), 6);
    score.layout.singlePart = true;
    layout(1)->voiceSuppressed[0] = true;
    layout(2)->suppressSingle = true;
    EXPECT_EQ(sys->NVoicesVisible(), 4);
    EXPECT_EQ(sys->StaveNotSuppressedNext(2), 3);   // none from 2 on: the count
    EXPECT_EQ(sys->StaveNotSuppressedNext(5), 5);
    EXPECT_EQ(sys->StaveNotSuppressedPrev(2), 1);
    layout(0)->suppressSingle = true;
    layout(1)->suppressSingle = true;
    EXPECT_EQ(sys->StaveNotSuppressedPrev(2), -1);
    EXPECT_EQ(sys->StaveAt(100), 3);
    // Nothing shown: an empty extent at the system's top.
    sys->y = 500;
    int top = 0, bottom = 0;
    EXPECT_EQ(sys->GetVertExtent(top, bottom, false), 500);
    EXPECT_EQ(top, 500);
    score.layout.singlePart = false;
    EXPECT_EQ(sys->StaveNotSuppressedPrev(2), 2);
}

TEST_F(SystemStaveTest, BracketRangeOverShownStaves)
{
    System* sys = add("c1 ; c1 ; c1");
    sys->staves.at(1)->layoutIndex = 4;
    sys->staves.at(2)->layoutIndex = 5;
    auto* b = new LayoutBracket;
    b->from = 0;
    b->to = 3;
    score.layout.brackets.append(b);
    int first = -1, last = -1;
    EXPECT_TRUE(sys->BracketRange(0, first, last));   // one stave of a bracket laid out for four
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
    b->curly = true;
    EXPECT_FALSE(sys->BracketRange(0, first, last));
    b->curly = false;
    b->line = true;
    score.layout.suppressLineBracketsSpanningOneStaff = true;
    EXPECT_FALSE(sys->BracketRange(0, first, last));
    b->line = false;
    b->to = 4;
    EXPECT_TRUE(sys->BracketRange(0, first, last));
    EXPECT_EQ(last, 1);
    b->from = 5;
    b->to = 4;
    EXPECT_FALSE(sys->BracketRange(0, first, last));   // last above first
    EXPECT_FALSE(sys->BracketRange(3, first, last));

    // One shown stave in the system.
    System* one = add("c1");
    b->from = 0;
    b->to = 0;
    EXPECT_FALSE(one->BracketRange(0, first, last));
    score.layout.suppressBracketsInOneStaffSystemsSingle = false;
    score.layout.multiPartByName = false;
    EXPECT_TRUE(one->BracketRange(0, first, last));
    score.layout.multiPartByName = true;
}

TEST_F(SystemStaveTest, PartModeSettings)
{
    System* sys = add("c1");
    sys->flags |= System::JustifiedSingleFlag | System::PageBreakFlag;
    sys->rightIndent = 3;
    sys->rightIndentSingle = 5;
    EXPECT_FALSE(sys->IsJustified());
    EXPECT_TRUE(sys->IsPageBreak());
    EXPECT_EQ(sys->RightIndent(), 3);
    score.layout.multiPartByName = false;
    EXPECT_TRUE(sys->IsJustified());
    EXPECT_FALSE(sys->IsPageBreak());
    EXPECT_EQ(sys->RightIndent(), 5);
}

// ---- Voice utilities -------------------------------------------------------------

TEST(VoiceUtilities, NearestIndexGroupBoundsAndLyricLines)
{
    std::unique_ptr<System> sys(scoretext::system("treble c8 d8 e8 f8 g4"));
    VozOvudo* v = sys->staves.at(0)->GetVoice(0);
    for (int i = 0; i < v->objects.size(); ++i)
        v->objects.at(i)->x = 100 * i;
    EXPECT_EQ(v->NearestIndexAtX(-50), 0);
    EXPECT_EQ(v->NearestIndexAtX(150), 1);   // halfway goes to the left
    EXPECT_EQ(v->NearestIndexAtX(151), 2);
    EXPECT_EQ(v->NearestIndexAtX(1000), 5);
    VozOvudo empty(nullptr);
    EXPECT_EQ(empty.NearestIndexAtX(10), 0);

    int first = 0, last = 0;
    EXPECT_FALSE(v->GetGroupBounds(2, &first, &last));
    static_cast<DurationalObj*>(v->objects.at(1))->beamGroupLength = 3;
    EXPECT_TRUE(v->GetGroupBounds(3, &first, &last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 4);
    EXPECT_FALSE(v->GetGroupBounds(5, &first, &last));
    static_cast<DurationalObj*>(v->objects.at(2))->graceGroupLength = 1;
    EXPECT_TRUE(v->GetGroupBounds(3, &first, &last));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 3);
    EXPECT_TRUE(v->GetGroupBounds(4, &first, &last));
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(v->GetGroupBounds(0, &first, &last));   // the clef

    v->fonts.resize(2);
    EXPECT_EQ(v->LyricsFontIndex(1), 1);
    EXPECT_EQ(v->LyricsFontIndex(5), 1);
    v->firstLine = 10;
    v->lineDist = 3;
    EXPECT_EQ(v->VerseY(2), 90 * 16);   // (180 + 1) / 2 * (10 + 2 * 3)
    // Verse bands from the font's ascent and descent as the metrics cache measures them.
    int top = 0, bottom = 0;
    v->VerseRange(1, &top, &bottom);
    const QFontMetrics fm(v->fonts.at(1).ToQFont());
    EXPECT_EQ(top, v->VerseY(1) + fm.descent() - fm.ascent());
    EXPECT_EQ(bottom - top, fm.ascent());
    int top2 = 0, bottom2 = 0;
    v->VerseRange(2, &top2, &bottom2);
    v->VersesRange(2, 1, &first, &last);
    EXPECT_EQ(first, top);
    EXPECT_EQ(last, bottom2);
    EXPECT_GT(bottom2, bottom);
    v->SetVerseFlag(3, 1);
    EXPECT_EQ(v->verseFlags.size(), 4);
    EXPECT_EQ(v->verseFlags.at(3), 1);
    v->ClearVerseFlags();
    EXPECT_TRUE(v->verseFlags.isEmpty());
}

TEST(VoiceUtilities, ResetLayoutRenumbersAndClearsTheVersePass)
{
    // Signatures and barlines only: the metrics of keys, chords and rests come with the engraving.
    std::unique_ptr<System> sys(scoretext::system("treble 3/4 || bass"));
    VozOvudo* v = sys->staves.at(0)->GetVoice(0);
    v->firstVerse = 2;
    v->lastVerse = 4;
    v->hasAutoDrawObjs = true;
    v->objects.at(2)->index = 9;
    v->objects.at(3)->voice = nullptr;
    v->ResetLayout();
    EXPECT_EQ(v->firstVerse, 9);
    EXPECT_EQ(v->lastVerse, -1);
    EXPECT_FALSE(v->hasAutoDrawObjs);
    EXPECT_EQ(v->objects.at(2)->index, 2);
    EXPECT_EQ(v->objects.at(3)->voice, v);
}

TEST(VoiceUtilities, HeadStepClampAndColours)
{
    const Clef treble = Clef::createTreble();
    const Key cMajor(7);
    ASSERT_EQ(treble.Base(), 42);
    EXPECT_EQ(clampRelativeStep(40, treble, cMajor), 27);
    EXPECT_EQ(clampRelativeStep(-50, treble, cMajor), -42);
    for (int step = -42; step <= 27; ++step)
        EXPECT_EQ(clampRelativeStep(step, treble, cMajor), step);
    // With a tonic the frame moves: one sharp has its tonic on step 4.
    EXPECT_EQ(clampRelativeStep(40, treble, Key(8)), 23);

    const QColor red = colorFromBGR(0x0000FF, 255);
    EXPECT_EQ(red, QColor(255, 0, 0, 255));
    const QColor mixed = colorFromBGR(0x00336699, 128);
    EXPECT_EQ(mixed.red(), 0x99);
    EXPECT_EQ(mixed.green(), 0x66);
    EXPECT_EQ(mixed.blue(), 0x33);
    EXPECT_EQ(mixed.alpha(), 128);
}

TEST(VoiceUtilities, TempoClampIsSharedByNotesAndSystems)
{
    std::unique_ptr<Rest> r(scoretext::rest("r:q"));
    EXPECT_FALSE(r->SetTempo(1, 0.0f));   // a note keeps 0 as "no tempo"
    EXPECT_TRUE(r->tempo.isEmpty());
    EXPECT_TRUE(r->SetTempo(0, 5.0f));
    EXPECT_FLOAT_EQ(r->Tempo(0), 10.0f);
    System sys(nullptr, System::KindEmpty);
    EXPECT_TRUE(sys.SetTempo(0.0f, 1));   // a system clamps 0 as well
    EXPECT_EQ(sys.tempo, QVector<float>({120.0f, 10.0f}));
}

// ---- Filler rests across voices and pasting ------------------------------------------

TEST_F(SystemStaveTest, InsertFillersInOtherVoicesKeepsThemInStep)
{
    System* sys = add("c2 d2 & s1 ; e4 f4 g2");
    VozOvudo* v = systemStaveVoice(sys, 0);
    v->InsertFillersInOtherVoices(TTime::FromValue(kSystemStaveWhole / 2), TTime::FromValue(kSystemStaveWhole / 4));
    EXPECT_EQ(scoretext::shape(*v), QString("nn"));   // not the voice itself
    // Inside a filler the rests go behind it; elsewhere before the first object from the time on.
    EXPECT_EQ(scoretext::shape(*systemStaveVoice(sys, 0, 1)), QString("ff"));
    EXPECT_EQ(scoretext::shape(*systemStaveVoice(sys, 1)), QString("nnfn"));
    EXPECT_EQ(int(systemStaveVoice(sys, 1)->objects.at(2)->time), kSystemStaveWhole / 2);
    EXPECT_EQ(int(systemStaveVoice(sys, 1)->endTime), kSystemStaveWhole * 5 / 4);
}

TEST(SystemStavePaste, PasteInsertsClonesAndOverwritesFillers)
{
    // The library (its fillers keep the other voices in step on insertion) outlives the score,
    // whose lyric fonts live in the library's font table.
    Zoreduv library;
    Score score;
    scoretext::staveLayouts(&score, 2);
    auto add = [&score](const QString& text) {
        System* sys = scoretext::system(text, &score);
        score.systems.append(sys);
        return sys;
    };
    System* sys = add("c4 s4 s2 & c1 |");
    std::unique_ptr<System> clip(scoretext::system("d8 e8"));
    VozOvudo* source = systemStaveVoice(clip.get(), 0);
    VozOvudo* v = systemStaveVoice(sys, 0);

    // Overwriting: the pasted eighths take the quarter filler.
    int index = 1;
    EXPECT_FALSE(v->PasteObjects(&index, -1, source, 0, 0));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(scoretext::shape(*v), QString("nnnf"));
    EXPECT_EQ(int(v->endTime), kSystemStaveWhole);
    EXPECT_EQ(int(v->objects.at(3)->Duration()), kSystemStaveWhole / 2);
    EXPECT_EQ(scoretext::shape(*systemStaveVoice(sys, 0, 1)), QString("n'"));   // nothing pushed in

    // Overwriting at a column inside the filler: it keeps the part before and after.
    SystemPosition column;
    column.time = TTime::FromValue(kSystemStaveWhole * 3 / 4);
    column.order = 7;
    sys->_systemPositions.append(column);
    index = 3;
    EXPECT_FALSE(v->PasteObjects(&index, 0, source, 0, 0));
    EXPECT_EQ(scoretext::shape(*v), QString("nnnfnn"));
    EXPECT_EQ(int(v->objects.at(3)->Duration()), kSystemStaveWhole / 4);
    EXPECT_EQ(int(v->objects.at(4)->time), kSystemStaveWhole * 3 / 4);
    EXPECT_EQ(int(v->endTime), kSystemStaveWhole);
    EXPECT_EQ(index, 6);

    // More than the fillers hold: the rest is pushed in; at the voice's end no other voice is padded.
    std::unique_ptr<System> longer(scoretext::system("d4 e2"));
    EXPECT_TRUE(v->PasteObjects(&index, -1, systemStaveVoice(longer.get(), 0), 0, 0));
    EXPECT_EQ(int(v->endTime), kSystemStaveWhole * 7 / 4);
    EXPECT_EQ(index, 8);
    EXPECT_EQ(scoretext::shape(*systemStaveVoice(sys, 0, 1)), QString("n'"));

    // Insert mode always pushes; the other voice gets fillers at its first object from the paste point on.
    System* two = add("c4 d4 & e2 f2");
    index = 1;
    EXPECT_TRUE(systemStaveVoice(two, 0)->PasteObjects(&index, -1, source, 0, 1));
    EXPECT_EQ(scoretext::shape(*systemStaveVoice(two, 0)), QString("nnnn"));
    EXPECT_EQ(int(systemStaveVoice(two, 0)->endTime), kSystemStaveWhole * 3 / 4);
    EXPECT_EQ(scoretext::shape(*systemStaveVoice(two, 0, 1)), QString("nfn"));
    EXPECT_EQ(int(systemStaveVoice(two, 0, 1)->objects.at(1)->time), kSystemStaveWhole / 2);
    EXPECT_EQ(int(systemStaveVoice(two, 0, 1)->endTime), kSystemStaveWhole * 5 / 4);

    // Without the filler condition the other voices stay as they are.
    library.setFillersActive(Zoreduv::FillerConditions());
    index = 1;
    systemStaveVoice(two, 0)->PasteObjects(&index, -1, source, 0, 1);
    EXPECT_EQ(scoretext::shape(*systemStaveVoice(two, 0, 1)), QString("nfn"));
}

TEST_F(SystemStaveTest, PastedFillersKeepTheTargetAndEqualSignaturesAreSkipped)
{
    System* sys = add("treble c8 d8 e4 f2");
    VozOvudo* v = systemStaveVoice(sys, 0);
    // The equal clef is passed; a filler over two eighths keeps them, the remainder before the
    // quarter is filled, and the eighth after it finds no filler to take, so it is pushed in.
    std::unique_ptr<System> clip(scoretext::system("treble s4. g8"));
    int index = 0;
    EXPECT_TRUE(v->PasteObjects(&index, -1, systemStaveVoice(clip.get(), 0), 0, 0));
    EXPECT_EQ(scoretext::shape(*v), QString("Cnnfnnn"));
    EXPECT_EQ(index, 5);
    EXPECT_EQ(int(v->endTime), kSystemStaveWhole * 5 / 4);
}
