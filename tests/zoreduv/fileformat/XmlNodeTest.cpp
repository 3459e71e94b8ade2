/*
 * Covers the XML tree from text to text: parsing with error positions, attributes, changes to the
 * tree, and output. An XmlNode is a light handle; copies of it refer to the same element, and any
 * handle keeps its whole tree alive. Lookups that find nothing give an empty handle or a null
 * text, which lets calls be chained without checks. Most tests build or parse a small tree, change
 * it through handles and compare the plain output of toByteArray(false) byte by byte. Parse
 * failures are read from an XmlParseResult that the caller passes in.
 */
#include "fileformat/XmlNode.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The fatal ASSERT macros of gtest need a function returning void, so this helper uses EXPECT and
// goes on after a failure, handing back whatever was parsed. With root left null the name of the
// top element is not checked.
XmlNode parseOk(const char *text, const char *root = nullptr)
{
    XmlParseResult result;
    XmlNode node = XmlNode::parseString(QByteArray(text), root, &result);
    EXPECT_TRUE(result.ok) << result.errorText.toStdString();
    EXPECT_FALSE(node.isEmpty());
    return node;
}

} // namespace

TEST(XmlNodeParse, ReadsElementsAttributesAndTexts)
{
    XmlNode score = parseOk("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<score version=\"4.0\">\n"
                            "  <info><title>Ä &amp; B</title></info>\n"
                            "  <systems><system n=\"1\"/><system n=\"2\"/><other/><system n=\"3\"/></systems>\n"
                            "</score>\n",
                            "score");
    EXPECT_STREQ(score.name(), "score");
    EXPECT_STREQ(score.getAttribute("version"), "4.0");
    // A missing attribute is a null pointer, which keeps it apart from one with an empty value.
    EXPECT_EQ(score.getAttribute("missing"), nullptr);
    EXPECT_TRUE(score.parent().isEmpty());

    XmlNode title = score.child("info").child("title");
    EXPECT_STREQ(title.text(), "\xC3\x84 & B");   // bytes kept as UTF-8, entities resolved
    EXPECT_EQ(title.textCount(), 1);
    EXPECT_EQ(title.text(1), nullptr);

    XmlNode systems = score.child("systems");
    EXPECT_EQ(systems.childCount(), 4);
    // Counting by name skips "other", while the unnamed count includes it.
    EXPECT_EQ(systems.childCount("system"), 3);
    // The index given with a name counts only elements of that name. The third "system" has index
    // 2 here but position 3 among all children, as indexInParent shows below.
    EXPECT_STREQ(systems.child("system", 2).getAttribute("n"), "3");
    EXPECT_STREQ(systems.child(2).name(), "other");
    // Indexes past the end or below zero give an empty handle.
    EXPECT_TRUE(systems.child("system", 3).isEmpty());
    EXPECT_TRUE(systems.child(4).isEmpty());
    EXPECT_TRUE(systems.child(-1).isEmpty());
    EXPECT_EQ(systems.child("system", 2).indexInParent(), 3);
    EXPECT_EQ(systems.child(0).parent(), systems);

    // Walking the children of one name with a running index.
    int running = 0;
    QByteArray seen;
    // Each hit moves the running index on to the next match; the call that finds nothing leaves
    // it, so it ends at 3, the number of hits.
    for (XmlNode s = systems.nextChild("system", &running); !s.isEmpty(); s = systems.nextChild("system", &running))
        seen += s.getAttribute("n");
    EXPECT_EQ(seen, QByteArray("123"));
    EXPECT_EQ(running, 3);

    // The same walk by siblings; unnamed walks see every element.
    seen.clear();
    for (XmlNode s = systems.firstChild("system"); !s.isEmpty(); s = s.nextSibling("system"))
        seen += s.getAttribute("n");
    EXPECT_EQ(seen, QByteArray("123"));
    QByteArray names;
    for (XmlNode s = systems.firstChild(); !s.isEmpty(); s = s.nextSibling())
        names += s.name()[0];
    // First letters of system, system, other, system in document order.
    EXPECT_EQ(names, QByteArray("ssos"));
    EXPECT_TRUE(score.nextSibling().isEmpty());
}

