/*
 * Checks interval cutting, the time slot table and several stored records: accompaniment
 * parameters, the audio source and the harmony list. For the records, store runs a serialize call
 * that writes and returns the bytes, which are compared with bytes put together by hand from i32,
 * u8, f64 and str. load runs the same call over given bytes and returns false when they are cut
 * short, while a version that is too new raises WrongVersionException. Several targets start out
 * with other values, so a field that was not read shows up.
 */
#include "../RecordBytes.h"

#include "document/RecogHarmonies.h"
#include "export/HarmonyListStorage.h"
#include "document/RecogAudioSource.h"
#include "export/TimeSlotTable.h"
#include "export/VoiceAccForMelParams.h"
#include "export/VoiceAccParams.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace recordbytes;

namespace {

// Any begin at or past its end counts as empty, so (1, 0) and (0, 0) both print as "-". The
// expected strings below show that toString(true) writes one as "1/1" but zero as "0".
QString transcriptionRecordsInterval(CFraction s, CFraction e)
{
    if (s >= e)
        return QStringLiteral("-");
    return QStringLiteral("[%1,%2)").arg(s.toString(true), e.toString(true));
}

QString transcriptionRecordsCut(CFraction as, CFraction ae, CFraction bs, CFraction be)
{
    // These start out as empty intervals, so a result that cutInterval left alone would print as
    // "-".
    CFraction r1s(0, 1), r1e(0, 1), r2s(0, 1), r2e(0, 1);
    cutInterval(as, ae, bs, be, r1s, r1e, r2s, r2e);
    return transcriptionRecordsInterval(r1s, r1e) + QLatin1Char(' ') + transcriptionRecordsInterval(r2s, r2e);
}

} // namespace

TEST(CutInterval, PartsOfAOutsideB)
{
    const CFraction z(0, 1), q(1, 4), h(1, 2), one(1, 1), two(2, 1);
    const struct {
        CFraction bs, be;
        const char* expected;
    } cases[] = {
        { q, h, "[0,1/4) [1/2,1/1)" },       // b strictly inside a
        { z, h, "[1/2,1/1) -" },             // b covers the start
        { h, two, "[0,1/2) -" },           // b covers the end
        { one, two, "[0,1/1) -" },           // touching: no overlap
        { CFraction(-1, 1), CFraction(3, 1), "- -" }, // a inside b
        { h, q, "[0,1/1) -" },               // empty b leaves a whole
    };
    // Each row cuts the same a, [0,1). If only one piece is left it comes in the first result,
    // even when it lies after b: cutting [0,1/2) gives "[1/2,1/1) -", not "- [1/2,1/1)".
    for (const auto& c : cases)
        EXPECT_EQ(transcriptionRecordsCut(z, one, c.bs, c.be), QLatin1String(c.expected))
            << c.bs.toString(true).toStdString() << ".." << c.be.toString(true).toStdString();

    // An empty a gives two empty results written as (1, 0).
    CFraction r1s(5, 1), r1e(5, 1), r2s(5, 1), r2e(5, 1);
    // The results are preset to 5, so the check also proves that all four are written when a is
    // empty.
    cutInterval(one, z, q, h, r1s, r1e, r2s, r2e);
    EXPECT_TRUE(r1s == one && r1e == z && r2s == one && r2e == z);
}

// times and lists run in parallel, one entry per slot. slotAt returns the index of the slot that
// begins at the given time and inserts one if there is none.
TEST(TimeSlotTable, SlotAtSplitsWithACopyOfTheSplitList)
{
    TimeSlotTable table;
    EXPECT_EQ(table.slotAt(CFraction(1, 2)), 0);
    // A non-empty list makes a copied slot distinguishable from a fresh one.
    table.lists[0] = { 7 };
    EXPECT_EQ(table.slotAt(CFraction(1, 2)), 0); // existing point: unchanged
    EXPECT_EQ(table.size(), 1);
    EXPECT_EQ(table.slotAt(CFraction(1, 1)), 1); // after: copy of slot 0
    EXPECT_EQ(table.lists[1], QVector<int>({ 7 }));
    // 3/4 falls between 1/2 and 1/1, so the new slot takes index 1 and the slot at 1/1 moves to 2.
    // An index returned earlier is therefore no longer valid after a later insert.
    EXPECT_EQ(table.slotAt(CFraction(3, 4)), 1); // splits slot 0
    EXPECT_EQ(table.lists[1], QVector<int>({ 7 }));
    // No slot lies before this time, so there is no list to copy.
    EXPECT_EQ(table.slotAt(CFraction(0, 1)), 0); // new first slot: empty
    EXPECT_TRUE(table.lists[0].isEmpty());
    EXPECT_EQ(table.times, QVector<CFraction>({ CFraction(0, 1), CFraction(1, 2), CFraction(3, 4), CFraction(1, 1) }));
}

