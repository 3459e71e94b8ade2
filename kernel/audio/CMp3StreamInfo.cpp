/*
 * Finds where the MP3 audio in a file begins and which decoded samples are real audio. scan()
 * tries byte after byte until a header starts a long enough chain of matching frames, then
 * readInfoFrame() takes the frame count, delay and padding from an information frame, if there is
 * one. firstAudioSample() and endAudioSample() turn these into positions in the decoder's output,
 * so they need a successful scan() first.
 */
#include "audio/CMp3StreamInfo.h"

#include <QIODevice>

#include <cstring>
#include <vector>

namespace {

// Layer III bitrates in kbit/s by bitrate index; index 0 (free format) and
// 15 (forbidden) are not accepted.
const int kMp3StreamInfoBitratesV1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
// Serves both MPEG-2 and MPEG-2.5.
const int kMp3StreamInfoBitratesV2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
const int kMp3StreamInfoRatesV1[3] = {44100, 48000, 32000};

// Reads up to length bytes at pos; the count read, 0 on failure.
qint64 mp3StreamInfoReadAt(QIODevice& file, qint64 pos, uchar* out, qint64 length)
{
    if (!file.seek(pos))
        return 0;
    const qint64 got = file.read(reinterpret_cast<char*>(out), length);
    return got < 0 ? 0 : got;
}

quint32 mp3StreamInfoBigEndian32(const uchar* b)
{
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

} // namespace

// Needs 4 readable bytes at b. The result is written only after all checks have passed, so on
// false *h keeps its old content, and the divisor rate is never 0.
bool CMp3FrameHeader::parse(const uchar* b, CMp3FrameHeader* h)
{
    if (b[0] != 0xff || (b[1] & 0xe0) != 0xe0)
        return false;
    // Version 3 is MPEG-1, 2 is MPEG-2, 0 is MPEG-2.5 and 1 is reserved; layer value 1 means Layer
    // III.
    const int version = (b[1] >> 3) & 3;
    const int layer = (b[1] >> 1) & 3;
    const int bitrateIndex = b[2] >> 4;
    const int rateIndex = (b[2] >> 2) & 3;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;
    const bool mpeg1 = version == 3;
    // MPEG-2 halves the MPEG-1 rates, MPEG-2.5 quarters them.
    const int rate = kMp3StreamInfoRatesV1[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int kbps = mpeg1 ? kMp3StreamInfoBitratesV1[bitrateIndex] : kMp3StreamInfoBitratesV2[bitrateIndex];
    const int padding = (b[2] >> 1) & 1;
    h->version = version;
    h->sampleRateIndex = rateIndex;
    h->sampleRate = rate;
    // Channel mode 3 is mono; the other three modes all carry two channels.
    h->channels = (b[3] >> 6) == 3 ? 1 : 2;
    h->samplesPerFrame = mpeg1 ? 1152 : 576;
    // The division rounds down, as the format requires: 128 kbit/s at 44100 Hz gives 144000 * 128
    // / 44100 = 417 bytes, or 418 with the padding byte.
    h->frameBytes = (mpeg1 ? 144000 : 72000) * kbps / rate + padding;
    return true;
}

// Bitrate and channel mode are left out of the comparison, since they may change from frame to
// frame within one stream.
bool CMp3FrameHeader::sameStream(const CMp3FrameHeader& other) const
{
    // Only Layer III headers parse, so the layer agrees already.
    return version == other.version && sampleRateIndex == other.sampleRateIndex;
}

// Offset from the frame start, counting the 4 header bytes, at which an information frame has its
// marker: 36 for MPEG-1 stereo.
int CMp3FrameHeader::sideInfoEnd() const
{
    if (version == 3)
        return 4 + (channels == 1 ? 17 : 32);
    return 4 + (channels == 1 ? 9 : 17);
}

bool CMp3StreamInfo::scan(QIODevice& file, qint64 from)
{
    *this = CMp3StreamInfo();
    const qint64 size = file.size();
    m_dataEnd = size;
    uchar tag[3];
    // An ID3v1 tag fills the last 128 bytes and is no audio, so frame chains have to end before
    // it. The first test keeps the probe from reaching back before from.
    if (size - 128 >= from && mp3StreamInfoReadAt(file, size - 128, tag, 3) == 3 && std::memcmp(tag, "TAG", 3) == 0)
        m_dataEnd = size - 128;

    static const qint64 kBlock = 65536;
    // The 3 extra bytes let a header that straddles two blocks be seen whole in the first.
    std::vector<uchar> block(size_t(kBlock + 3));
    for (qint64 pos = from; pos + 4 <= m_dataEnd;) {
        const qint64 got = mp3StreamInfoReadAt(file, pos, block.data(), qMin(kBlock + 3, m_dataEnd - pos));
        if (got < 4)
            return false;
        for (qint64 i = 0; i + 4 <= got; ++i) {
            CMp3FrameHeader h;
            if (block[size_t(i)] != 0xff || !CMp3FrameHeader::parse(block.data() + i, &h))
                continue;
            bool reachedEnd = false;
            const int run = runLength(file, pos + i, h, &reachedEnd);
            // A short run counts only if the data ended there; one broken off by a wrong header
            // needs the full kMinFrames.
            if (run >= kMinFrames || (reachedEnd && run >= kMinFramesAtEnd)) {
                m_syncPos = pos + i;
                m_first = h;
                readInfoFrame(file);
                return true;
            }
        }
        // The last 3 bytes were too few for a header test and are read again: 65539 bytes read
        // move pos on by 65536.
        pos += got - 3;
    }
    return false;
}

int CMp3StreamInfo::runLength(QIODevice& file, qint64 pos, const CMp3FrameHeader& first, bool* reachedEnd) const
{
    *reachedEnd = false;
    CMp3FrameHeader h = first;
    for (int n = 1;; ++n) {
        if (n >= kMinFrames)
            return n;
        // Each frame's own length leads to the next header, because frame lengths vary with
        // bitrate and padding.
        pos += h.frameBytes;
        // Running out of data is told apart from a mismatch, as scan() accepts fewer frames in
        // that case.
        if (pos + 4 > m_dataEnd) {
            *reachedEnd = true;
            return n;
        }
        uchar b[4];
        if (mp3StreamInfoReadAt(file, pos, b, 4) != 4 || !CMp3FrameHeader::parse(b, &h) || !h.sameStream(first))
            return n;
    }
}

void CMp3StreamInfo::readInfoFrame(QIODevice& file)
{
    // Set first, so that without an information frame decoding begins at the first frame found.
    m_audioStart = m_syncPos;
    std::vector<uchar> frame(size_t(m_first.frameBytes));
    // The last frame may be cut off, so the checks below go by the length really read, not by
    // frameBytes.
    const qint64 length = mp3StreamInfoReadAt(file, m_syncPos, frame.data(), qMin<qint64>(m_first.frameBytes, m_dataEnd - m_syncPos));
    const uchar* b = frame.data();
    qint64 off = m_first.sideInfoEnd();
    if (off + 8 > length || (std::memcmp(b + off, "Xing", 4) != 0 && std::memcmp(b + off, "Info", 4) != 0))
        return;
    // The information frame carries no audio.
    m_hasInfoFrame = true;
    // Already set before the optional fields are read, so an early return below still passes over
    // the frame.
    m_audioStart = m_syncPos + m_first.frameBytes;
    const quint32 flags = mp3StreamInfoBigEndian32(b + off + 4);
    off += 8;
    if (flags & 1u) {
        if (off + 4 > length)
            return;
        m_statedFrames = mp3StreamInfoBigEndian32(b + off);
        off += 4;
    }
    // Only fields announced by a flag are present. With all four flags set, the encoder tag starts
    // 8 + 4 + 4 + 100 + 4 = 120 bytes after the marker.
    off += (flags & 2u ? 4 : 0) + (flags & 4u ? 100 : 0) + (flags & 8u ? 4 : 0);
    // Encoder tag: 9 bytes of encoder name and version, the delays at 21..23.
    if (off + 24 > length)
        return;
    if (std::memcmp(b + off, "LAME", 4) != 0 && std::memcmp(b + off, "Lavf", 4) != 0
        && std::memcmp(b + off, "Lavc", 4) != 0)
        return;
    // The 24 bits hold two 12-bit numbers, delay first: the bytes 24 04 B0 (hex) give a delay of
    // 576 and a padding of 1200.
    const quint32 delays = (quint32(b[off + 21]) << 16) | (quint32(b[off + 22]) << 8) | quint32(b[off + 23]);
    m_hasEncoderTag = true;
    m_encoderDelay = int(delays >> 12);
    m_encoderPadding = int(delays & 0xfffu);
}

qint64 CMp3StreamInfo::firstAudioSample() const
{
    // The decoder's own delay applies with or without an encoder tag.
    return (m_hasEncoderTag ? m_encoderDelay : 0) + kDecoderDelay;
}

qint64 CMp3StreamInfo::endAudioSample(qint64 decodedSamples) const
{
    // Without the tag the padding is unknown, so nothing is cut at the end.
    if (!m_hasEncoderTag)
        return decodedSamples;
    const qint64 stated = m_statedFrames >= 0 ? m_statedFrames * m_first.samplesPerFrame : decodedSamples;
    // The decoder's delay shifts the end as well. 100 stated frames of 1152 samples with a padding
    // of 1200 end at 114000 + kDecoderDelay, but never beyond what was decoded.
    return qBound<qint64>(0, stated - m_encoderPadding + kDecoderDelay, decodedSamples);
}
