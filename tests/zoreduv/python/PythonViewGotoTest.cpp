// Scripts that move the active score view to a page or a system
// (_displayGoto, the support file's View class; the cases are in
// tests/data/scripts/score_model_cases.py), and the module's method table.
#include "PythonTestSupport.h"

#include "../view/ViewTestSupport.h"

#include "python/ZoreduvPyRunner.h"
#include "scoredoc/Score.h"
#include "view/ZoreduvView.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <iterator>
#include <memory>

namespace pyviewgototest {

using pytest::PythonLibrary;
using pytest::script;

// Five pages of one system each; each system's voice starts with a clef and
// a time signature, so its first object with a duration is object 2.
class PythonViewGotoTest : public ::testing::Test
{
protected:
    // Ends only when the view has laid out all five pages, so a test can ask for page positions
    // straight away. The library must know the view as its active one, because the goto cases act
    // on that view.
    void SetUp() override
    {
        ASSERT_NE(m_python.py(), nullptr) << "the bridge plug-in must be built (bin/plugins)";
        m_score = viewTestScore(5);
        m_view.reset(new ZoreduvView);
        m_view->resize(500, 400);
        m_view->setDoc(m_score->zoreduvDoc);
        m_view->show();
        m_python.lib().setActiveView(m_view.get());
        // Page layout is finished later, from the event loop. Once the rectangles of the last two
        // pages differ, the fifth page has its own place; until then waits up to ten seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_view->pageRect(4) != m_view->pageRect(3); }, 10000));
    }

    // Runs one named case of the script file and returns its answer. The answer comes back through
    // result.txt as a JSON list with the value as its first element. After a script error or
    // without a result an invalid QVariant is returned, which toList() turns into an empty list,
    // so the caller's comparison fails too.
    QVariant runCase(const QString& name, const QStringList& more = {})
    {
        EXPECT_TRUE(runScriptFile(script(QStringLiteral("score_model_cases.py")), m_view.get(), QStringList{ name } + more))
            << name.toStdString();
        QString errors;
        if (takeScriptErrors(errors)) {
            ADD_FAILURE() << name.toStdString() << ": " << errors.toStdString();
            return QVariant();
        }
        const QVariantList wrapped = m_python.takeJson().toList();
        return wrapped.isEmpty() ? QVariant() : wrapped.first();
    }

    // The part of the scene in sight; the bounding rectangle is taken because mapToScene yields a
    // polygon.
    QRectF visibleScene() const { return m_view->mapToScene(m_view->viewport()->rect()).boundingRect(); }

    // Waits until page (and no page far from it) is in sight; the view may
    // animate its way there.
    bool showsPage(int page)
    {
        // The far page is page 4 when page 0 is wanted and page 0 otherwise. Neighbouring pages
        // may be partly in sight, so for page 3 a strip of page 2 or 4 does no harm.
        return QTest::qWaitFor([&] {
            const QRectF visible = visibleScene();
            return visible.intersects(m_view->pageRect(page)) && !visible.intersects(m_view->pageRect(page == 0 ? 4 : 0));
        }, 10000);
    }

    // The selection as the script reports it, anchor and cursor at the same place: cursorAt(3, 2)
    // is the pair of (3, 0, 0, 2) with itself. The two zeros in the middle stay fixed since the
    // tests address only the first stave and voice.
    static QVariantList cursorAt(int system, int object)
    {
        const QVariantList pos{ system, 0, 0, object };
        return QVariantList{ pos, pos };
    }

