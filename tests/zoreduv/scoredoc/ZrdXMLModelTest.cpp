/*
 * Tests the item models that show an XML tree as rows, an element's attributes first and its child
 * elements behind them, with columns for name, value and, in the score's model, file content. The
 * earlier tests parse small literal trees, read or edit them through a model and compare the
 * outcome with the tree itself. The last ones take the model from a score's document, hand an
 * edited row back to it and watch what becomes of the model when the score changes. Helpers find
 * rows by name or compare a whole subtree.
 */
#include "../scoreedit/DocEditTestSupport.h"
#include "../model/ScoreText.h"
#include "api/Zoreduv.h"
#include "drawobj/CPixmapObj.h"
#include "fileformat/XmlNode.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoredoc/XMLModel.h"
#include "scoredoc/ZrdXMLModel.h"
#include "scoreedit/ScorePropsSys.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QtMath>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The literal tree of the model tests: an element with two attributes, a text between two children.
const char* const xmlModelTestText = R"(<a x="1" y="2"><b/>Text<c z="3"/></a>)";

XmlNode xmlModelTestTree(const char* text = xmlModelTestText)
{
    return XmlNode::parseString(QByteArray(text));
}

// Reads column 0 of the index's row, so an index of the value column gives the row's name too.
QString xmlModelTestName(const QAbstractItemModel& model, const QModelIndex& index)
{
    return model.data(index.sibling(index.row(), 0)).toString();
}

// The names of the rows below parent, in row order.
QStringList xmlModelTestRows(const QAbstractItemModel& model, const QModelIndex& parent)
{
    QStringList names;
    for (int r = 0; r < model.rowCount(parent); ++r)
        names << xmlModelTestName(model, model.index(r, 0, parent));
    return names;
}

// The row named name below parent; an invalid index when there is none.
QModelIndex xmlModelTestFind(const QAbstractItemModel& model, const QModelIndex& parent, const QString& name)
{
    // Goes through the rows in order and stops at the first match, so of two children with the
    // same name the earlier one is found.
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex index = model.index(r, 0, parent);
        if (xmlModelTestName(model, index) == name)
            return index;
    }
    return QModelIndex();
}

// Whether an icon shows the library's icon of that name.
bool xmlModelTestIconIs(const QVariant& decoration, const char* name)
{
    // Icons have no comparison of their own, so both are drawn at 16 by 16 and compared as images.
    // The null check comes first because two empty images compare equal, and a missing icon would
    // then pass for a missing expected one.
    const QIcon icon = qvariant_cast<QIcon>(decoration);
    const QIcon expected(QStringLiteral(":/zoreduv/icons/%1.svg").arg(QLatin1String(name)));
    return !icon.isNull() && icon.pixmap(16, 16).toImage() == expected.pixmap(16, 16).toImage();
}

// The user role carries an address wrapped as void*. It points into the tree's own storage, so it
// is good only as long as the tree keeps that text.
const char* xmlModelTestRaw(const QAbstractItemModel& model, const QModelIndex& index, int column)
{
    return static_cast<const char*>(model.data(index.sibling(index.row(), column), Qt::UserRole).value<void*>());
}

// Checks that the rows below index show the element's attributes and children as the tree holds
// them now: names, values and the tree's own bytes, all the way down.
void xmlModelTestMatchesTree(const QAbstractItemModel& model, const QModelIndex& index, const XmlNode& element)
{
    // The row count is a fatal check because the loop below uses row numbers to reach into the
    // tree. A failure leaves just this call; when it happens in a nested call, the caller goes on
    // with its next row.
    const int attributes = element.attributeCount();
    ASSERT_EQ(model.rowCount(index), attributes + element.childCount()) << element.name();
    for (int r = 0; r < model.rowCount(index); ++r) {
        const QModelIndex row = model.index(r, 0, index);
        const bool attribute = r < attributes;
        // Child numbers start again at 0 behind the attributes: with 40 attributes, row 41 is
        // child 1. For an attribute row the child stays an empty node and is not read.
        const XmlNode child = attribute ? XmlNode() : element.child(r - attributes);
        const char* name = attribute ? element.attributeName(r) : child.name();
        const char* value = attribute ? element.attributeValue(r) : child.text(0);
        EXPECT_EQ(model.data(row, Qt::WhatsThisRole).toBool(), attribute) << name;
        EXPECT_EQ(model.data(row).toString(), QString::fromUtf8(name)) << name;
        EXPECT_EQ(model.data(row.sibling(r, 1)).toString(), QString::fromUtf8(value)) << name;
        // On plain char pointers EXPECT_EQ compares addresses, not characters. An equal text in a
        // copied buffer would fail here, which is what tells the tree's own bytes from a copy.
        EXPECT_EQ(xmlModelTestRaw(model, row, 0), name) << name;
        EXPECT_EQ(xmlModelTestRaw(model, row, 1), value) << name;
        if (!attribute)
            xmlModelTestMatchesTree(model, row, child);
    }
}

