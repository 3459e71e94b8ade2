#pragma once

#include "neural/FeatureMatrix.h"
#include "neural/TFModelLocation.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

class CBackgrWorkProt;
class NetInputFeatures;
class RecogInstrSet;
class TFModel;
class ToneRecog;

// The program's one onset runner. The kernel owns it and hands it to the
// recognition, which runs the onset network that fits the instrument set
// over the whole recording: for every pitch of the piano range and every
// sample, per instrument of the group and for all together, the strength of
// a tone beginning ("onset") and of a tone sounding ("on").
//
// The network input is the harmonic stack of the semitone amplitudes
// ("d-ampl", log10(1 + 100 x)) of 3500-sample windows whose inner 3100
// samples are kept; windows run in batches of BATCH_SIZE. The loaded network
// stays between recognitions with the same network; a cancelled or failed
// recognition drops it, so the next one loads it afresh.
class TFW_Onsets
{
public:
    explicit TFW_Onsets(const TFModelLocation& location);
    ~TFW_Onsets();

    TFW_Onsets(const TFW_Onsets&) = delete;
    TFW_Onsets& operator=(const TFW_Onsets&) = delete;

    TFModelLocation location() const { return m_location; }
    // Name of the loaded network; empty when none is loaded.
    QString modelName() const { return m_modelName; }
    // The network that fits the instrument set: "onset-piano" for piano only,
    // "onset-pop" for the pop parts, "onset-ensemble" for everything else.
    static QString networkName(const RecogInstrSet& instrSet);
    // The network input of one window: windowFrames x networkPitches x
    // numHarmonics floats written to out (which the caller has zeroed), frame
    // f from sample start + f of the "d-ampl" matrix ampl (rows pitches 21 ..
    // 125); samples before 0 are skipped, filling stops at numSamples. The
    // training tools stack their input the same way.
    static void stackWindow(const FeatureMatrix& ampl, int numSamples, int start, float* out);

    // Runs the onset network of the instrument set over the recogniser's
    // samples and keeps the result matrices. False when cancelled or failed:
    // the result matrices are then released and the network dropped; a
    // failure (missing or damaged network, engine error) leaves its message
    // in lastError(), a cancel an empty lastError(). Never throws. A set whose
    // instrument count is not instrCount is fatal.
    bool doRecog(ToneRecog* toneRecog, const RecogInstrSet& instrSet, CBackgrWorkProt* prot);
    // Why the last doRecog failed (translated); empty after success or cancel.
    QString lastError() const { return m_lastError; }
    // Forgets the tone recognition, the features and the result matrices.
    void clear();

    static constexpr int numHarmonics = 16;    // harmonics per pitch in the network input
    static constexpr int windowFrames = 3500;  // time samples per network input item
    static constexpr int instrCount = 3;       // instruments per group
    static constexpr int outputStride = 704;   // output values per time sample (88 x 4 x 2)
    static constexpr int contextFrames = 200;  // context samples at each window end
    static constexpr int BATCH_SIZE = 4;       // windows per network run
    static constexpr double runTimeConstant = 50.0;
    // Semitones from the fundamental to harmonic k + 1: 12 log2(k + 1), rounded.
    static constexpr std::array<int, numHarmonics> harmonicOffsets = {0,  12, 19, 24, 28, 31, 34, 36,
                                                                      38, 40, 42, 43, 44, 46, 47, 48};
    static constexpr int networkPitches = 88;  // MIDI 21 .. 108
    static constexpr int networkLowPitch = 21;

    // Pivot of the activation stretch of the pop network's values.
    double stretchPivot = 0.1;

    // The results of the last recognition, one slot per instrument of the
    // group and slot instrCount for all instruments together: "onset" (a tone
    // begins) and "on" (a tone sounds), rows the recogniser's pitch range,
    // one column per sample. Null between recognitions.
    std::array<std::unique_ptr<FeatureMatrix>, instrCount + 1> onsetMatrices;
    std::array<std::unique_ptr<FeatureMatrix>, instrCount + 1> onMatrices;

private:
    void initSettings();
    bool recogBatches(const std::vector<int>& starts, const std::vector<int>& firstFrames,
                      const std::vector<int>& endFrames, CBackgrWorkProt* prot);
    void fillInput(int item, int start, std::vector<float>& input) const;
    bool fail(const QString& message);

    TFModelLocation m_location;
    QString m_modelName;
    std::unique_ptr<TFModel> m_model;
    std::unique_ptr<NetInputFeatures> m_features;
    ToneRecog* m_toneRecog = nullptr;
    int m_numSamples = 0;
    QString m_lastError;
};