    // Members are destroyed in reverse order: the view goes before the score whose document it
    // shows, and the library goes last.
    PythonLibrary m_python;
    std::unique_ptr<Score> m_score;
    std::unique_ptr<ZoreduvView> m_view;
};

TEST_F(PythonViewGotoTest, APageComesIntoSightWithTheCursorAtItsStart)
{
    ASSERT_TRUE(showsPage(0));
    // Created only after the first page is in sight, so signals from the setup are not counted.
    QSignalSpy selected(m_view.get(), &ZoreduvView::si_selectionChanged);
    // The second argument chooses the target: 1 takes the number as a page, 0 as a system. The
    // leading 0 of the answer also comes back without an active view, so it is the position pair
    // that proves the move.
    EXPECT_EQ(runCase(QStringLiteral("displayGoto"), { "3", "1" }).toList(), (QVariantList{ 0, cursorAt(3, 2) }))
        << "the fourth page's first object with a duration";
    EXPECT_TRUE(showsPage(3));
    EXPECT_EQ(m_view->currentVisPage(), 3);
    EXPECT_EQ(selected.count(), 0) << "the view's selection signal stays silent";
}

TEST_F(PythonViewGotoTest, ASystemGetsTheCursorAtItsStartAndComesIntoSight)
{
    ASSERT_TRUE(showsPage(0));
    QSignalSpy selected(m_view.get(), &ZoreduvView::si_selectionChanged);
    // Same number as in the page case, but the cursor lands on object 0, the clef, instead of
    // object 2, the first one with a duration.
    EXPECT_EQ(runCase(QStringLiteral("displayGoto"), { "3", "0" }).toList(), (QVariantList{ 0, cursorAt(3, 0) }));
    EXPECT_TRUE(showsPage(3)) << "the fourth system stands on the fourth page";
    EXPECT_EQ(selected.count(), 0);
    // And back to the first system.
    EXPECT_EQ(runCase(QStringLiteral("displayGoto"), { "0", "0" }).toList(), (QVariantList{ 0, cursorAt(0, 0) }));
    EXPECT_TRUE(showsPage(0));
}

TEST_F(PythonViewGotoTest, NumbersOutsideTheScoreAndBadArgumentsLeaveAValidSelection)
{
    // Past the last page the cursor goes to the start of the score; past the
    // last system the view corrects it into the score.
    EXPECT_EQ(runCase(QStringLiteral("displayGoto"), { "9", "1" }).toList(), (QVariantList{ 0, cursorAt(0, 0) }));
    // Only the validity of the corrected position is checked, not where it lies; the size of two
    // shows that a selection came back at all.
    const QVariantList system = runCase(QStringLiteral("displayGoto"), { "9", "0" }).toList();
    ASSERT_EQ(system.size(), 2);
    EXPECT_TRUE(m_view->selection().IsPosValid(m_score->zoreduvDoc));
    EXPECT_EQ(runCase(QStringLiteral("displayGotoBad")).toList(), (QVariantList{ 0, 0, 0, 0 }));

    // The run below still gets m_view as its own view, so the case shows that the goto depends on
    // the library's active view and not on the view of the run.
    m_python.lib().setActiveView(nullptr);
    EXPECT_EQ(runCase(QStringLiteral("displayGoto"), { "3", "1" }).toList(), (QVariantList{ 0, 0 }))
        << "without an active view nothing moves";
}

TEST_F(PythonViewGotoTest, TheSupportFilesViewClassGoesToPagesAndSystems)
{
    // Page 2 gives object 2 and system 1 gives object 0, the same rule as for the plain function.
    EXPECT_EQ(runCase(QStringLiteral("viewClass")).toList(), (QVariantList{ cursorAt(2, 2), cursorAt(1, 0) }));
}

// The module's functions in the order of its method table.
TEST(PythonModuleTable, HoldsEveryFunctionInItsPlace)
{
    // Order matters here: each name is compared with the table entry at the same index, so a
    // function added to the module needs its name at the same place in this list.
    const char* const names[] = {
        "_modalDialog", "_askFileName", "_askInterval", "_setClipboard", "_getClipboard", "_midiOut",
        "_ondVersion", "_getUserDataDir", "_getPersonalDataDir", "_getProgramDir", "_getLocale", "_display",
        "_openScore", "_closeActiveScore", "_activeScore", "_curSelection", "_setSelection", "_displayGoto",
        "_readQSettings", "_intervals", "_Score_write", "_Score_read", "_Score_replaceUndoable",
        "_Score_nSystems", "_Score_nPages", "_Score_title", "_Score_voiceList", "_Score_system",
        "_Score_deleteTaggedGraphics", "_Score_registerUndo", "_Score_exportGraphics",
        "_Score_isUsingAutoPlacement", "_System_nStaves", "_System_staff", "_System_staffIndexFromDescr",
        "_System_getAttributes", "_System_setAttributes", "_System_getBarCount", "_System_setBarCount",
        "_Staff_nVoices", "_Staff_voice", "_Staff_defMeter", "_Staff_setColor", "_Staff_transpose",
        "_Voice_nNoteObjs", "_Voice_noteObj", "_NoteObj_nHeads", "_NoteObj_head", "_NoteObj_chromaticPitch",
        "_NoteObj_diatonicPitch", "_NoteObj_curKey", "_NoteObj_posX", "_NoteObj_implBarline",
        "_NoteObj_setColor", "_NoteObj_nDrawObjs", "_NoteObj_drawObj", "_NoteObj_addDrawObj",
        "_NoteObj_deleteDrawObj", "_NoteObj_replaceDrawObj", "_NoteObj_textSize", "_NoteObj_type",
        "_NoteObj_duration", "_NoteObj_time", "_rootNode", "_getName", "_getAttributes", "_getParentNode",
        "_getChildNodeI", "_getChildNode", "_getText", "_getChildNodeCount", "_selectedNode",
        "_readInternalFile",
    };
    const RororizideraMethod* table = zovadavMethodTable();
    int i = 0;
    // The table has no length of its own; an entry with a null name ends it.
    for (; table[i].name; ++i) {
        // Has to be an ASSERT: it leaves the test before names[i] would be read past the end of
        // the list.
        ASSERT_LT(i, int(std::size(names))) << "more functions than expected: " << table[i].name;
        EXPECT_STREQ(table[i].name, names[i]) << "place " << i + 1;
        EXPECT_NE(table[i].function, nullptr) << names[i];
    }
    // Catches a table that ends too early, which the loop alone would accept.
    EXPECT_EQ(i, int(std::size(names)));
}

} // namespace pyviewgototest
