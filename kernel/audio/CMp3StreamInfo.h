#pragma once

#include <QtGlobal>

class QIODevice;

// One MPEG audio Layer III frame header (four bytes).
struct CMp3FrameHeader
{
    int version = 0;          // 3 = MPEG-1, 2 = MPEG-2, 0 = MPEG-2.5
    int sampleRateIndex = 0;  // 0..2 within the version
    int sampleRate = 0;       // Hz
    int channels = 0;         // 1 or 2
    int frameBytes = 0;       // header included
    int samplesPerFrame = 0;  // per channel: 1152 (MPEG-1) or 576

    // Parses four bytes; false for anything but a Layer III header with a
    // known bitrate (free format is not accepted) and sample rate.
    static bool parse(const uchar* bytes, CMp3FrameHeader* header);
    // Version, layer and sample rate agree: the frames belong to one stream.
    bool sameStream(const CMp3FrameHeader& other) const;
    // Bytes from the frame start to the end of its side information, where an
    // information tag begins.
    int sideInfoEnd() const;
};

// Where the audio of an MP3 file starts and how much of the decoder's output
// is audio. The reader trusts a file only where a run of consecutive frame
// headers of one stream begins; the first frame of the run is passed over when
// it is an information frame ("Xing"/"Info" tag), and an encoder tag inside it
// ("LAME", "Lavf", "Lavc") gives the encoder delay and padding.
class CMp3StreamInfo
{
public:
    // Samples the Layer III decoder itself delays its output by.
    static constexpr int kDecoderDelay = 529;
    // Frames in a row that make a stream; a shorter run counts when it
    // reaches the end of the audio data, if it has at least kMinFramesAtEnd.
    static constexpr int kMinFrames = 4;
    static constexpr int kMinFramesAtEnd = 2;

    // Looks for the stream in file between from and the end (a trailing
    // 128-byte ID3v1 tag is not part of the audio). False when there is none.
    bool scan(QIODevice& file, qint64 from);

    qint64 syncPos() const { return m_syncPos; }
    // First byte to hand to the decoder (after an information frame).
    qint64 audioStart() const { return m_audioStart; }
    const CMp3FrameHeader& firstHeader() const { return m_first; }
    bool hasInfoFrame() const { return m_hasInfoFrame; }
    bool hasEncoderTag() const { return m_hasEncoderTag; }
    int encoderDelay() const { return m_encoderDelay; }
    int encoderPadding() const { return m_encoderPadding; }
    // Audio frames stated by the information frame; -1 when not stated.
    qint64 statedFrames() const { return m_statedFrames; }

    // Index of the first decoded sample that is audio.
    qint64 firstAudioSample() const;
    // Index one past the last decoded sample that is audio, given the number
    // of samples the decoder gave per channel.
    qint64 endAudioSample(qint64 decodedSamples) const;

private:
    // Length of the run of consistent frames starting at pos; *reachedEnd is
    // set when the run stops at (or runs past) the end of the audio data.
    int runLength(QIODevice& file, qint64 pos, const CMp3FrameHeader& first, bool* reachedEnd) const;
    void readInfoFrame(QIODevice& file);

    qint64 m_dataEnd = 0;
    qint64 m_syncPos = -1;
    qint64 m_audioStart = -1;
    CMp3FrameHeader m_first;
    bool m_hasInfoFrame = false;
    bool m_hasEncoderTag = false;
    int m_encoderDelay = 0;
    int m_encoderPadding = 0;
    qint64 m_statedFrames = -1;
};
