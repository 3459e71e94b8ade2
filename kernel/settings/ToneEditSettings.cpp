/*
 * Stores or reads syncQuant through a local, so a failed read leaves the default true.
 */
#include "settings/ToneEditSettings.h"

#include "serializer/CSerializer.h"

void ToneEditSettings::serialize(CSerializer& ser)
{
    bool sync = ser.isStoring() ? syncQuant : true;
    if (!ser.isStoring())
        syncQuant = true;
    int version = 1;
    ser.serVersion(version);
    ser.serBool(sync);
    if (!ser.isStoring() && ser.isStreamOk())
        syncQuant = sync;
}
