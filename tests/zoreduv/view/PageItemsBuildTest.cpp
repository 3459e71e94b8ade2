// A page of a score built in an offscreen view: the item passes of its
// systems, staves and voices, and the system-level items.
#include "ViewTestSupport.h"

#include "api/ZoreduvImpl.h"
#include "base/ZoreduvStyleRegistry.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CSlurObj.h"
#include "items/BarNumberItem.h"
#include "items/ChordItem.h"
#include "items/ItemBuildFlags.h"
#include "items/LyricSyllableItem.h"
#include "items/ScorePageDecorOptions.h"
#include "items/StaveNameItem.h"
#include "items/StaveSizeBarItem.h"
#include "items/StaveSizeSepItem.h"
#include "items/SysItem.h"
#include "items/SystemBarItem.h"
#include "items/SystemBracketItem.h"
#include "items/TempoItem.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "placement/StavePlacement.h"
#include "scoredoc/Score.h"
#include "view/GraphicsCharsItem.h"
#include "view/ItemBuildContext.h"
#include "view/PageItem.h"
#include "view/StaveItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>

#include <gtest/gtest.h>

#include <functional>

namespace pageitemsbuildtest {

// A score shown in an offscreen view. Nothing is built by the constructor's own calls to the
// model; a test calls draw() for the page it wants, or builds a context and calls the model's
// build methods itself when it has to change flags.
struct PageFixture
{
    // Each string is one system. prepare runs after the style is filled in and before setDoc, so
    // the view first sees the score with the test's changes already made. Changes made after
    // construction act on a score that is already attached.
    explicit PageFixture(const QStringList& systems, const std::function<void(Score&)>& prepare = {})
        : score(viewTestScore(systems))
    {
        // A score without a music font takes the library's current style, and the glyph boxes are
        // updated after that change. A score that already names a font keeps its style.
        if (score->layout.style.FontName.isEmpty()) {
            if (ZoreduvImpl* lib = ZoreduvImpl::instance())
                score->layout.style = lib->styles().currentStyle();
            score->layout.UpdateGlyphBoxes();
        }
        if (prepare)
            prepare(*score);
        view.view->setPageMode(1);
        view.view->resize(800, 600);
        view.view->setDoc(score->zoreduvDoc);
    }

    ZoreduvViewImpl* impl() const { return view.impl(); }
    // The same pointer as impl(), typed as the QObject under which the model's item maps file the
    // items of a view.
    QObject* key() const { return view.impl(); }
    void draw(int page = 0) { view.view->forcePageDraw(page); }
    // Null as long as the system's page has not been built for this view, and again after the view
    // lets go of the document.
    SysItem* group(int system) const
    {
        return dynamic_cast<SysItem*>(score->System(system)->items.value(key(), nullptr));
    }
    // Collects the direct children of type T. The list is also empty when the system has no group,
    // so a count of zero alone does not prove that the page was built.
    template <class T>
    QList<T*> groupChildren(int system) const
    {
        QList<T*> result;
        if (SysItem* g = group(system)) {
            for (QGraphicsItem* child : g->childItems()) {
                if (auto* item = dynamic_cast<T*>(child))
                    result.append(item);
            }
        }
        return result;
    }

    // Declared before score, so it is constructed first and destroyed last: the score goes while
    // the view still exists.
    ViewTestFixture view;
    std::unique_ptr<Score> score;
};

// The voice indexes of a stave row's voice rows, in the order they were built.
QList<int> voiceRowOrder(const QGraphicsItem* staveRow)
{
    // Qt returns children in stacking order, which equals insertion order while no row has been
    // raised. The test therefore reads this before the last pass, which brings the active voice to
    // the front.
    QList<int> order;
    for (QGraphicsItem* child : staveRow->childItems()) {
        if (auto* row = dynamic_cast<VozOvudoItem*>(child)) {
            // Leaves out verse rows, so that the result has one entry per voice row.
            if (!dynamic_cast<LyricsVerseItem*>(child))
                order.append(row->voiceIndex());
        }
    }
    return order;
}

} // namespace pageitemsbuildtest

using pageitemsbuildtest::PageFixture;

// Draws page 0 and follows the parents from page to stave row to voice row to note item, checking
// positions on the way. It then draws page 1, to show that a page is built when asked for and that
// a repeated draw keeps the existing items.
TEST(PageItemsBuildTest, PageShowsItsSystemsStavesVoicesAndChordsAtTheirPlaces)
{
    // In the score text a semicolon separates staves and a single bar line separates bars.
    PageFixture f({QStringLiteral("treble 4/4 c4 d e f | g2 a2 || ; bass 4/4 c,1 | r1 ||"),
                   QStringLiteral("treble 4/4 c1 || ; bass 4/4 c,1 ||")});
    ASSERT_GE(f.impl()->pageCount(), 2);
    f.draw(0);
    PageItem* page = f.impl()->pageItem(0);
    ASSERT_NE(page, nullptr);
    // Scene positions include the page's own place in the scene; subtracting this gives positions
    // on the page that compare with the model's.
    const QPointF origin = page->scenePos();
    const System* system = f.score->System(0);
    SysItem* group = f.group(0);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->parentItem(), page);
    EXPECT_EQ(group->system(), system);
    // Page 1 is not built yet: its system has no group and its staves no rows.
    EXPECT_EQ(f.group(1), nullptr);
    EXPECT_TRUE(f.score->System(1)->GetStave(0)->staveItems.isEmpty());

    for (int s = 0; s < system->NStaves(); ++s) {
        const Stave* stave = system->GetStave(s);
        StaveItem* row = stave->staveItems.value(f.impl(), nullptr);
        ASSERT_NE(row, nullptr) << s;
        EXPECT_EQ(row->parentItem(), page);
        // Rows are children of the page item, so their position is the sum of system and stave
        // offsets without the page's place in the scene.
        EXPECT_EQ(row->pos(), QPointF(system->x, system->y + stave->y));
        VozOvudo* voice = stave->GetVoice(0);
        QGraphicsItem* voiceRow = voice->findItem(f.key());
        ASSERT_NE(voiceRow, nullptr);
        EXPECT_EQ(voiceRow->parentItem(), row);
        int chords = 0;
        for (int i = 0; i < voice->NNoteObjs(); ++i) {
            NoteObj* obj = voice->GetNoteObj(i);
            QGraphicsItem* item = obj->items.value(f.key(), nullptr);
            ASSERT_NE(item, nullptr) << s << " " << i;
            EXPECT_EQ(item->parentItem(), voiceRow);
            if (obj->IsChord()) {
                ++chords;
                ASSERT_NE(dynamic_cast<ChordItem*>(item), nullptr);
                EXPECT_DOUBLE_EQ(item->scenePos().x() - origin.x(), system->x + obj->XPos()) << s << " " << i;
            }
        }
        // The upper stave has c, d, e, f, g and a, six chords. The lower has one note and a rest,
        // and the rest does not count.
        EXPECT_EQ(chords, s == 0 ? 6 : 1);
    }

    // The other page builds on its own; building a page twice changes nothing.
    f.draw(1);
    ASSERT_NE(f.group(1), nullptr);
    EXPECT_EQ(f.group(1)->parentItem(), f.impl()->pageItem(1));
    SysItem* before = f.group(0);
    f.draw(0);
    // The same pointer shows that the second draw reused the group instead of making a new one.
    EXPECT_EQ(f.group(0), before);
}

