/*
 * Checks that filling a RecogSelContents from a selection and a document copies just the objects
 * the selection names, so that comparing two fills tells whether an edit touched them. The fixture
 * builds one small document for each test, and filled() runs a fresh fill against its current
 * state. A test takes a fill, changes the document or the selection, fills again and compares.
 * Entries that name no object in the document are expected to be left out.
 */
#include "document/RecogDoc.h"
#include "edit/RecogSel.h"
#include "edit/RecogSelContents.h"

#include <gtest/gtest.h>

namespace {

// Two voices of two tones, three beat markers and three harmonies.
class RecogSelContentsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The count is asserted before the tone lists are indexed by voice; a fatal failure here
        // also keeps the test body from running.
        doc.voiceTable().setDefaultLayout(1, 2);
        ASSERT_EQ(doc.voiceTable().voiceCount(), 2);
        doc.result().reset(2);
        for (int v = 0; v < 2; ++v) {
            for (int i = 0; i < 2; ++i) {
                RecogTone t;
                // Every tone gets its own pitch, 60 and 61 in voice 0, 72 and 73 in voice 1, so a
                // fill that took the wrong tone would not compare equal.
                t.pitch = 60 + 12 * v + i;
                t.rhythmBegin = CFraction(i, 4);
                t.rhythmEnd = CFraction(i + 1, 4);
                doc.result().tones[v].append(t);
            }
        }
        doc.beatTable().markers = { { 10, 0 }, { 50, 1 }, { 90, 0 } };
        doc.harmonies().harmonies.clear();
        for (int i = 0; i < 3; ++i) {
            RecogHarmony h;
            h.chord = CChord(2, i, 0);
            h.begin = CFraction(i, 2);
            h.end = CFraction(i + 1, 2);
            doc.harmonies().harmonies.append(h);
        }
    }

    RecogSelContents filled(const RecogSel& sel) const
    {
        // The contents are returned by value, so a test can hold them while it edits the document.
        RecogSelContents c;
        c.fill(sel, &doc);
        return c;
    }

    RecogDoc doc;
};

} // namespace

TEST_F(RecogSelContentsFixture, FillsTheSelectionsKindInOrder)
{
    RecogSel sel;
    sel.setTones({ RecogSelTone(0, 1), RecogSelTone(1, 0) });
    RecogSelContents c = filled(sel);
    ASSERT_EQ(c.tones.size(), 2);
    EXPECT_EQ(c.tones[0], doc.result().tones[0][1]);
    EXPECT_EQ(c.tones[1], doc.result().tones[1][0]);
    EXPECT_TRUE(c.beatMarkers.isEmpty());
    EXPECT_TRUE(c.harmonies.isEmpty());

    // The beat list left in the selection from before plays no part.
    sel.beats = { 0, 1 };
    c = filled(sel);
    EXPECT_TRUE(c.beatMarkers.isEmpty());
    EXPECT_EQ(c.tones.size(), 2);

    sel.setBeats({ 0, 2 });
    c = filled(sel);
    EXPECT_EQ(c.beatMarkers, (QVector<BeatMarker>{ { 10, 0 }, { 90, 0 } }));
    EXPECT_TRUE(c.tones.isEmpty());

    sel.setHarmonies({ 1, 2 });
    c = filled(sel);
    EXPECT_EQ(c.harmonies, (QVector<RecogHarmony>{ doc.harmonies().harmonies[1], doc.harmonies().harmonies[2] }));
    EXPECT_TRUE(c.beatMarkers.isEmpty());

    sel.clear();
    EXPECT_EQ(filled(sel), RecogSelContents());
    sel.setHarmonies({ 1 });
    EXPECT_EQ(filled(sel).harmonies.size(), 1);
    RecogSelContents none;
    // The selection still names harmony 1 here, so the empty result comes from the null document
    // alone.
    none.fill(sel, nullptr);
    EXPECT_EQ(none, RecogSelContents());
}

TEST_F(RecogSelContentsFixture, TellsAChangedSelectedObject)
{
    RecogSel sel;
    sel.setTones({ RecogSelTone(0, 1) });
    const RecogSelContents before = filled(sel);

    // An edit of an unselected tone, beat marker or harmony leaves it equal.
    doc.result().tones[1][0].pitch += 2;
    doc.beatTable().markers[0].position = 12;
    doc.harmonies().harmonies[0].chord = CChord(2, 5, 0);
    EXPECT_EQ(filled(sel), before);

    // Transposing the selected tone does not.
    doc.result().tones[0][1].pitch += 1;
    EXPECT_NE(filled(sel), before);

    // The same for a moved beat marker and a changed harmony.
    sel.setBeats({ 1 });
    const RecogSelContents beats = filled(sel);
    doc.beatTable().markers[1].type = 0;
    EXPECT_NE(filled(sel), beats);
    sel.setHarmonies({ 2 });
    const RecogSelContents harmonies = filled(sel);
    doc.harmonies().harmonies[2].end = CFraction(2, 1);
    EXPECT_NE(filled(sel), harmonies);
}

TEST_F(RecogSelContentsFixture, PassesOverStaleEntries)
{
    // A selection kept over an edit that removed objects names nothing there.
    RecogSel sel;
    // Voice 0 has tones 0 and 1 and there is no voice 3, so just the first entry is left.
    sel.setTones({ RecogSelTone(0, 0), RecogSelTone(0, 5), RecogSelTone(3, 0) });
    EXPECT_EQ(filled(sel).tones, (QVector<RecogTone>{ doc.result().tones[0][0] }));
    sel.setBeats({ 1, 3 });
    EXPECT_EQ(filled(sel).beatMarkers.size(), 1);
    // Indexes below zero count as stale too; with three harmonies, 0 alone is valid.
    sel.setHarmonies({ -1, 0, 7 });
    EXPECT_EQ(filled(sel).harmonies.size(), 1);
}
