/*
 * Draws a clef from its packed code and converts between pitches and staff steps, which count half
 * line distances downward from the top line. Both conversions start from clefZeroStep(), so a
 * white key turned into a step and back gives the same pitch. Nothing is kept between calls; form,
 * line and octave come from the code alone.
 */
#include "clef/ClefGlyphs.h"

#include "musictext/MusicGlyphResolver.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace VezEdaviv {

namespace {

const int clefGlyphOctaveAbove[8] = {10, 6, 4, 6, 6, 6, 6, 6};
const int clefGlyphDiatonic[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
const int clefGlyphWhiteKeys[7] = {0, 2, 4, 5, 7, 9, 11};

const int clefGlyphFormOffset[8] = {4, 0, -4, 6, 4, 4, 4, 4};

// The step of the reference c before it is brought near the staff.
int clefRawReferenceStep(int code)
{
    return 2 * clefLine(code) + clefGlyphFormOffset[clefForm(code)] + 7 * clefOctave(code) - 7;
}

// The step at which the clef writes the sounding octave 0 C (octave clefs
// write an octave away from the sound).
int clefZeroStep(int code)
{
    // Code 88 gives 6 + 4 + 42 - 7 = 45; pitch 60 lies five octaves of 7 steps higher, at step 10.
    return 2 * clefLine(code) + clefGlyphFormOffset[clefForm(code)] + 42 - 7 * clefOctave(code);
}

int clefGlyphFloorDiv(int a, int b)
{
    // Plain division truncates toward zero and would put pitch -1 into octave 0; this gives -((1 +
    // 11) / 12) = -1.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

void drawClefGlyph(QPainter* painter, int code, double x, double topLineY, int size, bool enabled)
{
    if (code == 92 || code == 255 || size <= 0)
        return;
    const int form = clefForm(code);
    ushort glyph = 0;
    switch (form) {
    case 0: glyph = 0xF000 + 'A'; break;
    case 1: glyph = 0xF000 + 'C'; break;
    case 2: glyph = 0xF000 + 'E'; break;
    case 3: glyph = 0xF000 + 'G'; break;
    case 6: glyph = 0xF000 + 'v'; break;
    case 7: glyph = 0xF0B0; break;
    default: return;
    }
    const MusicGlyph clef = resolveMusicGlyph(QStringLiteral("zovadav3"), QChar(glyph));
    QFont font(clef.family);
    font.setPixelSize(size);
    const QFontMetricsF fm(font);
    painter->save();
    painter->setFont(font);
    painter->setPen(enabled ? Qt::black : Qt::gray);
    double baseline = topLineY + clefLine(code) * size / 4.0;
    if (form == 7)
        baseline += size / 8.0 + 1;
    const double clefWidth = fm.horizontalAdvance(QString(clef.character));
    painter->drawText(QPointF(x - clefWidth / 2, baseline), QString(clef.character));
    const int octave = clefOctave(code);
    if (octave == 0 || octave == 2) {
        const MusicGlyph eight = resolveMusicGlyph(QStringLiteral("zovadav3"), QChar(0xF0FE));
        QFont f8(eight.family);
        f8.setPixelSize(size);
        painter->setFont(f8);
        const double w8 = QFontMetricsF(f8).horizontalAdvance(QString(eight.character));
        double y = octave == 0 ? baseline - clefGlyphOctaveAbove[form] * size / 8.0 : baseline + 7 * size / 8.0;
        y -= size / 16.0;
        // The eight is centred on x, except under form 2, where it starts at the clef's left edge.
        const double centreWidth = (form == 2 && octave == 2) ? clefWidth : w8;
        painter->drawText(QPointF(x - centreWidth / 2, y), QString(eight.character));
    }
    painter->restore();
}

ClefReference clefReferenceNote(int code)
{
    int u = clefRawReferenceStep(code);
    int n = 1;
    // Folds the step into -2..10 by whole octaves of 7 and counts them in n: 17 becomes step 10
    // with n = 0, -9 becomes -2 with n = 2.
    if (u < -2) {
        n = (-u - 3) / 7 + 2;
        u = 4 - (-u - 3) % 7;
    } else if (u > 10) {
        n = n - ((u - 11) / 7 + 1);
        u = (u - 11) % 7 + 4;
    }
    QString label;
    // n = 1 gives c with one apostrophe and n = 0 a plain c; -1 gives a plain C and -2 a C with
    // one comma.
    if (n >= 0)
        label = QStringLiteral("c") + QString(n, QLatin1Char('\''));
    else
        label = QStringLiteral("C") + QString(-n - 1, QLatin1Char(','));
    return ClefReference{u, label};
}

int clefStepOfPitch(int code, int pitch)
{
    const int pc = ((pitch % 12) + 12) % 12;
    return clefZeroStep(code) - 7 * clefGlyphFloorDiv(pitch, 12) - clefGlyphDiatonic[pc];
}

int clefWhiteKeyPitchOfStep(int code, int step)
{
    // Step 0 under code 88: k = 45, octave 6, remainder 3, hence 72 + 5 = 77.
    const int k = clefZeroStep(code) - step;
    const int octave = clefGlyphFloorDiv(k, 7);
    return 12 * octave + clefGlyphWhiteKeys[k - 7 * octave];
}

} // namespace VezEdaviv
