// The items of voltas, octave lines, note lines and trills, built on their
// own (no owner: line distance 100, stave scale 160, 5 scene units to a stored
// unit) or in a score where the system's end matters.
#include "ItemTestSupport.h"

#include "drawobj/CTrillObj.h"
#include "drawobj/CVoltaObj.h"
#include "items/NotelinesItem.h"
#include "items/VoltaItems.h"
#include "model/NoteObj.h"
#include "view/GraphicsCharsItem.h"
#include "view/ItemBuildContext.h"
#include "view/StaveItem.h"
#include "view/ZoreduvViewImpl.h"

#include <QFontInfo>
#include <QGraphicsLineItem>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <gtest/gtest.h>

namespace spanitemstest {

// Collects the direct children of class T, derived classes included, in stacking order;
// grandchildren are left out. Tests that take first() or last() depend on that order, so an item
// that adds its children in another sequence changes which hook or line they look at.
template <class T>
QList<T*> children(const QGraphicsItem* item)
{
    QList<T*> out;
    for (QGraphicsItem* child : item->childItems()) {
        if (auto* c = dynamic_cast<T*>(child))
            out.append(c);
    }
    return out;
}

// The horizontal segments of a path as (start x, end x), in path order.
QList<QPair<double, double>> horizontalSegments(const QPainterPath& path)
{
    QList<QPair<double, double>> out;
    QPointF at;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // A line counts only if y stays the same and x changes, which drops upright hooks and
        // lines of no length. A move to (128, 0) followed by a line to (192, 0) gives the pair
        // (128, 192).
        if (e.isLineTo() && e.y == at.y() && e.x != at.x())
            out.append(qMakePair(at.x(), e.x));
        // Updated for moves as well as lines, so the segment after a gap starts where the path was
        // set down again and not at the end of the previous dash.
        at = QPointF(e.x, e.y);
    }
    return out;
}

// What a glyph run of a span item must show: its text, and whether it is a
// music symbol (drawn with the music font) or text (the brackets).
struct ExpectedRun
{
    QString text;
    bool music;
};

// Every run shows its text from a font that really holds it, with ink: music
// symbols from Bravura, whichever fonts the system has besides.
::testing::AssertionResult runsShow(const QList<GraphicsCharsItem*>& runs, const QList<ExpectedRun>& expected)
{
    if (runs.size() != expected.size())
        return ::testing::AssertionFailure() << runs.size() << " runs, expected " << expected.size();
    for (int i = 0; i < runs.size(); ++i) {
        const GraphicsCharsItem* run = runs.at(i);
        const QString shown = run->text();
        // Writes each character as its code, since music symbols from the private use area would
        // be unreadable in a log. Every code ends with a space, which is why the message goes on
        // with "instead of" directly.
        const auto codes = [](const QString& text) {
            QString out;
            for (const QChar c : text)
                out += QStringLiteral("U+%1 ").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
            return out.toStdString();
        };
        if (shown != expected.at(i).text)
            return ::testing::AssertionFailure()
                   << "run " << i << " shows " << codes(shown) << "instead of " << codes(expected.at(i).text);
        const QRawFont raw = QRawFont::fromFont(run->font());
        if (!raw.isValid())
            return ::testing::AssertionFailure() << "run " << i << ": no font for family '"
                                                 << run->font().family().toStdString() << "'";
        // QFontInfo gives the family the system really chose, whereas font().family() only repeats
        // what was asked for. The comparison therefore exposes a silent substitution by another
        // font, even one that holds the same code.
        const QString drawnFamily = QFontInfo(run->font()).family();
        if (expected.at(i).music && drawnFamily != QLatin1String("Bravura"))
            return ::testing::AssertionFailure() << "run " << i << " is drawn with '" << drawnFamily.toStdString()
                                                 << "' (asked for '" << run->font().family().toStdString() << "')";
        for (const QChar c : shown) {
            if (!raw.supportsCharacter(c))
                return ::testing::AssertionFailure() << "run " << i << ": '" << raw.familyName().toStdString()
                                                     << "' lacks " << codes(QString(c));
        }
        if (run->boundingRect().width() <= 0 || run->boundingRect().height() <= 0)
            return ::testing::AssertionFailure() << "run " << i << " has no extent";
    }
    return ::testing::AssertionSuccess();
}

} // namespace spanitemstest

