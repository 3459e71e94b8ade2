// Raster, SVG and vector pictures: their natural sizes from the files the
// tests make, their element forms with the score's embedded files, the
// legacy record of the vector picture, their dictionary forms through the
// bridge's stand-in, bad picture files named by scripts, and the preview pixmap.
#include "../fileformat/ScoreZipSupport.h"
#include "DrawObjFixture.h"

#include "api/Zoreduv.h"
#include "api/ZoreduvImpl.h"
#include "api/ZoreduvPluginLoader.h"
#include "drawobj/CMetafileObj.h"
#include "drawobj/CPixmapObj.h"
#include "drawobj/CSvgObj.h"
#include "drawobj/DrawObjFactory.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "plugins/RororizideraInterface.h"
#include "python/ZoreduvPyRunner.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoredoc/ZipIndex.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPicture>
#include <QPluginLoader>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace pictureobjtest {

// A PNG of w x h pixels in one colour at dpm dots per metre.
QByteArray png(int w, int h, int dpm, QColor color = Qt::red)
{
    // The resolution has to be set before saving, since it travels inside the PNG and the natural
    // size is worked out from it: 11811 dots per metre are 300 dpi, 3780 are 96 dpi.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Only the viewBox varies; the rectangle drawn stays 100 x 50. A difference in natural size
// between two of these drawings therefore comes from the viewBox.
QByteArray svg(const char* viewBox)
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"") + viewBox
           + "\"><rect x=\"0\" y=\"0\" width=\"100\" height=\"50\" fill=\"blue\"/></svg>";
}

// An archive that does not open gives an empty list, so a check for a name in it fails in the
// ordinary way.
QStringList zipNames(const QString& path)
{
    QuaZip zip(path);
    return zip.open(QuaZip::mdUnzip) ? zip.getFileNameList() : QStringList();
}

} // namespace pictureobjtest


