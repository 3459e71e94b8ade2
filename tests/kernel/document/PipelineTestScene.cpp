/*
 * Builds a fixed two-voice note list, renders notes to a file, and answers in the user's place
 * while a document loads. The handlers connected in the Scene constructor read the scene's public
 * fields when a signal arrives, so a test can change them between loads.
 */
#include "PipelineTestScene.h"

#include "ResearchRecording.h"

#include "audio/CWavePool.h"
#include "document/RecogDoc.h"
#include "document/RecogAudioSource.h"

#include <cmath>

namespace pipetest {

std::vector<Note> melodyOverBass()
{
    const int melody[] = {72, 74, 76, 77, 79, 77, 76, 74, 72, 71, 69, 67, 69, 71, 72, 76,
                          74, 72, 71, 72, 74, 76, 77, 79, 76, 72};
    const int bass[] = {48, 43, 45, 41, 36, 43, 48, 45, 41, 43, 48, 36};
    std::vector<Note> notes;
    for (size_t i = 0; i < sizeof(bass) / sizeof(bass[0]); ++i) {
        // A bass note spans two melody steps, so its onset coincides with a melody onset: i = 3
        // (pitch 41) gives 0.5 + 2.7 = 3.2 s, as does melody i = 6 (pitch 76).
        const double on = 0.5 + 2.0 * double(i) * 0.45;
        notes.push_back({bass[i], on, on + 0.8});
    }
    for (size_t i = 0; i < sizeof(melody) / sizeof(melody[0]); ++i) {
        const double on = 0.5 + 0.45 * double(i);
        notes.push_back({melody[i], on, on + 0.36});
    }
    return notes;
}

bool writeRecording(const QString& path, const std::vector<Note>& notes, double seconds, int rate, int channels,
                    unsigned seed)
{
    std::vector<ResearchRoot::RecordingNote> recorded;
    for (const Note& n : notes)
        recorded.push_back({n.pitch, n.on, n.off});
    return ResearchRoot::writeRecording(path, recorded, seconds, rate, channels, seed);
}

Scene::Scene()
    : m_kernel(new Kernel)
{
    RecogDocCom* com = m_kernel->recogDocCom();
    QObject::connect(com, &RecogDocCom::si_createFromAudioFile, [this](RecogAudioSource& info) {
        // The refusal goes back through the reference, like the answers below, so the handlers
        // have to run before the emit returns.
        if (method == 0)
            info.valid = false;
        info.spec.method = method;
        info.file.instrSet = instrSet;
    });
    QObject::connect(com, &RecogDocCom::si_queryAudioFile, [this](RecogDocComQueryAudioFile& query) {
        query.answer = answers.isEmpty() ? QStringLiteral("CANCEL") : answers.takeFirst();
        queries.push_back(query);
    });
    QObject::connect(com, &RecogDocCom::si_selectAudioFile, [this](QString& path) {
        // Logged first, because the next line overwrites the incoming path.
        selectStarts << path;
        path = selections.isEmpty() ? QString() : selections.takeFirst();
    });
}

// m_kernel is declared last and so destroyed first, while the lists the handlers use still exist.
Scene::~Scene() = default;

std::unique_ptr<RecogDoc> createDoc(const QString& path, QString& error)
{
    std::unique_ptr<RecogDoc> doc(new RecogDoc);
    if (!doc->load(path, error))
        return nullptr;
    return doc;
}

} // namespace pipetest
