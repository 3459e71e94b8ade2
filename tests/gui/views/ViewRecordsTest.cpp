// The transcription view's value records: defaults, equality and their
// stored forms, including hand-made forms of older versions.

#include "../../kernel/RecordBytes.h"

#include "settings/RecogViewAnimSettings.h"
#include "settings/RecogViewForschSettings.h"
#include "settings/RecogViewGuiData.h"
#include "settings/RecogViewSettings.h"
#include "edit/RhythmTScaleState.h"
#include "settings/SoundSettings.h"
#include "settings/ToneEditSettings.h"

#include <QDataStream>
#include <QVariant>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

using recordbytes::f64;
using recordbytes::i32;
using recordbytes::load;
using recordbytes::store;
using recordbytes::u8;

namespace {

// The record is taken by value, so temporaries such as SoundSettings() can be passed and the
// caller's object stays as it was. The same serialize member writes here and reads in readInto.
template <typename R>
QByteArray bytesOf(R record)
{
    return store([&](CSerializer& ser) { record.serialize(ser); });
}

// Reads into the caller's existing record, so a test can fill it with other values first and see
// whether reading replaces them. Damaged bytes give false, while a version that is too new leaves
// as a WrongVersionException.
template <typename R>
bool readInto(const QByteArray& bytes, R& record)
{
    return load(bytes, [&](CSerializer& ser) { record.serialize(ser); });
}

// Stored flags take one byte each, so the order of the list is the order of the fields in the
// stored form.
QByteArray bools(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b += u8(v);
    return b;
}

// A version-3 settings record: no colour legend, colours, raw tones, voice
// filter or mouse-move flag; showHarmonies without the two version-2 extras;
// the dropped bool that versions below 5 carry before beatsAlwaysEditable.
QByteArray settingsV3()
{
    // Nothing in the bytes names a field; position alone decides. The seven flags 1, 0, 0, 1, 0,
    // 0, 1 therefore mean onsets, barLines and blobs on, and showBeat, barNumbers, beatLines and
    // showTones off, which SettingsStoredForm expects back.
    return i32(3) + bools({ 0, 0 })           // showBackgr, backgrColors
        + bools({ 1, 0, 0, 1, 0, 0, 1 })       // onsets .. blobs
        + bools({ 0 })                         // showHarmonies
        + bools({ 0, 1 })                      // musicAccents, tempoCurve
        + i32(1) + i32(8) + u8(1)              // raster 1/8 with triplets
        + u8(1)                                // dropped
        + u8(1);                               // beatsAlwaysEditable
}

// These three give the nested records in their current stored form, so the hand-made older view
// states differ from today's in the outer record alone.
QByteArray defaultSoundBytes() { return bytesOf(SoundSettings()); }
QByteArray defaultSelBytes() { return bytesOf(RecogSel()); }
QByteArray defaultToneEditBytes() { return bytesOf(ToneEditSettings()); }

// Shared starting point for the equality, round-trip and damage tests. The changes in
// EqualityLooksAtEveryField must pick values other than these, and they index zooms[1] and
// scrollPositions[2], so the lists must stay long enough.
RecogViewGuiData sampleGuiData()
{
    RecogViewGuiData d;
    d.valid = true;
    d.wizardKnown = true;
    d.wizardMode = true;
    // Mode 2 survives storing; with 3 or 4 the variant comparison in GuiDataRoundTrip would fail,
    // because those come back as 1.
    d.displayMode = 2;
    d.lastAudioEditMode = 4;
    d.zooms = { 0.5, 2.0, 30.0, 1.25 };
    d.intensities = { 80.0, 0.5, 0.25 };
    d.viewSettings = RecogViewSettings(1);
    d.viewSettings.voiceSel = VoiceSel(VoiceSel::Custom, { true, false, true });
    d.viewSettings.raster = RhythmRaster(8, true);
    d.viewSettings.onsets = true;
    d.soundSettings.waveMidi = 25;
    d.soundSettings.tempo = 0.75;
    d.soundSettings.playVoices = VoiceSel(VoiceSel::CursorVoice, {});
    d.selection.setBeats({ 2, 3, 5 });
    d.selection.anchorVoice = 1;
    d.toneEditSettings.syncQuant = false;
    d.mainRowStretch = 3;
    d.scoreRowStretch = 1;
    d.scrollPositions = { 0.0, 1.5, 40.0, 12.0 };
    d.introPlayed = true;
    return d;
}

} // namespace

