// What chord and rest items carry besides their symbol: the tempo display of
// a note or rest with tempo marks, and the lyric syllables under a chord; both
// follow the colour mode and the highlight of their note item, and a voice
// rebuilds its syllables without touching the notes.
#include "ItemTestSupport.h"

#include "base/ScoreCollisionOptions.h"
#include "items/ChordItem.h"
#include "items/LyricSyllableItem.h"
#include "items/MusicGlyphs.h"
#include "items/RestItem.h"
#include "items/TempoItem.h"
#include "model/DurationalObj.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "view/GraphicsCharsItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsRectItem>

#include <gtest/gtest.h>

namespace noteitemchildrentest {

QList<TempoItem*> tempoChildren(const QGraphicsItem* item)
{
    QList<TempoItem*> result;
    for (QGraphicsItem* child : item->childItems()) {
        if (auto* tempo = dynamic_cast<TempoItem*>(child))
            result.append(tempo);
    }
    return result;
}

QList<LyricSyllableItem*> syllableChildren(const QGraphicsItem* item)
{
    QList<LyricSyllableItem*> result;
    for (QGraphicsItem* child : item->childItems()) {
        if (auto* syllable = dynamic_cast<LyricSyllableItem*>(child))
            result.append(syllable);
    }
    return result;
}

// The top of the tallest bar of a tempo display, in its owner's coordinates.
double highestBarTop(const TempoItem* tempo)
{
    double top = 0.0;
    for (QGraphicsItem* child : tempo->childItems()) {
        auto* bar = dynamic_cast<QGraphicsRectItem*>(child);
        if (bar && bar->brush().gradient())
            top = qMin(top, tempo->mapToParent(bar->rect().topLeft()).y());
    }
    return top;
}

// The colour of a syllable's text.
QColor textColor(const LyricSyllableItem* syllable)
{
    const QList<GraphicsCharsItem*> texts = glyphChildren(syllable);
    return texts.isEmpty() ? QColor() : texts.first()->color();
}

void setSyllable(NChord* chord, int verse, const QString& editText)
{
    LyricSyllable rec;
    rec.FromEditText(editText);
    chord->SetVerse(verse, rec);
}

} // namespace noteitemchildrentest

TEST(NoteItemChildrenTest, ChordsAndRestsWithTempoMarksCarryATempoDisplayInColourMode)
{
    // objects: clef, meter, c (120), rest (60, then no change), d, rest.
    for (const bool colorMode : {false, true}) {
        ItemFixture f({QStringLiteral("treble 4/4 c4 r4 d4 r4 ||")});
        ASSERT_EQ(f.lineDist(), 180);
        static_cast<DurationalObj*>(f.object(2))->tempo = {120.0f};
        static_cast<DurationalObj*>(f.object(3))->tempo = {60.0f, 0.0f};
        f.build(colorMode);
        struct Expect
        {
            int index;
            const char* status;   // null: no tempo display
            double barTop;
        };
        const Expect expected[] = {
            {2, "Tempoanweisung für Note: 120", -593.0},
            {3, "Tempoanweisung für Pause, 1. Mal: 60, 2. Mal: keine Änderung", -219.0},
            {4, nullptr, 0.0},
            {5, nullptr, 0.0},
        };
        for (const Expect& e : expected) {
            NoteObjItem* item = f.item(e.index);
            ASSERT_NE(item, nullptr) << e.index;
            const QList<TempoItem*> tempos = noteitemchildrentest::tempoChildren(item);
            ASSERT_EQ(tempos.size(), e.status ? 1 : 0) << e.index << " colour mode " << colorMode;
            if (!e.status)
                continue;
            TempoItem* tempo = tempos.first();
            EXPECT_EQ(tempo->owner(), item);
            EXPECT_EQ(tempo->statusInfo(), QString::fromUtf8(e.status));
            // The bars stand on the item's origin, one unit of the stave's line distance per e-fold tempo.
            EXPECT_DOUBLE_EQ(noteitemchildrentest::highestBarTop(tempo), e.barTop) << e.index;
            EXPECT_EQ(tempo->isVisible(), colorMode) << e.index;
        }
        // Switching the colour mode shows or hides them with the notes' colours.
        f.view.view->setColorMode(!colorMode);
        EXPECT_EQ(noteitemchildrentest::tempoChildren(f.item(2)).first()->isVisible(), !colorMode);
        EXPECT_EQ(noteitemchildrentest::tempoChildren(f.item(3)).first()->isVisible(), !colorMode);
    }
}

