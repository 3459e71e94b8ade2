/*
 * Checks that the settings records survive being stored in an ini file: their defaults, key names,
 * round trips, the handling of damaged values, and which keys are written at all. The fixture
 * gives each test a temporary file and moves records through it with read and write, which enter a
 * group and call the record's serialize with the name "config". To look at raw keys or plant odd
 * values, the tests go past the records with keys, store and open. The changed... functions build
 * records that serve both as input and as expected result. The last two tests need no store and
 * check the behaviour of EditInputState and DisplayManagConfig alone.
 */
#include "settings/DisplayManagConfig.h"
#include "settings/GuiConfig.h"
#include "document/DocManagConfig.h"
#include "edit/EditInputState.h"
#include "settings/EditManagConfig.h"
#include "sound/SoundManagConfig.h"

#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A settings store of its own in a temporary ini file; every access opens a
// fresh QSettings object, as the owners of the records do.
class SettingsRecordsTest : public ::testing::Test
{
protected:
    // Handed out by pointer because a QSettings cannot be copied. Its destructor writes pending
    // changes, so each access ends with the store up to date.
    std::unique_ptr<QSettings> open() const
    {
        // An explicit file and format keep the tests away from the settings of the user who runs
        // them.
        return std::make_unique<QSettings>(m_dir.path() + QStringLiteral("/store.ini"), QSettings::IniFormat);
    }

    // Reads into a record built with its defaults, so a field that serialize leaves alone shows
    // its default value.
    template <typename Record>
    Record read(const QString& group) const
    {
        auto s = open();
        s->beginGroup(group);
        Record r;
        serializeRecord(r, *s, false);
        s->endGroup();
        return r;
    }

    // Takes the record by value because serialize needs a changeable object in both directions;
    // the flag alone decides whether it reads or writes.
    template <typename Record>
    void write(Record r, const QString& group) const
    {
        auto s = open();
        s->beginGroup(group);
        serializeRecord(r, *s, true);
        s->endGroup();
    }

    QStringList keys() const { return open()->allKeys(); }

    // Plants a raw value under its full key, past the records, so that tests can store what no
    // record would write.
    void store(const QString& key, const QVariant& value) const { open()->setValue(key, value); }

    // Evens out two signatures: most records take the QSettings by reference, SoundManagConfig by
    // pointer. For the latter the overload below wins, since a plain function is preferred to an
    // equally good template.
    template <typename Record>
    static void serializeRecord(Record& r, QSettings& s, bool write)
    {
        r.serialize(s, QStringLiteral("config"), write);
    }
    static void serializeRecord(SoundManagConfig& r, QSettings& s, bool write)
    {
        r.serialize(&s, QStringLiteral("config"), write);
    }

    // GoogleTest builds a new fixture for each test, so every test starts with an empty store; the
    // folder is removed with the fixture.
    QTemporaryDir m_dir;
};

// Changes every stored field of each record away from its default.
GuiConfig changedGuiConfig()
{
    // dockVoicesExp is left out on purpose: it is not stored and is false after each read.
    GuiConfig c;
    c.dockVoicesVis = false;
    c.dockEditVis = false;
    return c;
}

EditManagConfig changedEditConfig()
{
    EditManagConfig c;
    // Has to be one of EditManagConfig::inputScales(), because other text is read back as the
    // first layout and would break the round trip.
    c.inputScale = QStringLiteral("AZERTYU");
    c.leftRightShift = false;
    return c;
}

DisplayManagConfig changedDisplayConfig()
{
    DisplayManagConfig c;
    c.dontShowSF2Hint = true;
    return c;
}

DocManagConfig changedDocConfig()
{
    DocManagConfig c;
    c.bakFiles = false;
    return c;
}

SoundManagConfig changedSoundConfig()
{
    // Each value has to differ from its default, such as 120 against 200 for waveOutBufLatMs. A
    // field equal to its default gets no key, and the round trip would pass without it ever being
    // stored.
    SoundManagConfig c;
    c.waveOutDev = QStringLiteral("Lautsprecher");
    c.waveOutBufLatMs = 120;
    c.waveOutIFFTRate = 40;
    c.waveOutPhaseCorrMode = 1;
    c.waveOutPhaseCorrParam = 3;
    c.waveOutLatMs = 90;
    c.midiOutDev = QStringLiteral("Synth");
    c.midiOutLatMs = 25;
    c.recordBeatsLatMs = 60;
    c.feedbackMouseEdit = false;
    c.feedbackMouseIns = true;
    c.feedbackKeyboardEdit = false;
    c.feedbackKeyboardIns = false;
    // The two sounds change in different fields, so a mix-up of their sub-groups would show in the
    // comparison.
    c.clavSound.instr = 19;
    c.clavSound.volume = 100;
    c.harmonySound.device = QStringLiteral("Orgel");
    return c;
}

} // namespace