TEST(VoiceAccParams, JsonStoredFormAndDefaults)
{
    VoiceAccParams params;
    EXPECT_EQ(params.pattern, QStringLiteral("NUM=BASS,D=1/8,1,2,3,4,3,2"));
    params.pattern = QStringLiteral("D=2/1,1234");
    // Compares the whole text, which fixes the key name that saved settings depend on.
    EXPECT_EQ(QJsonDocument(params.toJson().toObject()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"pattern":"D=2/1,1234"})"));

    // Starts from "x", so a readJson that merely left the pattern alone would fail the next check.
    VoiceAccParams read(QStringLiteral("x"));
    read.readJson(QJsonObject()); // no key: the default
    EXPECT_EQ(read, VoiceAccParams());
    read.readJson(QJsonValue(5)); // not an object
    EXPECT_EQ(read, VoiceAccParams());
    read.readJson(params.toJson());
    EXPECT_EQ(read, params);
    // Equal parameters must hash alike to work as keys in a QHash.
    EXPECT_EQ(qHash(read), qHash(params));

    const QByteArray bytes = store([&](CSerializer& s) { params.serialize(s); });
    EXPECT_EQ(bytes, i32(1) + str(QStringLiteral("D=2/1,1234")));
    VoiceAccParams loaded(QStringLiteral("x"));
    EXPECT_TRUE(load(bytes, [&](CSerializer& s) { loaded.serialize(s); }));
    EXPECT_EQ(loaded, params);
    // A complete string follows the version, so the exception comes from the version and not from
    // missing bytes.
    EXPECT_THROW(load(i32(2) + str(QString()), [&](CSerializer& s) { loaded.serialize(s); }), WrongVersionException);
}

TEST(VoiceAccForMelParams, JsonStoredFormHashAndDefaults)
{
    VoiceAccForMelParams params;
    EXPECT_EQ(params.maxTones, 3);
    EXPECT_EQ(params.maxInterval, 9);
    EXPECT_TRUE(params.onlyLongDur);
    EXPECT_EQ(params.onlyDurMin, 8);
    // The flag counts as 1: 3 ^ 9 is 10, then ^ 1 gives 11, then ^ 8 gives 3.
    EXPECT_EQ(params.hash(), unsigned(3 ^ 9 ^ 1 ^ 8));

    params = { 4, 5, false, 16 };
    VoiceAccForMelParams read;
    read.readJson(params.toJson());
    EXPECT_EQ(read, params);
    // Reading starts from the defaults and rounds numbers.
    read.readJson(QJsonObject{ { QStringLiteral("maxTones"), 2.6 } });
    EXPECT_EQ(read.maxTones, 3);
    EXPECT_EQ(read.maxInterval, 9);
    EXPECT_TRUE(read.onlyLongDur);

    const QByteArray bytes = store([&](CSerializer& s) { params.serialize(s); });
    EXPECT_EQ(bytes, i32(1) + i32(4) + i32(5) + u8(0) + i32(16));
    VoiceAccForMelParams loaded;
    EXPECT_TRUE(load(bytes, [&](CSerializer& s) { loaded.serialize(s); }));
    EXPECT_EQ(loaded, params);
    // The version alone is enough to throw, so it is checked before any field is read.
    EXPECT_THROW(load(i32(2), [&](CSerializer& s) { loaded.serialize(s); }), WrongVersionException);
}

TEST(RecogAudioSource, AudioFileReferenceRelativeToTheProject)
{
    // rel is the way from the project's folder to the audio file's folder, without the file name.
    // An empty project path gives an empty rel.
    const struct {
        const char* audio;
        const char* project;
        const char* rel;
    } cases[] = {
        { "/music/a.wav", "/music/p.ondprj", "." },
        { "/music/a.wav", "/music/projects/p.ondprj", ".." },
        { "/music/sub/a.wav", "/music/p.ondprj", "sub" },
        { "/music/a.wav", "", "" },
    };
    for (const auto& c : cases) {
        RecogAudioFile file;
        // The old value must be replaced in every row, also by an empty string when there is no
        // project path.
        file.relFolder = QStringLiteral("old");
        RecogAudioSource::setAudioFileRef(file, QLatin1String(c.audio), QLatin1String(c.project));
        EXPECT_EQ(file.fileName, QStringLiteral("a.wav"));
        EXPECT_EQ(file.relFolder, QLatin1String(c.rel)) << c.audio << " " << c.project;
    }
    RecogAudioFile file;
    RecogAudioSource::setAudioFileRef(file, QStringLiteral("/music/a.wav"), QString());
    EXPECT_EQ(file.folder, QStringLiteral("/music"));
}

