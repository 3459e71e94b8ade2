/*
 * Checks how property records of several drawn objects are merged with operator<< and how one
 * record is read from and written back to an object. Fields that agree keep their value, and
 * fields that differ get a marker that suits their kind, such as -1 for flags, INT_MIN for
 * integers or an invalid colour. Groups that the left record's objects do not have are copied from
 * the right one instead of compared. When a record is applied with setProps, marked fields leave
 * the object as it was.
 */
#include "DrawObjFixture.h"

#include "drawobj/props/DrawObjProps.h"

#include <climits>

namespace {

// Builds a record as if read from objects of the given types. The text and wavy groups are given
// their parent because their behaviour depends on the types listed there, as htmlToText shows
// below.
DrawObjProps record(std::initializer_list<int> types, int anchorType)
{
    DrawObjProps p;
    for (int t : types)
        p.objTypes.append(t);
    p.anchorTypes.append(anchorType);
    p.text.setParent(&p);
    p.wavy.setParent(&p);
    return p;
}

} // namespace

using DrawObjPropsMergeTest = DrawObjTest;

TEST_F(DrawObjPropsMergeTest, ThreeRecordsMarkExactlyTheFieldsThatDiffer)
{
    DrawObjProps a = record({6}, 0);
    DrawObjProps b = record({6}, 0);
    DrawObjProps c = record({6}, 0);
    // All three start out equal, so only the four changes that follow may end up marked.
    for (DrawObjProps* p : {&a, &b, &c}) {
        p->lineColor = QColor(Qt::red);
        p->lineWidth = 2;
        p->lineWidthAvailable = 1;
        p->offset.placement = 2;
        p->offset.y1 = 40;
        p->visibility.stemUp = 1;
        p->wavy.waveLen = 32;
    }
    c.lineWidth = 3;                 // int
    c.visibility.stemUp = 0;         // flag
    // Only the middle record is blue. The mark it causes must survive the merge with c, which is
    // red again like the first.
    b.lineColor = QColor(Qt::blue);  // colour
    c.offset.y1 = 41;

    DrawObjProps merged = a;
    // The copy's groups must refer to the copy's own type list, not to the one in a.
    merged.text.setParent(&merged);
    merged.wavy.setParent(&merged);
    merged << b << c;
    // Each kind of field has its own marker for a mixed value, and readers must test for the right
    // one.
    EXPECT_EQ(merged.lineWidth, DrawObjProps::LW_TRISTATE);
    EXPECT_EQ(merged.lineWidthAvailable, 1);
    EXPECT_EQ(merged.visibility.stemUp, -1);
    EXPECT_FALSE(merged.lineColor.isValid());
    EXPECT_EQ(merged.offset.y1, INT_MIN);
    EXPECT_EQ(merged.offset.placement, 2);
    EXPECT_EQ(merged.visibility.stemDown, 0);
    // The type and anchor lists are appended to, not compared: one entry per object, duplicates
    // included.
    EXPECT_EQ(merged.objTypes, QVector<int>({6, 6, 6}));
    EXPECT_EQ(merged.anchorTypes, QVector<int>({0, 0, 0}));

    DrawObjProps same = record({6}, 0);
    same.lineWidth = 2;
    same.lineWidthAvailable = 1;
    DrawObjProps other = same;
    same << other;
    EXPECT_EQ(same.lineWidth, 2);
}

TEST_F(DrawObjPropsMergeTest, PageAndNoteGroupsAreCopiedWhenTheRecordHoldsNone)
{
    DrawObjProps page = record({3}, 1);
    page.pagerange.firstPage = 1;
    page.pagerange.x1 = 12.5;
    DrawObjProps line = record({6}, 0);
    line.offset.x1 = 77;
    line.offset.placement = 0;
    // The left record holds only a page object, so its offset group has no meaning yet. The 77 is
    // taken over; comparing it with an unset value would have marked it.
    page << line;
    EXPECT_EQ(page.offset.x1, 77);
    EXPECT_EQ(page.offset.placement, 0);
    EXPECT_EQ(page.pagerange.x1, 12.5);
    EXPECT_EQ(page.anchorTypes, QVector<int>({1, 0}));
    EXPECT_EQ(page.objTypes, QVector<int>({3, 6}));
}

