// The dictionary forms of the placement attributes, the common attributes,
// the kinds' accessors and fonts, through the Python bridge's stand-in
// plug-in (no interpreter is loaded): values of the wrong type or out of
// range give the defaults, and without a bridge nothing is read or written.
#include "DrawObjFixture.h"

#include "api/Zoreduv.h"
#include "api/ZoreduvPluginLoader.h"
#include "drawobj/ScriptDict.h"
#include "layout/FontRef.h"
#include "layout/FontTable.h"
#include "layout/TLogFont.h"
#include "plugins/RororizideraInterface.h"

#include <QFile>
#include <QPluginLoader>
#include <QTemporaryDir>

#include <memory>

namespace {

// The path is joined from adjacent string literals, so the macro has to expand to a literal
// itself.
const QString kBridgeStandIn = QStringLiteral(ONDIVO_BIN_DIR "/testplugins/zoreduv_test_rororizidera.so");

} // namespace

class DrawObjScriptDictTest : public DrawObjTest
{
protected:
    void SetUp() override
    {
        DrawObjTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::exists(kBridgeStandIn)) << "build the zoreduv_test_plugins target first";
        // The copy gets the file name that the loader expects for this plug-in, and it lies in the
        // directory handed to the library below.
        const QString file = dir.filePath(ZoreduvPluginLoader::pluginFileName(QStringLiteral("Rororizidera")));
        ASSERT_TRUE(QFile::copy(kBridgeStandIn, file));
        lib.reset(new Zoreduv(QStringLiteral("de"), dir.path()));
        lib->setSpecialDir(Zoreduv::SpecialDirPythonHome, QString());   // the runtime's own home
        ASSERT_FALSE(lib->rororizideraVersion().isEmpty()) << "the library loaded the stand-in bridge";
        // The same plug-in instance that the library holds, for building and reading dictionaries.
        py = qobject_cast<RororizideraInterface*>(QPluginLoader(file).instance());
        // The cast gives null if the plug-in could not be loaded or does not offer the interface.
        // The helpers below call through this pointer without checking it.
        ASSERT_NE(py, nullptr);
    }
    void TearDown() override
    {
        // Taken down in reverse order: the score first, then the library, then the base fixture.
        // The directory with the plug-in file is a member and goes last.
        score.reset();
        lib.reset();
        DrawObjTest::TearDown();
    }

    PyObject* dict() { return py->pyDictNew(); }
    void setInt(PyObject* d, const char* key, qint64 v) { py->pyDictSetItemString(d, key, py->pyIntFromLong(v)); }
    void setFloat(PyObject* d, const char* key, double v) { py->pyDictSetItemString(d, key, py->pyFloatFromDouble(v)); }
    void setText(PyObject* d, const char* key, const char* v) { py->pyDictSetItemString(d, key, py->pyStringFromString(v)); }
    // Gives null for a missing key, which hasKey and shown rely on.
    PyObject* item(PyObject* d, const char* key) { return py->pyDictGetItemString(d, key); }
    bool hasKey(PyObject* d, const char* key) { return item(d, key) != nullptr; }
    // The item's value written as the script would see it: 5, 2.5 or 'text'; "-" when missing.
    QString shown(PyObject* d, const char* key)
    {
        PyObject* o = item(d, key);
        if (!o)
            return QStringLiteral("-");
        if (py->pyIntCheck(o))
            return QString::number(py->pyIntAsLong(o));
        if (py->pyStringCheck(o))
            return QLatin1Char('\'') + QString::fromUtf8(py->pyStringAsString(o)) + QLatin1Char('\'');
        // Whatever is neither integer nor string is read as a float. A float 1.0 is shown as 1,
        // just like an integer, so tests that care about the type ask pyIntCheck separately.
        return QString::number(py->pyFloatAsDouble(o));
    }
    qint64 size(PyObject* d) { return py->pyObjectSize(d); }

    QTemporaryDir dir;
    std::unique_ptr<Zoreduv> lib;
    // Borrowed from the plug-in loader; the fixture does not delete it.
    RororizideraInterface* py = nullptr;
};