TEST(RecogAudioSource, DefaultsAndInstrumentSet)
{
    RecogAudioSource source;
    EXPECT_FALSE(source.valid);
    EXPECT_EQ(source.file.instrSet, RecogInstrSet(1, false, 1));
    EXPECT_EQ(source.spec.specChannels, 1);
    EXPECT_EQ(source.spec.windowLength, 0.1);
    EXPECT_EQ(source.spec.specRate, 100.0);
    EXPECT_EQ(source.spec.maxFrequency, 10000.0);
    EXPECT_EQ(source.spec.method, 5);

    source.file.instrSet = RecogInstrSet(2, true, 3);
    EXPECT_EQ(source.instrSet(), RecogInstrSet()); // not valid: the default set
    source.valid = true;
    EXPECT_EQ(source.instrSet(), RecogInstrSet(2, true, 3));
    // Stereo mode 1 clears the middle value of the set that instrSet() returns; the other two pass
    // through.
    source.spec.stereoMode = 1;
    EXPECT_EQ(source.instrSet(), RecogInstrSet(2, false, 3));
}

TEST(RecogAudioSource, RoundTripOlderVersionsAndDamage)
{
    RecogAudioSource source;
    source.valid = true;
    // Members in order: file name, folder, relative folder, checksum, channels, sample count,
    // sample rate, instrument set.
    source.file = { QStringLiteral("a.wav"), QStringLiteral("/m"), QStringLiteral("."), QStringLiteral("abc"), 2,
                    44100 * 3, 44100, RecogInstrSet(0, true, 7) };
    source.spec.firstSample = 10;
    source.spec.lastSample = 1000;
    source.spec.stereoMode = 1;
    source.spec.specChannels = 2;
    source.spec.windowLength = 0.2;
    source.spec.specSampleCount = 300;
    source.spec.freqCount = 500;
    source.spec.method = 4;
    const QByteArray bytes = store([&](CSerializer& s) { source.serialize(s); });
    RecogAudioSource loaded;
    EXPECT_TRUE(load(bytes, [&](CSerializer& s) { loaded.serialize(s); }));
    EXPECT_EQ(loaded, source);

    // Version 1 of both blocks: only the singing flag of the set, method 3.
    const QByteArray v1 = i32(1) + u8(1) + i32(1) + str(QStringLiteral("b.wav")) + str(QString()) + str(QString()) +
                          str(QStringLiteral("ff")) + i32(1) + i32(100) + i32(8000) + u8(1) + i32(1) + i32(0) +
                          i32(99) + i32(0) + i32(1) + f64(0.1) + f64(100.0) + f64(10000.0) + i32(9) + i32(8);
    // The old file block has one flag byte where version 2 holds the instrument-set record; it
    // becomes the middle value, with 1 on both sides. The old spectrum block stops after freqCount
    // 8, so the method cannot come from the bytes and is set to 3, not to the 5 of a new source.
    RecogAudioSource old;
    EXPECT_TRUE(load(v1, [&](CSerializer& s) { old.serialize(s); }));
    EXPECT_EQ(old.file.fileName, QStringLiteral("b.wav"));
    EXPECT_EQ(old.file.instrSet, RecogInstrSet(1, true, 1));
    EXPECT_EQ(old.spec.lastSample, 99);
    EXPECT_EQ(old.spec.freqCount, 8);
    EXPECT_EQ(old.spec.method, 3);

    // A newer block version throws; a truncated record keeps the old one.
    QByteArray newer = bytes;
    // The record version takes four bytes and the valid flag one, so the file block's version sits
    // at offset 5.
    newer.replace(5, 4, i32(3));
    EXPECT_THROW(load(newer, [&](CSerializer& s) { loaded.serialize(s); }), WrongVersionException);
    RecogAudioSource kept = old;
    // The cut falls inside the final integer, the method. Everything before it reads well, yet
    // kept must stay as it was, so the target may only change once the whole record has arrived.
    EXPECT_FALSE(load(bytes.left(bytes.size() - 3), [&](CSerializer& s) { kept.serialize(s); }));
    EXPECT_EQ(kept, old);
}

