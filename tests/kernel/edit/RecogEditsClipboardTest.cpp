/*
 * Tests copying tones and harmonies out of one document and pasting them into another. Documents
 * are built from short texts in which 60@1/2-3/4 is pitch 60 from rhythm time 1/2 to 3/4. Copying
 * stores times relative to the earliest begin; pasting adds them to the cursor, or to the begin of
 * a selection it replaces, then selects what it pasted and moves the cursor to its end. The tests
 * compare the target's content, the selection and the editor's step count.
 */
#include "RecogEditsTestDoc.h"

#include "app/Kernel.h"
#include "edit/Clipboard.h"

#include "../export/QStringPrint.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using editstest::selTones;

namespace {

// The clipboard lives in the kernel.
class RecogEditsClipboardFixture : public ::testing::Test
{
protected:
    Clipboard* clipboard() const { return kernel.clipboard(); }

    // Copies the given tones of source.
    void copy(const RecogDoc& source, const QVector<RecogSelTone>& tones)
    {
        clipboard()->copyTones(source, selTones(tones));
    }

    // A new kernel for each test, so each one starts with an empty clipboard.
    Kernel kernel;
};

} // namespace

TEST_F(RecogEditsClipboardFixture, CopyFillsTheClipboardRelativeToTheEarliestBegin)
{
    auto source = editstest::doc("staves treble:2 bass\nvoice 1: 60@1/2-3/4 64@1-2\nvoice 2: 36@3/4-1");
    QSignalSpy changed(clipboard(), &Clipboard::si_changed);
    EXPECT_EQ(clipboard()->contentKind(), 0);
    // Another kind of selection changes nothing.
    RecogSel none;
    clipboard()->copyTones(*source, none);
    clipboard()->copyHarmonies(*source, none);
    EXPECT_EQ(changed.count(), 0);

    copy(*source, {RecogSelTone(1, 0), RecogSelTone(1, 1), RecogSelTone(2, 0)});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(clipboard()->contentKind(), 1);
    EXPECT_EQ(clipboard()->voiceCount(), 2);
    EXPECT_EQ(clipboard()->staffNames(), (QStringList{"Staff 1", "Staff 2"}));
    // Place within the staff, one entry per copied voice: voice 1 is the second of the treble
    // staff (1), voice 2 the first of the bass staff (0).
    EXPECT_EQ(clipboard()->voiceInStaff(), (QVector<int>{1, 0}));
    ASSERT_EQ(clipboard()->tones().size(), 2);
    ASSERT_EQ(clipboard()->tones()[0].size(), 2);
    EXPECT_EQ(clipboard()->tones()[0][1].pitch, 64);
    // The earliest copied begin is 1/2, so 1 to 2 is stored as 1/2 to 3/2 and, below, 3/4 as 1/4.
    EXPECT_EQ(clipboard()->tones()[0][1].rhythmBegin, CFraction(1, 2));
    EXPECT_EQ(clipboard()->tones()[0][1].rhythmEnd, CFraction(3, 2));
    EXPECT_EQ(clipboard()->tones()[1][0].rhythmBegin, CFraction(1, 4));
    // The placeholder audio is 0.1 s long: samples 0 and 1 lie at rhythm
    // times 0 and 1/200, minus the base; the end at least 1/48 after the
    // begin.
    EXPECT_DOUBLE_EQ(clipboard()->tones()[1][0].sampleBeginRhythm, -0.5);
    // Sample 1 alone would give 1/200 - 1/2 = -0.495, which is less than 1/48 after the begin, so
    // the end moves out to about -0.479.
    EXPECT_DOUBLE_EQ(clipboard()->tones()[1][0].sampleEndRhythm, -0.5 + 1.0 / 48.0);
}

TEST_F(RecogEditsClipboardFixture, OneVoiceGoesToTheAnchorVoice)
{
    auto source = editstest::doc("staves treble:2 bass:2\nvoice 3: 40@1/2-3/4");
    copy(*source, {RecogSelTone(3, 0)});
    auto target = editstest::doc("voice 0: 72@0-2");
    RecogSel sel;
    sel.position = CFraction(1, 1);
    ASSERT_TRUE(target->edits()->canPasteTones());
    QString message;
    EXPECT_TRUE(target->edits()->pasteTones(sel, message));
    // The tone came from the second bass voice, which the target does not have: a single copied
    // voice ignores its origin and goes to the anchor voice, here 0. The longer tone it overlaps
    // stays uncut.
    EXPECT_EQ(editstest::tones(*target, 0), "72@0-2 40@1-5/4");
    EXPECT_EQ(editstest::selection(sel), "tones 0:1 @5/4 a0");
    EXPECT_EQ(target->editor()->stepTexts(), QStringList{"Töne einfügen"});
}

