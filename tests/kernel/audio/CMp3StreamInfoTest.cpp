#include "audio/CMp3StreamInfo.h"

#include <QBuffer>
#include <QByteArray>

#include <gtest/gtest.h>

namespace {

// A frame of the given header bytes, filled with zeros to its length.
QByteArray mp3InfoTestFrame(const char* header)
{
    CMp3FrameHeader h;
    const uchar* b = reinterpret_cast<const uchar*>(header);
    if (!CMp3FrameHeader::parse(b, &h))
        return QByteArray();
    QByteArray frame(header, 4);
    frame.append(QByteArray(h.frameBytes - 4, '\0'));
    return frame;
}

// MPEG-1, 44.1 kHz, 128 kbit/s, stereo: 417 bytes.
const char kMp3InfoTestV1[] = "\xff\xfb\x90\x00";
// The same at 48 kHz: another stream.
const char kMp3InfoTestV1At48k[] = "\xff\xfb\x94\x00";
// MPEG-2, 22.05 kHz, 64 kbit/s, mono: 208 bytes.
const char kMp3InfoTestV2Mono[] = "\xff\xf3\x80\xc0";

bool mp3InfoTestScan(const QByteArray& bytes, CMp3StreamInfo* info, qint64 from = 0)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return info->scan(buffer, from);
}

void mp3InfoTestPut32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (24 - 8 * i)) & 0xff);
}

} // namespace

TEST(CMp3FrameHeader, ParsesLayerThreeHeadersOnly)
{
    struct Case { const char* bytes; bool ok; int rate; int channels; int samples; int frameBytes; };
    const Case cases[] = {
        {"\xff\xfb\x90\x00", true, 44100, 2, 1152, 417},
        {"\xff\xfb\x92\x00", true, 44100, 2, 1152, 418},   // padding byte
        {"\xff\xfa\xe4\xc0", true, 48000, 1, 1152, 960},   // with check word, 320 kbit/s
        {"\xff\xf3\x80\xc0", true, 22050, 1, 576, 208},    // MPEG-2
        {"\xff\xe3\x18\xc0", true, 8000, 1, 576, 72},      // MPEG-2.5, 8 kbit/s
        {"\xff\xfd\x90\x00", false, 0, 0, 0, 0},           // layer II
        {"\xff\xff\x90\x00", false, 0, 0, 0, 0},           // layer I
        {"\xff\xf9\x90\x00", false, 0, 0, 0, 0},           // layer 0 (reserved)
        {"\xff\xeb\x90\x00", false, 0, 0, 0, 0},           // version 1 (reserved)
        {"\xff\xfb\xf0\x00", false, 0, 0, 0, 0},           // bitrate index 15
        {"\xff\xfb\x00\x00", false, 0, 0, 0, 0},           // free format
        {"\xff\xfb\x9c\x00", false, 0, 0, 0, 0},           // sample rate index 3
        {"\xfe\xfb\x90\x00", false, 0, 0, 0, 0},           // no sync
    };
    for (const Case& c : cases) {
        CMp3FrameHeader h;
        const bool ok = CMp3FrameHeader::parse(reinterpret_cast<const uchar*>(c.bytes), &h);
        EXPECT_EQ(ok, c.ok) << QByteArray(c.bytes, 4).toHex().constData();
        if (!ok || !c.ok)
            continue;
        EXPECT_EQ(h.sampleRate, c.rate);
        EXPECT_EQ(h.channels, c.channels);
        EXPECT_EQ(h.samplesPerFrame, c.samples);
        EXPECT_EQ(h.frameBytes, c.frameBytes);
    }
}

