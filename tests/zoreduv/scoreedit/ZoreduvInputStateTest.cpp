/*
 * Checks the note input settings held by the library object, such as duration, dots, alteration,
 * modes and scales, and the Qt signals that report them. Each test that needs this state makes its
 * own Zoreduv, changes it through setters and reads it back, while spies on lib.qobj() count the
 * signals. Order matters for dots: a dot kind is accepted only if it fits the duration set at that
 * moment, so the duration comes first. The rules for dots before and after a note are static
 * functions and need no library object.
 */
#include "base/ClavAlteration.h"
#include "api/Zoreduv.h"
#include "base/Clef.h"
#include "scoreedit/ZoreduvInputState.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Listens to all six signals of the input state at once, so a test can tell the signal it expects
// from one sent by mistake. Counting starts with the construction, so the settings to be observed
// have to change after it.
struct InputStateSpies {
    explicit InputStateSpies(QObject* site)
        : keyboardState(site, SIGNAL(si_keyboardStateChanged()))
        , keyboardShift(site, SIGNAL(si_keyboardShiftChanged(int)))
        , chordMode(site, SIGNAL(si_chordModeChanged(bool)))
        , mouseMode(site, SIGNAL(si_mouseModeChanged(bool)))
        , tinkleMode(site, SIGNAL(si_tinkleModeChanged(bool)))
        , clavAlteration(site, SIGNAL(si_clavAlterationChanged(ClavAlteration)))
    {
    }
    // If this sum and the count of one spy both grow by one, no other signal was sent.
    int total() const
    {
        return keyboardState.count() + keyboardShift.count() + chordMode.count() + mouseMode.count()
            + tinkleMode.count() + clavAlteration.count();
    }
    QSignalSpy keyboardState, keyboardShift, chordMode, mouseMode, tinkleMode, clavAlteration;
};

} // namespace

TEST(ZoreduvInputState, InitialValues)
{
    Zoreduv lib;
    // Durations are steps that halve the note value: 2 is a quarter and 3 an eighth.
    EXPECT_EQ(lib.curDuration(), 2);
    EXPECT_EQ(lib.dotState(), 0);
    EXPECT_EQ(lib.curAlteration(), 0);
    EXPECT_EQ(lib.octaveShift(), 0);
    EXPECT_EQ(lib.keyboardShift(), 0);
    EXPECT_EQ(lib.keyboardMessage(), QStringLiteral("Taste N,X,J,V,I,O,P gedrückt halten..."));
    EXPECT_FALSE(lib.chordMode());
    EXPECT_FALSE(lib.mouseMode());
    EXPECT_FALSE(lib.tinkleMode());
    EXPECT_FALSE(lib.durationScale());
    EXPECT_EQ(lib.noteScale(), 0);
    // The value 15 is the four lowest filler flags; the fifth one, which the setter also accepts,
    // is off at the start.
    EXPECT_EQ(int(lib.fillersActive()), 15);
    EXPECT_EQ(lib.allowedNoteModifiers(), QList<Qt::KeyboardModifiers> { Qt::NoModifier });
    EXPECT_EQ(lib.clavAlteration(), ClavAlteration());
}