// An element with more attributes than the model reads in one pass, and children with texts.
QByteArray xmlModelTestWideTree()
{
    // Gives 43 rows: a0 to a39 at rows 0 to 39, each with seven times its number as value (a7 is
    // 49), then p, q and p at rows 40 to 42. The tests below rely on these numbers.
    QByteArray text("<w");
    for (int i = 0; i < 40; ++i)
        text += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i * 7) + "\"";
    text += "><p>eins</p><q k=\"ein ziemlich langer Wert\"/><p>zwei<r/></p></w>";
    return text;
}

// The library object is a fixture member, so it is built before each test body starts and outlives
// the trees, models and scores that are local to the body.
class ZrdXMLModelTest : public ::testing::Test
{
protected:
    Zoreduv lib;
};

TEST_F(ZrdXMLModelTest, RowsAreAttributesThenElementsWithNamesValuesAndIcons)
{
    XmlNode tree = xmlModelTestTree();
    XMLModel model(tree);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 2);
    const QModelIndex a = model.index(0, 0);
    EXPECT_FALSE(model.parent(a).isValid());
    EXPECT_EQ(xmlModelTestRows(model, a), (QStringList{"x", "y", "b", "c"}));

    struct Case { int row; const char* name; const char* value; bool attribute; const char* icon; };
    const Case cases[] = {
        {0, "x", "1", true, "xmlAttr"},
        {1, "y", "2", true, "xmlAttr"},
        {2, "b", "", false, "xmlElem"},
        {3, "c", "", false, "xmlElem"},
    };
    for (const Case& c : cases) {
        const QModelIndex name = model.index(c.row, 0, a);
        const QModelIndex value = model.index(c.row, 1, a);
        EXPECT_EQ(model.data(name).toString(), QString::fromLatin1(c.name));
        EXPECT_EQ(model.data(value, Qt::EditRole).toString(), QString::fromLatin1(c.value));
        EXPECT_EQ(model.data(name, Qt::WhatsThisRole).toBool(), c.attribute);
        EXPECT_FALSE(model.data(value, Qt::WhatsThisRole).isValid());
        EXPECT_TRUE(xmlModelTestIconIs(model.data(name, Qt::DecorationRole), c.icon)) << c.name;
        EXPECT_FALSE(model.data(value, Qt::DecorationRole).isValid());
        EXPECT_EQ(model.parent(name), a);
        EXPECT_EQ(model.rowCount(value), 0);
        // Children hang on the name column alone. Of the four rows just c, at row 3, has anything
        // below it: its attribute z.
        EXPECT_EQ(model.rowCount(name), c.attribute ? 0 : (c.row == 3 ? 1 : 0));
    }
    // The element's text appears as the value of its own row and not as a row among its children,
    // although in the source it stands between b and c.
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("Text"));
    // An element with a text of its own has another icon than the empty b and c above. The second
    // check makes sure that the comparison can tell the two icons apart.
    EXPECT_TRUE(xmlModelTestIconIs(model.data(a, Qt::DecorationRole), "xmlText"));
    EXPECT_FALSE(xmlModelTestIconIs(model.data(a, Qt::DecorationRole), "xmlElem"));
    // Items are made once and reused.
    EXPECT_EQ(model.index(2, 0, a).internalPointer(), model.index(2, 1, a).internalPointer());
    EXPECT_FALSE(model.index(4, 0, a).isValid());
    EXPECT_FALSE(model.data(QModelIndex()).isValid());
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_EQ(model.flags(model.index(0, 0, a)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_TRUE(model.flags(model.index(0, 1, a)) & Qt::ItemIsEditable);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Wert"));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model.headerData(2, Qt::Horizontal).isValid());
}

// Indexes exist for the columns each model has and for its rows only, whether or not a row was
// asked for before; the score's model answers for its name and value columns as the plain one does.
TEST_F(ZrdXMLModelTest, IndexesStayWithinEachModelsRowsAndColumns)
{
    XmlNode tree = xmlModelTestTree();
    XMLModel plain(tree);
    // No score is given here. The file column still exists, but its data is not asked for: the
    // roles are compared just for the cases that the plain model has too.
    ZrdXMLModel score(tree, nullptr);
    struct Case { const char* what; int row; int column; bool inPlain; bool inScore; };
    const Case cases[] = {
        {"a name", 2, 0, true, true},
        {"a value", 3, 1, true, true},
        {"the file column", 0, 2, false, true},
        {"past the file column", 0, 3, false, false},
        {"a negative column", 0, -1, false, false},
        {"a negative row", -1, 0, false, false},
        {"past the last row", 4, 0, false, false},
    };
    for (int pass = 0; pass < 2; ++pass) {   // before and after the rows were made
        for (const Case& c : cases) {
            const QModelIndex plainIndex = plain.index(c.row, c.column, plain.index(0, 0));
            const QModelIndex scoreIndex = score.index(c.row, c.column, score.index(0, 0));
            EXPECT_EQ(plainIndex.isValid(), c.inPlain) << c.what << " pass " << pass;
            EXPECT_EQ(scoreIndex.isValid(), c.inScore) << c.what << " pass " << pass;
            if (c.inPlain) {
                // The roles are cast to int because the braces need one type, and
                // QAbstractItemModel::data takes the role as an int.
                for (int role : {int(Qt::DisplayRole), int(Qt::WhatsThisRole), int(Qt::UserRole)})
                    EXPECT_EQ(score.data(scoreIndex, role), plain.data(plainIndex, role)) << c.what << " role " << role;
            }
        }
    }
    // No row below a value or a file column.
    EXPECT_FALSE(score.index(0, 0, score.index(0, 1)).isValid());
    EXPECT_FALSE(score.index(0, 0, score.index(0, 2)).isValid());
}

TEST_F(ZrdXMLModelTest, RowsReadTheSameInWhateverOrderTheyAreAskedFor)
{
    // The rows of an element are made on the first question; each order must give the same rows.
    struct Case { const char* what; std::vector<int> order; };
    const Case cases[] = {
        {"first to last", {0, 1, 2, 39, 40, 41, 42}},
        {"last to first", {42, 41, 40, 39, 2, 1, 0}},
        {"an element first", {41, 0, 42, 35}},
        {"an attribute past the one-pass ones first", {38, 40}},
    };
    for (const Case& c : cases) {
        // Tree and model are made anew for each order. A model kept from the case before would
        // have its rows already, and the order asked for would no longer matter.
        XmlNode tree = XmlNode::parseString(xmlModelTestWideTree());
        ASSERT_FALSE(tree.isEmpty());
        XMLModel model(tree);
        const QModelIndex w = model.index(0, 0);
        for (int r : c.order)
            EXPECT_TRUE(model.index(r, 0, w).isValid()) << c.what << " " << r;
        SCOPED_TRACE(c.what);
        xmlModelTestMatchesTree(model, w, tree);
    }
}

TEST_F(ZrdXMLModelTest, RowsShowTheModelsOwnEditsAtOnce)
{
    // Each edit after a full read: the rows read before must show the tree as it is now.
    struct Case { const char* what; std::function<bool(XMLModel&, const QModelIndex&)> edit; };
    // Rows 38 to 40 are a38, a39 and the first p, so removing three from 38 on crosses from
    // attributes to elements in one call. Inserting at 41 puts the new elements between the first
    // p and q.
    const Case cases[] = {
        {"a value", [](XMLModel& m, const QModelIndex& w) { return m.setData(m.index(3, 1, w), QStringLiteral("Größe")); }},
        {"an attribute's name", [](XMLModel& m, const QModelIndex& w) { return m.setData(m.index(5, 0, w), QStringLiteral("neu")); }},
        {"an element's name", [](XMLModel& m, const QModelIndex& w) { return m.setData(m.index(40, 0, w), QStringLiteral("pp")); }},
        {"an element's text", [](XMLModel& m, const QModelIndex& w) { return m.setData(m.index(42, 1, w), QStringLiteral("drei")); }},
        {"attributes removed", [](XMLModel& m, const QModelIndex& w) { return m.removeRows(2, 3, w); }},
        {"attributes and an element removed", [](XMLModel& m, const QModelIndex& w) { return m.removeRows(38, 3, w); }},
        {"elements inserted", [](XMLModel& m, const QModelIndex& w) { return m.insertRows(41, 2, w); }},
        {"an element made an attribute", [](XMLModel& m, const QModelIndex& w) {
             // Turning an element into an attribute makes setData return false even though it is
             // done, hence the negation. The new element at row 40 is child 0; as an attribute it
             // becomes the last one, number 40, and so keeps its row.
             return !m.insertRows(40, 1, w) ? false : !m.setData(m.index(40, 0, w), true, Qt::WhatsThisRole);
         }},
    };
    for (const Case& c : cases) {
        XmlNode tree = XmlNode::parseString(xmlModelTestWideTree());
        XMLModel model(tree);
        const QModelIndex w = model.index(0, 0);
        // This first walk makes the model read every row. Without it the walk after the edit would
        // meet rows read for the first time, and a stale one could not show up.
        xmlModelTestMatchesTree(model, w, tree);
        ASSERT_TRUE(c.edit(model, w)) << c.what;
        SCOPED_TRACE(c.what);
        xmlModelTestMatchesTree(model, w, tree);
    }
}

TEST_F(ZrdXMLModelTest, TextsReadOutliveTheModel)
{
    // Declared outside the block, so the strings are compared after model and tree are gone.
    // Inside the block the model is declared after the tree and is therefore destroyed before it.
    QString name;
    QString longValue;
    QString shortValue;
    {
        XmlNode tree = XmlNode::parseString(xmlModelTestWideTree());
        auto model = std::make_unique<XMLModel>(tree);
        const QModelIndex w = model->index(0, 0);
        name = model->data(model->index(7, 0, w)).toString();
        shortValue = model->data(model->index(7, 1, w)).toString();
        // Row 41 is the element q; its row 0 is the attribute k, whose value is the long text.
        longValue = model->data(model->index(0, 1, model->index(41, 0, w))).toString();
    }
    EXPECT_EQ(name, QStringLiteral("a7"));
    EXPECT_EQ(shortValue, QStringLiteral("49"));
    EXPECT_EQ(longValue, QStringLiteral("ein ziemlich langer Wert"));
    // A text changed by its reader is the reader's own: the next model still reads the tree's text.
    name[0] = QLatin1Char('b');
    XmlNode tree = XmlNode::parseString(xmlModelTestWideTree());
    XMLModel again(tree);
    EXPECT_EQ(again.data(again.index(7, 0, again.index(0, 0))).toString(), QStringLiteral("a7"));
    EXPECT_EQ(name, QStringLiteral("b7"));
}

TEST_F(ZrdXMLModelTest, TheRawRoleHandsOutTheTreesOwnBytes)
{
    XmlNode tree = xmlModelTestTree();
    XMLModel model(tree);
    const QModelIndex a = model.index(0, 0);
    // The parent is a parameter because the top row lies below an invalid index while the
    // attributes lie below a.
    const auto raw = [&](int row, int column, const QModelIndex& parent) {
        return static_cast<const char*>(model.data(model.index(row, column, parent), Qt::UserRole).value<void*>());
    };
    EXPECT_EQ(raw(0, 0, QModelIndex()), tree.name());
    EXPECT_EQ(raw(0, 1, QModelIndex()), tree.text(0));
    EXPECT_EQ(raw(1, 0, a), tree.attributeName(1));
    EXPECT_EQ(raw(1, 1, a), tree.attributeValue(1));
    // The checks above compare addresses; this one reads the characters behind the address, up to
    // the closing zero.
    EXPECT_STREQ(raw(1, 1, a), "2");
}

TEST_F(ZrdXMLModelTest, EditsReachTheTree)
{
    XmlNode tree = xmlModelTestTree();
    XMLModel model(tree);
    // The spy counts over the whole test, so the 2 expected after the two renamings also says that
    // the value edits before them sent nothing.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QModelIndex a = model.index(0, 0);

    // A value through column 1: the tree changes, no signal.
    EXPECT_TRUE(model.setData(model.index(0, 1, a), QStringLiteral("Größe")));
    EXPECT_STREQ(tree.getAttribute("x"), "Gr\xc3\xb6\xc3\x9f" "e");
    // The value may come as a byte array as well as a string. At the top row column 1 writes the
    // element's text, where on an attribute's row it writes the attribute's value.
    EXPECT_TRUE(model.setData(model.index(0, 1), QByteArray("neu")));
    EXPECT_STREQ(tree.text(0), "neu");
    EXPECT_EQ(changed.count(), 0);

    // A name through column 0: signalled.
    EXPECT_TRUE(model.setData(model.index(2, 0, a), QStringLiteral("bb")));
    EXPECT_TRUE(model.setData(model.index(1, 0, a), QStringLiteral("w")));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_STREQ(tree.child(0).name(), "bb");
    EXPECT_STREQ(tree.getAttribute("w"), "2");

    // Other roles and columns change nothing.
    EXPECT_FALSE(model.setData(model.index(2, 1, a), QStringLiteral("x"), Qt::DisplayRole));
    // Unlike the call before it, this one uses the default edit role; it is refused for the
    // invalid index.
    EXPECT_FALSE(model.setData(QModelIndex(), QStringLiteral("x")));
}

TEST_F(ZrdXMLModelTest, ANewElementBecomesAnAttribute)
{
    XmlNode tree = xmlModelTestTree();
    XMLModel model(tree);
    const QModelIndex a = model.index(0, 0);
    ASSERT_TRUE(model.insertRows(2, 1, a));
    EXPECT_EQ(xmlModelTestRows(model, a), (QStringList{"x", "y", "newElement", "b", "c"}));
    // The result is false although the conversion takes place, as the checks below show, so
    // callers can't read it as a failure. The row stays at 2: with x and y in front, child 0 and
    // attribute 2 have the same row number.
    EXPECT_FALSE(model.setData(model.index(2, 0, a), true, Qt::WhatsThisRole));
    EXPECT_EQ(tree.attributeCount(), 3);
    EXPECT_STREQ(tree.attributeName(2), "newElement");
    EXPECT_STREQ(tree.attributeValue(2), "newValue");
    // Looking up a child that is not there gives an empty node, so this says that the element has
    // left the children and was not merely copied to the attributes.
    EXPECT_TRUE(tree.child("newElement").isEmpty());
    EXPECT_EQ(xmlModelTestRows(model, a), (QStringList{"x", "y", "newElement", "b", "c"}));
    EXPECT_TRUE(model.data(model.index(2, 0, a), Qt::WhatsThisRole).toBool());
    EXPECT_EQ(model.data(model.index(2, 1, a)).toString(), QStringLiteral("newValue"));
}

TEST_F(ZrdXMLModelTest, InsertingAndRemovingRows)
{
    struct Case {
        const char* what;
        const char* tree;
        bool insert;
        int row;
        int count;
        bool accepted;
        const char* rowsAfter;   // the names of a's rows after the call
    };
    // Rows count attributes and elements together: with the one attribute k, row 2 is the place of
    // the second child, so three new elements there land between p and q. With k and l, row 1 lies
    // among the attributes, and the new element moves on to row 2, the first place an element can
    // have.
    const Case cases[] = {
        {"three rows among the elements", R"(<a k="1"><p/><q/><r/></a>)", true, 2, 3, true,
         "k p newElement newElement newElement q r"},
        {"behind the last row", R"(<a k="1"><p/></a>)", true, 2, 1, true, "k p newElement"},
        {"past the end", R"(<a k="1"><p/></a>)", true, 3, 1, false, "k p"},
        {"among the attributes: behind them", R"(<a k="1" l="2"><p/></a>)", true, 1, 1, true,
         "k l newElement p"},
        {"an attribute and an element", R"(<a k="1" l="2"><p/><q/></a>)", false, 1, 2, true, "k q"},
        {"reaching past the end", R"(<a k="1"><p/></a>)", false, 1, 2, false, "k p"},
        {"a negative row", R"(<a k="1"><p/></a>)", false, -1, 1, false, "k p"},
    };
    for (const Case& c : cases) {
        XmlNode tree = xmlModelTestTree(c.tree);
        // A refused call has to leave the tree byte for byte as it was. Removing two rows from row
        // 1 of k and p, for example, must not take p and then fail on the row behind it.
        const QByteArray before = tree.toByteArray();
        XMLModel model(tree);
        const QModelIndex a = model.index(0, 0);
        const bool done = c.insert ? model.insertRows(c.row, c.count, a) : model.removeRows(c.row, c.count, a);
        EXPECT_EQ(done, c.accepted) << c.what;
        EXPECT_EQ(xmlModelTestRows(model, a).join(QLatin1Char(' ')), QString::fromLatin1(c.rowsAfter)) << c.what;
        if (!c.accepted) {
            EXPECT_EQ(tree.toByteArray(), before) << c.what;
        }
        // Every item knows its row.
        for (int r = 0; r < model.rowCount(a); ++r)
            EXPECT_EQ(model.itemOf(model.index(r, 0, a))->row, r) << c.what;
    }
}

TEST_F(ZrdXMLModelTest, ItemsMovedByAnInsertionKeepTheirNewRows)
{
    XmlNode tree = xmlModelTestTree(R"(<a k="1"><p/><q/><r/></a>)");
    XMLModel model(tree);
    const QModelIndex a = model.index(0, 0);
    // These pointers are kept across the insertion. Three rows go in at row 2, so q moves from 2
    // to 5 and r from 3 to 6, and the model must still use the same items, since views may hold
    // indexes that point to them.
    XMLModelItem* q = model.itemOf(model.index(2, 0, a));
    XMLModelItem* r = model.itemOf(model.index(3, 0, a));
    ASSERT_TRUE(model.insertRows(2, 3, a));
    EXPECT_EQ(q->row, 5);
    EXPECT_EQ(r->row, 6);
    EXPECT_EQ(model.index(5, 0, a).internalPointer(), q);
}

TEST_F(ZrdXMLModelTest, RemovingARowNeverShownStillDeletesIt)
{
    XmlNode tree = xmlModelTestTree();
    XMLModel model(tree);
    // Just the top index is fetched before the first removal, so no row below a has been asked for
    // by then. Taking c, the last row, leaves the numbers before it alone, and x is still row 0
    // for the second removal.
    const QModelIndex a = model.index(0, 0);
    ASSERT_TRUE(model.removeRows(3, 1, a));   // c, never asked for
    EXPECT_TRUE(tree.child("c").isEmpty());
    ASSERT_TRUE(model.removeRows(0, 1, a));   // x
    EXPECT_EQ(tree.getAttribute("x"), nullptr);
    EXPECT_EQ(xmlModelTestRows(model, a), (QStringList{"y", "b"}));
}

TEST_F(ZrdXMLModelTest, TheTopRowStandsAlone)
{
    XmlNode tree = xmlModelTestTree();
    XMLModel model(tree);
    // Both calls leave the parent out, which means the invalid index above the top row. A document
    // has one root element, so nothing can be added beside it or taken away.
    EXPECT_FALSE(model.insertRows(0, 1));
    EXPECT_FALSE(model.removeRows(0, 1));
    EXPECT_EQ(model.rowCount(), 1);
}

TEST_F(ZrdXMLModelTest, RichTextContentsAreReadAndWrittenThroughTheThirdColumn)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1")});
    // One entry stands for two files, the RTF and its HTML twin. The attribute's name, file or
    // fileHtml, decides which of the two contents the third column shows.
    EmbeddedFile known;
    known.name = QStringLiteral("obj____7.rtf");
    known.htmlName = QStringLiteral("obj____7.html");
    known.data = "{\\rtf1 alt}";
    known.htmlData = "<p>alt</p>";
    XmlNode tree = xmlModelTestTree(R"(<page><richText file="obj____7.rtf" fileHtml="obj____7.html"/>)"
                                    R"(<richText file="nothing.rtf" x="0"/><pixmap file="obj____7.rtf"/></page>)");
    ZrdXMLModel model(tree, score.get());
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Dateiinhalt"));
    const QModelIndex page = model.index(0, 0);
    const QModelIndex known0 = model.index(0, 0, page);
    const QModelIndex unknown = model.index(1, 0, page);
    EXPECT_TRUE(model.flags(model.index(0, 2, known0)) & Qt::ItemIsEditable);

    // Nothing in the list yet: nothing shown.
    EXPECT_FALSE(model.data(model.index(0, 2, known0)).isValid());
    // The entry is added after the model was made and after the first read found nothing. The
    // model has to look into the score's list at each question and must not keep the earlier
    // answer.
    score->embeddedFiles.append(known);
    EXPECT_EQ(model.data(model.index(0, 2, known0)).toByteArray(), QByteArray("{\\rtf1 alt}"));
    EXPECT_EQ(model.data(model.index(1, 2, known0), Qt::EditRole).toByteArray(), QByteArray("<p>alt</p>"));

    // Writing a known file replaces its content.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.setData(model.index(1, 2, known0), QByteArray("<p>neu</p>")));
    EXPECT_EQ(score->embeddedFiles.first().htmlData, QByteArray("<p>neu</p>"));

    // Writing to an unknown name appends an entry of its own.
    EXPECT_FALSE(model.data(model.index(0, 2, unknown)).isValid());
    // The row names a file that the list does not hold. The content is stored under a new name,
    // obj____2.rtf beside the one entry there was, and the attribute in the tree is rewritten to
    // match; otherwise row and entry would lose each other. The string is stored as UTF-8.
    EXPECT_TRUE(model.setData(model.index(0, 2, unknown), QStringLiteral("Grüße")));
    ASSERT_EQ(score->embeddedFiles.size(), 2);
    EXPECT_EQ(score->embeddedFiles.at(1).name, QStringLiteral("obj____2.rtf"));
    EXPECT_EQ(score->embeddedFiles.at(1).data, QStringLiteral("Grüße").toUtf8());
    EXPECT_TRUE(score->embeddedFiles.at(1).htmlName.isEmpty());
    EXPECT_STREQ(tree.child(1).getAttribute("file"), "obj____2.rtf");

    // Another attribute of a rich text: nothing stored, still signalled.
    EXPECT_TRUE(model.setData(model.index(1, 2, unknown), QStringLiteral("x")));
    EXPECT_EQ(score->embeddedFiles.size(), 2);
    // The three signals are the HTML content, the new entry and the attribute x. The last one
    // stored nothing but still returned true.
    EXPECT_EQ(changed.count(), 3);
    // Column 2 of other elements is not written.
    EXPECT_FALSE(model.setData(model.index(0, 2, model.index(2, 0, page)), QStringLiteral("x")));
}

