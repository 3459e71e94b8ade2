/*
 * Checks the edits that delete, join, move, transpose and respell tones. Each test builds a small
 * document from text, runs edits on a selection, and compares the tone lists, the selection left
 * behind and the filed step texts. List order matters throughout, because selections name tones by
 * voice and index, and edits that remove or append tones must hand back indices that fit the new
 * lists. Refused edits must leave the selection as it was and file no step.
 */
#include "RecogEditsTestDoc.h"

#include "../export/QStringPrint.h"

#include <gtest/gtest.h>

using editstest::selTones;

namespace {

RecogSelTone at(int voice, int index)
{
    return RecogSelTone(voice, index);
}

} // namespace

TEST(RecogEditsTones, BackspaceRemovesAWholeChordInOneStep)
{
    auto doc = editstest::doc("voice 0: 48@0-1/4 60@1/4-1/2 64@1/4-1/2 67@1/4-1/2 72@1/2-3/4");
    RecogSel sel;
    // Three tones end at 1/2 and go together. The cursor then moves to their begin at 1/4, so a
    // further backspace would meet the tone ending there.
    sel.position = CFraction(1, 2);
    ASSERT_TRUE(doc->edits()->canDeleteToneAtCursor(sel, true));
    doc->edits()->deleteToneAtCursor(sel, true);
    EXPECT_EQ(editstest::tones(*doc, 0), "48@0-1/4 72@1/2-3/4");
    EXPECT_EQ(editstest::selection(sel), "none @1/4 a0");
    EXPECT_EQ(doc->editor()->stepTexts(), QStringList{"Töne löschen"});
    // Delete forwards at 1/2 takes the tone beginning there; the cursor stays.
    doc->edits()->deleteToneAtCursor(sel, false);
    EXPECT_EQ(editstest::tones(*doc, 0), "48@0-1/4 72@1/2-3/4") << "nothing begins at 1/4";
    sel.position = CFraction(1, 2);
    doc->edits()->deleteToneAtCursor(sel, false);
    EXPECT_EQ(editstest::tones(*doc, 0), "48@0-1/4");
    EXPECT_EQ(editstest::selection(sel), "none @1/2 a0");
    RecogSel undoSel;
    // Index 0 lies before the first step, so both deletions are taken back at once and the chord
    // returns in its old list order.
    doc->editor()->setIndex(0, &undoSel);
    EXPECT_EQ(editstest::tones(*doc, 0), "48@0-1/4 60@1/4-1/2 64@1/4-1/2 67@1/4-1/2 72@1/2-3/4");
}

TEST(RecogEditsTones, DeleteAtCursorRefusals)
{
    auto doc = editstest::doc("voice 0: 60@0-1/4 62@1/4-1/2");
    RecogEdits* edits = doc->edits();
    struct Case {
        const char* name;
        RecogSel sel;
        bool backwards;
    };
    RecogSel between;
    between.position = CFraction(1, 8);
    // The cursor stands where the 62 begins, so a forward delete would find a tone; the selected
    // tone alone is the reason for the refusal.
    RecogSel withTones = selTones({at(0, 0)}, 0, CFraction(1, 4));
    RecogSel otherVoice;
    // The document has no voice 3. The position is one where a tone of voice 0 ends, so only the
    // anchor can cause the refusal.
    otherVoice.anchorVoice = 3;
    otherVoice.position = CFraction(1, 4);
    const Case cases[] = {
        {"nothing begins there", between, false},
        {"nothing ends there", between, true},
        {"tones selected", withTones, false},
        {"anchor outside the voices", otherVoice, true},
    };
    for (const Case& c : cases) {
        RecogSel sel = c.sel;
        EXPECT_FALSE(edits->canDeleteToneAtCursor(sel, c.backwards)) << c.name;
        edits->deleteToneAtCursor(sel, c.backwards);
        EXPECT_EQ(sel, c.sel) << c.name;
        EXPECT_EQ(doc->editor()->stepCount(), 0) << c.name;
    }
    EXPECT_EQ(editstest::tones(*doc, 0), "60@0-1/4 62@1/4-1/2");
}

TEST(RecogEditsTones, DeleteSelectedTones)
{
    auto doc = editstest::doc("staves treble:2\nvoice 0: 60@0-1/4 62@1/4-1/2 64@1/2-3/4\nvoice 1: 48@0-1/2 50@1/2-1");
    // Indices 1 and 2 of one voice are both selected, so removing the first must not make the
    // second point at another tone.
    RecogSel sel = selTones({at(0, 1), at(0, 2), at(1, 1)}, 1, CFraction(1, 1));
    doc->edits()->deleteTones(sel);
    EXPECT_EQ(editstest::tones(*doc, 0), "60@0-1/4");
    EXPECT_EQ(editstest::tones(*doc, 1), "48@0-1/2");
    // The cursor moves from 1 to the begin of the earliest deleted tone, 1/4, while the anchor
    // voice stays.
    EXPECT_EQ(editstest::selection(sel), "none @1/4 a1");
    // Cut passes its own text.
    sel = selTones({at(0, 0)});
    doc->edits()->deleteTones(sel, "Ausschneiden");
    EXPECT_EQ(doc->editor()->stepTexts(), (QStringList{"Töne löschen", "Ausschneiden"}));
    // Hand-edited voices are no longer recognised.
    EXPECT_FALSE(doc->voiceTable().voiceValues()[0].active);
}

