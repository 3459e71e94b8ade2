// The voice panels with a project that the pipeline made of a synthesised
// recording: the expanded state of a voice's panel is saved with the project
// and comes back with it, without an undo step. And the program on a virtual
// X server showing the voice panels on its edit dock, whose screen is
// grabbed.
#include "GuiTestKit.h"
#include "PipelineProject.h"
#include "VirtualScreen.h"

#include "document/RecogDoc.h"
#include "document/VoiceTable.h"
#include "document/VoiceValuesUserData.h"
#include "edit/RecogEditor.h"
#include "managers/EditManager.h"
#include "managers/GuiDocManager.h"
#include "docks/DockWidgetEdit.h"
#include "panels/VoiceParamsWidget.h"
#include "shell/MainWindow.h"
#include "views/RecogView.h"
#include "RequiredTools.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace voicepanelsprojecttest {

bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < timeoutMs)
        QTest::qWait(10);
    return done();
}

// Opens the project in the main program and waits for its editable view in
// the recognition mode with its panels.
RecogDoc* openProject(Gui& gui, const QString& project)
{
    auto* doc = qobject_cast<RecogDoc*>(gui.guiDocManager()->openFile(project));
    if (!doc)
        return nullptr;
    gui.setWizardMode(false);
    EditManager* edit = gui.editManager();
    if (!waitUntil([&]() { return edit->currRecogView() && edit->currRecogView()->recogDoc() == doc; }))
        return nullptr;
    RecogView* view = edit->currRecogView();
    if (!waitUntil([&]() { return view->canEdit() && !doc->editor()->isFinishing(); }))
        return nullptr;
    view->setDisplayMode(RecogView::DisplayRecog);
    return doc;
}

} // namespace voicepanelsprojecttest

TEST(VoicePanelsProject, ExpandedStateIsSavedWithTheProjectWithoutAStep)
{
    using voicepanelsprojecttest::openProject;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString project;
    QString error;
    ASSERT_TRUE(guitest::writePipelineProject(dir.path(), &project, &error)) << qPrintable(error);

    guitest::clearGuiSettings();
    Kernel kernel;
    Gui gui;
    RecogDoc* doc = openProject(gui, project);
    ASSERT_TRUE(doc);
    const int voices = doc->voiceTable().voiceCount();
    ASSERT_GE(voices, 2);
    const QList<VoiceParamsWidget*> panels = gui.editManager()->voiceParamsWidgets();
    for (int i = 0; i < voices; ++i)
        EXPECT_FALSE(panels.at(i)->isExpanded()) << i;

    // Voice 0 expanded, voice 1 expanded and collapsed again.
    const int steps = doc->editor()->stepCount();
    const int index = doc->editor()->index();
    panels.at(0)->setExpanded(true);
    panels.at(1)->setExpanded(true);
    panels.at(1)->setExpanded(false);
    EXPECT_EQ(doc->editor()->stepCount(), steps);
    EXPECT_EQ(doc->editor()->index(), index);

    ASSERT_TRUE(gui.guiDocManager()->saveDoc(doc, false));
    ASSERT_TRUE(gui.guiDocManager()->closeDoc(doc));

    RecogDoc* reopened = openProject(gui, project);
    ASSERT_TRUE(reopened);
    ASSERT_TRUE(voicepanelsprojecttest::waitUntil([&]() { return !panels.at(0)->isHidden(); }));
    EXPECT_TRUE(VoiceValuesUserData::fromVariant(reopened->voiceTable().voiceValues().at(0).userData).expanded);
    EXPECT_FALSE(VoiceValuesUserData::fromVariant(reopened->voiceTable().voiceValues().at(1).userData).expanded);
    EXPECT_TRUE(panels.at(0)->isExpanded());
    EXPECT_FALSE(panels.at(1)->isExpanded());
    EXPECT_EQ(reopened->editor()->stepCount(), 0);
}

TEST(VoicePanelsOnScreen, ProgramShowsThePanelsOfTheVoices)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::VirtualScreen::missingTools());
    guitest::ProjectOnScreen run;
    QString error;
    ASSERT_TRUE(run.start(QStringLiteral(ONDIVO_BIN_DIR "/voice_panels_show_helper"), 600, 609, &error))
        << qPrintable(error);
    QByteArray out;
    ASSERT_TRUE(run.waitForOutput("\n", &out));
    const QString line = QString::fromUtf8(out).trimmed();
    ASSERT_TRUE(line.startsWith(QStringLiteral("voice panels "))) << qPrintable(line);
    EXPECT_GE(line.mid(13).toInt(), 2) << qPrintable(line);
    EXPECT_TRUE(run.screen().showsProgram(run.program()));
    // Kept for a look when asked for: ONDIVO_SCREENSHOT_DIR names a folder.
    const QString keep = qEnvironmentVariable("ONDIVO_SCREENSHOT_DIR");
    if (!keep.isEmpty()) {
        QImage image;
        if (run.screen().grabImage(&image, &error))
            image.save(keep + QStringLiteral("/voice-panels.png"));
    }
}
