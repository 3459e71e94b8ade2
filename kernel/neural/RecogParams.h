#pragma once

#include "recog/OnsetValues2.h"
#include "recog/RecogInstrSet.h"

class CSerializer;

// The sensitivity settings of a whole transcription: volume thresholds, the
// detail level and the score weights of the cluster recognition. A plain
// value; the first member of the recognition result.
class RecogParams
{
public:
    RecogParams() = default;

    // The defaults; for a pop set the three score weights 300, 300 and 150;
    // otherwise, for a set with singing, a volume threshold factor whose
    // reciprocal lies at 0.2 on the threshold scale and the detail level 4.
    void setDefaults(const RecogInstrSet& instrSet);

    // sharpness / 10 rounded, halves upward: the detail level 0 .. 4.
    int levelIndex() const;

    // Any field differs (doubles by value, so NaN always differs).
    bool operator!=(const RecogParams& other) const;
    bool operator==(const RecogParams& other) const { return !(*this != other); }

    // Version 4: volThreshF, volThreshFSinging (v4), sharpness (v2 on; v1 an
    // int in whole units), anyTimbre (v2 on; v1 false), the four weights (v3
    // on). Reading starts from the defaults; a newer version throws
    // WrongVersionException; a record that the stream cannot deliver
    // completely leaves this one unchanged and the stream status not Ok.
    void serialize(CSerializer& ser);

    // The onset segment parameters for the standard pitch and instrument set:
    // threshold positions of 1 / volThreshF and 1 / volThreshFSinging,
    // detail fraction sharpness / 40, any timbre.
    OnsetSegmentParams onsetParams(double stdPitch, const RecogInstrSet& instrSet) const;

    // The position of v on the logarithmic scale 0.02 .. 50, clamped to 0 .. 1.
    static double thresholdPos(double v);

    double volThreshF = 1.0;        // instruments; larger is a higher threshold
    double volThreshFSinging = 1.0; // singing
    int sharpness = 20;             // detail level in tenths, 0 .. 40
    bool anyTimbre = true;          // also tones of unknown timbres
    // Cluster recognition: upper end of the value scale. It spans more than the
    // top-pitch bonus, so that a pitch that begins with no strength of its own
    // (an overtone onset of the onset networks) cannot win over the strong
    // fundamental that begins with it on the bonus alone.
    double valueScaleMax = 60.0;
    double topPitchBonus = 50.0;    // cluster recognition: highest startable pitch
    double bottomPitchBonus = 25.0; // cluster recognition: lowest startable pitch
    double stepBonus = 50.0;        // cluster recognition: small steps

private:
    void serializeFields(CSerializer& ser);
};