TEST(ViewRecords, Defaults)
{
    const RecogViewSettings none;
    EXPECT_TRUE(none.instrColors.isEmpty());
    EXPECT_TRUE(none.showBackgr);
    EXPECT_TRUE(none.backgrColors);
    EXPECT_TRUE(none.colorLegend);
    EXPECT_FALSE(none.rawTones);
    EXPECT_FALSE(none.onsets);
    EXPECT_FALSE(none.tempoCurve);
    EXPECT_FALSE(none.beatsAlwaysEditable);
    EXPECT_EQ(none.raster, RhythmRaster(16, false));
    EXPECT_EQ(none.voiceSel, VoiceSel());
    // Pools 0 and 1 differ in the second colour alone, red against magenta. The reading tests rely
    // on this to tell whether a record went back to the pool-0 defaults.
    EXPECT_EQ(RecogViewSettings(0).instrColors,
              (QVector<QColor>{ QColor(0, 128, 255), QColor(255, 0, 0), QColor(0, 200, 0) }));
    EXPECT_EQ(RecogViewSettings(1).instrColors,
              (QVector<QColor>{ QColor(0, 128, 255), QColor(255, 0, 255), QColor(0, 200, 0) }));
    // A pool without colours of its own gets an empty list, the same as the default constructor.
    EXPECT_TRUE(RecogViewSettings(2).instrColors.isEmpty());

    const SoundSettings s;
    EXPECT_EQ(s.waveVolume, 0.7);
    EXPECT_EQ(s.midiVolume, 1.0);
    EXPECT_EQ(s.metronomeVolume, 1.0);
    EXPECT_EQ(s.waveMidi, 100);
    EXPECT_TRUE(s.quantised);
    EXPECT_FALSE(s.velocities);
    EXPECT_TRUE(s.beatClicks);
    EXPECT_FALSE(s.tappingBeats);
    EXPECT_EQ(s.tempo, 1.0);

    RecogViewAnimSettings anim;
    EXPECT_TRUE(anim.complete);
    // Everything shown is INT_MAX beats and a tone value of 1.0; the hidden state below uses -1
    // and 0.0 for the same two fields.
    EXPECT_EQ(anim.beatsShown, INT_MAX);
    EXPECT_EQ(anim.tonesShown, 1.0);
    EXPECT_FALSE(anim.introPlayed);
    RecogViewAnimSettings hidden = RecogViewAnimSettings::hidden();
    EXPECT_FALSE(hidden.complete);
    EXPECT_EQ(hidden.beatsShown, -1);
    EXPECT_EQ(hidden.tonesShown, 0.0);
    // The flag is set before revealAll so that a full reset would lose it. Comparing with a fresh
    // record that has just this flag set also shows that the other fields return to their
    // defaults.
    hidden.introPlayed = true;
    hidden.revealAll();
    RecogViewAnimSettings revealed;
    revealed.introPlayed = true;
    EXPECT_EQ(hidden, revealed); // revealAll keeps introPlayed

    const RecogViewForschSettings f;
    EXPECT_EQ(f.rawToneSel, QStringLiteral("11111111"));
    EXPECT_EQ(f.semitoneSampleDataSel, QStringLiteral("1111111111"));
    EXPECT_EQ(f.pitchCorridors, 0);
    EXPECT_EQ(f.sampleMeasScale, 1.0);

    const RhythmTScaleState t;
    EXPECT_EQ(t.from, CFraction(0, 1));
    EXPECT_EQ(t.to, CFraction(1, 1));
    EXPECT_EQ(t.pitchLow, INT_MIN);
    EXPECT_EQ(t.pitchHigh, INT_MIN);

    EXPECT_TRUE(ToneEditSettings().syncQuant);
    const RecogViewGuiData g;
    EXPECT_FALSE(g.valid);
    EXPECT_TRUE(g.zooms.isEmpty());
    EXPECT_TRUE(g.viewSettings.instrColors.isEmpty());
}