TEST(CMp3StreamInfo, NeedsARunOfConsistentFrames)
{
    const QByteArray f = mp3InfoTestFrame(kMp3InfoTestV1);
    const QByteArray other = mp3InfoTestFrame(kMp3InfoTestV1At48k);
    const QByteArray junk(300, '\x55');
    const QByteArray id3v1 = "TAG" + QByteArray(125, 'x');
    struct Case { const char* name; QByteArray bytes; bool found; qint64 sync; };
    const Case cases[] = {
        {"four frames", f.repeated(4), true, 0},
        {"three frames and junk", f.repeated(3) + junk, false, -1},
        {"junk before four frames", junk + f.repeated(4) + junk, true, 300},
        {"two frames to the end", f.repeated(2), true, 0},
        {"two frames and an ID3v1 tag", f.repeated(2) + id3v1, true, 0},
        {"two frames, the last one cut", f + f.left(200), true, 0},
        {"one frame to the end", f, false, -1},
        {"one frame and an ID3v1 tag", f + id3v1, false, -1},
        {"sample rate changes", f.repeated(2) + other + f + junk, false, -1},
        {"lone header, then a run", f + junk + other.repeated(4), true, 417 + 300},
        {"nothing", QByteArray(), false, -1},
    };
    for (const Case& c : cases) {
        CMp3StreamInfo info;
        EXPECT_EQ(mp3InfoTestScan(c.bytes, &info), c.found) << c.name;
        EXPECT_EQ(info.syncPos(), c.sync) << c.name;
        if (c.found) {
            EXPECT_FALSE(info.hasInfoFrame()) << c.name;
            EXPECT_EQ(info.audioStart(), c.sync) << c.name;
            EXPECT_EQ(info.firstAudioSample(), CMp3StreamInfo::kDecoderDelay) << c.name;
            EXPECT_EQ(info.endAudioSample(5000), 5000) << c.name;
        }
    }
    // The search starts where it is told to.
    CMp3StreamInfo info;
    EXPECT_TRUE(mp3InfoTestScan(junk + f.repeated(4), &info, 100));
    EXPECT_EQ(info.syncPos(), 300);
}

TEST(CMp3StreamInfo, ReadsTheInformationFrame)
{
    // "Info" after the side information of a stereo MPEG-1 frame (4 + 32),
    // with all four fields, then an encoder tag with the delays 576 and 1000.
    QByteArray first = mp3InfoTestFrame(kMp3InfoTestV1);
    const int off = 36;
    first.replace(off, 4, "Info");
    mp3InfoTestPut32(first, off + 4, 0x0f);
    mp3InfoTestPut32(first, off + 8, 100);
    const int tag = off + 8 + 4 + 4 + 100 + 4;
    first.replace(tag, 9, "LAME3.100");
    first[tag + 21] = char(576 >> 4);
    first[tag + 22] = char(((576 & 0xf) << 4) | (1000 >> 8));
    first[tag + 23] = char(1000 & 0xff);
    const QByteArray audio = mp3InfoTestFrame(kMp3InfoTestV1).repeated(5);

    CMp3StreamInfo info;
    ASSERT_TRUE(mp3InfoTestScan(first + audio, &info));
    EXPECT_TRUE(info.hasInfoFrame());
    EXPECT_TRUE(info.hasEncoderTag());
    EXPECT_EQ(info.audioStart(), 417);
    EXPECT_EQ(info.encoderDelay(), 576);
    EXPECT_EQ(info.encoderPadding(), 1000);
    EXPECT_EQ(info.statedFrames(), 100);
    EXPECT_EQ(info.firstAudioSample(), 576 + 529);
    EXPECT_EQ(info.endAudioSample(200000), 100 * 1152 - 1000 + 529);
    // A file cut short keeps what the decoder gave.
    EXPECT_EQ(info.endAudioSample(50000), 50000);

    // Another encoder name: the frame is still no audio, but its delays are
    // not trusted.
    QByteArray unknown = first;
    unknown.replace(tag, 4, "Abcd");
    ASSERT_TRUE(mp3InfoTestScan(unknown + audio, &info));
    EXPECT_TRUE(info.hasInfoFrame());
    EXPECT_FALSE(info.hasEncoderTag());
    EXPECT_EQ(info.audioStart(), 417);
    EXPECT_EQ(info.firstAudioSample(), 529);
    EXPECT_EQ(info.endAudioSample(200000), 200000);

    // Mono MPEG-2: the tag follows 9 bytes of side information; "Xing"
    // without fields and without an encoder tag.
    QByteArray mono = mp3InfoTestFrame(kMp3InfoTestV2Mono);
    mono.replace(13, 4, "Xing");
    ASSERT_TRUE(mp3InfoTestScan(mono + mp3InfoTestFrame(kMp3InfoTestV2Mono).repeated(3), &info));
    EXPECT_TRUE(info.hasInfoFrame());
    EXPECT_FALSE(info.hasEncoderTag());
    EXPECT_EQ(info.statedFrames(), -1);
    EXPECT_EQ(info.audioStart(), 208);

    // The tag at the stereo offset of a mono frame is audio.
    QByteArray misplaced = mp3InfoTestFrame(kMp3InfoTestV2Mono);
    misplaced.replace(21, 4, "Xing");
    ASSERT_TRUE(mp3InfoTestScan(misplaced + mp3InfoTestFrame(kMp3InfoTestV2Mono).repeated(3), &info));
    EXPECT_FALSE(info.hasInfoFrame());
    EXPECT_EQ(info.audioStart(), 0);
}
