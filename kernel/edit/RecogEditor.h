#pragma once

#include "document/RecogHarmonies.h"
#include "document/RecogTone.h"
#include "document/VoiceTable.h"
#include "music/CMusicKey.h"
#include "neural/NeuroResearchRecord.h"
#include "neural/RecogParams.h"
#include "neural/ToneSeg.h"
#include "recog/BeatTable.h"
#include "recog/MelodyRecog.h"
#include "recog/OnsetValues2.h"
#include "recog/RecogInstrSet.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <vector>

class CBackgrWorkProt;
class CBackgrWorkProtWorker;
class RecogDoc;
class RecogOp;
class RecogOpFinish;
class RecogSel;

// The undo stack of one transcription document. Every undoable change
// passes through it as a RecogOp: begun, updated once or many times (a drag
// updates it on every move) and committed as a step with a description.
// Snapshots of the finished result (RecogOpFinish) are filed where an edit
// of the finished result and a change of its inputs meet, so that undo and
// redo reproduce the result.
//
// The stack also owns the background finishing run: the onset
// segmentation, the voice recognition of the ensemble and singing voices and
// the harmonies, computed on the global thread pool after every change of
// their inputs and filed into the document on the GUI thread. The run reads
// copies of the settings that may change while it runs (taken when it
// starts); its result is discarded, and a new run started, when the voice
// count or types no longer match those copies.
class RecogEditor : public QObject
{
    Q_OBJECT
public:
    static constexpr int maxSteps = 100;

    struct Step {
        QString description;
        QVector<RecogOp*> ops;
    };

    explicit RecogEditor(RecogDoc* doc);
    ~RecogEditor() override;

    // Makes op current; the stack owns it from now on.
    void beginOp(RecogOp* op);
    // Applies the current operation forwards; selOut (may be null) gets the
    // selection to show.
    void updateOp(bool changed, RecogSel* selOut);
    // Files the current operation as a step, or deletes it when the last
    // updateOp reported no change.
    void commitOp(const QString& description);
    void execOp(RecogOp* op, const QString& description, bool changed, RecogSel* selOut);
    void execOpChanged(RecogOp* op, const QString& description, RecogSel* selOut);

    // Undo, redo or a jump to any index (clamped to 0 .. step count).
    void setIndex(int target, RecogSel* selOut);
    int index() const { return m_index; }
    int savedIndex() const { return m_savedIndex; }
    int stepCount() const { return m_steps.size(); }
    const QVector<Step>& steps() const { return m_steps; }
    bool undoText(QString* text) const;
    bool redoText(QString* text) const;
    QStringList stepTexts() const;
    void setSaved();

    bool isDragging() const;
    RecogOp* currentOp() const { return m_current; }

    // --- The finishing run ---
    // What a run reads that settings may change while it runs; copied on
    // the GUI thread when it starts.
    struct FinishingInputs {
        int method = 5;
        double stdPitch = 440.0;
        RecogInstrSet instrSet;
        int instrPool = 0;
        bool research = false;
        RecogParams params;
        CMusicKey key;
        VoiceTable voices;
        BeatTable beats;
        RecogHarmoniesParams harmonyParams;
    };
    // What a run computes.
    struct FinishingResult {
        OnsetSegmentParams segParams;
        OnsetSegmentData segData;
        // Per ensemble voice (type 0, in voice order) its tones.
        std::vector<std::vector<ToneSeg>> ensemble;
        std::vector<NeuroResearchRecord> research;
        // Per voice the melody tones of a singing voice; empty for others.
        QVector<std::vector<MelTone>> singing;
        QVector<RecogHarmony> harmonies;
    };
    // Called on the run's thread after each of its four steps (0..3) with
    // the run's protocol and result; tests use it to hold a run or to stand
    // in for a recogniser's output.
    using FinishingStepHook = std::function<void(int step, CBackgrWorkProt* prot, FinishingResult& result)>;
    void setFinishingStepHook(FinishingStepHook hook) { m_stepHook = std::move(hook); }

    bool isFinishing() const { return m_finishing; }
    double finishingProgress() const { return m_progress; }
    // Starts a run unless one is busy.
    void startFinishing();
    // Cancels a busy run, waits for it and ends it (filing nothing).
    void stopFinishing();
    // Starts a run and waits until runs have ended, serving events other
    // than user input.
    void finishNow();

public slots:
    void on_finished();
    void on_finishingProgressChanged(double progress);

signals:
    void si_undoRedoChanged();
    void si_undoRedoDone();
    void si_finishingChanged(bool finishing);
    void si_finishingProgressChanged(double progress);

private:
    // The last operation before the index whose finish kind is not 2, and
    // the step holding it (-1 without one).
    RecogOp* lastFinishRelevant(int* stepOut) const;
    void pushStep(const Step& step);
    static void deleteStep(Step& step);
    void cleanForFinishing(RecogSel* sel) const;
    // Cancels a busy run, waits for it and ends it.
    void cancelFinishing();
    // The run, on a pool thread.
    void calcFinishing();
    bool calcSegments(CBackgrWorkProt* prot);
    bool calcEnsemble(CBackgrWorkProt* prot);
    bool calcSinging(CBackgrWorkProt* prot);
    bool calcHarmonies(CBackgrWorkProt* prot);
    // Files the result into the document; false when the voice count or
    // types changed since the run started (nothing filed).
    bool fileResult();
    void fileVoiceTones(int v, QVector<RecogTone>&& tones);
    // Playback state before an operation, and stopping it.
    int soundState() const;
    void setSoundState(int state) const;

    RecogDoc* m_doc;
    QVector<Step> m_steps;
    int m_index = 0;
    int m_savedIndex = 0;
    RecogOp* m_current = nullptr;
    bool m_changed = false;
    RecogOpFinish* m_pending = nullptr;

    bool m_finishing = false;
    CBackgrWorkProtWorker* m_prot = nullptr;
    QFuture<void> m_future;
    QFutureWatcher<void>* m_watcher = nullptr;
    FinishingInputs m_in;
    FinishingResult m_res;
    // The run computed its own segment data (else it used the document's).
    bool m_ownSegments = false;
    double m_progress = 0.0;
    FinishingStepHook m_stepHook;
};