TEST(ViewRecords, EqualityLooksAtEveryField)
{
    // Each change of one field makes the record differ from the default.
    const std::vector<std::function<void(RecogViewSettings&)>> settingsChanges = {
        [](RecogViewSettings& r) { r.showBackgr = false; },
        [](RecogViewSettings& r) { r.backgrColors = false; },
        [](RecogViewSettings& r) { r.colorLegend = false; },
        [](RecogViewSettings& r) { r.instrColors = { Qt::red }; },
        [](RecogViewSettings& r) { r.rawTones = true; },
        [](RecogViewSettings& r) { r.onsets = true; },
        [](RecogViewSettings& r) { r.showBeat = false; },
        [](RecogViewSettings& r) { r.barNumbers = false; },
        [](RecogViewSettings& r) { r.barLines = false; },
        [](RecogViewSettings& r) { r.beatLines = false; },
        [](RecogViewSettings& r) { r.showTones = false; },
        [](RecogViewSettings& r) { r.blobs = false; },
        [](RecogViewSettings& r) { r.onlyOnMouseMove = true; },
        [](RecogViewSettings& r) { r.voiceSel.mode = VoiceSel::CursorVoice; },
        [](RecogViewSettings& r) { r.showHarmonies = false; },
        [](RecogViewSettings& r) { r.musicAccents = false; },
        [](RecogViewSettings& r) { r.tempoCurve = true; },
        [](RecogViewSettings& r) { r.raster.triplet = true; },
        [](RecogViewSettings& r) { r.beatsAlwaysEditable = true; },
    };
    for (size_t i = 0; i < settingsChanges.size(); ++i) {
        // A fresh record for each entry keeps earlier changes from hiding a field that the
        // comparison leaves out.
        RecogViewSettings r;
        settingsChanges[i](r);
        EXPECT_NE(r, RecogViewSettings()) << "settings field " << i;
    }

    const std::vector<std::function<void(SoundSettings&)>> soundChanges = {
        [](SoundSettings& s) { s.waveVolume = 0.5; },     [](SoundSettings& s) { s.midiVolume = 0.5; },
        [](SoundSettings& s) { s.metronomeVolume = 0.5; }, [](SoundSettings& s) { s.waveMidi = 50; },
        [](SoundSettings& s) { s.quantised = false; },     [](SoundSettings& s) { s.velocities = true; },
        [](SoundSettings& s) { s.playVoices.mode = 2; },   [](SoundSettings& s) { s.beatClicks = false; },
        [](SoundSettings& s) { s.tappingBeats = true; },   [](SoundSettings& s) { s.tempo = 1.5; },
    };
    for (size_t i = 0; i < soundChanges.size(); ++i) {
        SoundSettings s;
        soundChanges[i](s);
        EXPECT_NE(s, SoundSettings()) << "sound field " << i;
    }

    // These start from sampleGuiData, not from the default, so each value must differ from the
    // sample: syncQuant is set to true because the sample has it false. Removing the last
    // intensity checks that list length counts as well as content.
    const std::vector<std::function<void(RecogViewGuiData&)>> guiChanges = {
        [](RecogViewGuiData& d) { d.valid = false; },
        [](RecogViewGuiData& d) { d.wizardMode = false; },
        [](RecogViewGuiData& d) { d.displayMode = 0; },
        [](RecogViewGuiData& d) { d.lastAudioEditMode = 3; },
        [](RecogViewGuiData& d) { d.zooms[1] = 3.0; },
        [](RecogViewGuiData& d) { d.intensities.removeLast(); },
        [](RecogViewGuiData& d) { d.viewSettings.blobs = false; },
        [](RecogViewGuiData& d) { d.soundSettings.velocities = true; },
        [](RecogViewGuiData& d) { d.selection.setBeats({ 2 }); },
        [](RecogViewGuiData& d) { d.toneEditSettings.syncQuant = true; },
        [](RecogViewGuiData& d) { d.mainRowStretch = 2; },
        [](RecogViewGuiData& d) { d.scoreRowStretch = 2; },
        [](RecogViewGuiData& d) { d.scrollPositions[2] = 41.0; },
        [](RecogViewGuiData& d) { d.introPlayed = false; },
    };
    for (size_t i = 0; i < guiChanges.size(); ++i) {
        RecogViewGuiData d = sampleGuiData();
        guiChanges[i](d);
        EXPECT_NE(d, sampleGuiData()) << "view state field " << i;
    }

    RhythmTScaleState a;
    RhythmTScaleState b;
    // The marks are compared by content, so equal lists in two separate records make them equal
    // again.
    b.marks = { CFraction(1, 4) };
    EXPECT_NE(a, b);
    a.marks = b.marks;
    EXPECT_EQ(a, b);
    RecogViewForschSettings fa;
    RecogViewForschSettings fb;
    fb.rawToneSel = QStringLiteral("10");
    EXPECT_NE(fa, fb);
}

