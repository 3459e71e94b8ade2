#pragma once

class CSerializer;

// What a recording contains and which instruments are selected. It selects
// the onset model and the instrument pool of a transcription, and is stored
// in the project file. A plain value type.
class RecogInstrSet
{
public:
    enum Kind { PianoOnly = 0, Classical = 1, Pop = 2 };

    RecogInstrSet() = default;
    RecogInstrSet(int kind, bool withSinging, int mask) : kind(kind), withSinging(withSinging), mask(mask) {}

    bool operator==(const RecogInstrSet& other) const
    {
        return kind == other.kind && withSinging == other.withSinging && mask == other.mask;
    }
    bool operator!=(const RecogInstrSet& other) const { return !(*this == other); }

    // kind != piano only, or with singing.
    bool isNotPianoOnly() const { return kind != PianoOnly || withSinging; }
    bool isPop() const { return kind == Pop; }
    bool isNotPop() const { return kind != Pop; }
    // The instrument pool of the set: 1 for pop, else 0.
    int pool() const { return kind == Pop ? 1 : 0; }
    // The instrument count of the set's pool.
    int instrCount() const;
    // A pop set with singing (the only pool with a vocals class).
    bool hasSeparateVocals() const;

    // Version 3: int32 version, int32 kind, byte withSinging, int32 mask.
    // Version 2 stores a "piano only" int in place of the kind, version 1 no
    // kind at all. Reading starts from the defaults; a newer version throws
    // WrongVersionException.
    void serialize(CSerializer& ser);

    // 0 piano only, 1 classical music without singing, 2 pop.
    int kind = Classical;
    bool withSinging = false;
    // Instrument mask over the set's pool.
    int mask = 1;
};
