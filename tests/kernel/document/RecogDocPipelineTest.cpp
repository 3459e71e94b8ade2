// The recognition pipeline end to end: a recording synthesised from a known
// note list becomes a transcription whose tones, exported unquantised as a
// MIDI file and read back, are the listed notes; the creation's refusals.

#include "PipelineTestScene.h"

#include "analysis/CWaveSpectrum.h"
#include "audio/CWavePool.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogEdits.h"
#include "edit/RecogSel.h"
#include "midi/CMidiFile.h"
#include "midi/CMidiParser.h"
#include "midi/CMidiTrack.h"
#include "midi/CMidiParserAnalysis.h"
#include "export/MidiExport.h"
#include "music/CTempoMap.h"
#include "neural/TFModelLocation.h"
#include "neural/TFW_Onsets.h"
#include "RequiredTools.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

using pipetest::Note;

// The notes of the exported MIDI file of a transcription, in seconds of the
// recording, sorted by onset and pitch.
std::vector<Note> pipelineTestExportedNotes(RecogDoc& doc, const QString& base, QString& error)
{
    MidiExportSettings settings = doc.midiExportSettings();
    settings.fileName = base;
    settings.quant = false;
    settings.tempoDynamic = true;
    MidiExport exporter;
    exporter.setSettings(settings);
    if (!exporter.exportMidi(&doc, error))
        return {};
    CMidiParser parser;
    if (!parser.parse(midiFilePath(base))) {
        error = parser.errorText();
        return {};
    }
    CTempoMap fileMap;
    CMidiParserAnalysis(&parser).createTempoMap(fileMap, 0.0);
    const int tpq = parser.getTicksPerQuarter();

    // The file starts at the bar that holds the earliest tone: where that bar
    // lies in the recording.
    const BeatTable& beats = doc.beatTable();
    double first = 1e300;
    for (const QVector<RecogTone>& tones : doc.result().tones)
        for (const RecogTone& t : tones)
            first = std::min(first, beats.tempoMap.timeToRhythmTExt(doc.sampleToTime(double(t.beginSample) -
                                                                                      beats.startTick)));
    const double bar = beats.musicTime.toFraction().toDouble();
    const double upbeat = beats.upbeat.toDouble();
    const double start = std::floor((upbeat + first) / bar) * bar - upbeat;
    const double offset = doc.sampleToTime(beats.startTick) + beats.tempoMap.rhythmTToTimeExt(start);
    const auto seconds = [&](int tick) { return offset + fileMap.rhythmTToTime(ticksToRhythmT(tpq, tick)); };

    std::vector<Note> notes;
    std::vector<std::pair<int, int>> open; // pitch, tick
    for (int n = 0; n < parser.getNumTotalEvents(); ++n) {
        const CMidiEvent e = parser.getTotalEvent(n);
        int pitch = 0;
        int velocity = 0;
        e.noteData(pitch, velocity);
        if (e.isNoteOn()) {
            open.push_back({pitch, e.tick()});
        } else if (e.isNoteOff()) {
            const auto it = std::find_if(open.begin(), open.end(), [pitch](const auto& o) { return o.first == pitch; });
            if (it == open.end())
                continue;
            notes.push_back({pitch, seconds(it->second), seconds(e.tick())});
            open.erase(it);
        }
    }
    std::sort(notes.begin(), notes.end(),
              [](const Note& a, const Note& b) { return a.on < b.on || (a.on == b.on && a.pitch < b.pitch); });
    return notes;
}

std::string pipelineTestText(const std::vector<Note>& notes)
{
    std::string text;
    char line[80];
    for (const Note& n : notes) {
        std::snprintf(line, sizeof line, "  %d %.3f-%.3f\n", n.pitch, n.on, n.off);
        text += line;
    }
    return text;
}