// Adds a temporary directory to the drawing object fixture. It belongs to the fixture object, so
// files saved by one test are gone before they could meet those of another.
class PictureObjTest : public DrawObjTest
{
protected:
    void SetUp() override
    {
        DrawObjTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// Natural sizes are in scene units of 1/100 mm. Bytes that give no pixmap still get a size, so a
// picture that cannot be shown keeps a place on the page.
TEST_F(PictureObjTest, RasterNaturalSizeFollowsResolutionAndStaysWithinBounds)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QSize natural;
        bool decoded;
    };
    // 300 pixels at 300 dpi are one inch, 2540 units, and 200 pixels are 1693. 50 pixels would be
    // 423 units and are raised to 1000. 4000 pixels at 96 dpi would be about 105820 units; the
    // width is brought down to 20000 and the height follows at 4:1 to 5000. The last picture has
    // few pixels, but one side is over the limit, and that alone is enough to refuse it.
    const Case cases[] = {
        {"300 x 200 at 300 dpi", pictureobjtest::png(300, 200, 11811), QSize(2540, 1693), true},
        {"50 x 50 grows to the smallest size", pictureobjtest::png(50, 50, 11811), QSize(1000, 1000), true},
        {"4000 x 1000 at 96 dpi shrinks to the largest", pictureobjtest::png(4000, 1000, 3780), QSize(20000, 5000), true},
        {"undecodable bytes", QByteArray("not a picture at all"), QSize(1000, 1000), false},
        {"declared larger than the decoder takes", pictureobjtest::png(CPixmapObj::MaxDecodedSide + 1, 2, 3780), QSize(1000, 1000),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPixmapObj obj;
        obj.SetImage(QStringLiteral("PNG"), c.bytes);
        // The format was given in capitals and is held in small letters.
        EXPECT_EQ(obj.Format(), QStringLiteral("png"));
        QSize natural;
        const QPixmap& pixmap = obj.LoadPixmap(&natural);
        EXPECT_EQ(natural, c.natural);
        EXPECT_EQ(!pixmap.isNull(), c.decoded);
    }
}

// The longer side of the viewBox becomes 5000 units and the other follows: 20 x 80 gives 20 * 5000
// / 80 = 1250 across. Broken and empty bytes fall back to 1000 x 1000.
TEST_F(PictureObjTest, SvgNaturalSizeFitsTheViewBoxIntoItsSquare)
{
    struct Case {
        QByteArray bytes;
        QSize natural;
        bool valid;
    };
    const Case cases[] = {
        {pictureobjtest::svg("0 0 100 50"), QSize(5000, 2500), true},
        {pictureobjtest::svg("0 0 20 80"), QSize(1250, 5000), true},
        {QByteArray("<svg"), QSize(1000, 1000), false},
        {QByteArray(), QSize(1000, 1000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.constData());
        CSvgObj obj;
        obj.SetImage(QStringLiteral("svg"), c.bytes);
        QSize natural;
        QSvgRenderer* renderer = obj.LoadRenderer(&natural);
        // A renderer comes back even for broken or empty bytes, so here validity is not told by a
        // null pointer.
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(natural, c.natural);
    }
}

// An object with an owner has an anchor, so setting the image also places and sizes its rectangle.
// The corner has to match the anchor exactly, the sides only to within 8 scene units.
TEST_F(PictureObjTest, SetImageWithOwnerTakesTheNaturalSizeAtTheAnchor)
{
    makeScore({"treble c4 d4"});
    auto* raster = attach<CPixmapObj>(note(0, 1));
    raster->SetImage(QStringLiteral("png"), pictureobjtest::png(300, 200, 11811));
    QRect box;
    raster->BoundingRect(box, nullptr);
    EXPECT_EQ(box.topLeft(), raster->AnchorPoint(false));
    EXPECT_NEAR(box.width(), 2540, 8);
    EXPECT_NEAR(box.height(), 1693, 8);
    // The proportions stay when the rectangle is moved.
    const QSize before = raster->PictureSize();
    raster->MoveBy(QPoint(320, -160));
    EXPECT_EQ(raster->PictureSize(), before);

    auto* drawing = attach<CSvgObj>(note(0, 2));
    drawing->SetImage(QStringLiteral("SVGZ"), qCompress(pictureobjtest::svg("0 0 100 50")));
    // Only the description is checked here: the format in capitals, within brackets.
    EXPECT_EQ(drawing->extraDescription(), QStringLiteral("(SVGZ)"));
}

// A vector picture the converter reads starts at its natural size: the EMF
// sample's frame of 100 x 100 mm is 10000 scene units on a side.
TEST_F(PictureObjTest, VectorPictureWithOwnerTakesTheMetafileFrame)
{
    makeScore({"treble c4 d4"});
    QFile sample(QStringLiteral(ONDIVO_TEST_DATA_DIR "/../fuzz/seeds/metafile/shapes.emf"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    // The owner goes to the constructor together with the bytes, and no SetImage follows: the
    // rectangle checked below is set without a further call. From the insert on the note holds the
    // object, so the test does not delete it.
    auto* vector = new CMetafileObj(note(0, 1), sample.readAll());
    note(0, 1)->InsertDrawObj(vector);
    QRect box;
    vector->BoundingRect(box, nullptr);
    EXPECT_EQ(box.topLeft(), vector->AnchorPoint(false));
    EXPECT_NEAR(box.width(), 10000, 8);
    EXPECT_NEAR(box.height(), 10000, 8);
    ASSERT_NE(vector->Picture(), nullptr);
    // The converted picture has the frame exactly and starts at zero; the tolerance above is only
    // for the object's box on the page.
    EXPECT_EQ(vector->Picture()->boundingRect(), QRect(0, 0, 10000, 10000));
}

// A rectangle keeps its width and a ratio, not its height. With a width of zero no ratio can give
// the height back, so the width field takes the height and a marker value in ratio says so;
// PictureSize undoes this.
TEST_F(PictureObjTest, ZeroWidthRectangleKeepsItsHeightInWidth)
{
    CPixmapObj obj;
    obj.SetSize(0, 96);
    EXPECT_EQ(obj.width, 96);
    EXPECT_EQ(obj.ratio, CRectObj::RatioZeroWidth);
    EXPECT_EQ(obj.PictureSize(), QSize(0, 96));
    obj.SetSize(64, 32);
    // The ratio is height over width in 1/65536: 32 * 65536 / 64 = 0x8000. Read back, 64 * 0x8000
    // / 65536 gives the height of 32.
    EXPECT_EQ(obj.ratio, 0x8000);
    EXPECT_EQ(obj.PictureSize(), QSize(64, 32));
}

// Carries one picture of each kind through save, open and save again, and compares bytes, sizes,
// table entries and names on the way.
TEST_F(PictureObjTest, ScoreWithThreePicturesSurvivesSaveAndOpenWithEntriesRenamedInOrder)
{
    makeScore({"treble c4 d4 e4"});
    auto* raster = attach<CPixmapObj>(note(0, 1));
    raster->SetImage(QStringLiteral("png"), pictureobjtest::png(30, 20, 11811));
    auto* drawing = attach<CSvgObj>(note(0, 2));
    drawing->SetImage(QStringLiteral("svg"), pictureobjtest::svg("0 0 100 50"));
    // The length is given, so the closing zero of the literal is not part of the picture: 4 bytes
    // and 18 characters make 22.
    const QByteArray wmf("\xD7\xCD\xC6\x9A some vector bytes", 22);
    auto* vector = new CMetafileObj(note(0, 3), wmf);
    note(0, 3)->InsertDrawObj(vector);
    QRect vectorBox;
    vector->BoundingRect(vectorBox, nullptr);
    // Bytes the converter cannot take: the empty picture at 1000 x 1000 scene units.
    EXPECT_NEAR(vectorBox.width(), 1000, 8);
    EXPECT_NEAR(vectorBox.height(), 1000, 8);

    const QString file = path(QStringLiteral("pictures.zrdx"));
    ASSERT_TRUE(score->SaveScoreFile(file, -1, -1)) << score->saveError.toStdString();
    const QStringList names = pictureobjtest::zipNames(file);
    // One count runs through all kinds, so the number tells the place among the pictures and the
    // ending tells the format.
    EXPECT_TRUE(names.contains(QStringLiteral("obj____1.png"))) << names.join(' ').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("obj____2.svg"))) << names.join(' ').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("obj____3.wmf"))) << names.join(' ').toStdString();
    EXPECT_EQ(scorezip::entry(file, QStringLiteral("obj____1.png")), raster->Bytes());
    EXPECT_EQ(scorezip::entry(file, QStringLiteral("obj____3.wmf")), wmf);

