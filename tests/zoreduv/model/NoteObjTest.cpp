/*
 * Checks the note objects one behaviour at a time: their rank among objects at the same time,
 * equality, cloning, ownership of linked objects, drawing-object lists, transposition and lookups
 * in a voice. Objects come from constructors, from the factory or from short texts parsed by
 * scoretext, where "q:0" is a quarter with one head. Time counts 4096 units to a quarter, as the
 * last test shows by finding a bar after a quarter and a half at 3 * 4096. The tests share no
 * state and can run in any order; clones go into a unique_ptr because the caller owns the copy.
 */
#include "ScoreText.h"

#include "model/ClefObj.h"
#include "model/ExplicitBarline.h"
#include "model/HarmonyObj.h"
#include "model/ImplicitBarline.h"
#include "model/KeyObj.h"
#include "model/LyricSyllable.h"
#include "model/MeterObj.h"
#include "model/NChord.h"
#include "model/PageBackgroundObj.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/VozOvudo.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

// One line of expected answers for a freshly created object. The durational column is used three
// times: for IsDurational, for IsNote and for whether the default duration differs from zero.
struct NoteObjKindRow
{
    int type;
    bool durational, chord, rest, harmony, musical;
    int order;
};

} // namespace

TEST(NoteObjTest, KindsAndSameTimeOrderByType)
{
    // The last column is the rank at equal times: page background 0, clef 1, implicit barline 2,
    // key 3, meter 4, explicit barline 5, and 7 for rest, chord and harmony. The flags do not
    // follow from one another: a harmony has a duration without being musical, an explicit barline
    // is musical without a duration, and a page background answers as a chord yet sorts first.
    const NoteObjKindRow rows[] = {
        {NoteObj::TypeRest, true, false, true, false, true, 7},
        {NoteObj::TypeChord, true, true, false, false, true, 7},
        {NoteObj::TypeClef, false, false, false, false, false, 1},
        {NoteObj::TypeKey, false, false, false, false, false, 3},
        {NoteObj::TypeMeter, false, false, false, false, false, 4},
        {NoteObj::TypeExplicitBarline, false, false, false, false, true, 5},
        {NoteObj::TypeImplicitBarline, false, false, false, false, false, 2},
        {NoteObj::TypePageBackground, true, true, false, false, true, 0},
        {NoteObj::TypeHarmony, true, false, false, true, false, 7},
    };
    for (const NoteObjKindRow& row : rows) {
        std::unique_ptr<NoteObj> obj(NoteObj::CreateByType(row.type));
        // The fatal form ends the test here, since the checks that follow dereference the pointer.
        ASSERT_TRUE(obj) << row.type;
        EXPECT_EQ(obj->Type(), row.type);
        EXPECT_EQ(obj->IsDurational(), row.durational) << row.type;
        EXPECT_EQ(obj->IsNote(), row.durational) << row.type;
        EXPECT_EQ(obj->IsChord(), row.chord) << row.type;
        EXPECT_EQ(obj->IsRest(), row.rest) << row.type;
        EXPECT_EQ(obj->IsHarmony(), row.harmony) << row.type;
        EXPECT_EQ(obj->IsMusical(), row.musical) << row.type;
        EXPECT_FALSE(obj->IsFiller());
        EXPECT_EQ(obj->Order(), row.order) << row.type;
        EXPECT_EQ(obj->Duration().Value() != 0, row.durational) << row.type;
    }
    // A number that belongs to no kind yields null, so callers with a type from outside have to
    // test the result.
    EXPECT_EQ(NoteObj::CreateByType(9), nullptr);
}

TEST(NoteObjTest, BarlineAtStartFollowsSignaturesElsewhereGoesBefore)
{
    // The rank of an explicit barline depends on its time. Untouched, it ranks 5, after key 3 and
    // meter 4; moved to 4096 it must fall below the key but stay above the clef at 1, which leaves
    // 2. Changing the time of a barline can therefore change where it belongs among its
    // neighbours.
    ExplicitBarline bar(ExplicitBarline::Double, 0);
    KeyObj key;
    MeterObj meter;
    ClefObj clef;
    EXPECT_GT(bar.Order(), clef.Order());
    EXPECT_GT(bar.Order(), key.Order());
    EXPECT_GT(bar.Order(), meter.Order());
    bar.time = TTime::FromValue(4096);
    EXPECT_LT(bar.Order(), key.Order());
    EXPECT_LT(bar.Order(), meter.Order());
    EXPECT_GT(bar.Order(), clef.Order());
}

