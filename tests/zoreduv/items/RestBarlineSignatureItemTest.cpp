// Rest, barline, clef, meter and key items, checked through their children.
#include "ItemTestSupport.h"

#include "base/MusicFontRegistry.h"
#include "items/BarlineItem.h"
#include "items/MusicGlyphs.h"
#include "items/RestItem.h"
#include "items/SignatureItems.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/ClefObj.h"
#include "model/ExplicitBarline.h"
#include "model/ImplicitBarline.h"
#include "model/MeterObj.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "view/GraphicsCharsItem.h"
#include "view/StaveItem.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsRectItem>

#include <algorithm>

#include <gtest/gtest.h>

namespace restbarlinetest {

// Collects the rectangles of the direct children, sorted by left edge, so that callers can index
// them from left to right whatever order the item created them in. Rectangles with the same left
// edge come in no fixed order.
QVector<QRectF> rectChildren(const QGraphicsItem* item)
{
    QVector<QRectF> rects;
    for (QGraphicsItem* c : item->childItems()) {
        if (auto* r = dynamic_cast<QGraphicsRectItem*>(c))
            rects.append(r->rect());
    }
    std::sort(rects.begin(), rects.end(), [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
    return rects;
}

// Matches the whole text of a glyph child, so callers pass the mapped glyph and not the raw code.
// Two glyphs at the same x, such as dots one above the other, both count.
QVector<double> glyphXs(const QGraphicsItem* item, const QString& text)
{
    QVector<double> xs;
    for (GraphicsCharsItem* g : glyphChildren(item)) {
        if (g->text() == text)
            xs.append(g->pos().x());
    }
    std::sort(xs.begin(), xs.end());
    return xs;
}

// The item of the first object of a type in a voice of stave 0.
QGraphicsItem* firstOfType(const ItemFixture& f, int type, int voice = 0)
{
    // Each position can hold a chain of linked objects, so the inner loop follows LinkedObj()
    // before moving on. The first match decides: if that object has no item in this view the
    // result is null, just as when the type does not occur.
    for (int i = 0; i < f.voice(0, voice)->NNoteObjs(); ++i) {
        for (NoteObj* obj = f.object(i, 0, voice); obj; obj = obj->LinkedObj()) {
            if (obj->Type() == type)
                return obj->items.value(f.impl());
        }
    }
    return nullptr;
}

} // namespace restbarlinetest

TEST(RestItemTest, GlyphsByDuration)
{
    const struct
    {
        const char* music;
        int code;
    } cases[] = {{"r0", 0xB0}, {"r1", 0x49}, {"r2", 0x4A}, {"r4", 0x4B}, {"r8", 0x4C}, {"r16", 0x4D}, {"r32", 0x4E}};
    for (const auto& c : cases) {
        ItemFixture f({QStringLiteral("treble 4/4 %1").arg(QLatin1String(c.music))});
        f.build();
        // Object 0 is the clef and object 1 the meter, so the music after "treble 4/4" starts at
        // index 2.
        auto* rest = f.itemAs<RestItem>(2);
        ASSERT_NE(rest, nullptr) << c.music;
        EXPECT_EQ(glyphTexts(rest), mappedGlyph(c.code)) << c.music;
        EXPECT_EQ(rest->statusInfo(), QStringLiteral("Pause"));
    }
    // Dots follow the glyph U/2 apart, starting right of it.
    ItemFixture f({QStringLiteral("treble 4/4 r4.. r16 r2")});
    f.build();
    // The double-dotted quarter, the sixteenth and the half fill the bar: 7/16 + 1/16 + 8/16. Only
    // item 2 is searched, so its two dots are the ones found; at a line distance of 180 they stand
    // 90 apart.
    const QVector<double> dots = restbarlinetest::glyphXs(f.item(2), mappedGlyph(0x2E));
    ASSERT_EQ(dots.size(), 2);
    EXPECT_DOUBLE_EQ(dots.at(1) - dots.at(0), f.lineDist() / 2);
}

TEST(RestItemTest, MultiBarRests)
{
    ItemFixture f({QStringLiteral("treble 4/4 r1*7")});
    auto* rest = dynamic_cast<Rest*>(f.object(2));
    ASSERT_NE(rest, nullptr);
    // The count must be 7 for the expectations below, which split it as 4 + 2 + 1.
    ASSERT_EQ(rest->NBars(), 7);
    rest->SetCommonDuration(false);
    f.build();
    const int U = f.lineDist();
    // Church style: four bars, two bars, one bar, 2U apart.
    EXPECT_EQ(restbarlinetest::glyphXs(f.item(2), mappedGlyph(0xB1)), QVector<double>{0});
    // Comparing whole vectors also proves that each glyph occurs just once. With U at 180 the
    // three stand at 0, 360 and 720.
    EXPECT_EQ(restbarlinetest::glyphXs(f.item(2), mappedGlyph(0xB0)), QVector<double>{double(2 * U)});
    EXPECT_EQ(restbarlinetest::glyphXs(f.item(2), mappedGlyph(0x49)), QVector<double>{double(4 * U)});

    // Bar style with the count above: the H of three rectangles and "7" centred above it.
    rest->SetCommonDuration(true);
    // Both settings are made on the model, so the item has to be built again before its children
    // can be read.
    rest->SetNumberPlacement(1);
    f.build();
    const QVector<QRectF> bars = restbarlinetest::rectChildren(f.item(2));
    ASSERT_EQ(bars.size(), 3);
    const int W = U * rest->width;
    // The crossbar is looked up by its width, because sorting by left edge does not say whether it
    // or the left upright comes first.
    const auto widest = std::max_element(bars.begin(), bars.end(),
                                         [](const QRectF& a, const QRectF& b) { return a.width() < b.width(); });
    // Top and height are set to zero on both sides, so only the crossbar's start and length are
    // compared: it runs from 0 to W.
    EXPECT_EQ(QRectF(widest->left(), 0, widest->width(), 0), QRectF(0, 0, W, 0));
    // The last rectangle in the sorted order is the right upright, which begins where the crossbar
    // ends.
    EXPECT_DOUBLE_EQ(bars.at(2).left(), W);
    EXPECT_DOUBLE_EQ(bars.at(2).height(), 2 * U);
    const QList<GraphicsCharsItem*> number = glyphChildren(f.item(2));
    ASSERT_EQ(number.size(), 1);
    EXPECT_EQ(number.first()->alignment(), int(Qt::AlignHCenter));
    // Scene y grows downwards, so a smaller y means the number is above the bars.
    EXPECT_LT(number.first()->pos().y(), bars.at(0).top());
    QFont drawn;
    EXPECT_EQ(number.first()->text(), MusicGlyphs(f.score.get()).text(Stave::MusicFont(false), QStringLiteral("7"), drawn));
}

TEST(RestItemTest, WholeRestLedgerLineAndColours)
{
    const int U = 180;
    // A whole rest of a voice with stems up is drawn one line higher; shifted up by one more line it leaves the stave.
    for (int shift : {0, 1}) {
        ItemFixture f({QStringLiteral("treble 4/4 r1")});
        f.voice()->stemDir = 1;
        auto* rest = dynamic_cast<Rest*>(f.object(2));
        // 64 is the neutral position, and each step above it lifts the rest by one line distance.
        // With the line the stem direction adds, the glyph stands at -180 for shift 0 and at -360
        // for shift 1, where a ledger line appears.
        rest->verticalPos = quint8(64 + shift);
        f.build();
        // The expected positions are worked out from the constant 180, so the fixture's line
        // distance must agree with it.
        ASSERT_EQ(f.lineDist(), U);
        const QList<GraphicsCharsItem*> glyph = glyphChildren(f.item(2));
        ASSERT_EQ(glyph.size(), 1);
        EXPECT_DOUBLE_EQ(glyph.first()->pos().y(), -U - U * shift);
        EXPECT_EQ(childCount<NotelineItem>(f.item(2)), shift == 0 ? 0 : 1) << shift;
    }
    // Colour mode: an invisible filler rest shows colour 9, an invisible one colour 7, a hidden voice's rests grey.
    ItemFixture f({QStringLiteral("treble 4/4 s4 x4 r2 | & r1")});
    // The second argument chooses the current voice. Items 2, 3 and 4 are s4, x4 and r2 of voice
    // 0, while r1 after the "&" belongs to voice 1.
    f.build(true, 0);
    ASSERT_NE(f.itemAs<RestItem>(2), nullptr);
    ASSERT_NE(f.itemAs<RestItem>(4), nullptr);
    EXPECT_EQ(glyphChildren(f.item(2)).first()->color(), libraryColor(9));
    EXPECT_EQ(glyphChildren(f.item(3)).first()->color(), libraryColor(7));
    QGraphicsItem* otherRest = restbarlinetest::firstOfType(f, NoteObj::TypeRest, 1);
    ASSERT_NE(otherRest, nullptr);
    EXPECT_EQ(glyphChildren(otherRest).first()->color(), libraryColor(3));
    // In another voice the invisible rests are hidden; outside colour mode always.
    f.build(true, 1);
    EXPECT_FALSE(glyphChildren(f.item(2)).first()->isVisible());
    // Without colour mode the x4 rest is hidden although its item exists, and the plain r2 beside
    // it stays visible.
    f.build(false);
    EXPECT_FALSE(glyphChildren(f.item(3)).first()->isVisible());
    EXPECT_TRUE(glyphChildren(f.item(4)).first()->isVisible());
}

TEST(RestItemTest, ColourModeMarksSpecialRestsInColourSix)
{
    // Colour mode, current voice: a plain rest keeps its own colour; an
    // "onlySingle" rest and a rest of a triplet show library colour 6;
    // invisible rests show colour 9 (filler) or 7, but colour 6 when the stave
    // shows only one of its two voices.
    const QColor own = objectColor(0);
    struct Case
    {
        int index;
        bool oneOfTwoShown;
        QColor color;
    };
    // Indices 2 and 3 are the plain eighths, of which 3 is marked onlySingle below; 4 is the first
    // of the triplet, 7 is s4 and 8 is x4. With one of two voices shown, 7 and 8 change from their
    // own colours to 6, while 2 keeps its colour.
    const Case cases[] = {
        {2, false, own},             {3, false, libraryColor(6)}, {4, false, libraryColor(6)},
        {7, false, libraryColor(9)}, {8, false, libraryColor(7)}, {2, true, own},
        {3, true, libraryColor(6)},  {7, true, libraryColor(6)},  {8, true, libraryColor(6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.oneOfTwoShown);
        // A new fixture for each case keeps the suppressed voice of one case from leaking into the
        // next.
        ItemFixture f({QStringLiteral("treble 4/4 r8 r8 r8t r8t r8t s4 x4 | & r1 |")});
        // The flag is set on the model before the build, since the item takes its colour from
        // there.
        dynamic_cast<Rest*>(f.object(3))->onlySingle = true;
        ASSERT_TRUE(dynamic_cast<Rest*>(f.object(4))->IsIrregular());
        if (c.oneOfTwoShown) {
            // Suppressing voice 1 in a single-part layout is what brings the visible voices from
            // two down to one. The assertion after it confirms this, so that a wrong colour cannot
            // come from a layout that never changed.
            f.score->layout.singlePart = true;
            f.score->layout.StaveLayout(0)->voiceSuppressed[1] = true;
        }
        ASSERT_EQ(f.voice()->stave->NVoicesVisible(), c.oneOfTwoShown ? 1 : 2);
        f.build(true, 0);
        ASSERT_NE(f.itemAs<RestItem>(c.index), nullptr);
        const QList<GraphicsCharsItem*> glyphs = glyphChildren(f.item(c.index));
        ASSERT_FALSE(glyphs.isEmpty());
        EXPECT_EQ(glyphs.first()->color(), c.color);
    }
}

TEST(BarlineItemTest, TheSevenKinds)
{
    // Six kinds have a fixed number of lines and dots and fit in a table. The dashed line has its
    // own test below, because its number of rectangles depends on the height of the stave.
    const struct
    {
        const char* token;
        int kind;
        int lines;
        int dots;
    } cases[] = {{"bar", 0, 1, 0},       {"bar:double", 1, 2, 0},      {"bar:end", 2, 2, 0},
                 {"bar:repEnd", 3, 2, 2}, {"bar:repBegin", 4, 2, 2}, {"bar:repEndBegin", 5, 3, 4}};
    for (const auto& c : cases) {
        ItemFixture f({QStringLiteral("treble 4/4 c1 %1 c1").arg(QLatin1String(c.token))});
        f.build();
        auto* bar = dynamic_cast<ExplicitBarlineItem*>(restbarlinetest::firstOfType(f, NoteObj::TypeExplicitBarline));
        ASSERT_NE(bar, nullptr) << c.token;
        EXPECT_EQ(bar->kind(), c.kind);
        // Thin and thick lines are each one rectangle, so the end bar counts two and the double
        // repeat three. Each repeat side adds two dots.
        EXPECT_EQ(restbarlinetest::rectChildren(bar).size(), c.lines) << c.token;
        EXPECT_EQ(restbarlinetest::glyphXs(bar, mappedGlyph(0x2E)).size(), c.dots) << c.token;
        EXPECT_EQ(bar->statusInfo(), QStringLiteral("Fester Taktstrich"));
    }
    // repEndBegin from left to right: dots, thin, thick (ending at 0), thin, dots.
    ItemFixture f({QStringLiteral("treble 4/4 c1 bar:repEndBegin c1")});
    f.build();
    QGraphicsItem* bar = restbarlinetest::firstOfType(f, NoteObj::TypeExplicitBarline);
    const int U = f.lineDist();
    const QVector<QRectF> lines = restbarlinetest::rectChildren(bar);
    const QVector<double> dots = restbarlinetest::glyphXs(bar, mappedGlyph(0x2E));
    ASSERT_EQ(lines.size(), 3);
    ASSERT_EQ(dots.size(), 4);
    const double thin = lines.at(0).width();
    EXPECT_DOUBLE_EQ(lines.at(1).right(), 0);
    // These are integer divisions, as in 14 * 180 / 32 = 78 and 10 * 180 / 32 = 56. With U at 180
    // the thick line spans -78 to 0, the left thin line ends at -134 and the right one starts at
    // 56.
    EXPECT_DOUBLE_EQ(lines.at(1).width(), 14 * U / 32);
    EXPECT_DOUBLE_EQ(lines.at(1).left() - lines.at(0).right(), 10 * U / 32);
    EXPECT_DOUBLE_EQ(lines.at(2).left() - lines.at(1).right(), 10 * U / 32);
    EXPECT_DOUBLE_EQ(lines.at(2).width(), thin);
    // The inner dot of each pair is compared: the rightmost left dot and the leftmost right dot
    // must both lie outside the thin lines.
    EXPECT_LT(dots.at(1), lines.at(0).left());
    EXPECT_GT(dots.at(2), lines.at(2).right());
}

TEST(BarlineItemTest, DashedLineHasOneDashPerLineDistance)
{
    ItemFixture f({QStringLiteral("treble 4/4 c1 bar:dashed c1")});
    f.build();
    QGraphicsItem* bar = restbarlinetest::firstOfType(f, NoteObj::TypeExplicitBarline);
    const Stave* stave = f.voice()->stave;
    // The dash count is this span divided by the line distance, rounded down: 720 at a distance of
    // 180 gives 4 dashes. Each dash must be shorter than the distance, or no gap would remain.
    const int A = stave->outerBarlineBottom - stave->innerBarlineTop;
    const QVector<QRectF> dashes = restbarlinetest::rectChildren(bar);
    ASSERT_EQ(dashes.size(), A / f.lineDist());
    for (const QRectF& d : dashes)
        EXPECT_LT(d.height(), f.lineDist());
}

TEST(BarlineItemTest, ImplicitBarlinesShowWhetherTheirBarIsComplete)
{
    ItemFixture f({QStringLiteral("treble 4/4 c1 | c1 | c1 | & c1 c1 c1 |")});
    // Every second bar line has an object reaching over it.
    QList<bool> complete;
    for (int i = 0; i < f.voice()->NNoteObjs(); ++i) {
        for (NoteObj* obj = f.object(i); obj; obj = obj->LinkedObj()) {
            if (auto* b = dynamic_cast<ImplicitBarline*>(obj)) {
                // The size of the list is the index of the current bar line, so numbers 0, 2 and
                // so on get a null overhang and the odd ones a real one. This has to happen before
                // the build.
                b->overhang = complete.size() % 2 == 0 ? TTime() : TTime(2, 0);
                complete.append(b->overhang.IsNull());
            }
        }
    }
    // Two bar lines are the least that show both the complete and the incomplete colour.
    ASSERT_GE(complete.size(), 2);
    f.build(true, 0);
    QList<ImplicitBarlineItem*> bars;
    // This walk has the same order as the one above, so bars and complete share their indices. The
    // size check after it guards the lookups by index.
    for (int i = 0; i < f.voice()->NNoteObjs(); ++i) {
        for (NoteObj* obj = f.object(i); obj; obj = obj->LinkedObj()) {
            if (auto* b = dynamic_cast<ImplicitBarlineItem*>(obj->items.value(f.impl())))
                bars.append(b);
        }
    }
    ASSERT_EQ(bars.size(), complete.size());
    // Needs an item whose first child is a rectangle, as the cast is not checked.
    const auto colourOf = [](QGraphicsItem* item) {
        return static_cast<QGraphicsRectItem*>(item->childItems().first())->brush().color();
    };
    // Colour 4 marks a bar line with nothing reaching over it, colour 5 one that has an overhang.
    for (int i = 0; i < bars.size(); ++i)
        EXPECT_EQ(colourOf(bars.at(i)), libraryColor(complete.at(i) ? 4 : 5)) << i;
    EXPECT_FALSE(bars.first()->acceptHoverEvents());
    EXPECT_FALSE(bars.first()->flags() & QGraphicsItem::ItemIsSelectable);
    // In a voice that is not the current one they disappear.
    auto* row1 = static_cast<VozOvudoItem*>(f.voice(0, 1)->voiceItems.value(f.impl()));
    // Making the other voice current works on the items already built. There is no new build here,
    // so the pointers collected in bars are used again below.
    row1->setActive(true);
    for (ImplicitBarlineItem* bar : bars)
        EXPECT_FALSE(bar->childItems().first()->isVisible());
    // Outside colour mode they are black and shown.
    f.view.view->setColorMode(false);
    for (ImplicitBarlineItem* bar : bars) {
        EXPECT_EQ(colourOf(bar), QColor(0, 0, 0));
        EXPECT_TRUE(bar->childItems().first()->isVisible());
    }
}

TEST(BarlineItemTest, FullRangeHitsOnlyItsOwnStave)
{
    ItemFixture f({QStringLiteral("treble 4/4 c1 bar c1 ; treble 4/4 c1 bar c1")});
    // Clef, meter and c1 come first, so the bar is object 3 of the upper stave.
    auto* barObj = dynamic_cast<ExplicitBarline*>(f.object(3));
    ASSERT_NE(barObj, nullptr);
    // The range goes into the model before the build because the item's extent follows from it.
    barObj->range = ExplicitBarline::RangeFull;
    f.build();
    NoteObjItem* bar = f.item(3);
    const Stave* stave = f.voice()->stave;
    // Without a gap between the staves the two bottoms compared below would coincide, and the test
    // could not tell the drawn extent from the area that takes hits.
    ASSERT_GT(stave->nextBarlineTop, stave->barlineBottom);
    // Stave coordinates become item coordinates by subtracting the stave's y, and both rectangles
    // have a margin of 40. The bounds reach down to the next stave's bar line, the hit area stops
    // at the end of its own.
    EXPECT_DOUBLE_EQ(bar->boundingRect().bottom(), stave->nextBarlineTop - stave->y + 40);
    EXPECT_DOUBLE_EQ(bar->hitRect().bottom(), stave->barlineBottom - stave->y + 40);
}

TEST(SignatureItemTest, KeyChangesWithAndWithoutCancellation)
{
    // The number minus 7 gives the accidentals, sharps if positive and flats if negative. From 10
    // to 6, three sharps are cancelled by three naturals before one flat; the modern style leaves
    // the naturals out. From 5 to 7 they stay in both styles, since no new accidental would show
    // the change. From 11 to 9 only the two sharps that fall away get naturals.
    const struct
    {
        const char* from;
        const char* to;
        bool modern;
        int naturals;
        int flats;
    } cases[] = {{"key:10", "key:6", false, 3, 1}, {"key:10", "key:6", true, 0, 1},
                 {"key:5", "key:7", false, 2, 0},  {"key:5", "key:7", true, 2, 0},
                 {"key:11", "key:9", false, 2, 0}};
    for (const auto& c : cases) {
        ItemFixture f({QStringLiteral("treble %1 4/4 c1 | %2 c1").arg(QLatin1String(c.from), QLatin1String(c.to))});
        // The layout flag is the negative of the table's column.
        f.score->layout.noModernKeyChange = !c.modern;
        f.build();
        QGraphicsItem* change = nullptr;
        // Starting at 3 skips the clef, the opening key and the meter, so the first key found is
        // the change.
        for (int i = 3; i < f.voice()->NNoteObjs() && !change; ++i) {
            if (f.object(i)->Type() == NoteObj::TypeKey)
                change = f.object(i)->items.value(f.impl());
        }
        ASSERT_NE(change, nullptr) << c.from << c.to;
        EXPECT_EQ(restbarlinetest::glyphXs(change, mappedGlyph('R')).size(), c.naturals) << c.from << c.to << c.modern;
        EXPECT_EQ(restbarlinetest::glyphXs(change, mappedGlyph('Q')).size(), c.flats) << c.from << c.to << c.modern;
        EXPECT_EQ(static_cast<NoteObjItem*>(change)->statusInfo(), QStringLiteral("Tonart"));
    }
    // The accidentals stand U apart, from x = 0.
    ItemFixture f({QStringLiteral("treble key:10 4/4 c1")});
    f.build();
    QGraphicsItem* key = restbarlinetest::firstOfType(f, NoteObj::TypeKey);
    // Key 10 has three sharps, which gives two gaps to measure.
    const QVector<double> sharps = restbarlinetest::glyphXs(key, mappedGlyph('S'));
    ASSERT_EQ(sharps.size(), 3);
    EXPECT_DOUBLE_EQ(sharps.at(1) - sharps.at(0), f.lineDist());
    EXPECT_DOUBLE_EQ(sharps.at(2) - sharps.at(1), f.lineDist());
}

TEST(SignatureItemTest, MetersDigitsSymbolsAndOpen)
{
    ItemFixture symbol({QStringLiteral("treble 4/4 c1")});
    auto* common = dynamic_cast<MeterObj*>(symbol.object(1));
    ASSERT_NE(common, nullptr);
    // The top bit of the meter word asks for the symbol in place of digits; the rest of the word
    // keeps the 4/4.
    common->meterValue = Meter::FromWord(common->meterValue.Word() | 0x8000u);
    symbol.build();
    EXPECT_EQ(glyphTexts(restbarlinetest::firstOfType(symbol, NoteObj::TypeMeter)), mappedGlyph(0x3A));

    // The symbol flag on 3/4 is ignored: digits are drawn, centred on one axis.
    ItemFixture digits({QStringLiteral("treble 3/4 c2.")});
    auto* meter = dynamic_cast<MeterObj*>(digits.object(1));
    ASSERT_NE(meter, nullptr);
    meter->meterValue = Meter::FromWord(meter->meterValue.Word() | 0x8000u);
    // Confirms that the flag really is set, so that the digits below come from the 3/4 and not
    // from a lost bit.
    ASSERT_TRUE(meter->meterValue.IsAllaBreve());
    digits.build();
    const QList<GraphicsCharsItem*> texts = glyphChildren(digits.item(1));
    ASSERT_EQ(texts.size(), 2);
    QFont drawn;
    const MusicGlyphs glyphs(digits.score.get());
    EXPECT_EQ(texts.at(0)->text(), glyphs.text(Stave::MusicFont(false), QStringLiteral("3"), drawn));
    EXPECT_EQ(texts.at(1)->text(), glyphs.text(Stave::MusicFont(false), QStringLiteral("4"), drawn));
    // The middle of each digit is its x plus half its width, so the comparison holds for digits of
    // different widths too.
    EXPECT_DOUBLE_EQ(texts.at(0)->pos().x() + texts.at(0)->boundingRect().width() / 2,
                     texts.at(1)->pos().x() + texts.at(1)->boundingRect().width() / 2);
    EXPECT_LT(texts.at(0)->pos().y(), texts.at(1)->pos().y());

    // An open meter draws nothing but keeps its status text.
    ItemFixture open({QStringLiteral("treble open c1")});
    open.build();
    QGraphicsItem* openMeter = restbarlinetest::firstOfType(open, NoteObj::TypeMeter);
    // The item has to exist even though it has no children, because the status text comes from it.
    ASSERT_NE(openMeter, nullptr);
    EXPECT_TRUE(openMeter->childItems().isEmpty());
    EXPECT_EQ(static_cast<NoteObjItem*>(openMeter)->statusInfo(), QStringLiteral("Taktangabe"));
}

TEST(SignatureItemTest, ClefsWithOctavesAndInvisibleClefs)
{
    ItemFixture f({QStringLiteral("treble 4/4 c1")});
    auto* clef = dynamic_cast<ClefObj*>(f.object(0));
    ASSERT_NE(clef, nullptr);
    f.build();
    QFont drawn;
    EXPECT_EQ(glyphTexts(f.item(0)), MusicGlyphs(f.score.get()).text(Stave::MusicFont(false), glyphCode(0x41), drawn));
    EXPECT_EQ(f.item(0)->statusInfo(), QStringLiteral("Schlüssel"));
    // A treble clef an octave down is one symbol of the SMuFL font, no separate mark.
    Clef octaveDown = clef->clefValue;
    // The digit in the string is 5 minus Line(), so a Line() of 3 gives "G2-". The two assertions
    // after it check that the string was read as octave 2 on the same line as before.
    octaveDown.FromString(std::string("G") + char('0' + 5 - clef->clefValue.Line()) + "-");
    ASSERT_EQ(octaveDown.Oct(), 2);
    ASSERT_EQ(octaveDown.Line(), clef->clefValue.Line());
    {
        clef->clefValue = octaveDown;
        f.build();
        const QList<GraphicsCharsItem*> glyphs = glyphChildren(f.item(0));
        ASSERT_EQ(glyphs.size(), 1);
        // U+E052 is the SMuFL code for the G clef with an 8 below, so the octave mark is part of
        // the one glyph.
        EXPECT_EQ(glyphs.first()->text(), QString(QChar(0xE052)));
        EXPECT_EQ(glyphs.first()->font().family(), MusicFontRegistry::smuflFamily());
    }
    // An invisible clef: colour 7 in the current voice, hidden in another; its frame follows no display mode.
    clef->invisible = true;
    // The item is fetched again after each build. The clef keeps its lowered octave here; only its
    // visibility is under test.
    f.build(true, 0);
    EXPECT_EQ(glyphChildren(f.item(0)).first()->color(), libraryColor(7));
    EXPECT_TRUE(glyphChildren(f.item(0)).first()->isVisible());
    EXPECT_FALSE(f.item(0)->selectionFollowsDisplayMode());
    f.build(true, 1);
    EXPECT_FALSE(glyphChildren(f.item(0)).first()->isVisible());
}
