#pragma once

#include "neural/EnsRecogValues.h"
#include "neural/ToneSeg.h"

#include <QVector>

#include <cstdint>
#include <vector>

class OnsetSegmentData;
class RecogParams;
class ToneRecog;
class VoiceGroups;

// Combined state and value of a chain pitch in one segment: state 0 a tone
// begins, 1 a tone sounds on, 2 no tone.
struct SegState
{
    std::int32_t state = 2;
    float value = 0.0f;
};

// One assignment of pitches to the voices of a chain, as a plain value: per
// chain position a list of pitch indices (empty when the voice rests; the
// main pitch first, then the lower chord tones descending) and a state (0 a
// tone begins, 1 it sounds on, 2 rest).
struct VoiceState
{
    std::vector<std::vector<int>> pitches;
    std::vector<int> states;

    bool operator==(const VoiceState& other) const
    {
        return pitches == other.pitches && states == other.states;
    }
};

// The distinct pitch lists that one chain position takes in the candidates
// of a segment; list 0 is the rest (empty, state 2).
struct ClusterLists
{
    std::vector<std::int32_t> start;
    std::vector<std::int32_t> length;
    std::vector<std::int32_t> state;
    std::vector<int> pitches;

    int count() const { return int(start.size()); }
    const int* list(int id) const { return pitches.data() + start[size_t(id)]; }
    void clear();
    int add(const std::vector<int>& list, int listState);
};

// The candidate states of one segment in enumeration order: per candidate
// one list id per chain position, its score (-1 while unreachable) and its
// best predecessor in the segment before (-1 when none).
struct ClusterSegment
{
    int voiceCount = 0;
    int count = 0;
    std::vector<ClusterLists> lists;
    std::vector<std::uint16_t> ids;
    std::vector<double> score;
    std::vector<std::int32_t> pred;

    int listId(int candidate, int k) const { return ids[size_t(candidate) * size_t(voiceCount) + size_t(k)]; }
    int stateOf(int candidate, int k) const { return lists[size_t(k)].state[size_t(listId(candidate, k))]; }
};

// The working data of one chain of the cluster voice recognition: the
// combined segment states of the chain's pitches with their value scale,
// onset, value, extension and onset-index tables, the melody that blocks
// the chain, the score weights, and the candidate enumeration and scoring
// that the best-path search of NeuroRecog2 runs on. Pitch index 0 is the
// chain's base pitch (its bottom voice's effective lowest pitch). Tables
// over pitch and segment are indexed [p * segCount + j].
class ClusterCtx
{
public:
    ClusterCtx() = default;

    // Fills every table for the chain (lowest voice first) of a group; the
    // melody tones (may be null) block the chain's top; the tones that other
    // voices already deliver (may be null) are not begun a second time.
    // False, with nothing filled, when the group lists no instruments.
    bool prepare(const ToneRecog& toneRecog, int pool, const OnsetSegmentData& data, const RecogParams& params,
                 const QVector<EnsRecogValues>& voices, const VoiceGroups& groups, int group,
                 const std::vector<int>& chain, const std::vector<ToneSeg>* melody,
                 const std::vector<ToneSeg>* delivered = nullptr);

    // The candidate states of segment j in enumeration order (the all-rest
    // state first); scores and predecessors start at -1.
    void enumerate(int j, ClusterSegment& out) const;

    // The candidates' scores and predecessors of segment t, from the scores
    // of the segment before (null for t = 0) and the chord-duration table;
    // serial or in parallel over the candidates.
    void evaluate(int t, ClusterSegment& cur, const ClusterSegment* prev,
                  const std::vector<std::vector<int>>& durTable, bool serial) const;

    // The score of state s in segment t after state prev.
    double scoreState(int t, const VoiceState& s, const VoiceState& prev) const;

    VoiceState stateOf(const ClusterSegment& seg, int candidate) const;

    const SegState& seg(int p, int j) const { return segState[idx(p, j)]; }
    bool isValued(int p, int j) const { return valued[idx(p, j)] != 0; }
    bool isExtended(int p, int j) const { return extended[idx(p, j)] != 0; }
    bool isHardOnset(int p, int j) const { return hardOnset[idx(p, j)] != 0; }
    int onsetAt(int p, int j) const { return onsetIndex[idx(p, j)]; }

    int voiceCount = 0;
    int segCount = 0;
    int pitchCount = 0;
    std::vector<SegState> segState;
    std::vector<char> hardOnset;
    std::vector<char> valued;
    std::vector<char> extended;
    std::vector<int> lowestStart;
    std::vector<int> highestStart;
    std::vector<int> nearestVoice;
    double restValue = 1.0;
    double valueTop = 2.0;
    double topBonus = 0.0;
    double bottomBonus = 0.0;
    double nearestBonus = 1.0;
    double onsetBonusSoft = 0.0;
    double onsetBonusHard = 0.0;
    double stepBonusAfterExtension = 0.0;
    double stepBonusFull = 0.0;

    std::vector<int> onsetIndex;
    std::vector<int> melodyMax;
    std::vector<int> melodyMin;
    std::vector<int> melodyCount;
    std::vector<char> chordAllowed;
    std::vector<int> chordMinDur;
    bool anyMinDur = false;

    // The chain and what the search needs of its voices (per chain position).
    std::vector<int> chain;
    int basePitch = 0;
    int rowOffset = 0;
    std::vector<int> effMin;
    std::vector<int> effMax;
    std::vector<int> chordsMaxTones;
    std::vector<int> chordsMaxInterval;
    int t03 = 0;
    int tExt = 0;
    int topFloor = 0;
    int bottomCeiling = 0;
    bool limitTop = false;
    bool limitBottom = false;
    std::vector<std::int32_t> bounds;
    // An onset of the chain at most this share of the value of an onset
    // 12 or 19 semitones below it in the same segment is that tone's
    // overtone: it has no strength of its own; two octaves below, where the
    // harmonic is weaker, at most overtoneShareFar. (Measured through the
    // whole program: overtones lie mostly below 0.1, with the strong
    // harmonics of strings and voices up to about 0.5; true upper tones
    // mostly above 0.2, a melody two octaves over a piano bass from 0.1.)
    static constexpr double overtoneShare = 0.2;
    static constexpr double overtoneShareFar = 0.1;

private:
    size_t idx(int p, int j) const { return size_t(p) * size_t(segCount) + size_t(j); }
    void buildSegmentTables(int pool, const OnsetSegmentData& data, const std::vector<int>& instruments,
                            const std::vector<ToneSeg>* melody, const std::vector<ToneSeg>* delivered);
    // Takes out the onsets of the chain whose sound is explained otherwise
    // (dropExplainedOnsets in the .cpp file).
    void dropExplainedOnsets(const OnsetSegmentData& data, const std::vector<ToneSeg>* delivered);
    // The value, bonus and onset terms of a state, all positions in order.
    double ownTerms(int t, const int* const* lists, const int* lengths, const int* states) const;
    // The step term of one position's list s (in segment t) after list q.
    double stepTerm(int t, const int* s, int sLength, int sState, const int* q, int qLength, int qState) const;
};