// Every listed note (all but allowedMisses of them) found once with its pitch,
// onset within onsetTol and (when offsetTol is positive) offset within
// offsetTol; with exact, no other note.
void pipelineTestMatch(const std::vector<Note>& expected, const std::vector<Note>& found, double onsetTol,
                       double offsetTol, bool exact, int allowedMisses = 0)
{
    std::vector<bool> used(found.size(), false);
    QString missed;
    int misses = 0;
    for (const Note& want : expected) {
        int best = -1;
        for (size_t i = 0; i < found.size(); ++i) {
            if (used[i] || found[i].pitch != want.pitch || std::abs(found[i].on - want.on) > onsetTol)
                continue;
            if (best < 0 || std::abs(found[i].on - want.on) < std::abs(found[size_t(best)].on - want.on))
                best = int(i);
        }
        if (best < 0) {
            missed += QStringLiteral("note %1 at %2 not found\n").arg(want.pitch).arg(want.on);
            ++misses;
            continue;
        }
        used[size_t(best)] = true;
        if (offsetTol > 0.0) {
            EXPECT_NEAR(found[size_t(best)].off, want.off, offsetTol) << "offset of " << want.pitch << " at " << want.on;
        }
    }
    EXPECT_LE(misses, allowedMisses) << missed.toStdString();
    if (exact) {
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_TRUE(used[i]) << "extra note " << found[i].pitch << " at " << found[i].on << "-" << found[i].off;
    }
}

class RecogDocPipelineTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The notes as melody.wav (13 s at 22.05 kHz), transcribed; null on failure.
    std::unique_ptr<RecogDoc> melodyDoc(const std::vector<Note>& notes)
    {
        const QString wav = path(QStringLiteral("melody.wav"));
        EXPECT_TRUE(pipetest::writeRecording(wav, notes, 13.0, 22050));
        QString error;
        std::unique_ptr<RecogDoc> doc = pipetest::createDoc(wav, error);
        EXPECT_TRUE(doc) << error.toStdString();
        return doc;
    }

    pipetest::Scene m_scene;
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(RecogDocPipelineTest, Method3TranscribesMelodyOverBass)
{
    const std::vector<Note> notes = pipetest::melodyOverBass();
    const std::unique_ptr<RecogDoc> doc = melodyDoc(notes);
    ASSERT_TRUE(doc);

    // The creation record as committed.
    const RecogAudioSource& info = doc->contentInfo();
    EXPECT_TRUE(info.valid);
    EXPECT_EQ(info.file.fileName, QStringLiteral("melody.wav"));
    EXPECT_EQ(info.file.channels, 1);
    EXPECT_EQ(info.file.sampleRate, 22050);
    EXPECT_EQ(info.file.sampleCount, 13 * 22050);
    EXPECT_EQ(info.spec.lastSample, 13 * 22050 - 1);
    EXPECT_EQ(info.spec.method, 3);
    EXPECT_EQ(info.spec.specSampleCount, doc->sampleCount());
    EXPECT_EQ(info.spec.freqCount, doc->spectrum(0)->numFrqs());
    EXPECT_EQ(doc->recogMethod(), 3);
    EXPECT_EQ(doc->channelCount(), 1);
    // The last spectrum sample's window ends with the recording.
    EXPECT_NEAR(doc->duration(), 13.0, 0.1);
    // Synthesised at 440 Hz.
    EXPECT_NEAR(doc->stdPitch(), 440.0, 2.0);
    EXPECT_FALSE(doc->editor()->isFinishing());
    EXPECT_EQ(doc->midiExportSettings().fileName, path(QStringLiteral("melody")));
    EXPECT_EQ(doc->exportSettings().fileName, path(QStringLiteral("melody")));
    EXPECT_EQ(doc->exportSettings().title, QStringLiteral("melody"));
    EXPECT_FALSE(doc->harmonies().harmonies.isEmpty());

    // The default arrangement: right and left hand; each voice holds its
    // line, every note once, in order.
    ASSERT_EQ(doc->voiceTable().voiceCount(), 2);
    // It is the built-in arrangement of method 3's default index.
    const RecogInstrSet set = doc->contentInfo().instrSet();
    VoiceTabTemplateIndex index;
    index.setDefault(doc->methodInfo(), set);
    EXPECT_EQ(index, VoiceTabTemplateIndex(0, 0, 1, 0, 0, 5, 0));
    EXPECT_TRUE(doc->voiceTable() == VoiceTable::templateTable(index));
    EXPECT_EQ(doc->voiceTable().templateIndexOf(doc->methodInfo(), set), index);
    QVector<int> melody;
    QVector<int> bass;
    for (const Note& n : notes)
        (n.pitch >= 60 ? melody : bass).append(n.pitch);
    QVector<int> found[2];
    for (int v = 0; v < 2; ++v)
        for (const RecogTone& t : doc->result().tones.at(v))
            found[v].append(t.pitch);
    EXPECT_EQ(found[0], melody);
    EXPECT_EQ(found[1], bass);
}

