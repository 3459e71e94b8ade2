// The dictionary forms of the pictures through the Python bridge's stand-in:
// a round trip of each kind, and picture files named by scripts that are
// refused or defaulted with a message while the picture keeps no bytes.
#include "DrawObjFixture.h"
#include "SolidPng.h"

#include "api/Zoreduv.h"
#include "api/ZoreduvImpl.h"
#include "api/ZoreduvPluginLoader.h"
#include "drawobj/CFilePicture.h"
#include "drawobj/CMetafileObj.h"
#include "drawobj/CPixmapObj.h"
#include "drawobj/CPolygonObj.h"
#include "drawobj/CSvgObj.h"
#include "plugins/RororizideraInterface.h"
#include "python/ZoreduvPyRunner.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPluginLoader>
#include <QTemporaryDir>

#include <memory>

namespace picturedicttest {

const QString kBridgeStandIn = QStringLiteral(ONDIVO_BIN_DIR "/testplugins/zoreduv_test_rororizidera.so");

QByteArray smallPng()
{
    return solidPng(3, 2, Qt::green);
}

} // namespace picturedicttest


// Every test runs against a library of its own, started on a temporary folder that holds a copy of
// the bridge plugin. The tests build dictionaries through `py`, hand them to ReadPyDict, and look
// into what WritePyDict returns with bytesOf and textOf.
class PictureScriptDictTest : public DrawObjTest
{
protected:
    // A failing ASSERT leaves SetUp at once. googletest then skips the test body but still calls
    // TearDown, which therefore has to cope with an empty `lib`.
    void SetUp() override
    {
        DrawObjTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::exists(picturedicttest::kBridgeStandIn)) << "build the zoreduv_test_plugins target first";
        const QString file = dir.filePath(ZoreduvPluginLoader::pluginFileName(QStringLiteral("Rororizidera")));
        // The copy is made before the library is constructed on this folder. QFile::copy refuses
        // to overwrite, which a fresh folder rules out.
        ASSERT_TRUE(QFile::copy(picturedicttest::kBridgeStandIn, file));
        lib.reset(new Zoreduv(QStringLiteral("de"), dir.path()));
        // Qt keeps a plugin loaded when its QPluginLoader goes away without unload(), so the
        // pointer outlives this temporary. The root object belongs to Qt and must not be deleted
        // here.
        py = qobject_cast<RororizideraInterface*>(QPluginLoader(file).instance());
        ASSERT_NE(py, nullptr);
        scripts = dir.filePath(QStringLiteral("scripts"));
        ASSERT_TRUE(QDir().mkpath(scripts));
        ZoreduvImpl::instance()->setScriptFolder(scripts + QLatin1Char('/'));
        QString ignored;
        // Messages collect until they are taken, so any left from the start are dropped here;
        // otherwise they would count for the first case.
        takeScriptErrors(ignored);
    }
    // The score is released while the library still exists, and the base class is torn down last.
    // The folder outlasts them all, because `dir` is removed with the fixture object.
    void TearDown() override
    {
        score.reset();
        lib.reset();
        DrawObjTest::TearDown();
    }
    void setText(PyObject* d, const char* key, const QString& v)
    {
        py->pyDictSetItemString(d, key, py->pyStringFromString(v.toUtf8().constData()));
    }
    void setFloat(PyObject* d, const char* key, double v) { py->pyDictSetItemString(d, key, py->pyFloatFromDouble(v)); }
    // A missing key and a value without bytes both give an empty array. The bytes are copied, so
    // the result does not depend on the dictionary staying alive.
    QByteArray bytesOf(PyObject* d, const char* key)
    {
        PyObject* item = py->pyDictGetItemString(d, key);
        qint64 size = 0;
        const char* data = item ? py->pyBytesAsStringAndSize(item, &size) : nullptr;
        return data ? QByteArray(data, int(size)) : QByteArray();
    }
    QString textOf(PyObject* d, const char* key)
    {
        PyObject* item = py->pyDictGetItemString(d, key);
        return item && py->pyStringCheck(item) ? QString::fromUtf8(py->pyStringAsString(item)) : QString();
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(scripts).filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    QString scripts;
    std::unique_ptr<Zoreduv> lib;
    RororizideraInterface* py = nullptr;
};