TEST(HarmonyListStorage, ThreeEntriesRoundTripAndDamage)
{
    QVector<RecogHarmony> list(3);
    list[0].chord = CChord(2, 0, 0);
    list[0].begin = CFraction(0, 1);
    list[0].end = CFraction(1, 2);
    list[1].chord = CChord(9, 9, 4); // A minor seventh over E
    list[1].begin = CFraction(1, 2);
    list[1].end = CFraction(5, 4);
    // An invalid chord is stored too, with -1 for type, root and bass.
    list[2].chord.invalidate();
    list[2].begin = CFraction(5, 4);
    list[2].end = CFraction(7, 3);
    const QByteArray bytes = store([&](CSerializer& s) { serializeHarmonyList(s, list); });
    // One entry is 33 bytes: a version byte, then eight integers, namely a 1, the chord's type,
    // root and bass, and the begin and end as numerator and denominator.
    const auto entry = [](int type, int root, int bass, int bn, int bd, int en, int ed) {
        return u8(1) + i32(1) + i32(type) + i32(root) + i32(bass) + i32(bn) + i32(bd) + i32(en) + i32(ed);
    };
    EXPECT_EQ(bytes, i32(3) + entry(2, 0, 0, 0, 1, 1, 2) + entry(9, 9, 4, 1, 2, 5, 4) + entry(-1, -1, -1, 5, 4, 7, 3));

    // Read over a longer and over a shorter list: the same three entries.
    for (int before : { 1, 5 }) {
        QVector<RecogHarmony> read(before);
        EXPECT_TRUE(load(bytes, [&](CSerializer& s) { serializeHarmonyList(s, read); }));
        EXPECT_EQ(read, list) << before;
    }

    // A count of 0 empties the list; a count the bytes cannot hold, or a
    // truncated entry, is refused with nothing half-read kept.
    QVector<RecogHarmony> read = list;
    EXPECT_TRUE(load(i32(0), [&](CSerializer& s) { serializeHarmonyList(s, read); }));
    EXPECT_TRUE(read.isEmpty());
    read = list;
    // Four entries need 132 bytes but 99 follow the count. Unlike serializeResearchNotes, which
    // leaves the caller's list alone, a refused read here leaves it empty.
    EXPECT_FALSE(load(i32(4) + bytes.mid(4), [&](CSerializer& s) { serializeHarmonyList(s, read); }));
    EXPECT_TRUE(read.isEmpty());
    read = list;
    // Only the last denominator is missing, and still the two complete entries are not kept.
    EXPECT_FALSE(load(bytes.left(bytes.size() - 4), [&](CSerializer& s) { serializeHarmonyList(s, read); }));
    EXPECT_TRUE(read.isEmpty());
    // A newer entry version throws.
    QByteArray newer = bytes;
    // The entry version is a single byte right after the 4-byte count, so this one assignment
    // replaces it fully.
    newer[4] = char(2);
    EXPECT_THROW(load(newer, [&](CSerializer& s) { serializeHarmonyList(s, read); }), WrongVersionException);
}

TEST(RecogAudioSource, StoredBytesOfTheCurrentVersion)
{
    // The record as the project file has always held it: version 1, valid,
    // file block 2 with the instrument-set record, spectrum block 2.
    RecogAudioSource source;
    source.valid = true;
    source.file.fileName = QStringLiteral("a.wav");
    source.file.folder = QStringLiteral("/m");
    source.file.relFolder = QStringLiteral(".");
    source.file.checksum = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
    source.file.channels = 2;
    source.file.sampleCount = 1000;
    source.file.sampleRate = 44100;
    source.spec.lastSample = 999;
    // The set writes its own bytes here, so this test fixes where that record sits, not its inner
    // layout.
    const QByteArray instrSet = store([&](CSerializer& s) { source.file.instrSet.serialize(s); });
    const QByteArray fixture = i32(1) + u8(1) + i32(2) + str(QStringLiteral("a.wav")) + str(QStringLiteral("/m")) +
                               str(QStringLiteral(".")) + str(QStringLiteral("d41d8cd98f00b204e9800998ecf8427e")) +
                               i32(2) + i32(1000) + i32(44100) + instrSet + i32(2) + i32(0) + i32(999) + i32(0) +
                               i32(1) + f64(0.1) + f64(100.0) + f64(10000.0) + i32(0) + i32(0) + i32(5);
    // The fields not set above appear in the fixture with their defaults, so changing a default
    // such as method 5 fails here as well.
    EXPECT_EQ(store([&](CSerializer& s) { source.serialize(s); }), fixture);
    RecogAudioSource read;
    EXPECT_TRUE(load(fixture, [&](CSerializer& s) { read.serialize(s); }));
    EXPECT_EQ(read, source);
}
