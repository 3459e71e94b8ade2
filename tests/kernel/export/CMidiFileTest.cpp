/*
 * Checks the MIDI writer byte for byte and on its failure paths. The fixture supplies a temporary
 * folder and a valid one-track file. Tests write into that folder, then compare the return value,
 * the error text, the bytes on disk and the folder listing. The listing matters as much as the
 * bytes, because a refused or failed write must leave the old target intact and no extra file
 * behind. Failures are provoked with wrong track counts, missing or read-only folders and a
 * lowered process file size limit, which a guard object restores when its scope ends.
 */
#include "midi/CMidiFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "midi/CMidiTrack.h"

#include "MidiTestLockedFolder.h"

namespace {

// fromHex skips characters that are not hex digits, so the expected bytes can be grouped with
// spaces.
QByteArray midiFileTestHex(const char* hex)
{
    return QByteArray::fromHex(QByteArray(hex));
}

// Both sides of a comparison go through this, so a mismatch prints as readable hex pairs instead
// of raw binary.
std::string midiFileTestShow(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper().toStdString();
}

// A file that cannot be opened yields a marker text, not an empty array, so a missing file cannot
// pass for an empty one.
QByteArray midiFileTestRead(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// True only if the file opened and write took the full length. The QFile is local, so its data is
// flushed and closed on return, before the code under test touches the path.
bool midiFileTestPut(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Hidden and system entries are included so that a leftover temporary file shows up even under a
// dot name. Sorting by name keeps the comparison with a fixed list stable.
QStringList midiFileTestEntries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

const char* const kMidiFileTestTrackCountError =
    "Fehler: MIDI-Datei kann nicht geschrieben werden - ungültige Anzahl Tracks.";

// Lowers the process's file size limit for its lifetime, so that writes past
// `bytes` fail as on a full disk (EFBIG; the signal it raises is ignored).
class MidiFileTestSizeLimit
{
public:
    explicit MidiFileTestSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // SIGXFSZ ends the process by default, so it is ignored before the limit drops. The write
        // call then fails with an error instead.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        // Only the soft limit changes. The hard limit stays as it was, so an unprivileged process
        // may raise the soft one again in the destructor.
        lowered.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~MidiFileTestSizeLimit()
    {
        // The limit goes back first and the handler second, so the default signal action is never
        // in force while the low limit still applies.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool active() const { return m_active; }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};

} // namespace

// A scratch folder and a format-0 file of one empty track.
class CMidiFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        emptyFile.setFormat(0);
        emptyFile.addTrack(&emptyTrack);
    }

    // Destruction runs in reverse order: emptyFile goes before the track whose address it was
    // given, and the folder is removed last.
    QTemporaryDir dir;
    CMidiTrack emptyTrack;
    CMidiFile emptyFile;
};

TEST_F(CMidiFileTest, DefaultsAndClamping)
{
    CMidiFile file;
    EXPECT_EQ(file.format(), 1);
    EXPECT_EQ(file.ticksPerQuarter(), 96);
    EXPECT_EQ(file.trackCount(), 0);
    EXPECT_TRUE(file.errorText().isEmpty());

    struct Case { int in, format, ticks; };
    // One input feeds both setters. Formats clamp to 0..1 and ticks to 1..32767, so 40000 gives
    // format 1 and 32767 ticks. 32767 is the largest division whose top bit is clear; a set top
    // bit means SMPTE time.
    const Case cases[] = {{-1, 0, 1}, {0, 0, 1}, {1, 1, 1}, {2, 1, 2}, {40000, 1, 32767}, {32767, 1, 32767}};
    for (const Case& c : cases) {
        file.setFormat(c.in);
        file.setTicksPerQuarter(c.in);
        EXPECT_EQ(file.format(), c.format) << c.in;
        EXPECT_EQ(file.ticksPerQuarter(), c.ticks) << c.in;
    }
}

TEST_F(CMidiFileTest, EmptyFormat0FileIs26Bytes)
{
    const QString path = dir.filePath("empty.mid");
    ASSERT_TRUE(emptyFile.write(path)) << emptyFile.errorText().toStdString();

    const QByteArray bytes = midiFileTestRead(path);
    EXPECT_EQ(bytes.size(), 26);
    // The header takes 14 bytes: id, length 6, format 0, one track, 0x60 = 96 ticks. The track
    // takes 12: id, length 4, and the end marker with its delta.
    EXPECT_EQ(midiFileTestShow(bytes),
              midiFileTestShow(midiFileTestHex("4D 54 68 64 00 00 00 06 00 00 00 01 00 60"
                                               "4D 54 72 6B 00 00 00 04 00 FF 2F 00")));
    EXPECT_EQ(midiFileTestEntries(dir.path()), QStringList{"empty.mid"});
}

TEST_F(CMidiFileTest, Format1WritesTracksInOrderWithTheirLengths)
{
    CMidiTrack conductor;
    conductor.addTempo(0, 500000);
    CMidiTrack notes;
    notes.addNote(0, 0, 60, 100);
    // Velocity 0 is written as a real note-off: status 80 in the expected bytes, not 90. Its delta
    // 83 60 is 3 * 128 + 96 = 480.
    notes.addNote(480, 0, 60, 0);
    CMidiFile file;
    file.setTicksPerQuarter(480);
    file.addTrack(&conductor);
    file.addTrack(&notes);
    file.addTrack(&conductor); // the same track may be written twice
    const QString path = dir.filePath("three.mid");
    ASSERT_TRUE(file.write(path)) << file.errorText().toStdString();

    // Length 0B is 7 bytes of tempo event plus 4 of end marker; 07 A1 20 is 500000. The notes
    // chunk has 0D = 4 + 5 + 4, and the track itself holds 9 bytes because its end marker is added
    // on writing.
    const QByteArray conductorChunk = midiFileTestHex("4D 54 72 6B 00 00 00 0B 00 FF 51 03 07 A1 20 00 FF 2F 00");
    const QByteArray expected = midiFileTestHex("4D 54 68 64 00 00 00 06 00 01 00 03 01 E0") + conductorChunk
                                + midiFileTestHex("4D 54 72 6B 00 00 00 0D 00 90 3C 64 83 60 80 3C 00 00 FF 2F 00")
                                + conductorChunk;
    EXPECT_EQ(midiFileTestShow(midiFileTestRead(path)), midiFileTestShow(expected));

    // Writing leaves the tracks as they were; the file can be written again.
    EXPECT_EQ(notes.data().size(), 9);
    const QString second = dir.filePath("again.mid");
    ASSERT_TRUE(file.write(second));
    EXPECT_EQ(midiFileTestRead(second), expected);
}

TEST_F(CMidiFileTest, WrongTrackCountIsRefusedWithoutAFile)
{
    CMidiTrack a;
    CMidiTrack b;
    struct Case { int format; int tracks; };
    // Format 1 is refused with one track or none, format 0 with two or none.
    const Case cases[] = {{1, 1}, {1, 0}, {0, 2}, {0, 0}};
    for (const Case& c : cases) {
        CMidiFile file;
        file.setFormat(c.format);
        if (c.tracks > 0)
            file.addTrack(&a);
        if (c.tracks > 1)
            file.addTrack(&b);
        const QString path = dir.filePath("refused.mid");
        EXPECT_FALSE(file.write(path)) << c.format << "/" << c.tracks;
        EXPECT_EQ(file.errorText(), QString::fromUtf8(kMidiFileTestTrackCountError));
        EXPECT_TRUE(midiFileTestEntries(dir.path()).isEmpty());
    }

    // An existing target is not touched by a refusal.
    const QString existing = dir.filePath("existing.mid");
    ASSERT_TRUE(midiFileTestPut(existing, "old contents"));
    // A new file has format 1, so a single track is enough to trigger the refusal.
    CMidiFile file;
    file.addTrack(&a);
    EXPECT_FALSE(file.write(existing));
    EXPECT_EQ(midiFileTestRead(existing), QByteArray("old contents"));
}

TEST_F(CMidiFileTest, TargetThatCannotBeOpenedIsReported)
{
    const QString missing = dir.filePath("no-such-folder/out.mid");
    EXPECT_FALSE(emptyFile.write(missing));
    EXPECT_EQ(emptyFile.errorText(),
              QStringLiteral("Fehler: Die Datei '%1' konnte nicht ge\u00f6ffnet werden.").arg(missing));

    // A path below a plain file: no folder there at all.
    const QString plain = dir.filePath("plain");
    ASSERT_TRUE(midiFileTestPut(plain, "x"));
    EXPECT_FALSE(emptyFile.write(plain + "/out.mid"));
    EXPECT_TRUE(emptyFile.errorText().contains("konnte nicht ge\u00f6ffnet werden"));
    // Neither attempt created the missing folder or left a file.
    EXPECT_EQ(midiFileTestEntries(dir.path()), QStringList{"plain"});
}

TEST_F(CMidiFileTest, ReadOnlyFolderKeepsItsFile)
{
    const QString folder = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + "/song.mid";
    ASSERT_TRUE(midiFileTestPut(target, "old song"));

    // Starts as true so that the check below fails unless write really reported false.
    bool written = true;
    {
        // The inner scope ends the lock before the checks read the folder. The skip leaves the
        // test through the same destructor.
        MidiTestLockedFolder lock(folder);
        if (!lock.locked())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        written = emptyFile.write(target);
    }
    EXPECT_FALSE(written);
    // The target exists, yet the failure is reported as one of opening, not of writing.
    EXPECT_EQ(emptyFile.errorText(),
              QStringLiteral("Fehler: Die Datei '%1' konnte nicht ge\u00f6ffnet werden.").arg(target));
    EXPECT_EQ(midiFileTestRead(target), QByteArray("old song"));
    EXPECT_EQ(midiFileTestEntries(folder), QStringList{"song.mid"});
}

TEST_F(CMidiFileTest, FailedWriteKeepsTheOldFileAndLeavesNoPartialFile)
{
    const QString target = dir.filePath("song.mid");
    ASSERT_TRUE(midiFileTestPut(target, "old song"));

    CMidiTrack a;
    CMidiTrack b;
    // These events only add bulk: 200 * 4 bytes plus 12 for the chunk, with 12 for the empty track
    // and 14 for the header, make 838, well past the limit.
    for (int i = 0; i < 200; ++i)
        b.addNote(i * 10, 0, 60 + i % 12, i % 2 ? 0 : 90);
    CMidiFile file;
    file.addTrack(&a);
    file.addTrack(&b);

    bool written = true;
    {
        // The temporary file may grow to 100 bytes; the file needs about 850.
        MidiFileTestSizeLimit limit(100);
        // If this fails the test returns at once, and the guard still restores the limit.
        ASSERT_TRUE(limit.active());
        written = file.write(target);
    }
    EXPECT_FALSE(written);
    // This is the write message, not the open one: 100 bytes could be stored before the limit was
    // hit.
    EXPECT_EQ(file.errorText(),
              QStringLiteral("Fehler: Die Datei '%1' konnte nicht geschrieben werden.").arg(target));
    EXPECT_EQ(midiFileTestRead(target), QByteArray("old song"));
    EXPECT_EQ(midiFileTestEntries(dir.path()), QStringList{"song.mid"});

    // Without the limit the same file object writes and replaces the target.
    ASSERT_TRUE(file.write(target)) << file.errorText().toStdString();
    EXPECT_EQ(midiFileTestRead(target).left(4), QByteArray("MThd"));
    EXPECT_EQ(midiFileTestEntries(dir.path()), QStringList{"song.mid"});
}
