// The MIDI output latency of the sound settings.

#include "sound/SoundManagConfig.h"

#include <gtest/gtest.h>

TEST(soundout_Config, MidiOutLatency)
{
    struct Case
    {
        int stored;
        const char* device;
        int want;
    };
    // A stored value of 0 or more is the result as it stands, 0 included, whatever the device. A
    // negative one, -7 as well as -1, leaves the choice to the device name: 190 for the two
    // Microsoft names, 50 for the others here, the empty name among them.
    const Case cases[] = {
        {-1, "MIDI: Microsoft GS Wavetable Synth", 190},
        {-1, "MIDI: Microsoft MIDI Mapper", 190},
        {-1, "MIDI: Microsoft MIDI Mapper ", 50},   // names match exactly
        {-1, "Zezerer Soundfont", 50},
        {-1, "", 50},
        {-7, "MIDI: Microsoft GS Wavetable Synth", 190},
        {0, "MIDI: Microsoft GS Wavetable Synth", 0},
        {0, "", 0},
        {120, "Zezerer Soundfont", 120},
    };
    for (const Case& c : cases) {
        SoundManagConfig config;
        config.midiOutLatMs = c.stored;
        EXPECT_EQ(config.midiOutLatency(QString::fromUtf8(c.device)), c.want) << c.stored << " '" << c.device << "'";
    }
    EXPECT_EQ(SoundManagConfig().midiOutLatency(QString()), 50);   // the default is automatic
}
