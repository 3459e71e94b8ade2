// The syllable items of a chord's lyrics: the text and what joins it to the
// next syllable (hyphen, extender line, melisma hyphens), and the click that
// puts the lyrics cursor into a syllable.
#include "ItemTestSupport.h"

#include "api/ZoreduvImpl.h"
#include "drawobj/CSlurObj.h"
#include "items/LyricSyllableItem.h"
#include "layout/CScoreLayout.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "view/GraphicsCharsItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QAction>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPen>

#include <gtest/gtest.h>

namespace lyricsyllableitemtest {

// One voice of quarter chords with lyrics given as edit texts, one per chord
// ("" for none); the chords can be moved before the items are built.
struct LyricFixture
{
    // objects 0 and 1 are clef and meter; chords from index 2 on.
    explicit LyricFixture(const QString& music = QStringLiteral("treble 4/4 c4 d e f ||")) : f({music}) {}

    NChord* chord(int n) const
    {
        int seen = 0;
        VozOvudo* voice = f.voice();
        for (int i = 0; i < voice->NNoteObjs(); ++i) {
            if (auto* c = dynamic_cast<NChord*>(voice->GetNoteObj(i))) {
                if (seen++ == n)
                    return c;
            }
        }
        return nullptr;
    }
    void setSyllables(const QStringList& editTexts, int verse = 0)
    {
        for (int n = 0; n < editTexts.size(); ++n) {
            LyricSyllable rec;
            rec.FromEditText(editTexts.at(n));
            chord(n)->SetVerse(verse, rec);
        }
    }
    // The chord's x relative to the first chord.
    void placeChord(int n, int dx) { chord(n)->x = chord(0)->x + dx; }
    // Builds the notes' items, then the voice's syllables alone.
    void build(bool colorMode = false)
    {
        f.build(colorMode);
        f.voice()->LayoutLyrics(f.impl());
    }
    LyricSyllableItem* syllable(int n, int verse = 0) const
    {
        return dynamic_cast<LyricSyllableItem*>(chord(n)->itemFor(f.impl(), verse));
    }
    int lineDist() const { return f.lineDist(); }
    CScoreLayout& layout() const { return f.score->layout; }

    ItemFixture f;
};

QList<QGraphicsLineItem*> extenderLines(const QGraphicsItem* item)
{
    QList<QGraphicsLineItem*> lines;
    for (QGraphicsItem* child : item->childItems()) {
        if (auto* line = dynamic_cast<QGraphicsLineItem*>(child))
            lines.append(line);
    }
    return lines;
}

// The x of every "-" glyph of a syllable item, in child order.
QList<double> hyphenXs(const QGraphicsItem* item)
{
    QList<double> xs;
    for (GraphicsCharsItem* chars : glyphChildren(item)) {
        if (chars->text() == QStringLiteral("-"))
            xs.append(chars->pos().x());
    }
    return xs;
}

GraphicsCharsItem* textChild(const LyricSyllableItem* item)
{
    const QList<GraphicsCharsItem*> children = glyphChildren(item);
    return children.isEmpty() ? nullptr : children.first();
}

int textWidth(const QString& text, const QFont& font)
{
    return ZoreduvImpl::instance()->GetTextExtent(text, font).width();
}

} // namespace lyricsyllableitemtest

using lyricsyllableitemtest::LyricFixture;

TEST(LyricSyllableItemTest, LastSyllableWithHyphenIsCentredWithoutItsDash)
{
    LyricFixture f;
    f.setSyllables({QStringLiteral("Hal-"), QStringLiteral("lo"), QStringLiteral("Welt"), QStringLiteral("En-")});
    f.build();
    // The last syllable has no next chord to join: it shows " -" after its text.
    LyricSyllableItem* last = f.syllable(3);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->shownText(), QStringLiteral("En -"));
    GraphicsCharsItem* text = lyricsyllableitemtest::textChild(last);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("En -"));
    const int w = lyricsyllableitemtest::textWidth(QStringLiteral("En"), text->font());
    EXPECT_DOUBLE_EQ(text->pos().x(), f.chord(3)->HeadWidth() / 2 - w / 2);
    EXPECT_TRUE(lyricsyllableitemtest::hyphenXs(last).isEmpty());
    // The others show their text alone.
    EXPECT_EQ(f.syllable(0)->shownText(), QStringLiteral("Hal"));
    EXPECT_EQ(f.syllable(2)->shownText(), QStringLiteral("Welt"));
}

