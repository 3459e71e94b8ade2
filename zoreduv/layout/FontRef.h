#pragma once

#include "zoreduv_global.h"

class FontTable;
class QFont;
class ScoreFont;
class StreamArchive;
class TLogFont;
class XmlNode;

// Handle of a font descriptor registered in the library's font table.
class ZOREDUV_EXPORT FontRef
{
public:
    explicit FontRef(int kind = 0, FontTable* table = nullptr);
    FontRef(const FontRef& other);
    FontRef& operator=(const FontRef& other);
    ~FontRef();

    void Set(const TLogFont& descriptor);
    const TLogFont& LogFont() const;
    int Color() const;
    int CodePage(int fallback) const;
    QFont ToQFont() const;
    ScoreFont ToScoreFont() const;
    void SetScoreFont(const ScoreFont& font);

    int ReadMVNX(XmlNode font);
    int WriteMVNX(XmlNode parent) const;
    void Serialize(StreamArchive& ar);

    FontTable* table = nullptr;   // not owned
    quint16 key = 0;
};
