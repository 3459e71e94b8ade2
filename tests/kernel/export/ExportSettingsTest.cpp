/*
 * Pins down the defaults, derived values, comparisons and stored bytes of the score and MIDI
 * export settings. Expected records are put together byte by byte with the i32, f64, str and u8
 * helpers, then either compared with what serialize writes or fed to it through load. A damaged
 * record makes load return false and a newer version makes it throw; after either, the settings
 * read into must be unchanged. Older versions of the score settings must still load, with fixed
 * values for the fields they lack.
 */
#include "../RecordBytes.h"

#include "export/MidiExportSettings.h"
#include "export/RecogExportSettings.h"

#include "QStringPrint.h"

#include <gtest/gtest.h>

#include <functional>

using namespace recordbytes;

namespace {

// The stored fields of a record after its version and file name, up to
// sysDistBetween: format, [subformats], title, page, margins, four flags,
// system division.
QByteArray exportSettingsHead(int version, const QString& fileName, int format, const QVector<int>& subformats)
{
    // The list of subformats, a count followed by its values, exists only from version 2 on, so
    // for version 1 the subformats argument adds no bytes.
    QByteArray b = i32(version) + str(fileName) + i32(format);
    if (version > 1) {
        b += i32(subformats.size());
        for (int s : subformats)
            b += i32(s);
    }
    // The page is portrait A4 in hundredths of a millimetre. Width and height are stored as
    // doubles, the margins after them as integers in the order left, top, right, bottom.
    b += str(QStringLiteral("Lied")) + f64(21000.0) + f64(29700.0);
    b += i32(1000) + i32(1500) + i32(2000) + i32(2500);
    // The lone zero is pageNumbers, which the test of the stored form switches off.
    b += u8(1) + u8(0) + u8(1) + u8(1);
    // Bars per system, distance at the top, distance between systems: three different values, one
    // of them negative, so that an exchange or a lost sign shows.
    b += i32(6) + i32(-3) + i32(7);
    return b;
}

// The chord-symbol fields of version 3: harmonies, voice 2, below, 5, 12,
// every chord, not transposed.
QByteArray exportSettingsHarmonies()
{
    // The two closing flags are off although their defaults are on, so a reader passing over them
    // would be noticed.
    return u8(1) + i32(2) + i32(-1) + i32(5) + i32(12) + u8(0) + u8(0);
}

// Reads into a fresh object, so fields that the record does not hold show what the reader gives
// them for that version. The result is returned even when reading failed; callers who care pass
// ok.
RecogExportSettings exportSettingsRead(const QByteArray& bytes, bool* ok = nullptr)
{
    RecogExportSettings s;
    const bool read = load(bytes, [&](CSerializer& ser) { s.serialize(ser); });
    if (ok)
        *ok = read;
    return s;
}

} // namespace

TEST(RecogExportSettings, Defaults)
{
    const RecogExportSettings s;
    // Only the end of the name is compared, because the folder before it may differ between
    // machines.
    EXPECT_TRUE(s.fileName.endsWith(QStringLiteral("/XXX")));
    EXPECT_EQ(s.format, 0);
    EXPECT_EQ(s.subformats, QVector<int>({ 0, 0, 0 }));
    EXPECT_EQ(s.title, QStringLiteral("Titel"));
    EXPECT_EQ(s.margins, QMargins(2000, 2000, 2000, 2000));
    EXPECT_TRUE(s.pageNumbers && s.barNumbers && s.harmonies && s.harmOnlyChanges && s.harmTransposed);
    EXPECT_FALSE(s.landscape || s.fillUniform || s.tempoDynamic);
    EXPECT_EQ(s.barsPerSystem, 4);
    EXPECT_EQ(s.harmDir, 1);
    EXPECT_EQ(s.harmAddDist, 3);
    EXPECT_EQ(s.harmSize, 10);
}

TEST(RecogExportSettings, FileTypeTables)
{
    // The type is -1 both for PDF, which has no library file type, and for pairs outside the
    // tables; the latter also give empty strings. The extensions .musicxml and .xml share type 80
    // and differ only in name and filter.
    const struct {
        int format, subformat;
        const char* ext;
        const char* filter;
        int type;
    } cases[] = {
        { 0, 0, ".zrdx", "Zovadav (*.zrdx)", 10 },
        { 1, 0, ".musicxml", "MusicXML (*.musicxml)", 80 },
        { 1, 1, ".mxl", "MusicXML gepackt (*.mxl)", 81 },
        { 1, 2, ".xml", "MusicXML veraltet (*.xml)", 80 },
        { 2, 0, ".pdf", "PDF (*.pdf)", -1 },
        { 0, 1, "", "", -1 },
        { 3, 0, "", "", -1 },
        { -1, 0, "", "", -1 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RecogExportSettings::extension(c.format, c.subformat), QLatin1String(c.ext));
        EXPECT_EQ(RecogExportSettings::filter(c.format, c.subformat), QLatin1String(c.filter));
        EXPECT_EQ(RecogExportSettings::libraryFileType(c.format, c.subformat), c.type);
    }
    EXPECT_EQ(RecogExportSettings::subformatCount(0), 1);
    EXPECT_EQ(RecogExportSettings::subformatCount(1), 3);
    EXPECT_EQ(RecogExportSettings::subformatCount(2), 1);
    EXPECT_EQ(RecogExportSettings::subformatCount(5), 0);
}