TEST(RecogEditsTones, JoinVelocitiesAndAlters)
{
    struct Case {
        int velocityA, velocityB, alterA, alterB;
        int velocity, alter;
    };
    // The velocity is the rounded mean: 100 and 51 give 75.5 and so 76. The alter follows the sign
    // of the sum, and a sum of 0 counts as a sharp.
    const Case cases[] = {
        {100, 51, 1, 1, 76, 1}, // 75.5 rounds away from zero
        {1, 2, 1, 1, 2, 1},     // 1.5 rounds up
        {100, 100, 1, -1, 100, 1}, // the alters sum to 0: sharp
        {100, 100, -1, -1, 100, -1},
    };
    for (const Case& c : cases) {
        // The tones do not touch: the joined tone also spans the gap from 1/4 to 1/2.
        auto doc = editstest::doc("voice 0: 60@0-1/4 60@1/2-3/4");
        QVector<RecogTone>& tones = doc->result().tones[0];
        tones[0].velocity = c.velocityA;
        tones[1].velocity = c.velocityB;
        tones[0].alter = c.alterA;
        tones[1].alter = c.alterB;
        tones[0].beginSample = 3;
        tones[0].endSample = 5;
        tones[1].beginSample = 7;
        tones[1].endSample = 9;
        RecogSel sel = selTones({at(0, 0), at(0, 1)});
        ASSERT_TRUE(doc->edits()->canJoinTones(sel));
        doc->edits()->joinTones(sel);
        ASSERT_EQ(doc->result().tones[0].size(), 1);
        const RecogTone& joined = doc->result().tones[0][0];
        EXPECT_EQ(joined.velocity, c.velocity);
        EXPECT_EQ(joined.alter, c.alter);
        EXPECT_EQ(joined.rhythmBegin, CFraction(0, 1));
        EXPECT_EQ(joined.rhythmEnd, CFraction(3, 4));
        // The samples follow the same rule as the rhythm: begin of the first tone, end of the
        // last, so 3 to 9.
        EXPECT_EQ(joined.beginSample, 3);
        EXPECT_EQ(joined.endSample, 9);
        EXPECT_EQ(editstest::selection(sel), "tones 0:0 @0 a0");
        EXPECT_EQ(doc->editor()->stepTexts(), QStringList{"Töne verbinden"});
    }
}

TEST(RecogEditsTones, JoinSelectsOnlyTheNewTonesAtTheEnds)
{
    auto doc = editstest::doc("staves treble:2\n"
                              "voice 0: 60@0-1/4 64@0-1/4 72@1/4-1/2 60@1/4-1/2\n"
                              "voice 1: 48@0-1/4 48@1/4-1/2 50@1/2-3/4 50@3/4-1 55@1-5/4");
    // Index 2 of voice 0, the 72, is left out. The others form groups by voice and pitch: 60 in
    // voice 0, 48 and 50 in voice 1.
    RecogSel sel = selTones({at(0, 0), at(0, 1), at(0, 3), at(1, 0), at(1, 1), at(1, 2), at(1, 3), at(1, 4)});
    doc->edits()->joinTones(sel);
    // The 64 of voice 0 and the 55 of voice 1 have no partner: they stay and
    // are no longer selected; the joined tones stand at the ends in pitch order.
    EXPECT_EQ(editstest::tones(*doc, 0), "64@0-1/4 72@1/4-1/2 60@0-1/2");
    EXPECT_EQ(editstest::tones(*doc, 1), "55@1-5/4 48@0-1/2 50@1/2-1");
    EXPECT_EQ(editstest::selection(sel), "tones 0:2 1:1 1:2 @0 a0");
    // Nothing left to join.
    EXPECT_FALSE(doc->edits()->canJoinTones(sel));
}