TEST(ViewRecords, MixGains)
{
    struct Case {
        int waveMidi;
        double rec;
        double synth;
    };
    // At 50 both sources play at full gain, and moving away from it lowers one of them. The two
    // sides are not mirror images: 25 gives the synth sqrt(25 / 50), about 0.707, while 75 gives
    // the recording (100 - 75) / 50 = 0.5.
    const Case cases[] = { { 0, 1.0, 0.0 }, { 25, 1.0, std::sqrt(0.5) }, { 50, 1.0, 1.0 }, { 75, 0.5, 1.0 },
                           { 100, 0.0, 1.0 } };
    for (const Case& c : cases) {
        SoundSettings s;
        s.waveMidi = c.waveMidi;
        // Starting at -1, which is no expected gain, shows that both outputs are written even
        // where the result is 0. The return value must equal the recording's gain.
        double rec = -1;
        double synth = -1;
        EXPECT_DOUBLE_EQ(s.mixGains(rec, synth), c.rec) << c.waveMidi;
        EXPECT_DOUBLE_EQ(rec, c.rec) << c.waveMidi;
        EXPECT_DOUBLE_EQ(synth, c.synth) << c.waveMidi;
    }
}

TEST(ViewRecords, SettingsStoredForm)
{
    RecogViewSettings r(0);
    r.instrColors = { QColor(1, 2, 3) };
    r.colorLegend = false;
    r.rawTones = true;
    r.onlyOnMouseMove = true;
    r.voiceSel = VoiceSel(VoiceSel::Custom, { false, true });
    r.raster = RhythmRaster(32, true);
    r.beatsAlwaysEditable = true;
    const QByteArray bytes = bytesOf(r);
    // Four bytes of version, then one byte each for showBackgr and backgrColors, both still at
    // their default of true.
    EXPECT_EQ(bytes.left(6), i32(8) + u8(1) + u8(1));
    // The target is built with another pool number than the source, so the equality below has to
    // come from the bytes.
    RecogViewSettings back(-1);
    ASSERT_TRUE(readInto(bytes, back));
    EXPECT_EQ(back, r);

    // Version 3 keeps the pool-0 defaults for the fields it lacks.
    RecogViewSettings old(1);
    // Pool 1 and the cursor voice are set on purpose. Version 3 stores neither colours nor a voice
    // filter, so both must be reset by the reading and not left over from the target.
    old.voiceSel.mode = VoiceSel::CursorVoice;
    ASSERT_TRUE(readInto(settingsV3(), old));
    // Starts from pool 0 and then sets what the version-3 bytes carry, in their stored order.
    // Colour legend, colours, raw tones, voice filter and the mouse-move flag are left at their
    // defaults.
    RecogViewSettings expected(0);
    expected.showBackgr = false;
    expected.backgrColors = false;
    expected.onsets = true;
    expected.showBeat = false;
    expected.barNumbers = false;
    expected.barLines = true;
    expected.beatLines = false;
    expected.showTones = false;
    expected.blobs = true;
    expected.showHarmonies = false;
    expected.musicAccents = false;
    expected.tempoCurve = true;
    expected.raster = RhythmRaster(8, true);
    expected.beatsAlwaysEditable = true;
    EXPECT_EQ(old, expected);

    // Version 2 carries two bools after showHarmonies that are dropped.
    QByteArray v2 = i32(2) + bools({ 1, 1 }) + bools({ 0, 0, 0, 0, 0, 0, 0 }) + bools({ 0, 1, 1 })
        + bools({ 1, 0 }) + i32(1) + i32(16) + u8(0) + u8(0) + u8(0);
    RecogViewSettings fromV2(1);
    ASSERT_TRUE(readInto(v2, fromV2));
    // The bytes 0, 1, 1 are showHarmonies and the two extras, followed by 1, 0 for musicAccents
    // and tempoCurve. If the extras were not skipped, tempoCurve would pick up a 1 and the check
    // below would fail.
    EXPECT_FALSE(fromV2.showHarmonies);
    EXPECT_TRUE(fromV2.musicAccents);
    EXPECT_FALSE(fromV2.tempoCurve);
    EXPECT_FALSE(fromV2.beatsAlwaysEditable);

    // Version 8 is the newest form written, so 9 must be refused by an exception, not reported as
    // damage.
    RecogViewSettings newer(1);
    EXPECT_THROW(readInto(i32(9) + u8(1), newer), WrongVersionException);

    // A colour count beyond the bytes left: damaged, the pool-0 defaults stay.
    RecogViewSettings damaged(1);
    // Set so that a failed read which leaves the target untouched would be noticed.
    damaged.onsets = true;
    EXPECT_FALSE(readInto(i32(8) + bools({ 0, 0, 0 }) + i32(1000) + u8(0), damaged));
    // The two background flags were already read as 0 before the bad count, yet the result has
    // them true: a failed read leaves no half-filled record.
    EXPECT_EQ(damaged, RecogViewSettings(0));
}

