/*
 * Loads and saves note lists as binary records and builds such lists from standard MIDI files.
 * Loading and saving run the same serializing call, so a change of the list layout affects both
 * directions, and the version number has to stay in front of it. The MIDI path is one pass over
 * the parser's events: a tempo map turns ticks into seconds, a state per track and channel
 * remembers the open notes, and each note is closed in the result through its index. Notes that
 * never got an end are dropped after the pass. Failures go through researchFail, so a null error
 * text makes them fatal.
 */
#include "document/research/MusicDataset.h"

#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QSaveFile>

#include <array>

#include "document/research/ResearchFailure.h"
#include "midi/CMidiParser.h"
#include "midi/CMidiParserAnalysis.h"
#include "export/ResearchRecords.h"
#include "music/CTempoMap.h"
#include "serializer/CSerializer.h"

MusicDataset::MusicDataset(const QString& rootDir)
    : m_rootDir(rootDir)
{
}

QString MusicDataset::dirForID(const QString& subDir) const
{
    return m_rootDir + QLatin1Char('/') + subDir;
}

void MusicDataset::serializeNotes(CSerializer& ser, QVector<MusicDatasetNote>& notes)
{
    serializeResearchNotes(ser, notes);
}

QVector<MusicDatasetNote> MusicDataset::loadNoteFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        researchFail(error,
                     QStringLiteral("MusicDataset::loadNoteFile - Error reading file '%1': %2").arg(path, file.errorString()));
        return {};
    }
    QDataStream stream(&file);
    CSerializer ser(stream, false, true);
    // The version is read only to move the stream past it; the list follows directly, in the order
    // saveNoteFile writes.
    int version = 1;
    ser.serInt32(version);
    QVector<MusicDatasetNote> notes;
    serializeNotes(ser, notes);
    // Checked once after the whole list, so a read error at any point gives an empty result
    // instead of a partial one.
    if (!ser.isStreamOk()) {
        researchFail(error, QStringLiteral("MusicDataset::loadNoteFile - Error reading file '%1': %2")
                                .arg(path, QStringLiteral("Invalid data")));
        return {};
    }
    return notes;
}