TEST(XmlNodeParse, RootNameSelectsTheTopElement)
{
    XmlParseResult result;
    XmlNode node = XmlNode::parseString("<gallery/>", "score", &result);
    EXPECT_TRUE(node.isEmpty());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.line, 0);
    EXPECT_TRUE(result.errorText.contains("score")) << result.errorText.toStdString();

    node = XmlNode::parseString("<gallery/>", nullptr, &result);
    EXPECT_TRUE(result.ok);
    EXPECT_STREQ(node.name(), "gallery");
}

TEST(XmlNodeParse, ErrorsTellLineColumnAndReason)
{
    struct Case
    {
        const char *text;
        int line;
        int column;
        const char *reasonPart;
    };
    // Column 0 in a row means that the column is not compared. An empty or blank text has no
    // position either, so its line is 0.
    const Case cases[] = {
        {"<a>\n  <b>\n</a>", 3, 3, "mismatch"},            // wrong end tag
        {"<a>\n<b x=1/>\n</a>", 2, 0, "attribute"},         // unquoted attribute value
        {"<a>\n\n\n  <b", 4, 0, "start element"},          // text ends inside a tag
        {"", 0, 0, "No document element"},                  // empty text
        {"   \n  ", 0, 0, "No document element"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        XmlParseResult result;
        XmlNode node = XmlNode::parseString(QByteArray(c.text), nullptr, &result);
        EXPECT_TRUE(node.isEmpty());
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.line, c.line);
        if (c.column > 0)
            EXPECT_EQ(result.column, c.column);
        EXPECT_TRUE(result.errorText.contains(QLatin1String(c.reasonPart), Qt::CaseInsensitive))
            << result.errorText.toStdString();
    }
}

TEST(XmlNodeParse, SuccessResetsAnEarlierError)
{
    XmlParseResult result;
    // The unclosed element fills the result with an error first; the second parse gets the same
    // object and has to clear it.
    XmlNode::parseString("<a>", nullptr, &result);
    ASSERT_FALSE(result.ok);
    XmlNode::parseString("<a/>", nullptr, &result);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.line, 0);
    EXPECT_TRUE(result.errorText.isEmpty());
}

TEST(XmlNodeParse, LegacyBytesPassThroughUnchanged)
{
    // 8-bit code-page bytes (0xE4, 0xDF) are kept for the readers to convert.
    XmlNode node = parseOk("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t a=\"\xE4\">\xDF</t>");
    EXPECT_STREQ(node.getAttribute("a"), "\xE4");
    EXPECT_STREQ(node.text(), "\xDF");
    // toByteArray writes no XML declaration, so the one in the input is not expected here.
    EXPECT_EQ(node.toByteArray(false), QByteArray("<t a=\"\xE4\">\xDF</t>"));
}

TEST(XmlNodeParse, Utf16WithByteOrderMarkIsConvertedToUtf8)
{
    const QString xml = QStringLiteral("<t a=\"\u00E4\"/>");
    // FF FE announces little-endian UTF-16. The length is given explicitly, and the code units
    // that follow are copied from memory, two bytes each, which fits the mark on a little-endian
    // host.
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char *>(xml.utf16()), xml.size() * 2);
    XmlParseResult result;
    XmlNode t = XmlNode::parseString(bytes, "t", &result);
    ASSERT_TRUE(result.ok) << result.errorText.toStdString();
    EXPECT_STREQ(t.getAttribute("a"), "\xC3\xA4");
}

TEST(XmlNodeParse, UnreadableFileIsAnErrorWithoutPosition)
{
    QTemporaryDir dir;
    XmlParseResult result;
    // The file does not exist in the fresh folder, so reading fails before any parsing; the reason
    // is in the text and the line stays 0.
    XmlNode node = XmlNode::parseFile(dir.filePath("missing.xml"), nullptr, &result);
    EXPECT_TRUE(node.isEmpty());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.line, 0);
    EXPECT_FALSE(result.errorText.isEmpty());
}