TEST(ViewRecords, SoundAndToneEditStoredForms)
{
    SoundSettings s;
    s.waveVolume = 0.25;
    s.waveMidi = 40;
    s.velocities = true;
    s.playVoices = VoiceSel(VoiceSel::Custom, { true });
    s.tappingBeats = true;
    s.tempo = 0.5;
    const QByteArray bytes = bytesOf(s);
    // Compares the exact bytes, because a round trip alone would still pass if writing and reading
    // changed their order together, while stored data would become unreadable. velocities follows
    // quantised directly, and the voice filter, four integers and one flag here, stands before
    // beatClicks.
    EXPECT_EQ(bytes, i32(3) + f64(0.25) + f64(1.0) + f64(1.0) + i32(40) + u8(1) + u8(1) + i32(1) + i32(2) + i32(1)
                  + i32(1) + u8(1) + u8(1) + u8(1) + f64(0.5));
    SoundSettings back;
    ASSERT_TRUE(readInto(bytes, back));
    EXPECT_EQ(back, s);

    // Version 1: no velocities, no voices.
    SoundSettings v1;
    // Set to true first, since version 1 has no such field: reading must turn it back to the
    // default false instead of keeping the old value.
    v1.velocities = true;
    // After the three volumes and waveMidi come quantised 0, beatClicks 0 and tappingBeats 1.
    // Taking one of these bytes for velocities would shift all that follows, including the tempo.
    ASSERT_TRUE(readInto(i32(1) + f64(0.1) + f64(0.2) + f64(0.3) + i32(0) + u8(0) + u8(0) + u8(1) + f64(2.0), v1));
    EXPECT_EQ(v1.waveVolume, 0.1);
    EXPECT_FALSE(v1.velocities);
    EXPECT_EQ(v1.playVoices, VoiceSel());
    EXPECT_TRUE(v1.tappingBeats);
    EXPECT_EQ(v1.tempo, 2.0);

    SoundSettings newer;
    EXPECT_THROW(readInto(i32(4), newer), WrongVersionException);
    // A flag count beyond the bytes of the voice filter: defaults stay.
    SoundSettings damaged;
    // Differs from the default 1.0, so the comparison below shows that the target was reset and
    // that the volumes read before the bad count were dropped.
    damaged.tempo = 3.0;
    EXPECT_FALSE(readInto(i32(3) + f64(0.1) + f64(0.2) + f64(0.3) + i32(0) + u8(0) + u8(0) + i32(1) + i32(2) + i32(1)
                              + i32(500) + u8(1),
                          damaged));
    EXPECT_EQ(damaged, SoundSettings());

    ToneEditSettings t;
    t.syncQuant = false;
    // The whole form is a version and one byte, so a changed layout shows up here at once.
    EXPECT_EQ(bytesOf(t), i32(1) + u8(0));
    ToneEditSettings tb;
    ASSERT_TRUE(readInto(i32(1) + u8(0), tb));
    EXPECT_FALSE(tb.syncQuant);
    EXPECT_THROW(readInto(i32(2) + u8(0), tb), WrongVersionException);
}