    Score reopened;
    ASSERT_TRUE(reopened.LoadFile(file, QString())) << reopened.lastError.toStdString();
    const VozOvudo* v = reopened.System(0)->GetStave(0)->GetVoice(0);
    ASSERT_EQ(v->GetNoteObj(1)->NDrawObjs(), 1);
    ASSERT_EQ(v->GetNoteObj(2)->NDrawObjs(), 1);
    ASSERT_EQ(v->GetNoteObj(3)->NDrawObjs(), 1);
    auto* rasterBack = dynamic_cast<CPixmapObj*>(v->GetNoteObj(1)->GetDrawObj(0));
    auto* drawingBack = dynamic_cast<CSvgObj*>(v->GetNoteObj(2)->GetDrawObj(0));
    auto* vectorBack = dynamic_cast<CMetafileObj*>(v->GetNoteObj(3)->GetDrawObj(0));
    // Each cast gives null for an object of another kind, so this checks the kinds as well and has
    // to come before the pointers are used.
    ASSERT_TRUE(rasterBack && drawingBack && vectorBack);
    EXPECT_EQ(rasterBack->Bytes(), raster->Bytes());
    EXPECT_EQ(rasterBack->PictureSize(), raster->PictureSize());
    EXPECT_EQ(drawingBack->Bytes(), drawing->Bytes());
    EXPECT_EQ(vectorBack->bytes, wmf);
    ASSERT_EQ(reopened.embeddedFiles.size(), 3);
    // The picture at note i + 1 has table index i, while its file name carries i + 1: index 2 goes
    // with obj____3.wmf.
    for (int i = 0; i < 3; ++i) {
        const DrawObj* obj = v->GetNoteObj(i + 1)->GetDrawObj(0);
        EXPECT_EQ(obj->embeddedFileIndex, i);
        EXPECT_EQ(reopened.embeddedFiles.at(i).owner, obj);
    }
    EXPECT_EQ(reopened.embeddedFiles.at(2).name, QStringLiteral("obj____3.wmf"));