using namespace spanitemstest;

TEST(SpanItemsTest, VoltaNumberTexts)
{
    struct Case
    {
        int first;
        int last;
        bool all;
        const char* text;   // empty: no number
    };
    // The first two cases share the range 1 to 3 and differ only in the flag: a range with a dash,
    // or each number written out. A range of one number collapses to that number. A last number
    // below the first, as in 3 to 2 or 1 to 0, gives no text.
    const Case cases[] = {
        {1, 3, false, "1. \u2013 3."}, {1, 3, true, "1. 2. 3."}, {2, 2, false, "2."},
        {3, 2, false, ""}, {1, 0, true, ""}, {10, 10, false, "10."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << "-" << c.last << " " << c.all);
        CVoltaObj volta(nullptr);
        volta.firstNumber = c.first;
        volta.lastNumber = c.last;
        volta.allNumbers = c.all;
        ItemBuildContext context;
        VoltaItem item(&volta, context);
        const QString expected = QString::fromUtf8(c.text);
        EXPECT_EQ(item.numberText(), expected);
        const QList<GraphicsCharsItem*> runs = glyphChildren(&item);
        ASSERT_EQ(runs.size(), expected.isEmpty() ? 0 : 1);
        if (!runs.isEmpty()) {
            EXPECT_EQ(runs.first()->text(), expected);
            // In stored units the run sits at (16, 64), which at 5 scene units each is (80, 320)
            // relative to the item.
            EXPECT_EQ(runs.first()->pos(), QPointF(volta.ScaleValue(16), volta.ScaleValue(64)));
            EXPECT_TRUE(item.boundingRect().contains(runs.first()->mapRectToParent(runs.first()->boundingRect())));
        }
    }
}

// A solid volta is made of child items, while a dotted one has no child for its line or hooks and
// offers a dash path instead. The checks therefore split on that flag and meet again for the
// outline and the colours.
TEST(SpanItemsTest, VoltaHooksLinesAndContinuations)
{
    struct Case
    {
        bool continuation;
        bool upBent;
        bool dotted;
        int hooks;
        bool numbers;
    };
    // A continuation loses its left hook and its number but keeps the right hook. The bend changes
    // only the side the hooks point to, and the dotted style leaves the presence of hooks and
    // numbers alone.
    const Case cases[] = {{false, false, false, 2, true},
                          {false, true, false, 2, true},
                          {true, false, false, 1, false},
                          {false, false, true, 2, true},
                          {true, true, true, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.continuation << " up " << c.upBent << " dotted " << c.dotted);
        CVoltaObj volta(nullptr);
        volta.lastNumber = 2;
        volta.continued = c.continuation;
        volta.upBent = c.upBent;
        volta.dotted = c.dotted;
        ItemBuildContext context;
        VoltaItem item(&volta, context);
        const QPoint a = volta.GetPos1Scaled();
        // The item starts one unit left of the object's scaled position, while length() is the
        // plain difference of the two ends. From here on coordinates are the item's own: the line
        // runs from (0, 0) to (length, 0).
        EXPECT_EQ(item.pos(), QPointF(a.x() - 1, a.y()));
        EXPECT_EQ(item.length(), volta.GetPos2Scaled().x() - a.x());
        EXPECT_EQ(item.hasLeftHook(), !c.continuation);
        EXPECT_TRUE(item.hasRightHook());
        EXPECT_EQ(glyphChildren(&item).size(), c.numbers ? 1 : 0);
        const double hy = c.upBent ? -320 : 320;
        if (!c.dotted) {
            const QList<QGraphicsLineItem*> hooks = children<QGraphicsLineItem>(&item);
            ASSERT_EQ(hooks.size(), c.hooks);
            // The right hook is the last line child, both when it follows a left hook and when it
            // is the only one.
            EXPECT_EQ(hooks.last()->line(), QLineF(item.length(), 0, item.length(), hy));
            ASSERT_EQ(children<NotelineItem>(&item).size(), 1);
            EXPECT_EQ(children<NotelineItem>(&item).first()->length(), item.length());
            EXPECT_TRUE(item.dashPath().isEmpty());
        } else {
            EXPECT_TRUE(children<QGraphicsLineItem>(&item).isEmpty());
            EXPECT_TRUE(children<NotelineItem>(&item).isEmpty());
            EXPECT_EQ(item.pen().widthF(), 10);   // a tenth of the line distance
            // Dashes of (|hy| + 2) / 5 with gaps as long, up to the end of the line.
            const auto segments = horizontalSegments(item.dashPath());
            // With |hy| = 320 the dash is (320 + 2) / 5 = 64 in whole numbers, so the first dash
            // is 0 to 64 and the second starts at 2 * 64 = 128.
            ASSERT_FALSE(segments.isEmpty());
            EXPECT_EQ(segments.first(), qMakePair(0.0, 64.0));
            EXPECT_EQ(segments.at(1).first, 128.0);
            // The line ends in a gap: the last dash stops a gap before its end.
            EXPECT_EQ(segments.last(), qMakePair(item.length() - 128, item.length() - 64));
        }
        // The outline covers the line and the hooks' ends.
        EXPECT_TRUE(item.shape().contains(QPointF(item.length() / 2, 0)));
        EXPECT_TRUE(item.shape().contains(QPointF(item.length(), hy * 0.9)));
        if (item.hasLeftHook())
            EXPECT_TRUE(item.shape().contains(QPointF(0, hy * 0.9)));
        else
            EXPECT_FALSE(item.shape().contains(QPointF(0, hy * 0.9)));
        // A dotted volta has no line child and a continuation no number, so one or both of the
        // loops below may have nothing to visit.
        item.setChildColor(QColor(5, 6, 7), true);
        for (GraphicsCharsItem* run : glyphChildren(&item))
            EXPECT_EQ(run->color(), QColor(5, 6, 7));
        for (NotelineItem* line : children<NotelineItem>(&item))
            EXPECT_EQ(line->color(), QColor(5, 6, 7));
    }
}