TEST(PageItemsBuildTest, PageBeyondTheCountBuildsNoSystemItems)
{
    PageFixture f({QStringLiteral("treble 4/4 c1 ||")});
    ItemBuildContext context = f.impl()->buildContext(0);
    // The score has one page, so index 5 is out of range. The context is borrowed from page 0
    // because the view has no page 5 to make one for.
    f.score->CreatePageItems(5, context);
    EXPECT_EQ(f.group(0), nullptr);
    EXPECT_TRUE(f.score->System(0)->GetStave(0)->staveItems.isEmpty());
}

// A stave left out in single-part mode must have no item at any level: no stave row, no voice row
// and no note item.
TEST(PageItemsBuildTest, SinglePartModeLeavesSuppressedStavesOut)
{
    PageFixture f({QStringLiteral("treble 4/4 c1 || ; bass 4/4 c,1 ||")}, [](Score& score) {
        // Both settings are made before the document is attached: the mode itself and the mark on
        // the second stave.
        score.layout.singlePart = true;
        score.layout.StaveLayout(1)->suppressSingle = true;
    });
    f.draw(0);
    const System* system = f.score->System(0);
    EXPECT_NE(system->GetStave(0)->staveItems.value(f.key(), nullptr), nullptr);
    const Stave* hidden = system->GetStave(1);
    EXPECT_TRUE(hidden->staveItems.isEmpty());
    EXPECT_EQ(hidden->GetVoice(0)->findItem(f.key()), nullptr);
    EXPECT_TRUE(hidden->GetVoice(0)->GetNoteObj(0)->items.isEmpty());
}

