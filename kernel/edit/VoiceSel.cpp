/*
 * Decides which voices pass from mode, and looks at the flags only when mode is neither All nor
 * CursorVoice. Any other number, including one read from a stream, therefore acts like Custom.
 */
#include "edit/VoiceSel.h"

#include "serializer/CSerializer.h"

bool VoiceSel::contains(int voice, int cursorVoice) const
{
    switch (mode) {
    case All: return true;
    case CursorVoice: return voice == cursorVoice;
    default: return voiceFlag(voice);
    }
}

bool VoiceSel::containsAll(int count) const
{
    switch (mode) {
    case All: return true;
    case CursorVoice: return count == 1;
    default:
        for (int v = 0; v < count; ++v) {
            if (!voiceFlag(v))
                return false;
        }
        return true;
    }
}

bool VoiceSel::voiceFlag(int voice) const
{
    return voice >= 0 && voice < voices.size() && voices.at(voice);
}

void VoiceSel::setVoiceFlags(const QVector<bool>& flags)
{
    voices = flags;
    // The flags 1,0,1,0,0 become 1,0,1, and a list without a set flag becomes empty.
    while (!voices.isEmpty() && !voices.last())
        voices.removeLast();
}

void VoiceSel::serialize(CSerializer& ser)
{
    if (!ser.isStoring())
        *this = VoiceSel();
    int version = 1;
    ser.serVersion(version);
    ser.serInt32(mode);
    serializeFlags(ser);
}

void VoiceSel::serializeFlags(CSerializer& ser)
{
    // The flags carry a version number of their own, separate from the one serialize writes before
    // the mode.
    int version = 1;
    ser.serVersion(version);
    if (!ser.isStoring())
        voices.clear();
    ser.serVector(voices);
}