TEST_F(SettingsRecordsTest, EmptyStoreReadsDefaultsAndDefaultsWriteNoKey)
{
    EXPECT_EQ(read<GuiConfig>(QStringLiteral("gui")), GuiConfig());
    EXPECT_EQ(read<EditManagConfig>(QStringLiteral("gui/editManager")), EditManagConfig());
    EXPECT_EQ(read<DisplayManagConfig>(QStringLiteral("gui/displayManager")), DisplayManagConfig());
    EXPECT_EQ(read<DocManagConfig>(QStringLiteral("kernel/docManager")), DocManagConfig());
    EXPECT_EQ(read<SoundManagConfig>(QStringLiteral("kernel/soundManager")), SoundManagConfig());

    // With the store still empty, a record equal to its defaults must leave no trace, not even a
    // key holding the default value.
    write(GuiConfig(), QStringLiteral("gui"));
    write(EditManagConfig(), QStringLiteral("gui/editManager"));
    write(DisplayManagConfig(), QStringLiteral("gui/displayManager"));
    write(DocManagConfig(), QStringLiteral("kernel/docManager"));
    write(SoundManagConfig(), QStringLiteral("kernel/soundManager"));
    EXPECT_EQ(keys(), QStringList());
}

TEST_F(SettingsRecordsTest, DefaultsOfTheRecords)
{
    // The defaults are spelled out as numbers and texts here, because a comparison with a
    // default-built record passes whatever the defaults are.
    const GuiConfig gui;
    EXPECT_TRUE(gui.dockVoicesVis);
    EXPECT_TRUE(gui.dockEditVis);
    EXPECT_FALSE(gui.dockVoicesExp);
    const EditManagConfig edit;
    EXPECT_EQ(edit.inputScale, QStringLiteral("CDEFGAH")); // no translation installed in the tests
    EXPECT_TRUE(edit.leftRightShift);
    // The order is part of the check: the first entry is the one an unknown stored layout falls
    // back to.
    EXPECT_EQ(EditManagConfig::inputScales(),
              QStringList({ "CDEFGAH", "CDEFGAB", "DRMFSLT", "QWERTZU", "QWERTYU", "AZERTYU" }));
    EXPECT_TRUE(DocManagConfig().bakFiles);
    const SoundManagConfig sound;
    EXPECT_EQ(sound.waveOutBufLatMs, 200);
    EXPECT_EQ(sound.waveOutIFFTRate, 50);
    EXPECT_EQ(sound.waveOutPhaseCorrMode, 2);
    EXPECT_EQ(sound.waveOutPhaseCorrParam, 1);
    EXPECT_EQ(sound.waveOutLatMs, 200);
    EXPECT_EQ(sound.midiOutLatMs, -1);
    EXPECT_EQ(sound.recordBeatsLatMs, 80);
    EXPECT_TRUE(sound.feedbackMouseEdit);
    EXPECT_FALSE(sound.feedbackMouseIns);
    EXPECT_TRUE(sound.feedbackKeyboardEdit);
    EXPECT_TRUE(sound.feedbackKeyboardIns);
    EXPECT_EQ(sound.clavSound, ScoreSoundSound());
}

TEST_F(SettingsRecordsTest, ChangedRecordsRoundTripUnderTheirKeys)
{
    // All five records go into one store before any is read back, so records that overwrote each
    // other's keys would be noticed.
    write(changedGuiConfig(), QStringLiteral("gui"));
    write(changedEditConfig(), QStringLiteral("gui/editManager"));
    write(changedDisplayConfig(), QStringLiteral("gui/displayManager"));
    write(changedDocConfig(), QStringLiteral("kernel/docManager"));
    write(changedSoundConfig(), QStringLiteral("kernel/soundManager"));

    EXPECT_EQ(read<GuiConfig>(QStringLiteral("gui")), changedGuiConfig());
    EXPECT_EQ(read<EditManagConfig>(QStringLiteral("gui/editManager")), changedEditConfig());
    EXPECT_EQ(read<DisplayManagConfig>(QStringLiteral("gui/displayManager")), changedDisplayConfig());
    EXPECT_EQ(read<DocManagConfig>(QStringLiteral("kernel/docManager")), changedDocConfig());
    EXPECT_EQ(read<SoundManagConfig>(QStringLiteral("kernel/soundManager")), changedSoundConfig());

    const QStringList all = keys();
    // The full keys are written out because a round trip alone would also succeed with a renamed
    // key, while settings stored under the old name would no longer be found.
    for (const char* key : { "gui/config/dockVoicesVis", "gui/config/dockEditVis", "gui/editManager/config/inputScale",
                             "gui/editManager/config/leftRightShift", "gui/displayManager/config/dontShowSF2Hint",
                             "kernel/docManager/config/bakFiles", "kernel/soundManager/config/waveOutDev",
                             "kernel/soundManager/config/midiOutLatMs", "kernel/soundManager/config/feedbackMouseIns",
                             "kernel/soundManager/config/clavSound/instr",
                             "kernel/soundManager/config/harmonySound/device" })
        EXPECT_TRUE(all.contains(QString::fromLatin1(key))) << key;
}

