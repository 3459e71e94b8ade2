/*
 * Makes a recognised two-voice project on disk and brings it up for GUI tests in two ways.
 * openForEditing loads it into a Gui of the test's own process and runs the event loop through
 * waitFor until the view is ready. ProjectOnScreen writes it into its temporary folder, then
 * starts a virtual screen and last a helper process that gets the project's path. Failures come
 * back as text, in *error or in the assertion result.
 */
#include "PipelineProject.h"

#include "../../kernel/document/PipelineTestScene.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "managers/EditManager.h"
#include "managers/GuiDocManager.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "settings/RecogViewGuiData.h"
#include "views/RecogView.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

namespace guitest {

bool writePipelineProject(const QString& folder, QString* project, QString* error,
                          const std::function<void(RecogViewGuiData&)>& adjust)
{
    const QString wav = folder + QStringLiteral("/zweistimmig.wav");
    if (!pipetest::writeRecording(wav, pipetest::melodyOverBass(), 13.0, 22050)) {
        *error = QStringLiteral("cannot write %1").arg(wav);
        return false;
    }
    *project = folder + QStringLiteral("/zweistimmig.ondprj");
    // Declared before doc, so the scene outlives the document on every return.
    pipetest::Scene scene;
    std::unique_ptr<RecogDoc> doc = pipetest::createDoc(wav, *error);
    if (!doc)
        return false;
    RecogViewGuiData state;
    state.valid = true;
    state.wizardKnown = true;
    state.wizardMode = false;
    state.displayMode = RecogView::DisplayRecog;
    state.introPlayed = true;
    // Runs after the defaults above so that it can override them; an empty function tests false
    // and is skipped.
    if (adjust)
        adjust(state);
    RecogViewGuiData::registerMetaType();
    doc->setGuiData(QVariant::fromValue(state));
    return doc->writeProject(*project, *error);
}

ProjectOnScreen::~ProjectOnScreen()
{
    // The body runs before the members are destroyed, so the process ends while its screen and
    // home folder still exist.
    testsupport::endProcess(m_program);
}

bool ProjectOnScreen::start(const QString& helper, int firstDisplay, int lastDisplay, QString* error)
{
    if (!QFile::exists(helper)) {
        *error = QStringLiteral("%1 is not built").arg(helper);
        return false;
    }
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    QString project;
    if (!writePipelineProject(m_dir.path(), &project, error))
        return false;
    if (!m_screen.start(firstDisplay, lastDisplay)) {
        *error = m_screen.errorText();
        return false;
    }
    // The environment comes from the screen, so the screen has to be started first, and it must be
    // set before the process starts.
    m_program.setProcessEnvironment(m_screen.programEnvironment(m_dir.path()));
    m_program.setProcessChannelMode(QProcess::SeparateChannels);
    m_program.start(helper, { project });
    if (!m_program.waitForStarted(5000)) {
        *error = QStringLiteral("%1 did not start: %2").arg(helper, m_program.errorString());
        return false;
    }
    return true;
}

::testing::AssertionResult ProjectOnScreen::waitForOutput(const QByteArray& marker, QByteArray* out)
{
    if (testsupport::waitForOutput(m_program, marker, out))
        return ::testing::AssertionSuccess();
    // Reading the error output also consumes it, so a later failure shows only what came after.
    return ::testing::AssertionFailure() << "no \"" << marker.toStdString() << "\" in the output: "
                                         << out->toStdString() << "; error output: "
                                         << m_program.readAllStandardError().toStdString();
}

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    // done is asked at least once, even with a timeout of 0, and once more after the loop, so it
    // must bear repeated calls.
    while (!done() && waited.elapsed() < timeoutMs)
        QTest::qWait(10);
    return done();
}

void giveDesktopRoom(Gui& gui)
{
    gui.mainWindow()->resize(1600, 1000);
}

::testing::AssertionResult openForEditing(Gui& gui, const QString& project, RecogDoc** doc, RecogView** view)
{
    // The cast gives null for a document of another type as well.
    auto* d = qobject_cast<RecogDoc*>(gui.guiDocManager()->openFile(project));
    if (!d)
        return ::testing::AssertionFailure() << "the project did not open as a transcription";
    gui.setWizardMode(false);
    giveDesktopRoom(gui);
    EditManager* edit = gui.editManager();
    if (!waitFor([&]() { return edit->currRecogView() && edit->currRecogView()->recogDoc() == d; }))
        return ::testing::AssertionFailure() << "no view shows the project";
    RecogView* v = edit->currRecogView();
    if (!waitFor([&]() { return v->canEdit(); }))
        return ::testing::AssertionFailure() << "the view cannot edit";
    if (!waitFor([&]() { return !d->editor()->isFinishing(); }))
        return ::testing::AssertionFailure() << "an edit step is still finishing";
    // The docks come in on the turns after the view: wait until the view's
    // width has settled, so that positions taken now stay valid.
    int lastWidth = -1;
    int sameWidth = 0;
    // Widths of 1200, 900, 900, 900, 900 count 0, 0, 1, 2, 3 and end the wait. The result is
    // ignored: after five seconds the test goes on with the width as it is.
    waitFor([&]() {
        QTest::qWait(20);
        sameWidth = v->width() == lastWidth ? sameWidth + 1 : 0;
        lastWidth = v->width();
        return sameWidth >= 3;
    }, 5000);
    *doc = d;
    *view = v;
    // Only success sets *doc and *view; a failure leaves the caller's pointers untouched.
    return ::testing::AssertionSuccess();
}

} // namespace guitest
