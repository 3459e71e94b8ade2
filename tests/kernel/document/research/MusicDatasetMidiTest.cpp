/*
 * Checks how MIDI events become notes with times in seconds. Each test builds its tracks in
 * memory; the fixture writes them to a file in a temporary folder, reads that file back through
 * MusicDataset and compares the notes with a literal list. While the file is read, a message
 * handler counts the warnings about repeated onsets, so a test can also check that a warning came
 * or stayed away. Failures are tried in both forms: with an error string the reader returns an
 * empty list and a text, without one it ends fatally.
 */
#include "document/research/MusicDataset.h"

#include "../../FatalTest.h"

#include "ResearchRootWriter.h"

#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// 96 ticks per quarter at 120 quarters per minute: 48 ticks are 0.25 s.
constexpr int kQuarter = 96;

// Kept outside the fixture because a Qt message handler is a plain function and has no access to
// the test object.
int s_onsetWarnings = 0;

// While installed, this handler takes the place of the previous one, so other messages are dropped
// and not printed.
void countOnsetWarnings(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (message.contains(QLatin1String("Same midi note onset twice")))
        ++s_onsetWarnings;
}

struct Expected
{
    double begin;
    double end;
    int pitch;
    int velocity;
    int instrument;
};

class MusicDatasetMidiTest : public ::testing::Test
{
protected:
    // A null instruments pointer leaves the programs of the file in force; otherwise the list has
    // one entry per track. A null error makes a failed read fatal, so tests of refused files pass
    // a string.
    QVector<MusicDatasetNote> read(const QVector<CMidiTrack>& tracks, bool sustain,
                                   const QVector<int>* instruments = nullptr, QString* error = nullptr)
    {
        const QString path = m_dir.filePath(QStringLiteral("item.mid"));
        EXPECT_TRUE(ResearchRoot::writeMidiFile(path, tracks, kQuarter));
        // Reset here so that the count belongs to this read alone; a test may call read() more
        // than once.
        s_onsetWarnings = 0;
        const QtMessageHandler old = qInstallMessageHandler(countOnsetWarnings);
        QVector<MusicDatasetNote> notes = MusicDataset::readNotesFromMidiFile(path, sustain, instruments, error);
        // The former handler goes back before the result is checked, so later messages are printed
        // as usual.
        qInstallMessageHandler(old);
        return notes;
    }

    static void expectNotes(const QVector<MusicDatasetNote>& notes, const std::vector<Expected>& expected)
    {
        // Ends this helper on a size mismatch, which keeps the loop from reading past the end of
        // the expected list.
        ASSERT_EQ(notes.size(), int(expected.size()));
        for (int i = 0; i < notes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(notes[i].begin, expected[i].begin);
            EXPECT_DOUBLE_EQ(notes[i].end, expected[i].end);
            EXPECT_EQ(notes[i].pitch, expected[i].pitch);
            EXPECT_EQ(notes[i].velocity, expected[i].velocity);
            EXPECT_EQ(notes[i].instrument, expected[i].instrument);
        }
    }

    QTemporaryDir m_dir;
};

TEST_F(MusicDatasetMidiTest, DrumsAndUnendedNotesGiveNoNotes)
{
    // addNote takes tick, channel, pitch and velocity, and velocity 0 switches the note off.
    // Channels count from 0, so 9 is the drum channel 10.
    QVector<CMidiTrack> tracks(1);
    tracks[0].addProgram(0, 0, 24);
    tracks[0].addNote(0, 9, 38, 100); // channel 10
    tracks[0].addNote(0, 0, 60, 90);
    tracks[0].addNote(48, 9, 38, 0);
    tracks[0].addNote(96, 0, 60, 0);
    tracks[0].addNote(96, 0, 62, 70); // never switched off
    tracks[0].addNote(144, 1, 64, 50); // another channel: program 0
    tracks[0].addNote(192, 1, 64, 0);
    // Two notes are left: the drum note and the unended 62 are gone. Ticks 96, 144 and 192 become
    // 0.5, 0.75 and 1.0 s, and program 24 applies to channel 0 only.
    expectNotes(read(tracks, true), {{0.0, 0.5, 60, 90, 24}, {0.75, 1.0, 64, 50, 0}});
    EXPECT_EQ(s_onsetWarnings, 0);
}

TEST_F(MusicDatasetMidiTest, ARepeatedOnsetEndsTheFirstNoteAndWarnsOnce)
{
    QVector<CMidiTrack> tracks(1);
    tracks[0].addNote(0, 0, 60, 90);
    // Pitch 60 is still sounding at tick 48, so this onset closes the first note at 0.25 s and
    // begins the second.
    tracks[0].addNote(48, 0, 60, 80);
    tracks[0].addNote(96, 0, 60, 0);
    expectNotes(read(tracks, false), {{0.0, 0.25, 60, 90, 0}, {0.25, 0.5, 60, 80, 0}});
    EXPECT_EQ(s_onsetWarnings, 1);
}