TEST(RecogExportSettings, FilePathAndTakeExtension)
{
    RecogExportSettings s;
    s.fileName = QStringLiteral("/a/lied");
    s.format = 1;
    // Each format remembers its own subformat. Index 1 belongs to MusicXML, so this choice counts
    // while format is 1 and no longer when it becomes 2.
    s.subformats[1] = 1;
    EXPECT_EQ(s.currentSubformat(), 1);
    EXPECT_EQ(s.filePath(), QStringLiteral("/a/lied.mxl"));
    s.format = 2;
    EXPECT_EQ(s.filePath(), QStringLiteral("/a/lied.pdf"));
    // Without a name the path stays empty instead of becoming a bare ".pdf".
    s.fileName.clear();
    EXPECT_EQ(s.filePath(), QString());

    const struct {
        const char* name;
        const char* stripped;
        int format, subformat;
    } cases[] = {
        { "/a/b.musicxml", "/a/b", 1, 0 },
        { "/a/b.XML", "/a/b", 1, 2 },
        { "/a/b.Mxl", "/a/b", 1, 1 },
        { "/a/b.zrdx", "/a/b", 0, 0 },
        { "/a/b.pdf", "/a/b", 2, 0 },
        { "/a/b.txt", "/a/b.txt", 2, 1 }, // unchanged: format 2, MusicXML subformat 1 kept
    };
    for (const auto& c : cases) {
        RecogExportSettings t;
        // Starting at PDF with MusicXML subformat 1 makes the changes visible: "/a/b.XML" has to
        // move the format from 2 to 1 and the subformat from 1 to 2. The mixed-case names show
        // that case does not matter.
        t.format = 2;
        t.subformats = { 0, 1, 0 };
        t.fileName = QLatin1String(c.name);
        t.takeExtension();
        EXPECT_EQ(t.fileName, QLatin1String(c.stripped)) << c.name;
        EXPECT_EQ(t.format, c.format) << c.name;
        // A name of another format must leave the remembered MusicXML subformat at 1.
        EXPECT_EQ(t.subformats.at(1), c.format == 1 ? c.subformat : 1) << c.name;
    }
}

TEST(RecogExportSettings, ClampedMargins)
{
    RecogExportSettings s;
    EXPECT_EQ(s.clampedMargins(), s.margins);
    s.landscape = true; // landscape A4: W = 29700, H = 21000
    // Left and right add up to 32000, more than the 29700 available. Both become (29700 - 200) / 2
    // = 14750, which leaves 200 between them, while top and bottom fit and stay.
    s.margins = QMargins(16000, 2000, 16000, 2000);
    EXPECT_EQ(s.clampedMargins(), QMargins(14750, 2000, 14750, 2000));
    EXPECT_EQ(s.effectivePageWidth(), 29700.0);
    s.margins = QMargins(100, 10500, 100, 10500); // exactly H: clamped too
    EXPECT_EQ(s.clampedMargins(), QMargins(100, 10400, 100, 10400));
    // In landscape the page width serves as the height. Top and bottom, 210 together, exceed 150,
    // and (150 - 200) / 2 = -25 is raised to 0. Left and right are measured against 29700 and
    // stay.
    s.pageWidth = 150.0; // a tiny page: never below 0
    s.margins = QMargins(10, 10, 10, 200);
    EXPECT_EQ(s.clampedMargins(), QMargins(10, 0, 10, 0));
}

TEST(RecogExportSettings, SameScoreAndEquality)
{
    const RecogExportSettings a;
    RecogExportSettings b;
    b.fileName = QStringLiteral("/x/y");
    b.format = 2;
    b.subformats[1] = 2;
    // File name, format and subformats say where and how the score is saved, not what it looks
    // like, so sameScore passes over them while the equality operator counts them.
    EXPECT_TRUE(a.sameScore(b, false));
    EXPECT_NE(a, b);
    b = a;
    EXPECT_EQ(a, b);
    b.harmTransposed = false;
    // With true as the second argument a difference in harmTransposed is ignored; the checks
    // further down show that margins and tempoDynamic still count.
    EXPECT_TRUE(a.sameScore(b, true));
    EXPECT_FALSE(a.sameScore(b, false));
    b = a;
    b.margins.setTop(1999);
    EXPECT_FALSE(a.sameScore(b, true));
    b = a;
    b.tempoDynamic = true;
    EXPECT_FALSE(a.sameScore(b, true));
}

