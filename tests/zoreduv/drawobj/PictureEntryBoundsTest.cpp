// Picture entries read from a container with the reader's bounds: an entry
// that inflates past its recorded size or past what the archive may still
// inflate to is refused with the reader's message; its object is dropped, no
// table entry is made for it, and the other pictures are read as they stand.
// A score file holding such an entry does not open and keeps nothing.
#include "DrawObjFixture.h"
#include "SolidPng.h"

#include "drawobj/CMetafileObj.h"
#include "drawobj/CPixmapObj.h"
#include "drawobj/CSvgObj.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoredoc/ZipIndex.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace pictureboundstest {

// The list is a function-local static, so it is built on first use and outlives each test. It is
// handed out by reference: the handler appends to the same list that the fixture and the tests
// clear.
QStringList& capturedMessages()
{
    static QStringList messages;
    return messages;
}

// A plain function, so that its address can serve as the container's message handler. Messages are
// kept in order of arrival, which lets a test compare the whole list: a missing, an extra or a
// swapped message fails it.
void captureMessage(const QString& text)
{
    capturedMessages().append(text);
}

QByteArray tinyPng()
{
    return solidPng(3, 2, Qt::blue);
}

const QByteArray kSvg("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\"/></svg>");
// The space after \x9A ends the hex escape. The array form gives sizeof, which counts the closing
// zero byte; the next line takes that one off again.
const char kWmfBytes[] = "\xD7\xCD\xC6\x9A vector picture bytes";
const QByteArray kWmf(kWmfBytes, int(sizeof(kWmfBytes)) - 1);

// Builds the archive in memory with the entries in list order. An empty result means that opening
// the archive or an entry failed, so the caller has to test for it before use.
QByteArray zipOf(const QList<QPair<QString, QByteArray>>& entries)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        return QByteArray();
    for (const auto& entry : entries) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first)))
            return QByteArray();
        file.write(entry.second);
        file.close();
    }
    // Closing writes the archive's directory behind the entries. Without it the returned bytes
    // would hold entry data that no reader could look up.
    zip.close();
    return bytes;
}

// Lowers the uncompressed size recorded for entry name (in the directory and
// in the entry's own header) by one, so that its data inflates past it.
bool recordOneByteLess(QByteArray& zipBytes, const QByteArray& name)
{
    bool patched = false;
    // The size is a little-endian 32-bit number and is put together before it is lowered, so a
    // borrow crosses bytes: 256 is stored as 00 01 00 00 and becomes FF 00 00 00. The uchar cast
    // keeps bytes from 0x80 up from being sign-extended into the higher bits.
    const auto lower = [&](int at) {
        quint32 size = 0;
        for (int k = 0; k < 4; ++k)
            size |= quint32(uchar(zipBytes[at + k])) << (8 * k);
        --size;
        for (int k = 0; k < 4; ++k)
            zipBytes[at + k] = char((size >> (8 * k)) & 0xFF);
    };
    // Walks the directory records by their signature. Counted from it, the uncompressed size is at
    // 24, the name length at 28 and the name at 46. Stepping on by 4 passes the signature just
    // found, otherwise indexOf would return the same place for ever.
    for (int at = 0; (at = zipBytes.indexOf(QByteArray("PK\x01\x02", 4), at)) >= 0; at += 4) {
        const int nameLength = uchar(zipBytes[at + 28]) | (uchar(zipBytes[at + 29]) << 8);
        if (zipBytes.mid(at + 46, nameLength) == name) {
            lower(at + 24);
            patched = true;
        }
    }
    // The same walk over the entries' own headers, where the size is at 22, the name length at 26
    // and the name at 30.
    for (int at = 0; (at = zipBytes.indexOf(QByteArray("PK\x03\x04", 4), at)) >= 0; at += 4) {
        const int nameLength = uchar(zipBytes[at + 26]) | (uchar(zipBytes[at + 27]) << 8);
        // A writer may leave the size in this header at zero and record it after the data.
        // Lowering such a zero would wrap to 0xFFFFFFFF, so a field whose low byte is zero is left
        // alone.
        if (zipBytes.mid(at + 30, nameLength) == name && quint32(uchar(zipBytes[at + 22])) != 0)
            lower(at + 22);
    }
    // True only when a directory record was lowered; the entry's own header does not count towards
    // it.
    return patched;
}

} // namespace pictureboundstest


