#pragma once

#include "zoreduv_global.h"

#include <QMetaType>

class QSettings;
class QString;

// The preference for writing the black keys during note input: one flag per
// black key counted upwards from the major tonic of the key in effect
// (+1, +3, +6, +8, +10 semitones); true spells the key as a sharp of the
// lower degree, false as a flat of the upper degree.
class ZOREDUV_EXPORT ClavAlteration
{
public:
    static constexpr int NKEYS = 5;

    bool sharp[NKEYS];

    ClavAlteration();   // the major preset

    void setMajor();    // true, false, true, true, false: C sharp, E flat, F sharp, G sharp, B flat
    void setMinor();    // all sharps

    bool operator==(const ClavAlteration &other) const;
    bool operator!=(const ClavAlteration &other) const { return !(*this == other); }

    // Stores the flags under "sharp0" … "sharp4" in the given group, or loads
    // them; missing keys load as the major preset.
    void serialize(QSettings *settings, const QString &group, bool store);
};

Q_DECLARE_METATYPE(ClavAlteration)
