/*
 * Builds a small research root from fixed note patterns. makeRoot writes MusicNet, Div and Synth
 * in turn: the MusicNet recordings come from the same rows as the label files, while the other two
 * sets read their notes back from the MIDI file just written and derive the ".tones" file and the
 * recording from them. The INI and MIDI writers first produce a temporary file and pass its bytes
 * to writeFile, which puts them in place. The first failure ends the run and leaves the files
 * already written.
 */
#include "ResearchRootWriter.h"

#include "ResearchRecording.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>

#include "document/research/MusicDataset.h"
#include "midi/CMidiFile.h"

namespace ResearchRoot {

namespace {

// Returns false in every case, so that a caller can report and fail in one statement; with a null
// error the text is dropped.
bool setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

bool makeParent(const QString& path, QString* error)
{
    const QString dir = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder exists, so a root can be written again over an old one.
    if (QDir().mkpath(dir))
        return true;
    return setError(error, QStringLiteral("Cannot create folder '%1'").arg(dir));
}

// The pitches of the Pop909-like item: melody, bridge and piano, one note
// per quarter.
const int kMelody[] = {72, 74, 76, 77, 79, 77, 76, 74};
// pop909Tracks plays these at two quarters each, so four of them last as long as the eight notes
// of the other parts.
const int kBridge[] = {64, 65, 67, 65};
const int kPiano[] = {48, 55, 52, 55, 48, 55, 52, 55};

// Notes start one note length into the track and end 8 ticks before the next: at 96 ticks the
// first runs from 96 to 184, at 192 ticks from 192 to 376. Velocity 0 ends a note in MIDI.
// ticksPerNote must be greater than 8.
void addNotes(CMidiTrack& track, int channel, const int* pitches, int count, int ticksPerNote, int velocity)
{
    for (int i = 0; i < count; ++i) {
        const int on = (i + 1) * ticksPerNote;
        track.addNote(on, channel, pitches[i], velocity);
        track.addNote(on + ticksPerNote - 8, channel, pitches[i], 0);
    }
}

// The recording of reference notes: every note sounds, 0.5 s of silence after
// the last one.
bool writeNotesRecording(const QString& path, const QVector<MusicDatasetNote>& notes, QString* error)
{
    std::vector<RecordingNote> recorded;
    // The length without any notes.
    double seconds = 1.0;
    for (const MusicDatasetNote& note : notes) {
        recorded.push_back({note.pitch, note.begin, note.end});
        // The maximum is needed because the notes need not be ordered by their end: in makeRoot
        // the violin note comes last but ends at 4.0 s, before the last piano note at 4.4 s, which
        // makes the recording 4.9 s long.
        seconds = std::max(seconds, note.end + 0.5);
    }
    return writeRecording(path, recorded, seconds, 22050, 1, 1, error);
}

} // namespace

QByteArray labelHeader()
{
    return QByteArrayLiteral("start_time,end_time,instrument,note,start_beat,end_beat,note_value\n");
}

// The beat and note value columns are the same constants in each row: {22050, 39690, 1, 60}
// becomes "22050,39690,1,60,0.0,1.0,Quarter".
QByteArray labelFileText(const QVector<LabelRow>& rows)
{
    QByteArray text = labelHeader();
    for (const LabelRow& row : rows) {
        text += QByteArray::number(row.startTime) + ',' + QByteArray::number(row.endTime) + ','
                + QByteArray::number(row.instrument) + ',' + QByteArray::number(row.note) + ",0.0,1.0,Quarter\n";
    }
    return text;
}

bool writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    if (!makeParent(path, error))
        return false;
    QSaveFile file(path);
    // The order matters: a short write skips commit(), and QSaveFile then discards its temporary
    // file and leaves an old file at path as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return setError(error, QStringLiteral("Cannot write file '%1': %2").arg(path, file.errorString()));
    return true;
}

bool writeLabelFile(const QString& path, const QVector<LabelRow>& rows, QString* error)
{
    return writeFile(path, labelFileText(rows), error);
}

