/*
 * Converts between a logical font descriptor, QFont, ScoreFont and a 28-byte block. The
 * constructor picks defaults from a style or the library's properties, SetFromQFont() and
 * ToQFont() translate sizes and flags, and toBlock() and fromBlock() handle the binary form. The
 * face exists twice: the full Unicode name in face, which ToQFont() uses, and a shortened Latin-1
 * copy in faceName. SetFaceName() keeps the two in step, while setFaceNameBytes() and fromBlock()
 * leave face alone.
 */
#include "layout/TLogFont.h"

#include "base/LibraryContext.h"
#include "base/MusicFontRegistry.h"
#include "base/ScoreStyleData.h"
#include "base/ZoreduvPropsGeneral.h"
#include "base/ZoreduvStyleRegistry.h"
#include "layout/ScoreFont.h"

#include <QDebug>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

int codePageFromCharset(int charSet, int fallback)
{
    switch (charSet) {
    case 0: return 1252;
    case 2: return 42;
    case 77: return 2;
    case 128: return 932;
    case 130: return 1361;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 1;
    default: return fallback;
    }
}

// A given style takes precedence over the library's current one. The music branch sets only the
// face, charSet and pitchAndFamily, so height keeps its default of 12000, which is 12 points.
TLogFont::TLogFont(int kind, const ScoreStyleData* style)
{
    const LibraryContext* impl = LibraryContext::instance();
    if (kind == MusicFont) {
        QString name;
        bool smufl = false;
        if (style) {
            name = style->FontName;
            smufl = style->SMuFL;
        } else if (impl) {
            name = impl->styles().currentStyle().FontName;
            smufl = impl->styles().currentStyle().SMuFL;
        } else {
            // No style to ask: the library's own music font, as built-in style 0 has it.
            name = MusicFontRegistry::referenceFamily();
        }
        // The own families resolve to the registered SMuFL font.
        MusicFontRegistry::registerMusicFont();
        SetFaceName(name.toStdWString());
        charSet = smufl ? 0 : 2;
        pitchAndFamily = smufl ? 18 : 2;
        return;
    }
    if (!impl) {
        SetFaceName(L"Times New Roman");
        return;
    }
    const ZoreduvPropsGeneral& props = impl->propsGeneral();
    SetFaceName(props.font.toStdWString());
    // Heights are in 1/1000 point, so a font size of 10 is stored as 10000.
    height = props.fontSize * 1000;
    weight = props.fontBold ? 700 : 400;
    italic = props.fontItalic ? 1 : 0;
    charSet = quint8(props.charSet);
}

void TLogFont::setFaceNameBytes(const char* bytes, int length)
{
    // One byte is kept back for the terminator: 40 bytes are cut to 31. A negative length counts
    // as 0 and leaves an empty name. The zero fill also wipes what is left of a longer earlier
    // name.
    const int n = std::min(std::max(length, 0), FaceNameSize - 1);
    std::memset(faceName, 0, sizeof faceName);
    if (n > 0)
        std::memcpy(faceName, bytes, size_t(n));
}

void TLogFont::SetFaceName(const std::wstring& text)
{
    face = text;
    const QByteArray latin1 = QString::fromStdWString(text).toLatin1();
    setFaceNameBytes(latin1.constData(), latin1.size());
}

QFont TLogFont::ToQFont(bool pixels) const
{
    QFont font(QString::fromStdWString(face));
    font.setHintingPreference(QFont::PreferFullHinting);
    // A point is 1/72 inch and a scene unit 1/100 mm, so 12000 becomes 12000 * 254 / 7200 = 423
    // units. The lower bound of 1 is needed because QFont rejects sizes of 0 or less.
    if (pixels)
        font.setPixelSize(std::max(1, int(std::lround(height * 254.0 / 7200.0))));
    else
        font.setPointSizeF(std::max(1.0, height / 1000.0));
    font.setWeight(weight < 700 ? QFont::Normal : QFont::Bold);
    font.setItalic(italic != 0);
    font.setUnderline(underline != 0);
    font.setStrikeOut(strikeOut != 0);
    if (pitchAndFamily & 0x01)
        font.setFixedPitch(true);
    switch (pitchAndFamily & 0x70) {
    case 0x10: font.setStyleHint(QFont::Serif, QFont::PreferDefault); break;
    case 0x20: font.setStyleHint(QFont::SansSerif, QFont::PreferDefault); break;
    case 0x30: font.setStyleHint(QFont::TypeWriter, QFont::PreferDefault); break;
    case 0x40: font.setStyleHint(QFont::Cursive, QFont::PreferDefault); break;
    case 0x50: font.setStyleHint(QFont::Decorative, QFont::PreferDefault); break;
    default: break;
    }
    return font;
}

