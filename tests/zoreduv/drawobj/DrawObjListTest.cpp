/*
 * Checks how a list of drawing objects is made, stored, copied and shown. Objects come from the
 * factories by element name or type number, travel through the XML form and the older binary form,
 * and are compared with what was written. The write mode, the log device and the count of lost
 * features are global state that the fixture resets around each test, so a test sets the mode
 * before it writes. Lists that no note object holds are emptied with Clear(true), which also
 * disposes of their objects. The last tests cover the filters of the scene-item pass and the
 * icons.
 */
#include "DrawObjFixture.h"
#include "UnbuiltKindGuard.h"

#include "drawobj/DrawObjFactory.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlNode.h"
#include "view/ItemBuildContext.h"

#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSet>

#include <climits>

namespace {

QByteArray xmlText(const XmlNode& node)
{
    return node.toByteArray(false);
}

// Stores a list in the binary form. The write mode is set first because it decides which objects
// are storable, and it stays set after the call. The flush has to come before the return, or bytes
// still held by the archive would be missing from the result.
QByteArray legacyWrite(DrawObjList& list, NoteObj* owner, int writeMode)
{
    setXmlWriteMode(writeMode);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    StreamArchive ar(&buffer, StreamArchive::MODE_STORE);
    list.Serialize(ar, owner);
    ar.flush();
    return bytes;
}

// Reads a legacy list; answers whether the archive came out damaged.
bool legacyRead(const QByteArray& bytes, DrawObjList& list, NoteObj* owner, int writeMode)
{
    // Objects read before any damage stay in the list, so the caller has to clear it whatever the
    // answer is.
    setXmlWriteMode(writeMode);
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    StreamArchive ar(&buffer, StreamArchive::MODE_LOAD);
    list.Serialize(ar, owner);
    return ar.isDamaged();
}

} // namespace

using DrawObjListTest = DrawObjTest;

TEST_F(DrawObjListTest, FactoriesMakeOnlyBuiltKindsByExactName)
{
    // The rich-text kind stands in for a kind the library cannot make.
    UnbuiltKindGuard richTextUnbuilt(DrawObj::TypeRichText);
    std::unique_ptr<DrawObj> text(CreateDrawObj(QStringLiteral("text")));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->objType(), DrawObj::TypeSimpleText);
    EXPECT_EQ(text->Owner(), nullptr);
    // Element names are matched with their case, so "Line" is not "line".
    EXPECT_FALSE(CreateDrawObj(QStringLiteral("Line")));
    EXPECT_FALSE(CreateDrawObj(QStringLiteral("richText"))) << "a kind that is not built";
    // Type numbers run from 0 to 18; 19 and -1 are the nearest values outside on either side and
    // give null.
    EXPECT_FALSE(CreateDrawObjOfType(19, nullptr));
    EXPECT_FALSE(CreateDrawObjOfType(-1, nullptr));
    EXPECT_EQ(drawObjTypeOfElement(QStringLiteral("ellipse")), DrawObj::TypeRectEllipse);
    EXPECT_EQ(drawObjTypeOfElement(QStringLiteral("rectangle")), DrawObj::TypeRectEllipse);
    EXPECT_EQ(drawObjTypeOfElement(QStringLiteral("octaveClef")), DrawObj::TypeOctaveClef);
    EXPECT_EQ(drawObjIconKey(DrawObj::TypeWedge, QStringLiteral("CRESC")), QStringLiteral("cresc"));
    EXPECT_EQ(drawObjIconKey(DrawObj::TypeWedge, QStringLiteral("DECRESC")), QStringLiteral("decresc"));
    // A kind with several shapes has a default: without a sub-kind the rectangle's key is used.
    EXPECT_EQ(drawObjIconKey(DrawObj::TypeRectEllipse, QString()), QStringLiteral("rect"));
    EXPECT_EQ(drawObjIconKey(DrawObj::TypeRectEllipse, QStringLiteral("ROUNDRECT")), QStringLiteral("roundrect"));
    EXPECT_EQ(drawObjIconKey(DrawObj::TypeSimpleText, QString()), QStringLiteral("c2text"));
    EXPECT_TRUE(drawObjIconKey(19, QString()).isEmpty());
}

