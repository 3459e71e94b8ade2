#pragma once

class Score;
class StreamArchive;

// Reads a score of the older binary format (versions 0, 1 and 2; nothing
// writes it) from an archive positioned behind the format's first word into a
// freshly constructed score. Every count, length, index and offset of the file
// is checked against the bytes it has and against the table it indexes: a
// damaged file ends the read with a message and -1, and the caller deletes the
// half-read score. 0 when the file was read whole.
int ReadOnd2(Score& score, StreamArchive& ar, int version);
