#pragma once

// A synthetic 10-minute, 8-voice transcription for the notation benchmarks:
// 4/4 at 120 quarter notes per minute (300 bars, 0.01 s ticks), about 6,000
// tones and a harmony in every bar; a shorter form has 3 minutes (90 bars)
// and 4 voices. Each voice walks its own rhythm through
// the bars: halves, quarters, eighth pairs, a triplet of eighths, a dotted
// quarter with an eighth, whole notes and tones tied over the bar line; the
// lowest voice adds a third below on every fourth tone (chords). About 20
// tones per bar over all voices.

#include "document/RecogHarmonies.h"
#include "document/RecogResult.h"
#include "document/VoiceTable.h"
#include "recog/BeatTable.h"

#include <QRegularExpression>

#include <algorithm>

namespace benchtrans {

constexpr int kBars = 300; // 10 minutes of 4/4 at 2 s per bar
constexpr int kVoices = 8;
constexpr int kShortBars = 90; // 3 minutes
constexpr int kShortVoices = 4;

// Fills the parts of a transcription; voicesPerStaff 1 gives eight piano
// staves, 2 four staves of two voices each. lengthScale is the density
// option: every tone length is multiplied by it, so 3/10 gives the same
// rhythms about 3.3 times as densely (about 20,000 tones).
// The piece of the given length and voice count (the first voiceCount voices
// of the ten-minute form's rhythms).
inline void fillPiece(BeatTable& beats, VoiceTable& voices, RecogResult& result, RecogHarmonies& harmonies,
                      int bars, int voiceCount, int voicesPerStaff = 1, CFraction lengthScale = CFraction(1, 1))
{
    beats.sampleCount = bars * 200; // 0.01 s ticks, 2 s per bar
    voices.setDefaultLayout(0, voiceCount / voicesPerStaff);
    if (voicesPerStaff == 2) {
        QString xml = voices.layoutXml();
        xml.replace(QRegularExpression(QStringLiteral("(<sound [^>]*/>)")), QStringLiteral("\\1\\1"));
        voices.setLayoutXml(xml);
        voices.setVoiceValues(QVector<VoiceValues>(voices.voiceCount(), VoiceValues(0)));
        voices.setColors(voices.defaultColors());
    }
    result.reset(voiceCount);
    const CFraction patterns[6][4] = {
        {CFraction(1, 2), CFraction(1, 2), CFraction(1, 2), CFraction(1, 2)},
        {CFraction(1, 8), CFraction(1, 8), CFraction(1, 4), CFraction(1, 2)},
        {CFraction(1, 2), CFraction(1, 4), CFraction(1, 8), CFraction(1, 8)},
        {CFraction(1, 12), CFraction(1, 12), CFraction(1, 12), CFraction(3, 4)},
        {CFraction(3, 8), CFraction(1, 8), CFraction(1, 2), CFraction(1, 1)},
        {CFraction(3, 4), CFraction(1, 2), CFraction(1, 2), CFraction(1, 4)},
    };
    for (int v = 0; v < voiceCount; ++v) {
        QVector<RecogTone>& tones = result.tones[v];
        CFraction t(0, 1);
        const CFraction end(bars, 1);
        int k = v;
        while (t < end) {
            const CFraction len = patterns[(k / 4) % 6][k % 4] * lengthScale;
            const CFraction e = std::min(t + len, end);
            RecogTone tone;
            tone.pitch = 36 + v * 6 + (k * 5) % 12;
            tone.alter = (k % 3) - 1;
            tone.rhythmBegin = tone.quantBegin = t;
            tone.rhythmEnd = tone.quantEnd = e;
            tones.append(tone);
            if (v == 0 && k % 4 == 0) {
                tone.pitch -= 4;
                tones.append(tone);
            }
            t = e;
            ++k;
        }
    }
    result.updateIndices(-1, true, true);
    for (int b = 0; b < bars; ++b) {
        RecogHarmony h;
        const int root = (b * 7) % 12;
        h.chord = CChord(2 + b % 2, root, b % 4 == 3 ? (root + 4) % 12 : root);
        h.begin = CFraction(b, 1);
        h.end = CFraction(b + 1, 1);
        harmonies.harmonies.append(h);
    }
    harmonies.resort();
}

inline void fillTenMinutes(BeatTable& beats, VoiceTable& voices, RecogResult& result, RecogHarmonies& harmonies,
                           int voicesPerStaff = 1, CFraction lengthScale = CFraction(1, 1))
{
    fillPiece(beats, voices, result, harmonies, kBars, kVoices, voicesPerStaff, lengthScale);
}

// The 3-minute, 4-voice form (about 1,000 tones).
inline void fillThreeMinutes(BeatTable& beats, VoiceTable& voices, RecogResult& result, RecogHarmonies& harmonies,
                             int voicesPerStaff = 1)
{
    fillPiece(beats, voices, result, harmonies, kShortBars, kShortVoices, voicesPerStaff);
}

inline int toneCount(const RecogResult& result)
{
    int n = 0;
    for (const QVector<RecogTone>& tones : result.tones)
        n += tones.size();
    return n;
}

} // namespace benchtrans
