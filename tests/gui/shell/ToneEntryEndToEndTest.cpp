// Typing tones into a transcription made by the pipeline, through the
// program's window and keys: "C" and "E" enter two tones as two undo steps,
// Ctrl+Z takes the "E" out again; and the same typing in the program on a
// virtual X server, whose screen is grabbed afterwards.
#include "PipelineProject.h"
#include "GuiTestKit.h"
#include "VirtualScreen.h"

#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "managers/EditManager.h"
#include "managers/GuiDocManager.h"
#include "music/CMusicKey.h"
#include "shell/MainWindow.h"
#include "views/RecogView.h"
#include "RequiredTools.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace toneentrye2etest {

// Serves events until done() holds or the time is up; whether it holds.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < timeoutMs)
        QTest::qWait(10);
    return done();
}

bool beginsAt(const RecogDoc& doc, int voice, CFraction p)
{
    for (const RecogTone& t : doc.result().tones.value(voice)) {
        if (t.quantBegin == p)
            return true;
    }
    return false;
}

} // namespace toneentrye2etest

TEST(ToneEntryEndToEnd, TypedTonesAreUndoneByKey)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString project;
    QString error;
    ASSERT_TRUE(guitest::writePipelineProject(dir.path(), &project, &error)) << qPrintable(error);

    guitest::clearGuiSettings();
    Kernel kernel;
    Gui gui;
    MainWindow* window = gui.mainWindow();
    auto* doc = qobject_cast<RecogDoc*>(gui.guiDocManager()->openFile(project));
    ASSERT_TRUE(doc);
    gui.setWizardMode(false);
    EditManager* edit = gui.editManager();
    EditManagConfig config = edit->config();
    config.inputScale = QStringLiteral("CDEFGAH");
    edit->setConfig(config);
    ASSERT_TRUE(toneentrye2etest::waitUntil(
        [&]() { return edit->currRecogView() && edit->currRecogView()->recogDoc() == doc; }));
    RecogView* view = edit->currRecogView();
    ASSERT_TRUE(toneentrye2etest::waitUntil([&]() { return view->canEdit(); }, 30000));
    ASSERT_FALSE(doc->result().tones.isEmpty());

    // The cursor in voice 0 where neither it nor a quarter later a tone of
    // the voice begins.
    const CFraction quarter(1, 4);
    CFraction at(0, 1);
    while (toneentrye2etest::beginsAt(*doc, 0, at) || toneentrye2etest::beginsAt(*doc, 0, at + quarter))
        at += quarter;
    ASSERT_LE(at + quarter + quarter, doc->voiceChords().scoreEnd);
    RecogSel cursor;
    cursor.anchorVoice = 0;
    cursor.position = at;
    view->setSelection(cursor, false);
    const QVector<RecogTone> before = doc->result().tones[0];
    const int steps = doc->editor()->index();

    window->activateWindow();
    ASSERT_TRUE(toneentrye2etest::waitUntil([&]() { return QApplication::activeWindow() == window; }));
    view->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(toneentrye2etest::waitUntil([&]() { return view->hasFocus(); }));
    QTest::keyClick(view, Qt::Key_C);
    QTest::keyClick(view, Qt::Key_E);

    // Two tones, a C and an E (as the recognised key spells them), a quarter
    // each, as two steps.
    const std::array<int, 7> keySig = CMusicKey::alterations(doc->result().key.fifths);
    ASSERT_EQ(doc->result().tones[0].size(), before.size() + 2);
    EXPECT_EQ(doc->editor()->index(), steps + 2);
    const RecogTone c = doc->result().tones[0][before.size()];
    const RecogTone e = doc->result().tones[0][before.size() + 1];
    EXPECT_EQ(((c.pitch - keySig[0]) % 12 + 12) % 12, 0);
    EXPECT_EQ(((e.pitch - keySig[2]) % 12 + 12) % 12, 4);
    EXPECT_EQ(c.rhythmBegin, at);
    EXPECT_EQ(e.rhythmBegin, at + quarter);
    EXPECT_EQ(view->selection().position, at + quarter + quarter);

    window->activateWindow();
    ASSERT_TRUE(toneentrye2etest::waitUntil([&]() { return QApplication::activeWindow() == window; }));
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(doc->result().tones[0].size(), before.size() + 1);
    EXPECT_EQ(doc->result().tones[0].last().pitch, c.pitch);
    EXPECT_EQ(doc->editor()->index(), steps + 1);
}

TEST(ToneEntryOnScreen, ProgramShowsTypedTones)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::VirtualScreen::missingTools());
    guitest::ProjectOnScreen run;
    QString error;
    ASSERT_TRUE(run.start(QStringLiteral(ONDIVO_BIN_DIR "/tone_entry_show_helper"), 460, 479, &error))
        << qPrintable(error);
    // The tones are typed.
    QByteArray out;
    ASSERT_TRUE(run.waitForOutput("\n", &out));
    EXPECT_TRUE(out.startsWith("typed 2")) << out.toStdString();
    EXPECT_TRUE(run.screen().showsProgram(run.program()));
}
