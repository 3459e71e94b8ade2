/*
 * Checks the property records that describe one or several drawing objects at once: their
 * defaults, copying, merging, and the lookup tables for slur presets and placement hints. The
 * operator << folds the right record into the left one, and a member whose values differ turns
 * into a marker for "mixed". The marker depends on the member: -1 for flags, INT_MIN or a named
 * constant for numbers, a fixed text for strings, and a separate flag for the guitar dots. A mixed
 * member stays mixed, so records can be folded in one after another. The tests build their own
 * records and share no state.
 */
#include "drawobj/props/DrawObjProps.h"
#include "base/SlurTieShape.h"

#include <gtest/gtest.h>

#include <climits>

namespace {
// Marker that merged integer members are compared with. A value like -1 could not serve for all of
// them: octave, for example, takes -1 as an ordinary value.
constexpr int TRI = INT_MIN;
}

TEST(DrawObjPropsDefaults, RecordAndGroups)
{
    DrawObjProps p;
    EXPECT_TRUE(p.objTypes.isEmpty());
    EXPECT_TRUE(p.anchorTypes.isEmpty());
    EXPECT_EQ(p.doc, nullptr);
    EXPECT_EQ(p.lineWidth, DrawObjProps::LW_INVALID);
    EXPECT_EQ(p.lineWidthAvailable, 0);
    EXPECT_EQ(p.shapeFlag, 1);
    EXPECT_FALSE(p.lineColor.isValid());
    EXPECT_FALSE(p.fillColor.isValid());

    EXPECT_EQ(p.offset.placement, 2);
    EXPECT_EQ(p.offset.semiAutoAllowed, 1);
    // -1 stands for no hint, since 0 is already a real one (downBow). The name lookup gives an
    // empty string for -1.
    EXPECT_EQ(p.offset.placementHint, -1);
    EXPECT_EQ(p.offset.effectivePlacementHint, -1);

    EXPECT_EQ(p.slur.preset, 0);
    // Preset 0 and the default shape must agree, because SlurTieShape() is itself the preset
    // "normal".
    EXPECT_EQ(p.slur.shape(), SlurTieShape());
    EXPECT_EQ(p.rectEllipse.radius, 32);
    // The font size starts at its mixed marker rather than at a usable size, so it has to be set
    // or checked before use.
    EXPECT_EQ(p.text.fontSize, DrawObjPropsText::_FONTSIZE_TRISTATE);
    EXPECT_EQ(p.text.alignment, 1);
    EXPECT_EQ(p.text.frameDist, 16);
    EXPECT_EQ(p.text.frame.kind, 0);
    EXPECT_EQ(p.text.parent, nullptr);
    EXPECT_EQ(p.wavy.trillSign, 1);
    EXPECT_EQ(p.wavy.waveLen, 32);
    EXPECT_EQ(p.wavy.fullWaves, 1);
    EXPECT_EQ(p.bracket.number, 3);
    EXPECT_EQ(p.wedge.span, DrawObjPropsWedge::_NORMAL_HEIGHT);
    EXPECT_TRUE(p.notelines.text.isEmpty());
    EXPECT_EQ(p.octaveClef.octave, 1);
    EXPECT_EQ(p.guitar.vertical, int(DrawObjPropsGuitar::_VERTICAL_DEFAULT));
    EXPECT_EQ(p.guitar.nStrings, DrawObjPropsGuitar::_NSTRINGS_DEFAULT);
    EXPECT_EQ(p.guitar.nFrets, DrawObjPropsGuitar::_NFRETS_DEFAULT);
    // The list has eight entries although the default number of strings is 6; its length does not
    // follow nStrings.
    EXPECT_EQ(p.guitar.dots, QVector<int>(8, 0));
    EXPECT_EQ(p.volta.leftBent, 1);
    EXPECT_EQ(p.volta.rightBent, 1);
    EXPECT_EQ(p.volta.firstNumber, 1);
    EXPECT_EQ(p.volta.lastNumber, 0);
    EXPECT_EQ(p.poly.nPoints, 3);
    EXPECT_EQ(p.poly.depth, 50);
    // The marker for doubles is the smallest positive normal double, which leaves 0.0 free as an
    // ordinary value. The exact comparison works because the marker is assigned and not computed.
    EXPECT_EQ(DrawObjPropsPagerange::DBL_TRISTATE, 2.2250738585072014e-308);
    EXPECT_EQ(DrawObjPropsNotelines::STR_TRISTATE, QStringLiteral("_TRISTATE__"));
}

