#pragma once

class Score;
class StreamArchive;

// Reads a score in the older binary format (versions 0 to 2) after its first
// word; 0 on success, -1 on failure with a message shown.
int scoreReadOlderBinary(Score& score, StreamArchive& ar, int version);
