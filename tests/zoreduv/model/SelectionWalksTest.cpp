#include "ScoreText.h"
#include "layout/CStaveLayout.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/TSelNotesIteratorMulti.h"
#include "model/TSelNotesIteratorN.h"
#include "model/TSelNotesIteratorSec.h"
#include "model/TSelNotesIteratorSecs.h"
#include "model/TSelNotesIteratorStv.h"
#include "model/TSelNotesIteratorSys.h"
#include "model/TSelNotesIteratorSys2.h"
#include "model/TSelNotesIteratorVc.h"
#include "model/TStavesIterator.h"
#include "model/TSysTimeCursor.h"
#include "model/TSystemsIterator.h"
#include "model/TVoicesIterator.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<Score> selWalksScore(std::initializer_list<const char*> systems)
{
    QStringList texts;
    for (const char* text : systems)
        texts << QString::fromLatin1(text);
    return std::unique_ptr<Score>(scoretext::score(texts));
}

TPos selWalksPos(int system, int stave, int voice, int object)
{
    return TPos(system, stave, voice, object, 0, 0, 0);
}

// "system.stave.voice.object" of a note object, found by its owners.
QString selWalksLabel(const NoteObj* obj)
{
    if (!obj)
        return QStringLiteral("null");
    const VozOvudo* voice = obj->voice;
    const Stave* stave = voice->stave;
    const System* sys = stave->system;
    return QStringLiteral("%1.%2.%3.%4")
        .arg(sys->score->systems.indexOf(const_cast<System*>(sys)))
        .arg(sys->staves.indexOf(const_cast<Stave*>(stave)))
        .arg(stave->voices.indexOf(const_cast<VozOvudo*>(voice)))
        .arg(voice->INoteObj(obj));
}

std::string selWalksWalk(TSelNotesIterator& it)
{
    QStringList out;
    for (int guard = 0; !it.IsDone() && guard < 1000; ++guard, it.Advance())
        out << selWalksLabel(it.Item());
    return out.join(QLatin1Char(' ')).toStdString();
}

std::string selWalksVoices(TVoicesIterator& it)
{
    QStringList out;
    for (int guard = 0; !it.IsDone() && guard < 1000; ++guard, it.Advance())
        out << QStringLiteral("%1.%2.%3").arg(it.pos.system).arg(it.pos.stave).arg(it.pos.voice);
    return out.join(QLatin1Char(' ')).toStdString();
}

// Three systems of two staves: a treble voice of four quarters and a bass voice of two halves.
std::unique_ptr<Score> selWalksThreeSystems()
{
    const char* text = "treble 4/4 c4 d e f ; bass 4/4 c2 c2";
    return selWalksScore({text, text, text});
}

} // namespace

TEST(SelNotesIteratorTest, VoiceRangeAndFreeList)
{
    auto score = selWalksScore({"treble 4/4 c4 d e f g a"});
    VozOvudo* voice = score->systems.at(0)->GetStave(0)->GetVoice(0);
    TSelNotesIteratorN range(voice, 2, 5);
    EXPECT_EQ(selWalksWalk(range), "0.0.0.2 0.0.0.3 0.0.0.4");   // the end index is not taken
    range.Reset();
    range.Advance();
    range.Advance();
    EXPECT_FALSE(range.HasNext());
    EXPECT_EQ(range.MinOrder(), 7);
    EXPECT_EQ(int(range.MaxTime()), int(voice->GetNoteObj(5)->time));
    TSelNotesIteratorN empty(voice, 3, 3);
    EXPECT_TRUE(empty.IsDone());
    TSelNotesIteratorN toEnd(voice, 6, voice->NNoteObjs());
    EXPECT_EQ(toEnd.MaxOrder(), 7);
    EXPECT_EQ(toEnd.MaxTime(), voice->endTime);

    // A free list is walked from its last entry, duplicates twice; an entry behind the voice gives null.
    TSelNotesIteratorMulti multi(score.get(), {selWalksPos(0, 0, 0, 2), selWalksPos(0, 0, 0, 6),
                                               selWalksPos(0, 0, 0, 4), selWalksPos(0, 0, 0, 4),
                                               selWalksPos(0, 0, 0, 8)});
    EXPECT_EQ(selWalksWalk(multi), "null 0.0.0.4 0.0.0.4 0.0.0.6 0.0.0.2");
}