TEST(DrawObjPropsTypes, IsOfTypeAndMultiselect)
{
    DrawObjProps p;
    // With no object recorded, -1 is the type that matches.
    EXPECT_TRUE(p.isOfType(-1));
    EXPECT_FALSE(p.isOfType(9));
    EXPECT_FALSE(p.isMultiselect());

    p.objTypes = {9};
    p.anchorTypes = {0};
    EXPECT_TRUE(p.isOfType(9));
    // As soon as one object is recorded, -1 no longer matches.
    EXPECT_FALSE(p.isOfType(-1));
    EXPECT_FALSE(p.isMultiselect());
    EXPECT_TRUE(p.containsType(9));
    EXPECT_TRUE(p.containsAnchorType(0));
    EXPECT_FALSE(p.containsAnchorType(1));

    p.objTypes = {9, 9};
    // isOfType wants exactly one entry, so two objects of the same type already fail it.
    // isMultiselect likewise goes by the number of entries, not by distinct types.
    EXPECT_FALSE(p.isOfType(9));
    EXPECT_TRUE(p.isMultiselect());
}

TEST(DrawObjPropsCopy, CopiesEveryGroupAndKeepsParentLinks)
{
    DrawObjProps a;
    a.objTypes = {3};
    a.text.text = QStringLiteral("Allegro");
    // The link points at the enclosing record. A copy takes over this same pointer, so a copied
    // record that needs a link to itself must call setParent again, and a must live as long as the
    // copied link is used.
    a.text.setParent(&a);
    a.guitar.dots[2] = 5;
    a.rectEllipse.kinds = {0, 1};

    DrawObjProps b(a);
    EXPECT_EQ(b.text.text, QStringLiteral("Allegro"));
    EXPECT_EQ(b.text.parent, &a);   // copied as it is
    b.guitar.dots[2] = 7;           // value semantics
    // QVector shares its data until one side writes; the write through b detached b's list first,
    // so a still has its 5.
    EXPECT_EQ(a.guitar.dots[2], 5);

    DrawObjProps c;
    // b is not read again after the move; what c holds is compared with the values that b had
    // taken over from a.
    c = std::move(b);
    EXPECT_EQ(c.rectEllipse.kinds, (QVector<int>{0, 1}));
    EXPECT_EQ(c.objTypes, QVector<int>{3});
}

// Merging a group with an identical copy changes nothing; a mixed value stays
// mixed whatever is merged into it.
TEST(DrawObjPropsMerge, IdenticalCopiesAndMixedValuesAreStable)
{
    DrawObjPropsOffset off;
    off.placement = 1;
    off.x2 = 17;
    off.placementHints = {1, 4};
    DrawObjPropsOffset merged = off;
    merged << off;
    EXPECT_EQ(merged.placement, 1);
    EXPECT_EQ(merged.x2, 17);

    DrawObjPropsOffset other = off;
    other.x2 = 18;
    other.noAdjust = 1;
    other.placementHints = {9};
    // x2 meets 17 and 18 and becomes INT_MIN, while the flag noAdjust becomes -1. Code that asks
    // for "mixed" has to know which marker the member uses.
    merged << other;
    EXPECT_EQ(merged.x2, TRI);
    EXPECT_EQ(merged.noAdjust, -1);
    EXPECT_EQ(merged.placementHints, (QVector<int>{1, 4}));   // not merged
    merged << off;   // mixed stays mixed, agreeing values stay
    EXPECT_EQ(merged.x2, TRI);
    EXPECT_EQ(merged.noAdjust, -1);
    EXPECT_EQ(merged.placement, 1);

    DrawObjPropsPagerange pr;
    DrawObjPropsPagerange pr2;
    pr2.y1 = 3.5;
    pr2.evenPages = 1;
    // y1 meets 0.0 and 3.5 and becomes mixed; x1 is 0.0 on both sides and is kept.
    pr << pr2;
    EXPECT_EQ(pr.y1, DrawObjPropsPagerange::DBL_TRISTATE);
    EXPECT_EQ(pr.evenPages, -1);
    EXPECT_EQ(pr.x1, 0.0);
    // Now the left side holds the marker and the right side 3.5 again. They still differ, so the
    // marker remains instead of being replaced by the newer value.
    pr << pr2;
    EXPECT_EQ(pr.y1, DrawObjPropsPagerange::DBL_TRISTATE);

    DrawObjPropsVisibility v;
    DrawObjPropsVisibility v2;
    v2.singlePart = 1;
    v << v2;
    EXPECT_EQ(v.singlePart, -1);
    EXPECT_EQ(v.stemUp, 0);

    DrawObjPropsNotelines n;
    n.text = QStringLiteral("-----------");
    DrawObjPropsNotelines n2 = n;
    n << n2;
    EXPECT_EQ(n.text, QStringLiteral("-----------"));
    n2.text = QStringLiteral("x----------");
    // The text is compared as a whole: one different character replaces all of it with the marker
    // text.
    n << n2;
    EXPECT_EQ(n.text, DrawObjPropsNotelines::STR_TRISTATE);
}

