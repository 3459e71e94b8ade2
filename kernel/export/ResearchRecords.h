#pragma once

#include <QVector>

#include <cstdint>
#include <vector>

#include "document/research/MusicDatasetNote.h"

class CSerializer;

// The body of a research note file (".tones"): a 32-bit count, then per note a
// 32-bit entry version (written as 1, ignored when read), begin and end
// (double), pitch, velocity and instrument (32-bit ints). The caller opens
// the file, sets the byte order and handles the leading file version.
//
// Reading resizes the list to the stored count (surplus entries dropped, new
// entries with the record's defaults) and fills every entry from the stream.
// A damaged list (a negative count, one that the bytes left cannot hold, or a
// short entry) leaves the list as it was and the stream's status not Ok.
void serializeResearchNotes(CSerializer& ser, QVector<MusicDatasetNote>& notes);

// A three-level byte table, table[a][b][c], as the MIDI-file reader of the
// research datasets fills it.
using FlagCube = std::vector<std::vector<std::vector<std::uint8_t>>>;

// Makes the table a x b x c: the outer list gets a entries (surplus dropped,
// new ones empty), each gets b inner lists, each inner list c bytes; new
// bytes are set to fill, existing bytes keep their values. Negative sizes are
// fatal.
void resizeFlagCube(FlagCube& table, int a, int b, int c, std::uint8_t fill);