// Runs the passes of a system one by one with a hand-made context instead of drawing the page,
// because the order of the voice rows has to be read halfway through.
TEST(PageItemsBuildTest, VoicesAreBuiltInPassOrder)
{
    struct Case
    {
        bool activeLast;
        int active;
        QList<int> order;
    };
    // With the active voice last, the others keep their order and the active one moves to the end:
    // voice 1 active gives 0, 2, 1. Without it the order is 0, 1, 2 whichever voice is active.
    const Case cases[] = {
        {true, 1, {0, 2, 1}},
        {true, 0, {1, 2, 0}},
        {false, 1, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        // An ampersand in the score text starts another voice of the same stave, so this stave has
        // voices 0 to 2.
        PageFixture f({QStringLiteral("treble 4/4 c'1 || & treble 4/4 e1 || & treble 4/4 c1 ||")});
        Stave* stave = f.score->System(0)->GetStave(0);
        stave->activeVoice = c.active;
        ItemBuildContext context = f.impl()->buildContext(0);
        ItemBuildFlags::setActiveVoiceLast(context, c.activeLast);
        System* system = f.score->System(0);
        // The first two passes have built the voice rows by the time the order is compared; the
        // passes 2 and 3 follow after that.
        system->UpdateItems(context, 0);
        system->UpdateItems(context, 1);
        StaveItem* row = stave->staveItems.value(f.key(), nullptr);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(pageitemsbuildtest::voiceRowOrder(row), c.order) << c.activeLast << " " << c.active;
        system->UpdateItems(context, 2);
        system->UpdateItems(context, 3);
        // The last pass makes the active voice's row the current one, in front of the others.
        auto* active = dynamic_cast<VozOvudoItem*>(stave->GetVoice(c.active)->findItem(f.key()));
        ASSERT_NE(active, nullptr);
        EXPECT_TRUE(active->isActive());
        // Each stave pass ends with every part switched on; the voice values are back at rest.
        EXPECT_TRUE(ItemBuildFlags::voicePass().activeVoicePass);
        EXPECT_TRUE(NoteObj::ItemPassNotes());
        EXPECT_TRUE(NoteObj::ItemPassBehind());
        EXPECT_TRUE(NoteObj::ItemPassFront());
        // A page build leaves them as they are before any pass: behind off, own and front on.
        f.draw(0);
        EXPECT_FALSE(NoteObj::ItemPassBehind());
        EXPECT_TRUE(NoteObj::ItemPassNotes());
        EXPECT_TRUE(NoteObj::ItemPassFront());
    }
}

TEST(PageItemsBuildTest, VoiceExtentStartsAtTheStaffLinesWithAutomaticPlacement)
{
    // An empty voice: only the start value counts. Version 2 starts at the outer
    // staff lines, version 1 and a stave without lines at the middle line.
    struct Case
    {
        int version;
        bool lines;
        bool atLines;
    };
    const Case cases[] = {{1, true, false}, {2, true, true}, {2, false, false}};
    for (const Case& c : cases) {
        PageFixture f({QStringLiteral("treble 4/4 r1 ||")}, [&](Score& score) {
            score.layout.autoPlacementVersion = c.version;
            if (!c.lines) {
                // Switches off each line from FIRST to LAST, which makes a stave without lines.
                for (int k = Notelines::FIRST; k <= Notelines::LAST; ++k)
                    score.layout.StaveLayout(0)->notelines.SetLine(k, 0);
            }
            VozOvudo* voice = score.System(0)->GetStave(0)->GetVoice(0);
            // qDeleteAll frees the objects but leaves their pointers in the list, so the list has
            // to be cleared before anything reads the voice.
            qDeleteAll(voice->objects);
            voice->objects.clear();
        });
        f.draw(0);
        const Stave* stave = f.score->System(0)->GetStave(0);
        const VozOvudo* voice = stave->GetVoice(0);
        const int d = stave->LineDist();
        // Zero is the middle line, and the outer lines of a five-line stave lie two line distances
        // away: a distance of 64 would give -128 to 128.
        EXPECT_EQ(voice->itemTop, c.atLines ? -2 * d : 0) << c.version << c.lines;
        EXPECT_EQ(voice->itemBottom, c.atLines ? 2 * d : 0) << c.version << c.lines;
        // A voice without objects still gets its row.
        EXPECT_NE(voice->findItem(f.key()), nullptr);
    }
}

TEST(PageItemsBuildTest, BracketsAndSystemBarFollowTheLayout)
{
    struct Case
    {
        QString text;
        int bracketKind;   // 0 none, 1 square, 2 brace, 3 line
        bool systemBar;    // the view shows brackets and system bars
        int brackets;
        bool bar;
    };
    const QString one = QStringLiteral("treble 4/4 c1 ||");
    const QString two = QStringLiteral("treble 4/4 c1 || ; bass 4/4 c,1 ||");
    // A single stave has a system bar only together with a bracket; two staves have one without
    // it. The last row switches the view's flag off, which removes both the bracket and the bar
    // although the layout still asks for them.
    const Case cases[] = {
        {one, 0, true, 0, false},
        {one, 1, true, 1, true},
        {two, 0, true, 0, true},
        {two, 2, true, 1, true},
        {two, 2, false, 0, false},
    };
    for (const Case& c : cases) {
        PageFixture f({c.text}, [&](Score& score) {
            // Removes brackets the test score may bring along, and the three settings after this
            // stop a one-stave system from hiding the bracket under test.
            qDeleteAll(score.layout.brackets);
            score.layout.brackets.clear();
            score.layout.suppressBracketsSpanningOneStaff = false;
            score.layout.suppressBracketsInOneStaffSystems = false;
            score.layout.suppressBracketsInOneStaffSystemsSingle = false;
            if (c.bracketKind != 0)
                score.layout.SetBracket(0, score.System(0)->NStaves() - 1, c.bracketKind);
        });
        // The flag is changed in this context, and the page is built from it directly, because
        // draw() takes no context that could carry the change.
        ItemBuildContext context = f.impl()->buildContext(0);
        context.systemBar = c.systemBar;
        f.score->CreatePageItems(0, context);
        const auto brackets = f.groupChildren<SystemBracketItem>(0);
        const auto bars = f.groupChildren<SystemBarItem>(0);
        EXPECT_EQ(brackets.size(), c.brackets) << c.text.toStdString() << " " << c.bracketKind;
        EXPECT_EQ(bars.size(), c.bar ? 1 : 0) << c.text.toStdString() << " " << c.bracketKind;
        const System* system = f.score->System(0);
        const Stave* top = system->GetStave(0);
        const Stave* bottom = system->GetStave(system->NStaves() - 1);
        if (!bars.isEmpty()) {
            // From the top line of the first stave to the bottom line of the last.
            const QRectF r = bars.first()->barRect();
            EXPECT_DOUBLE_EQ(r.left(), system->x);
            EXPECT_DOUBLE_EQ(r.top(), system->y + top->y - 2 * top->LineDist());
            EXPECT_DOUBLE_EQ(r.bottom(), system->y + bottom->y + 2 * bottom->LineDist());
        }
        if (c.bracketKind == 2 && !brackets.isEmpty()) {
            // A brace without a straight bracket stands half a line distance right of the system's start.
            const int d = f.score->layout.normalLineDist;
            // The start of the path lies 1.25 line distances left of the system: with d = 64, 32 +
            // 16 - 128 = -80. The tolerance of 1.0 absorbs rounding.
            EXPECT_NEAR(brackets.first()->path().pointAtPercent(0.0).x(), system->x + d / 2 + d / 4 - 2 * d, 1.0);
        }
    }
}

// The first stave is made a harmony stave by its type, so the bar has to begin at the top line of
// the second stave, although the first one belongs to the system too.
TEST(PageItemsBuildTest, HarmonyStavesStayOutsideTheSystemBar)
{
    PageFixture f({QStringLiteral("treble 4/4 c1 || ; treble 4/4 c1 || ; bass 4/4 c,1 ||")},
                  [](Score& score) { score.layout.StaveLayout(0)->type = 1; });
    f.draw(0);
    const auto bars = f.groupChildren<SystemBarItem>(0);
    ASSERT_EQ(bars.size(), 1);
    const System* system = f.score->System(0);
    const Stave* second = system->GetStave(1);
    EXPECT_DOUBLE_EQ(bars.first()->barRect().top(), system->y + second->y - 2 * second->LineDist());
}

TEST(PageItemsBuildTest, BarNumbersAtSystemsAndEveryFifthBar)
{
    struct Case
    {
        bool atSystems;
        bool interval;
        int firstBar;   // the first bar number of the second system
        QList<int> firstSystem;
        QList<int> secondSystem;
    };
    const QString bars = QStringLiteral("treble 4/4 c1 | d1 | e1 | f1 | g1 | a1 | b1 ||");
    // Each system has seven bars. Counting from 1 gives 1 to 7 with the multiple 5; from 8 gives 8
    // to 14 with 10; from 10 gives 10 to 16 with 10 and 15. Numbers at systems leave out the first
    // system, which starts at bar 1, and show 8 at the second.
    const Case cases[] = {
        {true, false, 8, {}, {8}},
        {false, true, 8, {5}, {10}},
        {false, true, 10, {5}, {10, 15}},
        {false, false, 8, {}, {}},
    };
    for (const Case& c : cases) {
        PageFixture f({bars, bars}, [&](Score& score) {
            score.barNumbersAtSystems = c.atSystems;
            score.barIntervalOn = c.interval;
            score.barInterval = 5;
            score.System(1)->firstBarNumber = c.firstBar;
        });
        // Set once more after the view has the document and right before drawing, so the pages are
        // drawn from these numbers whatever attaching the score did to them.
        f.score->System(0)->firstBarNumber = 1;
        f.score->System(1)->firstBarNumber = c.firstBar;
        f.draw(0);
        f.draw(1);
        for (int s = 0; s < 2; ++s) {
            QList<int> numbers;
            for (BarNumberItem* item : f.score->System(s)->BarNumberItems(f.key()))
                numbers.append(item->number());
            // Sorting makes the comparison independent of the order in which the items are
            // returned.
            std::sort(numbers.begin(), numbers.end());
            EXPECT_EQ(numbers, s == 0 ? c.firstSystem : c.secondSystem)
                << c.atSystems << c.interval << " system " << s << " first " << c.firstBar;
        }
    }
}

TEST(PageItemsBuildTest, TempoDisplayOnlyWithTemposAndColourMode)
{
    struct Case
    {
        QVector<float> tempos;
        bool colorMode;
        bool item;
        bool visible;
    };
    // Without tempos there is no item at all. With a tempo the item is built in either mode, and
    // the colour mode only decides whether it is visible, which is why switching the mode later
    // needs no rebuild.
    const Case cases[] = {
        {{}, true, false, false},
        {{120.0f}, true, true, true},
        {{120.0f}, false, true, false},
    };
    for (const Case& c : cases) {
        PageFixture f({QStringLiteral("treble 4/4 c1 ||")}, [&](Score& score) { score.System(0)->tempo = c.tempos; });
        f.view.view->setColorMode(c.colorMode);
        f.draw(0);
        const auto tempos = f.groupChildren<TempoItem>(0);
        ASSERT_EQ(tempos.size(), c.item ? 1 : 0);
        if (c.item) {
            EXPECT_EQ(tempos.first()->isVisible(), c.visible);
            EXPECT_EQ(tempos.first()->owner(), f.score->System(0)->GetStave(0)->staveItems.value(f.key()));
            EXPECT_EQ(tempos.first()->statusInfo(), QStringLiteral("Tempoanweisung für System: 120"));
            // Switching the colour mode shows or hides the built display.
            f.view.view->setColorMode(!c.colorMode);
            EXPECT_EQ(tempos.first()->isVisible(), !c.colorMode);
            f.view.view->setColorMode(c.colorMode);
            EXPECT_EQ(tempos.first()->isVisible(), c.visible);
            // Two entries make the text count the passes, and the value 0 reads as no change for
            // that pass.
            f.score->System(0)->tempo = {120.0f, 0.0f};
            ItemBuildContext context = f.impl()->buildContext(0);
            // Rebuilding empties the group and fills it again.
            f.score->System(0)->BuildItems(context, true);
            const auto again = f.groupChildren<TempoItem>(0);
            // One item, not two: the rebuild must not leave the earlier display beside the new
            // one.
            ASSERT_EQ(again.size(), 1);
            EXPECT_EQ(again.first()->statusInfo(),
                      QStringLiteral("Tempoanweisung für System, 1. Mal: 120, 2. Mal: keine Änderung"));
        }
    }
}

// Checks both orders of letting go: first the view drops the document while the score lives on,
// then the score is destroyed while the view still shows it.
TEST(PageItemsBuildTest, ClosingTheDocumentLeavesTheModelWithoutItems)
{
    auto f = std::make_unique<PageFixture>(QStringList{QStringLiteral("treble 4/4 c4 d e f ||")});
    f->draw(0);
    ASSERT_NE(f->group(0), nullptr);
    // The view goes first: the model forgets every item of that view.
    Score* score = f->score.get();
    f->view.view->setDoc(nullptr);
    EXPECT_EQ(score->System(0)->items.value(f->key(), nullptr), nullptr);
    EXPECT_TRUE(score->System(0)->GetStave(0)->staveItems.isEmpty());
    EXPECT_TRUE(score->System(0)->GetStave(0)->GetVoice(0)->voiceItems.isEmpty());
    // And the model going while a view still shows its page leaves no item pointing into it.
    f->draw(0);
    f->view.view->setDoc(score->zoreduvDoc);
    f->draw(0);
    ASSERT_NE(f->group(0), nullptr);
    // Destroys the score alone, with its items still in the view's scene. There is no expectation
    // after it; the test passes when this and the later destruction of the view run through.
    f->score.reset();
}

namespace pageitemsbuildtest {

// Gives voice 0 of stave 0 of a system the verse text (one line per verse, "/" after each chord's syllable).
void setLyrics(Score& score, int system, const QString& verses)
{
    VozOvudo* voice = score.System(system)->GetStave(0)->GetVoice(0);
    // Goes through the model's own text entry, so the marks in the text, such as a hyphen for a
    // split syllable, are interpreted there. Line breaks separate verses.
    voice->SyllablesFromText(verses, 0, 0, nullptr, nullptr, false, -1);
}

// The shown texts of a chord's syllables, one entry per verse. A verse without an item gives the
// word in angle brackets, which keeps it apart from an item that exists but shows an empty text.
QStringList syllableTexts(const NChord* chord, QObject* key, int verses)
{
    QStringList texts;
    for (int v = 0; v < verses; ++v) {
        auto* item = dynamic_cast<LyricSyllableItem*>(chord->itemFor(key, v));
        texts << (item ? item->shownText() : QStringLiteral("<none>"));
    }
    return texts;
}

// Counts the direct children whose whole text is one hyphen. The hyphen that belongs to the shown
// text of a last syllable, as in "phe -", is not counted here.
int hyphenChildren(const QGraphicsItem* item)
{
    int n = 0;
    for (QGraphicsItem* child : item->childItems()) {
        if (auto* chars = dynamic_cast<GraphicsCharsItem*>(child))
            n += chars->text() == QStringLiteral("-") ? 1 : 0;
    }
    return n;
}

} // namespace pageitemsbuildtest

// The first verse leaves the fourth chord empty and the second ends with an open hyphen, so the
// test covers an empty syllable and a word that does not finish within the system.
TEST(PageItemsBuildTest, LyricSyllablesAndVerseRowsOfTwoVerses)
{
    PageFixture f({QStringLiteral("treble 4/4 c4 d e f ||")}, [](Score& score) {
        pageitemsbuildtest::setLyrics(score, 0, QStringLiteral("Hal-/lo/Welt//\nzwei/te/Stro-/phe-/"));
        score.Synchronize(0);
    });
    f.draw(0);
    VozOvudo* voice = f.score->System(0)->GetStave(0)->GetVoice(0);
    ASSERT_EQ(voice->firstVerse, 0);
    ASSERT_EQ(voice->lastVerse, 1);
    const QStringList expected[] = {
        {QStringLiteral("Hal"), QStringLiteral("zwei")},
        {QStringLiteral("lo"), QStringLiteral("te")},
        {QStringLiteral("Welt"), QStringLiteral("Stro")},
        // A last syllable with a hyphen shows " -" after its text.
        {QStringLiteral(""), QStringLiteral("phe -")},
    };
    // Counts chords apart from the object index, because a voice also holds objects that are not
    // chords.
    int chordIndex = 0;
    for (int i = 0; i < voice->NNoteObjs(); ++i) {
        auto* chord = dynamic_cast<NChord*>(voice->GetNoteObj(i));
        if (!chord)
            continue;
        // Guards the array of four expected rows: a fifth chord ends the test before it would
        // index past the end.
        ASSERT_LT(chordIndex, 4);
        EXPECT_EQ(pageitemsbuildtest::syllableTexts(chord, f.key(), 2), expected[chordIndex]) << chordIndex;
        QGraphicsItem* first = chord->itemFor(f.key(), 0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->parentItem(), chord->items.value(f.key()));
        // Hyphens between syllables: "Hal-" and "Stro-" join to the next syllable.
        if (chordIndex == 0) {
            EXPECT_EQ(pageitemsbuildtest::hyphenChildren(first), 1);
        } else if (chordIndex == 1) {
            EXPECT_EQ(pageitemsbuildtest::hyphenChildren(first), 0);
        }
        ++chordIndex;
    }
    EXPECT_EQ(chordIndex, 4);
    for (int v = 0; v < 2; ++v) {
        LyricsVerseItem* row = voice->itemFor(f.key(), v);
        ASSERT_NE(row, nullptr) << v;
        EXPECT_EQ(row->verse(), v);
        // A z value this low stacks the verse rows behind their siblings.
        EXPECT_DOUBLE_EQ(row->zValue(), -1000000.0);
    }
    EXPECT_EQ(voice->itemFor(f.key(), 2), nullptr);
}

TEST(PageItemsBuildTest, VoiceWithoutLyricsHasNoVerseRows)
{
    PageFixture f({QStringLiteral("treble 4/4 c4 d e f ||")});
    f.draw(0);
    const VozOvudo* voice = f.score->System(0)->GetStave(0)->GetVoice(0);
    // A voice without lyrics has an empty verse range, with the first index above the last, so a
    // loop from one to the other does not run.
    EXPECT_GT(voice->firstVerse, voice->lastVerse);
    EXPECT_TRUE(voice->verseItems.isEmpty());
    EXPECT_EQ(dynamic_cast<NChord*>(voice->GetNoteObj(3))->itemFor(f.key(), 0), nullptr);
}

// Checks a held syllable across a system break, with the second page drawn before the first. The
// second system must find out from the model alone whether a melisma or an extender reaches it,
// since no item of the first system exists yet.
TEST(PageItemsBuildTest, MelismaRunsOnIntoTheNextSystemAlsoWhenItIsBuiltFirst)
{
    struct Case
    {
        QString firstSystemLyrics;
        bool continues;
        bool extender = false;   // the system's last syllable holds an extender on into the next system
        bool continuedSlur = false;   // a slur from the previous system runs into the first chord
    };
    // An equals sign after a syllable starts a melisma, which goes on as hyphens, and an
    // underscore starts an extender, which goes on as a line. In the first row nothing follows
    // "Ah", so it reaches the end; in the second "la" stops it before the system ends.
    const Case cases[] = {
        {QStringLiteral("Ah=///"), true},     // the melisma runs over the rest of the system
        {QStringLiteral("Ah=//la/"), false},  // a later syllable ends it
        {QStringLiteral("Ah//"), false},      // no melisma
        {QStringLiteral("a/b/c/Ah_/"), false, true},
        // Not on the voice's last chord (there the line ends the voice): it starts where the slur does.
        {QStringLiteral("a/b/c/Ah_/"), false, true, true},
    };
    for (const Case& c : cases) {
        // Declared outside the fixture because the prepare function fills it and the checks below
        // read it. It stays null in rows without a slur, and the object lives as long as the
        // score.
        CSlurObj* slur = nullptr;
        const QString next = c.continuedSlur ? QStringLiteral("treble 4/4 g2 a2 ||") : QStringLiteral("treble 4/4 g1 ||");
        PageFixture f({QStringLiteral("treble 4/4 c4 d e f |"), next}, [&](Score& score) {
            pageitemsbuildtest::setLyrics(score, 0, c.firstSystemLyrics);
            if (c.continuedSlur) {
                VozOvudo* voice = score.System(1)->GetStave(0)->GetVoice(0);
                for (NoteObj* obj : voice->objects) {
                    if (obj->IsChord()) {
                        slur = new CSlurObj(obj);
                        // The first point lies left of the chord, which is what makes the start of
                        // the line negative further down.
                        slur->points[0] = QPoint(-500, 0);
                        slur->continued = true;
                        obj->InsertDrawObj(slur, nullptr);
                        // Only the first chord gets the slur, as that is the chord carrying the
                        // continuation.
                        break;
                    }
                }
            }
            score.Synchronize(0);
        });
        ASSERT_EQ(slur != nullptr, c.continuedSlur);
        // The line starts at the chord, or where the slur from the previous system begins.
        const double lineStart = slur ? slur->AbsolutePoint(0).x() - slur->AnchorPoint(false).x() : 0.0;
        if (slur)
            EXPECT_LT(lineStart, 0.0);
        const VozOvudo* second = f.score->System(1)->GetStave(0)->GetVoice(0);
        EXPECT_EQ(second->MelismaFromPrevious(0), c.continues) << c.firstSystemLyrics.toStdString();
        // Page 2 first: the next system's first chord carries the continuation without page 1 being built.
        f.draw(1);
        NChord* chord = nullptr;
        for (int i = 0; i < second->NNoteObjs() && !chord; ++i)
            chord = dynamic_cast<NChord*>(second->GetNoteObj(i));
        ASSERT_NE(chord, nullptr);
        auto* item = dynamic_cast<LyricSyllableItem*>(chord->itemFor(f.key(), 0));
        ASSERT_NE(item, nullptr) << c.firstSystemLyrics.toStdString();
        EXPECT_EQ(pageitemsbuildtest::hyphenChildren(item) > 0, c.continues) << c.firstSystemLyrics.toStdString();
        // A held syllable goes on as a line up to the end of the first head.
        int lines = 0;
        for (QGraphicsItem* child : item->childItems()) {
            if (auto* line = dynamic_cast<QGraphicsLineItem*>(child)) {
                ++lines;
                EXPECT_DOUBLE_EQ(line->line().x1(), lineStart);
                EXPECT_DOUBLE_EQ(line->line().x2(), chord->HeadWidth());
            }
        }
        EXPECT_EQ(lines, c.extender ? 1 : 0) << c.firstSystemLyrics.toStdString();
        // Building page 1 afterwards agrees with the model's answer.
        f.draw(0);
        const VozOvudo* first = f.score->System(0)->GetStave(0)->GetVoice(0);
        // Asks the same question from the other side: the end of the first system must agree with
        // what the second system reported before page 0 was built.
        EXPECT_EQ(first->MelismaReachesEnd(0), c.continues);
    }
}

// Covers the three alignments, the second name shown between a pair of staves, and a stave holding
// nothing but a filler in single-part mode.
TEST(PageItemsBuildTest, StaveNamesWithPairNamesAndAlignment)
{
    struct Case
    {
        int align;   // 0 left, 1 centred, 2 right
        bool fillersOnly;
    };
    const Case cases[] = {{1, false}, {2, false}, {0, false}, {1, true}};
    for (const Case& c : cases) {
        const QString first = c.fillersOnly ? QStringLiteral("treble 4/4 s1 ||") : QStringLiteral("treble 4/4 c1 ||");
        PageFixture f({first + QStringLiteral(" ; bass 4/4 c,1 ||")}, [&](Score& score) {
            score.layout.instrumentNameAlign = quint8(c.align);
            score.layout.StaveLayout(0)->name = L"Flöte\nin C";
            score.layout.StaveLayout(0)->pairName = L"a 2";
            score.layout.StaveLayout(1)->name = L"Fagott";
            score.layout.StaveLayout(1)->pairName = L"unten";
            score.layout.singlePart = c.fillersOnly;
            // Clears the bits of the name notation before setting the wanted one, so a value
            // already in the flags cannot mix with it; the other flags stay.
            score.System(0)->flags = (score.System(0)->flags & ~quint32(System::InstrNotationMask)) | 0x20;
        });
        f.draw(0);
        const System* system = f.score->System(0);
        const int d = 2 * f.score->layout.normalLineDist;
        for (int s = 0; s < 2; ++s) {
            const Stave* stave = system->GetStave(s);
            StaveNameItem* name = stave->nameItems.value(f.key(), nullptr);
            // In single-part mode the filler-only stave has no name item unless the layout flag
            // asks for it. If the flag is set, the checks below expect an item with an empty name
            // that still shows its pair name.
            if (c.fillersOnly && s == 0 && !f.score->layout.SingleFlag(2)) {
                EXPECT_EQ(name, nullptr);
                continue;
            }
            ASSERT_NE(name, nullptr) << s;
            EXPECT_EQ(name->parentItem(), stave->staveItems.value(f.key()));
            // Only a stave with one below shows its pair name.
            EXPECT_EQ(name->pairText(), s == 0 ? QStringLiteral("a 2") : QString()) << s;
            const QString expected =
                c.fillersOnly && s == 0 ? QString() : s == 0 ? QStringLiteral("Flöte\nin C") : QStringLiteral("Fagott");
            EXPECT_EQ(name->nameText(), expected);
            // Names sit left of the stave, between -Left and -d. With Left = 1000 and d = 128,
            // left alignment gives -1000, right gives -128 and centred the mean, -564.
            const double x = c.align == 0 ? -system->Left() : c.align == 2 ? -d : (-system->Left() - d) / 2;
            EXPECT_DOUBLE_EQ(name->pos().x(), x) << c.align;
            EXPECT_EQ(name->statusInfo(), QStringLiteral("Bezeichnung"));
        }
    }
}

TEST(PageItemsBuildTest, StaveDistanceHandlesOnEveryPageHiddenUnlessShown)
{
    // The handles are built in both cases, and the context flag only sets their visibility, so the
    // null checks come before the visibility checks in each round.
    for (bool shown : {false, true}) {
        PageFixture f({QStringLiteral("treble 4/4 c1 || ; bass 4/4 c,1 ||")});
        ItemBuildContext context = f.impl()->buildContext(0);
        context.distanceBars = shown;
        f.score->CreatePageItems(0, context);
        const System* system = f.score->System(0);
        for (int s = 0; s < 2; ++s) {
            const Stave* stave = system->GetStave(s);
            StaveSizeBarItem* bar = stave->sizeBarItems.value(f.key(), nullptr);
            StaveSizeSepItem* sep = stave->sizeSepItems.value(f.key(), nullptr);
            ASSERT_NE(bar, nullptr) << s;
            ASSERT_NE(sep, nullptr) << s;
            EXPECT_EQ(bar->isVisible(), shown);
            EXPECT_EQ(sep->isVisible(), shown);
            EXPECT_EQ(bar->parentItem(), f.impl()->pageItem(0));
            // Negative x puts the handle left of the page's print area, that is, in the margin.
            EXPECT_DOUBLE_EQ(bar->pos().x(), -200.0);
            EXPECT_DOUBLE_EQ(sep->pos().x(), -450.0);
            // Only the page's first stave moves its upper distance alone; only its lowest has no stave below.
            EXPECT_EQ(bar->changesUpper(), s == 0);
            EXPECT_EQ(sep->isLast(), s == 1);
            EXPECT_EQ(bar->owner(), static_cast<const StaveSizeBarItemOwner*>(stave));
        }
        // A handle that dies takes itself out of its stave's map.
        Stave* stave = f.score->System(0)->GetStave(1);
        delete stave->sizeBarItems.value(f.key());
        // The stave had one handle for this one view, so the map is empty once the destructor has
        // taken it out.
        EXPECT_TRUE(stave->sizeBarItems.isEmpty());
    }
}

namespace pageitemsbuildtest {

// Global because a Qt message handler is a plain function without a context argument. It keeps its
// content between tests, so it has to be cleared before each use.
QStringList debugLines;

void collectDebugLines(QtMsgType, const QMessageLogContext&, const QString& text)
{
    debugLines << text;
}

// Delivers a hover event straight to the item through its scene, without moving a mouse pointer.
// The item must already be in a scene. sendEvent returns after the event was handled, so the event
// can live on the stack.
void sendHover(QGraphicsItem* item, QEvent::Type type)
{
    QGraphicsSceneHoverEvent event(type);
    item->scene()->sendEvent(item, &event);
}

} // namespace pageitemsbuildtest

// Builds a page index the score does not have. The page background still gets its text, because
// its filter goes by the page number, while systems, staves and handles get nothing.
TEST(PageItemsBuildTest, PageBeyondTheCountBuildsTheBackgroundOnlyAndWarns)
{
    PageFixture f({QStringLiteral("treble 4/4 c1 ||")}, [](Score& score) {
        // A page text on every even page number: page index 5 is the sixth page.
        auto* text = new CSimpleTextObj(score.PageBackground(), L"Seite");
        text->SetPageFilter(false, false, true);
        score.PageBackground()->InsertDrawObj(text);
    });
    ASSERT_EQ(f.impl()->pageCount(), 1);
    auto* text = dynamic_cast<CSimpleTextObj*>(f.score->PageBackground()->GetDrawObj(0));
    ASSERT_NE(text, nullptr);
    ItemBuildContext context = f.impl()->buildContext(0);
    pageitemsbuildtest::debugLines.clear();
    // The handler is in place only for this one call and is put back before the checks, so the
    // list holds nothing but the lines of this page build.
    const QtMessageHandler previous = qInstallMessageHandler(&pageitemsbuildtest::collectDebugLines);
    f.score->CreatePageItems(5, context);
    qInstallMessageHandler(previous);
    EXPECT_NE(text->Item(f.key()), nullptr);
    EXPECT_EQ(f.group(0), nullptr);
    EXPECT_TRUE(f.score->System(0)->GetStave(0)->staveItems.isEmpty());
    EXPECT_TRUE(f.score->System(0)->GetStave(0)->sizeBarItems.isEmpty());
    // One warning: the handles' own page lookup is not reached.
    EXPECT_EQ(pageitemsbuildtest::debugLines.count(QStringLiteral("Score::GetPageSystems(): ArrangeSystems() nicht gelaufen?")),
              1);
}

TEST(PageItemsBuildTest, IdleSecondFrontStepPreparesNoFonts)
{
    // Stave 1 is small, so preparing the fonts of stave 0 changes the shared music font.
    struct Case
    {
        bool collision;
        bool lyrics;
        bool prepared;
    };
    // With neither deferred texts nor lyrics the second step has nothing to do and must leave the
    // shared font alone. Either of the two is enough to make it prepare the fonts.
    const Case cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const Case& c : cases) {
        PageFixture f({QStringLiteral("treble 4/4 c4 d e f || ; treble 4/4 c1 ||")}, [&](Score& score) {
            score.layout.StaveLayout(1)->small = true;
            if (c.lyrics) {
                pageitemsbuildtest::setLyrics(score, 0, QStringLiteral("la/la/la/la/"));
                score.Synchronize(0);
            }
        });
        System* system = f.score->System(0);
        Stave* normal = system->GetStave(0);
        Stave* small = system->GetStave(1);
        ItemBuildContext context = f.impl()->buildContext(0);
        system->UpdateItems(context, 0);
        system->UpdateItems(context, 1);
        const VozOvudo* voice = normal->GetVoice(0);
        ASSERT_EQ(voice->firstVerse <= voice->lastVerse, c.lyrics);
        // Records the font of each stave size. The small stave is prepared last, so the shared
        // font is the small one when the step starts, and a change to the normal font shows that
        // the step prepared it.
        normal->PrepareMusicFonts();
        const QFont normalFont = Stave::MusicFont(false);
        small->PrepareMusicFonts();
        const QFont smallFont = Stave::MusicFont(false);
        // The test rests on this difference: with equal fonts it could not tell whether anything
        // was prepared.
        ASSERT_NE(normalFont, smallFont);
        // A manual text handed on by the first step: the second step runs for
        // it but leaves it where it stands.
        CSimpleTextObj handedOn;
        QVector<DeferredPlacement> deferred;
        if (c.collision)
            deferred.append({&handedOn, 1, handedOn.GetPos1(), QPoint()});
        normal->CreateFrontItems(context, 2, deferred);
        EXPECT_EQ(Stave::MusicFont(false) == normalFont, c.prepared) << c.collision << c.lyrics;
        EXPECT_EQ(Stave::MusicFont(false) == smallFont, !c.prepared) << c.collision << c.lyrics;
        // The step must leave the three shared part switches on, whether it had work or not.
        EXPECT_TRUE(NoteObj::ItemPassBehind() && NoteObj::ItemPassNotes() && NoteObj::ItemPassFront());
    }
}