// One or two members are changed in each pair, and an untouched neighbour shows that the merge
// decides member by member and not for the whole record.
TEST(DrawObjPropsMerge, SimpleGroupsMergeMemberwise)
{
    DrawObjPropsBracket br;
    DrawObjPropsBracket br2;
    br2.number = 5;
    br << br2;
    EXPECT_EQ(br.number, DrawObjPropsBracket::_NUMBER_TRISTATE);
    EXPECT_EQ(br.orientation, 0);

    DrawObjPropsWedge w;
    DrawObjPropsWedge w2;
    w2.decrescendo = 1;
    w << w2;
    EXPECT_EQ(w.decrescendo, -1);
    EXPECT_EQ(w.span, 32);

    DrawObjPropsTransp t;
    DrawObjPropsTransp t2;
    t2.refNote = 4;
    t << t2;
    EXPECT_EQ(t.refNote, DrawObjPropsTransp::_REFNOTE_TRISTATE);
    EXPECT_EQ(t.twelveSteps, 0);

    DrawObjPropsVolta vo;
    DrawObjPropsVolta vo2;
    vo2.rightBent = 0;
    vo2.lastNumber = 2;
    vo << vo2;
    // One record can use two markers: the flag rightBent gets -1, the number lastNumber gets
    // INT_MIN.
    EXPECT_EQ(vo.rightBent, -1);
    EXPECT_EQ(vo.lastNumber, TRI);
    EXPECT_EQ(vo.leftBent, 1);
    EXPECT_EQ(vo.firstNumber, 1);

    DrawObjPropsPoly po;
    DrawObjPropsPoly po2;
    po2.rotate = 45;
    po2.scaleY = 120;
    po << po2;
    EXPECT_EQ(po.rotate, DrawObjPropsPoly::_ROTATE_TRISTATE);
    EXPECT_EQ(po.scaleY, TRI);
    EXPECT_EQ(po.nPoints, 3);
}

TEST(DrawObjPropsMerge, RectEllipseCollectsTheDistinctKinds)
{
    DrawObjPropsRectEllipse a;   // rectangle
    DrawObjPropsRectEllipse ellipse;
    ellipse.kind = 1;
    DrawObjPropsRectEllipse rect;

    // A single record leaves kinds empty. The first disagreement enters both sides, 0 from a and 1
    // from ellipse, and kind itself becomes mixed.
    a << ellipse;
    EXPECT_EQ(a.kind, TRI);
    EXPECT_EQ(a.kinds, (QVector<int>{0, 1}));
    // Kind 0 is already listed, so it is not entered twice, and agreeing with one of the entries
    // does not undo the mixed kind.
    a << rect;
    EXPECT_EQ(a.kind, TRI);
    EXPECT_EQ(a.kinds, (QVector<int>{0, 1}));

    DrawObjPropsRectEllipse circle;
    circle.kind = 2;
    circle.radius = 8;
    circle.sizeEditable = 1;
    // Kind 2 is new and goes to the end of the list. The other members merge as usual: radius
    // meets 32 and 8 and becomes mixed, width is 0 on both sides.
    a << circle;
    EXPECT_EQ(a.kinds, (QVector<int>{0, 1, 2}));
    EXPECT_EQ(a.radius, TRI);
    EXPECT_EQ(a.sizeEditable, -1);
    EXPECT_EQ(a.width, 0);

    // Equal kinds leave the list alone.
    DrawObjPropsRectEllipse b;
    b << rect;
    EXPECT_EQ(b.kind, 0);
    // An empty list therefore means a single kind, to be read from kind; only a mixed record has
    // its kinds in the list.
    EXPECT_TRUE(b.kinds.isEmpty());
}

