// Drawing objects in whole score files: lists are read into objects, objects
// of a kind the library cannot make are logged and left out, and what was read
// comes back unchanged when the score is saved again; the gallery follows the
// same rule, names its objects and keeps its names beside them.
#include "../fileformat/ScoreZipSupport.h"
#include "DrawObjFixture.h"
#include "UnbuiltKindGuard.h"

#include "fileformat/XmlNode.h"
#include "scoreedit/CmdGallery.h"
#include "scoreedit/TSelection.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <climits>

namespace {

// Parses the XML and writes it in the one-line form that the expected literals use, so documents
// are compared by content and not by layout.
QByteArray compact(const QByteArray& xml)
{
    return XmlNode::parseString(xml).toByteArray(false);
}

} // namespace

// Adds a temporary directory for score files to the common fixture. QTemporaryDir removes it with
// its contents when the fixture is destroyed.
class DrawObjScoreFileTest : public DrawObjTest
{
protected:
    void SetUp() override
    {
        DrawObjTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // missing directory.
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// Builds a score in memory, changes its XML by hand, packs it into a file, opens that file, and
// saves it again. The saved XML is then compared with what went in, minus the objects that could
// not be made.
TEST_F(DrawObjScoreFileTest, KnownKindsSurviveOpenAndSaveAndUnknownOnesAreLeftOut)
{
    // The rich-text kind stands in for a kind the library cannot make.
    UnbuiltKindGuard richTextUnbuilt(DrawObj::TypeRichText);
    makeScore({"treble c4 d4 e4 f4"});
    auto* mark = attach<TestPointObj>(note(0, 1));
    mark->p1 = QPoint(5, -40);
    auto* line = attach<TestRangeObj>(note(0, 3));
    line->p1 = QPoint(0, -30);
    line->p2 = QPoint(8, -30);
    // A range of 1 ends the line one note object further on: it starts at index 3 and EndNote()
    // gives index 4 after reopening.
    line->SetNoteRange(1);
    auto* title = attach<TestPointObj>(pageHolder());
    title->p1 = QPoint(700, 100);
    // The arguments stand for the first page, the other odd pages and the even pages, in this
    // order. Only the two false values show up in the saved XML.
    title->SetPageFilter(true, false, false);
    // The objects were attached to the model, so the tree is brought up to date before its text is
    // taken.
    score->UpdateScoreNode(6);
    QByteArray xml = score->xmlTree.toByteArray(false);

    // The list of the second note gets an object of a kind that is not built, the gallery only such an object.
    const QByteArray builtList = "<drawObjects><drawObj><text x1=\"5\" y1=\"-40\"/></drawObj></drawObjects>";
    const QByteArray mixedList = "<drawObjects><drawObj><text x1=\"5\" y1=\"-40\"/></drawObj>"
                                 "<drawObj><richText x1=\"3\" bow=\"up\"/><basic noteRange=\"1\"/></drawObj></drawObjects>";
    // replace() changes every occurrence, so the text must be there exactly once; otherwise
    // another list would be altered too.
    ASSERT_EQ(xml.count(builtList), 1) << xml.constData();
    xml.replace(builtList, mixedList);
    const QByteArray gallery = "<gallery><drawObj name=\"Stern\"><richText n=\"5\"/></drawObj></gallery>";
    const int pageObjects = xml.indexOf("<pageObjects>");
    // indexOf gives -1 when nothing is found, and inserting there would not build the intended
    // file.
    ASSERT_GT(pageObjects, 0) << xml.constData();
    xml.insert(pageObjects, gallery);
    const QString file = path(QStringLiteral("objects.zrdx"));
    ASSERT_TRUE(scorezip::write(file, {{QStringLiteral("score.xml"), xml}}));

    Score reopened;
    ASSERT_TRUE(reopened.LoadFile(file, QString())) << reopened.lastError.toStdString();
    const VozOvudo* v = reopened.System(0)->GetStave(0)->GetVoice(0);
    const NoteObj* marked = v->GetNoteObj(1);
    // The list had two frames; only the one with the text may have become an object.
    ASSERT_EQ(marked->NDrawObjs(), 1);
    EXPECT_EQ(marked->GetDrawObj(0)->GetPos1(), QPoint(5, -40));
    const NoteObj* lineOwner = v->GetNoteObj(3);
    ASSERT_EQ(lineOwner->NDrawObjs(), 1);
    const DrawObj* lineBack = lineOwner->GetDrawObj(0);
    EXPECT_EQ(lineBack->objType(), DrawObj::TypeLine);
    EXPECT_EQ(lineBack->Owner(), lineOwner);
    EXPECT_EQ(lineBack->GetPos2(), QPoint(8, -30));
    EXPECT_EQ(lineBack->EndNote(), v->GetNoteObj(4));
    const NoteObj* holder = reopened.PageBackground();
    ASSERT_EQ(holder->NDrawObjs(), 1);
    EXPECT_TRUE(holder->GetDrawObj(0)->IsPageObject());
    // Page 1 is the first page and page 2 an even one, which matches the filter set above.
    EXPECT_TRUE(holder->GetDrawObj(0)->IsOnPage(1));
    EXPECT_FALSE(holder->GetDrawObj(0)->IsOnPage(2));
    EXPECT_TRUE(reopened.galleryObjects.isEmpty());
    EXPECT_TRUE(reopened.galleryNames.isEmpty()) << "a name stays only beside an object read";

    const QString saved = path(QStringLiteral("saved.zrdx"));
    ASSERT_TRUE(reopened.SaveScoreFile(saved, -1, -1));
    const QByteArray out = compact(scorezip::entry(saved, QStringLiteral("score.xml")));
    // The list has to come back exactly as it was before the unreadable frame was put in.
    EXPECT_EQ(out.count(builtList), 1) << out.constData();
    EXPECT_FALSE(out.contains("richText")) << out.constData();
    // Searched without the closing bracket, so that an element with attributes or an empty one
    // would be found too.
    EXPECT_FALSE(out.contains("<gallery")) << out.constData();
    EXPECT_TRUE(out.contains("<line x1=\"0\" y1=\"-30\" x2=\"8\" y2=\"-30\"/><basic noteRange=\"1\"/>"))
        << out.constData();
    // There is no attribute for the first page, since true is not written.
    EXPECT_TRUE(out.contains("<pageObjects><drawObj><text x1=\"700\" y1=\"100\"/>"
                             "<basic oddPagesExceptFirst=\"false\" evenPages=\"false\"/></drawObj></pageObjects>"))
        << out.constData();
    // The score written afresh from the model says the same as the file.
    reopened.UpdateScoreNode(6);
    // Compared as std::string so that a mismatch is printed as readable text.
    EXPECT_EQ(compact(reopened.xmlTree.toByteArray()).toStdString(), out.toStdString());
}

TEST_F(DrawObjScoreFileTest, GalleryOfBuiltKindsIsReadIntoObjectsWithTheirNames)
{
    makeScore({"treble c4"});
    auto* named = new TestPointObj;
    named->p1 = QPoint(1, 2);
    auto* unnamed = new TestRangeObj;
    unnamed->p2 = QPoint(9, 0);
    auto* picture = new TestPointObj;   // needs a newer write mode than 3
    picture->minXmlMode = 4;
    score->galleryObjects << named << unnamed << picture;
    // One name for three objects: writing has to supply the others from their position counted
    // from 1, which gives G2 and G3.
    score->galleryNames << QStringLiteral("Fermate");

    XmlNode root = XmlNode::createTopNode("score");
    score->WriteGalleryObjects(root.addChild("gallery"), nullptr);
    EXPECT_EQ(score->galleryNames, QStringList({"Fermate", "G2", "G3"})) << "unnamed objects get names first";
    const QByteArray written = root.child(0).toByteArray(false);
    EXPECT_EQ(written, QByteArray("<gallery><drawObj name=\"Fermate\"><text x1=\"1\" y1=\"2\"/></drawObj>"
                                  "<drawObj name=\"G2\"><line x1=\"0\" y1=\"0\" x2=\"9\" y2=\"0\"/></drawObj>"
                                  "<drawObj name=\"G3\"><text x1=\"0\" y1=\"0\"/></drawObj></gallery>"));

    // At write mode 3 the picture cannot be stored: the score leaves it out and counts it once.
    const auto lostAtMode3 = [this](XmlNode& root) {
        // The write mode and the counter are global and do not belong to the score. The counter
        // starts at 0 for each run, and the mode is set back to 6 so that later writes are not
        // affected.
        setXmlWriteMode(3);
        setLostFeatureCount(0);
        root = XmlNode::createTopNode("score");
        score->WriteZRDX(root, nullptr);
        setXmlWriteMode(6);
        return lostFeatureCount();
    };
    XmlNode older;
    const int lostWithPicture = lostAtMode3(older);
    EXPECT_EQ(older.child("gallery").childCount("drawObj"), 2);
    // Index 2 is the picture; the second run differs from the first only by its absence.
    score->galleryObjects.RemoveAt(2, true);
    XmlNode withoutPicture;
    // Other parts of the score may lose something at mode 3 as well. Comparing the two runs
    // cancels that out and leaves exactly one loss for the picture.
    EXPECT_EQ(lostWithPicture, lostAtMode3(withoutPicture) + 1);

    Score back;
    // The result reports a failure: false means that all objects were read.
    EXPECT_FALSE(back.ReadGalleryObjects(XmlNode::parseString(written)));
    ASSERT_EQ(back.galleryObjects.size(), 3);
    EXPECT_EQ(back.galleryObjects[2]->objType(), DrawObj::TypeSimpleText);
    EXPECT_EQ(back.galleryNames, QStringList({"Fermate", "G2", "G3"}));
    EXPECT_EQ(back.galleryObjects[0]->GetPos1(), QPoint(1, 2));
    EXPECT_EQ(back.galleryObjects[1]->GetPos2(), QPoint(9, 0));
    // Gallery objects hang on no note, so they have no owner.
    EXPECT_EQ(back.galleryObjects[1]->Owner(), nullptr);
}

TEST_F(DrawObjScoreFileTest, GalleryNamesStayBesideTheirObjectsWhenFramesMakeNoneOrTwo)
{
    QByteArray log;
    QBuffer logDevice(&log);
    logDevice.open(QIODevice::WriteOnly);
    // The log device is global and points at a local buffer, so it has to be reset before the
    // buffer goes out of scope.
    setXmlLogDevice(&logDevice);
    Score gallery;
    // The four frames yield 0, 0, 2 and 1 objects. A name is entered once per object made, so
    // "zwei" appears twice and the first two names vanish; both lists end up with three entries.
    EXPECT_TRUE(gallery.ReadGalleryObjects(XmlNode::parseString(
        "<gallery><drawObj name=\"leer\"><basic/></drawObj>"
        "<drawObj name=\"kaputt\"><text fail=\"1\"/></drawObj>"
        "<drawObj name=\"zwei\"><text x1=\"1\"/><line x1=\"2\"/></drawObj>"
        "<drawObj name=\"eins\"><text x1=\"3\"/></drawObj></gallery>")))
        << "an object could not be read";
    setXmlLogDevice(nullptr);
    ASSERT_EQ(gallery.galleryObjects.size(), 3);
    EXPECT_EQ(gallery.galleryNames, QStringList({"zwei", "zwei", "eins"}));
    EXPECT_EQ(gallery.galleryObjects[2]->GetPos1().x(), 3);
    // Only the object that failed is logged; the frame without a kind passes without a message.
    EXPECT_EQ(log, QByteArray("Error reading element 1: <text>\n"));
}

TEST_F(DrawObjScoreFileTest, GalleryUndoRestoresObjectsAndNames)
{
    makeScore({"treble c4"});
    auto* first = new TestPointObj;
    first->p1 = QPoint(4, 4);
    score->galleryObjects << first;
    score->galleryNames << QStringLiteral("Coda");
    score->UpdateScoreNode(6);

    // Created while the gallery still holds the old object, and added only after the change, so
    // that the step can go both ways.
    auto* cmd = new CmdGallery(score.get());
    score->galleryObjects.Clear(true);
    score->galleryNames.clear();
    auto* second = new TestRangeObj;
    second->p2 = QPoint(1, 1);
    score->galleryObjects << second;
    score->galleryNames << QStringLiteral("Linie");
    // The gallery's XML node is renewed as well, because objects, names and node have to agree
    // before the step is closed.
    score->UpdateGalleryNode(nullptr);
    score->AddCommand(cmd);
    score->CloseUndoCmd(QStringLiteral("Galerie"), 0, INT_MAX, 0);
    EXPECT_TRUE(compact(score->xmlTree.child("gallery").toByteArray()).contains("name=\"Linie\""));

    TSelection sel;
    // Undo has to bring back three things together: the objects with their kind and position, the
    // names, and the XML node.
    ASSERT_TRUE(score->Undo(sel));
    ASSERT_EQ(score->galleryObjects.size(), 1);
    EXPECT_EQ(score->galleryObjects[0]->objType(), DrawObj::TypeSimpleText);
    EXPECT_EQ(score->galleryObjects[0]->GetPos1(), QPoint(4, 4));
    EXPECT_EQ(score->galleryNames, QStringList({"Coda"}));
    EXPECT_EQ(compact(score->xmlTree.child("gallery").toByteArray()),
              QByteArray("<gallery><drawObj name=\"Coda\"><text x1=\"4\" y1=\"4\"/></drawObj></gallery>"));
    ASSERT_TRUE(score->Redo(sel));
    ASSERT_EQ(score->galleryObjects.size(), 1);
    // Redo restores the line, recognised by its second point, and its name with it.
    EXPECT_EQ(score->galleryObjects[0]->GetPos2(), QPoint(1, 1));
    EXPECT_EQ(score->galleryNames, QStringList({"Linie"}));
}