TEST(NoteItemChildrenTest, SyllablesFollowTheirChordsHighlightAndColourMode)
{
    ItemFixture f({QStringLiteral("treble 4/4 c4 d e f ||")});
    auto* chord = static_cast<NChord*>(f.object(2));
    noteitemchildrentest::setSyllable(chord, 0, QStringLiteral("la"));
    noteitemchildrentest::setSyllable(chord, 1, QStringLiteral("lu"));
    f.build(true);
    f.voice()->LayoutLyrics(f.impl());
    NoteObjItem* item = f.item(2);
    ASSERT_NE(item, nullptr);
    const QList<LyricSyllableItem*> syllables = noteitemchildrentest::syllableChildren(item);
    ASSERT_EQ(syllables.size(), 2);
    const QColor own(0, 0, 0);
    const QColor dimmed = libraryColor(3);
    ASSERT_NE(own, dimmed);
    // The current voice in colour mode: the lyric font's own colour.
    for (LyricSyllableItem* s : syllables)
        EXPECT_EQ(noteitemchildrentest::textColor(s), own);

    // Another voice becomes current: the chord and its syllables are dimmed, and back.
    item->setHighlight(false);
    for (LyricSyllableItem* s : syllables) {
        EXPECT_FALSE(s->isHighlighted());
        EXPECT_EQ(noteitemchildrentest::textColor(s), dimmed);
    }
    item->setHighlight(true);
    for (LyricSyllableItem* s : syllables)
        EXPECT_EQ(noteitemchildrentest::textColor(s), own);

    // Lyrics coloured by their placement: the voice's placement kind gives the colour.
    ScoreCollisionOptions options = f.view.view->collisionOptions();
    options.colorLyricsPlacement = true;
    options.lyricsPlacementColors[1] = QColor(10, 200, 30);
    f.view.view->setCollisionOptions(options);
    ASSERT_EQ(f.voice()->placement, 1);
    for (LyricSyllableItem* s : syllables)
        EXPECT_EQ(noteitemchildrentest::textColor(s), QColor(10, 200, 30));

    // Without colour mode every syllable shows its own colour, highlighted or not.
    f.view.view->setColorMode(false);
    item->setHighlight(false);
    for (LyricSyllableItem* s : syllables)
        EXPECT_EQ(noteitemchildrentest::textColor(s), own);
}

TEST(NoteItemChildrenTest, AVoiceRebuildsItsSyllablesAloneInItsColours)
{
    // Two voices; the second is the stave's current one.
    ItemFixture f({QStringLiteral("treble 4/4 c4 d e f | & e4 f g a |")});
    Stave* stave = f.score->System(0)->GetStave(0);
    stave->activeVoice = 1;
    VozOvudo* voice = f.voice(0, 0);
    QList<NChord*> chords;
    for (NoteObj* obj : voice->objects) {
        if (auto* chord = dynamic_cast<NChord*>(obj))
            chords.append(chord);
    }
    ASSERT_EQ(chords.size(), 4);
    noteitemchildrentest::setSyllable(chords[0], 0, QStringLiteral("Hal-"));
    noteitemchildrentest::setSyllable(chords[0], 1, QStringLiteral("zwei"));
    noteitemchildrentest::setSyllable(chords[1], 0, QStringLiteral("lo"));
    f.build(true, 1);
    voice->LayoutLyrics(f.impl());
    QList<QGraphicsItem*> noteItems;
    for (NChord* chord : chords)
        noteItems.append(chord->items.value(f.impl()));
    ASSERT_EQ(noteitemchildrentest::syllableChildren(noteItems[0]).size(), 2);

    // The text changes: the second verse of the first chord goes, the second syllable changes.
    chords[0]->SetVerse(1, LyricSyllable());
    noteitemchildrentest::setSyllable(chords[1], 0, QStringLiteral("la"));
    voice->LayoutLyrics(f.impl());
    for (int i = 0; i < chords.size(); ++i)
        EXPECT_EQ(chords[i]->items.value(f.impl()), noteItems[i]) << "the note items stay: " << i;
    const QList<LyricSyllableItem*> first = noteitemchildrentest::syllableChildren(noteItems[0]);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.first()->shownText(), QStringLiteral("Hal"));
    EXPECT_EQ(chords[0]->itemFor(f.impl(), 1), nullptr);
    const QList<LyricSyllableItem*> second = noteitemchildrentest::syllableChildren(noteItems[1]);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second.first()->shownText(), QStringLiteral("la"));
    EXPECT_TRUE(noteitemchildrentest::syllableChildren(noteItems[2]).isEmpty());
    // The hyphen after "Hal" is laid out again towards the new syllable.
    int hyphens = 0;
    for (GraphicsCharsItem* chars : glyphChildren(first.first()))
        hyphens += chars->text() == QStringLiteral("-") ? 1 : 0;
    EXPECT_EQ(hyphens, 1);
    // The voice is not the stave's current one: in colour mode its syllables are dimmed.
    EXPECT_FALSE(first.first()->isHighlighted());
    EXPECT_EQ(noteitemchildrentest::textColor(first.first()), libraryColor(3));

    // Made current, the voice's syllables show their own colour when rebuilt.
    stave->activeVoice = 0;
    voice->LayoutLyrics(f.impl());
    const QList<LyricSyllableItem*> current = noteitemchildrentest::syllableChildren(noteItems[0]);
    ASSERT_EQ(current.size(), 1);
    EXPECT_TRUE(current.first()->isHighlighted());
    EXPECT_EQ(noteitemchildrentest::textColor(current.first()), QColor(0, 0, 0));
}
