// Lyrics placement: where automatic lyrics start, how they are pushed apart
// and centred, and what manual lyrics report. firstLine is in half stave
// spaces; extents in scene units from the stave's origin.
#include "StavePlacementTestSupport.h"

#include "items/NoteObjItem.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "placement/StavePlacement.h"
#include "view/PageItem.h"
#include "view/StaveItem.h"

#include <gtest/gtest.h>

namespace {

// Gives a voice verses first..last with automatic (or manual) placement on a side.
void lyrics(VozOvudo* voice, int yPlacement, bool automatic = true, int first = 0, int last = 0)
{
    voice->placement = automatic ? 0 : 1;
    voice->yPlacement = yPlacement;
    voice->firstVerse = first;
    voice->lastVerse = last;
    voice->firstLine = 10;
}

int verseTop(const VozOvudo* voice, int firstLine)
{
    VozOvudo copy(voice->stave, *voice);
    copy.firstLine = qint8(firstLine);
    int top = 0;
    int bottom = 0;
    copy.VersesRange(copy.firstVerse, copy.lastVerse, &top, &bottom);
    return top;
}

int verseBottom(const VozOvudo* voice, int firstLine)
{
    VozOvudo copy(voice->stave, *voice);
    copy.firstLine = qint8(firstLine);
    int top = 0;
    int bottom = 0;
    copy.VersesRange(copy.firstVerse, copy.lastVerse, &top, &bottom);
    return bottom;
}

void runBothPasses(PlacementScene& f, int k, const QVector<DrawObj*>& objects = {})
{
    StavePlacement first(f.stave(k), objects, &f.context);
    first.run();
    StavePlacement second(f.stave(k), first.takeDeferred(), &f.context);
    second.run();
}

const QString kTwoVoices = QStringLiteral("r1 | ; r1 | & r1 | ; r1 |");

} // namespace

TEST(StavePlacementLyrics, AutomaticLyricsStartOutsideThePlacedObjects)
{
    // Below an empty stave: the first firstLine whose verse lies below the lowest line.
    {
        PlacementScene f({kTwoVoices}, 3000, true);
        VozOvudo* voice = f.stave(1)->GetVoice(0);
        lyrics(voice, 2);
        runBothPasses(f, 1);
        int linesTop = 0;
        int linesBottom = 0;
        ASSERT_TRUE(f.stave(1)->GetLinesRange(linesTop, linesBottom, true));
        EXPECT_GT(verseTop(voice, voice->firstLine), linesBottom);
        if (voice->firstLine > 0)
            EXPECT_LE(verseTop(voice, voice->firstLine - 1), linesBottom);
        EXPECT_EQ(f.context.voicesToRefresh, QList<VozOvudo*>{voice});
        EXPECT_NE(voice->itemFor(f.key(), 0), nullptr);
    }
    // Above, under an object placed above: up until the verse's bottom is
    // above the object, at most to -50.
    struct Case
    {
        int objectTop;   // scene units from the stave's origin
        int distance;    // between the staves
        bool limited;
    };
    for (const Case& c : {Case{-400, 3000, false}, Case{-1000, 3000, false}, Case{-6000, 12000, true}}) {
        SCOPED_TRACE(c.objectTop);
        PlacementScene f({kTwoVoices}, c.distance, true);
        VozOvudo* voice = f.stave(1)->GetVoice(0);
        lyrics(voice, 1);
        PlacementBox* box = f.box(1, 0, double(c.objectTop) / f.step(1), 2);
        box->anchorMode.yPlacement = AnchorMode::YPlacementAbove;
        runBothPasses(f, 1, QVector<DrawObj*>{box});
        const int objectTop = box->p1.y() - f.stave(1)->Pos().y();
        if (c.limited) {
            EXPECT_EQ(voice->firstLine, -50);
        } else {
            EXPECT_LT(verseBottom(voice, voice->firstLine), objectTop);
            EXPECT_GE(verseBottom(voice, voice->firstLine + 1), objectTop);
        }
    }
}

