// Mouse note input: the chord previewed under the pointer, the pitch and
// position it stands for, the cursor, and what the preview leaves of the
// pointed chord's own items. Nothing of this changes the score.
#include "MouseInputFixture.h"

#include "../model/ScoreText.h"

#include "interact/MouseInputManager.h"
#include "items/LyricSyllableItem.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/PageItem.h"
#include "view/StaveItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>
#include <QGraphicsItem>

#include <gtest/gtest.h>

namespace mouseinputpreviewtest {

// Objects: 0 clef, 1 meter, 2 c, 3 <c e>, 4 g, 5 a.
const QString kChords = QStringLiteral("treble 4/4 c4 <c e>4 g4 a4 |");

quint32 packed(const QColor& c)
{
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

int visibleChildren(const QGraphicsItem* item)
{
    int n = 0;
    for (const QGraphicsItem* child : item->childItems())
        n += child->isVisible() ? 1 : 0;
    return n;
}

} // namespace mouseinputpreviewtest

// Pointer scripts over one bar of chords, each from a fresh view: where the
// pointer stands, what the preview shows, which cursor the viewport gets. The
// score stays as it was and no undo step appears.
TEST(MouseInputPreviewTest, PointerScriptsShowTheChordAClickWouldMake)
{
    using namespace mouseinputpreviewtest;
    enum Where { Between, On };
    const struct {
        const char* name;
        Where where;
        int object;
        int pitch;
        bool insert;
        bool headExists;
        const char* cursor;
        QVector<int> heads;      // the preview chord's pitches
        int colouredGlyphs;      // glyphs in the input colour; -1: all of them
        bool ownItemsHidden;
    } cases[] = {
        {"between two chords", Between, 2, 1, true, false, "Add", {1}, -1, false},
        {"free pitch of a chord of two heads", On, 3, 4, false, false, "Add", {0, 2, 4}, 1, true},
        {"existing head of a chord of two heads", On, 3, 2, false, true, "DelMove", {0, 2}, 1, true},
        {"the head of a one-head chord", On, 2, 0, false, true, "Move", {0}, -1, true},
        {"free pitch of a one-head chord", On, 4, 6, false, false, "Add", {4, 6}, 1, true},
    };
    for (const auto& c : cases) {
        MouseInputFixture f({kChords});
        const QString before = f.music();
        const int undo = f.undoIndex();
        MouseInputManager* input = f.input();
        if (c.where == Between)
            f.pointBetween(c.object, c.pitch);
        else
            f.pointAtObject(c.object, c.pitch);
        ASSERT_TRUE(input->hasInputItem()) << c.name;
        EXPECT_EQ(input->isInsert(), c.insert) << c.name;
        EXPECT_EQ(input->objectIndex(), c.where == Between ? c.object + 1 : c.object) << c.name;
        EXPECT_EQ(input->headExists(), c.headExists) << c.name;
        EXPECT_EQ(input->pitch(), c.pitch) << c.name;
        EXPECT_EQ(input->cursorSuffix(), QString::fromLatin1(c.cursor)) << c.name;
        EXPECT_TRUE(f.showsInputCursor(QString::fromLatin1(c.cursor))) << c.name;
        NChord* preview = input->previewChord();
        ASSERT_NE(preview, nullptr) << c.name;
        EXPECT_EQ(scoretext::pitchesOf(*preview), c.heads) << c.name;
        if (c.colouredGlyphs < 0) {
            EXPECT_EQ(preview->color, packed(f.impl()->inputColor())) << c.name;
            EXPECT_EQ(f.previewGlyphs(false), 0) << c.name;
            EXPECT_GT(f.previewGlyphs(true), 0) << c.name;
        } else {
            EXPECT_EQ(preview->color, 0u) << c.name;
            EXPECT_EQ(f.previewGlyphs(true), c.colouredGlyphs) << c.name;
            EXPECT_GT(f.previewGlyphs(false), 0) << c.name;
        }
        // The pointed chord's own glyphs vanish under the preview.
        QGraphicsItem* own = f.voice()->GetNoteObj(c.object)->findItem(f.impl());
        ASSERT_NE(own, nullptr) << c.name;
        EXPECT_EQ(!input->hiddenItems().isEmpty(), c.ownItemsHidden) << c.name;
        if (c.ownItemsHidden)
            EXPECT_EQ(visibleChildren(own), 0) << c.name;
        EXPECT_EQ(f.music(), before) << c.name;
        EXPECT_EQ(f.undoIndex(), undo) << c.name;

        // Leaving the view removes the preview and gives the chord its items back.
        f.leave();
        EXPECT_FALSE(input->hasInputItem()) << c.name;
        EXPECT_TRUE(input->hiddenItems().isEmpty()) << c.name;
        EXPECT_GT(visibleChildren(own), 0) << c.name;
        EXPECT_TRUE(f.showsDefaultCursor()) << c.name;
        EXPECT_EQ(f.music(), before) << c.name;
    }
}

// A new chord takes the input's duration and dots and carries its alteration.
TEST(MouseInputPreviewTest, ANewChordTakesTheInputValues)
{
    using namespace mouseinputpreviewtest;
    MouseInputFixture f({kChords});
    f.view.library.setCurDuration(Zoreduv::STEP_HALF);
    f.view.library.setDotState(3);
    f.view.library.setCurAlteration(1);
    QCoreApplication::processEvents();
    f.pointBetween(2, 1);
    NChord* preview = f.input()->previewChord();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->step, f.view.library.curDuration(1));
    EXPECT_EQ(preview->NDots(), 1);
    EXPECT_EQ(preview->heads[0].Alter(), 1);
    EXPECT_EQ(f.input()->alteration(), 1);
    f.view.library.setCurAlteration(0);
    f.view.library.setDotState(0);
    f.view.library.setCurDuration(Zoreduv::STEP_QUARTER);
    QCoreApplication::processEvents();
}

