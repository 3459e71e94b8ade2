// Drawing-object lists of note objects and page objects in the score XML:
// every list is read into objects; an object of a kind the library cannot
// make is logged and left out, and the list is written from the objects read.
#include "DrawObjFixture.h"
#include "UnbuiltKindGuard.h"

#include "fileformat/XmlNode.h"
#include "model/ScoreXmlContext.h"

#include <QBuffer>

using DrawObjFileListsTest = DrawObjTest;

TEST_F(DrawObjFileListsTest, ListsAreReadIntoObjectsAndUnknownKindsAreLoggedAndLeftOut)
{
    // The rich-text kind stands in for a kind the library cannot make.
    UnbuiltKindGuard richTextUnbuilt(DrawObj::TypeRichText);
    makeScore({"treble c4 d4"});
    QByteArray log;
    QBuffer logDevice(&log);
    logDevice.open(QIODevice::WriteOnly);
    setXmlLogDevice(&logDevice);

    const QByteArray built = "<drawObjects><drawObj><text x1=\"1\" y1=\"2\"/></drawObj>"
                             "<drawObj><line x1=\"0\" y1=\"0\" x2=\"5\" y2=\"0\"/><basic noteRange=\"1\"/></drawObj>"
                             "</drawObjects>";
    const QByteArray mixed = "<drawObjects><drawObj><text x1=\"1\" y1=\"2\"/></drawObj>"
                             "<drawObj><richText x1=\"3\"/><basic noteRange=\"1\"/></drawObj>"
                             "<drawObj><hologram/></drawObj></drawObjects>";

    NoteObj* first = note(0, 1);
    EXPECT_TRUE(ScoreXml::readDrawObjects(first, XmlNode::parseString(built)));
    ASSERT_EQ(first->NDrawObjs(), 2);
    EXPECT_EQ(first->GetDrawObj(1)->Owner(), first);
    EXPECT_EQ(first->GetDrawObj(1)->NoteRange(), 1);

    NoteObj* second = note(0, 0);
    EXPECT_TRUE(ScoreXml::readDrawObjects(second, XmlNode::parseString(mixed)));
    setXmlLogDevice(nullptr);
    ASSERT_EQ(second->NDrawObjs(), 1) << "only the object of a known kind is read";
    EXPECT_EQ(second->GetDrawObj(0)->GetPos1(), QPoint(1, 2));
    EXPECT_EQ(log, QByteArray("Error reading element 1: <richText>\n"
                              "Error reading element 2: <drawObjects>\n"
                              "Error reading element 1: <hologram>\n"
                              "Error reading element 3: <drawObjects>\n"));

    XmlNode parent = XmlNode::createTopNode("chord");
    ScoreXml::writeDrawObjects(first, parent, "drawObjects", -1);
    EXPECT_EQ(parent.child(0).toByteArray(false), built);
    parent = XmlNode::createTopNode("chord");
    ScoreXml::writeDrawObjects(second, parent, "drawObjects", -1);
    EXPECT_EQ(parent.child(0).toByteArray(false),
              QByteArray("<drawObjects><drawObj><text x1=\"1\" y1=\"2\"/></drawObj></drawObjects>"));

    // A list read again replaces the objects held; an empty one leaves none and answers false.
    EXPECT_TRUE(ScoreXml::readDrawObjects(first, XmlNode::parseString(
        "<drawObjects><drawObj><text x1=\"8\"/></drawObj></drawObjects>")));
    ASSERT_EQ(first->NDrawObjs(), 1);
    EXPECT_EQ(first->GetDrawObj(0)->GetPos1().x(), 8);
    EXPECT_FALSE(ScoreXml::readDrawObjects(first, XmlNode::parseString("<drawObjects/>")));
    EXPECT_EQ(first->NDrawObjs(), 0);
    EXPECT_EQ(first->DrawObjs(), nullptr);
    parent = XmlNode::createTopNode("chord");
    ScoreXml::writeDrawObjects(first, parent, "drawObjects", -1);
    EXPECT_EQ(parent.childCount(), 0);
}

TEST_F(DrawObjFileListsTest, PageObjectsReadTheirPageFilterInTheirContext)
{
    makeScore({"treble c4"});
    ScoreXml::setPageObjectContext(true);
    NoteObj* holder = pageHolder();
    EXPECT_TRUE(ScoreXml::readDrawObjects(
        holder, XmlNode::parseString("<pageObjects><drawObj><text/><basic evenPages=\"false\"/></drawObj></pageObjects>")));
    ScoreXml::setPageObjectContext(false);
    ASSERT_EQ(holder->NDrawObjs(), 1);
    EXPECT_TRUE(holder->GetDrawObj(0)->IsOnPage(1));
    EXPECT_FALSE(holder->GetDrawObj(0)->IsOnPage(2));
}