TEST(RecogExportSettings, StoredFormOfEveryVersion)
{
    // Version 3 as written.
    RecogExportSettings s;
    // Most values are moved away from their defaults, so that a field left out on reading breaks
    // the equality below.
    s.fileName = QStringLiteral("/p/lied");
    s.format = 1;
    s.subformats = { 0, 2, 0 };
    s.title = QStringLiteral("Lied");
    s.margins = QMargins(1000, 1500, 2000, 2500);
    s.landscape = true;
    s.pageNumbers = false;
    s.fillUniform = true;
    s.barsPerSystem = 6;
    s.sysDistTop = -3;
    s.sysDistBetween = 7;
    s.harmVoice = 2;
    s.harmDir = -1;
    s.harmAddDist = 5;
    s.harmSize = 12;
    s.harmOnlyChanges = false;
    s.harmTransposed = false;
    s.tempoDynamic = true;
    const QByteArray v3 =
        exportSettingsHead(3, s.fileName, 1, { 0, 2, 0 }) + exportSettingsHarmonies() + u8(1);
    EXPECT_EQ(store([&](CSerializer& ser) { s.serialize(ser); }), v3);
    bool ok = false;
    EXPECT_EQ(exportSettingsRead(v3, &ok), s);
    EXPECT_TRUE(ok);

    // Version 2: no chord symbols, the other chord fields at their defaults.
    const RecogExportSettings r2 = exportSettingsRead(exportSettingsHead(2, s.fileName, 1, { 0, 2, 0 }) + u8(1), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(r2.subformats, QVector<int>({ 0, 2, 0 }));
    // Here the reader departs from the default, which is on: version 2 had no chord symbols, and
    // an old record must not gain them.
    EXPECT_FALSE(r2.harmonies);
    EXPECT_EQ(r2.harmAddDist, 3);
    EXPECT_TRUE(r2.harmTransposed);
    // The default is off, so a true value proves that the flag was found directly after
    // sysDistBetween, with no chord fields read in between.
    EXPECT_TRUE(r2.tempoDynamic);
    EXPECT_EQ(r2.sysDistBetween, 7);

    // Version 1: no subformats either; tempoDynamic right after sysDistBetween.
    const RecogExportSettings r1 = exportSettingsRead(exportSettingsHead(1, s.fileName, 2, {}) + u8(1), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(r1.format, 2);
    // With no list in the record, the three entries stay at 0.
    EXPECT_EQ(r1.subformats, QVector<int>({ 0, 0, 0 }));
    EXPECT_FALSE(r1.harmonies);
    EXPECT_TRUE(r1.tempoDynamic);
    EXPECT_EQ(r1.title, QStringLiteral("Lied"));
    EXPECT_EQ(r1.margins, QMargins(1000, 1500, 2000, 2500));

    // A newer version throws.
    RecogExportSettings kept = s;
    // The first four bytes are the version; replacing them with 4 leaves an otherwise valid
    // record. The version must be checked before any field is assigned, or the comparison that
    // follows would fail.
    EXPECT_THROW(load(i32(4) + v3.mid(4), [&](CSerializer& ser) { kept.serialize(ser); }), WrongVersionException);
    EXPECT_EQ(kept, s);
}

TEST(RecogExportSettings, DamagedAndOddRecordsReadSafely)
{
    const QByteArray tail = exportSettingsHarmonies() + u8(0);
    bool ok = true;

    // A subformat count the bytes cannot hold: refused, nothing kept.
    QByteArray damaged = i32(3) + str(QStringLiteral("/d")) + i32(1) + i32(1000000);
    RecogExportSettings kept;
    // A title other than the default tells an object left alone from one that was reset.
    kept.title = QStringLiteral("alt");
    const RecogExportSettings before = kept;
    EXPECT_FALSE(load(damaged, [&](CSerializer& ser) { kept.serialize(ser); }));
    EXPECT_EQ(kept, before);
    // A negative count is refused too, even though more bytes follow it.
    damaged = i32(3) + str(QStringLiteral("/d")) + i32(1) + i32(-2) + tail;
    EXPECT_FALSE(load(damaged, [&](CSerializer& ser) { kept.serialize(ser); }));
    EXPECT_EQ(kept, before);

    // Too few and too many subformats: always three; format 7 reads as 0.
    RecogExportSettings r = exportSettingsRead(exportSettingsHead(3, QStringLiteral("/d"), 1, { 1 }) + tail, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(r.subformats, QVector<int>({ 1, 0, 0 }));
    EXPECT_EQ(r.format, 1);
    // Only the first three of the five values are kept, but all five must be read, or the title
    // behind them would start at the wrong byte.
    r = exportSettingsRead(exportSettingsHead(3, QStringLiteral("/d"), 7, { 0, 2, 0, 9, 9 }) + tail, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(r.subformats, QVector<int>({ 0, 2, 0 }));
    EXPECT_EQ(r.format, 0);
    EXPECT_EQ(r.currentSubformat(), 0);
    r = exportSettingsRead(exportSettingsHead(3, QStringLiteral("/d"), -1, {}) + tail, &ok);
    EXPECT_EQ(r.format, 0);
    EXPECT_EQ(r.subformats.size(), 3);

    // A truncated record keeps the old one.
    kept = before;
    // Cutting two bytes removes harmTransposed and tempoDynamic. The failure thus comes after
    // nearly all fields were read, and none of them may have reached the target.
    const QByteArray whole = exportSettingsHead(3, QStringLiteral("/d"), 1, { 0, 1, 0 }) + tail;
    EXPECT_FALSE(load(whole.left(whole.size() - 2), [&](CSerializer& ser) { kept.serialize(ser); }));
    EXPECT_EQ(kept, before);
}

TEST(MidiExportSettings, DefaultsStoredFormAndComparison)
{
    MidiExportSettings s;
    EXPECT_TRUE(s.fileName.endsWith(QStringLiteral("/XXX")));
    EXPECT_EQ(s.format, 1);
    EXPECT_EQ(s.ticksPerQuarter, 96);
    EXPECT_FALSE(s.tuning);
    EXPECT_TRUE(s.tempoDynamic && s.quant && s.velDynamic);
    EXPECT_EQ(s.fileFilter(), QStringLiteral("MIDI-Dateien (*.mid)"));

    s.fileName = QStringLiteral("/m/song");
    s.format = 0;
    s.ticksPerQuarter = 480;
    s.tuning = true;
    s.quant = false;
    const QByteArray bytes = store([&](CSerializer& ser) { s.serialize(ser); });
    // After the version, name, format and ticks come four flags, in which the lone zero is quant.
    EXPECT_EQ(bytes, i32(1) + str(QStringLiteral("/m/song")) + i32(0) + i32(480) + u8(1) + u8(1) + u8(0) + u8(1));
    MidiExportSettings loaded;
    EXPECT_TRUE(load(bytes, [&](CSerializer& ser) { loaded.serialize(ser); }));
    EXPECT_EQ(loaded, s);
    EXPECT_FALSE(loaded != s);

    const MidiExportSettings base = loaded;
    // One change per field, each to a value that differs from the base: the base has format 0 and
    // 480 ticks, so 1 and 96 are real changes. A new field needs its own entry here.
    const std::function<void(MidiExportSettings&)> changes[] = {
        [](MidiExportSettings& m) { m.fileName += QLatin1Char('x'); },
        [](MidiExportSettings& m) { m.format = 1; },
        [](MidiExportSettings& m) { m.ticksPerQuarter = 96; },
        [](MidiExportSettings& m) { m.tuning = false; },
        [](MidiExportSettings& m) { m.tempoDynamic = false; },
        [](MidiExportSettings& m) { m.quant = true; },
        [](MidiExportSettings& m) { m.velDynamic = false; },
    };
    for (const auto& change : changes) {
        // A fresh copy each time keeps the difference to a single field.
        MidiExportSettings other = base;
        change(other);
        EXPECT_TRUE(other != base);
    }

    // A newer version throws; a truncated record keeps the old one.
    EXPECT_THROW(load(i32(2) + bytes.mid(4), [&](CSerializer& ser) { loaded.serialize(ser); }), WrongVersionException);
    // The missing last byte is velDynamic, so reading fails at the very last field.
    EXPECT_FALSE(load(bytes.left(bytes.size() - 1), [&](CSerializer& ser) { loaded.serialize(ser); }));
    EXPECT_EQ(loaded, base);
}

TEST(MidiExportSettings, FilePathAndSuffix)
{
    EXPECT_EQ(midiFilePath(QString()), QString());
    EXPECT_EQ(midiFilePath(QStringLiteral("/a/b")), QStringLiteral("/a/b.mid"));
    // Only one ".mid" is taken off, in any case: "/a/b.Mid.mid" keeps its inner ".Mid". The suffix
    // ".midi" is not stripped.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        { "/a/b.mid", "/a/b" }, { "/a/b.MID", "/a/b" }, { "/a/b.Mid.mid", "/a/b.Mid" },
        { "/a/b.midi", "/a/b.midi" }, { "/a/b", "/a/b" }, { "", "" },
    };
    for (const auto& c : cases) {
        QString name = QLatin1String(c.in);
        stripMidiSuffix(name);
        EXPECT_EQ(name, QLatin1String(c.out)) << c.in;
    }
}