void TLogFont::SetFromQFont(const QFont& font)
{
    SetFaceName(font.family().toStdWString());
    weight = font.weight() < 58 ? 400 : 700;
    italic = font.style() != QFont::StyleNormal ? 1 : 0;
    underline = font.underline() ? 1 : 0;
    strikeOut = font.strikeOut() ? 1 : 0;
    // The low two bits hold the pitch and 0x70 the family. Fixed pitch turns 0x12 into 0x31,
    // variable pitch turns 0x31 back into 0x12; the bits outside both masks are kept.
    if (QFontDatabase().isFixedPitch(font.family()))
        pitchAndFamily = quint8((pitchAndFamily | 0x31) & ~0x42);
    else
        pitchAndFamily = quint8((pitchAndFamily | 0x12) & ~0x61);
    // QFont reports -1 for the size unit it was not set in, so the pixel size is tested first.
    // Going through whole pixels loses precision: 12000 becomes 423 pixels and returns as 11991.
    if (font.pixelSize() > 0)
        height = qint32(std::lround(font.pixelSize() * 7200.0 / 254.0));
    else
        height = qint32(font.pointSizeF() * 1000.0 + 0.5);
    charSet = 1;

    // Symbol fonts: the library's own music fonts. This platform has no font
    // enumeration by character set, so other faces keep the default set.
    if (MusicFontRegistry::isLibraryFamily(font.family())) {
        qDebug() << "known symbol font:" << font.family();
        charSet = 2;
        pitchAndFamily = 2;
    }
}

void TLogFont::SetScoreFont(const ScoreFont& scoreFont)
{
    if (!scoreFont.isValid())
        return;
    QColor own = ScoreFont::colorFromRef(int(color));
    // An unchanged font and colour leave the descriptor untouched. Going on would let
    // SetFromQFont() reset charSet and pitchAndFamily even though nothing differs.
    if (ToQFont(false) == scoreFont.font && own == scoreFont.color())
        return;
    SetFromQFont(scoreFont.font);
    qDebug().noquote() << QStringLiteral("TLogFont::SetScoreFont(): ") + scoreFont.font.family()
                              + (charSet == 2 ? QStringLiteral(" is SYMBOL_CHARSET") : QStringLiteral(" is DEFAULT_CHARSET"));
    const QColor c = scoreFont.color();
    // Red goes into the lowest byte: (255, 128, 0) becomes 0x000080FF.
    color = quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

// Shifts write the integers low byte first on any host, so 12000 (0x2EE0) is stored as E0 2E 00
// 00. Five integers and eight single bytes fill the 28; fromBlock() must list the fields in the
// same order.
void TLogFont::toBlock(char* block) const
{
    const qint32 ints[5] = {height, width, escapement, orientation, weight};
    for (int i = 0; i < 5; ++i) {
        const quint32 v = quint32(ints[i]);
        for (int b = 0; b < 4; ++b)
            block[i * 4 + b] = char((v >> (8 * b)) & 0xFF);
    }
    const quint8 bytes[8] = {italic, underline, strikeOut, charSet, outPrecision, clipPrecision, quality, pitchAndFamily};
    for (int i = 0; i < 8; ++i)
        block[20 + i] = char(bytes[i]);
}

void TLogFont::fromBlock(const char* block)
{
    qint32* ints[5] = {&height, &width, &escapement, &orientation, &weight};
    for (int i = 0; i < 5; ++i) {
        quint32 v = 0;
        // The cast to quint8 matters where char is signed: a byte such as E0 would otherwise be
        // sign-extended and set all the higher bits.
        for (int b = 0; b < 4; ++b)
            v |= quint32(quint8(block[i * 4 + b])) << (8 * b);
        *ints[i] = qint32(v);
    }
    quint8* bytes[8] = {&italic, &underline, &strikeOut, &charSet, &outPrecision, &clipPrecision, &quality, &pitchAndFamily};
    for (int i = 0; i < 8; ++i)
        *bytes[i] = quint8(block[20 + i]);
}

// The top byte of color is ignored, and faceName is compared only up to its terminator.
bool TLogFont::operator==(const TLogFont& o) const
{
    char a[BlockSize], b[BlockSize];
    toBlock(a);
    o.toBlock(b);
    return std::memcmp(a, b, BlockSize) == 0
           && std::strncmp(faceName, o.faceName, FaceNameSize) == 0
           && face == o.face
           && (color & 0x00FFFFFF) == (o.color & 0x00FFFFFF);
}