// A source is written to a dictionary, a clone with a spoilt rectangle reads it, and the clone's
// own dictionary is compared with the first. A clone may hold the right bytes already, so the last
// lines also read into a fresh object.
TEST_F(PictureScriptDictTest, EachPictureKindRoundTripsThroughItsDictionary)
{
    const QByteArray png = picturedicttest::smallPng();
    CPixmapObj raster;
    raster.SetImage(QStringLiteral("png"), png);
    raster.origin = QPoint(64, -32);
    raster.SetSize(96, 64);
    CSvgObj drawing;
    drawing.SetImage(QStringLiteral("svgz"), QByteArray("compressed drawing"));
    drawing.SetSize(0, 96);
    // The length is given because the second byte is zero; a plain C string would end after the
    // first byte.
    CMetafileObj vector(nullptr, QByteArray("\x01\x00\x09", 3));
    vector.SetSize(320, 320);

    struct Case {
        DrawObj* source;
        const char* type;
    };
    for (const Case& c : {Case{&raster, "pixmap"}, Case{&drawing, "svg"}, Case{&vector, "metafile"}}) {
        SCOPED_TRACE(c.type);
        PyObject* dict = c.source->WritePyDict();
        ASSERT_NE(dict, nullptr);
        EXPECT_EQ(textOf(dict, "type"), QString::fromLatin1(c.type));
        std::unique_ptr<DrawObj> back(c.source->Clone());
        // The cast is unchecked, so each case in the list has to be a CRectObj.
        auto* rect = static_cast<CRectObj*>(back.get());
        // The clone's rectangle is moved off the source's, so that the equality below can only
        // come from the dictionary.
        rect->origin = QPoint();
        rect->SetSize(1, 1);
        EXPECT_TRUE(back->ReadPyDict(dict));
        EXPECT_EQ(rect->LocalRect(), static_cast<CRectObj*>(c.source)->LocalRect());
        const PyObject* again = back->WritePyDict();
        EXPECT_EQ(bytesOf(const_cast<PyObject*>(again), "data"), bytesOf(dict, "data"));
    }
    PyObject* rasterDict = raster.WritePyDict();
    EXPECT_EQ(bytesOf(rasterDict, "data"), png);
    EXPECT_EQ(textOf(rasterDict, "format"), QStringLiteral("png"));
    CSvgObj fromData;
    EXPECT_TRUE(fromData.ReadPyDict(drawing.WritePyDict()));
    EXPECT_EQ(fromData.Format(), QStringLiteral("svgz"));
    EXPECT_TRUE(fromData.file.formatChanged) << "svg to svgz";
}