TEST(SelNotesIteratorTest, SectionBoundsWidenSoNoObjectIsCut)
{
    // The end lies on the second quarter, inside the half notes of the other voices: the section
    // reaches the end of the halves, so the second quarter is included.
    auto score = selWalksScore({"treble 4/4 c4 d e f & g2 a2 ; bass 4/4 c2 c2"});
    TSelNotesIteratorSec sec(score.get(), selWalksPos(0, 0, 0, 3), selWalksPos(0, 0, 0, 2));
    EXPECT_EQ(selWalksWalk(sec), "0.0.0.2 0.0.0.3 0.0.1.0 0.1.0.2");
    EXPECT_EQ(sec.MaxTime(), TTime(1, 0));   // a half note
    sec.Reset();
    EXPECT_TRUE(sec.HasNext());
    sec.Advance();
    EXPECT_FALSE(sec.HasNext());   // the last object of the voice's range
    sec.SelectSystems(5, 5);       // ignored: no window, no reset
    EXPECT_FALSE(sec.IsDone());
    sec.Reset();
    EXPECT_EQ(selWalksWalk(sec), "0.0.0.2 0.0.0.3 0.0.1.0 0.1.0.2");
}

TEST(SelNotesIteratorTest, SectionsOverSystemsAndTheirWindow)
{
    auto score = selWalksThreeSystems();
    // From the third quarter of system 0 to the second quarter of system 2 (widened to the half).
    TSelNotesIteratorSecs secs(score.get(), selWalksPos(2, 0, 0, 3), selWalksPos(0, 0, 0, 4));
    EXPECT_EQ(selWalksWalk(secs), "0.0.0.4 0.0.0.5 0.1.0.3 "
                                  "1.0.0.0 1.0.0.1 1.0.0.2 1.0.0.3 1.0.0.4 1.0.0.5 1.1.0.0 1.1.0.1 1.1.0.2 1.1.0.3 "
                                  "2.0.0.0 2.0.0.1 2.0.0.2 2.0.0.3 2.1.0.0 2.1.0.1 2.1.0.2");
    secs.SelectSystems(1, 1);
    EXPECT_EQ(selWalksWalk(secs), "1.0.0.0 1.0.0.1 1.0.0.2 1.0.0.3 1.0.0.4 1.0.0.5 1.1.0.0 1.1.0.1 1.1.0.2 1.1.0.3");
    secs.SelectSystems(0, 0);
    EXPECT_EQ(selWalksWalk(secs), "0.0.0.4 0.0.0.5 0.1.0.3");
    EXPECT_TRUE(secs.IsDone());

    // An end bound at the first note of system 2 keeps only what orders before it there; the start
    // on the last quarter moves back to the second half note of the bass.
    TSelNotesIteratorSecs atStart(score.get(), selWalksPos(1, 0, 0, 5), selWalksPos(2, 0, 0, 2));
    EXPECT_EQ(selWalksWalk(atStart), "1.0.0.4 1.0.0.5 1.1.0.3 2.0.0.0 2.0.0.1 2.1.0.0 2.1.0.1");
}

TEST(SelNotesIteratorTest, OneStaveLayoutAcrossSystems)
{
    auto score = selWalksThreeSystems();
    TSelection sel;
    sel.anchor = selWalksPos(0, 1, 0, 3);
    sel.cursor = selWalksPos(2, 1, 0, 3);
    sel.allStaves = true;
    ASSERT_EQ(sel.Type(score->zoreduvDoc), TSelection::TypeLayoutStaves);
    std::unique_ptr<TSelNotesIterator> it(sel.CreateNotesIterator(score->zoreduvDoc));
    ASSERT_TRUE(dynamic_cast<TSelNotesIteratorSys*>(it.get()));
    EXPECT_TRUE(it->HasNext());
    EXPECT_EQ(selWalksWalk(*it), "0.1.0.3 1.1.0.0 1.1.0.1 1.1.0.2 1.1.0.3 2.1.0.0 2.1.0.1 2.1.0.2");
    it->SelectSystems(2, 2);
    EXPECT_EQ(selWalksWalk(*it), "2.1.0.0 2.1.0.1 2.1.0.2");

    // Without a filter the first shown stave of each system is taken.
    TSelNotesIteratorSys plain(score.get(), selWalksPos(1, 0, 0, 5), selWalksPos(2, 0, 0, 1), -1);
    EXPECT_EQ(selWalksWalk(plain), "1.0.0.5 2.0.0.0");
}

