// The Python bridge plug-in: loading, the interface's operations on a live
// interpreter, and the library's dictionary helpers over it.
#include "PythonTestSupport.h"

#include "RequiredTools.h"
#include "api/ZoreduvPluginLoader.h"
#include "base/PyDict.h"
#include "python/ZoreduvPyRunner.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QFile>
#include <QPluginLoader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

// The file name comes from pluginFileName(), the same helper the test below uses for its copy, so
// source and copy follow one naming rule.
QString pythonBridgeBuiltPlugin()
{
    return pytest::binDir() + QStringLiteral("/plugins/") + ZoreduvPluginLoader::pluginFileName("Rororizidera");
}

} // namespace

// Copies the plug-in alone into an empty folder and reaches it twice: through QPluginLoader
// directly, then through a library object given that folder. The last check ties both ways
// together by comparing the pointers.
TEST(PythonBridge, LoadsFromAPluginsFolderAndReportsTheRuntimeVersion)
{
    QTemporaryDir plugins;
    const QString copy = plugins.filePath(ZoreduvPluginLoader::pluginFileName(QStringLiteral("Rororizidera")));
    // A fatal check, since without the copied file no later step has anything to load.
    ASSERT_TRUE(QFile::copy(pythonBridgeBuiltPlugin(), copy)) << "build the Rororizidera target first";

    QPluginLoader loader(copy);
    QObject* instance = loader.instance();
    ASSERT_NE(instance, nullptr) << loader.errorString().toStdString();
    EXPECT_STREQ(instance->metaObject()->className(), "Rororizidera");
    auto* py = qobject_cast<RororizideraInterface*>(instance);
    ASSERT_NE(py, nullptr);
    // Qt keeps one root object per loaded library file, so a second loader on the same path
    // answers the same pointer. The comparison with pyBridge() at the end rests on this.
    EXPECT_EQ(QPluginLoader(copy).instance(), instance) << "one object per plug-in";
    EXPECT_TRUE(py->storedText().isEmpty());

    Zoreduv lib(QStringLiteral("de"), plugins.path());
    const QString version = lib.rororizideraVersion();
    // The pattern is anchored at both ends: "3.11.2 (64bit)" matches, while "3.11.2" alone or text
    // after the bracket does not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^3\\.\\d+\\.\\d+ \\(64bit\\)$")).match(version).hasMatch())
        << version.toStdString();
    // The same runtime as Debian's python3.
    ONDIVO_REQUIRE_PRESENT(testsupport::missingSystemPython());
    QProcess python;
    // The system interpreter prints only the bare number and a line end, for example "3.11.2\n".
    // The line end is trimmed and " (64bit)" appended before the comparison with the bridge's
    // text.
    python.start(QStringLiteral(ONDIVO_SYSTEM_PYTHON), { "-c", "import platform; print(platform.python_version())" });
    ASSERT_TRUE(python.waitForFinished(10000));
    EXPECT_EQ(version, QString::fromUtf8(python.readAllStandardOutput()).trimmed() + QStringLiteral(" (64bit)"));
    EXPECT_EQ(pyBridge(), py);
}

// The plug-in folder stays empty, so the library has no bridge. Each operation must then answer
// false and set its own message in lastError().
TEST(PythonBridge, WithoutThePlugInScriptsAndMusicXmlAreRefused)
{
    QTemporaryDir plugins;
    Zoreduv lib(QStringLiteral("de"), plugins.path());
    EXPECT_TRUE(lib.rororizideraVersion().isEmpty());
    EXPECT_EQ(pyBridge(), nullptr);
    EXPECT_FALSE(lib.runPyScript(pytest::script(QStringLiteral("coding_utf8.py")), nullptr));
    // The script call is refused with the message about a missing document window, not one about
    // Python; the view passed is nullptr.
    EXPECT_EQ(lib.lastError(), QStringLiteral("Fehler runPyScript: Kein Dokumentfenster geöffnet"));

    ZoreduvDoc* doc = lib.createEmptyDoc(QStringLiteral("doc"));
    ASSERT_NE(doc, nullptr);
    const QString target = plugins.filePath(QStringLiteral("out.musicxml"));
    EXPECT_FALSE(lib.saveDoc(doc, target, Zoreduv::filetypezovadav(80)));
    EXPECT_EQ(lib.lastError(),
              QStringLiteral("Fehler beim MusicXML-Export: Python-Installation nicht vorhanden. Bitte deinstallieren "
                             "Sie das Programm und installieren Sie es erneut, um das Problem zu beheben."));
    // The refused export must not leave an empty or partial file at the target path.
    EXPECT_FALSE(QFile::exists(target));
    lib.closeDoc(doc);
}