    // Saved again, the text of the score and the entries are what the first save wrote.
    const QString again = path(QStringLiteral("again.zrdx"));
    // Saves from the reopened score, not the first one. Anything lost or renumbered while reading
    // would show as a difference in the text or in the entry names.
    ASSERT_TRUE(reopened.SaveScoreFile(again, -1, -1));
    EXPECT_EQ(scorezip::entry(again, QStringLiteral("score.xml")), scorezip::entry(file, QStringLiteral("score.xml")));
    EXPECT_EQ(pictureobjtest::zipNames(again), names);
}

// Modes 2 and 3 have no form for these pictures: they are left out of the tree, and the loss is
// counted so that it can be reported. Mode 4 already takes the raster picture.
TEST_F(PictureObjTest, PicturesAreLeftOutOfOldWriteModesAndCounted)
{
    makeScore({"treble c4"});
    auto* raster = attach<CPixmapObj>(note(0, 1));
    raster->SetImage(QStringLiteral("png"), pictureobjtest::png(10, 10, 3780));
    auto* drawing = attach<CSvgObj>(note(0, 1));
    drawing->SetImage(QStringLiteral("svg"), pictureobjtest::svg("0 0 10 10"));
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        EXPECT_FALSE(raster->IsStorable(true, mode));
        EXPECT_FALSE(drawing->IsStorable(true, mode));
        EXPECT_FALSE(raster->IsStorable(false, mode));
        // Set to zero before each write, so that the count read afterwards belongs to this write
        // alone. At least 2 is asked for, one for each picture, which leaves room for other losses
        // in the score.
        setLostFeatureCount(0);
        score->UpdateScoreNode(mode);
        EXPECT_GE(lostFeatureCount(), 2);
        const QByteArray xml = score->xmlTree.toByteArray(false);
        EXPECT_FALSE(xml.contains("<pixmap")) << xml.constData();
        EXPECT_FALSE(xml.contains("<svg")) << xml.constData();
    }
    EXPECT_TRUE(raster->IsStorable(true, 4));
    setLostFeatureCount(0);
    score->UpdateScoreNode(6);
    EXPECT_EQ(lostFeatureCount(), 0);
    // The number is still 1 after the two writes above: pictures left out of a write use up no
    // name.
    EXPECT_TRUE(score->xmlTree.toByteArray(false).contains("<pixmap file=\"obj____1.png\""))
        << score->xmlTree.toByteArray(false).constData();
}

