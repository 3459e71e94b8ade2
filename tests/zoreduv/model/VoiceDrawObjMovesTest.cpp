// Drawing objects along a voice: the searches over a few musical objects, the
// copies into other voices, the objects of explicit barlines and the two
// countings of note ranges, and what the single-part display and hairpins make
// of them.
#include "../drawobj/DrawObjFixture.h"

#include "drawobj/CWedgeObj.h"
#include "layout/CStaveLayout.h"
#include "layout/LayoutBracket.h"
#include "scoreedit/TSelection.h"

#include <QHash>

#include <climits>

namespace voicedrawobjmovestest {

// One entry per drawing object of the voice, in voice order: "owner index:range".
QString ranges(const VozOvudo& voice)
{
    // An object that carries nothing adds no entry, so a voice without drawing objects gives an
    // empty string. The index counts clefs and barlines too: a first note behind a clef that has
    // one object of range 3 appears as "1:3". Several objects on one owner follow each other in
    // list order.
    QStringList out;
    for (int i = 0; i < voice.NNoteObjs(); ++i) {
        const NoteObj* obj = voice.GetNoteObj(i);
        for (int k = 0; k < obj->NDrawObjs(); ++k)
            out << QStringLiteral("%1:%2").arg(i).arg(obj->GetDrawObj(k)->NoteRange());
    }
    return out.join(' ');
}

// The stave numbers go in as given, without sorting, so a caller may name the higher stave first.
// A true curly makes a brace, false a square bracket.
void addBracket(Score* score, int from, int to, bool curly)
{
    auto* bracket = new LayoutBracket;
    bracket->from = from;
    bracket->to = to;
    bracket->curly = curly;
    score->layout.brackets.append(bracket);
}

} // namespace voicedrawobjmovestest

// Lets a search table state its expected result as text: objects are attached under a short name,
// and a search result is turned back into that name.
class VoiceDrawObjMovesTest : public DrawObjTest
{
protected:
    // Kind has to be spelled out by the caller, since the owner says nothing about it. The object
    // is handed back so that a test can go on changing it, as is done for the hidden one.
    template <typename Kind>
    Kind* named(NoteObj* owner, const QString& name)
    {
        Kind* obj = attach<Kind>(owner);
        names.insert(obj, name);
        return obj;
    }
    // "-" stands for a search that found nothing, "?" for an object attached without a name. The
    // two differ, so an unexpected find cannot pass for a miss.
    QString nameOf(const DrawObj* obj) const { return obj ? names.value(obj, QStringLiteral("?")) : QStringLiteral("-"); }

    // The keys are bare addresses used for the lookup; the hash does not own the objects.
    QHash<const DrawObj*, QString> names;
};