TEST_F(ZrdXMLModelTest, APictureShowsAPreview)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1")});
    // A red picture twice as wide as high, kept as the first embedded file; the second has no picture.
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "PNG"));
    CPixmapObj picture;
    picture.SetImage(QStringLiteral("png"), png);
    // The size has the same proportion of 2 to 1 as the image, so the picture keeps its shape in
    // the preview.
    picture.SetSize(200, 100);
    EmbeddedFile withPicture;
    withPicture.name = QStringLiteral("obj____1.png");
    withPicture.owner = &picture;
    EmbeddedFile withoutPicture;
    withoutPicture.name = QStringLiteral("obj____2.png");
    // This entry holds the same PNG bytes but has no owner set, and its row is expected to show
    // nothing: the bytes alone do not make a preview.
    withoutPicture.data = png;
    score->embeddedFiles << withPicture << withoutPicture;

    XmlNode tree = xmlModelTestTree(R"(<page><pixmap file="obj____1.png"/><svg file="obj____2.png"/>)"
                                    R"(<pixmap file="fehlt.png"/><pixmap x="obj____1.png"/>)"
                                    R"(<richText file="obj____1.png"/><metafile file="obj____1.png"/></page>)");
    ZrdXMLModel model(tree, score.get());
    const QModelIndex page = model.index(0, 0);
    struct Case { const char* what; int element; bool preview; };
    const Case cases[] = {
        {"a raster picture's file", 0, true},
        {"an entry without a picture", 1, false},
        {"a file without an entry", 2, false},
        {"another attribute", 3, false},
        {"a rich text's file", 4, false},
        {"a vector picture's file naming the same entry", 5, true},
    };
    const auto* app = qobject_cast<const QGuiApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // The ratio is rounded up to a whole number of at least 1. A screen at 1.25 gives 2, so the
    // preview has 128 by 128 pixels and still measures 64 by 64 when drawn.
    const int ratio = qMax(1, qCeil(app->devicePixelRatio()));
    for (const Case& c : cases) {
        const QModelIndex file = model.index(0, 2, model.index(c.element, 0, page));
        const QVariant decoration = model.data(file, Qt::DecorationRole);
        EXPECT_EQ(decoration.isValid(), c.preview) << c.what;
        if (!c.preview)
            continue;
        const QPixmap preview = qvariant_cast<QPixmap>(decoration);
        EXPECT_EQ(preview.size(), QSize(64, 64) * ratio) << c.what;
        EXPECT_DOUBLE_EQ(preview.devicePixelRatio(), double(ratio)) << c.what;
        // The picture fills the middle; the square's top stays white.
        const QImage image = preview.toImage();
        // Fitted to a width of 64, a picture of 2 to 1 is 32 high and leaves 16 blank rows above
        // it. The middle is therefore red, and row 1 lies in the white margin.
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::red)) << c.what;
        EXPECT_EQ(image.pixelColor(image.width() / 2, 1), QColor(Qt::white)) << c.what;
    }
    // The other columns show no picture.
    EXPECT_FALSE(model.data(model.index(0, 1, model.index(0, 0, page)), Qt::DecorationRole).isValid());
    // The first entry points to picture, which is declared after score and so is destroyed before
    // it. The list is emptied here so that the score does not go down with a pointer to an object
    // that is gone.
    score->embeddedFiles.clear();
}

