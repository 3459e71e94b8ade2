// The score-sound front end against stand-in libraries that record their
// calls (tests/vezEdaviv/helpers/FakeScoreSoundLibrary.cpp).

#include "frontend/ScoreSound.h"

#include "ScoreSoundCallLog.h"
#include "records/ScoreSoundRecords.h"

#include <QLibrary>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

using VezEdaviv::NoteRequest;
using VezEdaviv::ScoreSound;
using namespace ScoreSoundAbi;

namespace {

QString fakeFolder(const char* variant)
{
    return QStringLiteral(ONDIVO_BIN_DIR "/fake-zezerer/") + QLatin1String(variant);
}

// Gives one list entry per recorded line, in call order. Skipping empty parts matters for the
// checks: an empty log becomes an empty list, not a list holding one empty string, and a final
// line break adds no entry.
QStringList callLog()
{
    return QString::fromUtf8(callLogText()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Counts whole entries that match exactly, so "C112 1" does not count a logged "C112 11".
int countOf(const QString& entry)
{
    return callLog().count(entry);
}

// Collects the messages of the program while it lives.
class MessageCapture
{
public:
    // The pointer is set before the handler goes in, so the handler has a target from its first
    // message on.
    MessageCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&handler);
    }
    // Undoes the constructor in reverse order. Captures must not be nested: the end of an inner
    // one clears s_current, and the outer one would then silently drop its later messages.
    ~MessageCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList warnings;
    QStringList debug;

private:
    // Static because Qt takes a plain function pointer, so the live object is reached through
    // s_current. Messages are not passed on to the previous handler, and types other than warning
    // and debug are dropped.
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (!s_current)
            return;
        if (type == QtWarningMsg)
            s_current->warnings << text;
        else if (type == QtDebugMsg)
            s_current->debug << text;
    }
    static MessageCapture* s_current;
    QtMessageHandler m_previous = nullptr;
};
MessageCapture* MessageCapture::s_current = nullptr;

class ScoreSoundBinding : public ::testing::Test
{
protected:
    // The call log and the preload list live outside the fixture object, so without this reset one
    // test would see the calls and the dependencies of the test before it.
    void SetUp() override
    {
        callLogClear();
        ScoreSound::setPreloadList({});
    }
    void TearDown() override { ScoreSound::setPreloadList({}); }
};

} // namespace

TEST_F(ScoreSoundBinding, LoadsDependenciesThenTheLibraryThenInitialisesAndShutsDown)
{
    ScoreSound::setPreloadList({ QStringLiteral("libzzdepA.so"), QStringLiteral("libzzdepB.so") });
    {
        // The inner block ends the life of the object within the test. The log is cleared just
        // before that, so what is left afterwards are the calls of the shutdown alone, in their
        // order.
        ScoreSound sound(QStringLiteral("de"));
        ASSERT_TRUE(sound.init({ fakeFolder("deps") }, true));
        EXPECT_EQ(callLog(), QStringList({ "load zzdepA", "load zzdepB", "load library", "C112 1", "C105",
                                           "C92 0x2000000 0x2000000", "C92 0x100 0", "C92 0xa00 0",
                                           "C92 0x1000 0x1000", "C92 0x4000000 0", "C97 -1 1", "C01" }));
        callLogClear();
    }
    EXPECT_EQ(callLog(), QStringList({ "C86", "C01", "C106" }));
}

TEST_F(ScoreSoundBinding, AMissingDependencyIsLookedForInTheLibraryFolderUnderItsOwnName)
{
    // A dependency that cannot be loaded is not fatal. It leaves a single warning with the path
    // tried in the search folder, while init still succeeds and lastError stays empty.
    ScoreSound::setPreloadList({ QStringLiteral("libzzmissing.so") });
    MessageCapture messages;
    ScoreSound sound(QStringLiteral("de"));
    ASSERT_TRUE(sound.init({ fakeFolder("full") }, false));
    ASSERT_EQ(messages.warnings.size(), 1);
    EXPECT_TRUE(messages.warnings[0].contains(fakeFolder("full") + QStringLiteral("/libzzmissing.so")))
        << messages.warnings[0].toStdString();
    EXPECT_TRUE(sound.isLoaded());
    EXPECT_TRUE(sound.lastError().isEmpty());
}

