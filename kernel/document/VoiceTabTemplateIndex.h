#pragma once

#include <QCoreApplication>
#include <QString>
#include <QVector>

struct RecogMethodInfo;
class RecogInstrSet;

// The address of one built-in arrangement: seven choices, one per step of the
// template pop-up (recognition scheme, ensemble, singing, what the melody
// instrument plays, voice range of the singing voice, notation or difficulty,
// instrumental melody). Which values a choice may take depends on the choices
// before it, on the recognition method and on the instrument set; 0 in a
// field from singing on means the choice is not offered. -1 in every field
// means no template. A plain value, ordered field by field.
class VoiceTabTemplateIndex
{
    Q_DECLARE_TR_FUNCTIONS(VoiceTabTemplateIndex)

public:
    enum { FieldCount = 7 };

    VoiceTabTemplateIndex() = default;
    VoiceTabTemplateIndex(int scheme, int ensemble, int singing, int melodyKind, int voiceRange, int variant,
                          int instrMelody);

    bool operator==(const VoiceTabTemplateIndex& other) const;
    bool operator!=(const VoiceTabTemplateIndex& other) const { return !(*this == other); }
    // Field by field, scheme first.
    bool operator<(const VoiceTabTemplateIndex& other) const;

    // Field d (0 scheme .. 6 instrMelody); d must lie in 0..6.
    int field(int d) const;
    void setField(int d, int value);
    // Every field -1.
    bool isNone() const;

    // The values field d may take given the fields before it, in the order
    // the pop-up lists them; the default into *defaultOut when asked. Only
    // the ensemble list can be empty (for a scheme outside 0..3), with the
    // default -1.
    QVector<int> allowedValues(int d, const RecogMethodInfo& info, const RecogInstrSet& set,
                               int* defaultOut = nullptr) const;
    // All fields -1, then field by field the default of its allowed values.
    void setDefault(const RecogMethodInfo& info, const RecogInstrSet& set);
    // Field by field: a value that the list computed from the fields before
    // it (as already corrected) does not hold becomes the default.
    void normalize(const RecogMethodInfo& info, const RecogInstrSet& set);

    // Texts of the pop-up, translated in the context "VoiceTabTemplateIndex";
    // empty for values without a text.
    static QString ensembleText(int ensemble);
    // The heading above an ensemble in the ensemble list, or empty.
    static QString ensembleSectionText(int ensemble, const RecogMethodInfo& info, const RecogInstrSet& set);
    QString melodyKindLabel() const;
    static QString melodyKindText(int melodyKind);
    static QString voiceRangeText(int voiceRange);
    QString variantLabel() const;
    static QString variantText(int variant);

    static bool isTonePerTone(int scheme) { return scheme == 0 || scheme == 2; }
    static bool isHolistic(int scheme) { return scheme == 1 || scheme == 3; }
    static bool singingOwnStaff(int singing) { return singing == 4 || singing == 6; }
    static bool singingIntegrated(int singing) { return singing == 5 || singing == 6; }
    static int singingFromChecks(bool ownStaff, bool integrated)
    {
        return ownStaff ? (integrated ? 6 : 4) : (integrated ? 5 : 3);
    }
    static bool instrMelodyOwnStaff(int instrMelody) { return instrMelody == 2 || instrMelody == 4; }
    static bool instrMelodyIntegrated(int instrMelody) { return instrMelody == 3 || instrMelody == 4; }
    static int instrMelodyFromChecks(bool ownStaff, bool integrated)
    {
        return ownStaff ? (integrated ? 4 : 2) : (integrated ? 3 : 1);
    }
    static bool separatorBeforeEnsemble(int ensemble) { return ensemble == 4 || ensemble == 7 || ensemble == 9; }
    static bool separatorBeforeVariant(int variant) { return variant == 3; }
    // A tenor or bass singing voice integrated into this pop accompaniment is
    // written an octave higher.
    static bool octavedIntegration(int scheme, int ensemble)
    {
        return scheme == 2 && (ensemble == 1 || ensemble == 3 || ensemble == 11);
    }
    // The instrument set's voice range index (0..3) of a voice range; -1
    // when none is offered.
    static int voiceRangeIndex(int voiceRange) { return voiceRange - 1; }
    // MIDI pitch range of a voice range (1 soprano .. 4 bass), five semitones
    // wider on both sides with widen; other values leave the outputs alone.
    static void voiceRangePitches(int voiceRange, bool widen, int& lowest, int& highest);

    int scheme = -1;      // 0/1 tone by tone/holistic in pool 0, 2/3 in pool 1
    int ensemble = -1;    // 0..27
    int singing = -1;     // 1 none, 2 own staff; pool-1 tone by tone 3..6
    int melodyKind = -1;  // 1..6
    int voiceRange = -1;  // 1 soprano .. 4 bass
    int variant = -1;     // 1..13: notation, chord difficulty or motion
    int instrMelody = -1; // 1..4, pool-1 tone by tone only
};
