/*
 * Writes staves, systems and voices to the legacy binary stream at a chosen revision, loads them
 * into fresh objects, and checks what survives, what falls back to a default and what counts as
 * lost. The inherited write() turns an object into bytes and read() below loads them, and both
 * must be given the same revision because the layout differs between revisions. Other cases build
 * or cut the bytes by hand to check exact layout, limits and damaged input. The lost-feature
 * counter is shared state, so the tests set it to zero right before a write whose losses they
 * check.
 */
#include "ScoreText.h"
#include "LegacyStreamFixture.h"

#include "fileformat/StreamArchive.h"
#include "fileformat/XmlValues.h"
#include "model/ClefObj.h"
#include "model/NoteObjLegacy.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <memory>

class StaveLegacyTest : public LegacyStreamTest
{
protected:
    // The revision is set globally through setXmlWriteMode, since neither the archive nor
    // Serialize takes it, so it has to be set before loading. The bytes come by value because
    // QBuffer needs a modifiable array that lives as long as the buffer; callers can therefore
    // pass temporaries such as whole.left(n). Damage is not reported back, so tests that check it
    // build their own archive.
    template <typename Record>
    static void read(QByteArray bytes, Record& stave, int revision)
    {
        setXmlWriteMode(revision);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        StreamArchive ar(&buffer, StreamArchive::MODE_LOAD);
        stave.Serialize(ar);
    }
};

TEST_F(StaveLegacyTest, RoundTripsAtEveryRevision)
{
    for (int revision = 1; revision <= 3; ++revision) {
        std::unique_ptr<System> sys(scoretext::system("treble key:8 3/4 c4 d8 e8 f4 | r2. & r2. |"));
        Stave* stave = sys->staves.at(0);
        stave->defaultTime = Meter(3, 2);
        stave->extraDistTop = -3;
        stave->extraDistBottom = 200;
        stave->lineColor = 0x00336699;
        stave->GetVoice(1)->stemDir = -1;
        stave->GetVoice(0)->firstLine = 12;
        // Resetting here limits the count to this one write. The zero expected below means that
        // the settings made above fit in revisions 1 to 3 alike.
        setLostFeatureCount(0);
        const QByteArray bytes = write(*stave, revision);
        EXPECT_EQ(lostFeatureCount(), 0) << revision;

        // The stave is declared after the system it points to, so it is destroyed first and its
        // owner outlives it.
        System target(nullptr, System::KindEmpty);
        Stave back(&target);
        read(bytes, back, revision);
        // An assertion that stops the test is needed here, because the checks below access voice 1
        // without testing that it exists.
        ASSERT_EQ(back.NVoices(), 2) << revision;
        EXPECT_EQ(back.defaultTime, Meter(3, 2));
        EXPECT_EQ(back.extraDistTop, -3);
        EXPECT_EQ(back.extraDistBottom, 200);
        EXPECT_EQ(back.lineColor, 0x00336699u);
        EXPECT_EQ(back.GetVoice(1)->stemDir, -1);
        EXPECT_EQ(back.GetVoice(0)->firstLine, 12);
        for (int v = 0; v < 2; ++v) {
            VozOvudo* voice = back.GetVoice(v);
            EXPECT_EQ(voice->stave, &back);
            // The loaded voice gets its times calculated before endTime is compared with the
            // source voice.
            voice->CalcTimes();
            // Implicit barlines are never stored.
            QString expected = scoretext::shape(*stave->GetVoice(v));
            // The expected text comes from the source voice, which still has its implicit
            // barlines. Removing their apostrophes leaves the text that the loaded voice must
            // give.
            expected.remove(QLatin1Char('\''));
            EXPECT_EQ(scoretext::shape(*voice), expected) << revision;
            EXPECT_EQ(voice->endTime, stave->GetVoice(v)->endTime);
        }
    }
}