TEST_F(PictureScriptDictTest, PictureFilesNamedByScripts)
{
    const QByteArray png = picturedicttest::smallPng();
    writeFile(QStringLiteral("note.png"), png);
    const QString absolute = writeFile(QStringLiteral("upper.PNG"), png);
    // The folder carries a picture suffix, so it is refused for being a folder and not for its
    // name.
    QDir(scripts).mkdir(QStringLiteral("folder.png"));
    {
        QFile big(QDir(scripts).filePath(QStringLiteral("big.png")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(MaxScriptPictureBytes + 1));   // sparse: nothing is written
    }
    // The bytes are a valid PNG, so the message in this case is owed to the suffix and not to the
    // content.
    writeFile(QStringLiteral("layers.psd"), png);

    // `accepted` and `hasBytes` are separate because an unknown suffix is accepted with a message
    // and still leaves the picture empty. `format` is compared for refused files too: it has to
    // stay at "png".
    struct Case {
        const char* what;
        QString file;
        bool accepted;
        bool hasBytes;
        const char* format;
        bool message;
    };
    const Case cases[] = {
        {"a relative name counts from the script's folder", QStringLiteral("note.png"), true, true, "png", false},
        {"an absolute name with an upper-case suffix", absolute, true, true, "png", false},
        {"a folder", QStringLiteral("folder.png"), false, false, "png", true},
        {"a missing file", QStringLiteral("missing.png"), false, false, "png", true},
        {"a file over the size bound", QStringLiteral("big.png"), false, false, "png", true},
        {"an unknown suffix keeps the defaults", QStringLiteral("layers.psd"), true, false, "png", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PyObject* dict = py->pyDictNew();
        setText(dict, "file", c.file);
        setFloat(dict, "width", 2.0);
        setFloat(dict, "height", 1.0);
        CPixmapObj raster;
        EXPECT_EQ(raster.ReadPyDict(dict), c.accepted);
        EXPECT_EQ(!raster.Bytes().isEmpty(), c.hasBytes);
        if (c.hasBytes)
            EXPECT_EQ(raster.Bytes(), png);
        EXPECT_EQ(raster.Format(), QString::fromLatin1(c.format));
        // One unit of the dictionary is 32 units of the picture: 2.0 x 1.0 gives 64 x 32. This
        // holds for the refused files as well.
        EXPECT_EQ(raster.PictureSize(), QSize(64, 32)) << "the geometry is read first";
        QString errors;
        EXPECT_EQ(takeScriptErrors(errors), c.message) << errors.toStdString();
    }
    // The vector picture takes any file a script names, with the same refusals.
    PyObject* dict = py->pyDictNew();
    setText(dict, "file", QStringLiteral("folder.png"));
    CMetafileObj vector;
    EXPECT_FALSE(vector.ReadPyDict(dict));
    EXPECT_TRUE(vector.bytes.isEmpty());
    // An empty dictionary names no source for the picture at all.
    PyObject* neither = py->pyDictNew();
    EXPECT_FALSE(vector.ReadPyDict(neither)) << "neither a file nor data";
    QString errors;
    takeScriptErrors(errors);
}

TEST_F(PictureScriptDictTest, PolygonListsFromScripts)
{
    const auto list = [this](const QVector<double>& values) {
        PyObject* l = py->pyListNew(values.size());
        for (int i = 0; i < values.size(); ++i)
            py->pyListSetItem(l, i, py->pyFloatFromDouble(values.at(i)));
        return l;
    };
    struct Case {
        const char* what;
        QVector<double> xs;
        QVector<double> ys;
        bool accepted;
        QVector<QPoint> points;
    };
    const QVector<QPoint> unchanged = {QPoint(1, 1), QPoint(2, 2), QPoint(3, 3)};
    // Values are multiplied by 32, so x = 3 becomes 96. In the second case x has five values and y
    // three: the x list sets the count, and the last two points get y = 0.
    const Case cases[] = {
        {"two points are refused", {0, 1}, {0, 1}, false, unchanged},
        {"a shorter y list gives 0", {0, 1, 2, 3, 4}, {1, 1, 1}, true,
         {QPoint(0, 32), QPoint(32, 32), QPoint(64, 32), QPoint(96, 0), QPoint(128, 0)}},
        {"equal lists", {0, 1, 0}, {0, 0, 1}, true, {QPoint(0, 0), QPoint(32, 0), QPoint(0, 32)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPolygonObj polygon;
        polygon.points = unchanged;
        polygon.filled = true;
        PyObject* dict = py->pyDictNew();
        py->pyDictSetItemString(dict, "x", list(c.xs));
        py->pyDictSetItemString(dict, "y", list(c.ys));
        EXPECT_EQ(polygon.ReadPyDict(dict), c.accepted);
        EXPECT_EQ(polygon.points, c.points);
        // The dictionary holds no fill entry. An accepted read therefore turns `filled` from true
        // to false, while a refused one has to leave it true along with the old points.
        EXPECT_EQ(polygon.filled, !c.accepted) << "a refused dictionary changes nothing";
        QString errors;
        EXPECT_EQ(takeScriptErrors(errors), !c.accepted);
        if (c.accepted) {
            CPolygonObj back;
            EXPECT_TRUE(back.ReadPyDict(polygon.WritePyDict()));
            EXPECT_EQ(back.points, polygon.points);
        }
    }
}