TEST(SelNotesIteratorTest, RectangleOfStavesAndVoices)
{
    const char* text = "c1 ; c1 & c1 & c1 ; c1 & c1 ; c1 & c1 & c1";
    auto score = selWalksScore({text, text});
    TSelection sel;
    sel.anchor = selWalksPos(0, 1, 2, 0);
    sel.cursor = selWalksPos(1, 3, 1, 1);
    ASSERT_EQ(sel.Type(score->zoreduvDoc), TSelection::TypeBlock);
    std::unique_ptr<TSelNotesIterator> it(sel.CreateNotesIterator(score->zoreduvDoc));
    EXPECT_EQ(selWalksWalk(*it), "0.1.2.0 0.2.0.0 0.2.1.0 0.3.0.0 0.3.1.0 1.1.2.0 1.2.0.0 1.2.1.0 1.3.0.0 1.3.1.0");

    // An end voice that is the last voice of both corner staves takes all following voices.
    TSelNotesIteratorSys2 all(score.get(), selWalksPos(0, 1, 2, 0), selWalksPos(0, 3, 2, 1));
    EXPECT_EQ(all.lastVoice, 5);
    EXPECT_EQ(selWalksWalk(all), "0.1.2.0 0.2.0.0 0.2.1.0 0.3.0.0 0.3.1.0 0.3.2.0");

    // Before the end system another object always follows; the window narrows the walk to one system.
    it->Reset();
    EXPECT_TRUE(it->HasNext());
    it->SelectSystems(1, 1);
    EXPECT_FALSE(it->HasNext());   // the only object of a voice in the end system
    EXPECT_EQ(selWalksWalk(*it), "1.1.2.0 1.2.0.0 1.2.1.0 1.3.0.0 1.3.1.0");

    // End before start by layout: the corners' layouts and voices swap (the bounds stay).
    TSelNotesIteratorSys2 swapped(score.get(), selWalksPos(0, 2, 1, 0), selWalksPos(0, 1, 1, 1));
    EXPECT_EQ(selWalksWalk(swapped), "0.1.1.0 0.1.2.0 0.2.0.0 0.2.1.0");
}

TEST(SelNotesIteratorTest, HiddenStavesAndFlaggedVoicesInSinglePartMode)
{
    auto score = selWalksScore({"c1 & d1 ; c1 ; c1 & d1", "c1 & d1 ; c1 ; c1 & d1"});
    score->layout.singlePart = true;
    score->layout.StaveLayout(1)->suppressSingle = true;
    score->layout.StaveLayout(2)->voiceSuppressed[0] = true;

    TSelNotesIteratorSec sec(score.get(), selWalksPos(0, 0, 0, 0), selWalksPos(0, 2, 1, 1));
    EXPECT_EQ(selWalksWalk(sec), "0.0.0.0 0.0.1.0 0.2.1.0");
    TSelNotesIteratorSecs secs(score.get(), selWalksPos(0, 0, 0, 0), selWalksPos(1, 2, 1, 1));
    EXPECT_EQ(selWalksWalk(secs), "0.0.0.0 0.0.1.0 0.2.1.0 1.0.0.0 1.0.1.0 1.2.1.0");
    TSelNotesIteratorSys2 rect(score.get(), selWalksPos(0, 0, 0, 0), selWalksPos(0, 2, 1, 1));
    EXPECT_EQ(selWalksWalk(rect), "0.0.0.0 0.0.1.0 0.2.1.0");
    // The one-stave walk takes every voice of its stave.
    TSelNotesIteratorSys sys(score.get(), selWalksPos(0, 2, 0, 0), selWalksPos(1, 2, 1, 1), 2);
    EXPECT_EQ(selWalksWalk(sys), "0.2.0.0 0.2.1.0 1.2.0.0 1.2.1.0");
}