TEST(DrawObjPropsMerge, SlurPresets)
{
    DrawObjPropsSlur dashed;
    dashed.preset = 1;
    // The preset number and the shape values are separate members, so both are set to get a
    // consistent record: preset 1 with the values 2, 2, 32, 75.
    dashed.setShape(SlurTieShape::preset(1));

    // Same preset, one shape value differs: only that value becomes mixed.
    DrawObjPropsSlur a = dashed;
    DrawObjPropsSlur b = dashed;
    b.dotDist = 40;
    // Only dotDist differs, 32 against 40.
    a << b;
    EXPECT_EQ(a.preset, 1);
    EXPECT_EQ(a.dotDist, TRI);
    EXPECT_EQ(a.endWidth, 2);
    EXPECT_EQ(a.midWidth, 2);
    EXPECT_EQ(a.dotWidth, 75);

    // Different presets: all five values mixed.
    DrawObjPropsSlur dotted;
    dotted.preset = 2;
    dotted.setShape(SlurTieShape::preset(2));
    DrawObjPropsSlur c = dashed;
    // The shapes differ in each value here, 2, 2, 32, 75 against 3, 3, 16, 25, so this case alone
    // cannot tell whether the preset or the values caused the result. The next case separates the
    // two.
    c << dotted;
    EXPECT_EQ(c.preset, TRI);
    EXPECT_EQ(c.endWidth, TRI);
    EXPECT_EQ(c.midWidth, TRI);
    EXPECT_EQ(c.dotDist, TRI);
    EXPECT_EQ(c.dotWidth, TRI);

    // Both presets mixed: everything mixed, even agreeing shape values.
    DrawObjPropsSlur d;
    d.preset = TRI;
    DrawObjPropsSlur e;
    e.preset = TRI;
    // Both sides hold the default shape with a midWidth of 6, so only the mixed preset can make
    // this value mixed.
    d << e;
    EXPECT_EQ(d.midWidth, TRI);
}

TEST(DrawObjPropsMerge, OctaveClefTwoOctaveMix)
{
    struct Case
    {
        int a;
        int b;
        // 1 when both sides span two octaves, whatever their direction.
        int expectedMix;
    };
    // 2 and -2 differ as octaves but both span two, which gives 1. With 1 and 2 only one side
    // does, and with 1 and -1 neither does, so both give 0.
    const Case cases[] = {{2, -2, 1}, {1, 2, 0}, {-2, 2, 1}, {1, -1, 0}};
    for (const Case &c : cases) {
        // Adds the pair to the message of a check that fails inside the loop.
        SCOPED_TRACE(testing::Message() << c.a << " << " << c.b);
        DrawObjPropsOctaveClef a;
        a.octave = c.a;
        DrawObjPropsOctaveClef b;
        b.octave = c.b;
        a << b;
        EXPECT_EQ(a.octave, TRI);
        EXPECT_EQ(a.twoOctaveMix, c.expectedMix);
    }

    // A mixed two-octave record counts as two-octave in a further merge.
    DrawObjPropsOctaveClef mixed;
    mixed.octave = TRI;
    // Once octave is mixed it no longer tells the size, so this flag has to carry it into later
    // merges.
    mixed.twoOctaveMix = 1;
    DrawObjPropsOctaveClef two;
    two.octave = 2;
    two.onlyNumber = 1;
    // Merging changes the left side, so a copy is used; two is needed unchanged further down.
    DrawObjPropsOctaveClef other = two;
    other << mixed;
    EXPECT_EQ(other.twoOctaveMix, 1);
    EXPECT_EQ(other.octave, TRI);

    DrawObjPropsOctaveClef flags;
    flags << two;
    EXPECT_EQ(flags.onlyNumber, -1);
    EXPECT_EQ(flags.noCourtesyRepeat, 0);
}