// The element names an entry that neither an archive nor the table has. Reading still succeeds and
// repairs the element in place, so the tree and the new table entry agree.
TEST_F(PictureObjTest, VectorPictureWithoutEntryBecomesTenStaveSpacesSquare)
{
    makeScore({"treble c4"});
    setCurrentXmlScore(score.get());
    XmlNode element = XmlNode::parseString("<metafile file=\"obj____9.wmf\" x=\"1\" y=\"-2\" width=\"0\" height=\"0\"/>");
    CMetafileObj obj;
    EXPECT_EQ(obj.ReadZRDX(element, nullptr), 0);
    // One stave space is 32 units. A size of 0 x 0 becomes 10 spaces, 10 * 32 = 320, while the
    // position is taken as written: 1 and -2 spaces give 32 and -64.
    EXPECT_EQ(obj.PictureSize(), QSize(320, 320));
    EXPECT_EQ(obj.origin, QPoint(32, -64));
    EXPECT_EQ(element.toByteArray(false),
              QByteArray("<metafile file=\"obj____1.wmf\" x=\"1\" y=\"-2\" width=\"10\" height=\"10\"/>"));
    ASSERT_EQ(score->embeddedFiles.size(), 1);
    EXPECT_EQ(score->embeddedFiles.at(0).owner, &obj);
    obj.embeddedFileIndex = -1;   // the table goes with the score

    // Without a score being read nothing is read, and that is no failure.
    setCurrentXmlScore(nullptr);
    CPixmapObj raster;
    EXPECT_EQ(raster.ReadZRDX(XmlNode::parseString("<pixmap file=\"a.png\" x=\"5\" y=\"5\" width=\"2\" height=\"2\"/>"),
                              nullptr),
              0);
    // The element has x and y of 5, yet the origin stays at zero: without a current score the
    // whole element is passed over, not just its file.
    EXPECT_EQ(raster.origin, QPoint(0, 0));
    EXPECT_EQ(raster.embeddedFileIndex, -1);
}

// With no archive the entries come from the score's own table. nextEmbeddedNumber is the index at
// which the next search begins, so the order of the reads below matters.
TEST_F(PictureObjTest, TreeInMemoryTakesEntriesThroughTheReadCursor)
{
    makeScore({"treble c4"});
    setCurrentXmlScore(score.get());
    for (const char* name : {"obj____1.png", "obj____2.svg", "obj____3.png"}) {
        EmbeddedFile entry;
        entry.name = QString::fromLatin1(name);
        // Each entry holds its own name as data, so that Bytes() shows which entry an object was
        // given.
        entry.data = QByteArray(name);
        score->embeddedFiles.append(entry);
    }
    score->nextEmbeddedNumber = 0;
    // The second element names the third entry: it is found and the cursor continues after it.
    CPixmapObj first;
    CPixmapObj third;
    CSvgObj after;
    XmlNode e1 = XmlNode::parseString("<pixmap file=\"obj____1.png\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>");
    XmlNode e3 = XmlNode::parseString("<pixmap file=\"obj____3.png\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>");
    XmlNode e4 = XmlNode::parseString("<svg file=\"gone.svg\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>");
    EXPECT_EQ(first.ReadZRDX(e1, nullptr), 0);
    EXPECT_EQ(third.ReadZRDX(e3, nullptr), 0);
    // The first read takes index 0. The next one wants obj____3.png, passes over obj____2.svg at
    // index 1 and finds it at index 2, which leaves the cursor at 3.
    EXPECT_EQ(score->nextEmbeddedNumber, 3);
    EXPECT_EQ(after.ReadZRDX(e4, nullptr), 0);
    EXPECT_EQ(first.embeddedFileIndex, 0);
    EXPECT_EQ(third.embeddedFileIndex, 2);
    EXPECT_EQ(third.Bytes(), QByteArray("obj____3.png"));
    // A name no entry has gets a new empty entry, named in order; the element takes that name.
    EXPECT_EQ(after.embeddedFileIndex, 3);
    EXPECT_TRUE(after.Bytes().isEmpty());
    EXPECT_EQ(QByteArray(e4.getAttribute("file")), QByteArray("obj____4.svg"));
    // An index of -1 means no entry. The objects are locals and end before the score does, so
    // their tie to its table is cut by hand.
    for (DrawObj* obj : {static_cast<DrawObj*>(&first), static_cast<DrawObj*>(&third), static_cast<DrawObj*>(&after)})
        obj->embeddedFileIndex = -1;
}