TEST_F(DrawObjPropsMergeTest, DoubleFlagsAndFillColoursMerge)
{
    DrawObjProps a = record({5}, 1);
    DrawObjProps b = record({5}, 1);
    a.pagerange.y1 = 1.0;
    b.pagerange.y1 = 2.0;
    a.fillable = 1;
    b.fillable = 1;
    a.fillColor = QColor(Qt::green);
    b.fillColor = QColor(Qt::yellow);
    // The flag counts only where it is available. In a it is not, so its 1 is ignored and the 0 of
    // b wins, while the availability itself differs and is marked.
    a.continued = 1;
    a.continuedAvailable = 0;
    b.continued = 0;
    b.continuedAvailable = 1;
    a << b;
    EXPECT_EQ(a.pagerange.y1, DrawObjPropsPagerange::DBL_TRISTATE);
    EXPECT_FALSE(a.fillColor.isValid());
    EXPECT_EQ(a.continued, 0) << "taken from the record whose partner applies";
    EXPECT_EQ(a.continuedAvailable, -1);

    DrawObjProps plain = record({6}, 0);
    DrawObjProps filled = record({5}, 0);
    filled.fillable = 1;
    filled.fillColor = QColor(Qt::cyan);
    // The left record is not fillable, so its colour is not compared and cyan is taken over. That
    // only some of the objects can be filled shows in fillable, which becomes -1.
    plain << filled;
    EXPECT_EQ(plain.fillColor, QColor(Qt::cyan));
    EXPECT_EQ(plain.fillable, -1);
}

TEST_F(DrawObjPropsMergeTest, TextGroupsCompareSimpleAndRichTextsByTheirPlainText)
{
    DrawObjProps simpleA = record({3}, 0);
    simpleA.text.text = QStringLiteral("A");
    simpleA.text.fontFamily = QStringLiteral("Serif");
    simpleA.text.fontSize = 12;
    DrawObjProps simpleB = simpleA;
    simpleB.text.setParent(&simpleB);
    simpleB.text.text = QStringLiteral("B");
    simpleB.text.bold = 1;

    DrawObjProps merged = simpleA;
    merged.text.setParent(&merged);
    merged << simpleB;
    // Differing texts leave an empty string, which could also be a real value. The textMixed flag
    // tells the two apart.
    EXPECT_TRUE(merged.text.text.isEmpty());
    EXPECT_EQ(merged.text.textMixed, 1);
    EXPECT_EQ(merged.text.fontFamily, QStringLiteral("Serif"));
    EXPECT_EQ(merged.text.bold, -1);
    EXPECT_EQ(merged.text.fontSize, 12);

    DrawObjProps rich = record({4}, 0);
    rich.text.text = QStringLiteral("<html><body><p>A</p></body></html>");
    DrawObjProps simple = simpleA;
    simple.text.setParent(&simple);
    // The rich text reads as plain A, equal to the simple one, so the left text stays and the font
    // fields are not compared.
    simple << rich;
    EXPECT_EQ(simple.text.text, QStringLiteral("A"));
    EXPECT_EQ(simple.text.fontSize, 12) << "equal texts keep the font fields";
    EXPECT_EQ(simple.text.textMixed, 0);

    DrawObjProps richRecord = rich;
    richRecord.text.setParent(&richRecord);
    // The same pair in the other order gives another result: the text still counts as equal, but
    // with a rich text on the left the font fields are all marked.
    richRecord << simpleA;
    EXPECT_EQ(richRecord.text.htmlToText(), QStringLiteral("A"));
    EXPECT_EQ(richRecord.text.textMixed, 0);
    EXPECT_EQ(richRecord.text.fontSize, INT_MIN);
    EXPECT_EQ(richRecord.text.bold, -1);
    EXPECT_TRUE(richRecord.text.fontFamily.isEmpty());
}

TEST_F(DrawObjPropsMergeTest, HtmlToTextJoinsParagraphsOnlyForRichTexts)
{
    DrawObjProps rich = record({4}, 0);
    rich.text.text = QStringLiteral("<p>one</p><p>two</p>");
    EXPECT_EQ(rich.text.htmlToText(), QStringLiteral("one\ntwo"));
    // For type 3 the tags are ordinary characters of the text and must come back untouched.
    DrawObjProps simple = record({3}, 0);
    simple.text.text = QStringLiteral("<p>one</p>");
    EXPECT_EQ(simple.text.htmlToText(), QStringLiteral("<p>one</p>"));
}