TEST(ViewRecords, GuiDataRoundTrip)
{
    // Modes 0, 1 and 2 come back as stored, while 3 and 4 come back as 1. lastAudioEditMode is 4
    // in the sample and does survive, so the rule applies to displayMode alone.
    for (int mode : { 0, 1, 2, 3, 4 }) {
        RecogViewGuiData d = sampleGuiData();
        d.displayMode = mode;
        RecogViewGuiData back;
        ASSERT_TRUE(readInto(bytesOf(d), back)) << mode;
        // An audio-edit mode is never restored.
        if (mode >= 3)
            d.displayMode = 1;
        EXPECT_EQ(back, d) << mode;
    }

    // Through a variant, as the project keeps it.
    RecogViewGuiData::registerMetaType();
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QVariant::fromValue(sampleGuiData());
    }
    QVariant read;
    QDataStream in(bytes);
    in >> read;
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(RecogViewGuiData::fromVariant(read), sampleGuiData());
    // A variant holding another type gives a record with valid false, so callers can test that
    // flag instead of the variant's type.
    EXPECT_FALSE(RecogViewGuiData::fromVariant(QVariant(5)).valid);
}

TEST(ViewRecords, GuiDataOlderVersions)
{
    // The common end of the older forms: mainRowStretch 2, scoreRowStretch 1, then a count of one
    // and the scroll position 7.5.
    const QByteArray tail = i32(2) + i32(1) + i32(1) + f64(7.5);
    // The nested records carry their own versions, so an old outer form can hold them in the
    // current one. Their order here must match the order in which the view state reads them.
    const QByteArray subRecords = bytesOf(RecogViewSettings(0)) + defaultSoundBytes() + defaultSelBytes()
        + defaultToneEditBytes();
    // Version 1: no wizardMode (the negation of the known flag), the dropped
    // byte array, no introPlayed (true); modes numbered one higher.
    const QByteArray v1 = i32(1) + u8(1) + u8(0) + i32(0) + i32(4) + i32(1) + f64(2.0) + i32(0) + subRecords
        + i32(3) + QByteArray("abc") + tail;
    RecogViewGuiData d1;
    ASSERT_TRUE(readInto(v1, d1));
    EXPECT_TRUE(d1.valid);
    // The two bytes after the version are valid 1 and known 0. With no stored wizardMode, the
    // negation of 0 makes it true.
    EXPECT_FALSE(d1.wizardKnown);
    EXPECT_TRUE(d1.wizardMode);
    EXPECT_EQ(d1.displayMode, 1);
    // Stored as 4 and read as 4: the renumbering applied to displayMode does not touch this field.
    EXPECT_EQ(d1.lastAudioEditMode, 4);
    EXPECT_EQ(d1.zooms, QVector<double>{ 2.0 });
    EXPECT_EQ(d1.mainRowStretch, 2);
    EXPECT_EQ(d1.scoreRowStretch, 1);
    EXPECT_EQ(d1.scrollPositions, QVector<double>{ 7.5 });
    EXPECT_TRUE(d1.introPlayed);

    // Version 3: stored mode 0 -> 1, 2 -> 1, 3 -> 2, 4 -> 3 -> 1.
    const std::pair<int, int> modes[] = { { 0, 1 }, { 1, 0 }, { 2, 1 }, { 3, 2 }, { 4, 1 }, { 5, 1 } };
    for (const auto& m : modes) {
        // Version 3 stores wizardMode, 0 here, as its own byte and still has the dropped byte
        // array after the nested records, here with length 0. The last byte is introPlayed.
        const QByteArray v3 = i32(3) + u8(1) + u8(1) + u8(0) + i32(m.first) + i32(3) + i32(0) + i32(0) + subRecords
            + i32(0) + tail + u8(0);
        RecogViewGuiData d3;
        ASSERT_TRUE(readInto(v3, d3)) << m.first;
        EXPECT_EQ(d3.displayMode, m.second) << m.first;
        EXPECT_FALSE(d3.introPlayed);
        EXPECT_FALSE(d3.wizardMode);
    }

    // Version 4 in mode 3 opens in mode 1, no byte array.
    const QByteArray v4 = i32(4) + u8(1) + u8(1) + u8(1) + i32(3) + i32(3) + i32(0) + i32(0) + subRecords + tail
        + u8(1);
    RecogViewGuiData d4;
    ASSERT_TRUE(readInto(v4, d4));
    EXPECT_EQ(d4.displayMode, 1);
    EXPECT_EQ(d4.lastAudioEditMode, 3);
    // The known flag and wizardMode are both stored as 1. The negation used for version 1 would
    // give false, so this shows that the stored byte is used.
    EXPECT_TRUE(d4.wizardMode);
    EXPECT_TRUE(d4.introPlayed);

    RecogViewGuiData newer;
    EXPECT_THROW(readInto(i32(5) + u8(1), newer), WrongVersionException);
    // Through the stream operator a newer version marks the stream damaged.
    QByteArray newerBytes = i32(5) + u8(1);
    QDataStream in(newerBytes);
    // QDataStream reads big-endian by default; the stored form puts the low byte first. Read the
    // wrong way round, the version 5 would come out as 83886080.
    in.setByteOrder(QDataStream::LittleEndian);
    // Filled with sample values so that the comparison below proves the operator resets the record
    // as well as marking the stream.
    RecogViewGuiData viaStream = sampleGuiData();
    in >> viaStream;
    EXPECT_NE(in.status(), QDataStream::Ok);
    EXPECT_EQ(viaStream, RecogViewGuiData());

    // Counts beyond the bytes left: damaged, the default record stays.
    const QByteArray damagedCases[] = {
        i32(4) + u8(1) + u8(1) + u8(0) + i32(1) + i32(3) + i32(100000) + f64(1.0),
        i32(4) + u8(1) + u8(1) + u8(0) + i32(1) + i32(3) + i32(0) + i32(-2),
        i32(4) + u8(1) + u8(1) + u8(0) + i32(1) + i32(3) + i32(0) + i32(0) + subRecords + i32(2) + i32(1)
            + i32(9999),
    };
    // The three cases stop at different depths: 100000 zooms with eight bytes left, a negative
    // count of intensities, and 9999 scroll positions after all nested records were read. Even in
    // the last case nothing already read may remain, which is why the target starts from the
    // sample.
    for (const QByteArray& bytes : damagedCases) {
        RecogViewGuiData damaged = sampleGuiData();
        EXPECT_FALSE(readInto(bytes, damaged));
        EXPECT_EQ(damaged, RecogViewGuiData());
    }
}