TEST_F(ZrdXMLModelTest, AnEditedSystemIsReadBackIntoTheScore)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1"), QStringLiteral("treble 4/4 d1")});
    score->System(1)->beamGrouping = 1;
    // The field was set directly on the system, so the score's node is updated before the model is
    // fetched; the search below needs the beamGrouping row to be there.
    score->UpdateScoreNode(6);
    ZoreduvDoc* doc = score->zoreduvDoc;
    QAbstractItemModel* model = doc->getXMLModel();
    ASSERT_TRUE(model);
    const QModelIndex root = model->index(0, 0);
    EXPECT_EQ(model->data(root).toString(), QStringLiteral("score"));
    const QModelIndex systems = xmlModelTestFind(*model, root, QStringLiteral("systems"));
    ASSERT_TRUE(systems.isValid());
    ASSERT_EQ(model->rowCount(systems), 2);
    const QModelIndex second = model->index(1, 0, systems);
    const QModelIndex beams = xmlModelTestFind(*model, second, QStringLiteral("beamGrouping"));
    ASSERT_TRUE(beams.isValid());
    ASSERT_TRUE(model->setData(beams.sibling(beams.row(), 1), QStringLiteral("4")));
    // The edit goes into the tree first, and refreshXMLSubtree then gets the edited row to bring
    // it into the score. The model and its indexes are not used after this call.
    doc->refreshXMLSubtree(beams);
    EXPECT_EQ(score->System(1)->beamGrouping, 4);
    EXPECT_EQ(score->NSystems(), 2);
    // The tree and the score agree again.
    const ScoreCommandTestDump dump = scoreCommandTestDump(*score);
    // Compares the two sides of the dump, so a value that reached just one of them is noticed even
    // if the checks above pass. As std::string, a difference is printed as readable text.
    EXPECT_EQ(dump.kept.toStdString(), dump.model.toStdString());
}

