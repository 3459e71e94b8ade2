#pragma once

// What the tests of the recognition pipeline and the project file share: a
// synthesised recording written as a WAV file, a kernel whose document
// channel is answered by handlers of the test, and record comparisons.

#include "../analysis/ToneTestAudio.h"

#include "app/Kernel.h"
#include "document/RecogDocCom.h"
#include "recog/RecogInstrSet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class RecogDoc;

namespace pipetest {

// One note of a test recording: MIDI pitch, onset and offset in seconds.
struct Note
{
    int pitch;
    double on;
    double off;
};

// A melody (pitches 67..79, a new note every 0.45 s, 0.36 s long) over a
// bass line (pitches 36..48, a new note every 0.9 s, 0.8 s long) from 0.5 s
// on, ending at 12.2 s: two voices in separate ranges.
std::vector<Note> melodyOverBass();

// Writes the notes as a 16-bit PCM WAV file (harmonic tones with a few
// overtones, a little noise); channels 1 or 2 (the same signal twice).
// False when the file cannot be written.
bool writeRecording(const QString& path, const std::vector<Note>& notes, double seconds, int rate, int channels = 1,
                    unsigned seed = 1);

// The kernel for one test with handlers for the document channel: the new
// project's method, and scripted answers to the audio-file questions. Every
// question and file dialog is logged.
class Scene
{
public:
    Scene();
    ~Scene();

    Kernel* kernel() const { return m_kernel.get(); }

    // The method the new-project dialog chooses; 0 cancels the dialog.
    int method = 3;
    // The instrument set the dialog chooses.
    RecogInstrSet instrSet;
    // Answers to si_queryAudioFile in order; "CANCEL" once they run out.
    QStringList answers;
    // Answers to si_selectAudioFile in order; empty once they run out.
    QStringList selections;
    // What was asked.
    std::vector<RecogDocComQueryAudioFile> queries;
    QStringList selectStarts;

private:
    std::unique_ptr<Kernel> m_kernel;
};

// A transcription of path created by the pipeline; null with error set.
std::unique_ptr<RecogDoc> createDoc(const QString& path, QString& error);

} // namespace pipetest
