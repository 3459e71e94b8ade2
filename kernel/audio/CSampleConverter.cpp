/*
 * Decodes blocks of interleaved little-endian PCM into float arrays, with one loop per sample
 * format. The format is chosen once, outside the loops, and each loop advances the input by a
 * whole frame, so the stride equals bytesPerSample times the channel count. The caller must
 * provide as many whole input frames as it asks for, and room for the same number of floats in
 * each output.
 */
#include "audio/CSampleConverter.h"

#include <QtEndian>

#include <cstring>

int CSampleConverter::bytesPerSample(Format format)
{
    switch (format) {
    case Unsigned8:
        return 1;
    case Signed16:
        return 2;
    case Float32:
        return 4;
    }
    return 1;
}

void CSampleConverter::convert(Format format, const uchar* in, int frames, int channels, float* out0,
                               float* out1)
{
    const float scale8 = 0.0078125f;
    const float scale16 = 0.000030517578125f;
    const bool stereo = channels == 2;
    switch (format) {
    case Unsigned8:
        for (int i = 0; i < frames; ++i, in += channels) {
            if (!stereo) {
                out0[i] = (int(in[0]) - 128) * scale8;
            } else if (out1) {
                out0[i] = (int(in[0]) - 128) * scale8;
                out1[i] = (int(in[1]) - 128) * scale8;
            } else {
                // The bytes are added as ints, so the sum cannot wrap: 255 and 128 give 383 >> 1 =
                // 191, then 63 / 128 = 0.4921875.
                out0[i] = (((int(in[0]) + int(in[1])) >> 1) - 128) * scale8;
            }
        }
        break;
    case Signed16:
        for (int i = 0; i < frames; ++i, in += 2 * channels) {
            const int l = qFromLittleEndian<qint16>(in);
            if (!stereo) {
                out0[i] = l * scale16;
                continue;
            }
            const int r = qFromLittleEndian<qint16>(in + 2);
            if (out1) {
                out0[i] = l * scale16;
                out1[i] = r * scale16;
            } else {
                // The division truncates toward zero: -3 and 0 give -1, where a shift would give
                // -2.
                out0[i] = ((l + r) / 2) * scale16;
            }
        }
        break;
    case Float32:
        for (int i = 0; i < frames; ++i, in += 4 * channels) {
            const quint32 lb = qFromLittleEndian<quint32>(in);
            float l;
            std::memcpy(&l, &lb, 4);
            if (!stereo) {
                out0[i] = l;
                continue;
            }
            const quint32 rb = qFromLittleEndian<quint32>(in + 4);
            float r;
            std::memcpy(&r, &rb, 4);
            if (out1) {
                out0[i] = l;
                out1[i] = r;
            } else {
                out0[i] = (l + r) * 0.5f;
            }
        }
        break;
    }
}