TEST(RecogEditsTones, MoveToAnotherVoice)
{
    auto doc = editstest::doc("staves treble:2 bass\n"
                              "voice 0: 60@0-1/4 62@1/4-1/2 64@1/2-3/4\nvoice 1: 67@0-1\nvoice 2: 36@0-1");
    RecogSel sel = selTones({at(0, 0), at(0, 2), at(1, 0)}, 0, CFraction(1, 2));
    // The selection order is 60, 64, 67, so the target receives 67, 64, 60 behind its own 36.
    // Taking tones from the back keeps the smaller indices of the same voice valid.
    doc->edits()->moveTonesToVoice(sel, 2);
    // In reverse selection order to the end of the target list.
    EXPECT_EQ(editstest::tones(*doc, 0), "62@1/4-1/2");
    EXPECT_EQ(editstest::tones(*doc, 1), "");
    EXPECT_EQ(editstest::tones(*doc, 2), "36@0-1 67@0-1 64@1/2-3/4 60@0-1/4");
    EXPECT_EQ(editstest::selection(sel), "tones 2:1 2:2 2:3 @1/2 a2");
    EXPECT_EQ(doc->editor()->stepTexts(), QStringList{"Töne in andere Stimme verschieben"});

    // Into their own voice: kept with their indices, no step.
    doc->edits()->moveTonesToVoice(sel, 2);
    EXPECT_EQ(editstest::selection(sel), "tones 2:1 2:2 2:3 @1/2 a2");
    EXPECT_EQ(doc->editor()->stepCount(), 1);
    // A voice outside the table is refused.
    for (int voice : {-1, 3}) {
        const RecogSel before = sel;
        doc->edits()->moveTonesToVoice(sel, voice);
        EXPECT_EQ(sel, before);
        EXPECT_EQ(doc->editor()->stepCount(), 1);
    }
}

TEST(RecogEditsTones, TransposeKeepsOrRecomputesTheAlter)
{
    auto doc = editstest::doc("voice 0: 61@0-1/4 66@1/4-1/2 108@1/2-3/4");
    // Starts with flats, so that a recomputed alter shows up as a change to "+".
    for (RecogTone& t : doc->result().tones[0])
        t.alter = -1;
    RecogEdits* edits = doc->edits();

    // +12 with the top of the range selected: refused.
    RecogSel sel = selTones({at(0, 0), at(0, 2)});
    // 108 + 12 lies above the highest pitch of 108. One tone out of range refuses the whole
    // selection, so the 61 does not move either.
    EXPECT_FALSE(edits->canTransposeTones(sel, 12));
    edits->transposeTones(sel, 12);
    EXPECT_EQ(doc->editor()->stepCount(), 0);

    // +12 keeps every alter; the selection stays.
    sel = selTones({at(0, 0), at(0, 1)}, 0, CFraction(1, 4));
    edits->transposeTones(sel, 12);
    EXPECT_EQ(editstest::tones(*doc, 0, true), "73@0-1/4- 78@1/4-1/2- 108@1/2-3/4-");
    EXPECT_EQ(editstest::selection(sel), "tones 0:0 0:1 @1/4 a0");
    // +1 computes them again (without analysis data a sharp).
    edits->transposeTones(sel, 1);
    EXPECT_EQ(editstest::tones(*doc, 0, true), "74@0-1/4+ 79@1/4-1/2+ 108@1/2-3/4-");
    // -1 with the given text; the bottom of the range holds too.
    edits->transposeTones(sel, -1, "Halbton tiefer");
    EXPECT_EQ(doc->editor()->stepTexts(), (QStringList{"Tonhöhe verschieben", "Tonhöhe verschieben", "Halbton tiefer"}));
    // The selected tones are at 73 and 78 again after +12, +1 and -1. A shift of -53 would take
    // the 73 to 20, below the lowest pitch of 21, while -52 reaches 21 exactly.
    EXPECT_FALSE(edits->canTransposeTones(sel, 21 - 73 - 1));
    EXPECT_TRUE(edits->canTransposeTones(sel, 21 - 73));
}

TEST(RecogEditsTones, SetAlterOnlyWhereAnAccidentalIsNeeded)
{
    auto doc = editstest::doc("voice 0: 60@0-1/4 61@1/4-1/2 64@1/2-3/4");
    RecogEdits* edits = doc->edits();
    RecogSel white = selTones({at(0, 0), at(0, 2)});
    EXPECT_FALSE(edits->canSetToneAlter(white));
    edits->setToneAlter(white, -1);
    EXPECT_EQ(doc->editor()->stepCount(), 0);

    // One tone that needs an accidental is enough for the edit to go ahead, and only that one, the
    // 61, changes. The "+" of the 60 and 64 just means that their alter is not negative.
    RecogSel all = selTones({at(0, 0), at(0, 1), at(0, 2)});
    edits->setToneAlter(all, -1);
    EXPECT_EQ(editstest::tones(*doc, 0, true), "60@0-1/4+ 61@1/4-1/2- 64@1/2-3/4+");
    edits->setToneAlter(all, 1);
    EXPECT_EQ(editstest::tones(*doc, 0, true), "60@0-1/4+ 61@1/4-1/2+ 64@1/2-3/4+");
    EXPECT_EQ(doc->editor()->stepTexts(), (QStringList{"Notation als Erniedrigung", "Notation als Erhöhung"}));

    // In D major (two sharps) F# is a step of the scale, F is not.
    auto d = editstest::doc("key 2\nvoice 0: 66@0-1/4 65@1/4-1/2");
    RecogSel fSharp = selTones({at(0, 0)});
    EXPECT_FALSE(d->edits()->canSetToneAlter(fSharp));
    RecogSel f = selTones({at(0, 1)});
    EXPECT_TRUE(d->edits()->canSetToneAlter(f));
}