// The same transcription exported and read back, timed: every tone begins at
// its note's onset and ends at its release, although a spectrum sample's
// analysis window starts at the sample's time; the last tone ends with its
// note, not with the recording.
TEST_F(RecogDocPipelineTest, Method3ExportedNotesMatchTheListInTime)
{
    const std::vector<Note> notes = pipetest::melodyOverBass();
    const std::unique_ptr<RecogDoc> doc = melodyDoc(notes);
    ASSERT_TRUE(doc);
    QString error;
    const std::vector<Note> found = pipelineTestExportedNotes(*doc, path(QStringLiteral("out")), error);
    ASSERT_FALSE(found.empty()) << error.toStdString();
    SCOPED_TRACE("found:\n" + pipelineTestText(found));
    pipelineTestMatch(notes, found, 0.05, 0.1, true);
}

TEST_F(RecogDocPipelineTest, StereoFileKeepsItsTwoChannels)
{
    const QString wav = path(QStringLiteral("stereo.wav"));
    ASSERT_TRUE(pipetest::writeRecording(wav, {{60, 0.2, 0.8}, {64, 0.6, 1.2}}, 1.5, 22050, 2));
    RecogDoc doc;
    CWavePool* left = nullptr;
    CWavePool* right = nullptr;
    RecogAudioSource info;
    QString error;
    ASSERT_TRUE(doc.readAudioFile(wav, left, right, info, error)) << error.toStdString();
    std::unique_ptr<CWavePool> ownLeft(left);
    std::unique_ptr<CWavePool> ownRight(right);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(info.file.channels, 2);
    EXPECT_EQ(info.file.fileName, QStringLiteral("stereo.wav"));
    EXPECT_EQ(info.file.folder, m_dir.path());
    EXPECT_TRUE(info.file.relFolder.isEmpty());
    EXPECT_EQ(info.file.checksum.size(), 32);
    EXPECT_EQ(info.file.sampleCount, int(1.5 * 22050));
    EXPECT_FALSE(info.valid);

    // Mean of the channels: as the mono mix of the same signal.
    RecogSpecSettings spec;
    spec.lastSample = info.file.sampleCount - 1;
    ASSERT_TRUE(doc.calcSpec(left, right, spec, true, error, nullptr)) << error.toStdString();
    EXPECT_EQ(spec.specSampleCount, doc.spectrum(0)->numSamples());
    const CWaveSpectrum stereo = *doc.spectrum(0);
    ASSERT_TRUE(doc.calcSpec(left, nullptr, spec, false, error, nullptr));
    EXPECT_EQ(doc.spectrum(0)->numSamples(), stereo.numSamples());
    for (int i = 0; i < stereo.numFrqs(); i += 7)
        EXPECT_NEAR(doc.spectrum(0)->sample(50).ampl(i), stereo.sample(50).ampl(i), 1e-3 + 1e-3 * stereo.sample(50).ampl(i));
}