TEST_F(DrawObjListTest, XmlFrameRoundTripsWithTheBasicElement)
{
    makeScore({"treble c4 d4 e4"});
    NoteObj* owner = note(0, 1);
    auto* text = attach<TestPointObj>(owner);
    text->p1 = QPoint(10, -40);
    auto* line = attach<TestRangeObj>(owner);
    line->p1 = QPoint(1, 2);
    line->p2 = QPoint(3, 4);
    line->SetNoteRange(2);
    line->continued = true;
    line->drawNormal = true;
    line->noAdjust = true;
    // The tag packs two numbers, the upper one in units of 4096: 3 * 4096 + 7 = 12295 is written
    // as "3-7" and read back as 12295.
    line->tag = 3 * 4096 + 7;
    line->anchorMode.placement = AnchorMode::PlacementAuto;
    line->anchorMode.placementHint = 4;

    XmlNode parent = XmlNode::createTopNode("chord");
    // Two children are put in first so that position 1 can be told from appending: the list must
    // end up between them.
    parent.addChild("first");
    parent.addChild("last");
    EXPECT_TRUE(owner->DrawObjs()->WriteZRDX(parent, nullptr, "drawObjects", 1));
    ASSERT_EQ(parent.child(1).name(), QByteArray("drawObjects"));
    const XmlNode list = parent.child(1);
    // The text carries only default settings and therefore gets no basic element; the line writes
    // just the settings that differ from the defaults.
    EXPECT_EQ(xmlText(list),
              QByteArray("<drawObjects><drawObj><text x1=\"10\" y1=\"-40\"/></drawObj>"
                         "<drawObj><line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/>"
                         "<basic placement=\"auto\" placementHint=\"dynamics\" noteRange=\"2\" noAdjust=\"true\" "
                         "continued=\"true\" drawNormal=\"true\" tag=\"3-7\"/></drawObj></drawObjects>"));

    DrawObjList back;
    // False means that no object failed. The list is read for another note than it was written
    // from, which shows that the owner comes from the argument and not from the XML.
    EXPECT_FALSE(back.ReadZRDX(list, nullptr, note(0, 2), nullptr));
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0]->Owner(), note(0, 2));
    EXPECT_EQ(back[0]->GetPos1(), QPoint(10, -40));
    EXPECT_EQ(back[1]->NoteRange(), 2);
    EXPECT_TRUE(back[1]->continued && back[1]->drawNormal && back[1]->noAdjust);
    EXPECT_EQ(back[1]->tag, 12295);
    EXPECT_EQ(back[1]->anchorMode.placementHint, 4);
    EXPECT_EQ(back[1]->GetPos2(), QPoint(3, 4));
    XmlNode again = XmlNode::createTopNode("chord");
    back.WriteZRDX(again, nullptr, "drawObjects", -1);
    EXPECT_EQ(xmlText(again.child(0)), xmlText(list));
    back.Clear(true);
}

TEST_F(DrawObjListTest, PageObjectsWriteTheirPageFilter)
{
    makeScore({"treble c4"});
    auto* obj = attach<TestPointObj>(pageHolder());
    obj->SetPageFilter(true, true, false);
    XmlNode parent = XmlNode::createTopNode("page");
    pageHolder()->DrawObjs()->WriteZRDX(parent, nullptr, "pageObjects", -1);
    // Only a page group that is switched off is written; first and odd pages are on and leave no
    // attribute.
    EXPECT_EQ(xmlText(parent.child(0).child(0).child("basic")), QByteArray("<basic evenPages=\"false\"/>"));

    DrawObjList back;
    back.ReadZRDX(parent.child(0), nullptr, pageHolder(), nullptr);
    ASSERT_EQ(back.size(), 1);
    // The filter takes the three bits of 0xE000. First and odd pages on and even pages off leave
    // 0x6000, so 0x8000 is the bit for even pages.
    EXPECT_EQ(back[0]->flags & 0xE000, 0x6000);
    back.Clear(true);
}