TEST(SelNotesIteratorTest, VoicesOfAStaveAndStavesOfASystem)
{
    auto score = selWalksScore({"treble c2 d2 & e1 & ; bass f1"});
    System* sys = score->systems.at(0);
    TSelNotesIteratorVc voices(sys->GetStave(0), 0, 2);
    EXPECT_EQ(selWalksWalk(voices), "0.0.0.0 0.0.0.1 0.0.0.2 0.0.1.0");   // the empty voice is passed
    TSelNotesIteratorStv staves(sys, 0, 1);
    EXPECT_EQ(selWalksWalk(staves), "0.0.0.0 0.0.0.1 0.0.0.2 0.0.1.0 0.1.0.0 0.1.0.1");
    EXPECT_EQ(staves.MaxTime(), TTime(0, 0));   // a whole note
    EXPECT_EQ(staves.MaxOrder(), 7);
}

TEST(VoicesIteratorTest, WalksTheSelectedVoices)
{
    auto score = selWalksScore({"c1 & d1 ; c1 ; c1 & d1", "c1 & d1 ; c1 ; c1 & d1"});
    // Voices 1 to 0 of one stave are walked from voice 0 to voice 1.
    TSelection reversed;
    reversed.anchor = selWalksPos(0, 0, 1, 0);
    reversed.cursor = selWalksPos(0, 0, 0, 1);
    std::unique_ptr<TVoicesIterator> it(TVoicesIterator::Create(score.get(), reversed));
    EXPECT_EQ(selWalksVoices(*it), "0.0.0 0.0.1");

    // Whole systems: every voice of both systems.
    TSelection systems;
    systems.anchor = selWalksPos(0, 1, 0, 0);
    systems.cursor = selWalksPos(1, 0, 0, 1);
    systems.allStaves = true;
    score->layout.ClearStaves();   // one stave layout less than staves: not by layout
    it.reset(TVoicesIterator::Create(score.get(), systems));
    EXPECT_EQ(selWalksVoices(*it), "0.0.0 0.0.1 0.1.0 0.2.0 0.2.1 1.0.0 1.0.1 1.1.0 1.2.0 1.2.1");
    it->Restart();
    EXPECT_TRUE(it->AtStartSystem());
    EXPECT_FALSE(it->AtEndSystem());
    EXPECT_FALSE(it->IsLastVoice());
    it->Advance();
    EXPECT_TRUE(it->IsLastVoice());
    EXPECT_EQ(it->ItemVoice(), score->systems.at(0)->GetStave(0)->GetVoice(1));

    // By layout, with layout 1 hidden in single-part mode: layout 0 from voice 1, layout 2 voice 0 only.
    scoretext::staveLayouts(score.get(), 3);
    score->layout.singlePart = true;
    score->layout.StaveLayout(1)->suppressSingle = true;
    TSelection block;
    block.anchor = selWalksPos(0, 0, 1, 0);
    block.cursor = selWalksPos(0, 2, 0, 0);
    it.reset(TVoicesIterator::Create(score.get(), block));
    EXPECT_EQ(selWalksVoices(*it), "0.0.1 0.2.0");
    int firstStave = 0, firstVoice = 0, lastStave = 0, lastVoice = 0;
    EXPECT_TRUE(it->StaveRange(1, firstStave, firstVoice, lastStave, lastVoice));
    EXPECT_EQ(QVector<int>({firstStave, firstVoice, lastStave, lastVoice}), QVector<int>({0, 1, 2, 0}));

    // A free list yields each voice once per run of entries, from the list's end.
    TSelection multi;
    multi.notes = {selWalksPos(0, 0, 0, 3), selWalksPos(0, 0, 0, 5), selWalksPos(0, 1, 0, 2)};
    multi.anchor = multi.notes.first();
    multi.cursor = multi.notes.last();
    it.reset(TVoicesIterator::Create(score.get(), multi));
    EXPECT_EQ(selWalksVoices(*it), "0.1.0 0.0.0");
}