TEST_F(RecogEditsClipboardFixture, TonesThatDoNotFitAreRefusedWithAMessage)
{
    const QString notPossible = "Einfügen von Tönen aus der Zwischenablage ist derzeit nicht möglich.";
    struct Case {
        const char* name;
        const char* source;        // nullptr: the clipboard holds harmonies
        QVector<RecogSelTone> copied;
        const char* target;
        int anchor;
        QString message;
    };
    // Content from one staff goes to the staff of the anchor voice: anchor 2 is the single bass
    // voice, too few for the two voices copied. Content from several staves is looked up by staff
    // name. In the third case only one voice of 'Staff 2' is copied, but it is the second one
    // there, so the target staff needs two.
    const Case cases[] = {
        {"too few voices per staff", "staves treble:2\nvoice 0: 60@0-1/4\nvoice 1: 64@0-1/4",
         {RecogSelTone(0, 0), RecogSelTone(1, 0)}, "staves treble:2 bass:1", 2,
         "Fehler beim Einfügen: Der Inhalt der Zwischenablage benötigt 2 Stimmen pro Notenzeile, aber die "
         "Cursor-Notenzeile besitzt nur 1 Stimme(n)."},
        {"missing staff", "staves treble bass\nvoice 0: 60@0-1/4\nvoice 1: 48@0-1/4",
         {RecogSelTone(0, 0), RecogSelTone(1, 0)}, "staves treble:3", 0,
         "Fehler beim Einfügen: Der Inhalt der Zwischenablage benötigt eine Notenzeile 'Staff 2', die im "
         "Zieldokument nicht vorhanden ist."},
        {"staff with too few voices", "staves treble bass:2\nvoice 0: 60@0-1/4\nvoice 2: 48@0-1/4",
         {RecogSelTone(0, 0), RecogSelTone(2, 0)}, "staves treble bass", 0,
         "Fehler beim Einfügen: Der Inhalt der Zwischenablage benötigt eine Notenzeile 'Staff 2' mit 2 Stimmen, "
         "aber das Zieldokument besitzt nur eine solche Zeile mit 1 Stimme(n)."},
        {"harmonies held", nullptr, {}, "voice 0: 60@0-1", 0, notPossible},
        {"anchor outside the voice table", "voice 0: 60@0-1/4", {RecogSelTone(0, 0)}, "voice 0: 60@0-1", 1,
         notPossible},
    };
    for (const Case& c : cases) {
        if (c.source) {
            auto source = editstest::doc(QString::fromUtf8(c.source));
            copy(*source, c.copied);
        } else {
            auto source = editstest::doc("voice 0: 60@0-1\nharm C@0-1");
            RecogSel harmonies;
            harmonies.setHarmonies({0});
            clipboard()->copyHarmonies(*source, harmonies);
        }
        auto target = editstest::doc(QString::fromUtf8(c.target));
        const auto tonesBefore = target->result().tones;
        RecogSel sel;
        sel.anchorVoice = c.anchor;
        // A refused paste must leave no trace: selection, tones and step list stay as they were,
        // and only the message is set.
        const RecogSel before = sel;
        QString message;
        EXPECT_FALSE(target->edits()->pasteTones(sel, message)) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        EXPECT_EQ(sel, before) << c.name;
        EXPECT_EQ(target->result().tones, tonesBefore) << c.name;
        EXPECT_EQ(target->editor()->stepCount(), 0) << c.name;
    }
}

TEST_F(RecogEditsClipboardFixture, PasteAtTheCursorReplacesSelectedTonesAndDropsWhatPassesTheEnd)
{
    auto source = editstest::doc("voice 0: 60@5/4-3/2 64@5/4-3/2 67@3/2-7/4");
    copy(*source, {RecogSelTone(0, 0), RecogSelTone(0, 1), RecogSelTone(0, 2)});
    auto target = editstest::doc("voice 0: 48@0-11/4 50@11/4-3");
    RecogEdits* edits = target->edits();
    RecogSel sel;
    sel.position = CFraction(2, 1);
    QString message;
    ASSERT_TRUE(edits->pasteTones(sel, message));
    // The offsets from the copied base 5/4 are 0, 0 and 1/4, so at cursor 2 the tones begin at 2,
    // 2 and 9/4.
    EXPECT_EQ(editstest::tones(*target, 0), "48@0-11/4 50@11/4-3 60@2-9/4 64@2-9/4 67@9/4-5/2");
    EXPECT_EQ(editstest::selection(sel), "tones 0:2 0:3 0:4 @5/2 a0");

    // A second paste replaces the first: it goes in at the earliest score
    // begin of the selected (pasted) tones. The tones come out as they were,
    // so no second step is filed.
    ASSERT_TRUE(edits->pasteTones(sel, message));
    EXPECT_EQ(editstest::tones(*target, 0), "48@0-11/4 50@11/4-3 60@2-9/4 64@2-9/4 67@9/4-5/2");
    EXPECT_EQ(editstest::selection(sel), "tones 0:2 0:3 0:4 @5/2 a0");
    EXPECT_EQ(target->editor()->stepCount(), 1);
    // Pasted over by a later cursor it is one more step.
    RecogSel later = sel;
    later.position = CFraction(9, 4);
    // With nothing selected the paste adds tones instead of replacing the earlier ones; clear
    // leaves the cursor at 9/4.
    later.clear();
    ASSERT_TRUE(edits->pasteTones(later, message));
    EXPECT_EQ(editstest::tones(*target, 0),
              "48@0-11/4 50@11/4-3 60@2-9/4 64@2-9/4 67@9/4-5/2 60@9/4-5/2 64@9/4-5/2 67@5/2-11/4");
    EXPECT_EQ(target->editor()->stepCount(), 2);
    RecogSel undone;
    target->editor()->setIndex(1, &undone);

    // In place of the tone at 11/4: the tone that would pass the end of the
    // piece (3) is dropped.
    sel = selTones({RecogSelTone(0, 1)}, 0, CFraction(0, 1));
    ASSERT_TRUE(edits->pasteTones(sel, message));
    // The begin of the selected tone, 11/4, wins over the cursor at 0. Pitch 67 would begin at
    // 11/4 + 1/4 = 3, where the piece ends.
    EXPECT_EQ(editstest::tones(*target, 0), "48@0-11/4 60@2-9/4 64@2-9/4 67@9/4-5/2 60@11/4-3 64@11/4-3");
    EXPECT_EQ(editstest::selection(sel), "tones 0:4 0:5 @3 a0");
    // The new step took the place of the undone one, so the count is 2 again and not 3.
    EXPECT_EQ(target->editor()->stepCount(), 2);
}