TEST(PageItemsBuildTest, BracketColoursWhenHoveredAndSelected)
{
    struct Case
    {
        QColor hover;
        QColor selection;
        int hoverAlpha;       // the hovered fill's alpha before darkening
        int selectionAlpha;   // the selected fill's alpha before darkening
    };
    // The expected alphas are eight times the hover colour's and three times the selection
    // colour's, held at 255. Hover 20 gives 160 and 40 gives 320, cut to 255; selection 150 gives
    // 450, cut to 255, and 50 gives 150. Zero stays zero.
    const Case cases[] = {
        {QColor(128, 128, 128, 20), QColor(255, 234, 0, 150), 160, 255},
        {QColor(0, 0, 255, 40), QColor(0, 200, 0, 50), 255, 150},
        {QColor(10, 20, 30, 0), QColor(30, 20, 10, 0), 0, 0},
    };
    for (const Case& c : cases) {
        PageFixture f({QStringLiteral("treble 4/4 c1 || ; bass 4/4 c,1 ||")}, [](Score& score) {
            qDeleteAll(score.layout.brackets);
            score.layout.brackets.clear();
            score.layout.SetBracket(0, 1, 1);
        });
        f.view.view->setHoverBrush(QBrush(c.hover));
        f.view.view->setSelectionBrush(QBrush(c.selection));
        f.draw(0);
        const auto brackets = f.groupChildren<SystemBracketItem>(0);
        ASSERT_EQ(brackets.size(), 1);
        SystemBracketItem* bracket = brackets.first();
        const QColor plain = bracket->color();
        EXPECT_EQ(bracket->paintColor(), plain);

        QColor hovered = c.hover;
        hovered.setAlpha(c.hoverAlpha);
        QColor selected = c.selection;
        selected.setAlpha(c.selectionAlpha);
        // Selected first and hovered second, so both states hold at once when the hover colour is
        // checked. Qt's darker() divides the brightness, by 1.3 here and by 2.3 for the hover, and
        // keeps the alpha.
        bracket->setSelected(true);
        EXPECT_EQ(bracket->paintColor(), selected.darker(130));
        // Hover wins over the selection.
        pageitemsbuildtest::sendHover(bracket, QEvent::GraphicsSceneHoverEnter);
        EXPECT_TRUE(bracket->isHovered());
        EXPECT_EQ(bracket->paintColor(), hovered.darker(230));
        pageitemsbuildtest::sendHover(bracket, QEvent::GraphicsSceneHoverLeave);
        EXPECT_FALSE(bracket->isHovered());
        bracket->setSelected(false);
        // After leaving and deselecting, the colour must be the first one again.
        EXPECT_EQ(bracket->paintColor(), plain);

        // Without hover feedback in the view the bracket stays as it is.
        f.view.view->setInteractionFlags(0x1, 0);
        pageitemsbuildtest::sendHover(bracket, QEvent::GraphicsSceneHoverEnter);
        EXPECT_FALSE(bracket->isHovered());
        EXPECT_EQ(bracket->paintColor(), plain);
    }
}

