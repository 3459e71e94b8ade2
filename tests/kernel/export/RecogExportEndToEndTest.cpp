// From a recording to the two kinds of export file: a synthesised two-voice
// recording is transcribed (method 3), exported as a MIDI file and as a score
// file, and both files, read back, hold the synthesised pitches in the bars
// the transcription spans. (Method 3 places onsets about 50 ms early, so the
// check is on pitches and bars, not on exact times.)
#include "../document/PipelineTestScene.h"
#include "ScoreReadBack.h"

#include "api/Zoreduv.h"
#include "document/RecogDoc.h"
#include "document/RecogResult.h"
#include "midi/CMidiEvent.h"
#include "midi/CMidiParser.h"
#include "export/MidiExport.h"
#include "export/RecogExport.h"
#include "recog/BeatTable.h"
#include "scoreedit/ZoreduvDoc.h"

#include "QStringPrint.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The bar (0 = the first, which is the pickup bar when there is one) that
// holds rhythm time t, bars of barLength starting at -upbeat.
int recogExportEndToEndBar(double t, double barLength, double upbeat)
{
    return int(std::floor((t + upbeat) / barLength + 1e-9));
}

} // namespace

TEST(RecogExportEndToEnd, RecordingToMidiAndScoreFile)
{
    pipetest::Scene scene;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<pipetest::Note> notes = pipetest::melodyOverBass();
    const QString wav = dir.filePath(QStringLiteral("duett.wav"));
    ASSERT_TRUE(pipetest::writeRecording(wav, notes, 13.0, 22050));
    QString error;
    const std::unique_ptr<RecogDoc> doc = pipetest::createDoc(wav, error);
    ASSERT_TRUE(doc) << error.toStdString();
    ASSERT_EQ(doc->recogMethod(), 3);

    QVector<int> melody;
    QVector<int> bass;
    for (const pipetest::Note& n : notes)
        (n.pitch >= 60 ? melody : bass).append(n.pitch);

    // The bars the transcription spans, from its tones.
    const BeatTable& beats = doc->beatTable();
    const double barLength = beats.musicTime.toFraction().toDouble();
    const double upbeat = beats.upbeat.toDouble();
    double firstBegin = 1e300;
    double lastEnd = -1e300;
    double lastQuantEnd = -1e300;
    for (const QVector<RecogTone>& tones : doc->result().tones) {
        for (const RecogTone& t : tones) {
            firstBegin = std::min(firstBegin, t.rhythmBegin.toDouble());
            lastEnd = std::max(lastEnd, t.rhythmEnd.toDouble());
            lastQuantEnd = std::max(lastQuantEnd, t.quantEnd.toDouble());
        }
    }
    ASSERT_LT(firstBegin, lastEnd);
    // A MIDI file starts with the bar of the first tone; a score with time 0.
    const int midiBars = recogExportEndToEndBar(lastEnd - 1e-6, barLength, upbeat)
        - recogExportEndToEndBar(firstBegin, barLength, upbeat) + 1;
    const int scoreBars = recogExportEndToEndBar(lastQuantEnd - 1e-6, barLength, upbeat) + 1;
    // The piece lasts about 12 s; whatever tempo and metre were found, it
    // fills several bars.
    EXPECT_GE(scoreBars, 3);

    // MIDI file: the tones of each voice in order, ending in the last bar.
    {
        MidiExportSettings settings = doc->midiExportSettings();
        settings.fileName = dir.filePath(QStringLiteral("duett"));
        MidiExport exporter;
        exporter.setSettings(settings);
        ASSERT_TRUE(exporter.exportMidi(doc.get(), error)) << error.toStdString();
        CMidiParser parser;
        ASSERT_TRUE(parser.parse(midiFilePath(settings.fileName))) << parser.errorText().toStdString();
        std::vector<std::pair<int, int>> ons; // tick, pitch
        int lastOff = 0;
        for (int n = 0; n < parser.getNumTotalEvents(); ++n) {
            const CMidiEvent e = parser.getTotalEvent(n);
            int pitch = 0;
            int velocity = 0;
            e.noteData(pitch, velocity);
            if (e.isNoteOn())
                ons.emplace_back(e.tick(), pitch);
            else if (e.isNoteOff())
                lastOff = std::max(lastOff, e.tick());
        }
        std::stable_sort(ons.begin(), ons.end(),
                         [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
        QVector<int> fileMelody;
        QVector<int> fileBass;
        for (const auto& on : ons)
            (on.second >= 60 ? fileMelody : fileBass).append(on.second);
        EXPECT_EQ(fileMelody, melody);
        EXPECT_EQ(fileBass, bass);
        const int ticksPerBar = parser.getTicksPerQuarter() * 4 * beats.musicTime.num / beats.musicTime.den;
        ASSERT_GT(ticksPerBar, 0);
        EXPECT_EQ((lastOff + ticksPerBar - 1) / ticksPerBar, midiBars);
    }

    // Score file: built for a real export, written, opened again.
    {
        RecogExport exporter;
        RecogExportSettings settings = doc->exportSettings();
        settings.fileName = dir.filePath(QStringLiteral("duett"));
        settings.format = RecogExportSettings::ScoreFormat;
        exporter.setSettings(settings);
        exporter.setPreviewMode(false);
        ASSERT_NE(exporter.updateExportDoc(doc.get()), nullptr);
        ASSERT_TRUE(exporter.exportScore(nullptr, error)) << error.toStdString();

        Zoreduv* library = scene.kernel()->zoreduv();
        ZoreduvDoc* reopened = library->openDoc(settings.filePath());
        ASSERT_NE(reopened, nullptr) << library->lastError().toStdString();
        const auto pitches = scorereadback::pitchesByVoice(*reopened);
        // The default arrangement: the melody on the upper staff, the bass
        // on the lower one; notes tied over a barline read as one.
        ASSERT_EQ(pitches.size(), 2);
        EXPECT_EQ(pitches.firstKey(), qMakePair(0, 0));
        EXPECT_EQ(pitches.lastKey(), qMakePair(1, 0));
        EXPECT_EQ(scorereadback::joinRepeats(pitches.first()), melody);
        EXPECT_EQ(scorereadback::joinRepeats(pitches.last()), bass);
        EXPECT_EQ(reopened->numBars(), scoreBars);
        library->closeDoc(reopened);
    }
}
