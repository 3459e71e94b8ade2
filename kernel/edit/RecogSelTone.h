#pragma once

class RecogDoc;
class RecogTone;

// A reference to one tone of the recognition result: the voice and the
// tone's index in that voice's tone list. The default refers to no tone.
struct RecogSelTone
{
    RecogSelTone() = default;
    RecogSelTone(int voice, int index) : voice(voice), index(index) {}

    bool operator==(const RecogSelTone& other) const { return voice == other.voice && index == other.index; }
    bool operator!=(const RecogSelTone& other) const { return !(*this == other); }
    // By voice, then by index.
    bool operator<(const RecogSelTone& other) const
    {
        return voice != other.voice ? voice < other.voice : index < other.index;
    }

    // The voice exists in the voice table and the index in its tone list.
    bool isValid(const RecogDoc& doc) const;
    // The tone referred to; the caller guarantees isValid.
    RecogTone& tone(RecogDoc& doc) const;
    const RecogTone& tone(const RecogDoc& doc) const;

    int voice = -1;
    int index = 0;
};
