// Feedback tones and the sound-library services of the sound manager,
// against the stand-in library that records its calls.

#include "sound/SoundManager.h"

#include "ScoreSoundCallLog.h"
#include "SoundTestAudio.h"
#include "HandClock.h"
#include "TestSupport.h"

#include <QLibrary>
#include <QSignalSpy>
#include <QWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Empty parts are skipped, so that an empty log gives an empty list and not a list with one empty
// string.
QStringList callLog()
{
    return QString::fromUtf8(callLogText()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class FeedbackTones : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SoundManager::setLibraryFolders({ QStringLiteral(ONDIVO_BIN_DIR "/fake-zezerer/full") });
        manager = std::make_unique<SoundManager>(&owner);
        SoundManagConfig config;
        config.midiOutDev = QStringLiteral("SF2: Configured");
        manager->setConfig(config);
        // Drops whatever construction and configuration logged, so that a test starts with an
        // empty log.
        callLogClear();
    }
    void TearDown() override
    {
        manager.reset();
        SoundManager::setLibraryFolders({});
    }

    // Declared first, so it is constructed before the manager and destroyed after it: the capture
    // setting holds for the manager's whole life.
    CaptureFolder capture;
    QPointer<SoundManager> owner;
    std::unique_ptr<SoundManager> manager;
};

ScoreSoundSound sound(int volume = 80)
{
    ScoreSoundSound s;
    s.instr = 73;
    s.volume = volume;
    return s;
}

} // namespace