TEST(VoicesIteratorTest, StavesAndSystemsOfASelection)
{
    auto score = selWalksScore({"c1 & d1 ; c1 ; c1 & d1", "c1 ; c1 ; c1"});
    TSelection block;
    block.anchor = selWalksPos(0, 0, 1, 0);
    block.cursor = selWalksPos(1, 2, 0, 0);
    TStavesIterator staves;
    staves.Init(score.get(), block);
    QStringList visited;
    for (; !staves.IsDone(); staves.Advance())
        visited << QStringLiteral("%1.%2").arg(staves.pos.system).arg(staves.pos.stave);
    EXPECT_EQ(visited.join(QLatin1Char(' ')), "0.0 0.1 0.2 1.0 1.1 1.2");

    // A layout hidden inside the range does not end the system's staves early.
    score->layout.singlePart = true;
    score->layout.StaveLayout(1)->suppressSingle = true;
    EXPECT_EQ(block.ILayouts(score->zoreduvDoc), QVector<int>({0, 2}));

    TSelection multi;
    multi.notes = {selWalksPos(0, 0, 0, 0), selWalksPos(1, 0, 0, 0), selWalksPos(1, 1, 0, 0)};
    multi.anchor = multi.notes.first();
    multi.cursor = multi.notes.last();
    TSystemsIterator systems;
    systems.Init(score.get(), multi);
    QVector<int> order;
    for (; !systems.IsDone(); systems.Advance())
        order << systems.current;
    EXPECT_EQ(order, QVector<int>({1, 0}));
    systems.Init(score.get(), block);
    order.clear();
    for (; !systems.IsDone(); systems.Advance())
        order << systems.current;
    EXPECT_EQ(order, QVector<int>({0, 1}));
}

TEST(SysTimeCursorTest, FindsTheObjectSoundingAtATime)
{
    // Voice 0 holds a half note over the time, voice 1 a quarter that starts later but before it.
    auto score = selWalksScore({"treble c2 d2 & r4 e4 f2 ; bass g1"});
    const ZoreduvDoc* doc = score->zoreduvDoc;
    TPos p;
    p.SetFromSysTime(doc, 0, 576, -1, -1);                     // three eighths
    EXPECT_EQ(p, selWalksPos(0, 0, 1, 1));
    p.SetFromSysTime(doc, 0, 576, 0, 0);                       // only voice 0 of layout 0
    EXPECT_EQ(p, selWalksPos(0, 0, 0, 1));
    p.SetFromSysTime(doc, 0, 576, 1, 3);                       // layout 1, no voice 3: its first voice
    EXPECT_EQ(p, selWalksPos(0, 1, 0, 1));
    p.SetFromSysTime(doc, 0, -50, 0, 1);                       // negative ticks count as 0
    EXPECT_EQ(p, selWalksPos(0, 0, 1, 0));
    p.SetFromSysTime(doc, 0, 0, -1, -1);                       // equal starts: the later voice wins
    EXPECT_EQ(p, selWalksPos(0, 1, 0, 1));

    TSysTimeCursor cursor(score.get(), 0, 0, -1);
    EXPECT_TRUE(cursor.SeekTime(TTime::FromTicks(1000)));
    EXPECT_EQ(cursor.GetPos(), selWalksPos(0, 0, 1, 2));
    // An earlier time than the cursor stands at starts over.
    EXPECT_TRUE(cursor.SeekTime(TTime::FromTicks(400)));
    EXPECT_EQ(cursor.GetPos(), selWalksPos(0, 0, 1, 1));
    // Past the end every voice runs out: false, the last voice behind its end.
    EXPECT_FALSE(cursor.SeekTime(TTime::FromTicks(3072)));
    EXPECT_EQ(cursor.GetPos(), selWalksPos(0, 0, 1, 3));
}
