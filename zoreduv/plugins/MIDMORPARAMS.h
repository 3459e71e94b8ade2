#pragma once

// The settings of a MIDI import, handed unchanged to the MIDI import plug-in;
// the meaning of the fourteen values is the plug-in's.
struct MIDMORPARAMS
{
    static constexpr int count = 14;
    int values[count] = {};

    // The values an import without settings of its own uses.
    static MIDMORPARAMS importDefaults()
    {
        MIDMORPARAMS p;
        const int defaults[count] = { 4, 1, 0, 120, 180, 4, 6, 4, 4, 0, 0, 1, 3, -1 };
        for (int i = 0; i < count; ++i)
            p.values[i] = defaults[i];
        return p;
    }
};
