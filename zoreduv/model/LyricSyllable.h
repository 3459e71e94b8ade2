#pragma once

#include "zoreduv_global.h"

#include <QString>

class StreamArchive;
class XmlNode;

// One syllable of one lyric verse on a chord.
class ZOREDUV_EXPORT LyricSyllable
{
public:
    // True when both texts are empty and no flag is set; an empty record is never stored.
    bool IsEmpty() const;

    QString ToEditText(int* prefixLength, int* suffixCount) const;
    void FromEditText(const QString& text);
    // Score XML "verse" element: the reader fills the record and yields the
    // verse index; the writer appends a "verse" to the "lyric" element, with
    // the text mapped back from the symbol-font range when symbol is set.
    int ReadZRDX(XmlNode element, int* verse);
    int WriteZRDX(XmlNode lyric, int verse, bool symbol) const;
    // The legacy stream form: a flag byte, then the verse number and the text
    // as code-page strings when present.
    void Serialize(StreamArchive& ar, int codePage);

    bool operator==(const LyricSyllable& o) const
    {
        return text == o.text && verseNumber == o.verseNumber && leftAligned == o.leftAligned
            && extender == o.extender && hyphen == o.hyphen && noExtentControl == o.noExtentControl
            && melisms == o.melisms;
    }
    bool operator!=(const LyricSyllable& o) const { return !(*this == o); }

    QString text;
    QString verseNumber;
    bool leftAligned = false;
    bool extender = false;
    bool hyphen = false;
    bool noExtentControl = false;
    bool melisms = false;
};

// The escaping of the verse text: a backslash before each of "/", "<", ">", "-", "_", "#", "=" and
// the backslash itself; unescaping keeps the character after every backslash literally.
ZOREDUV_EXPORT QString escapeLyricsText(const QString& text);
ZOREDUV_EXPORT QString unescapeLyricsText(const QString& text);
// Markers at the end of a lyric text form: a character stands for itself when it follows an odd run
// of backslashes; takeLyricsMarker removes an unescaped last marker and tells whether it did.
bool lyricsMarkerEscapedAt(const QString& s, int p);
bool takeLyricsMarker(QString& s, QChar marker);