TEST_F(MusicDatasetMidiTest, SustainHoldsReleasedNotesUntilThePedalGoesUp)
{
    // 60 is released under the pedal; 62 is released under the pedal and
    // struck again before the pedal goes up (no warning: it was released);
    // 64 is released after the pedal went up.
    QVector<CMidiTrack> tracks(1);
    tracks[0].addSustain(0, 0, true);
    tracks[0].addNote(0, 0, 60, 90);
    tracks[0].addNote(0, 0, 62, 90);
    tracks[0].addNote(24, 0, 60, 0);
    tracks[0].addNote(24, 0, 62, 0);
    tracks[0].addNote(48, 0, 62, 70);
    tracks[0].addNote(48, 0, 64, 60);
    tracks[0].addSustain(96, 0, false);
    tracks[0].addNote(120, 0, 64, 0);
    tracks[0].addNote(144, 0, 62, 0);

    // The pedal goes up at tick 96, which is 0.5 s: 60 lasts until then instead of ending at
    // 0.125. The first 62 ends where it is struck again, at 0.25. The second 62 and 64 end at
    // their own note-offs, ticks 144 and 120.
    expectNotes(read(tracks, true), {{0.0, 0.5, 60, 90, 0},
                                     {0.0, 0.25, 62, 90, 0},
                                     {0.25, 0.75, 62, 70, 0},
                                     {0.25, 0.625, 64, 60, 0}});
    EXPECT_EQ(s_onsetWarnings, 0);

    // Without sustain handling every note ends at its note-off.
    expectNotes(read(tracks, false), {{0.0, 0.125, 60, 90, 0},
                                      {0.0, 0.125, 62, 90, 0},
                                      {0.25, 0.75, 62, 70, 0},
                                      {0.25, 0.625, 64, 60, 0}});
}

TEST_F(MusicDatasetMidiTest, TempoChangesMoveTheTimes)
{
    QVector<CMidiTrack> tracks(1);
    // The tempo is given in microseconds per quarter.
    tracks[0].addTempo(0, 1000000); // 60 per minute: a quarter is 1 s
    tracks[0].addNote(0, 0, 60, 90);
    tracks[0].addNote(96, 0, 60, 0);
    tracks[0].addTempo(96, 250000); // then 0.25 s per quarter
    // Struck at the very tick of the tempo change: the 96 ticks before it count at the old tempo
    // and give 1.0 s, the 96 ticks after it at the new one and give 0.25 s, hence 1.0..1.25.
    tracks[0].addNote(96, 0, 62, 90);
    tracks[0].addNote(192, 0, 62, 0);
    expectNotes(read(tracks, false), {{0.0, 1.0, 60, 90, 0}, {1.0, 1.25, 62, 90, 0}});
}

TEST_F(MusicDatasetMidiTest, TrackInstrumentsOverrideThePrograms)
{
    QVector<CMidiTrack> tracks(4);
    tracks[0].addProgram(0, 0, 7);
    for (int t = 1; t < 4; ++t)
        tracks[t].addProgram(0, 0, 5);
    for (int t = 0; t < 4; ++t) {
        // Track t plays from t * 0.25 s for 0.125 s on its own pitch, so each resulting note can
        // be traced to its track.
        tracks[t].addNote(t * 48, 0, 60 + t, 90);
        tracks[t].addNote(t * 48 + 24, 0, 60 + t, 0);
    }
    // -1 keeps the track's own program, here 7. The other entries replace program 5 of tracks 1 to
    // 3.
    const QVector<int> instruments = {-1, 53, 40, 1};
    expectNotes(read(tracks, true, &instruments), {{0.0, 0.125, 60, 90, 7},
                                                   {0.25, 0.375, 61, 90, 53},
                                                   {0.5, 0.625, 62, 90, 40},
                                                   {0.75, 0.875, 63, 90, 1}});

    // The Pop909-like item of the research root: its three named tracks.
    const QVector<MusicDatasetNote> pop = read(ResearchRoot::pop909Tracks(), true, &instruments);
    // The map sorts its keys, so the check does not depend on the order of the notes.
    QMap<int, int> perInstrument;
    for (const MusicDatasetNote& note : pop)
        ++perInstrument[note.instrument];
    EXPECT_EQ(perInstrument.keys(), QList<int>({1, 40, 53}));
    EXPECT_EQ(perInstrument.value(53), 8);
    EXPECT_EQ(perInstrument.value(40), 4);
    EXPECT_EQ(perInstrument.value(1), 8);
}

TEST_F(MusicDatasetMidiTest, AFileWithOtherTrackCountIsRefused)
{
    QVector<CMidiTrack> tracks(3);
    for (CMidiTrack& track : tracks) {
        track.addNote(0, 0, 60, 90);
        track.addNote(96, 0, 60, 0);
    }
    // Four entries against three tracks. The whole file is refused, although each of its tracks
    // could be read.
    const QVector<int> instruments = {-1, 53, 40, 1};
    QString error;
    EXPECT_TRUE(read(tracks, true, &instruments, &error).isEmpty());
    EXPECT_TRUE(error.startsWith(QStringLiteral("MusicDataset::readNotesFromMidiFile - Error in file '")));
    EXPECT_TRUE(error.endsWith(QStringLiteral("': Has 3 tracks, but must be have 4"))) << error.toStdString();

    // The file that read() wrote above is still in the folder and is used again, this time without
    // an error string.
    const QString path = m_dir.filePath(QStringLiteral("item.mid"));
    EXPECT_FATAL(MusicDataset::readNotesFromMidiFile(path, true, &instruments), "Has 3 tracks, but must be have 4");
}

TEST_F(MusicDatasetMidiTest, AnUnreadableFileIsReportedOrFatal)
{
    const QString path = m_dir.filePath(QStringLiteral("broken.mid"));
    // The text begins with the MIDI chunk name MThd, but what follows is no header.
    ASSERT_TRUE(ResearchRoot::writeFile(path, "MThd-not-a-midi-file"));
    QString error;
    EXPECT_TRUE(MusicDataset::readNotesFromMidiFile(path, false, nullptr, &error).isEmpty());
    EXPECT_TRUE(error.startsWith(QStringLiteral("MusicDataset::readNotesFromMidiFile - Error reading file '") + path))
        << error.toStdString();
    EXPECT_FATAL(MusicDataset::readNotesFromMidiFile(path, false, nullptr),
                 "MusicDataset::readNotesFromMidiFile - Error reading file");
}

} // namespace