bool writeItemIni(const QString& path, double stdPitchFrq, QString* error)
{
    // QSettings writes in place; it writes a temporary file that then takes
    // the item's name.
    QTemporaryDir temp;
    if (!temp.isValid())
        return setError(error, QStringLiteral("Cannot create a temporary folder"));
    const QString tempPath = temp.filePath(QStringLiteral("item.ini"));
    {
        QSettings ini(tempPath, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("info"));
        ini.setValue(QStringLiteral("stdPitchFrq"), stdPitchFrq);
        ini.endGroup();
        // Forces the write now, so that status() can report its failure; the file is read back
        // only after the block has destroyed the QSettings object.
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return setError(error, QStringLiteral("Cannot write file '%1'").arg(path));
    }
    QFile written(tempPath);
    if (!written.open(QIODevice::ReadOnly))
        return setError(error, QStringLiteral("Cannot write file '%1'").arg(path));
    return writeFile(path, written.readAll(), error);
}

// CMidiFile writes to a path, so the file is made in a temporary folder, which is removed on
// return, and its bytes go through writeFile.
bool writeMidiFile(const QString& path, const QVector<CMidiTrack>& tracks, int ticksPerQuarter, QString* error)
{
    QTemporaryDir temp;
    if (!temp.isValid())
        return setError(error, QStringLiteral("Cannot create a temporary folder"));
    const QString tempPath = temp.filePath(QStringLiteral("item.mid"));
    CMidiFile midi;
    // MIDI format 0 holds exactly one track; any other number of tracks, also none, gets format 1.
    midi.setFormat(tracks.size() == 1 ? 0 : 1);
    midi.setTicksPerQuarter(ticksPerQuarter);
    // The reference matters: addTrack receives the address of the element in tracks, which
    // outlives midi, and not that of a passing copy.
    for (const CMidiTrack& track : tracks)
        midi.addTrack(&track);
    if (!midi.write(tempPath))
        return setError(error, midi.errorText());
    QFile written(tempPath);
    if (!written.open(QIODevice::ReadOnly))
        return setError(error, QStringLiteral("Cannot write file '%1'").arg(path));
    return writeFile(path, written.readAll(), error);
}

// The order of the tracks and their programs must agree with popInstruments in makeRoot, and each
// part's channel must be the same in addProgram and addNotes.
QVector<CMidiTrack> pop909Tracks()
{
    // Must equal the ticks per quarter that makeRoot passes to writeMidiFile. At 500000
    // microseconds per quarter, 96 ticks last 0.5 s, so the melody begins at 0.5 s.
    const int quarter = 96;
    QVector<CMidiTrack> tracks(4);
    tracks[0].addTempo(0, 500000);
    tracks[0].addTimeSignature(0, 4, 4);
    tracks[1].addTrackName(0, QStringLiteral("MELODY"));
    tracks[1].addProgram(0, 0, 53);
    addNotes(tracks[1], 0, kMelody, int(sizeof(kMelody) / sizeof(int)), quarter, 90);
    tracks[2].addTrackName(0, QStringLiteral("BRIDGE"));
    tracks[2].addProgram(0, 1, 40);
    addNotes(tracks[2], 1, kBridge, int(sizeof(kBridge) / sizeof(int)), 2 * quarter, 70);
    tracks[3].addTrackName(0, QStringLiteral("PIANO"));
    tracks[3].addProgram(0, 2, 1);
    addNotes(tracks[3], 2, kPiano, int(sizeof(kPiano) / sizeof(int)), quarter, 60);
    return tracks;
}