TEST(NoteObjTest, GraceNotesOrder)
{
    std::unique_ptr<NChord> c(scoretext::chord("e:0"));
    // Without duration the chord drops from rank 7 to 6, so it precedes the full notes of the same
    // time but still follows a barline at the start. The post-grace flag, set on top of that,
    // takes it to 0, ahead of the clef.
    c->SetNoDuration(true);
    EXPECT_EQ(c->Order(), 6);
    EXPECT_EQ(c->Duration().Value(), 0);
    c->SetPostGrace(true);
    EXPECT_EQ(c->Order(), 0);
    std::unique_ptr<Rest> filler(scoretext::rest("r:q"));
    // An ordinary rest counts as musical, as the table above expects; the filler flag alone takes
    // that away.
    filler->SetFiller(true);
    EXPECT_TRUE(filler->IsFiller());
    EXPECT_FALSE(filler->IsMusical());
}

TEST(NoteObjTest, EqualityComparesOwnContentOfSameKindOnly)
{
    ClefObj treble;
    ClefObj treble2;
    ClefObj bass(Clef::createBass());
    EXPECT_TRUE(treble.IsEqual(&treble2));
    EXPECT_FALSE(treble.IsEqual(&bass));
    // Visibility is part of a clef's content, so two treble clefs differ once one of them is
    // hidden.
    treble2.invisible = true;
    EXPECT_FALSE(treble.IsEqual(&treble2));

    // A clef and a key whose bytes coincide are never equal.
    KeyObj key(Key(static_cast<unsigned char>(static_cast<unsigned char>(treble.clefValue))));
    // Asked from both sides, because each kind has to check the type of the other object before it
    // compares values.
    EXPECT_FALSE(treble.IsEqual(&key));
    EXPECT_FALSE(key.IsEqual(&treble));

    KeyObj g(Key(8)), g2(Key(8)), gMinor(Key(8, Key::MINOR));
    EXPECT_TRUE(g.IsEqual(&g2));
    EXPECT_FALSE(g.IsEqual(&gMinor));
    g2.actsAsBarline = true;
    EXPECT_FALSE(g.IsEqual(&g2));

    // The alla breve mark does not count in the comparison, whereas a different count or unit
    // does.
    MeterObj common, cut;
    cut.meterValue.SetAllaBreve(true);
    EXPECT_TRUE(common.IsEqual(&cut));
    MeterObj threeFour(Meter(3, 2));
    EXPECT_FALSE(common.IsEqual(&threeFour));

    // Barlines compare by type alone: a and b differ in range and are still equal. Code that needs
    // the range must look at it separately.
    ExplicitBarline a(ExplicitBarline::End, ExplicitBarline::RangeStave);
    ExplicitBarline b(ExplicitBarline::End, ExplicitBarline::RangeFull);
    ExplicitBarline c(ExplicitBarline::Double, ExplicitBarline::RangeStave);
    EXPECT_TRUE(a.IsEqual(&b));
    EXPECT_FALSE(a.IsEqual(&c));

    // Chords built from the same text are still unequal, so IsEqual cannot be used to find
    // matching chords.
    std::unique_ptr<NChord> c1(scoretext::chord("q:0")), c2(scoretext::chord("q:0"));
    EXPECT_FALSE(c1->IsEqual(c2.get()));
}