TEST_F(DrawObjListTest, ReadingMakesOneObjectPerKindElementAndSkipsUnknownOnes)
{
    QByteArray log;
    QBuffer logDevice(&log);
    logDevice.open(QIODevice::WriteOnly);
    setXmlLogDevice(&logDevice);
    // The five elements give 2 + 0 + 1 + 0 + 1 = 4 objects: two kinds in one element, a basic
    // element alone, an unknown kind beside a known one, a text whose reading fails, and a plain
    // text. The first element also has its basic part in front of the kinds, which must not
    // matter.
    const XmlNode list = XmlNode::parseString(
        "<drawObjects>"
        "<drawObj><basic noteRange=\"3\" tag=\"12\"/><line x1=\"1\"/><text x1=\"2\"/></drawObj>"
        "<drawObj><basic/></drawObj>"
        "<drawObj name=\"n\"><whatnot/><text x1=\"5\"/></drawObj>"
        "<drawObj><text fail=\"1\"/></drawObj>"
        "<drawObj><text x1=\"9\"/></drawObj>"
        "</drawObjects>");
    DrawObjList objs;
    QStringList names;
    EXPECT_TRUE(objs.ReadZRDX(list, nullptr, nullptr, &names)) << "an object could not be read";
    // The log device is a local buffer, so it is detached as soon as the read is over.
    setXmlLogDevice(nullptr);
    ASSERT_EQ(objs.size(), 4);
    EXPECT_EQ(objs[0]->objType(), DrawObj::TypeLine);
    EXPECT_EQ(objs[1]->objType(), DrawObj::TypeSimpleText);
    EXPECT_EQ(objs[0]->NoteRange(), 3);
    EXPECT_EQ(objs[1]->NoteRange(), 3) << "both share the basic element";
    EXPECT_EQ(objs[0]->tag, 0) << "a tag without a dash is left alone";
    EXPECT_EQ(objs[2]->GetPos1().x(), 5);
    EXPECT_EQ(objs[3]->GetPos1().x(), 9) << "reading goes on after a failed object";
    EXPECT_EQ(names, QStringList({"", "", "n", ""})) << "one name per object read";
    // Positions in the log count from 1. The unknown kind is reported inside its element and again
    // for the list, while the failed text gives one line only; the element with nothing but a
    // basic part is not logged.
    EXPECT_EQ(log, QByteArray("Error reading element 1: <whatnot>\n"
                              "Error reading element 3: <drawObjects>\n"
                              "Error reading element 1: <text>\n"));
    objs.Clear(true);
}

TEST_F(DrawObjListTest, StorabilityDecidesWhatIsWrittenAndCounted)
{
    DrawObjList list;
    auto* plain = new TestPointObj;
    auto* picture = new TestPointObj;
    // An object can be stored from its minXmlMode upwards: with 4 it counts in mode 6 but not in
    // mode 3, so the counts are 3 and 1.
    picture->minXmlMode = 4;
    auto* other = new TestPointObj;
    other->minXmlMode = 4;
    list << plain << picture << other;
    EXPECT_EQ(list.CountMatching(true, 6), 3);
    EXPECT_EQ(list.CountMatching(true, 3), 1);
    EXPECT_EQ(list.CountMatching(false, -1), 1);

    setXmlWriteMode(3);
    XmlNode parent = XmlNode::createTopNode("chord");
    list.WriteZRDX(parent, nullptr, "drawObjects", -1);
    EXPECT_EQ(parent.child(0).childCount("drawObj"), 1);
    EXPECT_EQ(lostFeatureCount(), 2);

    DrawObjList pictures;
    pictures << picture << other;
    XmlNode empty = XmlNode::createTopNode("chord");
    // The counter adds up over writes, so it is reset to see the two losses of this list alone.
    setLostFeatureCount(0);
    EXPECT_TRUE(pictures.WriteZRDX(empty, nullptr, "drawObjects", -1));
    EXPECT_EQ(empty.childCount(), 0) << "no list element when nothing is written";
    EXPECT_EQ(lostFeatureCount(), 2);
    // "pictures" shares two of these objects, so only "list" may dispose of them; doing it through
    // both would delete them twice.
    list.Clear(true);
}

