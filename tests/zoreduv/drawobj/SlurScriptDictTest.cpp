// The free slur's dictionary form through the Python bridge's stand-in: the
// keys written for preset and own forms, the round trip (written, read and
// written again alike), and the defaults and limits of a script's values.
#include "DrawObjFixture.h"

#include "api/Zoreduv.h"
#include "api/ZoreduvPluginLoader.h"
#include "drawobj/CSlurObj.h"
#include "plugins/RororizideraInterface.h"

#include <QFile>
#include <QPluginLoader>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace slurdicttest {

const QString kSlurBridgeStandIn = QStringLiteral(ONDIVO_BIN_DIR "/testplugins/zoreduv_test_rororizidera.so");

// The keys of the slur's own part of its dictionary, in the order written.
const char* const kSlurKeys[] = {"x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4",
                                 "color", "endWidth", "midWidth", "dotDist", "dotWidth"};

} // namespace slurdicttest


class SlurScriptDictTest : public DrawObjTest
{
public:
    // A failed ASSERT here ends the set-up and keeps the test body from running, while TearDown
    // still runs; it must therefore cope with a lib that was never made.
    void SetUp() override
    {
        DrawObjTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::exists(slurdicttest::kSlurBridgeStandIn)) << "build the zoreduv_test_plugins target first";
        const QString file = dir.filePath(ZoreduvPluginLoader::pluginFileName(QStringLiteral("Rororizidera")));
        ASSERT_TRUE(QFile::copy(slurdicttest::kSlurBridgeStandIn, file));
        lib.reset(new Zoreduv(QStringLiteral("de"), dir.path()));
        // Qt keeps one root object for each plugin file and doesn't unload it when a QPluginLoader
        // is destroyed, so py stays usable after this temporary loader is gone.
        py = qobject_cast<RororizideraInterface*>(QPluginLoader(file).instance());
        ASSERT_NE(py, nullptr);
    }
    void TearDown() override
    {
        // The score is released while lib still exists, and the base class is torn down last. The
        // directory is a member and so outlives both.
        score.reset();
        lib.reset();
        DrawObjTest::TearDown();
    }

    void setFloat(PyObject* d, const char* key, double v) { py->pyDictSetItemString(d, key, py->pyFloatFromDouble(v)); }
    void setText(PyObject* d, const char* key, const char* v) { py->pyDictSetItemString(d, key, py->pyStringFromString(v)); }
    // The item as the script sees it: 5, 2.5 or 'text'; "-" when missing.
    QString shown(PyObject* d, const char* key)
    {
        // A missing key gives null, which has to be caught before the type checks.
        PyObject* o = py->pyDictGetItemString(d, key);
        if (!o)
            return QStringLiteral("-");
        if (py->pyIntCheck(o))
            return QString::number(py->pyIntAsLong(o));
        if (py->pyStringCheck(o))
            return QLatin1Char('\'') + QString::fromUtf8(py->pyStringAsString(o)) + QLatin1Char('\'');
        // Whatever is neither an integer nor a string is read as a float. A float 3.0 prints as 3,
        // just like an integer, so the expected texts don't tell the two apart.
        return QString::number(py->pyFloatAsDouble(o));
    }
    // The slur's own keys as one line, "x1=... y1=... ...".
    QString slurKeys(PyObject* d)
    {
        QStringList parts;
        for (const char* key : slurdicttest::kSlurKeys)
            parts.append(QString::fromLatin1(key) + QLatin1Char('=') + shown(d, key));
        return parts.join(QLatin1Char(' '));
    }

    QTemporaryDir dir;
    std::unique_ptr<Zoreduv> lib;
    RororizideraInterface* py = nullptr;
};