TEST(ZoreduvInputState, EverySetterSignalsOnceOnChangeAndNeverOnTheSameValue)
{
    Zoreduv lib;
    InputStateSpies spies(lib.qobj());
    // Signals named by SIGNAL() are looked up at run time. With a wrong name the spy would just
    // stay at 0, so its validity is checked first.
    ASSERT_TRUE(spies.keyboardState.isValid());

    // Must differ from the default ClavAlteration, otherwise setting it would be no change and
    // send no signal.
    ClavAlteration minor;
    minor.setMinor();
    // Each value differs from the initial one, for the same reason. The setters share one library
    // object and run in this order, so the dot state is set while the duration is an eighth, which
    // it fits.
    const struct {
        const char* name;
        std::function<void()> set;
        QSignalSpy* spy;
    } setters[] = {
        { "setCurDuration", [&] { lib.setCurDuration(Zoreduv::STEP_EIGHTH); }, &spies.keyboardState },
        { "setDotState", [&] { lib.setDotState(1); }, &spies.keyboardState },
        { "setCurAlteration", [&] { lib.setCurAlteration(-1); }, &spies.keyboardState },
        { "setOctaveShift", [&] { lib.setOctaveShift(1); }, &spies.keyboardState },
        { "setDurationScale", [&] { lib.setDurationScale(true); }, &spies.keyboardState },
        { "setNoteScale", [&] { lib.setNoteScale(3); }, &spies.keyboardState },
        { "setFillersActive", [&] { lib.setFillersActive(Zoreduv::FillerOnDelete); }, &spies.keyboardState },
        { "setChordMode", [&] { lib.setChordMode(true); }, &spies.chordMode },
        { "setMouseMode", [&] { lib.setMouseMode(true); }, &spies.mouseMode },
        { "setTinkleMode", [&] { lib.setTinkleMode(true); }, &spies.tinkleMode },
        { "setClavAlteration", [&] { lib.setClavAlteration(minor); }, &spies.clavAlteration },
    };
    for (const auto& setter : setters) {
        const int before = spies.total();
        const int ownBefore = setter.spy->count();
        setter.set();
        EXPECT_EQ(setter.spy->count(), ownBefore + 1) << setter.name;
        EXPECT_EQ(spies.total(), before + 1) << setter.name << " emitted a foreign signal";
        // The same call again finds its value already set, so the total must stay where the first
        // call left it.
        setter.set();
        EXPECT_EQ(spies.total(), before + 1) << setter.name << " signalled an unchanged value";
    }

    // The new values reached the state and the signal arguments.
    EXPECT_EQ(lib.curDuration(), 3);
    EXPECT_EQ(lib.dotState(), 1);
    EXPECT_EQ(lib.noteScale(), 3);
    EXPECT_EQ(spies.chordMode.takeFirst().at(0).toBool(), true);
    EXPECT_EQ(spies.clavAlteration.takeFirst().at(0).value<ClavAlteration>(), minor);
    EXPECT_EQ(lib.clavAlteration(), minor);

    // Replacing the allowed modifiers signals nothing.
    const int before = spies.total();
    lib.setAllowedNoteModifiers({ Qt::ShiftModifier, Qt::ControlModifier });
    EXPECT_EQ(spies.total(), before);
    EXPECT_EQ(lib.allowedNoteModifiers().size(), 2);
}

TEST(ZoreduvInputState, DotKindsNeedADurationTheyFit)
{
    Zoreduv lib;
    QSignalSpy spy(lib.qobj(), SIGNAL(si_keyboardStateChanged()));

    lib.setCurDuration(Zoreduv::STEP_64TH);
    // Drops the signal of the duration change, so the counts below belong to the dot state alone.
    spy.clear();
    lib.setDotState(2);   // kind 2 needs step 5 or longer
    EXPECT_EQ(lib.dotState(), 0);
    // A refused kind must not send a signal either, as the state has not changed.
    EXPECT_EQ(spy.count(), 0);
    lib.setDotState(1);   // kind 1 fits up to step 6
    EXPECT_EQ(lib.dotState(), 1);
    EXPECT_EQ(spy.count(), 1);

    lib.setCurDuration(Zoreduv::STEP_QUARTER);
    // 12 becomes 2, and a quarter is long enough for kind 2.
    lib.setDotState(12);  // taken modulo 10
    EXPECT_EQ(lib.dotState(), 2);
    lib.setDotState(0);   // kind 0 is always allowed
    lib.setCurDuration(Zoreduv::STEP_256TH);
    lib.setDotState(0);
    EXPECT_EQ(lib.dotState(), 0);
}

// Every dot state gives a new note its dots; after the note the one-shot
// states end (3 becomes 1, 5 becomes 2), 8 becomes 9 and the rest become 0.
// States outside 0 to 9 give no dots and end.
TEST(ZoreduvInputState, DotsOfAStateAndTheStateAfterANote)
{
    // States 3 and 5 give dots to one note and then fall back to 1 and 2, which give none, so the
    // next note is plain. State 8 gives three dots and moves on to 9, which also gives none.
    const struct {
        int state;
        int dots;
        int after;
    } cases[] = {
        {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 1, 1}, {4, 1, 0}, {5, 2, 2}, {6, 2, 0},
        {7, 3, 0}, {8, 3, 9}, {9, 0, 0}, {-1, 0, 0}, {10, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZoreduvInputState::dotsOfState(c.state), c.dots) << c.state;
        EXPECT_EQ(ZoreduvInputState::dotStateAfterNote(c.state), c.after) << c.state;
    }
}