bool makeRoot(const QString& folder, const RootLayout& layout, QString* error)
{
    const QString root = QDir(folder).absolutePath();

    // MusicNet: one item in a train folder, one in a test folder; a piano
    // melody and a violin line (programs 1 and 41 counted from 1).
    const QString musicNet = root + QStringLiteral("/MusicNet/musicnet");
    for (const char* sub : {"train_data", "train_labels", "test_data", "test_labels"}) {
        if (!QDir().mkpath(musicNet + QLatin1Char('/') + QLatin1String(sub)))
            return setError(error, QStringLiteral("Cannot create folder '%1'").arg(musicNet));
    }
    QVector<LabelRow> rows;
    for (int i = 0; i < 8; ++i) {
        // Label positions count 44100 per second: a note every 0.5 s from 0.5 s on, each 0.4 s
        // long, with the pitches 60, 62, 64, 66 played twice.
        const qint64 start = 22050 + qint64(i) * 22050;
        rows.append({start, start + 17640, 1, 60 + 2 * (i % 4)});
    }
    // Sounds from 1.0 to 4.0 s across the piano notes. Appended last, it stays out of the first
    // four rows that form the test item.
    rows.append({44100, 176400, 41, 76});
    if (!writeLabelFile(musicNet + QStringLiteral("/train_labels/") + layout.musicNetTrainId + QStringLiteral(".csv"),
                        rows, error))
        return false;
    if (!writeLabelFile(musicNet + QStringLiteral("/test_labels/") + layout.musicNetTestId + QStringLiteral(".csv"),
                        rows.mid(0, 4), error))
        return false;
    // Keeps the order of rows, so that the same mid(0, 4) below picks the notes of the test
    // labels; otherwise recording and labels would differ.
    QVector<MusicDatasetNote> labelNotes;
    for (const LabelRow& row : rows)
        labelNotes.append({double(row.startTime) / 44100.0, double(row.endTime) / 44100.0, row.note, 80, 0});
    if (!writeNotesRecording(musicNet + QStringLiteral("/train_data/") + layout.musicNetTrainId + QStringLiteral(".wav"),
                             labelNotes, error)
        || !writeNotesRecording(musicNet + QStringLiteral("/test_data/") + layout.musicNetTestId + QStringLiteral(".wav"),
                                labelNotes.mid(0, 4), error))
        return false;

    // Div: the Pop909-like item, its notes read back from its MIDI file with
    // the fixed track layout.
    const QString divDir = MusicDataset(root + QStringLiteral("/Div")).dirForID(layout.divSet);
    const QString divBase = divDir + QLatin1Char('/') + layout.itemId;
    if (!writeMidiFile(divBase + QStringLiteral(".mid"), pop909Tracks(), 96, error))
        return false;
    // One entry per track of pop909Tracks: -1 for the tempo track, which has no notes, then the
    // programs set there.
    const QVector<int> popInstruments = {-1, 53, 40, 1};
    QString readError;
    const QVector<MusicDatasetNote> popNotes =
        MusicDataset::readNotesFromMidiFile(divBase + QStringLiteral(".mid"), true, &popInstruments, &readError);
    // Failure is told by the text, not by the returned notes.
    if (!readError.isEmpty())
        return setError(error, readError);
    // The chain stops at the first writer that fails, so error keeps that writer's text.
    if (!MusicDataset::saveNoteFile(divBase + QStringLiteral(".tones"), popNotes, error)
        || !writeItemIni(divBase + QStringLiteral(".ini"), 440.0, error)
        || !writeNotesRecording(divBase + QStringLiteral(".wav"), popNotes, error))
        return false;

    // Synth: the same music as one track per program, notes from the file's
    // own program changes.
    const QString synthDir = MusicDataset(root + QStringLiteral("/Synth")).dirForID(layout.synthSet);
    const QString synthBase = synthDir + QLatin1Char('/') + layout.itemId;
    if (!writeMidiFile(synthBase + QStringLiteral(".mid"), pop909Tracks(), 96, error))
        return false;
    // No instrument list is passed here, unlike for Div, though the MIDI tracks are the same.
    // readError can be reused, since a text from the first reading would have ended the function.
    const QVector<MusicDatasetNote> synthNotes =
        MusicDataset::readNotesFromMidiFile(synthBase + QStringLiteral(".mid"), true, nullptr, &readError);
    if (!readError.isEmpty())
        return setError(error, readError);
    if (!MusicDataset::saveNoteFile(synthBase + QStringLiteral(".tones"), synthNotes, error)
        || !writeItemIni(synthBase + QStringLiteral(".ini"), 440.0, error)
        || !writeNotesRecording(synthBase + QStringLiteral(".wav"), synthNotes, error))
        return false;

    // The own research data folder.
    if (!QDir().mkpath(root + QStringLiteral("/data")))
        return setError(error, QStringLiteral("Cannot create folder '%1'").arg(root + QStringLiteral("/data")));
    // The data folder is created but left empty.
    return true;
}

} // namespace ResearchRoot
