// The drawing-object steps of splitting and joining voices.
#include "DrawObjFixture.h"

#include "model/VozOvudoDrawObjSteps.h"

namespace {

// Split times below are given as multiples of this quarter.
const int kQuarter = TTime::WHOLE / 4;

// One line per drawing object of the voice: owner index, type, range, continued, noAdjust.
QStringList dump(const VozOvudo& voice)
{
    QStringList out;
    for (int i = 0; i < voice.NNoteObjs(); ++i) {
        const NoteObj* obj = voice.GetNoteObj(i);
        for (int k = 0; k < obj->NDrawObjs(); ++k) {
            const DrawObj* d = obj->GetDrawObj(k);
            // Each flag brings its own leading space, so an unset flag adds nothing: "2:6 range 4
            // noAdjust" is an object of type 6 on note object 2.
            out << QStringLiteral("%1:%2 range %3%4%5")
                       .arg(i)
                       .arg(d->objType())
                       .arg(d->NoteRange())
                       .arg(d->continued ? " continued" : "")
                       .arg(d->noAdjust ? " noAdjust" : "");
        }
    }
    return out;
}

} // namespace

using VoiceDrawObjStepsTest = DrawObjTest;

TEST_F(VoiceDrawObjStepsTest, ObjectAcrossASplitContinuesOnTheNextSystemAndJoinRestoresIt)
{
    makeScore({"treble c4 d4 e4 f4 g4 a4", "treble"});
    VozOvudo* one = voice(0);
    VozOvudo* two = voice(1);
    // Index 0 is taken by the clef, so c is 1 and d is 2. Range 4 from d reaches index 6, the a.
    auto* across = attach<TestRangeObj>(note(0, 2));   // d, over four notes to a
    across->SetNoteRange(4);
    across->noAdjust = true;
    auto* inside = attach<TestRangeObj>(note(0, 1));   // c to d
    inside->SetNoteRange(1);
    auto* point = attach<TestPointObj>(note(0, 3));
    QStringList before = dump(*one);

    // Split before g (after four quarters).
    one->Split(TTime::FromValue(4 * kQuarter), 7, two);
    // The source object keeps range 4 although g and a have moved to the other voice. Its full
    // range is what the join below brings back.
    EXPECT_EQ(dump(*one), QStringList({"1:6 range 1", "2:6 range 4", "3:3 range 0"}));
    const QStringList after = dump(*two);
    ASSERT_EQ(after.size(), 1);
    // The second voice may start with objects such as its clef, so the index of g is searched for,
    // not assumed.
    int firstMusical = 0;
    while (!two->GetNoteObj(firstMusical)->IsMusical())
        ++firstMusical;
    EXPECT_EQ(after.first(), QStringLiteral("%1:6 range 1 continued").arg(firstMusical))
        << "the copy covers g and a, and the source lost noAdjust";
    EXPECT_EQ(two->GetNoteObj(firstMusical)->GetDrawObj(0)->ContinuationPartner(), across);

    one->Join(two);
    // Split cleared noAdjust and Join does not set it again, so the flag is taken out of the
    // earlier dump before comparing.
    EXPECT_EQ(dump(*one), before.replaceInStrings(" noAdjust", QString()));
    EXPECT_EQ(point->Owner(), note(0, 3));
}

TEST_F(VoiceDrawObjStepsTest, RecordObjectsAreAttachedAndAutoShapesAskTheKinds)
{
    makeScore({"treble c4"});
    auto* obj = new TestPointObj;
    // The object is made without an owner and handed over through its wrapper. Attaching must both
    // set the owner and put the object in the note's list.
    voiceAttachRecordDrawObjs(note(0, 1), {obj->Wrapper()});
    EXPECT_EQ(obj->Owner(), note(0, 1));
    EXPECT_EQ(note(0, 1)->GetDrawObj(0), obj);
    EXPECT_EQ(voiceAdjustAutoShapes(note(0, 1)), 0);
    EXPECT_EQ(note(0, 1)->AdjustDrawObjs(), 0);
}
