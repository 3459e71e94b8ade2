#pragma once

#include "zoreduv_global.h"

#include <QVariantMap>

class FontTable;
class QFont;
class ScoreFont;
class StreamArchive;
class TLogFont;
class XmlNode;
typedef struct _object PyObject;

// Value handle of a font descriptor registered in a font table (the
// library's when none is given). While a handle lives, its table holds an
// entry with its key whose use count counts it.
class ZOREDUV_EXPORT FontRef
{
public:
    explicit FontRef(int kind = 0, FontTable* table = nullptr);
    FontRef(const FontRef& other);
    FontRef& operator=(const FontRef& other);
    ~FontRef();

    // Registers `descriptor` in place of the current one (nothing when equal).
    void Set(const TLogFont& descriptor);
    const TLogFont& LogFont() const;
    int Color() const;
    // codePageFromCharset of the descriptor's character set.
    int CodePage(int fallback) const;
    // Pixel size in scene units (1/100 mm).
    QFont ToQFont() const;
    // Point size, the colour and the entry's use count.
    ScoreFont ToScoreFont() const;
    void SetScoreFont(const ScoreFont& font);

    // The font element ("font") of the score XML.
    int ReadZRDX(XmlNode font);
    int WriteZRDX(XmlNode parent) const;
    // One font reference of the legacy archive, in the archive's direction.
    void Serialize(StreamArchive& ar);
    // The script-dictionary form (keys "face", "height", "width", "weight",
    // "italic", "underline", "strikeOut", "charSet", "pitchAndFamily",
    // "color") as plain values; the scripting bridge converts them to and from
    // its dictionaries. Reading changes only the keys present with a fitting type.
    QVariantMap WriteDict() const;
    bool ReadDict(const QVariantMap& dict);
    // The same form in a script dictionary of the Python bridge: a new dictionary (null without
    // the bridge), and reading, which takes only the keys present with a fitting type; true.
    PyObject* WritePyDict() const;
    bool ReadPyDict(PyObject* dict);

    FontTable* table = nullptr;   // not owned
    quint16 key = 0;

private:
    static FontTable* defaultTable();
};