TEST_F(DrawObjScriptDictTest, PlacementAttributesRoundTripWithTheirTypes)
{
    AnchorMode mode;
    mode.placement = AnchorMode::PlacementSemiAuto;
    mode.yPlacement = AnchorMode::YPlacementBelow;
    mode.placementHint = 4;
    mode.placementFlags = 6;
    mode.horizAlign = 1;
    // 0x7A is 122. The dictionary holds this byte without its lowest bit, shifted down by one, so
    // 61 is expected there and doubled again on reading.
    mode.visibility = 0x7A;
    mode.onlySingle = true;
    // Counted in halves: 3 is written as 1.5.
    mode.minDistY = 3;
    mode.scope = AnchorMode::ScopeBrace;
    PyObject* d = dict();
    mode.WriteDict(d);
    EXPECT_EQ(shown(d, "placement"), QStringLiteral("'semiAuto'"));
    EXPECT_EQ(shown(d, "yPlacement"), QStringLiteral("'below'"));
    EXPECT_EQ(shown(d, "placementHint"), QStringLiteral("'dynamics'"));
    EXPECT_EQ(shown(d, "placementFlags"), QStringLiteral("6"));
    EXPECT_EQ(shown(d, "horizAlign"), QStringLiteral("1"));
    // vertAlign was left at its default, and defaults get no key.
    EXPECT_EQ(shown(d, "vertAlign"), QStringLiteral("-"));
    EXPECT_EQ(shown(d, "visibilityFlags"), QStringLiteral("61"));
    EXPECT_EQ(shown(d, "onlySingle"), QStringLiteral("1"));
    EXPECT_TRUE(py->pyIntCheck(item(d, "horizAlign")));
    EXPECT_FALSE(py->pyIntCheck(item(d, "minDistY"))) << "a float";
    EXPECT_EQ(shown(d, "minDistY"), QStringLiteral("1.5"));
    EXPECT_EQ(shown(d, "scope"), QStringLiteral("'brace'"));

    AnchorMode back;
    // The round trip is not complete on purpose: minDistY is in the dictionary, but reading it
    // together with semi-automatic placement sets it to 0.
    back.ReadDict(d);
    EXPECT_EQ(back.placement, mode.placement);
    EXPECT_EQ(back.yPlacement, mode.yPlacement);
    EXPECT_EQ(back.placementHint, 4);
    EXPECT_EQ(back.placementFlags, 6);
    EXPECT_EQ(back.horizAlign, 1);
    EXPECT_EQ(back.vertAlign, 0) << "semi-automatic placement drops the vertical alignment";
    EXPECT_EQ(back.minDistY, 0) << "and the minimal distance";
    EXPECT_EQ(back.visibility, 0x7A);
    EXPECT_TRUE(back.onlySingle);
    EXPECT_EQ(back.scope, AnchorMode::ScopeBrace);

    PyObject* empty = dict();
    AnchorMode().WriteDict(empty);
    EXPECT_EQ(size(empty), 0) << "the defaults write nothing";
    AnchorMode fromEmpty;
    // A missing key means the default, which is why nothing needs to be written for it.
    fromEmpty.ReadDict(empty);
    EXPECT_TRUE(fromEmpty.IsDefault());
}

TEST_F(DrawObjScriptDictTest, PlacementValuesOfTheWrongTypeOrRangeGiveTheDefaults)
{
    // Each key gets a value that must be refused, either by type or by range; no value is
    // converted to fit.
    PyObject* d = dict();
    setInt(d, "placement", 0);             // a number, not a name
    setFloat(d, "yPlacement", 1.0);
    setText(d, "placementHint", "nonsense");
    setInt(d, "placementFlags", -3);
    setFloat(d, "horizAlign", 1.0);        // not an integer
    setInt(d, "vertAlign", 300);           // beyond a byte
    setInt(d, "visibilityFlags", 500);
    setText(d, "minDistY", "2");
    setText(d, "onlySingle", "yes");
    setInt(d, "scope", 2);
    AnchorMode mode;
    mode.ReadDict(d);
    EXPECT_TRUE(mode.IsDefault());
    // 0xFE is the default, 127 on the dictionary's scale. The 500 is refused as a whole and not
    // cut down to a byte.
    EXPECT_EQ(mode.visibility, 0xFE);
    EXPECT_FALSE(mode.onlySingle);

    // Manual placement keeps the alignments and the distance; a number for the distance is doubled and truncated.
    PyObject* manual = dict();
    setInt(manual, "vertAlign", 3);
    setFloat(manual, "minDistY", 1.3);
    setInt(manual, "visibilityFlags", 5);
    // There is no placement key, so placement reads as manual and the values below are kept.
    mode.ReadDict(manual);
    EXPECT_EQ(mode.vertAlign, 3);
    // 1.3 doubled is 2.6 and is cut to 2; rounding would give 3.
    EXPECT_EQ(mode.minDistY, 2);
    EXPECT_EQ(mode.visibility, 10);
}