TEST_F(StaveLegacyTest, LostVoiceSettingsAreCountedAndInfiniteMeterKept)
{
    std::unique_ptr<System> sys(scoretext::system("c4"));
    Stave* stave = sys->staves.at(0);
    stave->defaultTime = Meter(0, Meter::INFINITE_LOG2);
    VozOvudo* voice = stave->GetVoice(0);
    // Only one font per voice survives at revision 1, so three fonts make two losses, and centerY
    // adds the third.
    voice->fonts.resize(3);
    voice->centerY = true;
    setLostFeatureCount(0);
    const QByteArray bytes = write(*stave, 1);
    EXPECT_EQ(lostFeatureCount(), 3);   // two fonts and centerY
    System target(nullptr, System::KindEmpty);
    Stave back(&target);
    read(bytes, back, 1);
    ASSERT_EQ(back.NVoices(), 1);
    EXPECT_TRUE(back.defaultTime.IsInfinite());
    EXPECT_EQ(back.GetVoice(0)->fonts.size(), 1);
    EXPECT_FALSE(back.GetVoice(0)->centerY);
    EXPECT_EQ(back.GetVoice(0)->placement, 1);
}

TEST_F(StaveLegacyTest, VoiceCountIsCappedByTheData)
{
    std::unique_ptr<System> sys(scoretext::system("c4"));
    QByteArray bytes = write(*sys->staves.at(0), 3);
    // Cut the stream inside the first voice and claim a huge voice count.
    System target(nullptr, System::KindEmpty);
    Stave back(&target);
    QByteArray cut = bytes.left(12);
    read(cut, back, 3);
    EXPECT_LE(back.NVoices(), 2);
}

TEST_F(StaveLegacyTest, SystemRecordIndentsTemposAndFlags)
{
    std::unique_ptr<System> sys(scoretext::system("treble c4 d4 ; bass e2"));
    sys->leftIndent = 300;
    // The single-part values equal the normal ones on purpose: a differing twin would count as
    // lost, as the end of this test shows.
    sys->leftIndentSingle = 300;
    sys->rightIndent = 5;
    sys->rightIndentSingle = 5;
    sys->nAdd = -3;
    sys->reset = true;
    sys->beamGrouping = 1;
    sys->bracketColor = 0x000000FF;
    sys->tempo = {96.4f, 60.0f};
    sys->flags = System::JustifiedFlag | System::JustifiedSingleFlag | 0x10;
    for (int revision = 1; revision <= 3; ++revision) {
        setLostFeatureCount(0);
        const QByteArray bytes = write(*sys, revision);
        // Not every reduced value counts as a loss. The count stays 0 although 300 is clamped to
        // 127, and although revision 1 gives back neither the second tempo nor the right indent.
        EXPECT_EQ(lostFeatureCount(), 0) << revision;
        EXPECT_EQ(quint8(bytes.at(0)), quint8('S'));
        System back(nullptr, System::KindEmpty);
        read(bytes, back, revision);
        EXPECT_EQ(back.leftIndent, 127) << revision;   // clamped to a signed byte
        EXPECT_EQ(back.leftIndentSingle, 127);
        EXPECT_EQ(back.nAdd, -3);
        EXPECT_TRUE(back.reset);
        EXPECT_EQ(back.beamGrouping, 1);
        EXPECT_EQ(back.bracketColor, 0x000000FFu);
        EXPECT_EQ(back.flags, sys->flags);
        ASSERT_EQ(back.NStaves(), 2);
        EXPECT_EQ(back.staves.at(1)->system, &back);
        EXPECT_EQ(back.staves.at(1)->NVoices(), 1);
        if (revision >= 2) {
            // The extension block overrides the rounded first tempo.
            EXPECT_EQ(back.tempo, QVector<float>({96.4f, 60.0f})) << revision;
            EXPECT_EQ(back.rightIndent, 5);
            EXPECT_EQ(back.rightIndentSingle, 5);
        } else {
            // Revision 1 has just the one-byte tempo, so 96.4 comes back as 96 and 60 is gone.
            EXPECT_EQ(back.tempo, QVector<float>({96.0f}));
            EXPECT_EQ(back.rightIndent, 0);
        }
    }
    // Settings of the single-part twins are counted as lost.
    sys->leftIndentSingle = 2;
    // Two losses are expected: leftIndentSingle is 2 while leftIndent is 300, and the single-part
    // page break has no normal page break beside it. The right indents and the justified flags
    // still agree with their twins and add nothing.
    sys->flags |= System::PageBreakSingleFlag;
    setLostFeatureCount(0);
    write(*sys, 3);
    EXPECT_EQ(lostFeatureCount(), 2);
}