TEST(ZoreduvInputState, CurDurationShiftedByTheDotKind)
{
    Zoreduv lib;
    // The level picks the dot kinds that count: 1, 2 and 9 at level 1, 3 and 5 at level 2, and 8
    // at level 3. A matching kind shortens the duration by one to three steps: a quarter (2) with
    // kind 9 gives 2 + 3 = 5 at level 1. With level 0 or another kind the duration stays as it is.
    const struct {
        int duration;
        int kind;
        int level;
        int expected;
    } cases[] = {
        { 2, 1, 0, 2 }, { 2, 1, 1, 3 }, { 2, 2, 1, 4 }, { 2, 9, 1, 5 }, { 2, 3, 1, 2 },
        { 2, 3, 2, 3 }, { 2, 5, 2, 4 }, { 2, 8, 3, 5 }, { 2, 1, 2, 2 }, { 4, 7, 1, 4 },
    };
    for (const auto& c : cases) {
        // Clears the kind of the previous row first, then sets the duration, and only then the new
        // kind, because the kind is judged by the current duration.
        lib.setDotState(0);
        lib.setCurDuration(Zoreduv::STEP(c.duration));
        lib.setDotState(c.kind);
        ASSERT_EQ(lib.dotState(), c.kind);
        EXPECT_EQ(lib.curDuration(c.level), c.expected)
            << "duration " << c.duration << " kind " << c.kind << " level " << c.level;
    }
    // Limited to 7: kind 1 chosen at step 6, then the duration becomes 7.
    lib.setDotState(0);
    lib.setCurDuration(Zoreduv::STEP_64TH);
    lib.setDotState(1);
    lib.setCurDuration(Zoreduv::STEP_128TH);
    // Kind 1 adds one step, and 7 + 1 would be 8.
    EXPECT_EQ(lib.curDuration(1), 7);
}

TEST(ZoreduvInputState, ScalesFillersAndKeys)
{
    Zoreduv lib;
    lib.setNoteScale(2);
    // 6 is one past the six names of noteScales() and -1 lies below the first. Both are ignored,
    // so the 2 set before stays.
    lib.setNoteScale(6);
    lib.setNoteScale(-1);
    EXPECT_EQ(lib.noteScale(), 2);

    lib.setFillersActive(Zoreduv::FillerConditions(0xFF));
    // Only the five lowest bits are known flags, and the others are dropped: 0xFF becomes 0x1F,
    // which is 31.
    EXPECT_EQ(int(lib.fillersActive()), 31);

    EXPECT_EQ(Zoreduv::noteScales(),
              QStringList({ "CDEFGAH", "CDEFGAB", "DRMFSLT", "QWERTZU", "QWERTYU", "AZERTYU" }));
}

TEST(ZoreduvInputState, BlackKeySpellingReachesTheClef)
{
    Zoreduv lib;
    ClavAlteration alteration;
    for (int i = 0; i < ClavAlteration::NKEYS; ++i)
        alteration.sharp[i] = (i % 2) == 1;   // D sharp and G sharp only
    lib.setClavAlteration(alteration);
    // Key i is bit i of the mask, so the sharps at 1 and 3 give 0x02 and 0x08.
    EXPECT_EQ(Clef::blackKeySharpMask(), 0x02 | 0x08);

    // The mask is read from Clef without a library object, so it is shared by the whole process.
    // Setting the default spelling shows that a change also clears bits, and it leaves Clef in its
    // usual state for other tests.
    lib.setClavAlteration(ClavAlteration());
    EXPECT_EQ(Clef::blackKeySharpMask(), 0x01 | 0x04 | 0x08);
}

TEST(ZoreduvInputState, HostSignalsPassTheirArgumentsUnchanged)
{
    Zoreduv lib;
    QSignalSpy stop(lib.qobj(), SIGNAL(si_stopChord()));
    QSignalSpy midi(lib.qobj(), SIGNAL(si_midiOutCmd(int, int, int, int)));
    // Unlike the setters, this is a request and not a state: repeating it must send the signal
    // again.
    lib.stopChord();
    lib.stopChord();
    EXPECT_EQ(stop.count(), 2);
    // The negative last value shows that arguments are neither clamped nor reordered on their way
    // to the signal.
    lib.midiOutCmd(0x90, 60, 100, -7);
    ASSERT_EQ(midi.count(), 1);
    EXPECT_EQ(midi.at(0), QList<QVariant>({ 0x90, 60, 100, -7 }));
}