TEST(NoteObjTest, CloneCopiesContentChainButNoItemsAndNoList)
{
    MeterObj meter(Meter(6, 3));
    meter.x = 120;
    meter.color = 0x0000FF;
    meter.invisible = true;
    meter.space = 12;
    meter.actsAsBarline = true;
    meter.index = 4;
    // The address merely serves as a map key. The meter is no QObject, so nothing may dereference
    // the key, and the entry is taken out again further down before the meter is destroyed.
    meter.items.insert(reinterpret_cast<QObject*>(&meter), nullptr);
    meter.SetLinkedObj(new ImplicitBarline(TTime::FromValue(2048)));

    std::unique_ptr<NoteObj> copy(meter.Clone());
    auto* m = static_cast<MeterObj*>(copy.get());
    EXPECT_EQ(m->meterValue, Meter(6, 3));
    EXPECT_EQ(m->x, 120);
    EXPECT_EQ(m->color, 0x0000FFu);
    EXPECT_TRUE(m->invisible);
    EXPECT_EQ(m->space, 12);
    EXPECT_TRUE(m->actsAsBarline);
    EXPECT_EQ(m->index, 4);
    EXPECT_TRUE(m->items.isEmpty());
    EXPECT_EQ(m->DrawObjs(), nullptr);
    ASSERT_NE(m->LinkedObj(), nullptr);
    // The link has to be a new object. If copy and source shared one, both would delete it.
    ASSERT_NE(m->LinkedObj(), meter.LinkedObj());
    EXPECT_EQ(m->LinkedObj()->Type(), NoteObj::TypeImplicitBarline);
    EXPECT_EQ(static_cast<ImplicitBarline*>(m->LinkedObj())->overhang.Value(), 2048);
    meter.items.clear();

    ClefObj clef(Clef::createAlto());
    clef.flags = 1;
    clef.invisible = true;
    std::unique_ptr<NoteObj> cc(clef.Clone());
    EXPECT_TRUE(clef.IsEqual(cc.get()));
    // Flags are read directly, so the result does not hang on what IsEqual compares.
    EXPECT_EQ(static_cast<ClefObj*>(cc.get())->flags, 1);

    KeyObj key(Key(4, Key::MINOR));
    key.showName = true;
    key.nameText = QStringLiteral("fis:");
    key.nameWidth = 77;
    std::unique_ptr<NoteObj> kc(key.Clone());
    auto* k = static_cast<KeyObj*>(kc.get());
    EXPECT_EQ(k->keyValue, Key(4, Key::MINOR));
    EXPECT_EQ(k->nameText, QStringLiteral("fis:"));
    EXPECT_EQ(k->nameWidth, 77);

    ExplicitBarline bar(ExplicitBarline::RepEnd, ExplicitBarline::RangeInternal);
    std::unique_ptr<NoteObj> bc(bar.Clone());
    // Comparing with IsEqual would prove nothing here, since it ignores the range.
    EXPECT_EQ(static_cast<ExplicitBarline*>(bc.get())->range, ExplicitBarline::RangeInternal);

    HarmonyObj harmony(3, 1);
    harmony.text = QStringLiteral("Am|7");
    std::unique_ptr<NoteObj> hc(harmony.Clone());
    auto* h = static_cast<HarmonyObj*>(hc.get());
    EXPECT_EQ(h->Text(), QStringLiteral("Am|7"));
    EXPECT_EQ(h->Step(), 3);
    EXPECT_EQ(h->NDots(), 1);
    // No font was set on the source, so these are the defaults, which a copy must show as well.
    EXPECT_EQ(h->font.family(), QStringLiteral("Arial"));
    EXPECT_EQ(h->font.pixelSize(), 400);
}