TEST_F(SettingsRecordsTest, WritesOnlyChangedOrExistingKeys)
{
    // One changed field leaves the others without a key.
    GuiConfig gui;
    gui.dockVoicesVis = false;
    write(gui, QStringLiteral("gui"));
    // The exact list shows that dockEditVis, still at its default, got no key.
    EXPECT_EQ(keys(), QStringList({ "gui/config/dockVoicesVis" }));
    // A key once written keeps being updated, back to the default value too.
    gui.dockVoicesVis = true;
    // Leaving out the default here would keep the stored "false", and the next read would bring
    // back the value the user had just changed.
    write(gui, QStringLiteral("gui"));
    EXPECT_EQ(keys(), QStringList({ "gui/config/dockVoicesVis" }));
    EXPECT_EQ(open()->value(QStringLiteral("gui/config/dockVoicesVis")).toString(), QStringLiteral("true"));
    EXPECT_TRUE(read<GuiConfig>(QStringLiteral("gui")).dockVoicesVis);

    // A sound that equals the default sound writes no sub-group until one exists.
    SoundManagConfig sound;
    // Differs from the default volume, which is 80, so harmonySound needs a sub-group while
    // clavSound does not.
    sound.harmonySound.volume = 50;
    write(sound, QStringLiteral("kernel/soundManager"));
    QStringList all = keys();
    EXPECT_FALSE(all.filter(QStringLiteral("soundManager/config/harmonySound/")).isEmpty());
    EXPECT_TRUE(all.filter(QStringLiteral("soundManager/config/clavSound/")).isEmpty());
    // Back to the default, but the sub-group exists by now: the volume has to be written as 80
    // over the stored 50, or the old value would return with the next read.
    sound.harmonySound = ScoreSoundSound();
    write(sound, QStringLiteral("kernel/soundManager"));
    EXPECT_EQ(open()->value(QStringLiteral("kernel/soundManager/config/harmonySound/volume")).toInt(), 80);
    EXPECT_EQ(read<SoundManagConfig>(QStringLiteral("kernel/soundManager")), SoundManagConfig());
}

TEST_F(SettingsRecordsTest, UnstoredExpansionFlagIsFalseAfterEveryRead)
{
    GuiConfig gui = changedGuiConfig();
    gui.dockVoicesExp = true;
    write(gui, QStringLiteral("gui"));
    EXPECT_FALSE(keys().join(QLatin1Char(' ')).contains(QStringLiteral("dockVoicesExp")));
    auto s = open();
    s->beginGroup(QStringLiteral("gui"));
    // Reads into the record whose flag is true. The fixture's read would not do, as it starts from
    // a new record in which the flag is false anyway.
    gui.serialize(*s, QStringLiteral("config"), false);
    EXPECT_FALSE(gui.dockVoicesExp);
    EXPECT_FALSE(gui.dockVoicesVis);
}

