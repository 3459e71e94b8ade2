#pragma once

#include <QMetaType>

class CSerializer;

// Tone editing options. A plain value.
class ToneEditSettings
{
public:
    ToneEditSettings() = default;

    bool operator==(const ToneEditSettings& o) const { return syncQuant == o.syncQuant; }
    bool operator!=(const ToneEditSettings& o) const { return !(*this == o); }

    // Version 1: int32 version, one byte syncQuant. A newer version throws
    // WrongVersionException.
    void serialize(CSerializer& ser);

    // Editing the quantised tone boxes moves the unquantised boundaries along.
    bool syncQuant = true;
};

Q_DECLARE_METATYPE(ToneEditSettings)