TEST(NoteObjTest, ChordCloneDeepCopiesHeadsAndVerses)
{
    // The text reads as an eighth (step 3) with one dot in an irregular group, with heads at 0, 2
    // and 4, the middle one raised. The checks on the copy below spell out each of these parts.
    std::unique_ptr<NChord> c(scoretext::chord("e.3:0,2#,4"));
    c->SetArticulation(NChord::ArtStrongAccent);
    c->SetTies(false, true);
    c->SetTempo(0, 96.5f);
    c->SetBeamOffset(40);
    c->xShift = 3;
    c->autoXShift = 2;
    LyricSyllable syllable;
    syllable.text = QStringLiteral("la");
    syllable.hyphen = true;
    c->SetVerse(2, syllable);

    std::unique_ptr<NoteObj> copy(c->Clone());
    auto* d = static_cast<NChord*>(copy.get());
    EXPECT_EQ(d->Step(), 3);
    EXPECT_EQ(d->NDots(), 1);
    EXPECT_TRUE(d->IsIrregular());
    EXPECT_EQ(d->NHeads(), 3);
    for (int i = 0; i < d->NHeads(); ++i) {
        // Each head points back to its chord. A copied head that kept the old pointer would refer
        // to the source, and dangle once that is deleted.
        EXPECT_EQ(d->heads[i].chord, d);
        EXPECT_EQ(d->heads[i].Pitch(), c->heads[i].Pitch());
        EXPECT_EQ(d->heads[i].Alter(), c->heads[i].Alter());
    }
    EXPECT_EQ(d->Articulation(), NChord::ArtStrongAccent);
    EXPECT_TRUE(d->TieFlag(true));
    EXPECT_EQ(d->tempo, QVector<float>{96.5f});
    EXPECT_EQ(d->BeamOffset(), 40);
    // The total shift is the sum of the manual and the automatic part: 3 + 2 = 5.
    EXPECT_EQ(d->HorShift(false), 5);
    ASSERT_NE(d->verses, nullptr);
    // The verses hang on a pointer, so the copy needs its own storage; equal text at the same
    // address would mean shared ownership.
    EXPECT_NE(d->verses, c->verses);
    LyricSyllable back;
    ASSERT_TRUE(d->GetVerse(2, back));
    EXPECT_EQ(back, syllable);

    // This variant drops the verses along with the drawing objects but keeps the heads.
    std::unique_ptr<NChord> bare(c->CloneWithoutDrawObjs());
    EXPECT_EQ(bare->verses, nullptr);
    EXPECT_EQ(bare->DrawObjs(), nullptr);
    EXPECT_EQ(bare->NHeads(), 3);

    // The basic copy is reduced to note value, dots and heads with their alterations; articulation
    // and tempo stay behind.
    std::unique_ptr<DurationalObj> basic(c->CloneBasic());
    auto* b = static_cast<NChord*>(basic.get());
    EXPECT_EQ(b->NHeads(), 3);
    EXPECT_EQ(b->heads[1].Alter(), 1);
    EXPECT_EQ(b->Articulation(), 0);
    EXPECT_TRUE(b->tempo.isEmpty());
    EXPECT_EQ(b->NDots(), 1);

    Rest rest(1, 0);
    rest.SetNBars(0);
    // The low part holds the shift plus 64, so 66 means a shift of 2. With the high bit set the
    // value is 194, and the copy must keep that bit too.
    rest.verticalPos = 0x80 | 66;
    rest.notationStaff = 1;
    rest.onlySingle = true;
    rest.width = 9;
    rest.stemUnderBeam = -1;
    std::unique_ptr<NoteObj> rc(rest.Clone());
    auto* r = static_cast<Rest*>(rc.get());
    EXPECT_EQ(r->verticalPos, 0x80 | 66);
    EXPECT_EQ(r->notationStaff, 1);
    EXPECT_TRUE(r->onlySingle);
    EXPECT_EQ(r->width, 9);
    EXPECT_EQ(r->stemUnderBeam, -1);

    PageBackgroundObj page;
    page.pageIndex = 3;
    std::unique_ptr<NoteObj> pc(page.Clone());
    EXPECT_EQ(static_cast<PageBackgroundObj*>(pc.get())->pageIndex, 3);
    EXPECT_EQ(pc->XPos(), 0);
}

TEST(NoteObjTest, LinkedChainTakesTheVoiceAndDiesWithItsOwner)
{
    VozOvudo voice(nullptr);
    auto* chord = scoretext::chord("q:0");
    // The voice is set before the chain is attached, because attaching is what hands it on.
    chord->voice = &voice;
    auto* first = new ImplicitBarline(TTime());
    // The inner link is made while neither barline has a voice, so the later call on the chord
    // must walk the whole chain and not stop at its first member.
    first->SetLinkedObj(new ImplicitBarline(TTime()));
    chord->SetLinkedObj(first);
    EXPECT_EQ(first->voice, &voice);
    EXPECT_EQ(first->LinkedObj()->voice, &voice);
    // Replacing the chain deletes the old one (checked for leaks by the sanitizer run).
    chord->SetLinkedObj(new ImplicitBarline(TTime()));
    chord->DeleteLinkedObj();
    EXPECT_EQ(chord->LinkedObj(), nullptr);
    chord->SetLinkedObj(new ImplicitBarline(TTime()));
    // A last link is still attached here, so deleting the chord has to delete it too.
    delete chord;
}