TEST_F(ZrdXMLModelTest, AnEditElsewhereReloadsTheWholeScore)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1"), QStringLiteral("treble 4/4 d1")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    QAbstractItemModel* model = doc->getXMLModel();
    ASSERT_TRUE(model);
    // Each step searches below the result of the one before. If one is missing, the next search
    // starts from an invalid index and sees just the top row, score, so it finds nothing either,
    // and one check on rel covers the whole path.
    const QModelIndex layout = xmlModelTestFind(*model, model->index(0, 0), QStringLiteral("layout"));
    const QModelIndex spacing = xmlModelTestFind(*model, layout, QStringLiteral("spacing"));
    const QModelIndex rel = xmlModelTestFind(*model, spacing, QStringLiteral("rel"));
    ASSERT_TRUE(rel.isValid());
    ASSERT_TRUE(model->setData(rel.sibling(rel.row(), 1), QStringLiteral("90")));
    doc->refreshXMLSubtree(rel);
    EXPECT_EQ(score->spacingRel, 90);
    EXPECT_EQ(score->NSystems(), 2);
    // The notes of both systems are compared as text, since a reload that lost music could still
    // give the right spacing and the right number of systems.
    EXPECT_EQ(scoretext::compactSystems(*score).join(QStringLiteral(" // ")).toStdString(),
              std::string("treble 4/4 c1 | // treble 4/4 d1 |"));
}