TEST(SpanItemsTest, AVoltaRunningPastItsSystemHasNoRightHook)
{
    ItemFixture f({QStringLiteral("treble 4/4 c4 d e f | g a b c'")});
    NoteObj* owner = f.object(3);
    auto* volta = new CVoltaObj(owner);
    // Twenty notes are more than the whole voice has, so the range cannot end within the system.
    volta->SetNoteRange(20);
    volta->lastNumber = 1;
    owner->InsertDrawObj(volta);
    f.build();
    auto* item = dynamic_cast<VoltaItem*>(volta->ItemAt(f.impl(), f.impl()->buildContext(0).page));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->hasLeftHook());
    EXPECT_FALSE(item->hasRightHook());
    EXPECT_EQ(children<QGraphicsLineItem>(item).size(), 1);
    EXPECT_EQ(item->numberText(), QStringLiteral("1."));
}

TEST(SpanItemsTest, OctaveLinesSignsParenthesesAndTheirSolidEnd)
{
    struct Case
    {
        bool continuation;
        bool courtesy;
        int runs;
    };
    // The courtesy flag matters only for a continuation: with it the sign is repeated between
    // brackets, which makes three runs, and without it no sign is shown. At the true start the
    // sign stands alone whatever the flag says.
    const Case cases[] = {{false, true, 1}, {true, true, 3}, {true, false, 0}, {false, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.continuation << " courtesy " << c.courtesy);
        COctaveClefObj octave(nullptr);
        octave.x2 = 400;
        octave.continued = c.continuation;
        octave.courtesyRepeat = c.courtesy;
        ItemBuildContext context;
        OctaveClefItem item(&octave, context);
        const QList<GraphicsCharsItem*> runs = glyphChildren(&item);
        ASSERT_EQ(runs.size(), c.runs);
        if (c.runs == 3) {
            EXPECT_EQ(runs.first()->text(), QStringLiteral("("));
            EXPECT_EQ(runs.last()->text(), QStringLiteral(")"));
            EXPECT_LT(runs.at(0)->pos().x(), runs.at(1)->pos().x());
            EXPECT_LT(runs.at(1)->pos().x(), runs.at(2)->pos().x());
        }
        // With 5 scene units to a stored unit, size is 160, the hook k is 240 and a dash h is (240
        // + 2) / 4 = 60 in whole numbers.
        const int size = octave.ScaleValue(32);
        const int k = octave.ScaleValue(48);
        const int h = (k + 2) / 4;
        if (c.runs == 0)
            EXPECT_EQ(item.dashStart(), size / 2) << "a bare dashed line";
        else
            EXPECT_GT(item.dashStart(), size / 2);
        const auto segments = horizontalSegments(item.dashPath());
        ASSERT_GE(segments.size(), 2);
        EXPECT_EQ(segments.first().first, item.dashStart());
        EXPECT_EQ(segments.first().second - segments.first().first, h);
        // About two sign sizes of solid line before the hook.
        const double solid = segments.last().second - segments.last().first;
        EXPECT_EQ(segments.last().second, item.length());
        // The solid piece may be from 260 up to just under 380 long. The window of 2 * h = 120
        // leaves room for where the dashes happen to stop, which shifts with dashStart().
        EXPECT_GE(solid, 2 * size - h);
        EXPECT_LT(solid, 2 * size + h);
        const QPainterPath::Element last = item.dashPath().elementAt(item.dashPath().elementCount() - 1);
        EXPECT_EQ(QPointF(last.x, last.y), QPointF(item.length(), k)) << "the hook down at the end";
        EXPECT_TRUE(item.shape().contains(QPointF(item.length() / 2, 0)));
    }
}