TEST(NoteObjTest, DrawingObjectAccessorsTreatAnAbsentListAsEmpty)
{
    // A new clef has no list at all, and each accessor has to cope with that: pointers come back
    // null, counts 0 and indexes -1.
    ClefObj clef;
    EXPECT_EQ(clef.DrawObjs(), nullptr);
    EXPECT_EQ(clef.NDrawObjs(), 0);
    EXPECT_EQ(clef.GetDrawObj(0), nullptr);
    EXPECT_EQ(clef.DrawObjIndex(nullptr), -1);
    EXPECT_EQ(clef.DrawObjMatching(nullptr), -1);
    EXPECT_EQ(clef.NextDrawObj(nullptr, false), nullptr);
    EXPECT_FALSE(clef.RemoveDrawObj(nullptr));
    EXPECT_EQ(clef.AdjustDrawObjs(), 0);
    // From here the list exists but is empty, a different state from no list; deleting it succeeds
    // and brings the null pointer back.
    clef.CreateDrawObjList();
    ASSERT_NE(clef.DrawObjs(), nullptr);
    EXPECT_EQ(clef.NextDrawObj(nullptr, true), nullptr);
    EXPECT_TRUE(clef.DeleteDrawObjs());
    EXPECT_EQ(clef.DrawObjs(), nullptr);
    // Transposing an object without chord symbols changes nothing.
    clef.Transpose(5);
}

TEST(NoteObjTest, ChordSymbolVariantFollowsTheCircleOfFifths)
{
    struct Row { int variant, semitones, expected; };
    // A semitone moves seven places round the circle: index = (variant + 7 * semitones) mod 12.
    // For the first row, 2 + 21 = 23 gives 11, which is folded to -1; for the tritone, 42 gives 6,
    // which stays. The last row shows that an input beyond 6 is accepted: 7 + 7 = 14 gives 2.
    const Row rows[] = {
        {2, 3, -1},   // D up a minor third: F, index 11 -> -1
        {0, 0, 0},    // C stays
        {0, 7, 1},    // C up a fifth: G
        {0, 5, -1},   // C up a fourth: F
        {0, 6, 6},    // C up a tritone: F sharp (index 6)
        {1, -7, 0},   // G down a fifth: C
        {-1, 2, 1},   // F up a tone: G
        {7, 1, 2},    // C sharp up a semitone: D
    };
    for (const Row& row : rows) {
        EXPECT_EQ(NoteObj::TransposedVariantIndex(row.variant, row.semitones), row.expected)
            << row.variant << " + " << row.semitones;
    }
}

TEST(NoteObjTest, IndexLookupsWarnAndAnswerZeroOutsideAVoice)
{
    ClefObj loose;
    // Zero is also a valid index, so the answer does not tell a loose object from the first one in
    // a voice.
    EXPECT_EQ(loose.FindIndex(), 0);
    EXPECT_EQ(loose.IVoice(), 0);

    Stave stave(nullptr, false);
    VozOvudo* voice = stave.voices.first();
    scoretext::fillVoice(voice, "clef:bass key:6 meter:3/4 q:0 r:h bar");
    ASSERT_EQ(voice->objects.size(), 6);
    // The half rest is the fifth object, and 4 cannot be confused with the fallback 0.
    EXPECT_EQ(voice->objects.at(4)->FindIndex(), 4);
    EXPECT_EQ(voice->objects.at(4)->IVoice(), 0);
    EXPECT_EQ(voice->objects.at(5)->time.Value(), 3 * 4096);
    // The bar lies past the start, so it takes the early rank 2 instead of 5.
    EXPECT_EQ(voice->objects.at(5)->Order(), 2);
    // The chord carries the key in force at its place, taken from the signature before it.
    EXPECT_EQ(voice->objects.at(3)->key, Key(6));
}
