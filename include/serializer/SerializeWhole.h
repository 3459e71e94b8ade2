#pragma once

#include "serializer/CSerializer.h"

#include <utility>

// Stores a record, or reads it all or nothing: fields(record, ser) writes the
// record's body; reading runs fields(fresh, ser) on fresh (the state a read
// starts from) and takes it over only when the stream is still Ok, so a
// damaged or truncated record leaves the record as it was. A newer version
// (WrongVersionException) passes through, likewise leaving the record
// unchanged. Returns true when the record was written or read.
template <typename Record, typename Fields>
bool serializeWhole(CSerializer& ser, Record& record, Record fresh, Fields fields)
{
    if (ser.isStoring()) {
        fields(record, ser);
        return true;
    }
    fields(fresh, ser);
    if (!ser.isStreamOk())
        return false;
    record = std::move(fresh);
    return true;
}