TEST_F(FeedbackTones, Requests)
{
    struct Case
    {
        const char* what;
        double stdPitch;
        int pitch;
        bool settingsVel;
        bool velocities;   // the view plays the tones' own velocities
        QStringList calls;
    };
    // The stand-in hands out voice 7 and numbers the notes from 100.
    const Case cases[] = {
        { "445 Hz", 445.0, 60, false, false, { "C14 -> 7", "C119 7", "C83 1 12 -1 [7,60,196,64]" } },
        { "466.16 Hz", 466.16, 60, false, false, { "C14 -> 7", "C119 7", "C83 1 12 -1 [7,61,0,64]" } },
        { "raised out of range", 466.16, 127, false, false, { "C14 -> 7", "C119 7" } },
        { "settings velocity", 440.0, 60, true, false, { "C14 -> 7", "C119 7", "C83 1 12 -1 [7,60,0,100]" } },
        { "own velocity", 440.0, 60, true, true, { "C14 -> 7", "C119 7", "C83 1 12 -1 [7,60,0,64]" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundSettings s;
        s.velocities = c.velocities;
        manager->setSoundSettings(s);
        // Ends the previous case's tone before the log is cleared; otherwise the next request
        // would end it and put C23 and C15 at the head of this case's calls.
        manager->tonesOff();
        callLogClear();
        manager->playFeedbackTones({ FeedbackTone(c.pitch, 64, sound()) }, c.stdPitch, false, c.settingsVel, false);
        EXPECT_EQ(callLog(), c.calls);
    }

    // A new request ends the sounding one first; an empty one only that.
    callLogClear();
    manager->playFeedbackTones({ FeedbackTone(60, 64, sound()), FeedbackTone(64, 64, sound()) }, 440.0, false, false,
                               false);
    // C23 and C15 end the tone left over from the last case. Then a voice is taken for each of the
    // two tones, and a single C83 starts both together.
    EXPECT_EQ(callLog(), QStringList({ "C23 100", "C15 7", "C14 -> 7", "C119 7", "C14 -> 7", "C119 7",
                                       "C83 2 12 -1 [7,60,0,64] [7,64,0,64]" }));
    callLogClear();
    manager->playFeedbackTones({}, 440.0, false, false, false);
    EXPECT_EQ(callLog(), QStringList({ "C23 100 101", "C15 7", "C15 7" }));
    callLogClear();
    manager->tonesOff();
    EXPECT_TRUE(callLog().isEmpty());
}

TEST_F(FeedbackTones, VolumeAndDevice)
{
    // Halving an odd volume shows the rounding; 80 would give 40 either way. The settings' volume
    // counts only for the request whose third argument is true: the second one below passes false
    // and sends 81 unchanged.
    SoundSettings s;
    s.midiVolume = 0.5;
    manager->setSoundSettings(s);
    manager->playFeedbackTones({ FeedbackTone(60, 64, sound(81)) }, 440.0, true, false, false);
    unsigned char desc[15];
    ASSERT_EQ(callLogBytes("C14", desc, 15), 15);
    EXPECT_EQ(desc[2], 41) << "81 x 0.5, rounded up";
    char texts[128] = {};
    const int n = callLogBytes("C14.texts", texts, 127);
    // sound() sets no device of its own, so the texts begin with the one configured in SetUp.
    EXPECT_TRUE(QString::fromUtf8(texts, n).startsWith(QStringLiteral("SF2: Configured|")));

    manager->tonesOff();
    callLogClear();
    manager->playFeedbackTones({ FeedbackTone(60, 64, sound(81)) }, 440.0, false, false, false);
    ASSERT_EQ(callLogBytes("C14", desc, 15), 15);
    EXPECT_EQ(desc[2], 81);
}

TEST_F(FeedbackTones, AutomaticEndAfter350Milliseconds)
{
    // The end is due on the program's clock, which the test moves.
    testsupport::HandClock clock;
    VezEdaviv::ClockDelay* end = manager->toneOffDelay();
    manager->playFeedbackTones({ FeedbackTone(60, 64, sound()) }, 440.0, false, false, true);
    EXPECT_TRUE(end->isActive());
    clock.advanceMs(200);
    EXPECT_FALSE(end->check());
    // The second request ends the first at once and runs its own delay:
    // 350 ms after the first nothing ends, 350 ms after the second it does.
    callLogClear();
    manager->playFeedbackTones({ FeedbackTone(62, 64, sound()) }, 440.0, false, false, true);
    // Only the first two calls are compared: they end the first request's tone, and those that
    // start the second follow them.
    EXPECT_EQ(callLog().mid(0, 2), QStringList({ "C23 100", "C15 7" }));
    callLogClear();
    // The second request came at 200 ms, so its end is due at 550. This step leads to 549, well
    // past the 350 of the first request, and the next millisecond reaches the end exactly.
    clock.advanceMs(349);
    EXPECT_FALSE(end->check());
    QCoreApplication::processEvents();
    EXPECT_TRUE(callLog().isEmpty()) << "the first request's delay does not end the second";
    clock.advanceMs(1);
    EXPECT_TRUE(end->check());
    // No events are processed between check and this comparison, so it is check itself that ends
    // the tones once the delay has run out.
    EXPECT_EQ(callLog(), QStringList({ "C23 100", "C15 7" }));
    EXPECT_FALSE(end->isActive());
    // Ended tones are not ended again.
    clock.advanceMs(1000);
    EXPECT_FALSE(end->check());
    QCoreApplication::processEvents();
    EXPECT_EQ(callLog(), QStringList({ "C23 100", "C15 7" }));

    // Tones without the automatic end sound on.
    callLogClear();
    manager->playFeedbackTones({ FeedbackTone(64, 64, sound()) }, 440.0, false, false, false);
    EXPECT_FALSE(end->isActive());
    callLogClear();
    clock.advanceMs(1000);
    EXPECT_FALSE(end->check());
    QCoreApplication::processEvents();
    EXPECT_TRUE(callLog().isEmpty());
}

TEST_F(FeedbackTones, LibraryServices)
{
    QSignalSpy stateChanged(manager.get(), &SoundManager::si_soundStateChanged);
    EXPECT_NE(manager->scoreSound(), nullptr);
    EXPECT_TRUE(manager->hasDefaultSoundfont());
    EXPECT_FALSE(manager->isSoundfontDialogActive());
    // Leaves a tone sounding, so that the log shows it being ended before the soundfont call C67
    // goes out.
    manager->playFeedbackTones({ FeedbackTone(60, 64, sound()) }, 440.0, false, false, false);
    callLogClear();
    manager->configureSoundfont(nullptr);
    EXPECT_EQ(callLog(), QStringList({ "C23 100", "C15 7", "C67 3 null null" }));
    callLogClear();
    // The default soundfont is there: nothing to install.
    manager->installDefaultSoundfont(nullptr);
    EXPECT_EQ(callLog(), QStringList({ "C69 1" }));
    // Neither the feedback tone nor the soundfont calls so far count as a change of the playback
    // state.
    EXPECT_TRUE(stateChanged.isEmpty());

    callLogClear();
    QString name, description;
    manager->soundNames(sound(), name, description);
    EXPECT_EQ(name, QStringLiteral("SF2: Reported"));
    ScoreSoundSound s = sound();
    EXPECT_FALSE(manager->selectSound(s, nullptr, false, true));
    EXPECT_FALSE(manager->selectDevice(s, nullptr, false, true));
    manager->playSoundTest(s, false);
    manager->setSoundLibraryIcons({ 3 }, { QIcon() });
    std::unique_ptr<QWidget> editor(manager->createTemplateEditor());
    EXPECT_NE(editor, nullptr);
    // The log was cleared once before these six requests, so their order is checked along with
    // their arguments. Both selections return false although their calls, C108 and C107, did reach
    // the library.
    EXPECT_EQ(callLog(), QStringList({ "C138 0x30000", "C108 0x8210000 0,0,0,0", "C107 0x10000 0,0,0,0",
                                       "C140 t580cegC 1", "C162 3 0", "C51" }));

    // A new device unloads the soundfonts.
    callLogClear();
    // Starts from the current configuration and changes the device alone, so that C74 and the one
    // signal can be put down to the device.
    SoundManagConfig c = manager->config();
    c.midiOutDev = QStringLiteral("SF2: Other");
    QSignalSpy configChanged(manager.get(), &SoundManager::si_configChanged);
    manager->setConfig(c);
    EXPECT_EQ(callLog(), QStringList({ "C74 0" }));
    EXPECT_EQ(configChanged.count(), 1);

    // Help requests of the library are relayed.
    QSignalSpy help(manager.get(), &SoundManager::si_help);
    QLibrary lib(QStringLiteral(ONDIVO_BIN_DIR "/fake-zezerer/full/zezerer"));
    auto emitHelp = reinterpret_cast<void (*)(const char*)>(lib.resolve("fakeEmitHelp"));
    // resolve returns null when the library or the symbol is not found; the assertion ends the
    // test before a null pointer would be called.
    ASSERT_NE(emitHelp, nullptr);
    emitHelp("configPlayback");
    ASSERT_EQ(help.count(), 1);
    EXPECT_EQ(help[0][0].toString(), QStringLiteral("configPlayback"));
}
