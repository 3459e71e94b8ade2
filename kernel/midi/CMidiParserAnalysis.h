#pragma once

#include <vector>

class CMidiParser;
class CTempoMap;

// Derives musical information from a parsed MIDI file. Refers to the parser
// without owning it: created on the stack over a parsed parser, it must not
// outlive it.
class CMidiParserAnalysis
{
public:
    // The parser must be parsed (fatal otherwise).
    explicit CMidiParserAnalysis(const CMidiParser* parser);

    // Fills the map from the file's tempo events (rhythm times in whole notes,
    // tempi in seconds per whole note). Before the first tempo event the
    // file plays at 120 quarter notes per minute; a positive offset (whole
    // notes) shifts the file's music later and lets the span before it run at
    // the file's first tempo. A negative offset is fatal.
    void createTempoMap(CTempoMap& map, double offset) const;

    // The breakpoints createTempoMap hands to the map: every tempo meta event
    // (0x51, three bytes, value 1..8388607 microseconds per quarter) in the
    // merged order, with (0, 2.0) in front when the first is not at 0, all
    // moved by the offset with (0, first tempo) in front when it is positive.
    void tempoChanges(double offset, std::vector<double>& rhythmT, std::vector<double>& tempi) const;

private:
    const CMidiParser* m_parser;
};
