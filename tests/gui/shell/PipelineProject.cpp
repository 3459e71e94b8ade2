#include "PipelineProject.h"

#include "../../kernel/document/PipelineTestScene.h"
#include "document/RecogDoc.h"
#include "edit/RecogViewGuiData.h"
#include "views/RecogView.h"

#include <QFile>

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
    if (adjust)
        adjust(state);
    RecogViewGuiData::registerMetaType();
    doc->setGuiData(QVariant::fromValue(state));
    return doc->writeProject(*project, *error);
}

ProjectOnScreen::~ProjectOnScreen()
{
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
    return ::testing::AssertionFailure() << "no \"" << marker.toStdString() << "\" in the output: "
                                         << out->toStdString() << "; error output: "
                                         << m_program.readAllStandardError().toStdString();
}

} // namespace guitest
