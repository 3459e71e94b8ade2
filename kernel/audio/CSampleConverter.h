#pragma once

#include <QtGlobal>

// Turns interleaved PCM frames into pool samples, the same way for every
// reader: 8-bit unsigned b gives (b - 128) / 128, 16-bit signed s gives
// s / 32768, 32-bit float is taken unchanged. Stereo frames go into two
// outputs, or are mixed into one when the second output is null (8 bit:
// (L + R) >> 1 before the conversion; 16 bit: (L + R) / 2 truncated; float:
// the mean).
class CSampleConverter
{
public:
    enum Format { Unsigned8, Signed16, Float32 };

    // Bytes of one sample of one channel.
    static int bytesPerSample(Format format);

    // Converts frames frames of channels (1 or 2) interleaved samples from in.
    static void convert(Format format, const uchar* in, int frames, int channels, float* out0, float* out1);
};
