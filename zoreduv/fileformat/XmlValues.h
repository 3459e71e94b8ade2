#pragma once

#include "zoreduv_global.h"
#include "fileformat/XmlNode.h"

#include <QString>

#include <string>
#include <vector>

class QIODevice;
class Score;

// Conventions of the score XML values and the process-wide state behind them:
// the current code page of the XML texts, the XML write mode, the XML log
// device and the lost-feature count. GUI thread only; nothing here is
// reentrant. The attribute accessors that use them are in namespace XmlAttr.

// ---- process-wide state ----------------------------------------------------

// The code page in which wide texts are written to and read from XML when no
// code page is passed (initially 1252). Returns the previous one.
ZOREDUV_EXPORT int setCodePage(int codePage);
ZOREDUV_EXPORT int currentCodePage();
// Sets the code page of a font character set (table below); returns the previous one.
ZOREDUV_EXPORT int setCodePageFromCharset(int charset);
// 0 → 1252, 128 → 932, 161 → 1253, 162 → 1254, 204 → 1251, 238 → 1250, others → 1252.
ZOREDUV_EXPORT int codePageForCharset(int charset);

// The generation (0..6, initially 6) of the file format being read or written.
ZOREDUV_EXPORT int xmlWriteMode();
// Sets the write mode and the code page of the XML texts: below mode 3 the
// legacy code page of the library's character-set setting, otherwise UTF-8.
// Returns the previous code page.
ZOREDUV_EXPORT int setXmlWriteMode(int mode);

// True while a score is written as a single part (an extract of its shown
// staves and voices); initially false.
ZOREDUV_EXPORT void setXmlSinglePartWriting(bool on);
ZOREDUV_EXPORT bool xmlSinglePartWriting();

// Where readers write their warnings (not owned; null drops every message).
ZOREDUV_EXPORT void setXmlLogDevice(QIODevice* device);
ZOREDUV_EXPORT QIODevice* xmlLogDevice();

// Properties that the current write mode cannot hold.
ZOREDUV_EXPORT int lostFeatureCount();
ZOREDUV_EXPORT void setLostFeatureCount(int count);
ZOREDUV_EXPORT void addLostFeature(int count = 1);

// Raised by a reader that leaves a slur or bracket without its points (their
// shape to be computed once the whole score is read); the opening of a score
// clears it before reading and, when it is raised, shapes them at its end.
ZOREDUV_EXPORT void setAutoSlursPending(bool on);
ZOREDUV_EXPORT bool autoSlursPending();

// The score whose embedded files the XML readers and writers use when they get
// no archive (not owned; null when none).
ZOREDUV_EXPORT void setCurrentXmlScore(Score* score);
ZOREDUV_EXPORT Score* currentXmlScore();

// ---- logging ---------------------------------------------------------------

// Formats with printf rules and writes the bytes to the log device, if any.
ZOREDUV_EXPORT void xmlLog(const char* format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(1, 2);
// "Error reading element %d: <%s>\n" with the ordinal and the element's name.
ZOREDUV_EXPORT void logElementReadError(int index, XmlNode node);

// ---- conversions -----------------------------------------------------------

// A wide text as bytes in a code page (0 = the current one), zero-terminated.
// The result lives in one buffer of this operation and is overwritten by the
// next call: copy it at once. Conversions use their own codec objects and
// never change the application's locale codec.
ZOREDUV_EXPORT const char* wstringToCodePage(const wchar_t* text, int codePage = 0);
ZOREDUV_EXPORT const char* wstringToCodePage(const std::wstring& text, int codePage = 0);
// Bytes in a code page (0 = the current one) up to the terminating zero as a
// wide text, in one buffer of this operation like wstringToCodePage.
ZOREDUV_EXPORT const wchar_t* codePageToWString(const char* text, int codePage = 0);

// Symbol-font texts: characters from 32 up move into U+F0xx and back.
// The wide form leaves characters from 0x8000 up unchanged as well.
ZOREDUV_EXPORT void toSymbolFontChars(QString& text);
ZOREDUV_EXPORT void toSymbolFontCharsW(std::wstring& text);
ZOREDUV_EXPORT void fromSymbolFontChars(QString& text);
ZOREDUV_EXPORT void fromSymbolFontCharsW(std::wstring& text);

// ---- value forms -----------------------------------------------------------

// Colour 0x00BBGGRR as the six upper-case digits red, green, blue.
ZOREDUV_EXPORT std::wstring colorToHexString(int color);
// True when the low 24 bits are zero.
ZOREDUV_EXPORT bool isBlackColor(int color);
// value / divisor as a decimal text with at most 5 decimals (8 for divisor
// 256), without trailing zeros and without the point for a whole number.
ZOREDUV_EXPORT void formatScaled(int value, int divisor, std::string& out);
ZOREDUV_EXPORT std::string formatScaled(int value, int divisor);
// value / 10^n as an exact decimal text: trailing zeros of the fraction and a
// bare point dropped (12000, 3 gives "12"; -250, 3 gives "-0.25").
ZOREDUV_EXPORT std::string formatFixedPoint(int value, int n);

// The index of the element's name in a table of `count` names; -1 when absent.
ZOREDUV_EXPORT int indexOfElementName(const XmlNode& element, const char* const* names, int count);

// ---- child sequence --------------------------------------------------------

// Checks the children of an element against a table of child names in their
// document order, each with a minimum and a maximum count, and reads each
// known child with the caller's reader. Unknown children are skipped.
// Results: 0 success, 1 a child could not be read, 2 the sequence is wrong.
class ZOREDUV_EXPORT XmlChildSequence
{
public:
    struct Kind
    {
        const char* name;
        int minCount;
        int maxCount;
    };

    // The table must outlive the check.
    XmlChildSequence(const Kind* kinds, int count);

    // readChild(kindIndex, child) answers true when it read the child.
    template <typename Reader>
    int read(XmlNode element, Reader readChild)
    {
        start();
        for (XmlNode child = element.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
            const int kind = accept(child);
            if (kind == SkipChild)
                continue;
            if (kind == BadSequence)
                return 2;
            if (!readChild(kind, child)) {
                logElementReadError(m_counts[kind], child);
                return 1;
            }
        }
        return finish();
    }

    // How often each kind was met in the last check.
    int count(int kind) const { return m_counts[kind]; }

private:
    enum { SkipChild = -1, BadSequence = -2 };
    void start();
    int accept(const XmlNode& child);
    int finish();

    const Kind* m_kinds;
    int m_count;
    std::vector<int> m_counts;
};
