#pragma once

#include "zoreduv_global.h"

#include <QtGlobal>

#include <string>

class QFont;
class ScoreFont;
class ScoreStyleData;

// The Windows code page of a font character set; `fallback` for a character
// set without its own code page (1, 129 and 134 among them).
ZOREDUV_EXPORT int codePageFromCharset(int charSet, int fallback);

// A font descriptor: the fields of the Windows logical font with sizes in
// 1/1000 point, a colour 0x00BBGGRR and the face as a Unicode string. The
// first thirteen fields form the 28-byte block that the legacy archive stores
// as it is and that equality compares byte for byte.
class ZOREDUV_EXPORT TLogFont
{
public:
    enum Kind { TextFont = 0, MusicFont = 1 };
    static constexpr int BlockSize = 28;
    static constexpr int FaceNameSize = 32;

    // The default descriptor of a kind: 0 the text font (from the library's
    // general properties when a library instance exists), 1 the music font of
    // `style` or of the library's current style, without either the library's
    // own music font (MusicFontRegistry::referenceFamily). Any other kind is
    // the text font.
    explicit TLogFont(int kind = TextFont, const ScoreStyleData* style = nullptr);

    void SetFaceName(const std::wstring& face);
    void SetHeight(int h) { height = h; }

    // With pixels: pixel size in scene units (1/100 mm); else point size.
    QFont ToQFont(bool pixels) const;
    void SetFromQFont(const QFont& font);
    void SetScoreFont(const ScoreFont& font);

    // faceName (Latin-1, at most 31 bytes) from a text.
    void setFaceNameBytes(const char* bytes, int length);

    // The 28-byte block in little-endian order, and back.
    void toBlock(char* block) const;
    void fromBlock(const char* block);

    bool operator==(const TLogFont& other) const;
    bool operator!=(const TLogFont& other) const { return !(*this == other); }

    // Fields, in this order.
    qint32 height = 12000;
    qint32 width = 0;
    qint32 escapement = 0;
    qint32 orientation = 0;
    qint32 weight = 400;
    quint8 italic = 0;
    quint8 underline = 0;
    quint8 strikeOut = 0;
    quint8 charSet = 0;
    quint8 outPrecision = 0;
    quint8 clipPrecision = 0;
    quint8 quality = 0;
    quint8 pitchAndFamily = 18;
    char faceName[FaceNameSize] = {};
    quint32 color = 0;
    std::wstring face;
};
