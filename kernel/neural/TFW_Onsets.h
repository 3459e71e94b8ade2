#pragma once

#include "neural/FeatureMatrix.h"
#include "neural/TFModelLocation.h"

#include <QString>

#include <array>
#include <memory>

class CBackgrWorkProt;
class RecogInstrSet;
class ToneRecog;

// The program's one onset runner. The kernel owns it and hands it to the
// recognition, which runs the onset network that fits the instrument set.
// It keeps where the networks are found; no network is loaded until the
// first recognition asks for one.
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

    // Runs the onset network of the instrument set over the recogniser's
    // samples and keeps the result matrices; false when the run failed or was
    // cancelled (the result matrices are then empty). A set whose instrument
    // count is not instrCount is fatal.
    bool doRecog(ToneRecog* toneRecog, const RecogInstrSet& instrSet, CBackgrWorkProt* prot);
    // Forgets the result matrices.
    void clear();

    static constexpr int numHarmonics = 16;    // harmonics per pitch in the network input
    static constexpr int windowFrames = 3500;  // time samples per network input item
    static constexpr int instrCount = 3;       // instruments per group
    static constexpr int outputStride = 704;   // output values per time sample
    static constexpr int contextFrames = 200;  // context samples at each window end
    static constexpr int BATCH_SIZE = 4;       // windows per network run
    static constexpr double runTimeConstant = 50.0;

    // Pivot of the activation stretch of the pop network's values.
    double stretchPivot = 0.1;

    // The results of the last recognition, one slot per instrument of the
    // group and slot instrCount for all instruments together: "onset" (a tone
    // begins) and "on" (a tone sounds), rows the recogniser's pitch range,
    // one column per sample. Null between recognitions.
    std::array<std::unique_ptr<FeatureMatrix>, instrCount + 1> onsetMatrices;
    std::array<std::unique_ptr<FeatureMatrix>, instrCount + 1> onMatrices;

private:
    TFModelLocation m_location;
    QString m_modelName;
};
