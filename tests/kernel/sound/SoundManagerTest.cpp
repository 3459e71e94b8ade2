#include "sound/SoundManager.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(SoundManager, PlaybackStateWithoutDocument)
{
    QPointer<SoundManager> owner;
    SoundManager manager(&owner);
    QSignalSpy changed(&manager, &SoundManager::si_soundStateChanged);
    EXPECT_EQ(manager.soundState(), SoundManager::SoundStop);

    // The current state: true, nothing emitted.
    EXPECT_TRUE(manager.setSoundState(SoundManager::SoundStop));

    // Starting needs a document: refused with the reason, still stopped.
    for (SoundManager::SoundState s : { SoundManager::SoundPlay, SoundManager::SoundMouse }) {
        EXPECT_FALSE(manager.setSoundState(s)) << s;
        EXPECT_EQ(manager.lastError(), QStringLiteral("Kein Projekt geöffnet."));
        EXPECT_EQ(manager.soundState(), SoundManager::SoundStop);
    }
    EXPECT_EQ(changed.count(), 0);
}