bool MusicDataset::saveNoteFile(const QString& path, const QVector<MusicDatasetNote>& notes, QString* error)
{
    QSaveFile file(path);
    auto fail = [&]() {
        researchFail(error, QStringLiteral("MusicDataset::saveNoteFile - Error writing file '%1': %2")
                                .arg(path, file.errorString()));
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    {
        QDataStream stream(&file);
        CSerializer ser(stream, true, true);
        int version = 1;
        ser.serInt32(version);
        // serializeNotes takes a mutable list because it also reads, so the const argument goes in
        // as a copy.
        QVector<MusicDatasetNote> copy = notes;
        serializeNotes(ser, copy);
        if (stream.status() != QDataStream::Ok) {
            // After cancelWriting the target is not replaced, so an existing file at path keeps
            // its old content.
            file.cancelWriting();
            return fail();
        }
    }
    if (!file.commit())
        return fail();
    return true;
}

namespace {

// What the MIDI reader keeps per track and channel.
struct MusicDatasetChannelState
{
    // Program 0 applies to notes that start before the first program change of their track and
    // channel.
    int program = 0;
    bool sustainDown = false;
    std::array<int, 128> openNote;       // index in the result, -1: none
    std::array<bool, 128> pendingRelease; // released while the pedal was down

    MusicDatasetChannelState()
    {
        openNote.fill(-1);
        pendingRelease.fill(false);
    }
};

} // namespace

QVector<MusicDatasetNote> MusicDataset::readNotesFromMidiFile(const QString& path, bool sustain,
                                                              const QVector<int>* trackInstruments, QString* error)
{
    CMidiParser parser;
    if (!parser.parse(path)) {
        researchFail(error, QStringLiteral("MusicDataset::readNotesFromMidiFile - Error reading file '%1': %2")
                                .arg(path, parser.errorText()));
        return {};
    }
    const int trackCount = parser.getNumTracks();
    // Equal sizes keep trackInstruments->at(track) below within range for each track number that
    // passes the check in the loop.
    if (trackInstruments && trackInstruments->size() != trackCount) {
        researchFail(error,
                     QStringLiteral("MusicDataset::readNotesFromMidiFile - Error in file '%1': Has %2 tracks, but must "
                                    "be have %3")
                         .arg(path)
                         .arg(trackCount)
                         .arg(trackInstruments->size()));
        return {};
    }

    CTempoMap tempoMap;
    CMidiParserAnalysis(&parser).createTempoMap(tempoMap, 0.0);
    const int ticksPerQuarter = parser.getTicksPerQuarter();

    std::vector<std::array<MusicDatasetChannelState, 16>> states(static_cast<std::size_t>(trackCount));
    QVector<MusicDatasetNote> notes;

    const int eventCount = parser.getNumTotalEvents();
    for (int n = 0; n < eventCount; ++n) {
        const CMidiEvent ev = parser.getTotalEvent(n);
        const int channel = ev.channel();
        // Channels count from 0 here, so 9 is MIDI channel 10. A negative channel could not index
        // the 16 states.
        if (channel < 0 || channel == 9)
            continue;
        const int track = ev.track();
        if (track < 0 || track >= trackCount)
            continue;
        MusicDatasetChannelState& state = states[static_cast<std::size_t>(track)][static_cast<std::size_t>(channel)];
        const double time = tempoMap.rhythmTToTime(ticksToRhythmT(ticksPerQuarter, ev.tick()));

        if (ev.isProgramChange()) {
            state.program = ev.data1();
        } else if (ev.isSustain()) {
            const bool on = ev.isSwitchOn();
            // Pedal events that don't change the state do nothing. On pedal up only notes whose
            // key was already released are ended; a note whose key is still down stays open. With
            // onset at 1.0, pedal down, note-off at 2.0 and pedal up at 3.0, the note ends at 3.0
            // with sustain and at 2.0 without.
            if (on != state.sustainDown) {
                state.sustainDown = on;
                if (!on && sustain) {
                    for (int pitch = 0; pitch < 128; ++pitch) {
                        if (!state.pendingRelease[pitch])
                            continue;
                        const int open = state.openNote[pitch];
                        if (open >= 0)
                            notes[open].end = time;
                        state.openNote[pitch] = -1;
                        state.pendingRelease[pitch] = false;
                    }
                }
            }
        } else if (ev.isNoteOff()) {
            int pitch = 0;
            int velocity = 0;
            ev.noteData(pitch, velocity);
            const int open = state.openNote[pitch];
            if (open >= 0) {
                if (sustain && state.sustainDown) {
                    state.pendingRelease[pitch] = true;
                } else {
                    notes[open].end = time;
                    state.openNote[pitch] = -1;
                    state.pendingRelease[pitch] = false;
                }
            }
        } else if (ev.isNoteOn()) {
            int pitch = 0;
            int velocity = 0;
            ev.noteData(pitch, velocity);
            const int open = state.openNote[pitch];
            // A repeated onset ends the earlier note at the new begin, so a pitch has at most one
            // open note per track and channel. There is no warning when only the pedal was still
            // holding the earlier note.
            if (open >= 0) {
                if (!state.pendingRelease[pitch])
                    qDebug() << "Warning: Same midi note onset twice";
                notes[open].end = time;
            }
            MusicDatasetNote note;
            note.begin = time;
            // Stands for "no end yet": unless a later event sets an end, the note fails the begin
            // < end test after the loop.
            note.end = -1.0;
            note.pitch = pitch;
            note.velocity = velocity;
            const int given = trackInstruments ? trackInstruments->at(track) : -1;
            // The program is fixed at the onset, so a later program change leaves this note alone.
            // An entry of 40 gives 40, while -1 or 200 falls back to the channel's program.
            note.instrument = (given >= 0 && given <= 127) ? given : state.program;
            state.openNote[pitch] = notes.size();
            // A release pending from the earlier note must not carry over, or the next pedal up
            // would end the new note while its key is down.
            state.pendingRelease[pitch] = false;
            notes.append(note);
        }
    }

    // Removal waits until now because openNote holds indices into notes. Running backwards keeps
    // the entries still to be checked in place when one is removed.
    for (int i = notes.size() - 1; i >= 0; --i) {
        if (!(notes.at(i).begin < notes.at(i).end))
            notes.remove(i);
    }
    return notes;
}