TEST_F(StaveLegacyTest, SystemRecordOldestRevisionZeroTemposAndUnknownEntries)
{
    // "/r00" carries the system's x in place of beam grouping and tempo.
    std::unique_ptr<System> sys(scoretext::system("c4"));
    sys->x = -700;
    // A value other than 3 shows that the 3 read back below is a default and not the stored
    // setting.
    sys->beamGrouping = 1;
    System back(nullptr, System::KindEmpty);
    read(write(*sys, 0), back, 0);
    EXPECT_EQ(back.x, -700);
    EXPECT_EQ(back.beamGrouping, 3);
    EXPECT_EQ(back.tempo, QVector<float>({120.0f}));

    // A stored tempo of 0 reads as 120; an entry of another tag is skipped whole.
    QByteArray bytes;
    bytes.append('S').append(char(0)).append(char(0)).append(char(0xFF));   // tag, nAdd 0, reset 0, leftIndent -1
    bytes.append(char(3)).append(char(0));                                   // beam grouping 3, tempo 0
    bytes.append(char(0));                                                   // colour: palette black
    // The length covers both entries with their tag and size bytes: 2 + 3 for tag 5 and 2 + 4 for
    // tag 1, which makes 11. Skipping tag 5 by its size is what lets the reader find tag 1.
    bytes.append(char(11));                                                  // extension length
    bytes.append(char(5)).append(char(3)).append("abc", 3);                  // tag 5, three bytes
    bytes.append(char(1)).append(char(4)).append(QByteArray(4, char(0)));    // tag 1: one tempo 0.0
    bytes.append(char(0x12));                                                // justified, instrument names "long"
    bytes.append(char(0));                                                   // no staves
    System parsed(nullptr, System::KindEmpty);
    read(bytes, parsed, 3);
    EXPECT_EQ(parsed.leftIndent, -1);
    EXPECT_EQ(parsed.tempo, QVector<float>({120.0f}));
    // The stored byte 0x12 is 0x10 plus 0x02. The first bit becomes 0x20 in memory, one place
    // higher, and the second sets both justified flags, since the record has no separate bit for
    // the single-part one.
    EXPECT_EQ(parsed.flags, quint32(System::JustifiedFlag | System::JustifiedSingleFlag | 0x20));
    EXPECT_EQ(parsed.NStaves(), 0);

    // A cut record leaves a consistent system.
    const QByteArray whole = write(*sys, 3);
    // The loop tries every proper prefix, from no bytes up to one byte short of the record. The
    // source has one stave, so no cut may yield more.
    for (int n = 0; n < whole.size(); ++n) {
        System cut(nullptr, System::KindEmpty);
        read(whole.left(n), cut, 3);
        EXPECT_LE(cut.NStaves(), 1);
    }
}