TEST_F(DrawObjScriptDictTest, CommonAttributesRoundTripForNoteAndPageObjects)
{
    makeScore({"treble c4 d4 e4"});
    auto* line = attach<TestRangeObj>(note(0, 1));
    line->SetNoteRange(2);
    line->noAdjust = true;
    line->continued = true;
    line->drawNormal = true;
    // The tag holds two numbers: the part above the lower twelve bits and those twelve bits. Here
    // they are 3 and 7, the text form is '3-7', and the whole value is 12295.
    line->tag = 3 * 4096 + 7;
    line->flags |= DrawObj::BehindNotesFlag;
    line->anchorMode.placement = AnchorMode::PlacementAuto;
    PyObject* d = dict();
    line->WriteBasicDict(d);
    EXPECT_EQ(shown(d, "noteRange"), QStringLiteral("2"));
    EXPECT_EQ(shown(d, "noAdjust"), QStringLiteral("1"));
    EXPECT_EQ(shown(d, "continued"), QStringLiteral("1"));
    EXPECT_EQ(shown(d, "drawNormal"), QStringLiteral("1"));
    EXPECT_EQ(shown(d, "behindNotes"), QStringLiteral("1"));
    EXPECT_EQ(shown(d, "tag"), QStringLiteral("'3-7'"));
    EXPECT_EQ(shown(d, "placement"), QStringLiteral("'auto'"));
    EXPECT_EQ(shown(d, "firstPage"), QStringLiteral("-")) << "no page keys on a note object";

    auto* back = attach<TestRangeObj>(note(0, 2));
    back->ReadBasicDict(d);
    EXPECT_EQ(back->NoteRange(), 2);
    EXPECT_TRUE(back->noAdjust && back->continued && back->drawNormal);
    EXPECT_EQ(back->tag, 12295);
    EXPECT_TRUE(back->flags & DrawObj::BehindNotesFlag);
    EXPECT_TRUE(back->IsAutoPlacement());
    // The three page bits are all set when the dictionary has no page keys.
    EXPECT_EQ(back->flags & 0xE000, 0xE000);

    // A plain manual object writes nothing but its tag.
    auto* plain = attach<TestPointObj>(note(0, 1));
    PyObject* plainDict = dict();
    plain->WriteBasicDict(plainDict);
    EXPECT_EQ(size(plainDict), 0);
    plain->tag = 5;
    // Written into the same dictionary, which was empty so far, so its size of 1 shows that the
    // tag is the only key added.
    plain->WriteBasicDict(plainDict);
    EXPECT_EQ(size(plainDict), 1);
    EXPECT_EQ(shown(plainDict, "tag"), QStringLiteral("'0-5'"));

    // Page objects write their page filter and read it back; the anchor keys are not theirs.
    auto* page = attach<TestPointObj>(pageHolder());
    page->SetPageFilter(true, false, true);
    page->anchorMode.placement = AnchorMode::PlacementAuto;
    PyObject* pageDict = dict();
    page->WriteBasicDict(pageDict);
    EXPECT_EQ(shown(pageDict, "oddPagesExceptFirst"), QStringLiteral("0"));
    // true is the default for a page key, so only the false one in the middle is written.
    EXPECT_EQ(shown(pageDict, "firstPage"), QStringLiteral("-"));
    EXPECT_EQ(shown(pageDict, "placement"), QStringLiteral("-"));
    auto* pageBack = attach<TestPointObj>(pageHolder());
    pageBack->ReadBasicDict(pageDict);
    // Of the three bits in 0xE000 only 0x4000 is cleared, the one for odd pages other than the
    // first.
    EXPECT_EQ(pageBack->flags & 0xE000, 0xA000);
}

