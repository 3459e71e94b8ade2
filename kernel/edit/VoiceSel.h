#pragma once

#include <QVector>

class CSerializer;

// Which voices a filter lets through: all of them, the single voice of the
// tone cursor, or a custom set of flags, one per voice index (a voice beyond
// the flags is not in the set). A plain value type.
class VoiceSel
{
public:
    enum Mode { All = 0, CursorVoice = 1, Custom = 2 };

    VoiceSel() = default;
    VoiceSel(int mode, const QVector<bool>& voices) : mode(mode), voices(voices) {}

    bool operator==(const VoiceSel& other) const { return mode == other.mode && voices == other.voices; }
    bool operator!=(const VoiceSel& other) const { return !(*this == other); }

    // Whether the voice passes: always in mode All, only the cursor voice in
    // mode CursorVoice, its flag in mode Custom.
    bool contains(int voice, int cursorVoice) const;
    // Whether voices 0 .. count-1 all pass (true for a count of 0 or less in
    // mode Custom; in mode CursorVoice only a count of 1).
    bool containsAll(int count) const;

    // The voice's flag; false below 0 and beyond the flags.
    bool voiceFlag(int voice) const;
    // Takes the flags without their trailing false entries, so that equal
    // sets compare equal whatever the voice count was.
    void setVoiceFlags(const QVector<bool>& flags);

    // Version 1: int32 version, int32 mode, then the flags as in
    // serializeFlags. Reading starts from the default (mode All, no flags).
    void serialize(CSerializer& ser);
    // Version 1: int32 version, int32 count, one byte per flag. Reading
    // empties the flags first. A newer version throws WrongVersionException.
    void serializeFlags(CSerializer& ser);

    int mode = All;
    QVector<bool> voices;
};
