// The module's score model functions, driven by real script runs on a score
// shown in a score view (tests/data/scripts/score_model_cases.py writes each
// case's result as JSON): the walk through systems, staves, voices and note
// objects, lookups at the ends of every list, and the defaults for missing,
// wrong-kind and stale handles.
#include "PythonTestSupport.h"
#include "RequiredTools.h"

#include "../view/ViewTestSupport.h"

#include "api/ZoreduvImpl.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjFactory.h"
#include "drawobj/DrawObjList.h"
#include "fileformat/XmlAttr.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "python/ZoreduvPyRunner.h"
#include "scoredoc/EmbeddedFile.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/ZoreduvQObjSite.h"
#include "view/ZoreduvView.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>

namespace pyscoremodeltest {

using pytest::PythonLibrary;
using pytest::script;

// Two systems of two staves: a treble stave in G major and 4/4, written a
// whole tone above its sound, over a bass stave in 6/8; then four bars of
// rest on both.
class PythonScoreModelTest : public ::testing::Test
{
protected:
    // The order matters here: the bridge is checked first, the score gets its descriptions, meters
    // and counts next, and the view takes the document before it becomes the library's active
    // view. The asserts on the two systems and two staves guard the indexed accesses that follow.
    void SetUp() override
    {
        ASSERT_NE(m_python.py(), nullptr) << "the bridge plug-in must be built (bin/plugins)";
        // The treble bar adds up to 2 + 3 + 1 + 2 = 8 eighths, the bass bar to 3 + 3 = 6. The
        // first treble voice thus holds seven objects, clef, key, time signature, two chords of
        // notes, the single eighth and the rest; the indexes 0 to 6 used throughout the tests
        // refer to them.
        m_score = viewTestScore({ QStringLiteral("treble key:8 4/4 g4 <g b d>4. a8 r4 | ; bass 6/8 c4. d8 e f |"),
                                  QStringLiteral("treble r1*4 | ; bass r1*4 |") });
        ASSERT_EQ(m_score->NSystems(), 2);
        ASSERT_EQ(m_score->layout.NStaveLayouts(), 2);
        // These names are what the voice list and the lookup of a stave by description answer
        // with, so a change here must follow in the walk, the index and the class tests.
        m_score->layout.StaveLayout(0)->description = L"Sopran";
        m_score->layout.StaveLayout(1)->description = L"Bass";
        // In semitones, added to the written pitch: the first G, 79 as written, is read as 79 - 2
        // = 77.
        m_score->layout.StaveLayout(0)->transpose = -2;
        for (int i = 0; i < 2; ++i) {
            // The second argument is the power of two of the divisor. Scripts read the meter in
            // 1024ths of a whole note: 4 / 2^2 gives 4 * 1024 / 4 = 1024, and 6 / 2^3 gives 6 *
            // 1024 / 8 = 768. The second system has no time signature in its text, so its staves
            // depend on this default.
            m_score->System(i)->GetStave(0)->defaultTime = Meter(4, 2);
            m_score->System(i)->GetStave(1)->defaultTime = Meter(6, 3);
        }
        // Only the second system gets values other than zero, so a script that read the wrong
        // system would show up in the bar count checks.
        m_score->System(1)->nAdd = 2;
        m_score->System(1)->reset = true;
        m_score->pathName = QStringLiteral("/home/anna/Noten/Lied.zrdx");
        m_view.reset(new ZoreduvView);
        m_view->resize(400, 300);
        // The view must show the document before the library is told about it, because the script
        // functions reach the score through the active view.
        m_view->setDoc(m_score->zoreduvDoc);
        m_python.lib().setActiveView(m_view.get());
    }

    // Runs one case of score_model_cases.py on the view; its result, or an
    // invalid value after an error.
    QVariant runCase(const QString& name, ZoreduvView* view, const QStringList& more = {})
    {
        // The case name goes first and the extra arguments follow it. The check is not fatal, so a
        // failed run still goes on to the script's error text below, which says more than a plain
        // false.
        EXPECT_TRUE(runScriptFile(script(QStringLiteral("score_model_cases.py")), view, QStringList{ name } + more))
            << name.toStdString();
        QString errors;
        // An invalid value turns into an empty map or list in the caller. The caller's own checks
        // then fail as well, and its size asserts stop it before it indexes into nothing.
        if (takeScriptErrors(errors)) {
            ADD_FAILURE() << name.toStdString() << ": " << errors.toStdString();
            return QVariant();
        }
        // The script wraps its result in a list, which lets a case answer with a bare number as
        // well as with a list or a dictionary. An empty list counts as no result.
        const QVariantList wrapped = m_python.takeJson().toList();
        return wrapped.isEmpty() ? QVariant() : wrapped.first();
    }