TEST(StavePlacementLyrics, VersesArePushedApartAndCentred)
{
    // Two voices below: both start from the inner extent, the second is
    // pushed down by the first one's verse.
    {
        PlacementScene f({kTwoVoices}, 3000, true);
        VozOvudo* upper = f.stave(1)->GetVoice(0);
        VozOvudo* lower = f.stave(1)->GetVoice(1);
        lyrics(upper, 2);
        lyrics(lower, 2);
        runBothPasses(f, 1);
        EXPECT_GT(lower->firstLine, upper->firstLine);
        EXPECT_GT(verseTop(lower, lower->firstLine), verseBottom(upper, upper->firstLine) - 1);
        EXPECT_LE(verseTop(lower, lower->firstLine - 1), verseBottom(upper, upper->firstLine));
    }
    // A voice whose verses overlap each other (no line distance) is free.
    {
        PlacementScene f({kTwoVoices}, 3000, true);
        VozOvudo* voice = f.stave(1)->GetVoice(0);
        lyrics(voice, 2, true, 0, 2);
        voice->lineDist = 0;
        PlacementScene reference({kTwoVoices}, 3000, true);
        VozOvudo* single = reference.stave(1)->GetVoice(0);
        lyrics(single, 2, true, 0, 0);
        runBothPasses(f, 1);
        runBothPasses(reference, 1);
        EXPECT_EQ(voice->firstLine, single->firstLine);
        for (int v = 0; v <= 2; ++v)
            EXPECT_EQ(f.marks(voice->itemFor(f.key(), v)), 0);
    }
    // Centred between stave 1 and stave 2 of one system, in the second pass;
    // with the neighbour in the next system, placed as if not centred.
    struct Case
    {
        const char* name;
        QStringList systems;
        bool centred;
    };
    const Case cases[] = {
        {"neighbour in the same system", {kTwoVoices}, true},
        {"neighbour in the next system", {QStringLiteral("r1 | ; r1 |"), QStringLiteral("r1 | ; r1 |")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlacementScene f(c.systems, 3000, true);
        VozOvudo* voice = f.stave(1)->GetVoice(0);
        lyrics(voice, 2);
        voice->centerY = true;
        Stave* neighbour = c.centred ? f.stave(2) : f.stave(0, 1);
        ASSERT_EQ(neighbour->Pos().y() - f.stave(1)->Pos().y(), 3000);
        StavePlacement first(f.stave(1), QVector<DrawObj*>{}, &f.context);
        first.run();
        const int afterFirst = voice->firstLine;
        EXPECT_EQ(afterFirst == 10, c.centred) << "the first pass leaves centred lyrics alone";
        StavePlacement second(f.stave(1), first.takeDeferred(), &f.context);
        second.run();
        const int middle = (verseTop(voice, voice->firstLine) + verseBottom(voice, voice->firstLine)) / 2;
        if (c.centred) {
            const int d = (f.stave(1)->LineDist() + 1) / 2;
            EXPECT_LE(qAbs(middle - 1500), d / 2 + 1);
        } else {
            EXPECT_EQ(voice->firstLine, afterFirst);
            EXPECT_LT(voice->firstLine, 10);
        }
    }
}

TEST(StavePlacementLyrics, ManualLyricsAreExaminedAndReported)
{
    PlacementScene f({kTwoVoices}, 3000, true);
    VozOvudo* voice = f.stave(1)->GetVoice(0);
    lyrics(voice, 2, false);
    // The verse line reaches into a note of the stave below.
    NoteObjItem* note = f.obstacle(2, 0, -40, 0);
    voice->firstLine = 20;
    ASSERT_GT(verseBottom(voice, 20), 3000 - 40 * f.step(1));
    runBothPasses(f, 1);
    EXPECT_EQ(voice->firstLine, 20);
    LyricsVerseItem* verse = voice->itemFor(f.key(), 0);
    ASSERT_NE(verse, nullptr);
    EXPECT_EQ(f.marks(verse), 2);
    EXPECT_EQ(f.marks(note), 4);
    EXPECT_EQ(f.staveCollisions(), 1);
    EXPECT_TRUE(f.page->staveCollisions().contains(f.stave(1)));
    EXPECT_TRUE(f.context.voicesToRefresh.isEmpty());
}

// What a verse row counts as an obstacle: everything of the scene except
// barlines, the clef, key and meter that open a voice, and the verses of its
// own voice. Slurs, beams and ties count for lyrics (a slur placed by the
// placement leaves its own notes, beams and ties aside; lyrics never do).
TEST(StavePlacementLyrics, VerseRowsCountEverythingButBarlinesLeadingSignsAndOwnVerses)
{
    PlacementScene f({QStringLiteral("treble 4/4 c4 d4 e4 f4 || bass g,4 a,4 b,4 c4 | & r1 | r1 |")}, 3000, true);
    Stave* stave = f.stave(0);
    VozOvudo* voice = stave->GetVoice(0);
    VozOvudo* other = stave->GetVoice(1);
    NoteObj* leadingClef = nullptr;
    NoteObj* leadingMeter = nullptr;
    NoteObj* laterClef = nullptr;
    NoteObj* barline = nullptr;
    NoteObj* chord = nullptr;
    for (NoteObj* obj : voice->objects) {
        const int t = obj->Type();
        if (t == NoteObj::TypeClef)
            (chord ? laterClef : leadingClef) = obj;
        else if (t == NoteObj::TypeMeter && !chord)
            leadingMeter = obj;
        else if (t == NoteObj::TypeExplicitBarline)
            barline = obj;
        else if (t == NoteObj::TypeChord && !chord)
            chord = obj;
    }
    ASSERT_TRUE(leadingClef && leadingMeter && laterClef && barline && chord);
    ASSERT_EQ(voice->skipSigns(0), voice->INoteObj(chord));
    PlacementBox* slur = f.box(0, voice->INoteObj(chord), -6, 2, DrawObj::TypeSlur);

    auto record = [&](int kind, NoteObj* note, VozOvudo* owner) {
        CollisionRecord r;
        r.kind = kind;
        r.noteObj = note;
        r.voice = owner;
        r.stave = owner ? owner->stave : nullptr;
        return r;
    };
    struct Case
    {
        const char* name;
        CollisionRecord record;
        bool counts;
    };
    CollisionRecord slurRecord = record(4, chord, voice);
    slurRecord.drawObj = slur;
    CollisionRecord ownVerse = record(5, nullptr, voice);
    ownVerse.verse = 0;
    CollisionRecord otherVerse = record(5, nullptr, other);
    otherVerse.verse = 0;
    CollisionRecord row = record(3, nullptr, nullptr);
    row.stave = stave;
    const Case cases[] = {
        {"a note of the voice", record(0, chord, voice), true},
        {"a barline", record(0, barline, voice), false},
        {"the clef opening the voice", record(0, leadingClef, voice), false},
        {"the meter opening the voice", record(0, leadingMeter, voice), false},
        {"a clef after the first note", record(0, laterClef, voice), true},
        {"a beam of the voice", record(1, chord, voice), true},
        {"a tie of the voice", record(2, chord, voice), true},
        {"a slur of the voice", slurRecord, true},
        {"the stave row", row, true},
        {"a verse of the same voice", ownVerse, false},
        {"a verse of the stave's other voice", otherVerse, true},
        {"a bar number", record(6, nullptr, voice), true},
    };
    StavePlacement placement(stave, QVector<DrawObj*>{}, &f.context);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<CollisionRecord> records{c.record};
        placement.filterLyricsCollisions(voice, records);
        EXPECT_EQ(records.size(), c.counts ? 1 : 0);
    }
    // All at once: the filter keeps the counting ones in their order.
    QList<CollisionRecord> all;
    QVector<int> kept;
    for (const Case& c : cases) {
        all.append(c.record);
        if (c.counts)
            kept.append(c.record.kind);
    }
    placement.filterLyricsCollisions(voice, all);
    QVector<int> kinds;
    for (const CollisionRecord& r : qAsConst(all))
        kinds.append(r.kind);
    EXPECT_EQ(kinds, kept);
}