TEST_F(PictureObjTest, FormatChangedByDictionaryTakesAFreshEntryOnTheNextWrite)
{
    makeScore({"treble c4"});
    auto* raster = attach<CPixmapObj>(note(0, 1));
    raster->SetImage(QStringLiteral("png"), pictureobjtest::png(10, 10, 3780));
    score->UpdateScoreNode(6);
    ASSERT_EQ(raster->embeddedFileIndex, 0);
    // Format and flag are set together: the flag is what tells the next write that the entry made
    // for the old format no longer fits.
    raster->file.format = QStringLiteral("jpg");
    raster->file.formatChanged = true;
    score->UpdateScoreNode(6);
    // The new entry is added behind the old one, which stays in the table without a name. No other
    // index moves that way, and the new name takes the next number, 2.
    EXPECT_EQ(raster->embeddedFileIndex, 1);
    EXPECT_TRUE(score->embeddedFiles.at(0).name.isEmpty()) << "the old entry is freed";
    EXPECT_EQ(score->embeddedFiles.at(1).name, QStringLiteral("obj____2.jpg"));
    // The write takes the flag back, so a later write has no cause to make yet another entry.
    EXPECT_FALSE(raster->file.formatChanged);
}

// An entry has a single owner, so a copy may not share the original's index; it starts at -1.
// Bytes, rectangle, tag and owning note are taken over.
TEST_F(PictureObjTest, CloneKeepsPictureButNoEntry)
{
    makeScore({"treble c4"});
    auto* drawing = attach<CSvgObj>(note(0, 1));
    drawing->SetImage(QStringLiteral("svg"), pictureobjtest::svg("0 0 100 50"));
    drawing->tag = 4097;
    score->UpdateScoreNode(6);
    // Makes sure the original does have an entry, otherwise the -1 in the copy would prove
    // nothing.
    ASSERT_EQ(drawing->embeddedFileIndex, 0);
    std::unique_ptr<DrawObj> copy(drawing->Clone());
    auto* svgCopy = dynamic_cast<CSvgObj*>(copy.get());
    ASSERT_NE(svgCopy, nullptr);
    EXPECT_EQ(svgCopy->embeddedFileIndex, -1);
    EXPECT_EQ(svgCopy->Bytes(), drawing->Bytes());
    EXPECT_EQ(svgCopy->LocalRect(), drawing->LocalRect());
    EXPECT_EQ(svgCopy->tag, 4097);
    EXPECT_EQ(svgCopy->Owner(), drawing->Owner());
}

TEST_F(PictureObjTest, VectorPictureLegacyRecordRoundTrips)
{
    makeScore({"treble c4"});
    // The length has to be given because the data holds zero bytes: without it the array would end
    // after the first byte. The 12 take in the literal's closing zero as well.
    const QByteArray wmf("\x01\x00\x09\x00 vector", 12);
    CMetafileObj source(note(0, 1), wmf);
    source.origin = QPoint(-40, 12);
    QByteArray stream;
    {
        // The block ends the archive and its buffer before the stream is read back through a
        // second pair.
        QBuffer buffer(&stream);
        buffer.open(QIODevice::WriteOnly);
        StreamArchive out(&buffer, StreamArchive::MODE_STORE);
        source.Serialize(out);
    }
    CMetafileObj back;
    {
        QBuffer buffer(&stream);
        buffer.open(QIODevice::ReadOnly);
        StreamArchive in(&buffer, StreamArchive::MODE_LOAD);
        back.Serialize(in);
    }
    EXPECT_EQ(back.bytes, wmf);
    // The origin was moved off zero above, so the comparison covers the position too and not only
    // the size.
    EXPECT_EQ(back.LocalRect(), source.LocalRect());
    EXPECT_EQ(back.Owner(), nullptr) << "a legacy record comes out detached";

    // A byte count larger than the stream holds reads no bytes.
    QByteArray cut = stream.left(stream.size() - 4);
    QBuffer buffer(&cut);
    buffer.open(QIODevice::ReadOnly);
    StreamArchive in(&buffer, StreamArchive::MODE_LOAD);
    CMetafileObj damaged;
    damaged.Serialize(in);
    // The object stays empty; it is not filled with the part of the bytes that is still there.
    EXPECT_TRUE(damaged.bytes.isEmpty());
}