TEST(LyricSyllableItemTest, HyphenInTheGapOrSkippedWhenTheGapIsNarrow)
{
    struct Case
    {
        int gapToLdHalf;     // the gap between the syllables minus half a line distance
        bool maySkip;
        bool hyphen;
    };
    const Case cases[] = {
        {-1, true, false},  // narrower than half a line distance: skipped
        {-1, false, true},  // ... unless hyphens may not be skipped
        {0, true, true},    // exactly half a line distance keeps it
        {400, true, true},
    };
    for (const Case& c : cases) {
        LyricFixture f;
        f.setSyllables({QStringLiteral("<ab-"), QStringLiteral("<cd")});
        f.layout().maySkipHyphens = c.maySkip;
        f.build();
        // Left-aligned syllables start at their chords; the gap is measured from the first one's end.
        GraphicsCharsItem* text = lyricsyllableitemtest::textChild(f.syllable(0));
        ASSERT_NE(text, nullptr);
        const int w = lyricsyllableitemtest::textWidth(QStringLiteral("ab"), text->font());
        const int ld = f.lineDist();
        const int dx = w + ld / 2 + c.gapToLdHalf;
        f.placeChord(1, dx);
        f.build();
        const QList<double> xs = lyricsyllableitemtest::hyphenXs(f.syllable(0));
        ASSERT_EQ(xs.size(), c.hyphen ? 1 : 0) << c.gapToLdHalf << " " << c.maySkip;
        if (c.hyphen)
            EXPECT_DOUBLE_EQ(xs.first(), (w + dx) / 2) << c.gapToLdHalf;
    }
}

TEST(LyricSyllableItemTest, ExtenderLinesForLineDistance180)
{
    LyricFixture probe;
    ASSERT_EQ(probe.lineDist(), 180);
    struct Case
    {
        const char* what;
        bool lastChord;   // the extender is on the voice's last chord (else it runs to the next chord)
        int length;       // the room the line would have
        bool drawn;
    };
    // Between two chords an extender needs more than 2h = 180; at the voice's end more than h / 2 = 45.
    const Case cases[] = {
        {"to next, 180", false, 180, false},
        {"to next, 181", false, 181, true},
        {"at end, 45", true, 45, false},
        {"at end, 46", true, 46, true},
    };
    for (const Case& c : cases) {
        LyricFixture f(c.lastChord ? QStringLiteral("treble 4/4 c2 d2") : QStringLiteral("treble 4/4 c4 d e f ||"));
        const int hw = f.chord(0)->HeadWidth();
        if (c.lastChord) {
            // A syllable of nothing but an extender on the voice's last chord.
            f.setSyllables({QString(), QStringLiteral("_")});
            NChord* last = f.chord(1);
            // The line runs to the space in front of the object that follows (here the bar's end).
            auto* following = const_cast<NoteObj*>(last->NextObj());
            ASSERT_NE(following, nullptr) << c.what;
            following->x = last->x + hw + c.length + following->DxLeftSpace();
        } else {
            f.setSyllables({QStringLiteral("_")});
            // The line runs from the head's end to the next chord's head end.
            f.placeChord(1, c.length);
        }
        f.build();
        LyricSyllableItem* item = f.syllable(c.lastChord ? 1 : 0);
        ASSERT_NE(item, nullptr) << c.what;
        const QList<QGraphicsLineItem*> lines = lyricsyllableitemtest::extenderLines(item);
        ASSERT_EQ(lines.size(), c.drawn ? 1 : 0) << c.what;
        if (!c.drawn)
            continue;
        const QLineF line = lines.first()->line();
        EXPECT_DOUBLE_EQ(line.x1(), hw) << c.what;
        EXPECT_DOUBLE_EQ(line.x2() - line.x1(), c.length) << c.what;
        const QPen pen = lines.first()->pen();
        EXPECT_DOUBLE_EQ(pen.widthF(), 11.0);
        EXPECT_EQ(pen.capStyle(), Qt::FlatCap);
    }
}

TEST(LyricSyllableItemTest, MelismaHyphensEveryStepUpToTheNextSyllable)
{
    struct Case
    {
        int span;                 // from the end of the syllable to the next syllable
        QList<int> hyphens;       // their x, relative to the end of the syllable
    };
    // melismDist 10 at LD 180: a step of 1800. From 1000 to 6000 the hyphens stand at 2600 and 4400.
    const Case cases[] = {
        {5000, {1600, 3400}},
        {1800, {900}},  // not more than one step: a single hyphen in the middle
        {1000, {500}},
        {0, {}},
    };
    for (const Case& c : cases) {
        LyricFixture f;
        ASSERT_EQ(f.lineDist(), 180);
        f.layout().melismDist = 10;
        f.setSyllables({QStringLiteral("Ah="), QString(), QString(), QStringLiteral("<la")});
        f.build();
        GraphicsCharsItem* text = lyricsyllableitemtest::textChild(f.syllable(0));
        ASSERT_NE(text, nullptr);
        const int from = int(text->mapRectToParent(text->boundingRect()).right());
        f.placeChord(3, from + c.span);
        f.build();
        QList<int> offsets;
        for (double x : lyricsyllableitemtest::hyphenXs(f.syllable(0)))
            offsets.append(int(x) - from);
        EXPECT_EQ(offsets, c.hyphens) << c.span;
        // The chords in between have no verse and no syllable item.
        EXPECT_EQ(f.syllable(1), nullptr);
    }
}