TEST_F(DrawObjListTest, CopiesShareObjectsWhileCloneCopiesThem)
{
    DrawObjList list;
    list << new TestPointObj << new TestRangeObj;
    DrawObjList shared = list;
    EXPECT_EQ(shared[0], list[0]);
    DrawObjList cloned = list.Clone();
    ASSERT_EQ(cloned.size(), 2);
    EXPECT_NE(cloned[0], list[0]);
    EXPECT_EQ(cloned[1]->objType(), DrawObj::TypeLine);
    EXPECT_EQ(cloned.Wrappers()[0]->drawObj(), cloned[0]);
    // Clear(false) only forgets the pointers. The objects are still in use by "list", which is why
    // the shared copy must not be cleared with true.
    shared.Clear(false);
    EXPECT_EQ(list.size(), 2);
    cloned.RemoveAt(0, true);
    EXPECT_EQ(cloned.size(), 1);
    cloned.Clear(true);
    list.Clear(true);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(DrawObjListTest, LegacyListRoundTripsTheCommonRecord)
{
    makeScore({"treble c4"});
    NoteObj* owner = note(0, 1);
    DrawObjList list;
    auto* text = new TestPointObj(owner);
    text->p1 = QPoint(-3, 200);
    text->variantIndex = 5;
    text->flags = 0x9000 | 0;
    text->anchorMode.vertAlign = 2;
    auto* line = new TestRangeObj(owner);
    line->SetNoteRange(1);
    line->continued = true;
    line->tag = 9;
    // The object that cannot be stored stands in the middle, so the read also shows that leaving
    // it out does not shift the record that follows.
    auto* skipped = new TestPointObj(owner);
    skipped->minXmlMode = 4;
    list << text << skipped << line;

    const QByteArray bytes = legacyWrite(list, owner, 3);
    EXPECT_EQ(bytes.at(0), 2) << "only the storable objects are counted";
    // Only the continued flag adds to the count here. Neither the object left out nor the tag,
    // which comes back as 0, is counted, unlike the XML writer, which counts each object it leaves
    // out.
    EXPECT_EQ(lostFeatureCount(), 1) << "continued is not part of the legacy form";

    DrawObjList back;
    EXPECT_FALSE(legacyRead(bytes, back, owner, 3));
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0]->objType(), DrawObj::TypeSimpleText);
    EXPECT_EQ(back[0]->GetPos1(), QPoint(-3, 200));
    EXPECT_EQ(back[0]->variantIndex, 5);
    EXPECT_EQ(back[0]->flags, 0x9000);
    EXPECT_EQ(back[0]->anchorMode.vertAlign, 2);
    EXPECT_EQ(back[0]->Owner(), owner);
    EXPECT_EQ(back[1]->NoteRange(), 1);
    EXPECT_FALSE(back[1]->continued);
    EXPECT_EQ(back[1]->tag, 0);
    back.Clear(true);
    list.Clear(true);
}

