#pragma once

#include "neural/EnsRecogValues.h"
#include "neural/NeuroResearchRecord.h"
#include "neural/ToneSeg.h"

#include <QVector>

#include <vector>

class AreaPartition;
class CBackgrWorkProt;
class CTempoMap;
class RecogParams;
class ToneAreaData;
class ToneRecog;
class VoiceGroups;

// The tone-area voice recogniser (recognition methods up to 3): turns the
// tone areas of a transcription into the tones of its ensemble voices. For
// every chain of voices it divides each segment's rows among the voices by
// their shares of the energy, gives each tone area to the voice that got
// most of its energy, finds each voice's best pitch path through the
// segments, turns the path into tones where it is loud enough and adds chord
// tones to the voices that allow chords. Loads no network and keeps nothing
// between calls; reads the tone areas through their own lock.
class NeuroRecog
{
public:
    NeuroRecog() = default;

    // A null pointer is fatal. The recogniser is not owned.
    void init(ToneRecog* toneRecog);
    bool isInit() const { return m_initialised; }

    // Fills result with one list of tones per voice (research, when given,
    // with one record per chain). True when complete, false when prot
    // reported cancellation. Fatal without init or without voices.
    bool doRecog(ToneAreaData* areas, const RecogParams& params, const QVector<EnsRecogValues>& voices,
                 int startTicks, const CTempoMap& tempoMap, int key, std::vector<std::vector<ToneSeg>>& result,
                 CBackgrWorkProt* prot, std::vector<NeuroResearchRecord>* research) const;

    // The row ranges [lo, hi) of n voices within rows low .. top of one
    // segment, from the cumulative energies C (C[0] = 0, C[top - low + 1] the
    // total) and the n - 1 split points q (shares of the total).
    static void splitRange(int n, int low, int top, const std::vector<double>& C, const std::vector<double>& q,
                           std::vector<int>& lo, std::vector<int>& hi);

private:
    struct Inputs;
    struct Chain;

    bool recogChain(const Inputs& in, const VoiceGroups& groups, int group, const std::vector<int>& chain,
                    int& progressCounter) const;
    // Reads the chain's row energies, entries and energies below every row
    // per segment from the tone areas.
    void readChain(const Inputs& in, Chain& ch) const;
    // The row ranges [lo, hi) of the chain positions in segment j, before
    // they are clamped into the voices' own rows.
    void segmentRanges(const Inputs& in, const Chain& ch, int j, std::vector<double>& C, AreaPartition& partition,
                       std::vector<int>& lo, std::vector<int>& hi) const;
    // Gives every tone area of the chain's rows to the position that owns
    // most of its energy (the lower one of equal shares).
    static void assignToneOwners(Chain& ch);
    void recogVoice(const Inputs& in, Chain& ch, int k) const;
    void recogChords(const Inputs& in, Chain& ch) const;
    // 1 loud, -1 quiet, 0 in between: the mean energy per tick of a row over
    // chain segment j against the reference level there.
    int loudness(const Inputs& in, const Chain& ch, int voice, int row, int j) const;
    // The tones of a voice in document time: each end is moved to the row's
    // release within the tone's last segment, then begin and end are moved by
    // the window centre, within the recording.
    void settleToneTimes(const Inputs& in, const Chain& ch, std::vector<ToneSeg>& tones) const;
    // The tick (tone-area samples) at which a tone of row over begin .. end
    // is released within its last segment (which starts at last): the first
    // tick from which the row's carpet peak stays below half the largest peak
    // of the window length before it, to the end; end when there is none.
    int releaseTick(const Inputs& in, int row, int begin, int last, int end) const;

    bool m_initialised = false;
    ToneRecog* m_toneRecog = nullptr;
};