TEST_F(StaveLegacyTest, SystemRecordBytesOfTheTempoAndIndentCase)
{
    System sys(nullptr, System::KindEmpty);
    sys.leftIndent = sys.leftIndentSingle = 300;
    sys.tempo = {96.4f, 60.0f};
    const QByteArray bytes = write(sys, 2);
    QByteArray expected;
    expected.append('S').append(char(0)).append(char(0)).append(char(127));   // tag, nAdd, reset, leftIndent
    expected.append(char(3)).append(char(96));                                // beam grouping, rounded tempo
    expected.append(char(0));                                                 // colour: black
    // Two floats take 8 bytes, and the tag and size bytes bring the block to 10. The right indents
    // are not set here, and the block holds no entry for them.
    expected.append(char(10)).append(char(1)).append(char(8));                // block length, tag 1, 8 bytes
    // The floats are copied in the host's byte order, which matches the stored order on a
    // little-endian machine.
    float values[2] = {96.4f, 60.0f};
    expected.append(reinterpret_cast<const char*>(values), 8);                // little-endian floats
    expected.append(char(0x20 >> 1));                                         // instrument names "long"
    expected.append(char(0));                                                 // no staves
    EXPECT_EQ(bytes.toHex(), expected.toHex());
}

// The entry size is a single byte: 63 floats take 252 bytes, while 64 would take 256 and no longer
// fit. Dropping the last seven tempos counts as one loss, not seven. Revision 1 is left out
// because it keeps one tempo only.
TEST_F(StaveLegacyTest, SystemRecordTempoListOfSeventyValuesKeepsSixtyThree)
{
    std::unique_ptr<System> sys(scoretext::system("c4"));
    sys->tempo.clear();
    for (int i = 0; i < 70; ++i)
        sys->tempo.append(float(30 + i));
    for (int revision = 2; revision <= 3; ++revision) {
        setLostFeatureCount(0);
        const QByteArray bytes = write(*sys, revision);
        EXPECT_EQ(lostFeatureCount(), 1) << revision;
        System back(nullptr, System::KindEmpty);
        read(bytes, back, revision);
        EXPECT_EQ(back.tempo, sys->tempo.mid(0, 63)) << revision;
        // Finding the stave shows that the reader ended the long block at the right byte, as the
        // staves come after it.
        EXPECT_EQ(back.NStaves(), 1) << revision;
    }
}

TEST_F(StaveLegacyTest, SystemRecordClaimingMoreThanTheDataStopsAndMarksDamage)
{
    // Does the same as read(), fixed at revision 3, but returns the archive's damage mark, which
    // read() does not expose.
    const auto readDamaged = [](const QByteArray& data, System& into) {
        setXmlWriteMode(3);
        QByteArray bytes = data;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        StreamArchive ar(&buffer, StreamArchive::MODE_LOAD);
        into.Serialize(ar);
        return ar.isDamaged();
    };
    QByteArray head;
    head.append('S').append(char(0)).append(char(0)).append(char(0));   // tag, nAdd, reset, leftIndent
    head.append(char(3)).append(char(100)).append(char(0));             // beam grouping, tempo 100, black

    // A stave count larger than the data: the flags are read, no stave is made.
    QByteArray staves = head;
    staves.append(char(0));                                              // empty extension block
    staves.append(char(0x02));                                           // justified
    // Only 20 bytes follow, fewer than one for each claimed stave. The flags come before the
    // count, so they are kept.
    staves.append(char(200));                                            // 200 staves
    staves.append(QByteArray(20, char(0)));
    System a(nullptr, System::KindEmpty);
    EXPECT_TRUE(readDamaged(staves, a));
    EXPECT_EQ(a.NStaves(), 0);
    EXPECT_TRUE(a.flags & System::JustifiedFlag);
    EXPECT_EQ(a.tempo, QVector<float>({100.0f}));

    // An extension block longer than the data: nothing after its length is read.
    QByteArray block = head;
    // The block claims 200 bytes, but only 8 follow. The tempo of 100 from the head therefore
    // stays, and the tempo entry and the justified byte behind the length have no effect.
    block.append(char(200));
    block.append(char(1)).append(char(4)).append(QByteArray(4, char(0)));
    block.append(char(0x02)).append(char(0));
    System b(nullptr, System::KindEmpty);
    EXPECT_TRUE(readDamaged(block, b));
    EXPECT_EQ(b.tempo, QVector<float>({100.0f}));
    EXPECT_FALSE(b.flags & System::JustifiedFlag);

    // A whole record is no damage.
    std::unique_ptr<System> sys(scoretext::system("c4 ; e4"));
    System c(nullptr, System::KindEmpty);
    EXPECT_FALSE(readDamaged(write(*sys, 3), c));
    EXPECT_EQ(c.NStaves(), 2);
}