TEST_F(ScoreSoundBinding, SearchFolders)
{
    QTemporaryDir empty;
    // A folder whose library file is damaged fails like a folder without one.
    QTemporaryDir damaged;
    {
        QFile f(damaged.filePath(QStringLiteral("libzezerer.so")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a library");
    }
    struct Case
    {
        QStringList folders;
        bool loaded;
        int warnings;
        QString error;
    };
    // Folders are tried in order, and each one that fails costs one warning. With the empty folder
    // before "full" that is one warning and a successful load; with two bad folders it is two
    // warnings and an error text that lists both. An empty list gives the same error text with
    // nothing between "Pfade " and the bracket.
    const Case cases[] = {
        { {}, false, 0, QStringLiteral("Fehler beim Laden der zezerer-Bibliothek (Pfade ).") },
        { { empty.path(), fakeFolder("full") }, true, 1, QString() },
        { { damaged.path(), fakeFolder("full") }, true, 1, QString() },
        { { empty.path(), damaged.path() }, false, 2,
          QStringLiteral("Fehler beim Laden der zezerer-Bibliothek (Pfade %1, %2).").arg(empty.path(), damaged.path()) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folders.join(QStringLiteral(", ")).toStdString());
        callLogClear();
        MessageCapture messages;
        {
            // The object dies at the end of this block while the log is still being watched, so
            // the check after the block also covers the destructor: after a failed load it must
            // not call into a library.
            ScoreSound sound(QStringLiteral("de"));
            EXPECT_EQ(sound.init(c.folders, false), c.loaded);
            EXPECT_EQ(messages.warnings.size(), c.warnings);
            EXPECT_EQ(sound.lastError(), c.error);
            if (c.loaded) {
                // In the cases that load, the good folder is the last one listed. The message
                // names the library without the "lib" prefix and the suffix, which QLibrary adds
                // for the platform.
                const QString success = QStringLiteral("zezerer-Bibliothek %1/zezerer erfolgreich geladen.")
                                            .arg(c.folders.last());
                EXPECT_TRUE(messages.debug.contains(success)) << messages.debug.join('\n').toStdString();
            } else {
                EXPECT_TRUE(callLog().isEmpty());
                // Later checks repeat the load error; nothing reaches a library.
                ScoreSoundSound s;
                // Starts with a text so that the check below proves that a failed createVoice
                // clears the device output and does not merely leave it alone.
                QString device = QStringLiteral("old");
                EXPECT_EQ(sound.createVoice(s, &device), -1);
                EXPECT_TRUE(device.isEmpty());
                EXPECT_EQ(sound.lastError(), c.error);
                EXPECT_FALSE(sound.checkLoaded());
                EXPECT_EQ(sound.lastError(), c.error);
                // The result keeps one entry per request even when there is no library, so a
                // caller can still match ids to notes by position.
                EXPECT_EQ(sound.playNotes({ NoteRequest{ 0, 60, 100, 0 } }, INT_MIN), QList<int>({ -1 }));
                EXPECT_FALSE(sound.installDefaultSoundfont(nullptr, false));
                EXPECT_TRUE(sound.deviceNames().isEmpty());
            }
        }
        if (!c.loaded)
            EXPECT_TRUE(callLog().isEmpty()) << "a call after a failed load";
    }
}

TEST_F(ScoreSoundBinding, NotLoadedBeforeAnyInit)
{
    // Without any init the error text differs from the one after a failed load, so the two states
    // can be told apart.
    ScoreSound sound(QStringLiteral("de"));
    EXPECT_FALSE(sound.checkLoaded());
    EXPECT_EQ(sound.lastError(), QStringLiteral("Fehler: Die zezerer-Bibliothek wurde nicht geladen."));
}

TEST_F(ScoreSoundBinding, ASecondInitLoadsNothing)
{
    ScoreSound sound(QStringLiteral("fr"));
    ASSERT_TRUE(sound.init({ fakeFolder("full") }, false));
    // The folder does not exist, so success here shows that an already loaded library is kept and
    // the new folders are not searched. The counts below stay at 1 from the first init; 11 is the
    // code for "fr".
    ASSERT_TRUE(sound.init({ QStringLiteral("/nonexistent") }, false));
    EXPECT_EQ(countOf(QStringLiteral("C105")), 1);
    EXPECT_EQ(countOf(QStringLiteral("C112 11")), 1);
}

TEST_F(ScoreSoundBinding, LanguageCodes)
{
    // The empty code gives 10, the same as "en", while "us" and "gb" have numbers of their own.
    const std::pair<const char*, int> codes[] = { { "de", 1 }, { "fi", 3 }, { "us", 5 }, { "gb", 6 }, { "nl", 7 },
                                                  { "pl", 9 }, { "fr", 11 }, { "en", 10 }, { "", 10 } };
    for (const auto& c : codes)
        EXPECT_EQ(ScoreSound::languageCode(QString::fromLatin1(c.first)), c.second) << c.first;
}

TEST_F(ScoreSoundBinding, AMissingEntryFailsItsCall)
{
    ScoreSound sound(QStringLiteral("de"));
    // The library loads although one of its entries is absent. The gap shows only when createVoice
    // needs that entry, and it then gives the same error text as a refusal by the library.
    ASSERT_TRUE(sound.init({ fakeFolder("noC14") }, false));
    ScoreSoundSound s;
    EXPECT_EQ(sound.createVoice(s, nullptr), -1);
    EXPECT_EQ(sound.lastError(), QStringLiteral("Fehler beim Erstellen einer zezerer-Stimme."));
    // The other entries are there.
    EXPECT_EQ(sound.deviceNames().size(), 2);
}

TEST_F(ScoreSoundBinding, CreatingVoices)
{
    ScoreSound sound(QStringLiteral("de"));
    ASSERT_TRUE(sound.init({ fakeFolder("full") }, false));
    ScoreSoundSound s;

    // Without a device output no names are asked for.
    callLogClear();
    EXPECT_EQ(sound.createVoice(s, nullptr), 7);
    EXPECT_EQ(callLog(), QStringList({ "C14 -> 7", "C119 7" }));

    callLogClear();
    QString device;
    EXPECT_EQ(sound.createVoice(s, &device), 7);
    EXPECT_EQ(device, QStringLiteral("SF2: Reported"));
    EXPECT_EQ(callLog(), QStringList({ "C14 -> 7", "C119 7", "C138 0x80000" }));

    // Refused by the library.
    callLogClear();
    callLogSetInt("C14", -3);
    EXPECT_EQ(sound.createVoice(s, &device), -1);
    EXPECT_EQ(sound.lastError(), QStringLiteral("Fehler beim Erstellen einer zezerer-Stimme."));
    EXPECT_TRUE(device.isEmpty());

    // Sounds not loadable: the voice goes again.
    callLogClear();
    // The voice already exists when loading its sounds fails. It has to be deleted with C15 before
    // -1 is returned, since the caller never learns its id and could not delete it.
    callLogSetInt("C119", -1);
    EXPECT_EQ(sound.createVoice(s, &device), -1);
    EXPECT_EQ(sound.lastError(), QStringLiteral("Fehler/Abbruch beim Laden der Klänge."));
    EXPECT_EQ(callLog(), QStringList({ "C14 -> 7", "C119 7", "C15 7" }));
}

namespace {

// The bytes of one descriptor as the library received them. The 15 bytes of desc are 7 bytes of
// values followed by an 8-byte pointer to the extension. Of the extension only the first 16 bytes
// are kept; texts holds device, sample and generic sound, joined with "|".
struct DescriptorBytes
{
    unsigned char desc[15];
    unsigned char ext[16];
    QString texts;
};

DescriptorBytes sentDescriptor(const char* entryName)
{
    DescriptorBytes b{};
    EXPECT_EQ(callLogBytes(entryName, b.desc, 15), 15);
    const std::string extName = std::string(entryName) + ".ext";
    unsigned char ext[40];
    EXPECT_EQ(callLogBytes(extName.c_str(), ext, 40), 40);
    std::memcpy(b.ext, ext, 16);
    char texts[256] = {};
    const int n = callLogBytes((std::string(entryName) + ".texts").c_str(), texts, 255);
    b.texts = QString::fromUtf8(texts, n);
    return b;
}

} // namespace

TEST_F(ScoreSoundBinding, DescriptorBytes)
{
    ScoreSound sound(QStringLiteral("de"));
    ASSERT_TRUE(sound.init({ fakeFolder("full") }, false));

    struct Case
    {
        const char* what;
        int instr;
        bool percussion;
        int volume;
        int panorama;
        int channel;
        std::initializer_list<int> desc;   // bytes 0..6
        std::initializer_list<int> ext;    // bytes 0..15
    };
    // Percussion overrides the program: instr 5 is not sent, byte 1 becomes 0x81 and the
    // extension's program 256 (0x00, 0x01, low byte first). Program 130 does not fit below 128, so
    // byte 1 gets 130 - 128 = 2, the extension keeps 130 and its byte 11 holds 2 instead of 0xFF.
    // Panorama -20 is the signed byte 0xEC. A channel is stored as (channel - 1) * 16 + 8, so 3
    // gives 0x28 and 16 gives 0xF8; 0 stays 0 for no preference.
    const Case cases[] = {
        { "plain", 73, false, 80, -20, 0, { 0xFF, 73, 80, 0xF7, 0, 0xEC, 0 },
          { 40, 0, 0, 0, 73, 0, 0, 0, 0x00, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 } },
        { "percussion", 5, true, 100, 0, 0, { 0xFF, 0x81, 100, 0xF7, 0, 0, 0 },
          { 40, 0, 0, 0, 0x00, 0x01, 0, 0, 0x00, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 } },
        { "upper program", 130, false, 127, 63, 0, { 0xFF, 2, 127, 0xF7, 0, 63, 0 },
          { 40, 0, 0, 0, 130, 0, 0, 0, 0x00, 0xFF, 0xFF, 2, 0, 0, 0, 0 } },
        { "channel 3", 0, false, 80, 0, 3, { 0xFF, 0, 80, 0xF7, 0, 0, 0x28 },
          { 40, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 } },
        { "channel 16", 0, false, 80, 0, 16, { 0xFF, 0, 80, 0xF7, 0, 0, 0xF8 },
          { 40, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScoreSoundSound s;
        s.instr = c.instr;
        s.percussion = c.percussion;
        s.volume = c.volume;
        s.panorama = c.panorama;
        s.preferredChannel = c.channel;
        s.device = QStringLiteral("SF2: Dev");
        s.sample = QStringLiteral("Sample");
        s.genericSound = QStringLiteral("Generic");
        callLogClear();
        ASSERT_EQ(sound.createVoice(s, nullptr), 7);
        const DescriptorBytes b = sentDescriptor("C14");
        int i = 0;
        // Only the 7 value bytes are compared, because the pointer after them differs from run to
        // run. The index moves on inside the check, so the message uses i - 1 to name the byte
        // just compared.
        for (int v : c.desc)
            EXPECT_EQ(b.desc[i++], v) << "descriptor byte " << i - 1;
        i = 0;
        for (int v : c.ext)
            EXPECT_EQ(b.ext[i++], v) << "extension byte " << i - 1;
        EXPECT_EQ(b.texts, QStringLiteral("SF2: Dev|Sample|Generic"));
    }

    // A blank descriptor.
    BlankDescriptor blank;
    // A blank descriptor differs from a sent one: byte 0 is 0 instead of 0xFF, the volume is 100
    // and the program in the extension is -1, that is four bytes of 0xFF.
    const unsigned char blankDesc[7] = { 0, 0, 100, 0xF7, 0, 0, 0 };
    EXPECT_EQ(std::memcmp(&blank.block.desc, blankDesc, 7), 0);
    // A copy: the packed pointer sits at an odd offset, and the check takes
    // its values by reference.
    const SoundDescriptorExt* const blankExtPointer = blank.block.desc.ext;
    // The descriptor has to point to the extension in its own block, since this pointer is how the
    // library gets from one to the other.
    EXPECT_EQ(blankExtPointer, &blank.block.ext);
    const unsigned char blankExt[16] = { 40, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 };
    EXPECT_EQ(std::memcmp(&blank.block.ext, blankExt, 16), 0);
    EXPECT_TRUE(text(blank.block.ext.device).isEmpty());
}

TEST_F(ScoreSoundBinding, DescriptorsBackToSounds)
{
    struct Case
    {
        const char* what;
        int fullProgram;
        int volumeByte;
        int panByte;
        int channelByte;
        int instr;
        bool percussion;
        int volume;
        int panorama;
        int channel;
    };
    // The way back reads the program from the extension; 256 means percussion and is reported as
    // program 255. Other values are limited: 300 becomes 255 without percussion, -1 becomes 0,
    // volume 200 becomes 127, and panorama -100 and 100 become -64 and 63. Channel byte 0x28 gives
    // 2 + 1 = 3, while 0x07 lacks the bit of value 8 and so means no channel.
    const Case cases[] = {
        { "percussion", 256, 100, 0, 0, 255, true, 100, 0, 0 },
        { "program", 41, 80, -20, 0x28, 41, false, 80, -20, 3 },
        { "limits", 300, 200, -100, 0xF8, 255, false, 127, -64, 16 },
        { "below", -1, 0, 100, 0x07, 0, false, 0, 63, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlankDescriptor d;
        d.block.ext.fullProgram = c.fullProgram;
        d.block.desc.volume = std::uint8_t(c.volumeByte);
        d.block.desc.panorama = std::int8_t(c.panByte);
        d.block.desc.channel = std::uint8_t(c.channelByte);
        setText(d.block.ext.device, QStringLiteral("SF2: X"));
        const ScoreSoundSound s = ScoreSound::fromDescriptor(d.block);
        EXPECT_EQ(s.instr, c.instr);
        EXPECT_EQ(s.percussion, c.percussion);
        EXPECT_EQ(s.volume, c.volume);
        EXPECT_EQ(s.panorama, c.panorama);
        EXPECT_EQ(s.preferredChannel, c.channel);
        EXPECT_EQ(s.device, QStringLiteral("SF2: X"));
    }
}

TEST_F(ScoreSoundBinding, ChoosersPassFlagsAndReturnTheChoice)
{
    ScoreSound sound(QStringLiteral("de"));
    ASSERT_TRUE(sound.init({ fakeFolder("full") }, false));
    QWidget anchor;
    anchor.setGeometry(10, 20, 30, 40);

    struct Case
    {
        bool device;
        bool a, b;
        const char* flags;
    };
    // The device chooser goes through C107 and the sound chooser through C108, each with its own
    // flags. For sounds the base is 0x210000, to which the first switch adds 0x4000000 and the
    // second 0x8000000. For devices the base is 0x10000: the first switch adds 0x24000000, the
    // second alone adds nothing, and neither of them gives 0x40000000.
    const Case cases[] = {
        { true, true, false, "0x24010000" }, { true, false, true, "0x10000" }, { true, false, false, "0x40010000" },
        { false, true, false, "0x4210000" }, { false, false, true, "0x8210000" }, { false, false, false, "0x210000" },
    };
    for (const Case& c : cases) {
        callLogClear();
        ScoreSoundSound s;
        s.instr = 12;
        const bool chosen = c.device ? sound.selectDevice(s, &anchor, c.a, c.b) : sound.selectSound(s, &anchor, c.a, c.b);
        EXPECT_FALSE(chosen);
        EXPECT_EQ(s.instr, 12) << "no choice, no change";
        ASSERT_EQ(callLog().size(), 1);
        // Only the entry name and the flags are compared, not the arguments after them. The space
        // at the end of the pattern keeps a longer flags value from matching.
        EXPECT_TRUE(callLog()[0].startsWith(QStringLiteral("%1 %2 ").arg(c.device ? "C107" : "C108", c.flags)))
            << callLog()[0].toStdString();
    }

    // A percussion set chosen comes back as program 255 with percussion on.
    callLogSetInt("C108", 1);
    ScoreSoundSound s;
    s.instr = 12;
    EXPECT_TRUE(sound.selectSound(s, &anchor, false, true));
    EXPECT_EQ(s.instr, 255);
    EXPECT_TRUE(s.percussion);
    EXPECT_EQ(s.device, QStringLiteral("SF2: Chosen"));
}

TEST_F(ScoreSoundBinding, PlayNotesShiftsAndDropsWhatLeavesTheKeyRange)
{
    ScoreSound sound(QStringLiteral("de"));
    ASSERT_TRUE(sound.init({ fakeFolder("full") }, false));
    struct Case
    {
        int pitch, fine, shift;
        int sentPitch, sentFine;   // sentPitch -1: not sent
    };
    // Fine tuning and shift count in thousandths of a key. The sum is rounded to the nearest key
    // with halves going up, so the fine part sent lies between -500 and 499: 60 with 1500 is
    // 61500, sent as key 62 with -500, while 60 with -501 is 59499, sent as key 59 with 499.
    // INT_MIN stands for no shift. The range is checked after rounding, so 127 with 400 stays, but
    // 127 with 1500 leaves 0 to 127 and is dropped.
    const Case cases[] = {
        { 60, 0, 1500, 62, -500 },   { 60, 0, -1500, 59, -500 },  { 60, 300, 400, 61, -300 },
        { 60, -500, 0, 60, -500 },   { 60, -501, 0, 59, 499 },    { 60, 250, INT_MIN, 60, 250 },
        { 127, 0, 1500, -1, 0 },     { 0, 0, -1500, -1, 0 },      { 127, 400, 0, 127, 400 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pitch << " " << c.fine << " " << c.shift);
        callLogClear();
        const QList<int> ids = sound.playNotes({ NoteRequest{ 3, c.pitch, 90, c.fine } }, c.shift);
        if (c.sentPitch < 0) {
            // When no note is left to play, the library is not called at all, not even with a
            // count of 0.
            EXPECT_EQ(ids, QList<int>({ -1 }));
            EXPECT_TRUE(callLog().isEmpty());
            continue;
        }
        EXPECT_EQ(ids, QList<int>({ 100 }));
        EXPECT_EQ(callLog(), QStringList(QStringLiteral("C83 1 12 -1 [3,%1,%2,90]").arg(c.sentPitch).arg(c.sentFine)));
    }

    // Dropped requests keep -1; the others are numbered in order.
    callLogClear();
    // The shift of 1000 moves 127 to 128, so the middle request is dropped. The library gets the
    // other two as adjacent records, and the ids it returns have to be put back into places 0 and
    // 2 of the result.
    const QList<int> ids = sound.playNotes({ NoteRequest{ 1, 60, 80, 0 }, NoteRequest{ 2, 127, 80, 0 },
                                             NoteRequest{ 3, 64, 70, 0 } },
                                           1000);
    EXPECT_EQ(ids, QList<int>({ 100, -1, 101 }));
    EXPECT_EQ(callLog(), QStringList(QStringLiteral("C83 2 12 -1 [1,61,0,80] [3,65,0,70]")));
    unsigned char raw[24];
    // Two records of 12 bytes each, the size that is also passed in the call. The first one is
    // compared byte by byte, since the library reads raw memory and a changed field order or
    // padding would break it; 61 is the pitch after the shift.
    ASSERT_EQ(callLogBytes("C83", raw, 24), 24);
    // Record bytes as the library saw them: voice, pitch, status, fine,
    // velocity, -1.
    const unsigned char first[12] = { 1, 0, 61, 0x90, 0, 0, 80, 0, 0xFF, 0xFF, 0xFF, 0xFF };
    EXPECT_EQ(std::memcmp(raw, first, 12), 0);
}

TEST_F(ScoreSoundBinding, VoiceOperations)
{
    ScoreSound sound(QStringLiteral("de"));
    ASSERT_TRUE(sound.init({ fakeFolder("full") }, false));

    struct Case
    {
        int volume, pan;
        const char* call;   // null: no change sent
    };
    const Case cases[] = {
        { 200, -100, "C17 4 vol=127 pan=-64" }, { INT_MIN, 20, "C17 4 vol=90 pan=20" },
        { 50, INT_MIN, "C17 4 vol=50 pan=-10" }, { INT_MIN, INT_MIN, nullptr },
    };
    for (const Case& c : cases) {
        callLogClear();
        sound.setVoiceVolPan(4, c.volume, c.pan);
        if (c.call)
            EXPECT_EQ(callLog(), QStringList({ "C18 4", c.call }));
        else
            EXPECT_TRUE(callLog().isEmpty());
    }
    // The library cannot report the voice: nothing changes.
    callLogClear();
    // Any write would have to send both values, so without a valid report from C18 no C17 may
    // follow, even though both new values are given here.
    callLogSetInt("C18", 1);
    sound.setVoiceVolPan(4, 10, 10);
    EXPECT_EQ(callLog(), QStringList({ "C18 4" }));

    callLogClear();
    // The id -1, which createVoice returns on failure, and an empty list of notes are ignored
    // without a call. Note ids are sent as 16-bit values, so 70000 arrives as 70000 - 65536 =
    // 4464.
    sound.deleteVoice(-1);
    sound.deleteVoice(9);
    sound.stopNotes({});
    sound.stopNotes({ 5, 70000 });
    EXPECT_EQ(callLog(), QStringList({ "C15 9", "C23 5 4464" }));
}

TEST_F(ScoreSoundBinding, LibraryServices)
{
    ScoreSound sound(QStringLiteral("de"));
    ASSERT_TRUE(sound.init({ fakeFolder("full") }, false));

    callLogClear();
    EXPECT_EQ(sound.deviceNames(), QStringList({ "SF2: FluidR3_GM", "SF2: Other" }));
    sound.setDefaultDevice(QStringLiteral("SF2: FluidR3_GM"));
    sound.unloadSoundfonts();
    EXPECT_EQ(callLog(), QStringList({ "C69 1", "C75 SF2: FluidR3_GM", "C74 0" }));

    // The result 0x400 counts as success just like 0, but 0x401 does not, so the caller must not
    // decide by that bit alone.
    const std::pair<int, bool> installs[] = { { 0, true }, { 0x400, true }, { 0x401, false }, { 1, false } };
    for (const auto& i : installs) {
        callLogClear();
        callLogSetInt("C67", i.first);
        EXPECT_EQ(sound.installDefaultSoundfont(nullptr, false), i.second) << i.first;
        EXPECT_EQ(callLog(), QStringList({ "C67 4 null null" }));
    }
    callLogClear();
    EXPECT_TRUE(sound.soundfontDialog(nullptr, true, QString(), QString(), false));
    // The library takes the two texts in the opposite order, hence "B A" in the log. Empty texts,
    // as in the call before, are passed as null pointers.
    EXPECT_TRUE(sound.soundfontDialog(nullptr, false, QStringLiteral("A"), QStringLiteral("B"), true));
    EXPECT_EQ(callLog(), QStringList({ "C67 3 null null", "C67 128 B A" }));

    callLogClear();
    ScoreSoundSound s;
    sound.playSoundTest(s, false);
    sound.playSoundTest(s, true);
    QString name, description;
    // Both names come from a single C138 call, made with 0x30000 instead of the 0x80000 that
    // createVoice uses to ask for the device.
    sound.soundNames(s, name, description);
    EXPECT_EQ(name, QStringLiteral("SF2: Reported"));
    EXPECT_EQ(description, QStringLiteral("Flute"));
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::red);
    // Ids and icons are matched by position. An icon without a picture is still passed on, with 0
    // in the log where a real one gives 1.
    sound.setIcons({ 0, 5 }, { QIcon(pixmap), QIcon() });
    EXPECT_EQ(callLog(), QStringList({ "C140 t580cegC 1", "C140 t580c 1", "C138 0x30000", "C162 0 1", "C162 5 0" }));

    // The editor is made without a parent, so the test owns it. Being declared after sound, it is
    // destroyed first, while the library is still in use.
    std::unique_ptr<QWidget> editor(sound.createTemplateEditor(nullptr));
    EXPECT_NE(editor, nullptr);
}

TEST_F(ScoreSoundBinding, RelaysHelpRequests)
{
    ScoreSound sound(QStringLiteral("de"));
    ASSERT_TRUE(sound.init({ fakeFolder("full") }, false));
    QSignalSpy help(&sound, &ScoreSound::si_help);
    // Opens the same file that sound has loaded, so the helper entry acts on the same library
    // instance and reaches the callback registered there.
    QLibrary lib(fakeFolder("full") + QStringLiteral("/zezerer"));
    auto emitHelp = reinterpret_cast<void (*)(const char*)>(lib.resolve("fakeEmitHelp"));
    ASSERT_NE(emitHelp, nullptr);
    emitHelp("configPlayback");
    // No event loop runs between the call and this check, so the signal has to be emitted during
    // the library's callback itself.
    ASSERT_EQ(help.count(), 1);
    EXPECT_EQ(help[0][0].toString(), QStringLiteral("configPlayback"));
}