// The pitch changes every half line distance; exactly half-way between two
// steps the one farther from the stave's reference line wins, above it and below it.
TEST(MouseInputPreviewTest, ThePitchFollowsHalfLinesWithTheFartherStepHalfWay)
{
    using namespace mouseinputpreviewtest;
    MouseInputFixture f({kChords});
    const int ld = f.lineDist();
    ASSERT_EQ(ld % 4, 0);
    const int ref = f.referencePitch(3);
    const int x = f.betweenX(3);
    const struct {
        int y;       // below the reference line
        int pitch;
    } cases[] = {
        {0, ref},
        {-ld / 4 + 1, ref},
        {-ld / 4, ref + 1},
        {-ld / 2, ref + 1},
        {-3 * ld / 4 + 1, ref + 1},
        {-3 * ld / 4, ref + 2},
        {ld / 4 - 1, ref},
        {ld / 4, ref - 1},
        {ld / 2, ref - 1},
        {3 * ld / 4 - 1, ref - 1},
        {3 * ld / 4, ref - 2},
        {2 * ld, ref - 4},
    };
    for (const auto& c : cases) {
        f.pointTo(f.scenePoint(x, c.y));
        ASSERT_TRUE(f.input()->hasInputItem()) << c.y;
        EXPECT_TRUE(f.input()->isInsert()) << c.y;
        EXPECT_EQ(f.input()->pitch(), c.pitch) << c.y;
        ASSERT_NE(f.input()->previewChord(), nullptr);
        EXPECT_EQ(scoretext::pitchesOf(*f.input()->previewChord()), QVector<int>{c.pitch}) << c.y;
    }
}