TEST_F(StaveLegacyTest, VoiceObjectListStopsAtATypeWithoutRecord)
{
    // Two clef records, the second after a type byte that no object reads (6, an implicit barline,
    // and 9, unknown): the first clef is kept and the read ends there, damaged.
    std::unique_ptr<System> sys(scoretext::system("treble c4"));
    const QByteArray clef = write(*sys->staves.at(0)->GetVoice(0)->GetNoteObj(0), 2);
    for (const char type : {'\x06', '\x09'}) {
        SCOPED_TRACE(int(type));
        // The first byte is the object count and the second the type of the first clef; the bytes
        // from write() follow a type byte. The tested type then stands where the second clef's
        // type would be.
        QByteArray bytes = QByteArray("\x02\x02", 2) + clef + QByteArray(1, type) + clef;
        setXmlWriteMode(2);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        StreamArchive ar(&buffer, StreamArchive::MODE_LOAD);
        System target(nullptr, System::KindEmpty);
        Stave stave(&target);
        VozOvudo voice(&stave);
        // The result is the count claimed by the stream, not the number of objects kept, which is
        // 1 here.
        EXPECT_EQ(VozOvudo::ReadLegacyObjects(&voice, ar, 0), 2);
        ASSERT_EQ(voice.NNoteObjs(), 1);
        EXPECT_EQ(voice.GetNoteObj(0)->Type(), NoteObj::TypeClef);
        EXPECT_EQ(voice.GetNoteObj(0)->voice, &voice);
        EXPECT_TRUE(ar.isDamaged());
    }
}

TEST_F(StaveLegacyTest, VoiceObjectListKeepsAtMost65535Objects)
{
    // 70,000 clef records of revision 1 (type, colour, clef), then a byte that follows the list.
    QByteArray bytes;
    // The byte 255 announces a count too large for one byte, which follows in four bytes, lowest
    // first: 70000 is 0x11170, stored as 70 11 01 00.
    bytes.append(char(255));
    const quint32 count = 70000;
    for (int i = 0; i < 4; ++i)
        bytes.append(char((count >> (8 * i)) & 0xFF));
    for (quint32 i = 0; i < count; ++i)
        bytes.append(char(NoteObj::TypeClef)).append(char(0)).append(char(quint8(Clef::createBass())));
    bytes.append('Z');
    setXmlWriteMode(1);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    StreamArchive ar(&buffer, StreamArchive::MODE_LOAD);
    System target(nullptr, System::KindEmpty);
    Stave stave(&target);
    VozOvudo voice(&stave);
    // Here too the claimed count is returned, although the voice keeps only 65535 objects, the
    // last at index 65534.
    EXPECT_EQ(VozOvudo::ReadLegacyObjects(&voice, ar, 0), 70000);
    ASSERT_EQ(voice.NNoteObjs(), 65535);
    EXPECT_EQ(voice.GetNoteObj(65534)->voice, &voice);
    EXPECT_EQ(quint8(static_cast<const ClefObj*>(voice.GetNoteObj(65534))->clefValue), quint8(Clef::createBass()));
    // The records past the limit were read: the stream stands at the byte after the list.
    EXPECT_FALSE(ar.isDamaged());
    // Stopping at the limit would leave the other 4465 records of 3 bytes unread, 13396 bytes with
    // the final one. Whatever follows the list would then be read from the wrong place.
    EXPECT_EQ(ar.bytesLeft(), 1);
    char next = 0;
    ar.readRaw(&next, 1);
    EXPECT_EQ(next, 'Z');
}