TEST_F(RecogEditsClipboardFixture, DifferentVoiceTablesMapByStaffNames)
{
    auto source = editstest::doc("staves treble bass:2\nvoice 0: 72@0-1/4\nvoice 2: 40@1/4-1/2");
    copy(*source, {RecogSelTone(0, 0), RecogSelTone(2, 0)});
    // The target names its staves the other way round.
    auto target = editstest::doc("staves bass:2 treble:2\nvoice 0: 48@0-2");
    target->voiceTable().setStaffDescriptions({"Staff 2", "Staff 1"});
    RecogSel sel;
    sel.anchorVoice = 3;
    sel.position = CFraction(1, 1);
    QString message;
    ASSERT_TRUE(target->edits()->pasteTones(sel, message)) << message.toStdString();
    // 'Staff 1' is the target's second staff, so its first voice is number 2. Pitch 40 was second
    // in 'Staff 2', now the upper staff, and goes to voice 1. The anchor voice 3 plays no part.
    EXPECT_EQ(editstest::tones(*target, 2), "72@1-5/4");
    EXPECT_EQ(editstest::tones(*target, 1), "40@5/4-3/2");
    EXPECT_EQ(editstest::selection(sel), "tones 1:0 2:0 @3/2 a3");
}

TEST_F(RecogEditsClipboardFixture, PastedHarmoniesCutOverlappedOnesAndStayWhole)
{
    auto source = editstest::doc("voice 0: 60@0-2\nharm Am@1/2-3/2 E@3/2-2");
    RecogSel copied;
    copied.setHarmonies({0});
    clipboard()->copyHarmonies(*source, copied);
    EXPECT_EQ(clipboard()->contentKind(), 2);
    auto target = editstest::doc("voice 0: 60@0-3\nharm C@0-1 G@1-2 F@2-3");
    RecogEdits* edits = target->edits();
    EXPECT_FALSE(edits->canPasteTones());
    ASSERT_TRUE(edits->canPasteHarmonies());
    RecogSel sel;
    sel.position = CFraction(3, 4);
    edits->pasteHarmonies(sel);
    // The pasted harmony keeps its length of 1 and covers 3/4 to 7/4: the first harmony loses its
    // end, the second its beginning, and the third is untouched.
    EXPECT_EQ(editstest::harmonies(*target), "0/2@0-3/4 9/3@3/4-7/4 7/2@7/4-2 5/2@2-3");
    ASSERT_TRUE(sel.isHarmonies());
    ASSERT_EQ(sel.harmonies.size(), 1);
    const RecogHarmony pasted = target->harmonies().harmonies.value(sel.harmonies[0]);
    EXPECT_EQ(pasted.begin, CFraction(3, 4));
    EXPECT_EQ(pasted.end, CFraction(7, 4));
    EXPECT_EQ(sel.position, CFraction(7, 4));
    EXPECT_EQ(target->editor()->stepTexts(), QStringList{"Harmonien einfügen"});

    // Pasting again replaces the selected harmony; one past the end is left
    // out (the step still runs).
    edits->pasteHarmonies(sel);
    // The begin of the selected harmony, 3/4, counts here and not the cursor at 7/4.
    EXPECT_EQ(editstest::harmonies(*target), "0/2@0-3/4 9/3@3/4-7/4 7/2@7/4-2 5/2@2-3");
    RecogSel late;
    late.position = CFraction(5, 2);
    edits->pasteHarmonies(late);
    // From 5/2 the harmony would reach 7/2, past the end at 3. It is not shortened to fit, and the
    // one it would have overlapped is not cut.
    EXPECT_EQ(editstest::harmonies(*target), "0/2@0-3/4 9/3@3/4-7/4 7/2@7/4-2 5/2@2-3");
    EXPECT_EQ(editstest::selection(late), "none @5/2 a0");
}