// Ten steps around the reference line's pitch are reachable, twenty-five with Ctrl;
// a chord's own heads always are.
TEST(MouseInputPreviewTest, TheReachableRangeGrowsWithCtrlAndCoversTheChordsHeads)
{
    using namespace mouseinputpreviewtest;
    // Objects: 0 clef, 1 meter, 2 a, 3 c,,, (far below the range), 4 e, 5 f.
    MouseInputFixture f({QStringLiteral("treble 4/4 a4 c,,,4 e4 f4 |")});
    const int ref = f.referencePitch(2);
    const int low = f.voice()->GetNoteObj(3) ? static_cast<NChord*>(f.voice()->GetNoteObj(3))->heads[0].Pitch() : 0;
    ASSERT_LT(low, ref - 11);
    const struct {
        const char* name;
        bool onChord;     // at the low chord, else between the last two chords
        int pitch;
        Qt::KeyboardModifiers mods;
        bool shown;
    } cases[] = {
        {"ten above", false, ref + 10, Qt::NoModifier, true},
        {"eleven above", false, ref + 11, Qt::NoModifier, false},
        {"ten below", false, ref - 10, Qt::NoModifier, true},
        {"eleven below", false, ref - 11, Qt::NoModifier, false},
        {"eleven above with Ctrl", false, ref + 11, Qt::ControlModifier, true},
        {"25 above with Ctrl", false, ref + 25, Qt::ControlModifier, true},
        {"26 above with Ctrl", false, ref + 26, Qt::ControlModifier, false},
        {"25 below with Ctrl", false, ref - 25, Qt::ControlModifier, true},
        {"26 below with Ctrl", false, ref - 26, Qt::ControlModifier, false},
        {"the chord's own low head", true, low, Qt::NoModifier, true},
        {"between the low head and the range", true, low + 1, Qt::NoModifier, true},
        {"below the chord's low head", true, low - 1, Qt::NoModifier, false},
    };
    for (const auto& c : cases) {
        MouseInputFixture::holdModifiers(c.mods);
        f.leave();
        if (c.onChord)
            f.pointAtObject(3, c.pitch);
        else
            f.pointBetween(4, c.pitch);
        EXPECT_EQ(f.input()->hasInputItem(), c.shown) << c.name;
        if (c.shown) {
            EXPECT_EQ(f.input()->pitch(), c.pitch) << c.name;
            EXPECT_EQ(f.input()->isInsert(), !c.onChord) << c.name;
        } else {
            EXPECT_TRUE(f.showsDefaultCursor()) << c.name;
        }
    }
    MouseInputFixture::holdModifiers(Qt::NoModifier);
}

// Under the edit constraint of value 1 heads may be moved or deleted but not
// added: a free pitch of a chord shows nothing, its heads and a new chord do.
TEST(MouseInputPreviewTest, TheAddingConstraintShowsOnlyExistingHeads)
{
    using namespace mouseinputpreviewtest;
    MouseInputFixture f({kChords});
    f.score->zoreduvDoc->setEditConstraints(ZoreduvDoc::EditConstraints(1));
    const struct {
        const char* name;
        bool between;
        int object;
        int pitch;
        bool shown;
    } cases[] = {
        {"free pitch", false, 3, 4, false},
        {"existing head", false, 3, 2, true},
        {"new chord", true, 2, 1, true},
    };
    for (const auto& c : cases) {
        f.leave();
        if (c.between)
            f.pointBetween(c.object, c.pitch);
        else
            f.pointAtObject(c.object, c.pitch);
        EXPECT_EQ(f.input()->hasInputItem(), c.shown) << c.name;
    }
    f.score->zoreduvDoc->setEditConstraints(ZoreduvDoc::EditConstraints());
    f.leave();
    f.pointAtObject(3, 4);
    EXPECT_TRUE(f.input()->hasInputItem());
}