// A raster picture is offered as an image. A compressed drawing goes only under the compressed
// type, because a program asking for image/svg+xml expects plain text.
TEST_F(PictureObjTest, ClipboardOffersThePicturesInTheirOwnFormats)
{
    CPixmapObj raster;
    raster.SetImage(QStringLiteral("png"), pictureobjtest::png(4, 4, 3780));
    QMimeData rasterMime;
    raster.ToMimeData(&rasterMime);
    EXPECT_TRUE(rasterMime.hasImage());

    CSvgObj compressed;
    compressed.SetImage(QStringLiteral("svgz"), qCompress(pictureobjtest::svg("0 0 1 1")));
    QMimeData svgMime;
    compressed.ToMimeData(&svgMime);
    EXPECT_TRUE(svgMime.hasFormat(QStringLiteral("image/svg+xml-compressed")));
    EXPECT_FALSE(svgMime.hasFormat(QStringLiteral("image/svg+xml")));
}

// The size asked for is in logical pixels and the second argument is the device pixel ratio, so 40
// x 20 at 2 makes a pixmap of 80 x 40.
TEST_F(PictureObjTest, PreviewPixmapHasTheAskedSizeAndShowsThePicture)
{
    CPixmapObj raster;
    raster.SetImage(QStringLiteral("png"), pictureobjtest::png(20, 10, 3780, Qt::red));
    raster.SetSize(200, 100);
    ZoreduvDrawObj* wrapper = raster.Wrapper();
    ASSERT_NE(wrapper, nullptr);
    // An empty size, or one with a single side of zero, gives a null pixmap, so a caller has to be
    // ready for that.
    EXPECT_TRUE(wrapper->createPixmap(QSize(), 2).isNull());
    EXPECT_TRUE(wrapper->createPixmap(QSize(0, 20), 1).isNull());

    const QPixmap pixmap = wrapper->createPixmap(QSize(40, 20), 2);
    EXPECT_EQ(pixmap.size(), QSize(80, 40));
    EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), 2.0);
    const QImage image = pixmap.toImage();
    // The image is addressed in device pixels, so its centre is (40, 20) and not (20, 10).
    EXPECT_EQ(image.pixelColor(40, 20), QColor(Qt::red));

    // A square preview of a wide picture: centred, white above and below.
    const QImage square = wrapper->createPixmap(QSize(64, 64), 1).toImage();
    // The picture is 2:1, so in 64 x 64 it covers 64 x 32, from row 16 to row 47. Row 32 lies
    // inside it and row 2 in the white band above.
    EXPECT_EQ(square.pixelColor(32, 32), QColor(Qt::red));
    EXPECT_EQ(square.pixelColor(32, 2), QColor(Qt::white));

    // The lists are compared with their order, so adding or moving a format has to be followed
    // here.
    EXPECT_EQ(ZoreduvDrawObj::supportedPixmapFormats(),
              QStringList({"png", "jpg", "jpeg", "gif", "bmp", "tif", "tiff"}));
    EXPECT_EQ(ZoreduvDrawObj::supportedSvgFormats(), QStringList({"svg", "svgz"}));
}

// Goes from element name to object and back to the name, so the two mappings cannot drift apart
// unnoticed. The other checks hold for all three kinds: they carry a file, have no line colour and
// cannot be filled.
TEST_F(PictureObjTest, FactoriesMakeThePictureKinds)
{
    for (const char* name : {"metafile", "pixmap", "svg"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<DrawObj> obj(CreateDrawObj(QString::fromLatin1(name)));
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(drawObjElementName(obj->objType()), QString::fromLatin1(name));
        EXPECT_TRUE(obj->IsMemFileObj());
        EXPECT_FALSE(obj->GetLineColor().isValid());
        EXPECT_FALSE(obj->IsFillable());
    }
}
