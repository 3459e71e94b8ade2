#pragma once

#include "neural/EnsRecogValues.h"
#include "neural/ToneSeg.h"

#include <QVector>

#include <vector>

class CBackgrWorkProt;
class CTempoMap;
class OnsetSegmentData;
class RecogParams;
class ToneRecog;
class VoiceGroups;

// The cluster voice recogniser (recognition methods above 3): turns the onset
// segment data of a transcription into the tones of its ensemble voices. For
// every chain of voices it lists, segment by segment, the candidate
// assignments of the sounding pitches to the voices (with chords where a voice
// allows them), finds the best sequence of assignments with a best-path
// search over the segments and turns it into tones. Loads no network and
// keeps nothing between calls; the candidates of a segment are evaluated in
// parallel on Qt's global thread pool from parallelThreshold() candidates on.
class NeuroRecog2
{
public:
    NeuroRecog2() = default;

    // A null pointer is fatal. The recogniser is not owned.
    void init(ToneRecog* toneRecog);
    bool isInit() const { return m_initialised; }

    // Fills result with one list of tones per voice. links holds one melody
    // voice per voice (-1 for none). key (fifths) is clamped to -6 .. 6.
    // True when complete, false when prot reported cancellation. Fatal
    // without init, without voices or with a link count other than the voice
    // count.
    bool doRecog(int instrPool, const OnsetSegmentData& data, const RecogParams& params,
                 const QVector<EnsRecogValues>& voices, const QVector<int>& links, int startTicks,
                 const CTempoMap& tempoMap, int key, std::vector<std::vector<ToneSeg>>& result,
                 CBackgrWorkProt* prot) const;

    // Recognises one chain (lowest voice first) of a group and writes the
    // tones of its voices into result; false when cancelled.
    bool recogCluster(int instrPool, const OnsetSegmentData& data, const RecogParams& params,
                      const QVector<EnsRecogValues>& voices, const QVector<int>& links, int startTicks, int key,
                      const VoiceGroups& groups, int group, const std::vector<std::vector<int>>& durTable,
                      std::vector<std::vector<ToneSeg>>& result, const std::vector<int>& chain,
                      CBackgrWorkProt* prot) const;

    // Segments with at least this many candidates are evaluated in parallel
    // (100; tests lower it to force the parallel branch).
    int parallelThreshold() const { return m_parallelThreshold; }
    void setParallelThreshold(int candidates) { m_parallelThreshold = candidates; }

private:
    bool m_initialised = false;
    ToneRecog* m_toneRecog = nullptr;
    int m_parallelThreshold = 100;
};