// A change of the input duration or dots while the pointer rests rebuilds the
// preview at once; a move within the same step and position rebuilds nothing.
TEST(MouseInputPreviewTest, InputChangesRebuildAtOnceSmallMovesDoNot)
{
    using namespace mouseinputpreviewtest;
    MouseInputFixture f({kChords});
    MouseInputManager* input = f.input();
    const QPoint at = f.pointBetween(2, 1);
    ASSERT_TRUE(input->hasInputItem());
    const int built = input->buildCount();
    MouseInputItem* item = input->inputItem();

    f.moveTo(at + QPoint(1, 1));
    f.moveTo(at + QPoint(-1, 0));
    EXPECT_EQ(input->buildCount(), built);
    EXPECT_EQ(input->inputItem(), item);

    f.view.library.setCurDuration(Zoreduv::STEP_EIGHTH);
    QCoreApplication::processEvents();
    EXPECT_EQ(input->buildCount(), built + 1);
    ASSERT_NE(input->previewChord(), nullptr);
    EXPECT_EQ(input->previewChord()->step, f.view.library.curDuration(1));

    f.view.library.setDotState(5);
    QCoreApplication::processEvents();
    EXPECT_EQ(input->buildCount(), built + 2);
    EXPECT_EQ(input->previewChord()->NDots(), 2);

    // The next step up is a new preview.
    f.pointBetween(2, 2);
    EXPECT_EQ(input->buildCount(), built + 3);
    f.view.library.setDotState(0);
    f.view.library.setCurDuration(Zoreduv::STEP_QUARTER);
    QCoreApplication::processEvents();
}

// The chord's syllables stay visible under the preview; everything else of its
// item hides and comes back with the preview's end.
TEST(MouseInputPreviewTest, LyricsStayVisibleUnderThePreview)
{
    using namespace mouseinputpreviewtest;
    MouseInputFixture f({kChords});
    auto* chord = static_cast<NChord*>(f.voice()->GetNoteObj(3));
    LyricSyllable syllable;
    syllable.FromEditText(QStringLiteral("la"));
    chord->SetVerse(0, syllable);
    f.score->MarkSystemChanged(0, 0);
    f.score->UpdateSystemsFrom(0, true);
    f.widget()->invalidatePages();
    f.settle();
    QGraphicsItem* own = chord->findItem(f.impl());
    ASSERT_NE(own, nullptr);
    QList<QGraphicsItem*> syllables;
    QList<QGraphicsItem*> others;
    for (QGraphicsItem* child : own->childItems()) {
        if (dynamic_cast<LyricSyllableItem*>(child))
            syllables.append(child);
        else if (child->isVisible())
            others.append(child);
    }
    ASSERT_EQ(syllables.size(), 1);
    ASSERT_FALSE(others.isEmpty());

    f.pointAtObject(3, 4);
    ASSERT_TRUE(f.input()->hasInputItem());
    EXPECT_TRUE(syllables.first()->isVisible());
    for (QGraphicsItem* other : others)
        EXPECT_FALSE(other->isVisible());

    f.view.library.setMouseMode(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.input()->hasInputItem());
    EXPECT_TRUE(syllables.first()->isVisible());
    for (QGraphicsItem* other : others)
        EXPECT_TRUE(other->isVisible());
}

// Moving onto the voice of another stave ends the page's hover highlight and
// highlights the new voice and its stave.
TEST(MouseInputPreviewTest, ANewVoiceIsHighlighted)
{
    using namespace mouseinputpreviewtest;
    MouseInputFixture f({QStringLiteral("treble 4/4 c'4 d' e' f' | & c4 d e f | ; "
                                        "bass 4/4 c,4 d, e, f, | & c,,4 d,, e,, f,, |")});
    ASSERT_TRUE(f.impl()->isHoverFeedbackOn());
    auto itemsOf = [&f](int stave) {
        Stave* s = f.score->System(0)->GetStave(stave);
        return std::make_pair(dynamic_cast<StaveItem*>(s->GetVoice(0)->findItem(f.impl())),
                              s->staveItems.value(f.impl(), nullptr));
    };
    const auto upper = itemsOf(0);
    const auto lower = itemsOf(1);
    ASSERT_NE(upper.first, nullptr);
    ASSERT_NE(upper.second, nullptr);
    ASSERT_NE(lower.first, nullptr);
    ASSERT_NE(lower.second, nullptr);

    f.pointBetween(3, f.referencePitch(3) - 4, 0, 0);
    ASSERT_TRUE(f.input()->hasInputItem());
    EXPECT_EQ(f.input()->voice(), f.voice(0, 0, 0));
    EXPECT_TRUE(upper.first->isHover());
    EXPECT_TRUE(upper.second->isHover());
    EXPECT_FALSE(lower.first->isHover());

    f.pointBetween(3, f.referencePitch(3, 0, 1) - 4, 0, 1);
    ASSERT_TRUE(f.input()->hasInputItem());
    EXPECT_EQ(f.input()->voice(), f.voice(0, 1, 0));
    EXPECT_FALSE(upper.first->isHover());
    EXPECT_FALSE(upper.second->isHover());
    EXPECT_TRUE(lower.first->isHover());
    EXPECT_TRUE(lower.second->isHover());
}

