/*
 * Storing and reading notes share one per-entry routine, so the field order is fixed in a single
 * place. The flag table is resized independently, level by level from the outside in.
 */
#include "export/ResearchRecords.h"

#include <QString>

#include "music/ResizeVector.h"
#include "serializer/CSerializer.h"
#include "tools/Err.h"

namespace {

// Stored size of one note: entry version, begin, end, pitch, velocity, instrument.
constexpr qint64 kResearchRecordsNoteBytes = 4 + 8 + 8 + 4 + 4 + 4;

void researchRecordsSerNote(CSerializer& ser, MusicDatasetNote& note)
{
    int version = 1;
    ser.serInt32(version);
    ser.serDouble(note.begin);
    ser.serDouble(note.end);
    ser.serInt32(note.pitch);
    ser.serInt32(note.velocity);
    ser.serInt32(note.instrument);
}

} // namespace

void serializeResearchNotes(CSerializer& ser, QVector<MusicDatasetNote>& notes)
{
    if (ser.isStoring()) {
        int count = notes.size();
        ser.serInt32(count);
        for (MusicDatasetNote& note : notes)
            researchRecordsSerNote(ser, note);
        return;
    }

    int count = 0;
    ser.serInt32(count);
    // Checked before the list is resized, so a damaged count cannot trigger a huge allocation: 3
    // notes need 3 * 32 = 96 bytes.
    if (!ser.isStreamOk() || !ser.canReadCount(count, kResearchRecordsNoteBytes))
        return;
    QVector<MusicDatasetNote> read = notes;
    read.resize(count);
    for (MusicDatasetNote& note : read)
        researchRecordsSerNote(ser, note);
    // A stream that fails midway has spoiled only the copy.
    if (ser.isStreamOk())
        notes.swap(read);
}

void resizeFlagCube(FlagCube& table, int a, int b, int c, std::uint8_t fill)
{
    // Must come before the casts below, since -1 as std::size_t becomes the largest possible size.
    if (a < 0 || b < 0 || c < 0)
        ERR(QStringLiteral("resizeFlagCube - Invalid size"));
    table.resize(static_cast<std::size_t>(a));
    for (auto& plane : table) {
        plane.resize(static_cast<std::size_t>(b));
        for (auto& row : plane)
            resizeVector(row, c, fill);
    }
}