TEST(XmlNodeAttributes, UpdateAddDeleteAndIndexAccess)
{
    XmlNode n = XmlNode::createTopNode("n");
    n.updateAttribute("a", "1");
    n.updateAttribute("b", "2");
    // Replaces the value in place: the count stays at 2 and "a" keeps index 0.
    n.updateAttribute("a", "3");
    EXPECT_EQ(n.attributeCount(), 2);
    EXPECT_STREQ(n.attributeName(0), "a");
    EXPECT_STREQ(n.attributeValue(0), "3");

    // Exact matching by default, matching without case on request.
    n.updateAttribute("A", "4");
    EXPECT_EQ(n.attributeCount(), 3);
    // The third argument switches to matching without case, so "B" finds "b" and changes its value
    // but not its name.
    n.updateAttribute("B", "5", true);
    EXPECT_EQ(n.attributeCount(), 3);
    EXPECT_STREQ(n.attributeName(1), "b");
    EXPECT_STREQ(n.attributeValue(1), "5");

    // Index 2 is the attribute "A" from above; it becomes "c" with the value "6".
    n.setAttributeName(2, "c");
    n.setAttributeValue(2, "6");
    // An index past the end is ignored.
    n.setAttributeValue(7, "ignored");
    EXPECT_STREQ(n.getAttribute("c"), "6");

    EXPECT_TRUE(n.deleteAttribute("a"));
    // The result tells whether there was something to delete. Later attributes move up, so after
    // "a" is gone "b" is at index 0 and "c" at 1.
    EXPECT_FALSE(n.deleteAttribute("a"));
    n.deleteAttribute(0);   // "b"
    EXPECT_EQ(n.attributeCount(), 1);
    EXPECT_STREQ(n.attributeName(0), "c");
    EXPECT_EQ(n.attributeName(1), nullptr);

    // addAttribute always appends; the running index finds the second one.
    n.addAttribute("c", "7");
    int running = 0;
    // The running index starts at 0 and passes each match, so repeated calls walk through
    // attributes of the same name and end with null.
    EXPECT_STREQ(n.getAttribute("c", &running), "6");
    EXPECT_STREQ(n.getAttribute("c", &running), "7");
    EXPECT_EQ(n.getAttribute("c", &running), nullptr);
}

TEST(XmlNodeAttributes, AllTextsInOnePass)
{
    XmlNode n = XmlNode::parseString(QByteArray(R"(<n a="1" b="" c="3"/>)"));
    struct Case { int capacity; int filled; };
    // The result is the full number of attributes whatever the capacity: with room for 2 of the 3
    // it still returns 3, so a caller can notice that the arrays were too small.
    const Case cases[] = {{8, 3}, {3, 3}, {2, 2}, {0, 0}};
    for (const Case& c : cases) {
        // Cleared on every round, so an entry that was not filled still shows as null.
        const char* names[8] = {};
        const char* values[8] = {};
        EXPECT_EQ(n.attributeTexts(names, values, c.capacity), 3) << c.capacity;
        for (int i = 0; i < 8; ++i) {
            // The same bytes the index access hands out, and nothing past the capacity.
            EXPECT_EQ(names[i], i < c.filled ? n.attributeName(i) : nullptr) << c.capacity << " " << i;
            // These are const char pointers, so EXPECT_EQ compares addresses: the texts must be
            // the very ones held by the node, not equal copies.
            EXPECT_EQ(values[i], i < c.filled ? n.attributeValue(i) : nullptr) << c.capacity << " " << i;
        }
    }
    // Null arrays are allowed when the capacity is 0.
    EXPECT_EQ(XmlNode().attributeTexts(nullptr, nullptr, 0), 0);
    EXPECT_EQ(XmlNode::createTopNode("e").attributeTexts(nullptr, nullptr, 0), 0);
}

TEST(XmlNodeTree, AddChildAtPositions)
{
    XmlNode root = XmlNode::createTopNode("root");
    root.addChild("b");
    root.addChild("d");
    // Positions refer to the children at that moment: "a" goes before "b" and "d", then "c" at 2
    // lands between "b" and "d". A position past the end, such as 99, and -1 both append.
    root.addChild("a", 0);
    root.addChild("c", 2);
    root.addChild("e", 99);
    root.addText("text between");
    // Appended after the text as well, so order between elements and texts is kept, while
    // childCount counts the elements alone.
    root.addChild("f", -1);
    QByteArray names;
    for (int i = 0; i < root.childCount(); ++i)
        names += root.child(i).name();
    EXPECT_EQ(names, QByteArray("abcdef"));
    EXPECT_EQ(root.toByteArray(false),
              QByteArray("<root><a/><b/><c/><d/><e/>text between<f/></root>"));
}