// Where the voice has only filler rests, the new chord's time column of the
// system is shaded from above the top stave to below the bottom one.
TEST(MouseInputPreviewTest, AnInsertionOnAFillerColumnShadesIt)
{
    using namespace mouseinputpreviewtest;
    // Upper stave objects: 0 clef, 1 meter, 2 c, 3 d, 4 e, 5 f, 6 filler.
    MouseInputFixture f({QStringLiteral("treble 4/4 c'4 d' e' f' | s1 | ; treble 4/4 c4 d e f | g a b c' |")});
    System* system = f.score->System(0);
    VozOvudo* upper = f.voice(0, 0, 0);
    ASSERT_EQ(upper->NNoteObjs(), 7);
    const int fillerX = upper->GetNoteObj(6)->XPos();
    const int thirdBeatX = f.voice(0, 1, 0)->GetNoteObj(8)->XPos();
    ASSERT_GT(thirdBeatX, fillerX);
    f.pointTo(f.scenePoint(thirdBeatX + f.lineDist() / 2, f.pitchOffset(f.referencePitch(6) - 4, 6)));
    ASSERT_TRUE(f.input()->hasInputItem());
    EXPECT_TRUE(f.input()->isInsert());
    ASSERT_GE(f.input()->column(), 0);
    QGraphicsItem* column = f.input()->inputItem()->columnItem();
    ASSERT_NE(column, nullptr);
    const QRectF shade = column->sceneBoundingRect();
    const QPointF origin = f.scenePoint(0, 0);
    EXPECT_LE(shade.left(), origin.x() + f.input()->inputX());
    EXPECT_GE(shade.right(), origin.x() + f.input()->inputX());
    // From above the upper stave's top line to below the lower stave's bottom line.
    EXPECT_LT(shade.top(), f.scenePoint(0, -2 * f.lineDist()).y());
    EXPECT_GT(shade.bottom(), f.scenePoint(0, 2 * f.lineDist(0, 1), 0, 1).y());

    // Between two chords there is no column to shade.
    f.pointBetween(3, 8);
    ASSERT_TRUE(f.input()->hasInputItem());
    EXPECT_EQ(f.input()->column(), -1);
    EXPECT_EQ(f.input()->inputItem()->columnItem(), nullptr);
    (void)system;
}