    // Members are destroyed in reverse order: first the view, then the score whose document it
    // shows, and the library last. Moving a member changes that order.
    PythonLibrary m_python;
    std::unique_ptr<Score> m_score;
    std::unique_ptr<ZoreduvView> m_view;
};

TEST_F(PythonScoreModelTest, AWalkReadsEverySystemStaveVoiceAndObject)
{
    const QVariantMap walk = runCase(QStringLiteral("walk"), m_view.get()).toMap();
    EXPECT_EQ(walk.value("nSystems").toInt(), 2);
    // The page count depends on the layout, so it is compared with the document's own count, and
    // only the lower bound of one page is fixed here.
    EXPECT_EQ(walk.value("nPages").toInt(), m_score->zoreduvDoc->numPages());
    EXPECT_GE(walk.value("nPages").toInt(), 1);
    EXPECT_EQ(walk.value("title").toString(), QStringLiteral("/home/anna/Noten/Lied.zrdx"));
    EXPECT_EQ(walk.value("voiceList").toStringList(), (QStringList{ "Sopran", "Bass" }));
    EXPECT_EQ(walk.value("autoPlacement").toInt(), m_score->useAutoPlacement ? 1 : 0);

    const QVariantList systems = walk.value("systems").toList();
    ASSERT_EQ(systems.size(), 2);
    // Whole maps are compared, so an additional key in the answer fails the test too. The boolean
    // reset arrives as 0 or 1.
    EXPECT_EQ(systems[0].toMap().value("barCount").toMap(), (QVariantMap{ { "nAdd", 0 }, { "reset", 0 } }));
    EXPECT_EQ(systems[1].toMap().value("barCount").toMap(), (QVariantMap{ { "nAdd", 2 }, { "reset", 1 } }));

    const QVariantList staves = systems[0].toMap().value("staves").toList();
    ASSERT_EQ(staves.size(), 2);
    // Both numbers come from the default meters set in SetUp, not from the signatures in the score
    // text.
    EXPECT_EQ(staves[0].toMap().value("meter").toInt(), 1024) << "4/4";
    EXPECT_EQ(staves[1].toMap().value("meter").toInt(), 768) << "6/8";

    // The treble voice of the first system, object by object.
    struct Case {
        // The object kinds as the scripts see them: 0 is a rest, 1 a chord (a single note is a
        // chord with one head), 2 a clef, 3 a key and 4 a time signature.
        int type;
        // A note's value counts in 16384ths of a whole note: 4096 / 16384 is a quarter and 6144 /
        // 16384 = 3/8 a dotted quarter. A time signature gives its own two numbers instead, and an
        // object without duration gives 0 / 1.
        QVariantList duration;   // (value, divisor, bars)
        // The sum of the durations before the object: 0 for the first G, 0 + 2 = 2 for the chord,
        // 2 + 3 = 5 for the eighth and 5 + 1 = 6 for the rest.
        double eighths;          // start time
        // The key in effect before the object, which is why the key signature itself still reads 0
        // and the time signature after it reads 1.
        int key;
        QVariantList pitches;    // with the stave's transposition of -2
        // The bar line is no entry of its own in the voice; it hangs on the object before it, so
        // the voice has seven objects and the rest carries type 6.
        int barline;             // type of the linked barline, 0 for none
    };
    const Case cases[] = {
        { 2, { 0, 1, 0 }, 0, 0, {}, 0 },                    // clef: no duration
        { 3, { 0, 1, 0 }, 0, 0, {}, 0 },                    // one sharp, in effect after it
        { 4, { 4, 4, 0 }, 0, 1, {}, 0 },                    // time signature 4/4
        { 1, { 4096, 16384, 0 }, 0, 1, { 77 }, 0 },         // G quarter (79), sounding F
        { 1, { 6144, 16384, 0 }, 2, 1, { 77, 81, 84 }, 0 }, // dotted quarter G B D: 3/8
        { 1, { 2048, 16384, 0 }, 5, 1, { 79 }, 0 },         // A eighth
        { 0, { 4096, 16384, 0 }, 6, 1, {}, 6 },             // quarter rest, then the bar line
    };
    // value(0) gives an invalid value when the list is empty, so a missing voice ends in the size
    // assert below and not in an access past the end.
    const QVariantList objects = staves[0].toMap().value("voices").toList().value(0).toList();
    // Fatal on purpose: the loop uses the same index for the script's objects, the table above and
    // the model's note objects.
    ASSERT_EQ(objects.size(), int(std::size(cases)));
    for (int i = 0; i < objects.size(); ++i) {
        const QVariantMap o = objects[i].toMap();
        const Case& c = cases[i];
        EXPECT_EQ(o.value("type").toInt(), c.type) << i;
        EXPECT_EQ(o.value("duration").toList(), c.duration) << i;
        EXPECT_DOUBLE_EQ(o.value("time").toDouble(), c.eighths) << i;
        EXPECT_EQ(o.value("key").toInt(), c.key) << i;
        EXPECT_EQ(o.value("pitches").toList(), c.pitches) << i;
        EXPECT_EQ(o.value("barline").toInt(), c.barline) << i;
        EXPECT_EQ(o.value("drawObjs").toInt(), 0) << i;
        // (step, alteration) as the heads give them, one pair per head.
        QVariantList steps;
        // The expected steps and positions are taken from the model object at the same index, so
        // they follow the layout without fixed numbers in the table.
        const NoteObj* object = m_score->System(0)->GetStave(0)->GetVoice(0)->GetNoteObj(i);
        // The cast below is valid for chords only. For other objects the list stays empty, and the
        // script must answer with an empty list as well.
        if (object->IsChord()) {
            const auto* chord = static_cast<const NChord*>(object);
            for (int h = 0; h < chord->NHeads(); ++h) {
                int line = 0, alter = 0;
                // The step and the alteration depend on the clef and key in force, which the chord
                // itself carries; both results come back through the last two arguments.
                chord->heads[h].GetPitchInfo(chord->clef, chord->key, line, alter);
                steps << QVariant(QVariantList{ line, alter });
            }
        }
        EXPECT_EQ(o.value("steps").toList(), steps) << i;
        // x in staff spaces, without and with the manual shift.
        const Stave* stave = m_score->System(0)->GetStave(0);
        // The script gives two numbers, first the position without and then the one with the
        // manual shift. Both are divided by the distance of the staff lines, as doubles, so
        // fractions of a staff space survive.
        const QVariantList x = o.value("x").toList();
        ASSERT_EQ(x.size(), 2);
        EXPECT_DOUBLE_EQ(x[0].toDouble(), double(object->XPos(false)) / stave->LineDist()) << i;
        EXPECT_DOUBLE_EQ(x[1].toDouble(), double(object->XPos(true)) / stave->LineDist()) << i;
    }
    // The chord G B D: steps a third apart, no alterations.
    const QVariantList chordSteps = objects[4].toMap().value("steps").toList();
    // The loop starts at the second head and looks back one, so a list with fewer than three heads
    // must stop here. G to B and B to D are two steps each.
    ASSERT_EQ(chordSteps.size(), 3);
    for (int h = 1; h < 3; ++h) {
        EXPECT_EQ(chordSteps[h].toList().value(0).toInt() - chordSteps[h - 1].toList().value(0).toInt(), 2) << h;
        EXPECT_EQ(chordSteps[h].toList().value(1).toInt(), 0) << h;
    }
    // The x positions grow along the voice.
    const QVariantList lastX = objects.last().toMap().value("x").toList();
    // Only the ends of the voice are compared: the rest at the end must stand right of the clef at
    // the start.
    EXPECT_GT(lastX.value(0).toDouble(), objects.first().toMap().value("x").toList().value(0).toDouble());

    // The 6/8 signature of the bass stave and the four-bar rest.
    const QVariantList bass = staves[1].toMap().value("voices").toList().value(0).toList();
    // The bass stave has no key signature, so its time signature follows the clef directly and
    // stands at index 1, where the treble stave has its key.
    ASSERT_GE(bass.size(), 2);
    EXPECT_EQ(bass[1].toMap().value("duration").toList(), (QVariantList{ 6, 8, 0 }));
    const QVariantList rests = systems[1].toMap().value("staves").toList().value(0).toMap()
                                   .value("voices").toList().value(0).toList();
    // After the clef comes one single rest for the four bars; the bar count is the third number of
    // its duration.
    ASSERT_GE(rests.size(), 2);
    const QVariantList multiBar = rests[1].toMap().value("duration").toList();
    ASSERT_EQ(multiBar.size(), 3);
    EXPECT_EQ(multiBar[2].toInt(), 4) << "the bar count of the multi-bar rest";
}

TEST_F(PythonScoreModelTest, LookupsByIndexAnswerNoneOutsideTheList)
{
    // Index count - 1 must still give a handle, while -1 and count must give None; the pair around
    // each end catches a bound that is off by one. Negative indexes do not count from the end as
    // they do in a Python list.
    const QVariantMap r = runCase(QStringLiteral("indexes"), m_view.get()).toMap();
    // [count, index -1, index count - 1, index count]
    EXPECT_EQ(r.value("system").toList(), (QVariantList{ 2, "none", "handle", "none" }));
    EXPECT_EQ(r.value("staff").toList(), (QVariantList{ 2, "none", "handle", "none" }));
    EXPECT_EQ(r.value("voice").toList(), (QVariantList{ 1, "none", "handle", "none" }));
    // The seven objects and the three heads are those of the first treble voice in the walk test,
    // so a change to the score text moves these counts too.
    EXPECT_EQ(r.value("noteObj").toList(), (QVariantList{ 7, "none", "handle", "none" }));
    EXPECT_EQ(r.value("head").toList(), (QVariantList{ 3, "none", "handle", "none" })) << "the chord G B D";
    EXPECT_EQ(r.value("pitch").toList(), (QVariantList{ 0, 0 }));
    // Four lookups by description, of which only the second finds its stave. Since 0 is the index
    // of the first stave, a failed lookup has to answer -1.
    EXPECT_EQ(r.value("descr").toList(), (QVariantList{ -1, 0, -1, -1 }))
        << "descriptions compare exactly, case included";
}

// What every function answers without an object to work on.
QVariantMap scoreModelDefaults()
{
    // The keys are the bridge's function names, and "none" is how the script writes None. Where 0
    // would be a real answer the default is -1: stave index 0 is the first stave and type 0 is a
    // rest. The default duration 0 / 1 keeps a divisor that can be divided by, the same triple a
    // clef gives.
    return QVariantMap{
        { "_Score_write", 0 },
        { "_Score_nSystems", 0 },
        { "_Score_nPages", 0 },
        { "_Score_title", "" },
        { "_Score_voiceList", QVariantList() },
        { "_Score_system", "none" },
        { "_Score_isUsingAutoPlacement", 0 },
        { "_Score_deleteTaggedGraphics", 0 },
        { "_Score_exportGraphics", 0 },
        { "_System_nStaves", 0 },
        { "_System_staff", "none" },
        { "_System_staffIndexFromDescr", -1 },
        { "_System_getAttributes", QVariantMap() },
        { "_System_setAttributes", 0 },
        { "_System_getBarCount", QVariantMap{ { "nAdd", 0 }, { "reset", 0 } } },
        { "_System_setBarCount", 0 },
        { "_Staff_nVoices", 0 },
        { "_Staff_voice", "none" },
        { "_Staff_defMeter", 0 },
        { "_Staff_setColor", 0 },
        { "_Staff_transpose", 0 },
        { "_Voice_nNoteObjs", 0 },
        { "_Voice_noteObj", "none" },
        { "_NoteObj_nHeads", 0 },
        { "_NoteObj_head", "none" },
        { "_NoteObj_chromaticPitch", 0 },
        { "_NoteObj_diatonicPitch", QVariantList{ 0, 0 } },
        { "_NoteObj_curKey", 0 },
        { "_NoteObj_posX", 0.0 },
        { "_NoteObj_implBarline", 0 },
        { "_NoteObj_setColor", 0 },
        { "_NoteObj_nDrawObjs", 0 },
        { "_NoteObj_drawObj", 0 },
        { "_NoteObj_addDrawObj", 0 },
        { "_NoteObj_deleteDrawObj", 0 },
        { "_NoteObj_replaceDrawObj", 0 },
        { "_NoteObj_textSize", QVariantList{ 0.0, 0.0 } },
        { "_NoteObj_type", -1 },
        { "_NoteObj_duration", QVariantList{ 0, 1, 0 } },
        { "_NoteObj_time", 0.0 },
    };
}

// Compares one group of answers with the table above. Pass false for withScore when the score's
// own handle is still alive, as after a deletion or a read; the group then must not hold any of
// the score functions.
void expectScoreModelDefaults(const QVariantMap& answers, const char* what, bool withScore = true)
{
    QVariantMap defaults = scoreModelDefaults();
    if (!withScore) {
        // keys() returns a list of its own, so removing entries from the map does not disturb the
        // loop.
        for (const QString& key : defaults.keys())
            if (key.startsWith(QLatin1String("_Score_")))
                defaults.remove(key);
    }
    // The keys of a map come out sorted, so this compares the two sets of function names. Without
    // it, a function the script left out would go unnoticed, because the loop below visits the
    // answers and not the defaults.
    EXPECT_EQ(answers.keys(), defaults.keys()) << what;
    for (auto it = answers.constBegin(); it != answers.constEnd(); ++it) {
        const QVariant expected = defaults.value(it.key());
        // Numbers that went through JSON may come back in another variant type, so the ones with a
        // default of type double are compared as doubles.
        if (expected.type() == QVariant::Double)
            EXPECT_DOUBLE_EQ(it.value().toDouble(), expected.toDouble()) << what << " " << it.key().toStdString();
        else
            EXPECT_EQ(it.value(), expected) << what << " " << it.key().toStdString();
    }
}

TEST_F(PythonScoreModelTest, NoHandleAnotherKindOrBadArgumentsGiveTheDefaults)
{
    // One run collects several groups of answers: the same functions called with live handles and
    // with different kinds of unusable arguments.
    const QVariantMap r = runCase(QStringLiteral("defaults"), m_view.get()).toMap();
    // The live handles reach their objects (system 1: the four-bar rests).
    const QVariantMap live = r.value("live").toMap();
    // The counter-check for the groups below: with live handles the same functions give values
    // that differ from the defaults, such as type 0 and not -1, or stave index 0 and not -1. The
    // defaults further down therefore come from the arguments and not from a function that gives
    // nothing else.
    EXPECT_EQ(live.value("_Score_nSystems").toInt(), 2);
    EXPECT_EQ(live.value("_System_nStaves").toInt(), 2);
    EXPECT_EQ(live.value("_Staff_nVoices").toInt(), 1);
    EXPECT_EQ(live.value("_Staff_defMeter").toInt(), 1024);
    EXPECT_EQ(live.value("_System_staffIndexFromDescr").toInt(), 0);
    EXPECT_EQ(live.value("_NoteObj_type").toInt(), 0);
    EXPECT_EQ(live.value("_NoteObj_duration").toList().value(2).toInt(), 4);

    // Each of the four groups must cover every function in the table, the score functions
    // included.
    for (const char* what : { "none", "text", "wrongKind", "noArgs" })
        expectScoreModelDefaults(r.value(what).toMap(), what);
    // A second argument that is no int: the calls that take one.
    const QVariantMap badIndex = r.value("badIndex").toMap();
    const QVariantMap defaults = scoreModelDefaults();
    // Map keys are sorted, so this list has to stay in alphabetical order. A function that gains
    // an integer argument is added at its sorted place, not at the end.
    EXPECT_EQ(badIndex.keys(), (QStringList{ "_NoteObj_chromaticPitch", "_NoteObj_deleteDrawObj",
                                             "_NoteObj_diatonicPitch", "_NoteObj_drawObj", "_NoteObj_head",
                                             "_NoteObj_posX", "_NoteObj_replaceDrawObj", "_NoteObj_setColor",
                                             "_NoteObj_time", "_Score_system", "_Score_title", "_Staff_setColor",
                                             "_Staff_transpose", "_Staff_voice", "_System_staff", "_Voice_noteObj" }));
    // The expected value is looked up in the table by the function's name, so a changed default
    // needs to be changed in one place only.
    for (auto it = badIndex.constBegin(); it != badIndex.constEnd(); ++it)
        EXPECT_EQ(it.value(), defaults.value(it.key())) << it.key().toStdString();
}

TEST_F(PythonScoreModelTest, HandlesTakenBeforeADeletionCountAsNone)
{
    // While the script waits in its box, the system its handles came from
    // goes; the script then gets the defaults and a fresh count.
    pytest::onNextModal([this](QWidget* modal) {
        // RemoveSystem takes the system out of the score and leaves it to the caller, who deletes
        // it. This has to happen before the click below, so the handles are already stale when the
        // script goes on.
        delete m_score->RemoveSystem(1);
        // The script waits until the box is closed; without the click the run would not come back.
        // A modal window of another kind is left alone.
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->button(QMessageBox::Ok)->click();
    });
    // The callback must be registered before this call, because the call returns only after the
    // script has finished, box included.
    const QVariantMap r = runCase(QStringLiteral("stale"), m_view.get()).toMap();
    // The score functions are left out, since the score itself is still there; its handle is
    // checked by the count below, which falls from 2 to 1.
    expectScoreModelDefaults(r.value("stale").toMap(), "stale", false);
    EXPECT_EQ(r.value("score").toInt(), 1) << "the score's handle outlives the deletion";
    EXPECT_EQ(r.value("fresh").toInt(), 1);
}

TEST_F(PythonScoreModelTest, HandlesTakenBeforeAReadCountAsNone)
{
    // The script reads a score file of three systems into its score.
    QTemporaryDir dir;
    // The file lies in a temporary folder that is removed with the object at the end of the test.
    const QString file = dir.filePath(QStringLiteral("Andere.zrdx"));
    // Three systems, so that the count after the read cannot be mistaken for the two systems of
    // the fixture's score.
    std::unique_ptr<Score> other = viewTestScore({ QStringLiteral("treble 3/4 c2. |"), QStringLiteral("treble 3/4 d2. |"),
                                                   QStringLiteral("treble 3/4 e2. |") });
    // The last two arguments are the first and the last system to write, both included: 0 to 2 for
    // the three systems here.
    ASSERT_TRUE(other->SaveScoreFile(file, 0, other->NSystems() - 1));
    const QVariantMap r = runCase(QStringLiteral("read"), m_view.get(), { file }).toMap();
    // The score object stays the same and only its content is replaced, so the handles to systems,
    // staves, voices and note objects lapse while the score's handle goes on working.
    expectScoreModelDefaults(r.value("stale").toMap(), "stale after a read", false);
    EXPECT_EQ(r.value("root").toList(), (QVariantList{ "score", "", 0, "score" }))
        << "an XML node taken before the read counts as none; a new root works";
    EXPECT_EQ(r.value("score").toInt(), 3) << "the score's handle outlives the read";
    EXPECT_EQ(r.value("fresh").toInt(), 3);
}

TEST_F(PythonScoreModelTest, SystemAttributesListTheSingleModeValuesOnlyWhereTheyDiffer)
{
    System* first = m_score->System(0);
    // Scripts get the first tempo only, as an integer with the fraction cut off: 96.7 reads as 96,
    // and the 60 does not appear.
    first->tempo = { 96.7f, 60.0f };
    first->beamGrouping = 2;
    // The notation of the instrument names sits in the bits above the flags: 0x10 reads as 1, and
    // 0x20 in the second system as 2. The page break is set for the normal mode only, so both page
    // break keys are listed; justified is set for both modes and needs one key.
    first->flags = System::PageBreakFlag | System::JustifiedFlag | System::JustifiedSingleFlag | 0x10;
    first->leftIndent = 10;
    first->leftIndentSingle = 20;
    // Equal values in both modes, so the answer has rightIndent and no rightIndentSingle.
    first->rightIndent = first->rightIndentSingle = 5;
    first->bracketColor = 0x0000FF;   // red, as 0x00BBGGRR
    System* second = m_score->System(1);
    second->tempo = { 120.0f };
    second->beamGrouping = 3;
    second->flags = System::PageBreakSingleFlag | 0x20;
    // The same value in both modes again, this time negative: -1 is listed once and is passed
    // through as it is.
    second->leftIndent = second->leftIndentSingle = -1;
    second->rightIndent = 0;
    second->rightIndentSingle = 3;
    second->bracketColor = 0;

    const QVariantList r = runCase(QStringLiteral("attributes"), m_view.get()).toList();
    ASSERT_EQ(r.size(), 2);
    // The maps are compared as a whole, so a single-mode key that appears although its value
    // equals the main one fails here.
    EXPECT_EQ(r[0].toMap(), (QVariantMap{ { "tempo", 96 }, { "beamGrouping", 2 }, { "pageBreak", 1 },
                                          { "pageBreakSingle", 0 }, { "leftIndent", 10 },
                                          { "leftIndentSingle", 20 }, { "rightIndent", 5 },
                                          { "bracketColor", 0x0000FF }, { "justified", 1 },
                                          { "instrNotation", 1 } }));
    EXPECT_EQ(r[1].toMap(), (QVariantMap{ { "tempo", 120 }, { "beamGrouping", 3 }, { "pageBreak", 0 },
                                          { "pageBreakSingle", 1 }, { "leftIndent", -1 }, { "rightIndent", 0 },
                                          { "rightIndentSingle", 3 }, { "bracketColor", 0 },
                                          { "justified", 0 }, { "instrNotation", 2 } }));
}

TEST_F(PythonScoreModelTest, SettersTakeIntsInRangeAndRewriteTheTree)
{
    // A deliberately false number. It must be gone at the end of the test, which shows that
    // changing the bar count of a system renumbers the score.
    m_score->System(1)->firstBarNumber = 99;
    const QVariantMap r = runCase(QStringLiteral("setters"), m_view.get()).toMap();

    // What the first system reads after each dictionary.
    const QVariantMap start{ { "tempo", 120 }, { "beamGrouping", 3 }, { "pageBreak", 0 }, { "leftIndent", -1 },
                             { "rightIndent", 0 }, { "bracketColor", 0 }, { "justified", 0 },
                             { "instrNotation", 2 } };
    // Takes the map by value and returns the changed copy, so each state below builds on the one
    // before it and the earlier ones stay as they are for the list.
    const auto with = [](QVariantMap map, const QVariantMap& changes) {
        for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
            map[it.key()] = it.value();
        return map;
    };
    // The states build up in the order in which the script sets its dictionaries. A refused entry
    // keeps the value from the state before, so a wrong acceptance shows in the states after it as
    // well.
    const QVariantMap tempo720 = with(start, { { "tempo", 720 } });
    const QVariantMap indents = with(tempo720, { { "leftIndent", 10 }, { "leftIndentSingle", 20 } });
    const QVariantMap pageBreak = with(indents, { { "pageBreak", 1 } });
    const QVariantMap pageBreakSingle = with(pageBreak, { { "pageBreakSingle", 0 } });
    const QVariantMap mixed = with(pageBreakSingle, { { "justified", 1 }, { "instrNotation", 1 },
                                                      { "bracketColor", 0x0000FF } });
    // One entry for each dictionary the script sets, in that order; an entry that repeats the one
    // before stands for a call that changed nothing.
    const QVariantList expected{
        start,             // tempo 5: below 10
        tempo720,          // the upper end
        indents,           // the single value given with its main value wins
        pageBreak,         // both flags: no single key
        pageBreakSingle,   // now they differ
        mixed,             // beamGrouping 5 and the text "7" skipped, True counts as 1
        mixed,             // 100, a float and a colour above 0xFFFFFF skipped
    };
    const QVariantList attributes = r.value("attributes").toList();
    ASSERT_EQ(attributes.size(), expected.size());
    for (int i = 0; i < attributes.size(); ++i)
        EXPECT_EQ(attributes[i].toMap(), expected[i].toMap()) << i;
    EXPECT_FLOAT_EQ(m_score->System(0)->Tempo(0), 720.0f);

    // The accepted range for nAdd ends at -999 and 999. The first answer still shows the 2 and 1
    // from SetUp, since 1000 was refused.
    EXPECT_EQ(r.value("barCounts").toList(),
              (QVariantList{ QVariantMap{ { "nAdd", 2 }, { "reset", 1 } },       // 1000 out of range
                             QVariantMap{ { "nAdd", 2 }, { "reset", 0 } },
                             QVariantMap{ { "nAdd", -999 }, { "reset", 0 } },    // "yes" is no int
                             QVariantMap{ { "nAdd", 999 }, { "reset", 0 } } }));
    // The first bar number continues from the system before and then adds nAdd: with a bar count
    // of 1 in the first system this is 1 + 1 + 999 = 1001.
    EXPECT_EQ(m_score->System(1)->firstBarNumber, 1 + m_score->System(0)->barCount + 999)
        << "the systems were renumbered";

    // The answer 0 is the same as the default without a handle, so it does not show that a colour
    // was set. The checks on the model and the tree below do.
    EXPECT_EQ(r.value("colours").toList(), (QVariantList{ 0, 0, 0, 0 }));
    EXPECT_EQ(m_score->System(0)->GetStave(0)->lineColor, 0x0000FFu);
    EXPECT_EQ(m_score->System(0)->GetStave(0)->GetVoice(0)->GetNoteObj(4)->color, 0x00FF00u);
    // The tree holds the colours as the model does (0x00BBGGRR).
    const XmlNode staff = m_score->StaffNode(0, 0);
    ASSERT_FALSE(staff.isEmpty());
    EXPECT_EQ(XmlAttr::getAttributeColor(staff, "lineColor", 0), 0x0000FF);
    // The children of noteObjects stand in the same order as the voice's objects, so child 4 is
    // the chord coloured in the model above. Its colour is kept on the child node display.
    const XmlNode chord = m_score->VoiceNode(0, 0, 0).child("noteObjects").child(4);
    ASSERT_FALSE(chord.isEmpty());
    EXPECT_EQ(XmlAttr::getAttributeColor(chord.child("display"), "color", 0), 0x00FF00);
    XmlNode systemNode = m_score->SystemNode(0);
    ASSERT_FALSE(systemNode.isEmpty());
    // 720 is the tempo set by the script. Its text in the node shows that the tree follows the
    // model after a setter.
    EXPECT_NE(systemNode.toByteArray().indexOf("720"), -1) << "the system's part of the tree was rewritten";
}

TEST_F(PythonScoreModelTest, TheRunsUndoStepTakesTheFirstNameAndTheAtSignEmptiesTheHistory)
{
    // Two names: one step of the first name, which undoes as a whole.
    EXPECT_EQ(runCase(QStringLiteral("undoTwice"), m_view.get()).toList(), (QVariantList{ 0, 0, 0 }));
    QString step;
    // UndoName returns false when there is nothing to undo, and otherwise fills in the name of the
    // step.
    ASSERT_TRUE(m_score->UndoName(step));
    EXPECT_EQ(step, QStringLiteral("Stimmen färben"));
    EXPECT_TRUE(m_score->modified);
    // Undo works with a selection passed in; this is a copy of the view's.
    TSelection sel = m_view->selection();
    EXPECT_TRUE(m_score->Undo(sel));
    // No second step may be left after one undo: both names given in the run have gone into the
    // same step, which now waits under redo.
    EXPECT_FALSE(m_score->UndoName(step)) << step.toStdString();
    EXPECT_TRUE(m_score->RedoName(step));

    // The at sign alone: undo and redo empty, the step opened before it
    // gone too, and the run still ends the change over the whole score.
    QSignalSpy changed(m_score->zoreduvDoc, &ZoreduvDoc::si_docChanged);
    EXPECT_EQ(runCase(QStringLiteral("undoFlush"), m_view.get()).toInt(), 0);
    EXPECT_FALSE(m_score->UndoName(step)) << step.toStdString();
    EXPECT_FALSE(m_score->RedoName(step)) << step.toStdString();
    // The open step was dropped together with the history, yet the change must be closed properly:
    // nothing pending, no change left open and exactly one change signal.
    EXPECT_EQ(m_score->pendingScoreCommand, nullptr);
    EXPECT_FALSE(m_score->changeOpen);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(PythonScoreModelTest, TheSupportFilesClassesWalkTheSameModel)
{
    // The same score as in the walk, but read through the classes of the support file, so the
    // expected numbers repeat those of the walk.
    const QVariantMap r = runCase(QStringLiteral("classes"), m_view.get()).toMap();
    EXPECT_EQ(r.value("systems").toInt(), 2);
    EXPECT_EQ(r.value("descriptions").toStringList(), (QStringList{ "Sopran", "Bass" }));
    EXPECT_EQ(r.value("staves").toList(), (QVariantList{ 1, 1 }));
    EXPECT_EQ(r.value("meters").toList(), (QVariantList{ 1024, 768 }));
    EXPECT_EQ(r.value("types").toList(), (QVariantList{ 2, 3, 4, 1, 1, 1, 0 }));
    const QVariantList chord = r.value("chord").toList();
    ASSERT_EQ(chord.size(), 5);
    // The chord has three heads, 84 is the pitch of its top note D (86 as written, less 2), and
    // the duration is the dotted quarter.
    EXPECT_EQ(chord.mid(0, 4), (QVariantList{ 3, 84, 1, QVariantList{ 6144, 16384, 0 } }));
    // The classes count time in quarters: the start at 2 eighths in the walk's table is 1.0 here.
    EXPECT_DOUBLE_EQ(chord[4].toDouble(), 1.0) << "one quarter after the start";
    EXPECT_EQ(r.value("barline").toInt(), 6);
    EXPECT_EQ(r.value("outside").toList(), (QVariantList{ true, 0 }));
    // Both ends are the same position, system 0, stave 1, voice 0, object 2, which makes the
    // selection a cursor.
    EXPECT_EQ(r.value("selection").toList(),
              (QVariantList{ true, QVariantList{ QVariantList{ 0, 1, 0, 2 }, QVariantList{ 0, 1, 0, 2 } } }));
}

TEST_F(PythonScoreModelTest, TheSelectionIsSetOnTheViewAndCorrectedWhereItDoesNotFit)
{
    // The spy must be connected before the script runs, since the signal is sent during the run.
    QSignalSpy selected(m_view.get(), &ZoreduvView::si_selectionChanged);
    const QVariantList r = runCase(QStringLiteral("selection"), m_view.get()).toList();
    // Builds one end of a selection in the order the script uses: system, stave, voice, object.
    const auto pos = [](int system, int stave, int voice, int object) {
        return QVariantList{ system, stave, voice, object };
    };
    // One pair of positions, anchor and end, read back after each call. A position that does not
    // exist sets back both ends, whereas an end that is no tuple leaves the anchor at object 2.
    const QVariantList expected{
        QVariantList{ pos(0, 0, 0, 2), pos(0, 0, 0, 2) },   // a cursor at object 2
        QVariantList{ pos(0, 1, 0, 1), pos(0, 1, 0, 3) },   // a range on the bass stave
        QVariantList{ pos(0, 0, 0, 0), pos(0, 0, 0, 0) },   // no system 7: the null selection
        QVariantList{ pos(0, 0, 0, 2), pos(0, 0, 0, 0) },   // end no tuple: counts as (0, 0, 0, 0)
        QVariantList{ pos(0, 0, 0, 0), pos(0, 0, 0, 0) },   // no tuple at all
    };
    ASSERT_EQ(r.size(), expected.size());
    for (int i = 0; i < r.size(); ++i)
        EXPECT_EQ(r[i].toList(), expected[i].toList()) << i;
    // The view itself is asked as well, so the last correction is known to have reached it and not
    // just the script's answer.
    const TSelection last = m_view->selection();
    EXPECT_EQ(last.anchor.object, 0);
    EXPECT_GE(selected.count(), 1) << "the view announces the new selection";
}

TEST_F(PythonScoreModelTest, OpeningAFileHandsTheNewDocumentToTheHostAndClosingAsksIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Lied.zrdx"));
    // The script needs a real file to open, so the fixture's score is written out; both its
    // systems are found again in the opened document below.
    ASSERT_TRUE(m_score->SaveScoreFile(file, 0, m_score->NSystems() - 1));
    ZoreduvQObjSite* site = ZoreduvImpl::instance()->site();
    QList<QPair<ZoreduvDoc*, QString>> created;
    QList<ZoreduvDoc*> closing;
    // Declared after the two lists, so it is destroyed first and its connections end before the
    // lists that the lambdas refer to are gone.
    QObject receiver;
    QObject::connect(site, &ZoreduvQObjSite::si_docCreated, &receiver,
                     [&created](ZoreduvDoc* doc, QString path) { created.append({ doc, path }); });
    QObject::connect(site, &ZoreduvQObjSite::si_docCloseRequest, &receiver,
                     [&closing](ZoreduvDoc* doc) { closing.append(doc); });

    // The first path contains a superfluous "/./" to show the cleaning, the second names a file
    // that does not exist and must not lead to a signal.
    const QVariantList r = runCase(QStringLiteral("documents"), m_view.get(),
                                   { dir.path() + QStringLiteral("/./Lied.zrdx"),
                                     dir.filePath(QStringLiteral("fehlt.zrdx")) }).toList();
    EXPECT_EQ(r, (QVariantList{ 1, 0, 0, 1 }));
    ASSERT_EQ(created.size(), 1) << "only the file that opened";
    ZoreduvDoc* doc = created.at(0).first;
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(created.at(0).second, file) << "the path as cleaned";
    ASSERT_NE(ZoreduvDoc::score(doc), nullptr);
    EXPECT_EQ(ZoreduvDoc::score(doc)->NSystems(), 2);
    // Closing from a script is only a request to the host. The receiver just records it, so the
    // fixture's document stays open and valid for the comparison below.
    ASSERT_EQ(closing.size(), 1);
    EXPECT_EQ(closing.at(0), m_score->zoreduvDoc) << "the active view's document";
    // The document opened by the script belongs to the library's instance, which lives on after
    // this test, so it is closed by hand.
    ZoreduvImpl::instance()->closeDoc(doc);
}

TEST_F(PythonScoreModelTest, TheXmlTreeIsBuiltOnFirstUseAndWalkedByName)
{
    // An empty node puts the score in the state before the first use; the script's request for the
    // root has to build the tree.
    m_score->xmlTree = XmlNode();   // not built yet
    const QVariantMap r = runCase(QStringLiteral("xml"), m_view.get()).toMap();
    EXPECT_EQ(r.value("root").toString(), QStringLiteral("score"));
    EXPECT_EQ(r.value("rootParent").toString(), QStringLiteral("none"));
    EXPECT_EQ(r.value("count").toInt(), 2);
    // An index past the last system gives no node, and asking further from there gives None or
    // empty text, not an error.
    EXPECT_EQ(r.value("pastEnd").toList(), (QVariantList{ "none", "", "none", "none" }));
    EXPECT_EQ(r.value("second").toList(), (QVariantList{ "system", 2, "systems" }));
    EXPECT_TRUE(r.value("secondIsIndexOne").toBool());
    EXPECT_EQ(r.value("clef").toList(), (QVariantList{ "clefSign", "noteObjects" }));
    const XmlNode clef = m_score->VoiceNode(0, 0, 0).child("noteObjects").child(0);
    ASSERT_FALSE(clef.isEmpty());
    const QVariantMap clefAttributes = r.value("clefAttributes").toMap();
    // The number of attributes is compared with the tree's own, so the script must list them in
    // full; one value is then checked in detail.
    EXPECT_EQ(clefAttributes.size(), clef.attributeCount());
    EXPECT_EQ(clefAttributes.value("clef").toString(), QString::fromUtf8(clef.getAttribute("clef")));
    EXPECT_EQ(r.value("pastObjects").toString(), QStringLiteral("none"));
    EXPECT_EQ(r.value("noNode").toList(), (QVariantList{ "", QVariantMap(), "", 0, "none", "none", QVariantMap() }));
    // Rewriting the tree replaces its nodes, so a script has to fetch the root again after each
    // change it makes to the tree.
    EXPECT_EQ(r.value("afterRewrite").toList(), (QVariantList{ "", 0, "score" }))
        << "handles taken before the rewrite count as none; a new root handle works";
}

TEST_F(PythonScoreModelTest, TheSupportFilesXmlNodesWalkTheSameTree)
{
    EmbeddedFile file;
    file.name = QStringLiteral("bild.bin");
    // The length is given explicitly because the data begins with a zero byte; taken as a plain C
    // string it would be empty. The script reads the bytes as 0, 120 ("x") and 0.
    file.data = QByteArray("\0x\0", 3);
    m_score->embeddedFiles.append(file);
    const QVariantMap r = runCase(QStringLiteral("xmlClasses"), m_view.get()).toMap();
    EXPECT_EQ(r.value("root").toList(), (QVariantList{ "score", true, true }));
    EXPECT_EQ(r.value("systems").toList(), (QVariantList{ 2, QVariantList{ "system", "system" }, true }));
    EXPECT_EQ(r.value("outside").toList(), (QVariantList{ true, "", true }));
    EXPECT_EQ(r.value("clef").toList(), (QVariantList{ "clefSign", "noteObjects", true }));
    EXPECT_EQ(r.value("file").toList(), (QVariantList{ 0, 120, 0 }));
}

TEST_F(PythonScoreModelTest, EmbeddedFilesAreReadByEitherNameWithTheirZeroBytes)
{
    EmbeddedFile file;
    file.name = QStringLiteral("bild.bin");
    // The explicit length keeps the zero bytes: four bytes, 97, 0, 98 and 0. Without it the data
    // would end after the "a".
    file.data = QByteArray("a\0b\0", 4);
    // The second pair of name and data in the same entry; the name asked for decides which of the
    // two contents the script gets, here 60, 112, 62 for "<p>".
    file.htmlName = QStringLiteral("bild.html");
    file.htmlData = QByteArray("<p>");
    m_score->embeddedFiles.append(file);
    const QVariantList r = runCase(QStringLiteral("files"), m_view.get()).toList();
    EXPECT_EQ(r, (QVariantList{ QVariantList{ 97, 0, 98, 0 }, QVariantList{ 60, 112, 62 },
                                "raised SystemError", "raised SystemError" }))
        << "a name no file has, or no text, raises in the script";
}

TEST_F(PythonScoreModelTest, GraphicObjectsAreReadWrittenBackReplacedAndDeletedByTag)
{
    // Two lines on the chord, tagged "3-5" and "1-2".
    NoteObj* chord = m_score->System(0)->GetStave(0)->GetVoice(0)->GetNoteObj(4);
    // A tag packs two numbers into one integer, the first times 4096 plus the second: "3-5" is 3 *
    // 4096 + 5 = 12293 and "1-2" is 4098.
    for (int tag : { 3 * 4096 + 5, 1 * 4096 + 2 }) {
        DrawObj* line = CreateDrawObj(QStringLiteral("line"));
        ASSERT_NE(line, nullptr);
        line->tag = tag;
        // The chord's list takes over the line, so the test does not delete it.
        chord->InsertDrawObj(line);
    }
    const QVariantMap r = runCase(QStringLiteral("graphics"), m_view.get()).toMap();
    const QVariantMap first = r.value("first").toMap();
    EXPECT_EQ(first.value("type").toString(), QStringLiteral("line"));
    EXPECT_TRUE(r.value("sameAfterReplace").toBool()) << "the dictionary reads back as it was written";
    // 2 lines; a copy added; refused dictionaries, an index outside and a
    // clef change nothing; one deleted; an unknown tag deletes nothing.
    EXPECT_EQ(r.value("steps").toList(), (QVariantList{ 2, 3, 3, 2, 2 }));
    EXPECT_EQ(r.value("none").toList(), (QVariantList{ 0, 0, 0 }));
    // Both remaining lines carry the first one's tag.
    EXPECT_EQ(r.value("afterTagged").toList(), (QVariantList{ 0, 0 }));
    // After the last object has gone the chord has no list at all, not an empty one.
    EXPECT_EQ(chord->DrawObjs(), nullptr);
    // The clef was the target of an attempt to add an object, and that must not leave even an
    // empty list behind.
    EXPECT_EQ(m_score->System(0)->GetStave(0)->GetVoice(0)->GetNoteObj(0)->DrawObjs(), nullptr);
}

TEST_F(PythonScoreModelTest, ExportWritesSvgPngAndPdfThroughTheView)
{
    // pdfinfo counts the pages of the PDF below, so the requirement is stated before any work is
    // done.
    ONDIVO_REQUIRE_TOOLS("pdfinfo");
    QTemporaryDir dir;
    const QVariantList r = runCase(QStringLiteral("export"), m_view.get(), { dir.path() }).toList();
    EXPECT_EQ(r, (QVariantList{ 1, 1, 1, 0, 0 })) << "a missing folder and no score write nothing";
    QFile svg(dir.filePath(QStringLiteral("Seite.SVG")));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QByteArray svgText = svg.readAll();
    EXPECT_TRUE(svgText.contains("<svg")) << "the upper-case suffix names SVG";
    EXPECT_TRUE(svgText.contains("Seite 2")) << "the page's description";
    // Either element will do, because the music signs may be written as outlines or as text.
    EXPECT_TRUE(svgText.contains("<path") || svgText.contains("<text")) << "the page's content is drawn";
    // The first page as a picture at 72 dots per inch: the page's size (scene units of 0.01 mm),
    // white paper with the music in dark strokes on it.
    QImage png(dir.filePath(QStringLiteral("Seite.png")));
    ASSERT_FALSE(png.isNull());
    // An inch has 2540 units, so 21000 units of paper would give 21000 * 72 / 2540 = 595.3 and,
    // rounded, 595 pixels.
    EXPECT_EQ(png.width(), int(std::lround(m_score->paperWidth * 72.0 / 2540.0)));
    EXPECT_EQ(png.height(), int(std::lround(m_score->paperHeight * 72.0 / 2540.0)));
    // Counts the pixels with a grey value below 96 of 255. Smoothed edges are lighter and may vary
    // with the platform, so the bound of 100 is kept low and merely separates a page with music
    // from a blank one.
    int dark = 0;
    for (int y = 0; y < png.height(); ++y) {
        for (int x = 0; x < png.width(); ++x)
            dark += qGray(png.pixel(x, y)) < 96 ? 1 : 0;
    }
    EXPECT_GT(dark, 100) << "staff lines and notes";
    EXPECT_EQ(qGray(png.pixel(2, 2)), 255) << "the paper's corner stays white";
    // The whole score as PDF: one page per page of the score.
    QFile pdf(dir.filePath(QStringLiteral("Partitur.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray pdfText = pdf.readAll();
    EXPECT_TRUE(pdfText.startsWith("%PDF-"));
    QProcess info;
    // The file is read by an independent program, with a limit of 20 seconds so that a hanging
    // process cannot stop the test run.
    info.start(QStringLiteral("pdfinfo"), { pdf.fileName() });
    ASSERT_TRUE(info.waitForFinished(20000));
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
    ASSERT_TRUE(pages.hasMatch()) << "pdfinfo reads the file";
    const int pdfPages = pages.captured(1).toInt();
    EXPECT_EQ(pdfPages, 2);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("keine.svg"))));
}

TEST_F(PythonScoreModelTest, WritingACopyKeepsTheDocumentsPathAndModifiedState)
{
    // Only documents the library opened are saved: the score goes through a file.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Lied.zrdx"));
    ASSERT_TRUE(m_score->SaveScoreFile(file, 0, m_score->NSystems() - 1));
    // Opened through the library's instance, which owns the document; it has to be closed there
    // again at the end.
    ZoreduvDoc* doc = ZoreduvImpl::instance()->openDoc(file, QString());
    ASSERT_NE(doc, nullptr);
    Score* opened = ZoreduvDoc::score(doc);
    // Set by hand, so the check at the end can tell that writing a copy does not clear the mark as
    // a normal save would.
    opened->modified = true;
    const int kind = opened->fileType;
    std::unique_ptr<ZoreduvView> view(new ZoreduvView);
    view->setDoc(doc);
    // This view replaces the fixture's as the active one, so the script writes the opened document
    // and not the fixture's score.
    m_python.lib().setActiveView(view.get());

    const QVariantList r = runCase(QStringLiteral("write"), view.get(), { dir.path() }).toList();
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(r.mid(0, 4), (QVariantList{ 0, 0, 0, 0 }));
    EXPECT_EQ(r[4].toString(), opened->PathName()) << "the title is the document's path, after the saves too";
    // Compared in canonical form, because the temporary folder may be reached through a symbolic
    // link and be spelled differently.
    EXPECT_EQ(QFileInfo(opened->PathName()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
    EXPECT_EQ(opened->fileType, kind);
    EXPECT_TRUE(opened->modified);
    // The copy in the current format reads back with both systems.
    Score copy;
    ASSERT_TRUE(copy.LoadFile(dir.filePath(QStringLiteral("Kopie.zrdx")), QString())) << copy.lastError.toStdString();
    EXPECT_EQ(copy.NSystems(), 2);
    // Flag 0 writes the older stream format, which reads back with both systems as well; the
    // document stays as it was either way (above).
    const QString older = dir.filePath(QStringLiteral("Alt.zrd"));
    ASSERT_TRUE(QFileInfo::exists(older));
    // The kind is found from the file itself, so the older format is confirmed before the file is
    // loaded.
    EXPECT_EQ(Score::FileKind(older, QString()), int(Score::KindStreamVa));
    Score olderCopy;
    ASSERT_TRUE(olderCopy.LoadFile(older, QString())) << olderCopy.lastError.toStdString();
    EXPECT_EQ(olderCopy.NSystems(), 2);
    ASSERT_GE(olderCopy.layout.NStaveLayouts(), 2);
    EXPECT_TRUE(olderCopy.layout.StaveLayout(0)->description == std::wstring(L"Sopran"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("fehlt"))));
    // The view shows the document and must be gone before the document is closed.
    view.reset();
    ZoreduvImpl::instance()->closeDoc(doc);
}

TEST_F(PythonScoreModelTest, TransposingAStaveMovesEveryChordByTheInterval)
{
    const QVariantList r = runCase(QStringLiteral("transpose"), m_view.get()).toList();
    // The first entry is the state before any change, the others follow one transposition each: a
    // major second adds 2 (77 to 79), a perfect fifth adds 7 (77 to 84), in the same way for each
    // head. Going back down must restore the exact pitches.
    const QVariantList expected{
        QVariantList{ 77, 81, 84 },   // G B D sounding a whole tone lower
        QVariantList{ 79, 83, 86 },   // a major second up
        QVariantList{ 77, 81, 84 },   // and down again
        QVariantList{ 84, 88, 91 },   // a perfect fifth up
        QVariantList{ 77, 81, 84 },   // and down again
        QVariantList{ 77, 81, 84 },   // a prime changes nothing
    };
    ASSERT_EQ(r.size(), expected.size());
    for (int i = 0; i < r.size(); ++i)
        EXPECT_EQ(r[i].toList(), expected[i].toList()) << i;
    // The model holds the chord where the last transposition left it.
    const NoteObj* chord = m_score->System(0)->GetStave(0)->GetVoice(0)->GetNoteObj(4);
    // Read from the model for the lowest head, with the stave's transposition included, to match
    // what the script saw.
    EXPECT_EQ(static_cast<const NChord*>(chord)->ChromaticPitch(0, true), 77);
}

TEST_F(PythonScoreModelTest, TheSizeOfATextIsItsInkRectangleInStaffSpaces)
{
    const QVariantList r = runCase(QStringLiteral("textSize"), m_view.get()).toList();
    ASSERT_EQ(r.size(), 4);
    NoteObj* chord = m_score->System(0)->GetStave(0)->GetVoice(0)->GetNoteObj(4);
    ASSERT_TRUE(chord->IsChord());
    // The script's sizes are in staff spaces, so the extents in scene units are divided by the
    // line distance; the assert keeps that divisor above zero.
    const int lineDist = m_score->System(0)->GetStave(0)->LineDist();
    ASSERT_GT(lineDist, 0);
    const QStringList words{ QStringLiteral("Allegro"), QStringLiteral("Allegro ma non troppo") };
    for (int i = 0; i < words.size(); ++i) {
        // The expected size comes from a text object of the same kind on the same chord, so it
        // holds with whichever font the machine provides.
        CSimpleTextObj text(chord, nullptr);
        text.text = words[i];
        const QRect extent = text.TextExtent();
        const QVariantList size = r[i].toList();
        ASSERT_EQ(size.size(), 2);
        // right() - left() of a QRect is one less than its width(): a rectangle from 0 with width
        // 10 has right() 9. The test must keep to the difference to match the script's answer
        // exactly.
        EXPECT_DOUBLE_EQ(size[0].toDouble(), double(extent.right() - extent.left()) / lineDist) << i;
        EXPECT_DOUBLE_EQ(size[1].toDouble(), double(extent.bottom() - extent.top()) / lineDist) << i;
        EXPECT_GT(size[0].toDouble(), 0.0) << i;
    }
    EXPECT_GT(r[1].toList()[0].toDouble(), r[0].toList()[0].toDouble()) << "a longer text is wider";
    EXPECT_EQ(r[2].toList(), (QVariantList{ 0.0, 0.0 })) << "only a text has a size";
    EXPECT_EQ(r[3].toList(), (QVariantList{ 0.0, 0.0 })) << "a clef is no musical object";
}

TEST_F(PythonScoreModelTest, WithoutAnActiveViewThereIsNoActiveScore)
{
    // Undoes the last step of SetUp; the score and its view still exist, but the library no longer
    // has an active one.
    m_python.lib().setActiveView(nullptr);
    EXPECT_EQ(runCase(QStringLiteral("noScore"), nullptr).toInt(), 0);
    int closing = 0;
    // Declared after the counter it changes, so the connection ends before the counter does.
    QObject receiver;
    QObject::connect(ZoreduvImpl::instance()->site(), &ZoreduvQObjSite::si_docCloseRequest, &receiver,
                     [&closing](ZoreduvDoc*) { ++closing; });
    // Without a view the functions answer with zeros or None, but the last call raises an error in
    // the script, which the case catches and reports as text.
    EXPECT_EQ(runCase(QStringLiteral("noView"), nullptr).toList(),
              (QVariantList{ 0, 0, 0, 1, "none", "none", "raised SystemError" }));
    EXPECT_EQ(closing, 0) << "nothing to ask the host to close";
}

} // namespace pyscoremodeltest