TEST(PageItemsBuildTest, SecondaryBracketArmsRunToTheSystemStart)
{
    PageFixture f({QStringLiteral("treble 4/4 c1 || ; treble 4/4 c1 || ; bass 4/4 c,1 ||")}, [](Score& score) {
        qDeleteAll(score.layout.brackets);
        score.layout.brackets.clear();
        // The bracket spans staves 0 and 1 of three, so its lower end is measured at stave 1 and
        // not at the system's last stave.
        score.layout.SetBracket(0, 1, 3);
    });
    f.draw(0);
    const auto brackets = f.groupChildren<SystemBracketItem>(0);
    ASSERT_EQ(brackets.size(), 1);
    const SystemBracketItem* bracket = brackets.first();
    EXPECT_EQ(bracket->statusInfo(), QStringLiteral("Sekundärklammer"));
    const System* system = f.score->System(0);
    const Stave* top = system->GetStave(0);
    const Stave* bottom = system->GetStave(1);
    const int d = f.score->layout.normalLineDist;
    // w is the line's thickness and h half of it, both with integer division: with d = 64 and a
    // style width of 40, w = 2560 / 256 = 10 and h = 2560 / 512 = 5.
    const int w = d * f.score->layout.style.LineWidth[2] / 256;
    const int h = d * f.score->layout.style.LineWidth[2] / 512;
    const QRectF box = bracket->path().boundingRect();
    // The line stands half a unit and its own width left of the system; both arms end at its start.
    EXPECT_DOUBLE_EQ(box.left(), system->x - w - d / 2);
    EXPECT_DOUBLE_EQ(box.right(), system->x);
    // Each arm is centred on its stave line: the upper one starts half a thickness above the top
    // line, the lower one ends half a thickness below the bottom line, -h + w.
    EXPECT_DOUBLE_EQ(box.top(), system->y + top->y - 2 * top->LineDist() - h);
    EXPECT_DOUBLE_EQ(box.bottom(), system->y + bottom->y + 2 * bottom->LineDist() - h + w);
    // The arms: the path holds the whole system start at both ends, nothing right of it.
    EXPECT_TRUE(bracket->path().contains(QPointF(system->x - 1, box.top() + w / 2.0)));
    EXPECT_TRUE(bracket->path().contains(QPointF(system->x - 1, box.bottom() - w / 2.0)));
    // Halfway down, the same x must be empty: the upright line stands further left, so only the
    // arms reach the system's start.
    EXPECT_FALSE(bracket->path().contains(QPointF(system->x - 1, (box.top() + box.bottom()) / 2.0)));
}