// No preview without mouse mode, with Shift or Meta held, with a range
// selected, without the editing flag; in tinkle mode the cursor has no suffix.
TEST(MouseInputPreviewTest, PreviewsNeedMouseModeEditingAndACursor)
{
    using namespace mouseinputpreviewtest;
    const struct {
        const char* name;
        bool mouseMode;
        Qt::KeyboardModifiers mods;
        bool range;
        int flags;
        bool tinkle;
        bool shown;
        const char* cursor;
    } cases[] = {
        {"mouse mode", true, Qt::NoModifier, false, 0xFF | 0x200, false, true, "DelMove"},
        {"without mouse mode", false, Qt::NoModifier, false, 0xFF | 0x200, false, false, ""},
        {"Shift held", true, Qt::ShiftModifier, false, 0xFF | 0x200, false, false, ""},
        {"Meta held", true, Qt::MetaModifier, false, 0xFF | 0x200, false, false, ""},
        {"a range selected", true, Qt::NoModifier, true, 0xFF | 0x200, false, false, ""},
        {"without the editing flag", true, Qt::NoModifier, false, 0xFF, false, false, ""},
        {"tinkle mode", true, Qt::NoModifier, false, 0xFF | 0x200, true, true, ""},
    };
    for (const auto& c : cases) {
        MouseInputFixture f({kChords}, c.mouseMode);
        f.widget()->setInteractionFlags(c.flags);
        f.view.library.setTinkleMode(c.tinkle);
        QCoreApplication::processEvents();
        if (c.range) {
            TSelection sel;
            sel.anchor = TPos(0, 0, 0, 2, 0, 0, 0);
            sel.cursor = TPos(0, 0, 0, 4, 0, 0, 0);
            f.select(sel);
        }
        MouseInputFixture::holdModifiers(c.mods);
        f.pointAtObject(3, 2);
        EXPECT_EQ(f.input()->hasInputItem(), c.shown) << c.name;
        if (c.shown)
            EXPECT_TRUE(f.showsInputCursor(QString::fromLatin1(c.cursor))) << c.name;
        else
            EXPECT_FALSE(f.showsAnyInputCursor()) << c.name;
        MouseInputFixture::holdModifiers(Qt::NoModifier);
    }
}

// The head the chord item hands over (a press on it without mouse mode): the
// preview stands on that head, with the move cursor even on several heads.
TEST(MouseInputPreviewTest, AHandedOverHeadIsPreviewedWithoutMouseMode)
{
    using namespace mouseinputpreviewtest;
    MouseInputFixture f({kChords}, false);
    f.pointAtObject(3, 2);
    EXPECT_FALSE(f.input()->hasInputItem());
    TSelection sel;
    sel.anchor = sel.cursor = TPos(0, 0, 0, 3, 0, 0, 0);
    sel.head = 1;
    f.input()->updateInput(2, sel);
    ASSERT_TRUE(f.input()->hasInputItem());
    EXPECT_FALSE(f.input()->isInsert());
    EXPECT_TRUE(f.input()->headExists());
    EXPECT_EQ(f.input()->pitch(), 2);
    // The preview stands at the handed-over head's chord, in that chord's
    // column of the system.
    const TPos at = f.input()->inputPos();
    EXPECT_TRUE(at.isEqualWeak(sel.cursor));
    EXPECT_EQ(at.object, 3);
    EXPECT_EQ(at.column, f.voice()->GetPosColumn(3));
    EXPECT_TRUE(f.showsInputCursor(QStringLiteral("Move")));
    f.input()->updateInput(1);
    EXPECT_FALSE(f.input()->hasInputItem());
    EXPECT_EQ(f.input()->inputPos(), TPos(0, 0, 0, 0, 0, 0, 0));
}

// A page built again deletes the preview with its items; the manager notices,
// and the next move shows a new one.
TEST(MouseInputPreviewTest, APageBuiltAgainTakesThePreviewAlong)
{
    using namespace mouseinputpreviewtest;
    MouseInputFixture f({kChords});
    const QPoint at = f.pointAtObject(3, 4);
    ASSERT_TRUE(f.input()->hasInputItem());
    f.impl()->invalidatePages(0, 0);
    f.settle();
    EXPECT_FALSE(f.input()->hasInputItem());
    EXPECT_TRUE(f.input()->hiddenItems().isEmpty());
    EXPECT_TRUE(f.showsDefaultCursor());
    f.moveTo(at);
    EXPECT_TRUE(f.input()->hasInputItem());
    EXPECT_TRUE(f.showsInputCursor(QStringLiteral("Add")));
}
