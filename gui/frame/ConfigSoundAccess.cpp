/*
 * Fills a table of std::function members with the kernel's sound services, so that its users call
 * them without knowing the sound manager. kernelAccess builds a fresh table, while current hands
 * out one shared table that callers may change in place.
 */
#include "frame/ConfigSoundAccess.h"

#include "app/Kernel.h"
#include "records/ScoreSoundRecords.h"
#include "sound/CSoundOutput.h"
#include "sound/SoundManager.h"

namespace {
// Looked up again on each call, so the table stores no manager pointer and may be built before the
// kernel exists.
SoundManager* configSoundManager()
{
    Kernel* kernel = Kernel::instance();
    return kernel ? kernel->soundManager() : nullptr;
}
} // namespace

ConfigSoundAccess ConfigSoundAccess::kernelAccess()
{
    ConfigSoundAccess access;
    access.deviceNames = []() { return CSoundOutput::deviceNames(); };
    access.soundNames = [](const ScoreSoundSound& sound, QString& name, QString& description) {
        // Cleared first, so the caller gets empty names rather than its old text when there is no
        // sound manager.
        name.clear();
        description.clear();
        if (SoundManager* sm = configSoundManager())
            sm->soundNames(sound, name, description);
    };
    access.selectDevice = [](ScoreSoundSound& sound, QWidget* anchor) {
        SoundManager* sm = configSoundManager();
        return sm ? sm->selectDevice(sound, anchor, false, false) : false;
    };
    access.selectSound = [](ScoreSoundSound& sound, QWidget* anchor) {
        SoundManager* sm = configSoundManager();
        return sm ? sm->selectSound(sound, anchor, false, false) : false;
    };
    access.playTestSound = [](const ScoreSoundSound& sound) {
        if (SoundManager* sm = configSoundManager())
            sm->playSoundTest(sound, false);
    };
    return access;
}

ConfigSoundAccess& ConfigSoundAccess::current()
{
    // Built on the first call and returned by reference: a member replaced here applies to later
    // callers too.
    static ConfigSoundAccess access = kernelAccess();
    return access;
}

QString ConfigSoundAccess::recommendedSoundfont()
{
    return ScoreSoundAbi::defaultSoundfontDevice();
}