// Puts the capturing handler in place for the length of one test and gives the earlier one back
// afterwards, so other tests in the same run see their own handler again.
class PictureEntryBoundsTest : public DrawObjTest
{
protected:
    void SetUp() override
    {
        DrawObjTest::SetUp();
        // The static list may still hold messages of an earlier test, so it is emptied before the
        // handler goes in.
        pictureboundstest::capturedMessages().clear();
        previous = ScoreFileContainer::setMessageHandler(&pictureboundstest::captureMessage);
    }
    void TearDown() override
    {
        ScoreFileContainer::setMessageHandler(previous);
        DrawObjTest::TearDown();
    }

    ScoreFileContainer::MessageHandler previous = nullptr;
};

TEST_F(PictureEntryBoundsTest, FragmentPicturesPastTheBoundsAreDroppedAndTheOthersRead)
{
    const QByteArray fragment =
        "<drawObjects>"
        "<drawObj><pixmap file=\"obj____1.png\" x=\"0\" y=\"0\" width=\"2\" height=\"2\"/></drawObj>"
        "<drawObj><svg file=\"obj____2.svg\" x=\"0\" y=\"0\" width=\"2\" height=\"2\"/></drawObj>"
        "<drawObj><metafile file=\"obj____3.wmf\" x=\"0\" y=\"0\" width=\"2\" height=\"2\"/></drawObj>"
        "</drawObjects>";
    const QByteArray png = pictureboundstest::tinyPng();
    // Built once and never changed: each case patches its own copy.
    const QByteArray sound = pictureboundstest::zipOf({{QStringLiteral("fragment.xml"), fragment},
                                                        {QStringLiteral("obj____1.png"), png},
                                                        {QStringLiteral("obj____2.svg"), pictureboundstest::kSvg},
                                                        {QStringLiteral("obj____3.wmf"), pictureboundstest::kWmf}});
    ASSERT_FALSE(sound.isEmpty());

    struct Case {
        const char* what;
        const char* damagedEntry;   // recorded one byte short; null: none
        qint64 budget;              // what the archive may still inflate to once the fragment is read; -1: as read
        QStringList messages;
        QList<int> kinds;           // the kinds read, in order
    };
    // The budgets follow the order of the elements. With png.size() left, the raster entry uses up
    // all of it and the two later entries are refused; with 0 left even the first one is.
    const Case cases[] = {
        {"all within the bounds", nullptr, -1, {}, {DrawObj::TypePixmap, DrawObj::TypeSvg, DrawObj::TypeMetafile}},
        {"raster entry inflates past its recorded size", "obj____1.png", -1,
         {QStringLiteral("Error reading obj____1.png: damaged entry")}, {DrawObj::TypeSvg, DrawObj::TypeMetafile}},
        {"drawing entry inflates past its recorded size", "obj____2.svg", -1,
         {QStringLiteral("Error reading obj____2.svg: damaged entry")}, {DrawObj::TypePixmap, DrawObj::TypeMetafile}},
        {"vector entry inflates past its recorded size", "obj____3.wmf", -1,
         {QStringLiteral("Error reading obj____3.wmf: damaged entry")}, {DrawObj::TypePixmap, DrawObj::TypeSvg}},
        {"archive bound reached after the raster entry", nullptr, png.size(),
         {QStringLiteral("Error reading obj____2.svg: entry too large"),
          QStringLiteral("Error reading obj____3.wmf: entry too large")},
         {DrawObj::TypePixmap}},
        {"archive bound spent", nullptr, 0,
         {QStringLiteral("Error reading obj____1.png: entry too large"),
          QStringLiteral("Error reading obj____2.svg: entry too large"),
          QStringLiteral("Error reading obj____3.wmf: entry too large")},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeScore({"treble c4"});
        // The objects enter their pictures in the table of the current score, so it has to be set
        // before the list is read.
        setCurrentXmlScore(score.get());
        pictureboundstest::capturedMessages().clear();
        QByteArray zipBytes = sound;
        if (c.damagedEntry)
            ASSERT_TRUE(pictureboundstest::recordOneByteLess(zipBytes, c.damagedEntry));
        QBuffer device(&zipBytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        ZipIndex archive;
        const XmlNode list = readZippedXmlFragment(archive, &device, "drawObjects", QStringLiteral("fragment.xml"));
        ASSERT_FALSE(list.isEmpty());
        // Set only after the fragment is read, because the fragment is itself an entry of this
        // archive and would be held to the same bound.
        if (c.budget >= 0)
            archive.readBudget = c.budget;

        DrawObjList objects;
        // The result is true on failure. One refused picture is enough for that, although the list
        // still keeps the others.
        const bool failed = objects.ReadZRDX(list, &archive, note(0, 1), nullptr);
        EXPECT_EQ(failed, !c.messages.isEmpty());
        EXPECT_EQ(pictureboundstest::capturedMessages(), c.messages);
        QList<int> kinds;
        for (int i = 0; i < objects.size(); ++i)
            kinds.append(objects.at(i)->objType());
        EXPECT_EQ(kinds, c.kinds);
        // One table entry per picture read, owned by it and holding its whole bytes; none for a refused one.
        ASSERT_EQ(score->embeddedFiles.size(), objects.size());
        for (int i = 0; i < objects.size(); ++i) {
            const DrawObj* obj = objects.at(i);
            // Indexes follow the pictures kept, not the numbers in the file names: with
            // obj____1.png refused, the picture from obj____2.svg has index 0.
            EXPECT_EQ(obj->embeddedFileIndex, i);
            EXPECT_EQ(score->embeddedFiles.at(i).owner, obj);
            // Chosen by kind, since after a refusal the position no longer tells which file the
            // object came from.
            const QByteArray expected = obj->objType() == DrawObj::TypePixmap ? png
                                        : obj->objType() == DrawObj::TypeSvg  ? pictureboundstest::kSvg
                                                                              : pictureboundstest::kWmf;
            EXPECT_EQ(score->embeddedFiles.at(i).data, expected);
        }
        // The objects index the score's table, so they are cleared while the score exists; the
        // current score is unset before it is freed, so that no pointer to it stays behind.
        objects.Clear(true);
        setCurrentXmlScore(nullptr);
        score.reset();
    }
}

TEST_F(PictureEntryBoundsTest, ScoreFileWithAPictureEntryPastItsSizeDoesNotOpenAndKeepsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    makeScore({"treble c4 d4"});
    attach<CPixmapObj>(note(0, 1))->SetImage(QStringLiteral("png"), pictureboundstest::tinyPng());
    attach<CSvgObj>(note(0, 2))->SetImage(QStringLiteral("svg"), pictureboundstest::kSvg);
    const QString saved = dir.filePath(QStringLiteral("pictures.zrdx"));
    ASSERT_TRUE(score->SaveScoreFile(saved, -1, -1)) << score->saveError.toStdString();
    QFile in(saved);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray original = in.readAll();
    in.close();

    // These are the names the save gives to the two pictures, numbered in note order. Were they
    // different, the patch would find no record and the assertion below would stop the test.
    for (const char* entry : {"obj____1.png", "obj____2.svg"}) {
        SCOPED_TRACE(entry);
        QByteArray bytes = original;
        ASSERT_TRUE(pictureboundstest::recordOneByteLess(bytes, entry));
        const QString damaged = dir.filePath(QStringLiteral("damaged.zrdx"));
        QFile out(damaged);
        // Both rounds write to the same path, so the first round's file has to be cut to nothing
        // first. The undamaged file is not touched and is opened at the end.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        pictureboundstest::capturedMessages().clear();
        Score reopened;
        EXPECT_FALSE(reopened.LoadFile(damaged, QString()));
        // Here the message also names the container, which the fragment reader's message does not.
        // Exactly one message is expected.
        EXPECT_EQ(pictureboundstest::capturedMessages(),
                  QStringList(QStringLiteral("Error reading %1 in %2: damaged entry").arg(QLatin1String(entry), damaged)));
        // The second round is the telling one: the raster entry is intact there, and still it may
        // not stay in the table.
        EXPECT_TRUE(reopened.embeddedFiles.isEmpty()) << "nothing half-read is kept";
        EXPECT_TRUE(reopened.xmlTree.isEmpty());
        EXPECT_EQ(reopened.NSystems(), Score().NSystems());
    }

    // The untouched file opens with both pictures.
    pictureboundstest::capturedMessages().clear();
    Score sound;
    // The counterpart to the loop: with the recorded sizes left as saved, the same file opens, so
    // the refusals above come from the lowered size alone.
    ASSERT_TRUE(sound.LoadFile(saved, QString()));
    EXPECT_TRUE(pictureboundstest::capturedMessages().isEmpty());
    EXPECT_EQ(sound.embeddedFiles.size(), 2);
}
