/*
 * Resets, hashes and stores the quantisation settings, in a versioned binary stream and as JSON.
 * The binary reader fills locals first and commits them together, whereas the JSON reader resets
 * the object and then overwrites it key by key.
 */
#include "music/CQuantSettings.h"

#include "serializer/CSerializer.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

void CQuantSettings::setUndefined()
{
    raster = 255;
    rest0 = 255;
    triplet = 255;
    minChordTimeMs = -1;
}

unsigned int CQuantSettings::hash() const
{
    // With the defaults, 10000 ^ 1 ^ 8 ^ 8 gives 10001. Equal raster and rest0 cancel out, so
    // differing settings can share a hash and equality must still be tested.
    return static_cast<unsigned int>(int(minChordTimeMs)) ^ triplet ^ rest0 ^ raster;
}

void CQuantSettings::serialize(CSerializer& ser)
{
    int version = 2;
    ser.serInt32(version);
    unsigned char r = raster;
    unsigned char r0 = rest0;
    unsigned char t = triplet;
    ser.serBYTE(r);
    ser.serBYTE(r0);
    // Version 1 streams hold no triplet byte; reading one anyway would misalign the value behind
    // it.
    if (version >= 2)
        ser.serBYTE(t);
    else
        t = 0;
    // The undefined -1 travels as 65535, and the signed cast at the end restores it.
    unsigned short m = static_cast<unsigned short>(minChordTimeMs);
    ser.serUSHORT(m);
    if (ser.isStoring() || !ser.isStreamOk())
        return;
    raster = r;
    rest0 = r0;
    triplet = t;
    minChordTimeMs = static_cast<std::int16_t>(m);
}

namespace {
// The JSON number rounded floor(x + 0.5); a non-numeric value reads as 0.
int quantSettingsJsonInt(const QJsonValue& value)
{
    const double x = value.toDouble(0.0);
    const double r = std::floor(x + 0.5);
    // The negated test also catches NaN, so the final cast to int sees only values in range.
    if (!(r > -2147483648.0))
        return std::numeric_limits<int>::min();
    if (r > 2147483647.0)
        return std::numeric_limits<int>::max();
    return int(r);
}
} // namespace

void CQuantSettings::fromJson(const QJsonObject& json)
{
    *this = CQuantSettings();
    if (json.contains(QLatin1String("raster")))
        raster = static_cast<std::uint8_t>(quantSettingsJsonInt(json.value(QLatin1String("raster"))));
    if (json.contains(QLatin1String("rest0")))
        rest0 = static_cast<std::uint8_t>(quantSettingsJsonInt(json.value(QLatin1String("rest0"))));
    if (json.contains(QLatin1String("triplet")))
        triplet = static_cast<std::uint8_t>(quantSettingsJsonInt(json.value(QLatin1String("triplet"))));
    if (json.contains(QLatin1String("minChordTimeMs")))
        minChordTimeMs =
            static_cast<std::int16_t>(quantSettingsJsonInt(json.value(QLatin1String("minChordTimeMs"))));
}

QJsonObject CQuantSettings::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("raster"), int(raster));
    json.insert(QStringLiteral("rest0"), int(rest0));
    json.insert(QStringLiteral("triplet"), int(triplet));
    json.insert(QStringLiteral("minChordTimeMs"), int(minChordTimeMs));
    return json;
}
