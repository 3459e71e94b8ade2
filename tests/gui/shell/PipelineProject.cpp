#include "PipelineProject.h"

#include "../../kernel/document/PipelineTestScene.h"
#include "document/RecogDoc.h"
#include "edit/RecogViewGuiData.h"
#include "views/RecogView.h"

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

} // namespace guitest
