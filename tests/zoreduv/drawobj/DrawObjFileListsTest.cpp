// Drawing-object lists of note objects and page objects in the score XML:
// lists of built kinds become objects, anything else is kept whole.
#include "DrawObjFixture.h"
#include "UnbuiltKindGuard.h"

#include "fileformat/XmlNode.h"
#include "model/ScoreXmlContext.h"

using DrawObjFileListsTest = DrawObjTest;

TEST_F(DrawObjFileListsTest, ListsOfBuiltKindsBecomeObjectsAndOthersAreKeptWhole)
{
    // The rich-text kind stands in for a kind the library cannot make.
    UnbuiltKindGuard richTextUnbuilt(DrawObj::TypeRichText);
    makeScore({"treble c4 d4"});
    const QByteArray built = "<drawObjects><drawObj><text x1=\"1\" y1=\"2\"/></drawObj>"
                             "<drawObj><line x1=\"0\" y1=\"0\" x2=\"5\" y2=\"0\"/><basic noteRange=\"1\"/></drawObj>"
                             "</drawObjects>";
    const QByteArray unbuilt = "<drawObjects><drawObj><text x1=\"1\" y1=\"2\"/></drawObj>"
                               "<drawObj><richText x1=\"3\"/><basic noteRange=\"1\"/></drawObj></drawObjects>";

    NoteObj* first = note(0, 1);
    EXPECT_TRUE(ScoreXml::keepDrawObjects(first, XmlNode::parseString(built)));
    EXPECT_EQ(first->NDrawObjs(), 2);
    EXPECT_TRUE(first->keptDrawObjs.isEmpty());
    EXPECT_EQ(first->GetDrawObj(1)->Owner(), first);
    EXPECT_EQ(ScoreXml::keptDrawObjectCount(first), 2);

    NoteObj* second = note(0, 2);
    EXPECT_TRUE(ScoreXml::keepDrawObjects(second, XmlNode::parseString(unbuilt)));
    EXPECT_EQ(second->NDrawObjs(), 0) << "nothing is read from a list with a kind that is not built";
    EXPECT_EQ(ScoreXml::keptDrawObjectCount(second), 2);

    for (NoteObj* obj : {first, second}) {
        XmlNode parent = XmlNode::createTopNode("chord");
        ScoreXml::writeDrawObjects(obj, parent, "drawObjects", -1);
        EXPECT_EQ(parent.child(0).toByteArray(false), obj == first ? built : unbuilt);
    }

    // An object added to a kept list is written after the kept ones.
    attach<TestPointObj>(second)->p1 = QPoint(7, 7);
    XmlNode parent = XmlNode::createTopNode("chord");
    ScoreXml::writeDrawObjects(second, parent, "drawObjects", -1);
    EXPECT_EQ(parent.child(0).childCount("drawObj"), 3);
    EXPECT_EQ(parent.child(0).child(2).toByteArray(false), QByteArray("<drawObj><text x1=\"7\" y1=\"7\"/></drawObj>"));

    EXPECT_FALSE(ScoreXml::keepDrawObjects(note(0, 0), XmlNode::parseString("<drawObjects/>")));
}

TEST_F(DrawObjFileListsTest, PageObjectsReadTheirPageFilterInTheirContext)
{
    makeScore({"treble c4"});
    ScoreXml::setPageObjectContext(true);
    NoteObj* holder = pageHolder();
    EXPECT_TRUE(ScoreXml::keepDrawObjects(
        holder, XmlNode::parseString("<pageObjects><drawObj><text/><basic evenPages=\"false\"/></drawObj></pageObjects>")));
    ScoreXml::setPageObjectContext(false);
    ASSERT_EQ(holder->NDrawObjs(), 1);
    EXPECT_TRUE(holder->GetDrawObj(0)->IsOnPage(1));
    EXPECT_FALSE(holder->GetDrawObj(0)->IsOnPage(2));
}