// The interface's operations on an interpreter started through it.
class PythonBridgeLive : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use py without
    // checking it. The Python home is set before pyInitialize() because Python reads it while
    // starting.
    void SetUp() override
    {
        py = m_python.py();
        ASSERT_NE(py, nullptr);
        py->pySetPythonHome("");
        py->pyInitialize();
        ASSERT_TRUE(py->pyIsInitialized());
    }
    // Runs even when SetUp() stopped early, hence the null check. m_python is destroyed only after
    // this, so py still points to a live interface while the interpreter is ended.
    void TearDown() override
    {
        if (py)
            py->pyFinalize();
    }

    pytest::PythonLibrary m_python;
    // Taken from m_python in SetUp() and not owned here; it stays null if no interface was found.
    RororizideraInterface* py = nullptr;
};

// Runs six type checks over each object and expects exactly 0 or 1, so another non-zero value
// would fail too. The null row demands that a null object is answered with 0 rather than
// dereferenced.
TEST_F(PythonBridgeLive, TypeTests)
{
    PyObject* tuple = py->pyTupleNew(0);
    PyObject* list = py->pyListNew(0);
    PyObject* dict = py->pyDictNew();
    int target = 0;
    // The flags stand in the order in which the loop calls the checks. The float row, for
    // instance, sets only the last one: a number, but no integer.
    struct Case {
        const char* name;
        PyObject* object;
        int isTuple, isInt, isString, isDict, isList, isNumber;
    };
    const Case cases[] = {
        { "int", py->pyIntFromLong(5), 0, 1, 0, 0, 0, 1 },
        { "True", py->pyTrue(), 0, 1, 0, 0, 0, 1 },   // a bool counts as int
        { "float", py->pyFloatFromDouble(2.5), 0, 0, 0, 0, 0, 1 },
        { "str", py->pyStringFromString("Grüße"), 0, 0, 1, 0, 0, 0 },
        { "tuple", tuple, 1, 0, 0, 0, 0, 0 },
        { "list", list, 0, 0, 0, 0, 1, 0 },
        { "dict", dict, 0, 0, 0, 1, 0, 0 },
        { "handle", py->pyCObjectFromVoidPtr(&target, "test", 1), 0, 0, 0, 0, 0, 0 },
        { "null", nullptr, 0, 0, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(py->pyTupleCheck(c.object), c.isTuple) << c.name;
        EXPECT_EQ(py->pyIntCheck(c.object), c.isInt) << c.name;
        EXPECT_EQ(py->pyStringCheck(c.object), c.isString) << c.name;
        EXPECT_EQ(py->pyDictCheck(c.object), c.isDict) << c.name;
        EXPECT_EQ(py->pyListCheck(c.object), c.isList) << c.name;
        EXPECT_EQ(py->pyNumberCheck(c.object), c.isNumber) << c.name;
    }
}

TEST_F(PythonBridgeLive, TupleListAndDictOperations)
{
    PyObject* tuple = py->pyTupleNew(3);
    // Fills the new tuple with 10, 11 and 12, so the item at index 2 is 12 below.
    for (int i = 0; i < 3; ++i)
        py->pyTupleSetItemRaw(tuple, i, py->pyIntFromLong(10 + i));
    EXPECT_EQ(py->pyObjectSize(tuple), 3);
    EXPECT_EQ(py->pyIntAsLong(py->pyTupleGetItem(tuple, 2)), 12);
    // Replaces the 11 already stored at index 1; 0 means success.
    EXPECT_EQ(py->pyTupleSetItem(tuple, 1, py->pyStringFromString("x")), 0);
    EXPECT_STREQ(py->pyStringAsString(py->pyTupleGetItem(tuple, 1)), "x");

    PyObject* list = py->pyListNew(2);
    EXPECT_EQ(py->pyListSetItem(list, 0, py->pyFloatFromDouble(1.5)), 0);
    // The size limits what is taken: two bytes of "abc" give "ab".
    EXPECT_EQ(py->pyListSetItem(list, 1, py->pyStringFromStringAndSize("abc", 2)), 0);
    EXPECT_EQ(py->pyListSize(list), 2);
    EXPECT_DOUBLE_EQ(py->pyFloatAsDouble(py->pyListGetItem(list, 0)), 1.5);
    EXPECT_STREQ(py->pyStringAsString(py->pyListGetItem(list, 1)), "ab");

    PyObject* dict = py->pyDictNew();
    EXPECT_EQ(py->pyDictSetItemString(dict, "key", py->pyStringFromString("Wert ä")), 0);
    // Stored under a Python string object as key, but found again below through the plain text
    // "n": both ways of naming a key must meet.
    EXPECT_EQ(py->pyDictSetItem(dict, py->pyStringFromString("n"), py->pyIntFromLong(-7)), 0);
    EXPECT_EQ(py->pyDictGetItemString(dict, "missing"), nullptr);
    EXPECT_STREQ(py->pyStringAsString(py->pyDictGetItemString(dict, "key")), "Wert ä");
    // "Wert " has five bytes and "ä" takes two in UTF-8, which makes 7, although the text has only
    // six characters.
    EXPECT_EQ(py->pyStringSize(py->pyDictGetItemString(dict, "key")), 7) << "UTF-8 bytes";
    EXPECT_EQ(py->pyIntAsLong(py->pyDictGetItemString(dict, "n")), -7);
    // Two entries were set, and the lookup of "missing" must not have added a third.
    EXPECT_EQ(py->pyObjectSize(dict), 2);
    EXPECT_EQ(py->pyDictGetItemString(list, "key"), nullptr) << "no dictionary";

    PyObject* built = py->pyBuildValue("(isd)", 3, "drei", 0.5);
    EXPECT_EQ(py->pyObjectSize(built), 3);
    int number = 0;
    const char* text = nullptr;
    double real = 0;
    // Unpacks with the same format that built the tuple, so the three targets must match it in
    // order and type: int, const char*, double.
    EXPECT_TRUE(py->pyArgParseTuple(built, "isd", &number, &text, &real));
    EXPECT_EQ(number, 3);
    EXPECT_STREQ(text, "drei");
    EXPECT_DOUBLE_EQ(real, 0.5);

    // Integers are 64-bit; larger ones saturate.
    PyObject* big = py->pyIntFromLong(std::numeric_limits<qint64>::max());
    EXPECT_EQ(py->pyIntAsLong(big), std::numeric_limits<qint64>::max());
    // Even a float with a whole value is not converted; the answer is 0, not 3.
    EXPECT_EQ(py->pyIntAsLong(py->pyFloatFromDouble(3.0)), 0) << "no integer";

    int dummy = 0;
    EXPECT_EQ(py->pyLongAsVoidPtr(py->pyLongFromVoidPtr(&dummy)), &dummy);
    EXPECT_EQ(py->pyUnicodeSetDefaultEncoding("iso-8859-2"), 0);
    // An unknown codec is reported with -1 instead of ending the interpreter.
    EXPECT_EQ(py->pyUnicodeSetDefaultEncoding("no-such-codec"), -1);
}

TEST_F(PythonBridgeLive, HandlesAreCheckedByKindAndCarryTheirGeneration)
{
    int target = 0;
    PyObject* handle = py->pyCObjectFromVoidPtr(&target, "score", 42);
    // Starts at a value the handle does not carry, so the 42 below must have been written by the
    // call.
    qint64 generation = -1;
    EXPECT_EQ(py->pyCObjectAsVoidPtr(handle, "score", &generation), &target);
    EXPECT_EQ(generation, 42);
    // The pointer inside is valid, but the kind given at creation was "score", so asking for
    // "system" yields nothing.
    EXPECT_EQ(py->pyCObjectAsVoidPtr(handle, "system", &generation), nullptr) << "another kind";
    EXPECT_EQ(py->pyCObjectAsVoidPtr(py->pyIntFromLong(1), "score", nullptr), nullptr) << "no handle";
    PyObject* none = py->pyCObjectFromVoidPtr(nullptr, "score", 42);
    EXPECT_EQ(py->pyCObjectAsVoidPtr(none, "score", nullptr), nullptr) << "a null handle is None";
    // After the refused lookups the interpreter must still run code without an error.
    EXPECT_EQ(py->pyRunSimpleString("assert True"), 0);
}

TEST_F(PythonBridgeLive, DictionaryHelpers)
{
    PyObject* dict = py->pyDictNew();
    pyDictSetVariant(dict, "bool", QVariant(true));
    pyDictSetVariant(dict, "int", QVariant(-12));
    // 2 to the power of 40 is 1099511627776, far above the largest 32-bit int, 2147483647. It is
    // stored, but pyDictGetInt() cannot return it and gives its default.
    pyDictSetVariant(dict, "long", QVariant(qint64(1) << 40));
    pyDictSetVariant(dict, "double", QVariant(3.5));
    pyDictSetVariant(dict, "text", QVariant(QStringLiteral("Straße")));
    pyDictSetVariant(dict, "list", QVariant(QStringList{ "a" }));   // not stored
    EXPECT_EQ(py->pyObjectSize(dict), 5);

    // The default passed below is 99, so 99 in intValue means the entry was missing or did not
    // fit, and 1 for the bool is its real value. An empty text means no string was found.
    struct Case {
        const char* key;
        int intValue;
        std::string text;
    };
    const Case cases[] = {
        { "bool", 1, "" },
        { "int", -12, "" },
        { "long", 99, "" },      // beyond an int: the default
        { "double", 99, "" },    // a float: the default
        { "text", 99, "Straße" },
        { "missing", 99, "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pyDictGetInt(dict, c.key, 99), c.intValue) << c.key;
        EXPECT_EQ(pyDictGetString(dict, c.key), c.text) << c.key;
    }
    EXPECT_EQ(pyDictGetInt(py->pyListNew(0), "int", 5), 5) << "no dictionary";
    // The float was stored unchanged; only reading it as an int falls back to the default.
    EXPECT_DOUBLE_EQ(py->pyFloatAsDouble(py->pyDictGetItemString(dict, "double")), 3.5);
}

// The library gets an empty plug-in folder, so no bridge is there to ask. The helpers must then
// answer before they look at the object.
TEST(PythonDictHelpers, AnswerTheirDefaultsWithoutABridge)
{
    QTemporaryDir plugins;
    Zoreduv lib(QStringLiteral("de"), plugins.path());
    int fake = 0;
    // Points to a plain int, not to a Python object. Should a helper pass it on or write through
    // it, the test would crash or find fake changed.
    auto* notAnObject = reinterpret_cast<PyObject*>(&fake);
    EXPECT_EQ(pyDictGetInt(notAnObject, "key", 17), 17);
    EXPECT_EQ(pyDictGetString(notAnObject, "key"), std::string());
    pyDictSetVariant(notAnObject, "key", QVariant(1));   // nothing happens
    EXPECT_EQ(fake, 0);
}