TEST_F(DrawObjListTest, DamagedLegacyListsEndTheRead)
{
    // The rich-text kind stands in for a kind the library cannot make.
    UnbuiltKindGuard richTextUnbuilt(DrawObj::TypeRichText);
    DrawObjList list;
    list << new TestPointObj;
    const QByteArray good = legacyWrite(list, nullptr, 3);
    list.Clear(true);

    // In these bytes the first is the number of objects and the second the type of the first
    // object. The four variants give a type past the last one, two counts larger than the single
    // record present, and a kind that cannot be made.
    QByteArray badType = good;
    badType[1] = char(19);
    QByteArray twoClaimed = good;
    twoClaimed[0] = char(2);
    QByteArray hugeCount = good;
    hugeCount[0] = char(253);
    QByteArray unbuiltKind = good;
    unbuiltKind[1] = char(DrawObj::TypeRichText);
    for (const QByteArray& bytes : {badType, twoClaimed, hugeCount, unbuiltKind}) {
        DrawObjList back;
        EXPECT_TRUE(legacyRead(bytes, back, nullptr, 3)) << bytes.toHex().constData();
        // The one intact record may have been read before the damage showed, so up to one object
        // is allowed.
        EXPECT_LE(back.size(), 1);
        back.Clear(true);
    }
}

TEST_F(DrawObjListTest, SceneItemPassFiltersByPageLayerAndVisibility)
{
    makeScore({"treble c4"});
    NoteObj* owner = pageHolder();
    auto* onFirst = attach<TestPointObj>(owner);
    onFirst->SetPageFilter(true, false, false);
    auto* behind = attach<TestPointObj>(owner);
    behind->flags |= DrawObj::BehindNotesFlag;
    auto* hidden = attach<TestPointObj>(owner);
    hidden->anchorMode.visibility = 0;
    ItemBuildContext context;
    context.standalone = 1;
    // Page 2 is excluded by the first-page filter. The next pass uses INT_MIN, which ignores page
    // filters, so the same object is built then.
    owner->DrawObjs()->CreateItems(context, false, 2);
    EXPECT_EQ(onFirst->itemsMade, 0);
    owner->DrawObjs()->CreateItems(context, false, INT_MIN);
    EXPECT_EQ(onFirst->itemsMade, 1);
    EXPECT_EQ(behind->itemsMade, 0);
    EXPECT_EQ(hidden->itemsMade, 0);
    // The layer is chosen by the second argument: the object behind the notes is skipped while it
    // is false and built only in this pass.
    owner->DrawObjs()->CreateItems(context, true, 1);
    EXPECT_EQ(behind->itemsMade, 1);
}

TEST_F(DrawObjListTest, EveryKindAndSubKindHasAnIconOfItsOwn)
{
    struct Case { int type; const char* subType; };
    QVector<Case> cases;
    // The 19 types without a sub-kind, four shapes and one wedge direction make 24 cases. The
    // plain rectangle type and "RECT" share a key, so 23 different images are expected.
    for (int type = 0; type < 19; ++type)
        cases.append({type, ""});
    for (const char* shape : {"RECT", "ROUNDRECT", "CIRCLE", "ELLIPSE"})
        cases.append({DrawObj::TypeRectEllipse, shape});
    cases.append({DrawObj::TypeWedge, "CRESC"});
    QSet<QByteArray> drawn;
    for (const Case& c : cases) {
        const QString key = drawObjIconKey(c.type, QString::fromLatin1(c.subType));
        const QIcon icon = IconForType(c.type, QString::fromLatin1(c.subType));
        ASSERT_FALSE(icon.isNull()) << key.toStdString();
        const QImage image = icon.pixmap(16, 16).toImage();
        ASSERT_FALSE(image.isNull()) << key.toStdString();
        // Counts the pixels that are not fully transparent, as an icon can be non-null and still
        // be blank.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        EXPECT_GT(inked, 8) << key.toStdString() << " draws something";
        // The byte array copies the pixels, so the set can keep them after the image is gone; two
        // icons count as equal only if every byte matches.
        drawn.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    }
    EXPECT_EQ(drawn.size(), cases.size() - 1) << "only the rectangle's icon stands for two keys";
    EXPECT_TRUE(IconForType(19, QString()).isNull());
    TestPointObj text;
    EXPECT_FALSE(IconForObj(&text).isNull());
}