TEST_F(SlurScriptDictTest, PresetAndOwnFormsRoundTrip)
{
    makeScore({"treble c4 d4 e4 f4"});
    struct Case {
        const char* what;
        int preset;
        SlurTieShape form;   // the own form (used with preset -1)
        int color;
        QString keys;        // the slur's keys as written
    };
    // Coordinates are written in units of 32: point 2 at (-40, -64) becomes x2=-1.25 and y2=-2.
    const QString points = QStringLiteral("x1=-0.5 y1=1 x2=-1.25 y2=-2 x3=2 y3=-2.5 x4=0.5 y4=1.5 ");
    // Widths and dot distance are also divided by 32, but the dot width is a percentage: the form
    // (3, 9, 16, 40) gives 0.09375, 0.28125, 0.5 and 0.4. The 9s beside the dashed preset must not
    // appear in its keys, since a preset overrides the slur's own form.
    const Case cases[] = {
        {"normal preset, black", 0, SlurTieShape(), 0,
         points + QStringLiteral("color=0 endWidth=0 midWidth=0.1875 dotDist=0 dotWidth=1")},
        {"dashed preset writes the preset's form", 1, SlurTieShape(9, 9, 9, 9), 0x0000FF,
         points + QStringLiteral("color=255 endWidth=0.0625 midWidth=0.0625 dotDist=1 dotWidth=0.75")},
        {"dotted preset", 2, SlurTieShape(), 0x102030,
         points + QStringLiteral("color=1056816 endWidth=0.09375 midWidth=0.09375 dotDist=0.5 dotWidth=0.25")},
        {"own form", -1, SlurTieShape(3, 9, 16, 40), 0,
         points + QStringLiteral("color=0 endWidth=0.09375 midWidth=0.28125 dotDist=0.5 dotWidth=0.4")},
        {"own form equal to the dashed preset reads back as that preset", -1, SlurTieShape(2, 2, 32, 75), 0,
         points + QStringLiteral("color=0 endWidth=0.0625 midWidth=0.0625 dotDist=1 dotWidth=0.75")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* slur = attach<CSlurObj>(note(0, 1));
        slur->SetNoteRange(3);
        slur->points[0] = QPoint(-16, 32);
        slur->points[1] = QPoint(-40, -64);
        slur->points[2] = QPoint(64, -80);
        slur->points[3] = QPoint(16, 48);
        slur->preset = c.preset;
        slur->form = c.form;
        slur->color = c.color;
        PyObject* dict = slur->WritePyDict();
        ASSERT_NE(dict, nullptr);
        EXPECT_EQ(shown(dict, "type"), QStringLiteral("'slur'"));
        EXPECT_EQ(shown(dict, "noteRange"), QStringLiteral("3")) << "the common keys come along";
        EXPECT_EQ(slurKeys(dict), c.keys);

        auto* back = attach<CSlurObj>(note(0, 2));
        EXPECT_TRUE(back->ReadPyDict(dict));
        EXPECT_EQ(back->NoteRange(), 3);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(back->points[i], slur->points[i]) << "point " << i + 1;
        EXPECT_EQ(back->color, c.color);
        // The effective forms are compared because the preset number may change on the way: the
        // last case is written with -1 and comes back as 1.
        EXPECT_TRUE(back->EffectiveForm() == slur->EffectiveForm());
        EXPECT_EQ(back->preset, slur->EffectiveForm().presetInd());
        EXPECT_EQ(slurKeys(back->WritePyDict()), c.keys) << "written, read and written again";
    }
}

TEST_F(SlurScriptDictTest, MissingWrongAndOutOfRangeValues)
{
    struct Case {
        const char* what;
        // Fills a dictionary that starts empty; keys left out test the defaults.
        std::function<void(SlurScriptDictTest*, PyObject*)> fill;
        QPoint point1;
        int color;
        // The form expected in the slur's own field after reading, even where a preset is
        // recognised.
        SlurTieShape form;
        int preset;
    };
    const Case cases[] = {
        {"empty dictionary: points at the anchors, black, the normal form",
         [](SlurScriptDictTest*, PyObject*) {}, QPoint(0, 0), 0, SlurTieShape(), 0},
        {"a text where a number belongs reads as missing",
         [](SlurScriptDictTest* t, PyObject* d) {
             // Numeric text isn't converted: "2" would otherwise put the point at 64 instead of 0.
             t->setText(d, "x1", "2");
             t->setText(d, "color", "red");
             t->setText(d, "midWidth", "1");
         },
         QPoint(0, 0), 0, SlurTieShape(), 0},
        {"widths beyond their limits are held at them",
         [](SlurScriptDictTest* t, PyObject* d) {
             t->setFloat(d, "x1", 1.5);
             // 20 times 32 is 640, held at 255. Below, a middle width of 0 is raised to 1, a
             // negative dot distance becomes 0, and a dot width of 300 percent is held at 100. The
             // result matches no preset, hence -1.
             t->setFloat(d, "endWidth", 20.0);
             t->setFloat(d, "midWidth", 0.0);
             t->setFloat(d, "dotDist", -3.0);
             t->setFloat(d, "dotWidth", 3.0);
         },
         QPoint(48, 0), 0, SlurTieShape(255, 1, 0, 100), -1},
        {"only dotted values: the dotted preset",
         [](SlurScriptDictTest* t, PyObject* d) {
             t->setFloat(d, "endWidth", 0.09375);
             t->setFloat(d, "midWidth", 0.09375);
             t->setFloat(d, "dotDist", 0.5);
             t->setFloat(d, "dotWidth", 0.25);
             // Just the lower 24 bits are kept as the colour, so the leading 7F is dropped.
             t->py->pyDictSetItemString(d, "color", t->py->pyIntFromLong(0x7F123456));
         },
         QPoint(0, 0), 0x123456, SlurTieShape(3, 3, 16, 25), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PyObject* dict = py->pyDictNew();
        c.fill(this, dict);
        CSlurObj slur;
        // Colour and preset start at values that differ from the defaults, so the empty dictionary
        // shows that missing keys reset them to 0 rather than leave them as they were.
        slur.color = 0x00FF00;
        slur.preset = 1;
        // Reading reports success even for an empty dictionary or values of the wrong type.
        EXPECT_TRUE(slur.ReadPyDict(dict));
        EXPECT_EQ(slur.points[0], c.point1);
        EXPECT_EQ(slur.points[3], QPoint(0, 0));
        EXPECT_EQ(slur.color, c.color);
        EXPECT_EQ(slur.form.endWidth, c.form.endWidth);
        EXPECT_EQ(slur.form.midWidth, c.form.midWidth);
        EXPECT_EQ(slur.form.dotDist, c.form.dotDist);
        EXPECT_EQ(slur.form.dotWidth, c.form.dotWidth);
        EXPECT_EQ(slur.preset, c.preset);
    }
}