TEST_F(DrawObjScriptDictTest, CommonValuesOfTheWrongTypeGiveTheDefaults)
{
    makeScore({"treble c4 d4"});
    auto* obj = attach<TestRangeObj>(note(0, 1));
    // The object starts with values other than the defaults; otherwise a reset could not be told
    // from a key that was ignored.
    obj->SetNoteRange(1);
    obj->continued = true;
    obj->tag = 9;
    PyObject* d = dict();
    setText(d, "noteRange", "3");
    setText(d, "continued", "true");
    setInt(d, "drawNormal", 1);            // only read together with continued
    setInt(d, "tag", 12);                  // not a text: the tag stays
    setText(d, "behindNotes", "1");
    obj->ReadBasicDict(d);
    EXPECT_EQ(obj->NoteRange(), 0);
    EXPECT_FALSE(obj->continued);
    EXPECT_FALSE(obj->drawNormal);
    // The tag is the exception: a value of the wrong type leaves it alone, whereas noteRange and
    // continued fall back to their defaults.
    EXPECT_EQ(obj->tag, 9);
    EXPECT_FALSE(obj->flags & DrawObj::BehindNotesFlag);

    PyObject* tooFar = dict();
    // Twelve bits reach up to 4095. The value is refused, not reduced to its lower bits.
    setInt(tooFar, "noteRange", 5000);
    setFloat(tooFar, "noAdjust", 0.5);
    obj->ReadBasicDict(tooFar);
    EXPECT_EQ(obj->NoteRange(), 0) << "beyond the twelve bits of the range";
    // The 0.5 is tested as a float; cut to an integer first, it would be 0 and thus false.
    EXPECT_TRUE(obj->noAdjust) << "any non-zero number is true";
}

TEST_F(DrawObjScriptDictTest, KindAccessorsConvertScaleAndCheck)
{
    PyObject* d = dict();
    setInt(d, "i", 3);
    setFloat(d, "f", -1.75);
    setText(d, "s", "Text");
    setFloat(d, "huge", 1e12);
    // Stored directly, since the helpers above only make numbers and texts.
    py->pyDictSetItemString(d, "yes", py->pyTrue());

    // For one key: the factor to scale with, and what the scaled, the boolean and the text
    // accessor are expected to return.
    struct Case { const char* key; int factor; int scaled; bool boolean; QString text; };
    // 3 times 32 is 96, and -1.75 times 32 is -56. 1e12 does not fit after scaling and gives the
    // default -1, but still counts as true. The Python true counts as 1, so a factor of 10 gives
    // 10. A text is neither number nor truth value, and a missing key gives all three defaults.
    const Case cases[] = {
        {"i", 32, 96, true, QStringLiteral("def")},
        {"f", 32, -56, true, QStringLiteral("def")},
        {"s", 32, -1, false, QStringLiteral("Text")},
        {"huge", 32, -1, true, QStringLiteral("def")},
        {"yes", 10, 10, true, QStringLiteral("def")},
        {"missing", 32, -1, false, QStringLiteral("def")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DrawObj::DictGetScaled(d, c.key, c.factor, -1), c.scaled) << c.key;
        EXPECT_EQ(DrawObj::DictGetBool(d, c.key, false), c.boolean) << c.key;
        EXPECT_EQ(DrawObj::DictGetString(d, c.key, QStringLiteral("def")), c.text) << c.key;
    }

    PyObject* out = dict();
    // The reverse of DictGetScaled: 48 divided by 32 is written as 1.5.
    DrawObj::DictSetScaled(out, "x1", 48, 32);
    DrawObj::DictSetInt(out, "number", -4);
    DrawObj::DictSetBool(out, "filled", true);
    DrawObj::DictSetString(out, "orientation", QStringLiteral("up"));
    DrawObj::DictSetColor(out, "color", 0x7F000000, 0);           // black with other high bits: not written
    // The highest byte is dropped before writing, so 0x01123456 arrives as 0x123456.
    DrawObj::DictSetColor(out, "fillColor", 0x01123456, 0xFFFFFF);
    EXPECT_EQ(shown(out, "x1"), QStringLiteral("1.5"));
    EXPECT_EQ(shown(out, "number"), QStringLiteral("-4"));
    EXPECT_EQ(shown(out, "filled"), QStringLiteral("1"));
    EXPECT_EQ(shown(out, "orientation"), QStringLiteral("'up'"));
    EXPECT_EQ(shown(out, "color"), QStringLiteral("-"));
    EXPECT_EQ(shown(out, "fillColor"), QString::number(0x123456));

    // The base dictionary of an object is the interface's integer 0.
    TestPointObj obj;
    // The qualified name calls the base version, even if the test class overrides it.
    PyObject* base = obj.DrawObj::WritePyDict();
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(py->pyIntCheck(base));
    EXPECT_EQ(py->pyIntAsLong(base), 0);
}

