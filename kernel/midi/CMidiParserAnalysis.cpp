/*
 * Turns the tempo events of a parsed MIDI file into breakpoints for a tempo map. The constructor
 * insists on a finished parse, since the parser's queries need one. tempoChanges walks the merged
 * events and fills two parallel vectors, which createTempoMap passes on.
 */
#include "midi/CMidiParserAnalysis.h"

#include <QString>

#include "midi/CMidiParser.h"
#include "music/CTempoMap.h"
#include "tools/Err.h"

CMidiParserAnalysis::CMidiParserAnalysis(const CMidiParser* parser) : m_parser(parser)
{
    if (!parser || !parser->isParsed())
        ERR(QStringLiteral("CMidiParserAnalysis::CMidiParserAnalysis - Not valid parsed"));
}

void CMidiParserAnalysis::tempoChanges(double offset, std::vector<double>& rhythmT, std::vector<double>& tempi) const
{
    // Written as a negation so that NaN is refused too.
    if (!(offset >= 0.0))
        ERR(QStringLiteral("CMidiParserAnalysis::createTempoMap - Invalid rhythm-time offset"));
    rhythmT.clear();
    tempi.clear();
    const int ticksPerQuarter = m_parser->getTicksPerQuarter();
    const int count = m_parser->getNumTotalEvents();
    for (int n = 0; n < count; ++n) {
        const CMidiEvent event = m_parser->getTotalEvent(n);
        if (!event.isMeta(0x51) || event.dataLength() != 3)
            continue;
        const QByteArray& d = event.data();
        const int value = (quint8(d[0]) << 16) | (quint8(d[1]) << 8) | quint8(d[2]);
        if (value < 1 || value > 8388607)
            continue;
        rhythmT.push_back(ticksToRhythmT(ticksPerQuarter, event.tick()));
        tempi.push_back(midiTempoToSecsPerWhole(value));
    }
    // 120 quarter notes per minute until the first tempo event.
    if (rhythmT.empty() || rhythmT.front() != 0.0) {
        // 120 quarters per minute last 0.5 s each, so a whole note takes 4 * 0.5 = 2.0 s.
        rhythmT.insert(rhythmT.begin(), 0.0);
        tempi.insert(tempi.begin(), 2.0);
    }
    if (offset > 0.0) {
        for (double& r : rhythmT)
            r += offset;
        // The first breakpoint now lies at the offset: with 1.5, the times 0.0 and 1.5 carry the
        // same tempo.
        rhythmT.insert(rhythmT.begin(), 0.0);
        tempi.insert(tempi.begin(), tempi.front());
    }
}

void CMidiParserAnalysis::createTempoMap(CTempoMap& map, double offset) const
{
    std::vector<double> rhythmT;
    std::vector<double> tempi;
    tempoChanges(offset, rhythmT, tempi);
    map.setFromRhythmT(rhythmT, tempi);
}