TEST(DrawObjPropsMerge, GuitarDots)
{
    DrawObjPropsGuitar a;
    a.dots[0] = 3;
    DrawObjPropsGuitar same = a;
    a << same;
    EXPECT_EQ(a.dots[0], 3);
    EXPECT_EQ(a.dotsMixed, 0);

    DrawObjPropsGuitar b = a;
    b.dots[5] = 1;
    b.nFrets = 5;
    b.boldBar = 1;
    // One differing entry clears the whole list, even dots[0], which was 3 on both sides. Zeros
    // may thus mean "mixed", and dotsMixed has to be checked before dots is used.
    a << b;
    EXPECT_EQ(a.dots, QVector<int>(8, 0));
    EXPECT_EQ(a.dotsMixed, 1);
    EXPECT_EQ(a.nFrets, DrawObjPropsGuitar::_NFRETS_TRISTATE);
    EXPECT_EQ(a.boldBar, -1);
    EXPECT_EQ(a.nStrings, 6);
    EXPECT_EQ(a.vertical, 1);

    // Lists of different length differ too; a's length is kept.
    DrawObjPropsGuitar c;
    c.dots[1] = 2;
    DrawObjPropsGuitar shorter;
    shorter.dots.resize(6);
    c << shorter;
    EXPECT_EQ(c.dots, QVector<int>(8, 0));
    EXPECT_EQ(c.dotsMixed, 1);
}

TEST(SlurTieShapeTest, PresetsAndMerge)
{
    SlurTieShape s;
    EXPECT_EQ(s, SlurTieShape(0, 6, 0, 100));
    // A shape has a preset index only if its four values all match that preset.
    EXPECT_EQ(s.presetInd(), 0);
    EXPECT_TRUE(s.isPreset(0));
    EXPECT_TRUE(s.isPreset(7));   // any other index tests against "normal"

    s.setPreset(2);
    EXPECT_EQ(s, SlurTieShape(3, 3, 16, 25));
    EXPECT_EQ(s.presetInd(), 2);
    EXPECT_TRUE(s.isPreset(2));
    // Index 7 is again tested against "normal", and the shape is the dotted one by now.
    EXPECT_FALSE(s.isPreset(7));
    // Unlike isPreset, setPreset does not fall back to "normal" for an index it does not know; it
    // leaves the shape as it is.
    s.setPreset(3);
    EXPECT_EQ(s.presetInd(), 2);   // unchanged
    s.setPreset(1);
    EXPECT_EQ(s, SlurTieShape(2, 2, 32, 75));

    // One value off, 70 instead of 75, is enough to be no preset.
    s.dotWidth = 70;
    EXPECT_EQ(s.presetInd(), -1);
    s.setTriState();
    EXPECT_EQ(s.presetInd(), -1);
    EXPECT_EQ(s.midWidth, TRI);

    SlurTieShape a;
    SlurTieShape b;
    b.midWidth = 8;
    a << b;
    EXPECT_EQ(a, SlurTieShape(0, TRI, 0, 100));
    // The default midWidth of 6 is what a started with, yet it does not bring the mixed value
    // back.
    a << SlurTieShape();
    EXPECT_EQ(a.midWidth, TRI);
}

TEST(SlurTieShapeTest, Names)
{
    EXPECT_EQ(SlurTieShape::presetIndToName(0), QStringLiteral("normal"));
    EXPECT_EQ(SlurTieShape::presetIndToName(1), QStringLiteral("dashed"));
    EXPECT_EQ(SlurTieShape::presetIndToName(2), QStringLiteral("dotted"));
    EXPECT_TRUE(SlurTieShape::presetIndToName(3).isEmpty());
    EXPECT_TRUE(SlurTieShape::presetIndToName(-1).isEmpty());
    EXPECT_EQ(SlurTieShape::presetNameToInd(QStringLiteral("dotted")), 2);
    // The lookup distinguishes upper and lower case.
    EXPECT_EQ(SlurTieShape::presetNameToInd(QStringLiteral("Dotted")), -1);
    EXPECT_EQ(SlurTieShape::presetNameToInd(QString()), -1);
    // The display names are German and follow the index order, so entry 1 belongs to "dashed".
    // They are not the names that presetNameToInd understands.
    EXPECT_EQ(SlurTieShape::presetUserNames(),
              (QStringList{QStringLiteral("Normal"), QStringLiteral("Gestrichelt"), QStringLiteral("Punktiert")}));
}