// Pins the values a default-constructed options object holds, then checks that a fresh view
// reports the same ones and that setting options copies them.
TEST(PageItemsBuildTest, DefaultPageDecoration)
{
    const ScorePageDecorOptions options;
    EXPECT_FALSE(options.pageFrameVisible);
    EXPECT_EQ(options.pageFramePen.style(), Qt::SolidLine);
    EXPECT_EQ(options.pageFramePen.color(), QColor(64, 64, 64));
    EXPECT_DOUBLE_EQ(options.pageFramePen.widthF(), 1.0);
    EXPECT_FALSE(options.pageNumbersVisible);
    const QColor outline[2] = {QColor(0, 118, 205), QColor(255, 255, 255)};
    const QColor fill[2] = {QColor(255, 255, 255), QColor(0, 49, 85)};
    const QColor text[2] = {QColor(0, 49, 85), QColor(255, 255, 255)};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(options.numberOutlineColors[i], outline[i]) << i;
        EXPECT_EQ(options.numberFillColors[i], fill[i]) << i;
        EXPECT_EQ(options.numberTextColors[i], text[i]) << i;
    }
    EXPECT_EQ(options.maxNumberSize, 40);
    EXPECT_EQ(options.otherPagesBrush.style(), Qt::SolidPattern);
    EXPECT_EQ(options.otherPagesBrush.color(), QColor(0, 0, 0, 50));
    EXPECT_EQ(options.currentPagePen.style(), Qt::SolidLine);
    EXPECT_EQ(options.currentPagePen.brush().style(), Qt::SolidPattern);
    EXPECT_EQ(options.currentPagePen.color(), QColor(0, 49, 85));
    EXPECT_DOUBLE_EQ(options.currentPagePen.widthF(), 3.0);
    EXPECT_EQ(options.currentPagePen.capStyle(), Qt::SquareCap);
    EXPECT_EQ(options.currentPagePen.joinStyle(), Qt::MiterJoin);
    EXPECT_FALSE(options.highlightCurrentNumber);

    // A view starts with them and keeps a copy of what it is given.
    ViewTestFixture view;
    const ScorePageDecorOptions start = view.view->pageDecorOptions();
    // Brushes and pens are compared as a whole, so their colours, widths and styles need no
    // separate checks for the view.
    EXPECT_EQ(start.otherPagesBrush, options.otherPagesBrush);
    EXPECT_EQ(start.currentPagePen, options.currentPagePen);
    EXPECT_EQ(start.pageFramePen, options.pageFramePen);
    EXPECT_EQ(start.maxNumberSize, 40);
    ScorePageDecorOptions changed = options;
    changed.pageNumbersVisible = true;
    changed.maxNumberSize = 24;
    view.view->setPageDecorOptions(changed);
    // Changing the caller's object after handing it over must not reach the view, which still
    // reports 24.
    changed.maxNumberSize = 99;
    EXPECT_TRUE(view.view->pageDecorOptions().pageNumbersVisible);
    EXPECT_EQ(view.view->pageDecorOptions().maxNumberSize, 24);
}