TEST(SpanItemsTest, OctaveSignsAndBracketsComeFromFontsThatHoldThem)
{
    // Without a score the items draw with the library's own music font: its
    // symbols are Bravura's glyphs, the brackets the text font's.
    const QString ottava = QString(QChar(0xE511));        // ottavaAlta
    const QString quindicesima = QString(QChar(0xE515));  // quindicesimaAlta
    const QString eight = QString(QChar(0xE07D));         // clef8, the bare number
    struct Case
    {
        const char* name;
        int octave;
        bool suffix;
        bool continuation;
        QList<ExpectedRun> runs;
    };
    // The octave number and the suffix flag choose the symbol: one octave and two octaves have
    // their own sign, and without the suffix one octave shows the bare figure. A repeat puts the
    // same symbol between brackets, which are the only runs not held to the music font.
    const Case cases[] = {
        {"8va", 1, true, false, {{ottava, true}}},
        {"15ma", 2, true, false, {{quindicesima, true}}},
        {"8 without suffix", 1, false, false, {{eight, true}}},
        {"courtesy repeat", 1, true, true, {{QStringLiteral("("), false}, {ottava, true}, {QStringLiteral(")"), false}}},
        {"15ma courtesy repeat", 2, true, true,
         {{QStringLiteral("("), false}, {quindicesima, true}, {QStringLiteral(")"), false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COctaveClefObj octave(nullptr);
        octave.x2 = 400;
        octave.octave = c.octave;
        octave.showSuffix = c.suffix;
        octave.continued = c.continuation;
        octave.courtesyRepeat = true;
        ItemBuildContext context;
        OctaveClefItem item(&octave, context);
        EXPECT_TRUE(runsShow(glyphChildren(&item), c.runs));
    }
}

TEST(SpanItemsTest, NoteLinesKinds)
{
    CNotelinesObj empty(nullptr);
    empty.lines.FromQString(QStringLiteral("___________"));
    ItemBuildContext context;
    NotelinesItem none(&empty, context);
    EXPECT_TRUE(none.childItems().isEmpty());
    EXPECT_EQ(none.boundingRect(), QRectF(-50, -50, 100, 100));
    EXPECT_EQ(none.pos(), QPointF(empty.GetPos1Scaled()));
    EXPECT_EQ(none.statusInfo(), empty.description() + QStringLiteral(" (Grafikobjekt)"));

    CNotelinesObj lines(nullptr);
    lines.lines.FromQString(QStringLiteral("___________"));
    // The second argument picks the kind: 1 gives a NotelineItem, 2 a dashed QGraphicsLineItem.
    // The first is the position, counted upwards, so y is -100 times it: 5 lies at -500 and -2 at
    // 200.
    lines.lines.SetLine(5, 1);
    lines.lines.SetLine(-2, 2);
    NotelinesItem item(&lines, context);
    const QList<NotelineItem*> solid = children<NotelineItem>(&item);
    const QList<QGraphicsLineItem*> dashed = children<QGraphicsLineItem>(&item);
    ASSERT_EQ(solid.size(), 1);
    ASSERT_EQ(dashed.size(), 1);
    EXPECT_EQ(solid.first()->lineWidth(), 10);
    EXPECT_EQ(dashed.first()->line().y1(), 200);   // position -2, below the reference
    // Qt counts dash patterns in pen widths, so with a pen of 5 the dashes are 10 and the gaps 20
    // units long.
    EXPECT_EQ(dashed.first()->pen().dashPattern(), (QVector<qreal>{2, 4}));
    EXPECT_EQ(dashed.first()->pen().widthF(), 5);
    const double length = lines.GetPos2Scaled().x() - lines.GetPos1Scaled().x();
    EXPECT_EQ(dashed.first()->line().x2(), length);
    // The rectangle has to reach half a line distance beyond the outermost lines, to -550 and 250;
    // one unit is allowed for rounding.
    EXPECT_LE(item.boundingRect().top(), -500 - 50 + 1);
    EXPECT_GE(item.boundingRect().bottom(), 200 + 50 - 1);
    item.setChildColor(QColor(1, 1, 1), true);
    EXPECT_EQ(solid.first()->color(), QColor(1, 1, 1));
    EXPECT_EQ(dashed.first()->pen().color(), QColor(1, 1, 1));
}

TEST(SpanItemsTest, TrillSignAndWaves)
{
    struct Case
    {
        bool tr;
        bool continuation;
        int x2;   // stored units; the waves step 64 (320 scene units)
        bool sign;
        double firstWave;   // -1: none
    };
    // The sign needs the flag and a start that is no continuation. With x2 at 20 the span is too
    // short for the first wave. Otherwise the waves begin at 72 * 5 = 360 after a sign and at 0
    // without one.
    const Case cases[] = {
        {true, false, 20, true, -1},             // shorter than half a step: the sign alone
        {true, false, 400, true, 72 * 5},        // waves after the sign and a gap
        {false, false, 400, false, 0},           // automatic placement without sign
        {true, true, 400, false, 0},             // a continuation starts with waves
    };
    // Placed by hand, the waves keep their distance from the start without a sign too.
    {
        // Contrast to the third case above: the same trill without sign, but placed by hand,
        // begins its waves at 48 * 5 = 240 and not at 0.
        CTrillObj trill(nullptr);
        trill.tr = false;
        trill.x2 = 400;
        trill.anchorMode.placement = AnchorMode::PlacementManual;
        ItemBuildContext context;
        TrillItem item(&trill, context);
        ASSERT_FALSE(glyphChildren(&item).isEmpty());
        EXPECT_EQ(glyphChildren(&item).first()->pos().x(), 48 * 5);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tr << " " << c.continuation << " " << c.x2);
        CTrillObj trill(nullptr);
        trill.tr = c.tr;
        trill.continued = c.continuation;
        trill.x2 = c.x2;
        // Set explicitly, because the placement decides where the waves begin when no sign is
        // shown.
        trill.anchorMode.placement = AnchorMode::PlacementAuto;
        ItemBuildContext context;
        TrillItem item(&trill, context);
        EXPECT_EQ(item.showsSign(), c.sign);
        const QList<GraphicsCharsItem*> runs = glyphChildren(&item);
        // Sign and waves are all glyph runs and the sign comes first, which is why the first wave
        // is at index 1 or 0 below.
        ASSERT_EQ(runs.size(), (c.sign ? 1 : 0) + item.waveCount());
        if (c.firstWave < 0) {
            EXPECT_EQ(item.waveCount(), 0);
        } else {
            ASSERT_GT(item.waveCount(), 0);
            EXPECT_EQ(runs.at(c.sign ? 1 : 0)->pos().x(), c.firstWave);
            const double length = trill.GetPos2Scaled().x() - trill.GetPos1Scaled().x();
            // Even the last wave has to start more than half a step, 160 units, before the end of
            // the span.
            EXPECT_LT(runs.last()->pos().x(), length - 160);
        }
        for (GraphicsCharsItem* run : runs)
            EXPECT_TRUE(item.boundingRect().contains(run->mapRectToParent(run->boundingRect())));
    }
}

TEST(SpanItemsTest, TrillSignAndWavesComeFromBravura)
{
    const ExpectedRun sign{QString(QChar(0xE566)), true};   // ornamentTrill
    const ExpectedRun wave{QString(QChar(0xE56C)), true};   // the wavy line's segment
    struct Case
    {
        const char* name;
        bool tr;
        bool continuation;
        int x2;
        QList<ExpectedRun> runs;   // the first runs; waves repeat the last
    };
    const Case cases[] = {
        {"sign alone", true, false, 20, {sign}},
        {"sign and waves", true, false, 400, {sign, wave}},
        {"waves alone", false, false, 400, {wave}},
        {"continuation", true, true, 400, {wave}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTrillObj trill(nullptr);
        trill.tr = c.tr;
        trill.continued = c.continuation;
        trill.x2 = c.x2;
        trill.anchorMode.placement = AnchorMode::PlacementAuto;
        ItemBuildContext context;
        TrillItem item(&trill, context);
        const QList<GraphicsCharsItem*> runs = glyphChildren(&item);
        QList<ExpectedRun> expected = c.runs;
        // Fills up with the last symbol until both lists are equally long. In the sign-alone case
        // the filler is the sign itself, so an unwanted wave is caught as a wrong text.
        while (expected.size() < runs.size())
            expected.append(expected.last());
        EXPECT_GE(runs.size(), c.runs.size());
        EXPECT_TRUE(runsShow(runs, expected));
    }
}

TEST(SpanItemsTest, ADottedVoltaShowsNoCollisionMarkUnlessHoveredOrSelected)
{
    ItemFixture f({QStringLiteral("treble 4/4 c4 d e f | g a b c'")});
    auto* solid = new CVoltaObj(f.object(2));
    f.object(2)->InsertDrawObj(solid);
    auto* dotted = new CVoltaObj(f.object(4));
    dotted->dotted = true;
    f.object(4)->InsertDrawObj(dotted);
    ScoreCollisionOptions options = f.impl()->collisionOptions();
    options.collisionHighlightMask = 1;
    f.impl()->setCollisionOptions(options);
    f.build(true);
    // Without a valid colour the solid volta could show no mark either, and the comparison below
    // would fail because of the setup.
    ASSERT_TRUE(f.impl()->collisionColor(1).isValid());
    for (CVoltaObj* volta : {solid, dotted}) {
        SCOPED_TRACE(volta->dotted ? "dotted" : "solid");
        auto* item = dynamic_cast<VoltaItem*>(volta->ItemAt(f.impl(), f.impl()->buildContext(0).page));
        ASSERT_NE(item, nullptr);
        item->setCollisionMarks(1);
        const QRectF r = item->boundingRect();
        // One pixel stands for one scene unit, with a border of one pixel on each side. The
        // painter and the probe point below use the same shift.
        QImage image(r.size().toSize() + QSize(2, 2), QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            // The scope ends the painter before the pixel is read.
            QPainter painter(&image);
            painter.translate(-r.topLeft() + QPointF(1, 1));
            // A direct call of paint() draws just the item's own part and none of its children, so
            // the solid volta's line, hooks and number leave the image untouched.
            item->paint(&painter, nullptr, nullptr);
        }
        // A point of the outline beside the line, where only the mark fills.
        const QPoint probe = (QPointF(item->length() / 2, -20) - r.topLeft() + QPointF(1, 1)).toPoint();
        EXPECT_EQ(image.pixelColor(probe) != QColor(Qt::white), !volta->dotted);
    }
}