TEST(XmlNodeTree, AttachMovesWithinTheTreeAndCopiesAcrossTrees)
{
    XmlNode root = parseOk("<root><a><x/></a><b/></root>");
    XmlNode a = root.child("a");
    XmlNode b = root.child("b");

    // Moving a below b keeps the handle valid.
    XmlNode moved = b.attachChild(a);
    EXPECT_EQ(moved, a);
    EXPECT_EQ(a.parent(), b);
    EXPECT_EQ(root.toByteArray(false), QByteArray("<root><b><a><x/></a></b></root>"));

    // An element cannot be attached below itself.
    EXPECT_TRUE(a.child("x").attachChild(b).isEmpty());
    EXPECT_EQ(root.toByteArray(false), QByteArray("<root><b><a><x/></a></b></root>"));

    // A new top element of the same tree takes the root as its child.
    XmlNode holder = root.createElementInTree("holder");
    EXPECT_TRUE(holder.isSameTree(root));
    holder.attachChild(root);
    EXPECT_EQ(root.parent(), holder);
    EXPECT_EQ(holder.toByteArray(false), QByteArray("<holder><root><b><a><x/></a></b></root></holder>"));

    // An element of another tree is copied.
    XmlNode other = XmlNode::createTopNode("other");
    // Between trees a deep copy is made: it brings "x" along, and the change to the copy below
    // does not reach the source.
    XmlNode copy = other.attachChild(a, 0);
    EXPECT_NE(copy, a);
    EXPECT_FALSE(copy.isSameTree(a));
    copy.updateAttribute("changed", "1");
    EXPECT_FALSE(a.hasAttribute("changed"));
    EXPECT_EQ(other.toByteArray(false), QByteArray("<other><a changed=\"1\"><x/></a></other>"));
}

TEST(XmlNodeTree, HandlesShareTheTree)
{
    // Declared outside the block so that it outlives the handles to the root.
    XmlNode child;
    {
        XmlNode root = parseOk("<root><c v=\"1\"/></root>");
        child = root.child("c");
        XmlNode sameRoot = root;
        sameRoot.updateAttribute("seen", "yes");
        EXPECT_STREQ(root.getAttribute("seen"), "yes");
    }
    // The root handles are gone; the tree lives on through the child handle.
    EXPECT_STREQ(child.getAttribute("v"), "1");
    // The attribute was set through a copy of the root handle, so it is also visible from the
    // child once both root handles are gone.
    EXPECT_STREQ(child.parent().getAttribute("seen"), "yes");
}

TEST(XmlNodeTree, DeleteNodeRemovesTheElementWithItsContent)
{
    XmlNode root = parseOk("<root><a><x/></a><b/></root>");
    XmlNode a = root.child("a");
    a.deleteNode();
    // Deleting empties the handle it was called on, so it can be tested but no longer leads to the
    // element.
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(root.childCount(), 1);
    EXPECT_EQ(root.toByteArray(false), QByteArray("<root><b/></root>"));
}

TEST(XmlNodeTree, NameAndTextChanges)
{
    XmlNode n = XmlNode::createTopNode("old");
    n.setName("new");
    n.setText("first");
    // setText replaces the earlier text, addText puts a further one behind it.
    n.setText("replaced");
    EXPECT_EQ(n.textCount(), 1);
    n.addText("second");
    EXPECT_STREQ(n.text(0), "replaced");
    EXPECT_STREQ(n.text(1), "second");
    EXPECT_STREQ(n.name(), "new");
}