TEST_F(DrawObjScriptDictTest, FontsRoundTripAndIgnoreValuesOfTheWrongType)
{
    // Declared before the references, which hold its address, so it is destroyed after them.
    FontTable table;
    FontRef font(0, &table);
    // A copy is changed here; the reference sees nothing of it until Set is called.
    TLogFont d = font.LogFont();
    d.SetFaceName(L"DejaVu Sans");
    // Counted in thousandths: 10500 is written as 10.5.
    d.height = 10500;
    d.weight = 700;
    d.italic = 1;
    d.color = 0x00010203;
    font.Set(d);
    PyObject* dict = font.WritePyDict();
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(shown(dict, "face"), QStringLiteral("'DejaVu Sans'"));
    EXPECT_EQ(shown(dict, "height"), QStringLiteral("10.5"));
    EXPECT_EQ(shown(dict, "weight"), QStringLiteral("700"));
    EXPECT_EQ(shown(dict, "italic"), QStringLiteral("1"));
    EXPECT_EQ(shown(dict, "underline"), QStringLiteral("-"));
    EXPECT_EQ(shown(dict, "color"), QString::number(0x00010203));

    FontRef back(0, &table);
    EXPECT_TRUE(back.ReadPyDict(dict));
    EXPECT_EQ(back.LogFont().face, std::wstring(L"DejaVu Sans"));
    EXPECT_EQ(back.LogFont().height, 10500);
    EXPECT_EQ(back.LogFont().weight, 700);
    EXPECT_EQ(back.LogFont().italic, 1);
    EXPECT_EQ(back.LogFont().color, 0x00010203u);

    // this-> is needed because the local variable dict hides the helper of the same name.
    PyObject* wrong = this->dict();
    setInt(wrong, "face", 5);
    setText(wrong, "height", "9");
    setFloat(wrong, "color", 2.0);
    setFloat(wrong, "underline", 1.0);     // any number is taken
    // The result is true although three values are ignored. Unlike the placement attributes, a
    // font keeps its present values in that case instead of going back to defaults.
    EXPECT_TRUE(back.ReadPyDict(wrong));
    EXPECT_EQ(back.LogFont().face, std::wstring(L"DejaVu Sans"));
    EXPECT_EQ(back.LogFont().height, 10500);
    // The colour has to be an integer, so the float 2.0 is ignored, while underline accepts it.
    EXPECT_EQ(back.LogFont().color, 0x00010203u);
    EXPECT_EQ(back.LogFont().underline, 1);
}

// Without a library (and so without a bridge) the forms read nothing and write nothing.
TEST_F(DrawObjTest, DictionaryFormsWithoutABridgeKeepTheirDefaults)
{
    EXPECT_EQ(scriptDictNew(), nullptr);
    TestPointObj obj;
    // Null here, whereas with a bridge the same call gives the integer 0.
    EXPECT_EQ(obj.DrawObj::WritePyDict(), nullptr);
    obj.anchorMode.placement = AnchorMode::PlacementAuto;
    // Without a dictionary each key counts as missing, so reading still overwrites: the automatic
    // placement set above is lost.
    obj.anchorMode.ReadDict(nullptr);
    EXPECT_EQ(obj.anchorMode.placement, AnchorMode::PlacementManual) << "a missing key reads as its default";
    // The default comes back as it is, not multiplied by the factor.
    EXPECT_EQ(DrawObj::DictGetScaled(nullptr, "x", 32, 7), 7);
    FontTable table;
    FontRef font(0, &table);
    EXPECT_EQ(font.WritePyDict(), nullptr);
}
