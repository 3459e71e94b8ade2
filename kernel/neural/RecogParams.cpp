/*
 * Holds the sensitivity settings, stores them by version and converts them for the onset analysis.
 * Thresholds are kept as factors whose reciprocals onsetParams places on a logarithmic scale, so a
 * larger factor gives a lower position.
 */
#include "neural/RecogParams.h"

#include "serializer/SerializeWhole.h"

#include <cmath>

void RecogParams::setDefaults(const RecogInstrSet& instrSet)
{
    *this = RecogParams();
    if (instrSet.isPop()) {
        topPitchBonus = 300.0;
        bottomPitchBonus = 300.0;
        stepBonus = 150.0;
    } else if (instrSet.withSinging) {
        // The inverse of thresholdPos: 1 / volThreshF becomes 0.02 * 2500^0.2, which maps back to
        // 0.2.
        volThreshF = 1.0 / (0.02 * std::pow(2500.0, 0.2));
        sharpness = 4;
    }
}

int RecogParams::levelIndex() const
{
    // A sharpness of 14 gives 1, 15 gives 2.
    return int(std::floor(sharpness / 10.0 + 0.5));
}

bool RecogParams::operator!=(const RecogParams& other) const
{
    return !(volThreshF == other.volThreshF && volThreshFSinging == other.volThreshFSinging &&
             sharpness == other.sharpness && anyTimbre == other.anyTimbre &&
             valueScaleMax == other.valueScaleMax && topPitchBonus == other.topPitchBonus &&
             bottomPitchBonus == other.bottomPitchBonus && stepBonus == other.stepBonus);
}

void RecogParams::serialize(CSerializer& ser)
{
    serializeWhole(ser, *this, RecogParams(), [](RecogParams& r, CSerializer& s) { r.serializeFields(s); });
}

void RecogParams::serializeFields(CSerializer& ser)
{
    int version = 4;
    ser.serVersion(version);
    ser.serDouble(volThreshF);
    if (version >= 4)
        ser.serDouble(volThreshFSinging);
    if (version >= 2) {
        ser.serInt32(sharpness);
        ser.serBool(anyTimbre);
    } else {
        // Version 1 stored whole levels, so 2 is read as 20 tenths.
        int wholeUnits = 0;
        ser.serInt32(wholeUnits);
        sharpness = wholeUnits * 10;
        anyTimbre = false;
    }
    if (version >= 3) {
        ser.serDouble(valueScaleMax);
        ser.serDouble(topPitchBonus);
        ser.serDouble(bottomPitchBonus);
        ser.serDouble(stepBonus);
    }
}

double RecogParams::thresholdPos(double v)
{
    const double pos = std::log(v / 0.02) / std::log(2500.0);
    // The negated test also catches NaN, which a negative v produces; v = 0 gives minus infinity
    // and ends at 0 too. For v = 1 the position is 0.5.
    if (!(pos > 0.0))
        return 0.0;
    return pos > 1.0 ? 1.0 : pos;
}

OnsetSegmentParams RecogParams::onsetParams(double stdPitch, const RecogInstrSet& instrSet) const
{
    OnsetSegmentParams params;
    params.stdPitch = stdPitch;
    params.instrSet = instrSet;
    params.m_bCalcIntens = true;
    params.sensitivity = thresholdPos(1.0 / volThreshF);
    params.sensitivity2 = thresholdPos(1.0 / volThreshFSinging);
    params.resolution = sharpness / 40.0;
    params.assignInstr = anyTimbre;
    return params;
}
