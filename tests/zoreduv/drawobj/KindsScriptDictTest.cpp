// The dictionary forms of texts, groups, transposable objects, voltas,
// trills and guitar frames through the Python bridge's stand-in: each kind
// written, read into a fresh object and written to XML identically.
#include "../fileformat/XmlStateFixture.h"

#include "api/Zoreduv.h"
#include "api/ZoreduvPluginLoader.h"
#include "drawobj/CGroupObj.h"
#include "drawobj/CGuitarObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CTransposableObj.h"
#include "drawobj/CTrillObj.h"
#include "drawobj/CVoltaObj.h"
#include "drawobj/ChordSymbolProducer.h"
#include "drawobj/DrawObjFactory.h"
#include "fileformat/XmlNode.h"
#include "plugins/RororizideraInterface.h"

#include <QFile>
#include <QPluginLoader>
#include <QTemporaryDir>

#include <memory>

namespace kindsdicttest {

// Sends drawing objects through script dictionaries and back, with a plugin library standing in
// for the Python bridge. The fixture copies that library into a temporary directory under the file
// name the plugin loader expects, starts Zoreduv on the directory and fetches the bridge's
// interface. One test lets each object write its own dictionary and compares XML before and after;
// the other builds dictionaries by hand through the interface to reach the edge cases of groups
// and transposable objects.
const QString kBridgeStandIn = QStringLiteral(ONDIVO_BIN_DIR "/testplugins/zoreduv_test_rororizidera.so");

QByteArray elementOf(DrawObj& obj)
{
    XmlNode drawObj = XmlNode::createTopNode("drawObj");
    obj.WriteZRDX(drawObj, nullptr);
    return drawObj.child(0).toByteArray(false);
}

} // namespace kindsdicttest

class KindsScriptDictTest : public XmlStateTest
{
protected:
    void SetUp() override
    {
        XmlStateTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // A fatal failure in SetUp skips the test body but not TearDown, where resetting a still
        // empty lib does nothing.
        ASSERT_TRUE(QFile::exists(kindsdicttest::kBridgeStandIn)) << "build the zoreduv_test_plugins target first";
        const QString file = dir.filePath(ZoreduvPluginLoader::pluginFileName(QStringLiteral("Rororizidera")));
        ASSERT_TRUE(QFile::copy(kindsdicttest::kBridgeStandIn, file));
        lib.reset(new Zoreduv(QStringLiteral("de"), dir.path()));
        // Qt keeps one root object per loaded plugin library, so this is the instance that other
        // loaders of the same file get too. It outlives the temporary loader, whose destructor
        // does not unload the library, and the fixture must not delete it.
        py = qobject_cast<RororizideraInterface*>(QPluginLoader(file).instance());
        ASSERT_NE(py, nullptr);
    }
    void TearDown() override
    {
        lib.reset();
        XmlStateTest::TearDown();
    }

    // Declared before lib and therefore destroyed after it, so the plugin directory is still there
    // while the library shuts down.
    QTemporaryDir dir;
    std::unique_ptr<Zoreduv> lib;
    RororizideraInterface* py = nullptr;
};

TEST_F(KindsScriptDictTest, EachKindRoundTripsThroughItsDictionary)
{
    CSimpleTextObj framed(nullptr, L"Allegro\r\nma non troppo");
    framed.pos = QPoint(40, -96);
    framed.align = CSimpleTextObj::AlignCenter;
    framed.framed = true;
    framed.circle = true;
    framed.frame->type = CRectEllipseObj::TypeEllipse;
    framed.frameDistance = 8;
    CSimpleTextObj rounded(nullptr, L"A");
    rounded.framed = true;
    rounded.frame->type = CRectEllipseObj::TypeRoundRect;
    rounded.frame->radius = 8;
    ChordSymbolProducer producer;
    std::unique_ptr<CGroupObj> group(producer.createSymbol(QStringLiteral("Bb"), QStringLiteral("m7b5"),
                                                           QStringLiteral("E")));
    QVector<QString> roots;
    // Steps 4 to 15 give twelve root names, matching the two vectors of twelve empty strings
    // passed along with them.
    for (int s = 4; s <= 15; ++s)
        roots << QString::fromLatin1(CTransposableObj::RootName(s));
    std::unique_ptr<CTransposableObj> transp(producer.createTranspSymbol(roots, QVector<QString>(12),
                                                                         QVector<QString>(12), 6));
    CVoltaObj volta;
    volta.firstNumber = 1;
    volta.lastNumber = 2;
    volta.leftBent = false;
    COctaveClefObj octave;
    octave.octave = -2;
    octave.upBent = true;
    CTrillObj trill;
    trill.tr = false;
    trill.color = 0x0000FF;
    CNotelinesObj lines;
    lines.lines.SetSingleLine();
    CGuitarObj guitar;
    guitar.SetStringsText(QStringLiteral("x32010"));
    guitar.SetField(12, 0xF, 5);

    // The element type is spelled out because the pointers are of different classes and no common
    // type could be deduced. The loop only borrows them; group and transp stay with their
    // unique_ptr.
    for (DrawObj* source : std::initializer_list<DrawObj*>{&framed, &rounded, group.get(), transp.get(), &volta,
                                                           &octave, &trill, &lines, &guitar}) {
        const QByteArray element = kindsdicttest::elementOf(*source);
        SCOPED_TRACE(element.constData());
        PyObject* dict = source->WritePyDict();
        ASSERT_NE(dict, nullptr);
        // The factory picks the class from the source's type code, so the object read into starts
        // from its own defaults and anything the dictionary drops shows up as a difference in the
        // XML.
        std::unique_ptr<DrawObj> back(CreateDrawObjOfType(source->objType(), nullptr));
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->ReadPyDict(dict));
        EXPECT_EQ(kindsdicttest::elementOf(*back), element);
    }
}

TEST_F(KindsScriptDictTest, GroupItemsAndTransposableSurplus)
{
    PyObject* emptyItems = py->pyDictNew();
    py->pyDictSetItemString(emptyItems, "type", py->pyStringFromString("group"));
    py->pyDictSetItemString(emptyItems, "items", py->pyListNew(0));
    CGroupObj refused;
    EXPECT_FALSE(refused.ReadPyDict(emptyItems)) << "an empty list of items makes no group";

    PyObject* noItems = py->pyDictNew();
    py->pyDictSetItemString(noItems, "type", py->pyStringFromString("group"));
    CGroupObj empty;
    // Leaving out the items key is accepted and gives a group without members, unlike the empty
    // list above, which is refused.
    EXPECT_TRUE(empty.ReadPyDict(noItems));
    EXPECT_TRUE(empty.members.isEmpty());

    // A transposable dictionary with more items than slots keeps the first 21.
    CSimpleTextObj text(nullptr, L"C");
    PyObject* many = py->pyDictNew();
    py->pyDictSetItemString(many, "type", py->pyStringFromString("transposable"));
    PyObject* list = py->pyListNew(23);
    for (int i = 0; i < 23; ++i)
        py->pyListSetItem(list, i, text.WritePyDict());
    py->pyDictSetItemString(many, "items", list);
    CTransposableObj transp;
    EXPECT_TRUE(transp.ReadPyDict(many));
    EXPECT_FALSE(transp.twelve);
    // Items 0 to 20 fill the slots, and the last two of the 23 have no place to go and must not
    // make the read fail.
    for (int s = 0; s < CTransposableObj::SlotCount; ++s)
        EXPECT_NE(transp.Variant(s), nullptr) << s;
}
