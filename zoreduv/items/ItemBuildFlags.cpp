/*
 * Holds the single VoicePass that all callers share by reference.
 */
#include "items/ItemBuildFlags.h"

ItemBuildFlags::VoicePass& ItemBuildFlags::voicePass()
{
    static VoicePass pass;
    return pass;
}