TEST_F(RecogDocPipelineTest, Refusals)
{
    const QString wav = path(QStringLiteral("a.wav"));
    ASSERT_TRUE(pipetest::writeRecording(wav, {{60, 0.1, 0.5}}, 0.8, 22050));
    QString error;

    // The new-project dialog cancelled.
    m_scene.method = 0;
    EXPECT_FALSE(pipetest::createDoc(wav, error));
    EXPECT_EQ(error, QStringLiteral("CANCEL"));
    m_scene.method = 3;

    // Not an audio file, and no file at all.
    const QString text = path(QStringLiteral("b.wav"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a recording");
    file.close();
    EXPECT_FALSE(pipetest::createDoc(text, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_NE(error, QStringLiteral("CANCEL"));
    EXPECT_FALSE(pipetest::createDoc(path(QStringLiteral("none.wav")), error));
    EXPECT_FALSE(error.isEmpty());

    // A recording cut short (its data chunk claims more than the file holds):
    // the reader's message, no document.
    const QString cut = path(QStringLiteral("cut.wav"));
    ASSERT_TRUE(pipetest::writeRecording(cut, {{60, 0.1, 0.5}}, 2.0, 22050));
    ASSERT_TRUE(QFile::resize(cut, QFileInfo(cut).size() / 2));
    EXPECT_FALSE(pipetest::createDoc(cut, error));
    EXPECT_EQ(error, QStringLiteral("Fehler beim Laden der Datei '%1': Kann Daten nicht lesen.").arg(cut));

    // Too short for one spectrum sample: a message, not a crash.
    const QString tiny = path(QStringLiteral("tiny.wav"));
    ASSERT_TRUE(pipetest::writeRecording(tiny, {}, 0.004, 22050));
    EXPECT_FALSE(pipetest::createDoc(tiny, error));
    EXPECT_TRUE(error.contains(QStringLiteral("kein einziges Spektrum-Sample"))) << error.toStdString();
}

TEST_F(RecogDocPipelineTest, FailedOnsetNetworkRunEndsWithItsMessage)
{
    const QString wav = path(QStringLiteral("a.wav"));
    ASSERT_TRUE(pipetest::writeRecording(wav, {{60, 0.2, 1.0}, {48, 0.2, 1.5}}, 2.0, 22050));
    // No networks in these folders.
    QTemporaryDir empty;
    TFW_Onsets runner(TFModelLocation{empty.path(), empty.path()});
    RecogDoc doc;
    doc.setOnsetRecog(&runner);
    m_scene.method = 5;
    QString error;
    EXPECT_FALSE(doc.load(wav, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_NE(error, QStringLiteral("CANCEL"));
    EXPECT_EQ(error, runner.lastError());
}

// Method 5 on the same notes rendered with a General MIDI piano through
// FluidSynth (as the onset networks' material is made), with the shipped
// networks: every note but one found with its pitch and onset. (The shipped
// piano network misses the onset of a bass note that begins together with a
// melody note almost three octaves above it: 41 at 3.2 s under 76; its
// held-out figures are in tools/onsetnet/README.md.)
TEST_F(RecogDocPipelineTest, Method5FindsTheNotesOfARenderedPiano)
{
    const QString soundfont = QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2");
    ONDIVO_REQUIRE_TOOLS("fluidsynth");
    ONDIVO_REQUIRE_PRESENT(testsupport::missingFile(soundfont, QStringLiteral("FluidSynth's General MIDI soundfont"),
                                                    QStringLiteral("scripts/install-deps.sh installs fluid-soundfont-gm")));
    ONDIVO_REQUIRE_PRESENT(testsupport::missingOnsetNetworks());
    const QString fluidsynth = QStandardPaths::findExecutable(QStringLiteral("fluidsynth"));

    // The notes as a MIDI file of our own: one track, 480 ticks per quarter
    // at 120 quarters per minute (960 ticks per second).
    const std::vector<Note> notes = pipetest::melodyOverBass();
    std::vector<std::array<int, 3>> events; // tick, velocity (0 ends the note), pitch
    for (const Note& n : notes) {
        events.push_back({int(std::lround(n.on * 960)), 90, n.pitch});
        events.push_back({int(std::lround(n.off * 960)), 0, n.pitch});
    }
    std::sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
        return a[0] < b[0] || (a[0] == b[0] && a[1] < b[1]);
    });
    CMidiTrack track;
    track.addTempo(0, 500000);
    for (const auto& e : events)
        track.addNote(e[0], 0, e[2], e[1]);
    CMidiFile midi;
    midi.setFormat(0);
    midi.setTicksPerQuarter(480);
    midi.addTrack(&track);
    const QString mid = path(QStringLiteral("piano.mid"));
    QString error;
    ASSERT_TRUE(midi.write(mid)) << midi.errorText().toStdString();
    const QString wav = path(QStringLiteral("piano.wav"));
    QProcess render;
    render.start(fluidsynth, {QStringLiteral("-ni"), QStringLiteral("-q"), QStringLiteral("-g"), QStringLiteral("0.5"),
                              QStringLiteral("-r"), QStringLiteral("22050"), QStringLiteral("-F"), wav,
                              QStringLiteral("-o"), QStringLiteral("synth.chorus.active=0"), soundfont, mid});
    ASSERT_TRUE(render.waitForFinished(120000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();

    QTemporaryDir decipher;
    TFW_Onsets runner(TFModelLocation{decipher.path(), QStringLiteral(ONDIVO_BIN_DIR "/models")});
    RecogDoc doc;
    doc.setOnsetRecog(&runner);
    m_scene.method = 5;
    m_scene.instrSet = RecogInstrSet(RecogInstrSet::PianoOnly, false, 1);
    ASSERT_TRUE(doc.load(wav, error)) << error.toStdString();
    EXPECT_EQ(doc.recogMethod(), 5);
    const std::vector<Note> found = pipelineTestExportedNotes(doc, path(QStringLiteral("out")), error);
    ASSERT_FALSE(found.empty()) << error.toStdString();
    SCOPED_TRACE("found:\n" + pipelineTestText(found));
    pipelineTestMatch(notes, found, 0.05, 0.0, false, 1);
}

// A beat marker's type decides where the bars run; changing it tracks the
// beats again and finishes the transcription anew. The tones stay as the user
// left them (deleted, moved to another voice, transposed), for the classic
// and the network method alike; only their rhythm follows the new bars.
TEST_F(RecogDocPipelineTest, ChangingABeatMarkersTypeKeepsTheEditedTones)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::missingOnsetNetworks());
    const QString wav = path(QStringLiteral("melody.wav"));
    ASSERT_TRUE(pipetest::writeRecording(wav, pipetest::melodyOverBass(), 13.0, 22050));
    const auto pitches = [](const RecogDoc& doc) {
        QVector<QVector<int>> voices;
        for (const QVector<RecogTone>& voice : doc.result().tones) {
            voices.append(QVector<int>());
            for (const RecogTone& t : voice)
                voices.last().append(t.pitch);
        }
        return voices;
    };
    for (int method : {3, 5}) {
        SCOPED_TRACE(method);
        QTemporaryDir decipher;
        TFW_Onsets runner(TFModelLocation{decipher.path(), QStringLiteral(ONDIVO_BIN_DIR "/models")});
        RecogDoc doc;
        doc.setOnsetRecog(&runner);
        m_scene.method = method;
        m_scene.instrSet = RecogInstrSet(RecogInstrSet::PianoOnly, false, 1);
        QString error;
        ASSERT_TRUE(doc.load(wav, error)) << error.toStdString();
        ASSERT_EQ(doc.result().tones.size(), 2);
        ASSERT_GE(doc.result().tones.at(0).size(), 5);
        ASSERT_GE(doc.result().tones.at(1).size(), 5);

        RecogSel del;
        del.setTone(doc, 0, 0);
        doc.edits()->deleteTones(del);
        doc.editor()->finishNow();
        RecogSel move;
        move.setTone(doc, 1, 2);
        doc.edits()->moveTonesToVoice(move, 0);
        doc.editor()->finishNow();
        RecogSel up;
        up.setTone(doc, 0, 3);
        doc.edits()->transposeTones(up, 1);
        doc.editor()->finishNow();
        const QVector<QVector<int>> edited = pitches(doc);

        // Markers of some beat on every fifth tracked beat, then each made a
        // bar line in turn.
        QVector<BeatMarker> markers;
        const QVector<BeatInfo>& beats = doc.beatTable().beats;
        for (int i = 3; i < beats.size(); i += 5)
            markers.append(BeatMarker{beats.at(i).position, 1});
        ASSERT_GE(markers.size(), 2);
        doc.beatTable().markers = markers;
        for (int k = 0; k < markers.size(); ++k) {
            RecogSel sel;
            sel.setBeats({k});
            doc.edits()->setBeatMarkerType(sel, 0);
            doc.editor()->finishNow();
            EXPECT_EQ(doc.beatTable().markers.at(k).type, 0) << k;
            EXPECT_EQ(pitches(doc), edited) << "after marker " << k;
        }
        RecogSel undone;
        doc.editor()->setIndex(doc.editor()->stepCount() - markers.size(), &undone);
        doc.editor()->finishNow();
        EXPECT_EQ(doc.beatTable().markers, markers);
        EXPECT_EQ(pitches(doc), edited);
    }
}