TEST(XmlNodeTree, EmptyHandleIsNeutral)
{
    XmlNode empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_STREQ(empty.name(), "");
    EXPECT_EQ(empty.childCount(), 0);
    EXPECT_EQ(empty.getAttribute("a"), nullptr);
    // Changes on an empty handle do nothing, and the handle returned is empty again, so a failed
    // lookup can be followed by further calls.
    EXPECT_TRUE(empty.addChild("x").isEmpty());
    empty.updateAttribute("a", "1");
    EXPECT_EQ(empty.attributeCount(), 0);
    EXPECT_TRUE(empty.toByteArray().isEmpty());
    EXPECT_EQ(empty, XmlNode());
}

TEST(XmlNodeOutput, FormattedAndPlainTextsParseBackAlike)
{
    XmlNode root = XmlNode::createTopNode("score");
    root.updateAttribute("q", "a\"b<c&d");
    XmlNode sys = root.addChild("system");
    // addChild returns the new element, so its text can be set in the same statement.
    sys.addChild("staff").setText("x < y");

    const QByteArray plain = root.toByteArray(false);
    EXPECT_EQ(plain, QByteArray("<score q=\"a&quot;b&lt;c&amp;d\"><system><staff>x &lt; y</staff></system></score>"));
    const QByteArray formatted = root.toByteArray(true);
    // Each level is indented by one tab, but an element that holds only text stays on one line, as
    // added white space would become part of its text.
    EXPECT_EQ(formatted, QByteArray("<score q=\"a&quot;b&lt;c&amp;d\">\n"
                                    "\t<system>\n"
                                    "\t\t<staff>x &lt; y</staff>\n"
                                    "\t</system>\n"
                                    "</score>\n"));

    for (const QByteArray &text : {plain, formatted}) {
        XmlNode back = parseOk(text.constData(), "score");
        EXPECT_STREQ(back.getAttribute("q"), "a\"b<c&d");
        EXPECT_STREQ(back.child("system").child("staff").text(), "x < y");
        // The line breaks and tabs of the formatted text are not kept as texts on parsing, so both
        // forms lead to the same plain output.
        EXPECT_EQ(back.toByteArray(false), plain);
    }
}