TEST_F(ZrdXMLModelTest, ALockedModelKeepsTheTreeItShowedAcrossAnEdit)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    QAbstractItemModel* model = doc->getXMLModel();
    ASSERT_TRUE(model);
    // The lock has to be in place before the addresses are taken and before the edit; an unlocked
    // model is deleted with the next change, and its indexes and addresses go with it.
    doc->lockXMLModel();
    const QModelIndex systems = xmlModelTestFind(*model, model->index(0, 0), QStringLiteral("systems"));
    const QModelIndex system = model->index(0, 0, systems);
    const QModelIndex tempo = xmlModelTestFind(*model, system, QStringLiteral("tempo"));
    ASSERT_TRUE(tempo.isValid());
    const QModelIndex tempoValue = tempo.sibling(tempo.row(), 1);
    const auto* name = static_cast<const char*>(model->data(tempo, Qt::UserRole).value<void*>());
    const auto* value = static_cast<const char*>(model->data(tempoValue, Qt::UserRole).value<void*>());
    // A copy of the characters, while name and value stay bare addresses into the tree. Comparing
    // the two after the edit shows whether the old bytes are still there unchanged.
    const std::string oldValue = value;

    // A user edit while the model is locked.
    TSelection sel;
    sel.cursor = TPos(0, 0, 0, 2, 0, 0, 0);
    sel.anchor = sel.cursor;
    ScorePropsSys props;
    props.general.tempo = 77;
    doc->setSysProps(sel, props, QString());
    EXPECT_EQ(score->System(0)->tempo.first(), 77.0f);

    // The addresses read before still hold the old texts; the model shows its old tree and takes no edits.
    EXPECT_STREQ(name, "tempo");
    EXPECT_EQ(std::string(value), oldValue);
    EXPECT_EQ(model->data(tempoValue).toString().toStdString(), oldValue);
    EXPECT_FALSE(model->setData(tempoValue, QStringLiteral("1")));
    EXPECT_FALSE(model->insertRows(0, 1, system));
    EXPECT_FALSE(model->removeRows(0, 1, system));
    // While the old model is locked and out of date, the document gives out no model at all, so
    // callers have to be ready for null here.
    EXPECT_EQ(doc->getXMLModel(), nullptr);
    const ScoreCommandTestDump dump = scoreCommandTestDump(*score);
    EXPECT_EQ(dump.kept.toStdString(), dump.model.toStdString());

    // After the last unlock the next model shows the new tree.
    doc->unlockXMLodel();
    QAbstractItemModel* fresh = doc->getXMLModel();
    ASSERT_TRUE(fresh);
    // The indexes found before belong to the old model and mean nothing to the new one, so the
    // path down to tempo is looked up again.
    const QModelIndex freshSystem =
        fresh->index(0, 0, xmlModelTestFind(*fresh, fresh->index(0, 0), QStringLiteral("systems")));
    const QModelIndex freshTempo = xmlModelTestFind(*fresh, freshSystem, QStringLiteral("tempo"));
    EXPECT_EQ(fresh->data(freshTempo.sibling(freshTempo.row(), 1)).toString(), QStringLiteral("77"));
}

TEST_F(ZrdXMLModelTest, AnUnlockedModelGoesWithTheNextChange)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    QAbstractItemModel* model = doc->getXMLModel();
    ASSERT_TRUE(model);
    EXPECT_EQ(doc->getXMLModel(), model);
    QSignalSpy destroyed(model, &QObject::destroyed);
    doc->setModified(QString());
    // The count is read right after the change, with no event loop run in between, so the model
    // must be gone by the time setModified returns.
    EXPECT_EQ(destroyed.count(), 1);
    // Checked against null and not against the old address, because a new model may be placed
    // where the deleted one was.
    EXPECT_NE(doc->getXMLModel(), nullptr);
}

} // namespace
