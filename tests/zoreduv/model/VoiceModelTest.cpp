/*
 * Checks how voices, staves and systems work out times, bars and the signs in force, and how they
 * are edited, copied and laid out. The tests build a model from compact text, hold the system in a
 * smart pointer and read its voices through raw pointers that die with it. Object indices count
 * clefs, keys and meters as well as notes and rests, while a barline written "|" hangs on the
 * object before it and takes no index. Times are cached in the objects, so several tests call
 * CalcTimes after an edit before they read times again.
 */
#include "ScoreText.h"

#include "model/ClefObj.h"
#include "model/DurationalObj.h"
#include "model/ImplicitBarline.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/NChord.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/TNoteObjIterator.h"
#include "model/VozOvudo.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Expected times are written as fractions of this value, so 5/4 of a whole note reads as kWhole *
// 5 / 4 and no test depends on the absolute number of units.
const int kWhole = TTime::WHOLE;

// The caller owns the system. Keep the result in a variable while using its voices: a pointer
// taken from a temporary would dangle.
std::unique_ptr<System> voiceModelSystem(const QString& text)
{
    return std::unique_ptr<System>(scoretext::system(text));
}

VozOvudo* voiceModelVoice(const System& sys, int stave = 0, int voice = 0)
{
    return sys.staves.at(stave)->voices.at(voice);
}

} // namespace

TEST(ScoreTextCompact, BuildsStavesVoicesAndObjects)
{
    // A ";" starts a new stave and "&" a new voice on the same stave, so this text gives two
    // voices above and one below. In the shape strings C is a clef, M a meter, n a chord, r a
    // rest, f a filler and ' a barline.
    auto sys = voiceModelSystem("treble 4/4 c4 d8 e8 f2 | r1 | & s1 | s1 ; bass <c e g>2. s4 |");
    ASSERT_EQ(sys->NStaves(), 2);
    EXPECT_EQ(sys->staves.at(0)->NVoices(), 2);
    EXPECT_EQ(sys->NVoices(), 3);
    EXPECT_EQ(scoretext::shape(*voiceModelVoice(*sys)), QString("CMnnnn'r'"));
    EXPECT_EQ(scoretext::shape(*voiceModelVoice(*sys, 0, 1)), QString("f'f"));
    EXPECT_EQ(scoretext::shape(*voiceModelVoice(*sys, 1)), QString("Cnf'"));
    const auto* chord = static_cast<NChord*>(voiceModelVoice(*sys, 1)->objects.at(1));
    EXPECT_EQ(scoretext::pitchesOf(*chord), QVector<int>({0, 2, 4}));
    EXPECT_EQ(chord->NDots(), 1);
    // The duration carries over; pitch letters count from the tonic.
    auto one = voiceModelSystem("key:8 g8 a b c4 d'");
    const VozOvudo* v = voiceModelVoice(*one);
    EXPECT_EQ(static_cast<NChord*>(v->objects.at(1))->heads[0].Pitch(), 0);
    EXPECT_EQ(static_cast<NChord*>(v->objects.at(4))->heads[0].Pitch(), 3);
    // Three eighths (g, a, b) and two quarters (c, d') make 3/8 + 4/8 = 7/8; the key at index 0
    // takes no time.
    EXPECT_EQ(int(v->endTime), kWhole * 7 / 8);
}

TEST(VoiceTimes, CalcTimesTotalsAndCachedSignatures)
{
    auto sys = voiceModelSystem("c4 d4 s2 s4");
    const VozOvudo* v = voiceModelVoice(*sys);
    EXPECT_EQ(int(v->endTime), kWhole * 5 / 4);
    // The fillers s2 and s4 lengthen endTime to 5/4, but the music stops after the two quarters,
    // at 1/2.
    EXPECT_EQ(int(v->musicEnd), kWhole / 2);
    EXPECT_EQ(int(v->filledTime), kWhole / 2);

    auto clefs = voiceModelSystem("treble c4 bass d4 e4");
    const VozOvudo* c = voiceModelVoice(*clefs);
    EXPECT_EQ(c->objects.at(2)->clef, Clef::createTreble());   // the clef object caches the clef it replaces
    EXPECT_EQ(c->objects.at(3)->clef, Clef::createBass());
    EXPECT_EQ(int(c->objects.at(3)->time), kWhole / 4);
}