TEST(LyricSyllableItemTest, ExtenderOfTheFirstChordStartsWhereAContinuedSlurBegins)
{
    for (const bool continued : {false, true}) {
        LyricFixture f;
        f.setSyllables({QStringLiteral("_")});
        NChord* first = f.chord(0);
        auto* slur = new CSlurObj(first);
        slur->points[0] = QPoint(-600, 0);
        slur->continued = continued;
        first->InsertDrawObj(slur, nullptr);
        f.placeChord(1, 2000);
        f.build();
        const QList<QGraphicsLineItem*> lines = lyricsyllableitemtest::extenderLines(f.syllable(0));
        ASSERT_EQ(lines.size(), 1) << continued;
        const double start = lines.first()->line().x1();
        if (continued) {
            // The slur from the previous system starts in front of the chord: so does the line.
            EXPECT_EQ(start, slur->AbsolutePoint(0).x() - slur->AnchorPoint(false).x());
            EXPECT_LT(start, 0.0);
        } else {
            EXPECT_EQ(start, first->HeadWidth());
        }
    }
}

TEST(LyricSyllableItemTest, ClickPutsTheLyricsCursorOnTheClickedCharacter)
{
    LyricFixture f;
    f.setSyllables({QStringLiteral("Hal"), QStringLiteral("Welt")});
    f.build();
    ZoreduvView* view = f.f.view.view.get();
    view->setInteractionFlags(view->interactionFlags() | 0x80);
    LyricSyllableItem* item = f.syllable(1);
    ASSERT_NE(item, nullptr);
    GraphicsCharsItem* text = lyricsyllableitemtest::textChild(item);
    ASSERT_NE(text, nullptr);
    const QString word = QStringLiteral("Welt");
    const double y = text->mapRectToParent(text->boundingRect()).center().y();
    auto press = [&](double x) {
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
        event.setButton(Qt::LeftButton);
        event.setButtons(Qt::LeftButton);
        event.setPos(QPointF(x, y));
        event.setScenePos(item->mapToScene(QPointF(x, y)));
        f.f.impl()->scene()->sendEvent(item, &event);
        return view->selection();
    };
    for (int i = 0; i < word.size(); ++i) {
        // The middle of character i as drawn.
        const double x = text->pos().x() + lyricsyllableitemtest::textWidth(word.left(i), text->font())
                         + lyricsyllableitemtest::textWidth(word.mid(i, 1), text->font()) / 2.0;
        const TSelection sel = press(x);
        EXPECT_TRUE(sel.lyricsMode) << i;
        EXPECT_EQ(sel.verse, 0) << i;
        EXPECT_EQ(sel.cursor.object, f.f.voice()->objects.indexOf(f.chord(1))) << i;
        EXPECT_EQ(sel.textPos, i) << i;
    }
    // Beside the text: the cursor goes to the syllable's start.
    press(text->pos().x() + lyricsyllableitemtest::textWidth(word, text->font()) + 400);
    EXPECT_EQ(view->selection().textPos, 0);

    // A context click on the syllable that holds the lyrics cursor keeps the cursor's character;
    // on another syllable it reports that syllable's start.
    press(text->pos().x() + lyricsyllableitemtest::textWidth(word.left(2), text->font())
          + lyricsyllableitemtest::textWidth(word.mid(2, 1), text->font()) / 2.0);
    ASSERT_EQ(view->selection().textPos, 2);
    QList<QPair<int, TSelection>> reported;
    QObject::connect(view, &ZoreduvView::si_contextClicked,
                     [&](ZoreduvView::ClickContext kind, const TSelection& sel, QPoint, QAction*) {
                         reported.append(qMakePair(int(kind), sel));
                     });
    auto contextClick = [&](LyricSyllableItem* target) {
        QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
        event.setPos(target->boundingRect().center());
        event.setScenePos(target->mapToScene(target->boundingRect().center()));
        f.f.impl()->scene()->sendEvent(target, &event);
    };
    contextClick(item);
    contextClick(f.syllable(0));
    ASSERT_EQ(reported.size(), 2);
    EXPECT_EQ(reported[0].first, int(ZoreduvView::CLICK_LYRICS));
    EXPECT_TRUE(reported[0].second.lyricsMode);
    EXPECT_EQ(reported[0].second.textPos, 2);
    EXPECT_EQ(reported[1].second.cursor.object, f.f.voice()->objects.indexOf(f.chord(0)));
    EXPECT_EQ(reported[1].second.textPos, 0);
}