TEST(XmlNodeOutput, WriteToFileRoundTrip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("score.xml");

    XmlNode root = XmlNode::createTopNode("score");
    root.addChild("info").setText("\xC3\xBC");
    ASSERT_TRUE(root.writeToFile(path));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file starts with a declaration that the output of toByteArray does not have.
    EXPECT_TRUE(file.readAll().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score>"));

    XmlParseResult result;
    XmlNode back = XmlNode::parseFile(path, "score", &result);
    ASSERT_TRUE(result.ok) << result.errorText.toStdString();
    EXPECT_STREQ(back.child("info").text(), "\xC3\xBC");

    // Missing folders are not created; the write fails and says so.
    EXPECT_FALSE(root.writeToFile(dir.filePath("no/such/folder/x.xml")));
}

namespace {

// <top><s><n>...</n></s></top> with the given number of levels in all.
QByteArray xmlNodeTestNested(int levels, const char* section = "s")
{
    QByteArray text("<top>");
    QByteArray closing("</top>");
    // With one level there is only the top element; the section is the second level.
    if (levels >= 2) {
        text += QByteArray("<") + section + ">";
        closing.prepend(QByteArray("</") + section + ">");
    }
    // Starts at 2 because the top element and the section already take two levels: 4 levels give
    // two nested "n" elements.
    for (int i = 2; i < levels; ++i) {
        text += "<n>";
        // Closing tags are put in front, so the innermost element is closed first.
        closing.prepend("</n>");
    }
    return "<?xml version=\"1.0\"?>\n" + text + closing;
}

} // namespace

TEST(XmlNodeParse, NestingIsBoundedAndTheRefusalNamesElementSectionAndPlace)
{
    struct Case
    {
        int levels;
        bool ok;
    };
    // The bound itself is still accepted and one level more is refused; the last row goes far past
    // the bound and must end in the same error.
    const Case cases[] = {{XmlNode::MaxDepth, true}, {XmlNode::MaxDepth + 1, false}, {200000, false}};
    for (const Case& c : cases) {
        XmlParseResult result;
        const QByteArray text = xmlNodeTestNested(c.levels, "info");
        XmlNode top = XmlNode::parseString(text, "top", &result);
        EXPECT_EQ(result.ok, c.ok) << c.levels;
        EXPECT_EQ(top.isEmpty(), !c.ok) << c.levels;
        if (c.ok) {
            // Every recursive walk is safe at the bound: copying, writing, deleting.
            XmlNode copy = XmlNode::createTopNode("copy");
            // The target is another tree, so this makes a deep copy of nearly the full depth.
            copy.attachChild(top.child(0));
            EXPECT_EQ(XmlNode::parseString(top.toByteArray(true)).toByteArray(false), top.toByteArray(false));
            top.child(0).deleteNode();
            EXPECT_EQ(top.childCount(), 0);
            continue;
        }
        EXPECT_EQ(result.errorText, QStringLiteral("element <n> in <info> nested deeper than 256 levels")) << c.levels;
        // The place is the name of the element that passes the bound (the 257th opening tag), on line 2.
        EXPECT_EQ(result.line, 2);
        // The difference of the two positions is the column of the first "<n>", here 12. The
        // element over the bound is the 255th "n", so 254 tags of 3 characters precede it, and 1
        // steps over its "<": 12 + 762 + 1 = 775.
        EXPECT_EQ(result.column, text.indexOf("<n>") - text.indexOf('\n') + 3 * (XmlNode::MaxDepth - 2) + 1);
    }

    // A deep branch after a shallow one is found too, and a long element name is cut in the text.
    QByteArray late("<top><a/><b>");
    const QByteArray longName(5000, 'x');
    // With "top" and "b" above them, 256 more elements reach level 258, past the bound.
    for (int i = 0; i < XmlNode::MaxDepth; ++i)
        late += "<" + longName + ">";
    // The closing tags make the text well-formed, so depth is the only reason left for a refusal.
    for (int i = 0; i < XmlNode::MaxDepth; ++i)
        late += "</" + longName + ">";
    late += "</b></top>";
    XmlParseResult result;
    EXPECT_TRUE(XmlNode::parseString(late, nullptr, &result).isEmpty());
    EXPECT_FALSE(result.ok);
    // Only 40 of the 5000 characters appear in the message, followed by dots. The section named is
    // "b", the branch that is too deep, not the earlier "a".
    EXPECT_TRUE(result.errorText.startsWith(QStringLiteral("element <") + QString(40, QLatin1Char('x')) + QStringLiteral("...> in <b>")))
        << result.errorText.toStdString();
}

TEST(XmlNodeStructure, WalkingBackwardsAndInsertingBeforeASibling)
{
    // The text between the first two elements is there to show that walking by siblings passes
    // over texts.
    XmlNode voice = XmlNode::parseString("<v><clef/>text<chord n=\"1\"/><bar/><chord n=\"2\"/><time/></v>");
    ASSERT_FALSE(voice.isEmpty());
    EXPECT_STREQ(voice.lastChild().name(), "time");
    EXPECT_STREQ(voice.lastChild("chord").getAttribute("n"), "2");
    // The named step backwards skips "bar" and finds the earlier chord, while the unnamed step
    // below takes the direct neighbour.
    EXPECT_STREQ(voice.lastChild("chord").previousSibling("chord").getAttribute("n"), "1");
    EXPECT_STREQ(voice.lastChild().previousSibling().name(), "chord");
    EXPECT_TRUE(voice.firstChild().previousSibling().isEmpty());
    EXPECT_TRUE(voice.lastChild("missing").isEmpty());
    EXPECT_TRUE(voice.previousSibling().isEmpty());   // a top element has no siblings

    voice.insertChildBefore("key", voice.lastChild());
    // A sibling of another element appends.
    XmlNode other = XmlNode::parseString("<w><x/></w>");
    // This reference element has a different parent, so it gives no position among the children of
    // this node, and "end" goes last, after "time".
    voice.insertChildBefore("end", other.firstChild());
    QStringList names;
    for (XmlNode c = voice.firstChild(); !c.isEmpty(); c = c.nextSibling())
        names << QString::fromUtf8(c.name());
    EXPECT_EQ(names.join(QLatin1Char(' ')), QStringLiteral("clef chord bar chord key time end"));
}