TEST(VoiceTimes, GraceTripletAndBarRestDurations)
{
    auto sys = voiceModelSystem("c8t d8t e8t f4 3/4 r2*3 open r2*3");
    VozOvudo* v = voiceModelVoice(*sys);
    // Each triplet eighth lasts 1/12 of a whole note, so three of them put f4 at 1/4. It ends at
    // 1/2, where the rest starts too, because the meter between them takes no time.
    EXPECT_EQ(int(v->objects.at(3)->time), kWhole / 4);
    EXPECT_EQ(int(v->objects.at(5)->time), kWhole / 2);
    EXPECT_EQ(int(v->objects.at(5)->Duration()), kWhole * 9 / 4);   // three bars of 3/4

    auto grace = voiceModelSystem("c4 d8 e4");
    VozOvudo* g = voiceModelVoice(*grace);
    // Without a duration d8 no longer pushes e4 back: after the times are calculated again both
    // stand at 1/4.
    static_cast<DurationalObj*>(g->objects.at(1))->SetNoDuration(true);
    g->CalcTimes();
    EXPECT_EQ(g->objects.at(1)->time, g->objects.at(2)->time);
}

TEST(VoiceTimes, TimeAtAndObjectLookupByTime)
{
    auto sys = voiceModelSystem("c4 d2 s4 s2");
    const VozOvudo* v = voiceModelVoice(*sys);
    int order = -1;
    // The index one past the last object is valid here and gives the end of the voice.
    EXPECT_EQ(v->TimeAt(v->NNoteObjs(), &order), v->endTime);
    EXPECT_EQ(order, 7);
    struct Case { int time; int order; int expected; };
    // The four objects start at 0, 1/4, 3/4 and 1, and the voice ends at 3/2. An order of -1 asks
    // without an order, which matters at 1: the filler ending there is found, whereas order 0
    // finds the one starting there.
    const Case cases[] = {
        {0, -1, 0},
        {kWhole / 8, -1, 1},            // inside a note: the next object
        {kWhole / 4, 0, 1},
        {kWhole * 3 / 4 + 1, -1, 2},    // inside a filler: the filler
        {kWhole, -1, 2},                // where a filler ends, without order: the filler
        {kWhole, 0, 3},
        {kWhole * 5 / 4, -1, 3},        // inside the last filler
        {kWhole * 6 / 4, -1, 4},        // at the end
        {kWhole * 2, -1, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(v->INoteObjAt(TTime::FromValue(c.time), c.order), c.expected) << c.time;
}

TEST(VoiceSignatures, SignaturesInForce)
{
    // Indices: treble 0, key:8 1, 3/4 2, c4 3, bass 4, key:6 5, 2/4 6, d4 7, key:9 8.
    auto sys = voiceModelSystem("treble key:8 3/4 c4 bass key:6 2/4 d4 key:9");
    const VozOvudo* v = voiceModelVoice(*sys);
    EXPECT_EQ(v->CurrentKey(3).Code(), 8);
    EXPECT_EQ(v->CurrentKey(v->NNoteObjs()).Code(), 9);   // the trailing key object
    EXPECT_EQ(v->CurrentClef(8), Clef::createBass());
    // The second argument of Meter is the power of two of the note value: 3/4 is (3, 2), since 2
    // to the power of 2 is 4.
    EXPECT_EQ(v->MeterAtIndex(3), Meter(3, 2));
    Clef clef;
    Key key;
    Meter meter;
    v->GetClefKeyMeter(7, &clef, &key, &meter);
    EXPECT_EQ(clef, Clef::createBass());
    EXPECT_EQ(key.Code(), 6);
    EXPECT_EQ(meter, Meter(2, 2));
    v->GetSignsBefore(7, &clef, &key, &meter);   // the run right before is not applied
    EXPECT_EQ(key.Code(), 8);
    int ci = 0, ki = 0, mi = 0;
    // From any place in the run of signs at 4 to 6 the whole run is reported, including signs that
    // stand after the index asked for. At the clef, 4, the key at 5 and the meter at 6 already
    // count.
    for (int i : {4, 5, 6}) {
        v->GetSigns(i, &clef, &ci, &key, &ki, &meter, &mi);
        EXPECT_EQ(ci, 4);
        EXPECT_EQ(ki, 5);
        EXPECT_EQ(mi, 6);
    }
    v->GetSigns(3, &clef, &ci, &key, &ki, &meter, &mi);
    EXPECT_EQ(ci, 0);

    std::unique_ptr<System> empty(scoretext::system(""));
    // A voice without objects falls back to the default key and the treble clef.
    EXPECT_EQ(voiceModelVoice(*empty)->CurrentKey(0).Code(), Key().Code());
    EXPECT_EQ(voiceModelVoice(*empty)->CurrentClef(0), Clef::createTreble());
    EXPECT_EQ(v->NextKeyChangeIndex(3), 5);
    EXPECT_EQ(v->NextKeyChangeIndex(0), 5);   // key at the same time as object 0 is skipped
    // With no further clef change the result is the object count, one past the last index, and not
    // -1.
    EXPECT_EQ(v->NextClefChangeIndex(5), v->NNoteObjs());
}

TEST(VoiceBars, BarCountsBarEndsAndBarStarts)
{
    auto sys = voiceModelSystem("4/4 c4 d4 e4 f4 | r1*4 | g1 |");
    VozOvudo* v = voiceModelVoice(*sys);
    QVector<int> starts;
    EXPECT_EQ(v->NBars(&starts, false), 6);   // one, three inside the 4-bar rest, one, one
    // Each entry is the index of the object following a bar's end. The first bar ends before the
    // rest at 5, the rest's four bars all give 6, and the bar of g1 gives 7.
    EXPECT_EQ(starts, QVector<int>({5, 6, 6, 6, 6, 7}));
    // Bar numbers start at 1. A bar that ends with an attached barline yields that barline; bar 2
    // ends inside the long rest and yields the rest itself; bar 7 does not exist and yields null.
    EXPECT_EQ(v->BarEndObj(1), v->objects.at(4)->LinkedObj());
    EXPECT_EQ(v->BarEndObj(2), v->objects.at(5));
    EXPECT_EQ(v->BarEndObj(7), nullptr);
    QVector<int> list;
    v->BarStarts(list);
    // Unlike the list from NBars, this one names an index once, however many bars the rest spans.
    EXPECT_EQ(list, QVector<int>({5, 6, 7}));

    // An explicit barline in an upbeat bar does not count; two at one time count once.
    auto upbeat = voiceModelSystem("4/4 c4 || || d1 ||");
    EXPECT_EQ(voiceModelVoice(*upbeat)->NBars(nullptr, false), 1);

    auto rests = voiceModelSystem("r1*3 c1 |");
    EXPECT_EQ(voiceModelVoice(*rests)->BarEndObj(2), voiceModelVoice(*rests)->objects.at(0));
    EXPECT_EQ(sys->NBars(), 6);
    // Bar 2 starts one whole note in. A number past the last bar gives the end of the voice.
    EXPECT_EQ(int(sys->BarTime(2, 0)), kWhole);
    EXPECT_EQ(sys->BarTime(9, 0), v->endTime);
}

// A multi-bar rest whose end passes the longest time a voice holds ends at the open-ended time;
// the bar it ends in is then not searched for bar by bar (which never ended): its barline follows
// it as after any object ending past its bar.
TEST(VoiceBars, AMultiBarRestEndingAtTheOpenEndedTimeGetsItsBarline)
{
    // 255 bars of 127 whole notes each would last 32385 whole notes.
    auto sys = voiceModelSystem("127/1 r1*255");
    VozOvudo* v = voiceModelVoice(*sys);
    const NoteObj* rest = v->objects.last();
    ASSERT_EQ(rest->Type(), NoteObj::TypeRest);
    v->CreateImplicitObjects(false, false);
    v->CalcTimes();
    EXPECT_TRUE(v->endTime.IsInfinite());
    ASSERT_NE(rest->LinkedObj(), nullptr);
    EXPECT_EQ(rest->LinkedObj()->Type(), NoteObj::TypeImplicitBarline);
}

TEST(VoiceWalker, VisitsAttachedBarlinesAndKeepsContext)
{
    auto sys = voiceModelSystem("bass 3/4 c4 d2 | e2.");
    VozOvudo* v = voiceModelVoice(*sys);
    TNoteObjIterator it;
    // The 1 is no start index: the walk still begins with the clef at index 0. The string below
    // joins the type numbers: 2 for the clef, 4 for the meter, 1 for each chord and 6 for the
    // barline hanging on d2.
    it.Init(v, 1);
    QString seen;
    for (; !it.IsDone(); it.Advance())
        seen += QString::number(it.Item()->Type());
    EXPECT_EQ(seen, QString("2411" "6" "1"));
    it.Restart(0);
    ASSERT_TRUE(it.MoveTo(4));
    EXPECT_EQ(it.clef, Clef::createBass());
    EXPECT_EQ(it.meter, Meter(3, 2));
    EXPECT_EQ(int(it.time), kWhole * 3 / 4);
    EXPECT_FALSE(it.MoveTo(9));
    // An object before the place last reached, here index 2 after 4, is still found, even after a
    // failed move.
    EXPECT_TRUE(it.MoveToObj(v->objects.at(2)));
    EXPECT_EQ(it.index, 2);
    EXPECT_EQ(it.voiceIndex, 0);
}

TEST(FillerRests, InsertFillersGreedyFromTheLongestValues)
{
    struct Case { int value; int divisor; QString shape; };
    // The wanted length is value / divisor. In the last row 5/4 over 3 is 5/12, or 10/24, which
    // splits into a dotted quarter (9/24) and a triplet sixteenth (1/24).
    const Case cases[] = {
        {kWhole * 5 / 8, 1, "ff"},        // half + eighth
        {kWhole * 7 / 8, 1, "f"},         // double-dotted half
        {kWhole, 3, "f"},               // one triplet half
        {kWhole * 5 / 4, 3, "ff"},      // a dotted quarter and a triplet sixteenth
    };
    for (const Case& c : cases) {
        std::unique_ptr<System> sys(scoretext::system(""));
        VozOvudo* v = voiceModelVoice(*sys);
        EXPECT_TRUE(v->InsertFillers(0, TTime::FromValue(c.value, c.divisor), TTime(), 1)) << c.value;
        v->CalcTimes();
        EXPECT_EQ(scoretext::shape(*v), c.shape) << c.value;
        EXPECT_EQ(v->endTime, TTime::FromValue(c.value, c.divisor)) << c.value;
        for (const NoteObj* o : v->objects)
            EXPECT_TRUE(static_cast<const DurationalObj*>(o)->IsInvisible());
    }
    std::unique_ptr<System> sys(scoretext::system("c4"));
    VozOvudo* v = voiceModelVoice(*sys);
    // A length of zero inserts nothing and is reported as false.
    EXPECT_FALSE(v->InsertFillers(1, TTime(), TTime(), 1));
    EXPECT_EQ(v->NNoteObjs(), 1);
    int next = 0;
    // The half and the eighth go in at indices 1 and 2, so next comes back as 3, the index after
    // the last inserted filler.
    EXPECT_TRUE(v->InsertFillers(1, TTime::FromValue(kWhole * 5 / 8), v->endTime, 1, &next));
    EXPECT_EQ(next, 3);
    EXPECT_EQ(static_cast<Rest*>(v->objects.at(1))->Step(), 1);
    // The start times are already right without a CalcTimes call in the test: the eighth follows
    // c4 (1/4) and the half (1/2).
    EXPECT_EQ(int(v->objects.at(2)->time), kWhole / 4 + kWhole / 2);
}

TEST(FillerRests, EditFillersReshapesAndTripletBecomesRegular)
{
    auto sys = voiceModelSystem("s4 s8t");
    VozOvudo* v = voiceModelVoice(*sys);
    // The quarter filler is reshaped in place into a dotted half, 1/2 + 1/4, so the object count
    // stays at two.
    EXPECT_TRUE(v->EditFillers(0, TTime::FromValue(kWhole * 3 / 4), TTime()));
    EXPECT_EQ(v->NNoteObjs(), 2);
    auto* r = static_cast<Rest*>(v->objects.at(0));
    EXPECT_EQ(r->Step(), 1);
    EXPECT_EQ(r->NDots(), 1);
    EXPECT_TRUE(r->IsFiller());
    // The third argument is the time at which the filler starts, 3/4, where the reshaped first one
    // ends. Together they fill a whole note.
    EXPECT_TRUE(v->EditFillers(1, TTime::FromValue(kWhole / 4), TTime::FromValue(kWhole * 3 / 4)));
    EXPECT_FALSE(static_cast<Rest*>(v->objects.at(1))->IsIrregular());
    v->CalcTimes();
    EXPECT_EQ(int(v->endTime), kWhole);
}

TEST(FillerRests, FillRestsFollowsTheSourceVoiceBarByBar)
{
    auto sys = voiceModelSystem("4/4 c1 d2 e2 || 3/4 f2. & ");
    Stave* stave = sys->staves.at(0);
    VozOvudo* target = stave->GetVoice(1);
    // The empty second voice gets one filler for each bar of the first and a copy of the meter
    // change, so the bar of f2. is filled with 3/4 and both voices end together.
    target->FillRests(stave, 0, 1, false, false, false, TTime());
    target->CalcTimes();
    EXPECT_EQ(scoretext::shape(*target), QString("ffMf"));
    EXPECT_EQ(target->endTime, stave->GetVoice(0)->endTime);
    EXPECT_EQ(static_cast<Rest*>(target->objects.at(0))->NBars(), 1);

    auto bars = voiceModelSystem("r1*4 & ");
    VozOvudo* t2 = bars->staves.at(0)->GetVoice(1);
    // A rest of several bars in the source is matched by one rest with the same bar count, not by
    // one rest per bar.
    t2->FillRests(bars->staves.at(0), 0, 1, false, false, false, TTime());
    ASSERT_EQ(t2->NNoteObjs(), 1);
    EXPECT_EQ(static_cast<Rest*>(t2->objects.at(0))->NBars(), 4);

    auto many = voiceModelSystem("r1*12 & ");
    VozOvudo* t3 = many->staves.at(0)->GetVoice(1);
    // With 2 as the third argument the twelve bars again become a single rest, here marked
    // onlySingle.
    t3->FillRests(many->staves.at(0), 0, 2, false, false, false, TTime());
    EXPECT_EQ(static_cast<Rest*>(t3->objects.at(0))->step, 8);
    EXPECT_EQ(static_cast<Rest*>(t3->objects.at(0))->NBars(), 12);
    EXPECT_TRUE(static_cast<Rest*>(t3->objects.at(0))->onlySingle);
}

TEST(VoiceEditing, RemoveTrailingFillersAndOnlyRestTests)
{
    auto sys = voiceModelSystem("c4 s4 || s4");
    VozOvudo* v = voiceModelVoice(*sys);
    // The removal does not stop at the explicit barline between the two fillers; only c4 is left.
    // A second call finds nothing and returns false.
    EXPECT_TRUE(v->RemoveTrailingFillers());
    EXPECT_EQ(scoretext::shape(*v), QString("n"));
    EXPECT_FALSE(v->RemoveTrailingFillers());

    auto fill = voiceModelSystem("treble s1 bass");
    bool later = false;
    voiceModelVoice(*fill)->CalcTimes();
    // The clef after the filler does not spoil the answer, but the flag comes back set.
    EXPECT_TRUE(voiceModelVoice(*fill)->OnlyFillerRests(&later));
    EXPECT_TRUE(later);
    auto signs = voiceModelSystem("treble key:8");
    // Signs alone are not enough: a voice without a rest fails both tests.
    EXPECT_FALSE(voiceModelVoice(*signs)->OnlyFillerRests());
    EXPECT_FALSE(voiceModelVoice(*signs)->OnlySingleRests());
}

TEST(VoiceEditing, RemovingSeveralObjectsFreesEveryOne)
{
    // Under the AddressSanitizer script a leak of the second and third object shows here.
    auto sys = voiceModelSystem("c4 d4 e4 f4");
    VozOvudo* v = voiceModelVoice(*sys);
    NoteObj* second = v->objects.at(1);
    // The first removed object is handed to the caller, who must delete it; the method itself
    // frees the others. A start index past the end removes nothing and returns null.
    std::unique_ptr<NoteObj> first(v->RemoveNoteObjs(1, 3));
    EXPECT_EQ(first.get(), second);
    EXPECT_EQ(v->NNoteObjs(), 1);
    EXPECT_EQ(v->RemoveNoteObjs(5, 1), nullptr);
}

TEST(VoiceNavigation, MusicalStepsAndBarBoundaries)
{
    auto sys = voiceModelSystem("treble c4 d4 | bass e4 f4 |");
    VozOvudo* v = voiceModelVoice(*sys);
    int left = -1;
    // Steps count chords and pass over the clef at index 3: from c4 two steps lead to d4 and then
    // e4 at index 4.
    EXPECT_EQ(v->GetNextNoteObj(v->objects.at(1), 2, &left), v->objects.at(4));
    EXPECT_EQ(left, 0);
    // Only three steps are possible, so the walk stops at the last chord and reports the two steps
    // left over.
    EXPECT_EQ(v->GetNextNoteObj(v->objects.at(1), 5, &left), v->objects.at(5));
    EXPECT_EQ(left, 2);
    EXPECT_EQ(v->MusicalDistance(v->objects.at(1), v->objects.at(5)), 3);
    EXPECT_EQ(v->MusicalDistance(v->objects.at(5), v->objects.at(1)), 0);
    EXPECT_EQ(v->skipSigns(0), 1);
    // Forward, the boundary is the clef right after the barline, at 3. Backward from f4 it is e4
    // at 4, behind that clef.
    EXPECT_EQ(v->nextBarBoundary(1, true), 3);
    EXPECT_EQ(v->nextBarBoundary(5, false), 4);
}

TEST(SystemModel, CloneCopyAndTempo)
{
    auto sys = voiceModelSystem("4/4 c4 d4 e2 | & s1 ; bass r1");
    sys->tempo = {96.0f};
    sys->y = 500;
    sys->flags = 0x20 | System::PageBreakFlag | System::JustifiedFlag;
    std::unique_ptr<System> clone(sys->Clone());
    ASSERT_EQ(clone->NStaves(), 2);
    EXPECT_EQ(clone->kind, System::KindEmpty);
    EXPECT_EQ(clone->y, 500);
    EXPECT_EQ(clone->flags, sys->flags);
    for (int s = 0; s < 2; ++s) {
        // The parent pointers of staves, voices and objects must lead into the clone, or it would
        // refer to a system that may be deleted before it.
        EXPECT_EQ(clone->staves.at(s)->system, clone.get());
        for (int k = 0; k < sys->staves.at(s)->NVoices(); ++k) {
            const VozOvudo* a = voiceModelVoice(*sys, s, k);
            const VozOvudo* b = voiceModelVoice(*clone, s, k);
            EXPECT_EQ(b->stave, clone->staves.at(s));
            EXPECT_EQ(scoretext::shape(*a), scoretext::shape(*b));
            for (const NoteObj* o : b->objects)
                EXPECT_EQ(o->voice, b);
            EXPECT_NE(a->objects.at(0), b->objects.at(0));
        }
    }
    // Unlike Clone, the copy constructor takes over the staves and voices but leaves the voices
    // empty.
    System copy(*sys);
    EXPECT_EQ(copy.NStaves(), 2);
    EXPECT_EQ(copy.staves.at(0)->NVoices(), 2);
    EXPECT_EQ(copy.staves.at(0)->GetVoice(0)->NNoteObjs(), 0);
    // The justified flag survives the copy; the page break does not.
    EXPECT_EQ(copy.flags, quint32(0x10 | System::JustifiedFlag));

    System t(nullptr, System::KindEmpty);
    t.tempo.clear();
    // Tempos are clamped to the range 10 to 720: 5 becomes 10, and 800 below becomes 720. Writing
    // to slot 2 fills the missing slot 1 with 0.
    EXPECT_TRUE(t.SetTempo(5, 0));
    EXPECT_EQ(t.tempo, QVector<float>({10.0f}));
    t.tempo = {120.0f};
    EXPECT_TRUE(t.SetTempo(800, 2));
    EXPECT_EQ(t.tempo, QVector<float>({120.0f, 0.0f, 720.0f}));
    // Slot 0 already has a value here, and the call returns false.
    EXPECT_FALSE(t.SetTempo(90, 0));
    t.tempo = {120.0f, 96.0f};
    // A slot past the end reads the last entry, and an empty list reads 0.
    EXPECT_FLOAT_EQ(t.Tempo(3), 96.0f);
    t.tempo.clear();
    EXPECT_FLOAT_EQ(t.Tempo(0), 0.0f);
}

TEST(SystemModel, EndTemposTakeTheLatestMarks)
{
    auto sys = voiceModelSystem("c4 d4 e4 f4 ; c2 d2");
    sys->tempo = {100.0f};
    auto obj = [&](int s, int i) { return static_cast<DurationalObj*>(voiceModelVoice(*sys, s)->objects.at(i)); };
    // An object takes the slot first and the tempo second, the reverse of System::SetTempo.
    obj(0, 0)->SetTempo(0, 50.0f);   // at time 0: never replaces the start tempo
    obj(0, 1)->SetTempo(0, 70.0f);
    obj(1, 1)->SetTempo(0, 80.0f);   // later: wins
    obj(0, 3)->SetTempo(2, 60.0f);
    QVector<float> out;
    sys->EndTempos(out);
    // In slot 0 the mark at 1/2 (80) beats the one at 1/4 (70) and the system's own 100. Slot 1
    // has no mark and stays 0; slot 2 takes the 60 from f4.
    EXPECT_EQ(out, QVector<float>({80.0f, 0.0f, 60.0f}));
    sys->SetTempoAt(1, 2, 66.0f, 0);   // two objects at half a whole note: the first found wins
    EXPECT_FLOAT_EQ(obj(0, 2)->Tempo(0), 66.0f);
    EXPECT_FLOAT_EQ(obj(1, 1)->Tempo(0), 80.0f);
    // This clears the marks on the objects as well as the system's own list.
    sys->ClearTempos();
    EXPECT_TRUE(sys->tempo.isEmpty());
    EXPECT_EQ(obj(1, 1)->NTempos(), 0);
}

TEST(StaveModel, VoiceListAndCopy)
{
    auto sys = voiceModelSystem("treble key:8 3/4 c2. | & s2. | & s2. |");
    Stave* stave = sys->staves.at(0);
    stave->defaultTime = Meter(3, 2);
    // The active voice is the one about to be removed, so its index has to move down to 1 to stay
    // valid.
    stave->activeVoice = 2;
    std::unique_ptr<VozOvudo> removed(stave->RemoveVoice(2));
    EXPECT_EQ(stave->activeVoice, 1);
    // An index of -1 appends. The new voice starts with the clef, key and meter of the stave and
    // no notes.
    VozOvudo* added = stave->InsertVoiceWithSigns(-1, true, false);
    EXPECT_EQ(scoretext::shape(*added), QString("CKM"));
    EXPECT_EQ(stave->FindIndex(), 0);
    EXPECT_EQ(added->FindIndex(), 2);
    // The copy keeps the voices and the layout index, but its default meter is reset.
    Stave copy(sys.get(), *stave);
    EXPECT_EQ(copy.NVoices(), 3);
    EXPECT_EQ(copy.defaultTime, Meter());
    EXPECT_EQ(copy.layoutIndex, stave->layoutIndex);
}

#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "scoredoc/Score.h"

TEST(StavePositions, DistancesHeightsAndSuppressedStaves)
{
    Score score;
    // The list holds plain pointers: qDeleteAll frees the layouts but leaves the pointers in
    // place, so the list must be cleared before new ones are added.
    qDeleteAll(score.layout.staveLayouts);
    score.layout.staveLayouts.clear();
    score.layout.normalLineDist = 180;
    score.layout.multiPartByName = true;
    for (int i = 0; i < 3; ++i) {
        auto* l = new CStaveLayout(4);
        l->top = 4;
        l->bottom = 4;
        score.layout.staveLayouts.append(l);
    }
    std::unique_ptr<System> sys(scoretext::system("c1 ; c1", &score));
    sys->CalcStavePositions();
    EXPECT_EQ(sys->staves.at(0)->y, 720);
    // Four line distances of 180 make 720 above and below each stave, so the second lies at 720 +
    // 720 + 720 = 2160 and the system ends at 2880, or 16 line distances.
    EXPECT_EQ(sys->staves.at(1)->y, 2160);
    EXPECT_EQ(sys->Height(), 2880);
    // y is the middle line, and the barline reaches two line distances either way.
    EXPECT_EQ(sys->staves.at(0)->barlineTop, 720 - 2 * 180);
    EXPECT_EQ(sys->staves.at(0)->barlineBottom, 720 + 2 * 180);
    EXPECT_EQ(sys->StaveAt(-100), 0);
    EXPECT_EQ(sys->StaveAt(1500), 1);
    EXPECT_EQ(sys->HeightInLineDists(), 16);
    EXPECT_FALSE(sys->HasNegativeTop());

    // A group value on the layout between the two staves (its stave absent) still counts.
    sys->staves.at(1)->layoutIndex = 2;
    score.layout.staveLayouts.at(1)->group = 2;
    sys->CalcStavePositions();
    // The group value 2 adds two line distances, 360, to the space below the upper stave and
    // pushes the next one down by as much.
    EXPECT_EQ(sys->staves.at(0)->bottomDist, 720 + 360);
    EXPECT_EQ(sys->staves.at(1)->y, 720 + 720 + 360 + 720);

    // Single-part mode with the middle of three staves suppressed.
    score.layout.staveLayouts.at(1)->group = 0;
    std::unique_ptr<System> three(scoretext::system("c1 ; c1 ; c1", &score));
    score.layout.singlePart = true;
    score.layout.staveLayouts.at(1)->suppressSingle = true;
    three->CalcStavePositions();
    // A suppressed stave takes no room, so the third one lands where the second would be.
    EXPECT_EQ(three->staves.at(1)->topDist, 0);
    EXPECT_EQ(three->staves.at(1)->bottomDist, 0);
    EXPECT_EQ(three->staves.at(2)->y, 720 + 720 + 720);
    EXPECT_EQ(three->NStavesVisible(), 2);
    score.layout.singlePart = false;
}

TEST(StaveModel, VoiceBandsAndSuppressedVoices)
{
    Score score;
    qDeleteAll(score.layout.staveLayouts);
    score.layout.staveLayouts.clear();
    score.layout.staveLayouts.append(new CStaveLayout(4));
    std::unique_ptr<System> sys(scoretext::system("c1 & c1 & c1 & c1", &score));
    Stave* stave = sys->staves.at(0);
    std::unique_ptr<System> two(scoretext::system("c1 & c1 ; c1", &score));
    EXPECT_EQ(two->staves.at(0)->IVoiceAt(0), 0);   // the middle line belongs to the upper voice
    EXPECT_EQ(two->staves.at(0)->IVoiceAt(1), 1);
    EXPECT_EQ(two->staves.at(1)->IVoiceAt(5000), 0);
    // The other system has a single stave, which therefore answers for the second stave too.
    EXPECT_EQ(two->CorrespondingStave(1, *sys), 0);
    EXPECT_EQ(two->StaveByLayout(1), two->staves.at(1));
    EXPECT_EQ(two->StaveByLayout(7), nullptr);

    score.layout.singlePart = true;
    score.layout.staveLayouts.at(0)->voiceSuppressed[0] = true;
    score.layout.staveLayouts.at(0)->voiceSuppressed[2] = true;
    EXPECT_EQ(stave->VoiceNotSuppressedNext(0), 1);
    EXPECT_EQ(stave->VoiceNotSuppressedNext(2), 3);
    EXPECT_EQ(stave->VoiceNotSuppressedPrev(2), 1);
    EXPECT_EQ(stave->NVoicesVisible(), 2);
    // With voices 0 and 2 suppressed, the visible voices 1 and 3 share the stave: above the middle
    // line is 1, below it 3. The results are still indices into the full voice list.
    EXPECT_EQ(stave->IVoiceAt(-10), 1);
    EXPECT_EQ(stave->IVoiceAt(10), 3);
    EXPECT_TRUE(stave->IsVoiceSuppressed(0));
    EXPECT_FALSE(stave->IsVoiceSuppressed(3));
    score.layout.singlePart = false;
}