TEST_F(DrawObjPropsMergeTest, WavyGroupsMergeOnlyTheFieldsOfTheKindsHeld)
{
    DrawObjProps wavyA = record({8}, 0);
    wavyA.wavy.waveLen = 32;
    DrawObjProps wavyB = record({8}, 0);
    wavyB.wavy.waveLen = 48;
    wavyB.wavy.fullWaves = 0;
    DrawObjProps trill = record({15}, 0);
    trill.wavy.trillSign = 0;
    // After the first merge both wavy lines are compared: 32 against 48 gives a mark. The trill
    // then leaves those fields alone and brings in its own trillSign.
    wavyA << wavyB << trill;
    EXPECT_EQ(wavyA.wavy.waveLen, INT_MIN);
    EXPECT_EQ(wavyA.wavy.fullWaves, -1);
    EXPECT_EQ(wavyA.wavy.trillSign, 0) << "taken: the record held no trill";
    // Now the record does hold a trill, so the sign is compared: 0 against the default of a new
    // record differs and becomes -1.
    DrawObjProps trill2 = record({15}, 0);
    wavyA << trill2;
    EXPECT_EQ(wavyA.wavy.trillSign, -1);
}

TEST_F(DrawObjPropsMergeTest, CommonPropertiesGoToTheRecordAndMarkedFieldsStayUnchanged)
{
    makeScore({"treble c4 d4 e4"});
    auto* line = attach<TestRangeObj>(note(0, 1));
    line->p1 = QPoint(4, 5);
    line->p2 = QPoint(6, 7);
    line->SetNoteRange(1);
    line->anchorMode.vertAlign = 3;
    line->noAdjust = true;
    DrawObjProps props;
    line->getProps(props);
    EXPECT_EQ(props.objTypes, QVector<int>({DrawObj::TypeLine}));
    EXPECT_EQ(props.anchorTypes, QVector<int>({0}));
    EXPECT_EQ(props.offset.placement, 2);
    EXPECT_EQ(props.offset.vertAlign, 3);
    EXPECT_EQ(props.offset.noAdjustAllowed, 1);
    EXPECT_EQ(props.offset.noAdjust, 1);
    EXPECT_EQ(props.offset.hasNoteRange, 1);
    EXPECT_EQ(props.offset.x2, 6);
    EXPECT_EQ(props.visibility.singlePart, 1);

    // Only y1 and singlePart carry new values; the other fields changed here get their markers, as
    // if several differing objects had been merged.
    DrawObjProps marked = props;
    marked.offset.placement = INT_MIN;
    marked.offset.x1 = INT_MIN;
    marked.offset.y1 = 50;
    marked.offset.vertAlign = INT_MIN;
    marked.offset.noAdjust = -1;
    marked.visibility.stemUp = -1;
    marked.visibility.singlePart = 0;
    line->setProps(marked);
    EXPECT_TRUE(line->IsManualPlacement());
    // The marked x1 leaves 4 in place while y1 becomes 50. An INT_MIN that slipped through would
    // throw the object far off the page.
    EXPECT_EQ(line->p1, QPoint(4, 50));
    EXPECT_EQ(line->anchorMode.vertAlign, 3);
    EXPECT_TRUE(line->noAdjust);
    EXPECT_TRUE(line->anchorMode.IsVisibilityFlag(0));
    // Setting singlePart to 0 clears flag 6, while flag 0 stays on because stemUp was marked.
    EXPECT_FALSE(line->anchorMode.IsVisibilityFlag(6));
}

TEST_F(DrawObjPropsMergeTest, PagePointsComeBackInDrawingUnits)
{
    makeScore({"treble c4"});
    score->layout.pageObjLineDist = 160;
    auto* obj = attach<TestPointObj>(pageHolder());
    // The conversion below depends on this scale, so the test stops if the page setting was not
    // taken up.
    ASSERT_EQ(obj->StaveScale(), 160);
    DrawObjProps props;
    obj->getProps(props);
    EXPECT_EQ(props.anchorTypes, QVector<int>({1}));
    props.pagerange.x1 = 100.5;
    props.pagerange.y1 = -20.5;
    obj->setProps(props);
    // Page values are divided by 160 / 32 = 5 and rounded to whole units: 100.5 gives 20.1 and so
    // 20, -20.5 gives -4.1 and so -4.
    EXPECT_EQ(obj->p1, QPoint(20, -4));
}