// Each case starts at one object of a fixed voice and walks forwards or backwards from there, so
// the names below show exactly how far the walk came.
TEST_F(VoiceDrawObjMovesTest, SearchesWalkAFewMusicalObjectsAndPassBarlinesUncounted)
{
    // 0 clef, 1 c, 2 d, 3 barline, 4 e, 5 f.
    makeScore({"treble c4 d4 bar e4 f4"});
    VozOvudo* v = voice(0);
    ASSERT_EQ(scoretext::shape(*v), QStringLiteral("Cnn|nn"));
    // The order of attaching matters, because the table addresses objects by their place on the
    // owner: A is 0 and B is 1 on the c, and on the f the hidden G is 0 and F is 1.
    named<TestPointObj>(note(0, 1), "A");
    named<TestRangeObj>(note(0, 1), "B");
    named<TestPointObj>(note(0, 2), "C");
    named<TestPointObj>(note(0, 3), "D");
    named<TestRangeObj>(note(0, 4), "E");
    auto* hidden = named<TestPointObj>(note(0, 5), "G");
    hidden->anchorMode.SetVisibilityFlag(5, false);   // not drawn in the multi-part display
    named<TestPointObj>(note(0, 5), "F");

    // Left empty on purpose: an empty predicate accepts whatever object comes next.
    const VozOvudo::DrawObjPredicate any;
    const VozOvudo::DrawObjPredicate texts = [](const DrawObj* d) { return d->objType() == DrawObj::TypeSimpleText; };
    const VozOvudo::DrawObjPredicate lines = [](const DrawObj* d) { return d->objType() == DrawObj::TypeLine; };
    // Accepts a single object at the far end of the voice, so the walk must pass all the others to
    // reach it.
    const VozOvudo::DrawObjPredicate onlyG = [hidden](const DrawObj* d) { return d == hidden; };
    struct Case {
        const char* what;
        bool forward;
        int start;
        // Place on the start object at which the search begins. The c holds places 0 and 1, so a
        // forward search from 2 starts behind both and can only succeed on a later object.
        // Backwards, 99 lies beyond the last place and starts at the last object, while 0 leaves
        // out what stands at 1.
        int drawIndex;
        const VozOvudo::DrawObjPredicate* predicate;
        // How many further notes the walk may enter; a negative value sets no limit. From the d
        // with a count of 1, the barline is looked at for free and the e uses up the one note, so
        // line E is found. With 0 the barline can still be reached, but not the e behind it.
        int maxMusical;
        bool requireVisible;
        const char* found;
    };
    const Case cases[] = {
        {"the start object from its first object", true, 1, 0, &any, 0, false, "A"},
        {"the start object from a later index", true, 1, 1, &any, 0, false, "B"},
        {"no further object without a count", true, 1, 2, &texts, 0, false, "-"},
        {"the next musical object with a count of 1", true, 1, 2, &texts, 1, false, "C"},
        {"a barline is searched", true, 2, 1, &any, 1, false, "D"},
        {"a barline is not counted", true, 2, 1, &lines, 1, false, "E"},
        {"the note after the barline counts", true, 2, 1, &lines, 0, false, "-"},
        {"the first accepted one, drawn or not", true, 4, 1, &texts, 1, false, "G"},
        {"only drawn ones", true, 4, 1, &texts, 1, true, "F"},
        {"a negative count walks to the end", true, 1, 0, &onlyG, -1, false, "G"},
        {"backwards from the last object finds its last one first", false, 5, 99, &any, 0, false, "F"},
        {"backwards from a given index", false, 5, 0, &texts, 0, true, "-"},
        {"backwards over one note", false, 5, 0, &lines, 1, false, "E"},
        {"backwards a barline is searched without counting", false, 4, 0, &texts, 0, false, "D"},
        {"backwards the count ends the walk", false, 3, 0, &lines, 1, false, "-"},
        {"backwards two notes", false, 3, 0, &lines, 2, false, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DrawObj* found = c.forward
            ? v->FindDrawObjForward(note(0, c.start), c.drawIndex, *c.predicate, c.maxMusical, c.requireVisible)
            : v->FindDrawObjBackward(note(0, c.start), c.drawIndex, *c.predicate, c.maxMusical, c.requireVisible);
        EXPECT_EQ(nameOf(found), QString::fromLatin1(c.found));
    }

    // Neither a missing start object nor one from outside the voice gives a result, even though
    // the predicate accepts everything and the count sets no limit.
    EXPECT_EQ(v->FindDrawObjForward(nullptr, 0, any, -1, false), nullptr);
    EXPECT_EQ(v->FindDrawObjBackward(pageHolder(), 0, any, -1, false), nullptr) << "not an object of the voice";
}

// A range can count musical objects, barlines included, or durational objects only. Each case goes
// from the first counting to the second and back, and the owners are checked along with the
// ranges.
TEST_F(VoiceDrawObjMovesTest, BarlineObjectsMoveToNotesAndRangesSwitchTheirCounting)
{
    struct Attached {
        int index;
        int range;
    };
    // Worked example for the overrun: from the d, the barline, e, f and closing barline make 4
    // musical steps, so a range of 5 runs 1 past the end. In durational objects only e and f
    // count, which gives 2 + 1 = 3, and the way back gives 4 + 1 = 5 again.
    struct Case {
        const char* voice;
        QVector<Attached> attached;
        const char* forOlderForms;   // after the barline moves, ranges in durational objects
        const char* readBack;        // after the recount, ranges in musical objects again
    };
    const Case cases[] = {
        // A slur c..e over the barline (3 musical, 2 durational); a hairpin on the barline to f moves
        // onto e one shorter; a text on the closing barline goes back to f; a line from d that runs
        // one object past the voice keeps that overrun.
        {"treble c4 d4 bar e4 f4 bar", {{1, 3}, {3, 2}, {6, 0}, {2, 5}}, "1:2 2:3 4:1 5:0", "1:3 2:5 4:1 5:0"},
        // Two barlines in a row: the object passes both.
        {"treble c4 bar bar d4 e4", {{2, 3}}, "4:1", "4:1"},
        // Without a note the object stays on its barline.
        {"treble bar", {{1, 0}}, "1:0", "1:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voice);
        makeScore({c.voice});
        for (const Attached& a : c.attached)
            attach<TestRangeObj>(note(0, a.index))->SetNoteRange(a.range);
        // Does two things at once: it takes objects off the barlines and changes the counting. For
        // the pair of barlines, the range from index 2 ends at 2 + 3 = 5; with the new owner at 4,
        // a range of 1 keeps that end.
        score->PrepareBarlineDrawObjs();
        EXPECT_EQ(voicedrawobjmovestest::ranges(*voice(0)), QString::fromLatin1(c.forOlderForms));
        // Only the counting is turned back. Objects that left a barline stay on their note, which
        // is why the owner indices in both expected strings agree.
        score->RecountDrawObjRanges();
        EXPECT_EQ(voicedrawobjmovestest::ranges(*voice(0)), QString::fromLatin1(c.readBack));
    }
}

// The place in the other voice is found by time and not by index, so the staves have different
// rhythms: two halves against four quarters.
TEST_F(VoiceDrawObjMovesTest, CopyLandsOnTheOtherVoiceAtTheSameTime)
{
    struct Case {
        const char* what;
        int fromStave;
        int fromIndex;
        // Counted in the source voice. The copy gets its own count: the c2 with range 1 ends with
        // the d2 at time 1, and in quarters that end is reached by the f4, 3 objects after the c4.
        int range;   // > 0: the copy's range is recounted to the same end
        int toStave;
        int targetIndex;
        int copyRange;
    };
    // Stave 0: clef, c2, d2 (at 1/2). Stave 1: clef, c4, d4, e4 (at 1/2), f4.
    const Case cases[] = {
        {"a note starting at the same time", 0, 2, 0, 1, 3, 0},
        {"the note still sounding at that time", 1, 2, 0, 0, 1, 0},
        {"to the end of the voice", 0, 1, 1, 1, 1, 3},
        {"up to the end time of the end note", 1, 3, 1, 0, 2, 0},
        {"a note starting before that end time is in the range", 1, 2, 2, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeScore({"treble c2 d2 ; treble c4 d4 e4 f4"});
        auto* obj = attach<TestRangeObj>(note(0, c.fromIndex, c.fromStave));
        obj->SetNoteRange(c.range);
        obj->p1 = QPoint(5, 7);
        // The end note is passed only for an object with a range; without one the copy is expected
        // to have range 0.
        NoteObj* end = c.range > 0 ? obj->EndNote() : nullptr;
        ASSERT_TRUE(voice(0, c.fromStave)->MoveDrawObjToVoice(obj, voice(0, c.toStave), end, true));
        NoteObj* target = note(0, c.targetIndex, c.toStave);
        ASSERT_EQ(target->NDrawObjs(), 1);
        const auto* copy = static_cast<const TestRangeObj*>(target->GetDrawObj(0));
        EXPECT_NE(copy, obj);
        EXPECT_EQ(copy->Owner(), target);
        EXPECT_EQ(copy->NoteRange(), c.copyRange);
        EXPECT_EQ(copy->p1, QPoint(5, 7));
        EXPECT_EQ(obj->Owner(), note(0, c.fromIndex, c.fromStave)) << "the original stays";
    }

    // The target voice holds nothing but a clef. The call reports failure and leaves that voice at
    // one object, so no note or rest is made up to carry the copy.
    makeScore({"treble c4 ; treble"});
    auto* lonely = attach<TestPointObj>(note(0, 1));
    EXPECT_FALSE(voice(0)->MoveDrawObjToVoice(lonely, voice(0, 1), nullptr, true)) << "no musical object there";
    EXPECT_EQ(voice(0, 1)->NNoteObjs(), 1);
}

// The last argument of MoveDrawObjToVoice chooses between two kinds of copy. True gives a
// temporary one that carries the onlySingle mark and keeps the visibility; false gives a lasting
// one without the mark that can be undone.
TEST_F(VoiceDrawObjMovesTest, CopyIsMarkedWithoutUndoAndShownInTheOtherDisplayWithIt)
{
    makeScore({"treble c4 d4 ; treble c4 d4"});
    auto* obj = attach<TestPointObj>(note(0, 2));
    obj->anchorMode.SetVisibilityFlag(6, false);   // multi-part display only
    obj->anchorMode.scope = AnchorMode::ScopeSystem;

    ASSERT_TRUE(voice(0)->MoveDrawObjToVoice(obj, voice(0, 1), nullptr, true));
    const DrawObj* marked = note(0, 2, 1)->GetDrawObj(0);
    EXPECT_TRUE(marked->anchorMode.onlySingle);
    EXPECT_EQ(marked->anchorMode.visibility, obj->anchorMode.visibility);
    EXPECT_EQ(marked->anchorMode.scope, AnchorMode::ScopeSystem);
    // The result tells whether something was removed, so the second call, which finds no marked
    // object left, returns false.
    EXPECT_TRUE(voice(0, 1)->RemoveForeignDrawObjs());
    EXPECT_EQ(note(0, 2, 1)->NDrawObjs(), 0);
    EXPECT_FALSE(voice(0, 1)->RemoveForeignDrawObjs());
    EXPECT_EQ(note(0, 2)->NDrawObjs(), 1) << "the original carries no mark";

    const int steps = score->UndoRedoIndex();
    ASSERT_TRUE(voice(0)->MoveDrawObjToVoice(obj, voice(0, 1), nullptr, false));
    // The unmarked copy becomes an undo step when the command is closed, and the index rises by
    // exactly one.
    ASSERT_TRUE(score->CloseUndoCmd(QStringLiteral("Kopie"), 0, INT_MAX, 0));
    EXPECT_EQ(score->UndoRedoIndex(), steps + 1);
    ASSERT_EQ(note(0, 2, 1)->NDrawObjs(), 1);
    const DrawObj* shown = note(0, 2, 1)->GetDrawObj(0);
    EXPECT_FALSE(shown->anchorMode.onlySingle);
    // The flags have changed places: the original shows in the multi-part display (5) and not in
    // the single-part one (6), the copy the other way round.
    EXPECT_FALSE(shown->anchorMode.IsVisibilityFlag(5));
    EXPECT_TRUE(shown->anchorMode.IsVisibilityFlag(6));
    TSelection cursor;
    ASSERT_TRUE(score->Undo(cursor));
    EXPECT_EQ(note(0, 2, 1)->NDrawObjs(), 0);
    ASSERT_TRUE(score->Redo(cursor));
    EXPECT_EQ(note(0, 2, 1)->NDrawObjs(), 1);
}

TEST_F(VoiceDrawObjMovesTest, CrossVoiceCopiesFollowTheScope)
{
    // Staves 0 and 1 are one piano (same name, one brace); staves 1 and 2 share a square bracket.
    struct Case {
        const char* what;
        int fromStave;
        int scope;
        // Sets onlySingle on the source object before the call. Such an object is itself a
        // temporary copy, so even the widest scope must not spread it further.
        bool marked;
        int toStave;
        int copies;
    };
    const Case cases[] = {
        {"the voice's own object", 0, AnchorMode::ScopeVoice, false, 1, 0},
        {"the same instrument", 0, AnchorMode::ScopeStaff, false, 1, 1},
        {"another instrument", 1, AnchorMode::ScopeStaff, false, 2, 0},
        {"one brace", 0, AnchorMode::ScopeBrace, false, 1, 1},
        {"no brace in common", 1, AnchorMode::ScopeBrace, false, 2, 0},
        {"one square bracket", 1, AnchorMode::ScopeBracket, false, 2, 1},
        {"a brace is no square bracket", 0, AnchorMode::ScopeBracket, false, 1, 0},
        {"the whole system", 0, AnchorMode::ScopeSystem, false, 2, 1},
        {"a copy is not copied again", 0, AnchorMode::ScopeSystem, true, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeScore({"treble c4 d4 ; bass c4 d4 ; treble c4 d4"});
        // The instrument cases rest on these names: staves 0 and 1 agree and count as one
        // instrument, stave 2 differs.
        score->layout.StaveLayout(0)->name = L"Klavier";
        score->layout.StaveLayout(1)->name = L"Klavier";
        score->layout.StaveLayout(2)->name = L"Flöte";
        voicedrawobjmovestest::addBracket(score.get(), 0, 1, true);
        // The ends are given in reverse, 2 before 1, and the square bracket must still join the
        // two staves.
        voicedrawobjmovestest::addBracket(score.get(), 2, 1, false);
        auto* obj = attach<TestRangeObj>(note(0, 1, c.fromStave));
        obj->SetNoteRange(1);
        obj->anchorMode.scope = c.scope;
        obj->anchorMode.onlySingle = c.marked;
        attach<TestPointObj>(note(0, 2, c.fromStave));   // the voice's own text stays at home

        EXPECT_EQ(voice(0, c.fromStave)->MoveCrossVoiceDrawObjs(voice(0, c.toStave)), c.copies);
        // Comparing the whole voice also proves that the text on the second note was not copied,
        // since it would add an entry "2:0".
        EXPECT_EQ(voicedrawobjmovestest::ranges(*voice(0, c.toStave)), QString(c.copies ? "1:1" : ""));
    }
}

// Switching the display on makes marked copies on the remaining stave, and switching it off has to
// take them away again without touching the originals.
TEST_F(VoiceDrawObjMovesTest, SinglePartDisplayShowsTheHiddenStavesScopedObjectsUntilItEnds)
{
    makeScore({"treble c4 d4 ; bass c4 d4"});
    voicedrawobjmovestest::addBracket(score.get(), 0, 1, true);
    auto* hairpin = attach<TestRangeObj>(note(0, 1, 1));
    hairpin->anchorMode.scope = AnchorMode::ScopeBrace;
    hairpin->SetNoteRange(1);
    attach<TestPointObj>(note(0, 2, 1));
    // Stave 1 drops out of the single-part display, so its brace-wide hairpin can only be seen
    // there through a copy on stave 0.
    score->layout.StaveLayout(1)->suppressSingle = true;

    score->SetSinglePartMode(true);
    ASSERT_EQ(note(0, 1, 0)->NDrawObjs(), 1);
    EXPECT_TRUE(note(0, 1, 0)->GetDrawObj(0)->anchorMode.onlySingle);
    EXPECT_EQ(note(0, 1, 0)->GetDrawObj(0)->NoteRange(), 1);
    EXPECT_EQ(note(0, 2, 0)->NDrawObjs(), 0);

    score->SetSinglePartMode(false);
    ASSERT_EQ(score->System(0)->NStaves(), 2);
    EXPECT_EQ(note(0, 1, 0)->NDrawObjs(), 0);
    EXPECT_EQ(voicedrawobjmovestest::ranges(*voice(0, 0)), QString());
    EXPECT_EQ(voicedrawobjmovestest::ranges(*voice(0, 1)), QStringLiteral("1:1 2:0"));
    // Comparing addresses shows that the hidden stave returns with its original object and not
    // with a rebuilt one.
    EXPECT_EQ(note(0, 1, 1)->GetDrawObj(0), hairpin);
}

// The same hairpin is adjusted three times: without marks, with marks on its own side, and with
// the marks moved to the other side.
TEST_F(VoiceDrawObjMovesTest, HairpinKeepsClearOfTheDynamicsBesideIt)
{
    makeScore({"treble c4 d4 e4 f4"});
    score->System(0)->SynchVoices(false, false);
    auto* hairpin = new CWedgeObj(note(0, 2), false);
    note(0, 2)->InsertDrawObj(hairpin);
    hairpin->SetNoteRange(1);
    // Handed over by pointer and set back to -1 before each adjustment, so that no call starts
    // from a side left by the one before.
    int side = -1;
    hairpin->AdjustToNotes(1, &side);
    const int freeStart = hairpin->ScenePos1().x();
    const int freeEnd = hairpin->ScenePos2().x();

    // A dynamics mark below the hairpin's first note and one below the note after its end.
    auto* piano = attach<TestPointObj>(note(0, 2));
    // The hairpin covers indices 2 to 3, so this mark sits on the note just behind its end and
    // limits it from the right.
    auto* forte = attach<TestPointObj>(note(0, 4));
    for (TestPointObj* mark : {piano, forte}) {
        mark->defaultHint = 4;
        mark->p1 = QPoint(-16, 200);
    }
    side = -1;
    hairpin->AdjustToNotes(1, &side);
    QRect pianoBox;
    QRect forteBox;
    piano->BoundingRect(pianoBox, nullptr);
    forte->BoundingRect(forteBox, nullptr);
    // Both ends must move inwards, and far enough to clear the boxes of the marks; a small shift
    // alone would not do.
    EXPECT_GT(hairpin->ScenePos1().x(), freeStart);
    EXPECT_GT(hairpin->ScenePos1().x(), pianoBox.right());
    EXPECT_LT(hairpin->ScenePos2().x(), freeEnd);
    EXPECT_LT(hairpin->ScenePos2().x(), forteBox.left());

    // Marks above the stave are on the other side and leave the hairpin as it was.
    piano->p1.setY(-400);
    forte->p1.setY(-400);
    side = -1;
    hairpin->AdjustToNotes(1, &side);
    // Exact equality is wanted here: the ends are worked out afresh from the notes, so the earlier
    // narrowing leaves no trace.
    EXPECT_EQ(hairpin->ScenePos1().x(), freeStart);
    EXPECT_EQ(hairpin->ScenePos2().x(), freeEnd);
}
