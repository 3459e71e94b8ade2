#pragma once

#include <QString>

class XmlNode;

// One syllable of one lyric verse on a chord.
class LyricSyllable
{
public:
    QString ToEditText(int* prefixLength, int* suffixCount) const;
    void FromEditText(const QString& text);
    int ReadMVNX(XmlNode element);
    int WriteMVNX(XmlNode parent, int position) const;

    QString text;
    QString verseNumber;
    bool leftAligned = false;
    bool extender = false;
    bool hyphen = false;
    bool noExtentControl = false;
    bool melisms = false;
};
