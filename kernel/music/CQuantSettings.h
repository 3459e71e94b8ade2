#pragma once

#include <QJsonObject>

#include <cstdint>

class CSerializer;

// The rhythm quantisation settings of a voice or of a whole transcription.
// Each field has an undefined value (raster, rest0 and triplet 255,
// minChordTimeMs -1) that a per-tone or per-voice record uses for "the
// global setting applies". A plain value type.
class CQuantSettings
{
public:
    enum Undefined { undefined };

    // 8, 8, triplets, 10000 ms.
    CQuantSettings() = default;
    // Every field undefined.
    explicit CQuantSettings(Undefined) { setUndefined(); }

    void setUndefined();

    bool operator==(const CQuantSettings& other) const
    {
        return raster == other.raster && rest0 == other.rest0 && triplet == other.triplet &&
               minChordTimeMs == other.minChordTimeMs;
    }
    bool operator!=(const CQuantSettings& other) const { return !(*this == other); }

    // minChordTimeMs (sign-extended) ^ triplet ^ rest0 ^ raster.
    unsigned int hash() const;

    // int32 version 2; raster, rest0 and (version 2 on) triplet as bytes;
    // minChordTimeMs as unsigned 16 bits. Version 1 reads triplet as false.
    void serialize(CSerializer& ser);

    // Keys "raster", "rest0", "triplet" (1 or 0) and "minChordTimeMs", all
    // JSON integers. Reading starts from the defaults and takes every key
    // present, rounded floor(x + 0.5).
    void fromJson(const QJsonObject& json);
    QJsonObject toJson() const;

    // Denominator of the quantisation grid (8 = eighths).
    std::uint8_t raster = 8;
    // Denominator of the shortest written rest; 0 closes every gap.
    std::uint8_t rest0 = 8;
    // Whether triplet positions may be chosen: 1 yes, 0 no, 255 undefined.
    // Held in a byte, not a bool, so that the undefined value survives.
    std::uint8_t triplet = 1;
    // Onsets further apart than this are never merged into one chord.
    std::int16_t minChordTimeMs = 10000;
};

inline unsigned int qHash(const CQuantSettings& q, unsigned int seed = 0)
{
    return q.hash() ^ seed;
}
