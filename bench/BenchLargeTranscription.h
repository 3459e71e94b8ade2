#pragma once

// A large transcription for the editing benchmarks: 20,000 tones in 8 voices
// (2,500 eighth notes per voice, 625 s at 120 quarter notes per minute, a
// harmony in every bar), optionally opened in the program's GUI.

#include "app/Kernel.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "managers/EditManager.h"
#include "shell/Gui.h"
#include "views/RecogView.h"

#include <QApplication>
#include <QElapsedTimer>

namespace benchlarge {

inline constexpr int kVoices = 8;
inline constexpr int kPerVoice = 2500;
inline constexpr int kTicksPerEighth = 25; // 0.01 s ticks

// varied: velocities and lengths differ from tone to tone (for range texts).
inline void fill(RecogDoc& doc, bool varied = false)
{
    const int ticks = kPerVoice * kTicksPerEighth + 100;
    BeatTable& beats = doc.beatTable();
    beats.init(ticks, 0.01, doc.recogMethod(), RecogInstrSet());
    for (int tick = 0, i = 0; tick < ticks; tick += 2 * kTicksPerEighth, ++i)
        beats.beats.append(BeatInfo{tick, i / 4 + 1, i % 4});
    beats.calcTempoMap();
    VoiceTable& voices = doc.voiceTable();
    voices.setDefaultLayout(0, kVoices);
    for (VoiceValues& v : voices.voiceValues())
        v.active = false;
    RecogResult& result = doc.result();
    result.reset(kVoices);
    for (int v = 0; v < kVoices; ++v) {
        QVector<RecogTone>& tones = result.tones[v];
        tones.reserve(kPerVoice);
        for (int i = 0; i < kPerVoice; ++i) {
            RecogTone t;
            t.pitch = 40 + v * 5 + (i * 7) % 12;
            t.beginSample = i * kTicksPerEighth;
            t.endSample = (i + 1) * kTicksPerEighth - (varied ? i % 3 : 0);
            if (varied)
                t.velocity = 60 + (i * 13) % 60;
            t.rhythmBegin = CFraction(i, 8);
            t.rhythmEnd = CFraction(i + 1, 8);
            tones.append(t);
        }
    }
    result.updateIndices(-1, true, true);
    result.calcScorePositions(-1, beats);
    RecogHarmonies& harmonies = doc.harmonies();
    harmonies.params.active = false;
    for (int b = 0; b < kPerVoice / 8; ++b) {
        RecogHarmony h;
        h.chord = CChord(2, (b * 7) % 12, (b * 7) % 12);
        h.begin = CFraction(b, 1);
        h.end = CFraction(b + 1, 1);
        harmonies.harmonies.append(h);
    }
    harmonies.resort();
    doc.recalcVoiceChords();
}

// The large transcription handed to the kernel and shown in the main
// program's transcription view (outside the assistant); its editable view,
// or null when none shows within 30 s. *doc is the document; varied as
// for fill.
inline RecogView* openInProgram(Kernel& kernel, Gui& gui, RecogDoc** doc, bool varied = false)
{
    auto* made = new RecogDoc;
    fill(*made, varied);
    made->setAnalysisFormat(3, 1, kPerVoice * kTicksPerEighth + 100, (kPerVoice * kTicksPerEighth + 100) * 0.01);
    kernel.docManager()->addDoc(made);
    *doc = made;
    gui.setWizardMode(false);
    EditManager* edit = gui.editManager();
    QElapsedTimer waited;
    waited.start();
    while (!(edit->currRecogView() && edit->currRecogView()->recogDoc() == made) && waited.elapsed() < 30000)
        QApplication::processEvents();
    RecogView* view = edit->currRecogView();
    return view && view->recogDoc() == made && view->canEdit() ? view : nullptr;
}

} // namespace benchlarge