TEST(DrawObjPropsOffsetTest, PlacementHintNames)
{
    EXPECT_EQ(DrawObjPropsOffset::placementHintName(0), QStringLiteral("downBow"));
    EXPECT_EQ(DrawObjPropsOffset::placementHintName(16), QStringLiteral("chordDiagram"));
    EXPECT_EQ(DrawObjPropsOffset::placementHintName(TRI), QStringLiteral("tristate"));
    EXPECT_TRUE(DrawObjPropsOffset::placementHintName(17).isEmpty());
    EXPECT_TRUE(DrawObjPropsOffset::placementHintName(-1).isEmpty());

    // Every name leads back to its index.
    for (int i = 0; i < DrawObjPropsOffset::NPLACEMENTHINTS; ++i)
        EXPECT_EQ(DrawObjPropsOffset::placementHintFromName(DrawObjPropsOffset::placementHintName(i)), i);
    // The name for the mixed value works in one direction only: reading it gives "no hint", not
    // INT_MIN.
    EXPECT_EQ(DrawObjPropsOffset::placementHintFromName(QStringLiteral("tristate")), -1);
    EXPECT_EQ(DrawObjPropsOffset::placementHintFromName(QStringLiteral("Pedal")), -1);
    EXPECT_EQ(DrawObjPropsOffset::placementHintFromName(QString()), -1);

    EXPECT_EQ(DrawObjPropsOffset::placementHintDescr(7), QStringLiteral("Atemzeichen / Zäsur"));
    EXPECT_EQ(DrawObjPropsOffset::placementHintDescr(9), QStringLiteral("Systemüberschrift"));
    EXPECT_EQ(DrawObjPropsOffset::placementHintDescr(TRI), QStringLiteral("Unterschiedlich"));
    EXPECT_TRUE(DrawObjPropsOffset::placementHintDescr(-1).isEmpty());
}

TEST(DrawObjPropsOffsetTest, HintSupportByFormatVersion)
{
    struct Case
    {
        int hint;
        int version;
        bool supported;
    };
    // The same hint is tried on both sides of its first version: hint 9 needs 6, hint 4 needs 5.
    // The values 17, -1 and INT_MIN are no hints and stay unsupported even at 11.
    const Case cases[] = {
        {9, 5, false}, {9, 6, true}, {4, 5, true}, {4, 4, false},
        {17, 11, false}, {-1, 11, false}, {0, 5, true}, {16, 6, true}, {TRI, 11, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.hint << " v" << c.version);
        EXPECT_EQ(DrawObjPropsOffset::isPlacementHintZrdXmlSupported(c.hint, c.version), c.supported);
    }
}

TEST(DrawObjPropsOffsetTest, ChoiceLists)
{
    const QStringList placements = DrawObjPropsOffset::placements();
    // An assertion, because the next line indexes the list and must not run on a shorter one.
    ASSERT_EQ(placements.size(), 3);
    // U+FE0E after each arrow asks for its text form instead of an emoji; it is part of the string
    // and counts in the comparison.
    EXPECT_EQ(placements[1], QString::fromUtf8("\u2194\uFE0E manuell, \u2195\uFE0E auto"));
    EXPECT_EQ(DrawObjPropsOffset::yPlacements(),
              (QStringList{QStringLiteral("Auto"), QStringLiteral("Über Zeile"), QStringLiteral("Unter Zeile")}));
    EXPECT_EQ(DrawObjPropsOffset::horizs().size(), 2);
    EXPECT_EQ(DrawObjPropsOffset::verts().at(1), QStringLiteral("äußerste Note"));
    EXPECT_EQ(DrawObjPropsOffset::scopes().size(), 5);
    EXPECT_EQ(DrawObjPropsOffset::scopes().at(4), QStringLiteral("Ganzes System"));
}