TEST_F(SettingsRecordsTest, UnknownInputScaleReadsAsFirstLayout)
{
    // The comparison is exact: "qwertzu" in small letters is not QWERTZU and falls back to
    // CDEFGAH, as do an unlisted text and an empty one, while listed names are kept.
    const struct {
        const char* stored;
        const char* expected;
    } cases[] = { { "qwertzu", "CDEFGAH" }, { "ABCDEFG", "CDEFGAH" }, { "", "CDEFGAH" },
                  { "DRMFSLT", "DRMFSLT" }, { "QWERTYU", "QWERTYU" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Replaces the value of the round before, since all rounds use the same key.
        store(QStringLiteral("gui/editManager/config/inputScale"), QString::fromLatin1(c.stored));
        EXPECT_EQ(read<EditManagConfig>(QStringLiteral("gui/editManager")).inputScale, QString::fromLatin1(c.expected));
    }
}

TEST_F(SettingsRecordsTest, DamagedValuesFallBackToDefaultsWithoutLosingOtherKeys)
{
    const QString sound = QStringLiteral("kernel/soundManager/config/");
    store(sound + QStringLiteral("waveOutBufLatMs"), QStringLiteral("viel"));
    // A number, but not a whole one: the expected result is the default 50, not a rounded 12 or
    // 13.
    store(sound + QStringLiteral("waveOutIFFTRate"), 12.5);
    // Too large for a 32-bit int, which ends at 2147483647, so the default 200 is expected and not
    // a value cut to fit.
    store(sound + QStringLiteral("waveOutLatMs"), QStringLiteral("99999999999"));
    store(sound + QStringLiteral("feedbackMouseEdit"), QStringLiteral("vielleicht"));
    store(sound + QStringLiteral("feedbackKeyboardIns"), 7);
    store(sound + QStringLiteral("midiOutDev"), QStringList({ "a", "b" }));
    // This value and the next two are sound and stand among the damaged ones, to show that one bad
    // key does not spoil its neighbours.
    store(sound + QStringLiteral("recordBeatsLatMs"), 33);
    store(sound + QStringLiteral("feedbackMouseIns"), true);
    store(sound + QStringLiteral("waveOutDev"), QStringLiteral("Kopfhörer"));
    store(QStringLiteral("gui/config/dockEditVis"), QStringLiteral("2"));
    store(QStringLiteral("gui/config/dockVoicesVis"), QStringLiteral("false"));
    store(QStringLiteral("gui/editManager/config/inputScale"), 42);
    // A valid way to write false. The default is true, so this value must really have been read.
    store(QStringLiteral("gui/editManager/config/leftRightShift"), QStringLiteral("0"));
    store(QStringLiteral("kernel/docManager/config/bakFiles"), QStringList({ "x" }));

    // Starts from the defaults and sets just the three sound values, so one comparison covers both
    // the fallback and the keys that must survive.
    SoundManagConfig expectedSound;
    expectedSound.recordBeatsLatMs = 33;
    expectedSound.feedbackMouseIns = true;
    expectedSound.waveOutDev = QStringLiteral("Kopfhörer");
    EXPECT_EQ(read<SoundManagConfig>(QStringLiteral("kernel/soundManager")), expectedSound);

    GuiConfig expectedGui;
    expectedGui.dockVoicesVis = false;
    EXPECT_EQ(read<GuiConfig>(QStringLiteral("gui")), expectedGui);

    // inputScale keeps its default, because the stored 42 names no layout.
    EditManagConfig expectedEdit;
    expectedEdit.leftRightShift = false;
    EXPECT_EQ(read<EditManagConfig>(QStringLiteral("gui/editManager")), expectedEdit);

    EXPECT_EQ(read<DocManagConfig>(QStringLiteral("kernel/docManager")), DocManagConfig());
}

TEST(EditInputState, StartsAsQuarterNoteAndGivesItsDuration)
{
    const EditInputState start;
    EXPECT_EQ(start.octave, 0);
    EXPECT_EQ(start.shiftOctave, 0);
    EXPECT_EQ(start.noteValue, 4);
    EXPECT_FALSE(start.dotted);
    EXPECT_EQ(start.alteration, 0);

    // The duration is 1/noteValue, and a dot adds half of it: a dotted quarter is 1/4 + 1/8 = 3/8,
    // a dotted 32nd is 1/32 + 1/64 = 3/64. The undotted cases show that nothing is added without
    // the dot.
    const struct {
        int noteValue;
        bool dotted;
        int num;
        int den;
    } cases[] = { { 1, false, 1, 1 }, { 2, true, 3, 4 }, { 4, true, 3, 8 }, { 8, false, 1, 8 }, { 32, true, 3, 64 } };
    for (const auto& c : cases) {
        EditInputState state;
        state.noteValue = c.noteValue;
        state.dotted = c.dotted;
        EXPECT_EQ(state.duration(), CFraction(c.num, c.den)) << c.noteValue << (c.dotted ? " dotted" : "");
    }
}

// Goes through hiding and showing again, so that anyHintHidden must follow the present state and
// not merely remember that a hint was once hidden.
TEST(DisplayManagConfig, HintsHideAndShowAgain)
{
    DisplayManagConfig c;
    EXPECT_FALSE(c.anyHintHidden());
    c.dontShowSF2Hint = true;
    EXPECT_TRUE(c.anyHintHidden());
    c.showAllHints();
    EXPECT_FALSE(c.dontShowSF2Hint);
    EXPECT_FALSE(c.anyHintHidden());
}
