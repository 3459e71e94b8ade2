/*
 * Converts between the in-memory values of a score and the 8-bit texts stored in XML, and holds
 * the settings that readers and writers share while they do so. One process-wide state record
 * carries the code page, write mode, log device, current score and flags, so a setting made by one
 * caller affects all later conversions. Choosing a write mode also chooses the code page that the
 * string conversions fall back on. Independent of that state are the number, colour and symbol
 * font helpers, while XmlChildSequence checks the order and number of child elements and reports
 * problems through the shared log.
 */
#include "fileformat/XmlValues.h"

#include "base/LibraryContext.h"
#include "base/ZoreduvPropsGeneral.h"
#include "fileformat/CodePages.h"

#include <QByteArray>
#include <QIODevice>
#include <QTextCodec>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <cstdio>
#include <vector>

namespace {

struct XmlValuesState
{
    int codePage = CodePage::Windows1252;
    int writeMode = 6;
    QIODevice* logDevice = nullptr;
    int lostFeatures = 0;
    Score* currentScore = nullptr;
    bool singlePartWriting = false;
    bool autoSlursPending = false;
    // Backs the pointer returned by wstringToCodePage, so the result lasts only until the next
    // call of either overload; wideBuffer does the same for codePageToWString.
    std::string narrowBuffer;
    std::wstring wideBuffer;
};

XmlValuesState& xmlValuesState()
{
    static XmlValuesState state;
    return state;
}

// Code page 0 stands for the current one, so callers can pass 0 to follow setCodePage.
int xmlValuesEffective(int codePage)
{
    return codePage == 0 ? xmlValuesState().codePage : codePage;
}

} // namespace

// Answers the code page that was set before, so a caller can restore it afterwards.
int setCodePage(int codePage)
{
    XmlValuesState& s = xmlValuesState();
    const int previous = s.codePage;
    s.codePage = codePage;
    return previous;
}

int currentCodePage()
{
    return xmlValuesState().codePage;
}

int codePageForCharset(int charset)
{
    switch (charset) {
    case 128: return 932;
    case 161: return 1253;
    case 162: return 1254;
    case 204: return 1251;
    case 238: return 1250;
    default: return 1252;
    }
}

int setCodePageFromCharset(int charset)
{
    return setCodePage(codePageForCharset(charset));
}

int xmlWriteMode()
{
    return xmlValuesState().writeMode;
}

// The result is the previous code page, not the previous mode. Modes from 3 up select UTF-8; lower
// modes take the code page from the library's character set, or 1252 when there is no library
// context.
int setXmlWriteMode(int mode)
{
    xmlValuesState().writeMode = mode;
    if (mode >= 3)
        return setCodePage(CodePage::Utf8);
    const LibraryContext* impl = LibraryContext::instance();
    return setCodePageFromCharset(impl ? impl->propsGeneral().charSet : 0);
}

// The device is not owned: it must stay valid until another one is set. Null turns logging off.
void setXmlLogDevice(QIODevice* device)
{
    xmlValuesState().logDevice = device;
}

QIODevice* xmlLogDevice()
{
    return xmlValuesState().logDevice;
}

void setXmlSinglePartWriting(bool on)
{
    xmlValuesState().singlePartWriting = on;
}

bool xmlSinglePartWriting()
{
    return xmlValuesState().singlePartWriting;
}

int lostFeatureCount()
{
    return xmlValuesState().lostFeatures;
}

void setLostFeatureCount(int count)
{
    xmlValuesState().lostFeatures = count;
}

void addLostFeature(int count)
{
    xmlValuesState().lostFeatures += count;
}

void setAutoSlursPending(bool on)
{
    xmlValuesState().autoSlursPending = on;
}

bool autoSlursPending()
{
    return xmlValuesState().autoSlursPending;
}

void setCurrentXmlScore(Score* score)
{
    xmlValuesState().currentScore = score;
}

Score* currentXmlScore()
{
    return xmlValuesState().currentScore;
}

void xmlLog(const char* format, ...)
{
    QIODevice* device = xmlValuesState().logDevice;
    if (!device)
        return;
    va_list args;
    va_start(args, format);
    // Measuring the length consumes an argument list, so it runs on a copy and args stays fresh
    // for the real formatting.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length > 0) {
        // One byte more than the length for the terminating zero, which is not written to the
        // device.
        std::vector<char> buffer(size_t(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        device->write(buffer.data(), length);
    }
    va_end(args);
}

void logElementReadError(int index, XmlNode node)
{
    xmlLog("Error reading element %d: <%s>\n", index, node.name());
}

const char* wstringToCodePage(const wchar_t* text, int codePage)
{
    return wstringToCodePage(std::wstring(text ? text : L""), codePage);
}

const char* wstringToCodePage(const std::wstring& text, int codePage)
{
    XmlValuesState& s = xmlValuesState();
    const int cp = xmlValuesEffective(codePage);
    QByteArray bytes;
    // For example, 0xF041 becomes the single byte 0x41, while 0xF0E9 is cut to 0xE9 and takes two
    // bytes in UTF-8.
    if (cp == CodePage::Symbol) {
        // The low byte of each character, written as UTF-8.
        QString low;
        low.resize(int(text.size()));
        for (size_t i = 0; i < text.size(); ++i)
            low[int(i)] = QChar(ushort(text[i] & 0xFF));
        bytes = low.toUtf8();
    } else {
        bytes = encodeCodePage(cp, QString::fromStdWString(text));
    }
    s.narrowBuffer.assign(bytes.constData(), size_t(bytes.size()));
    return s.narrowBuffer.c_str();
}

const wchar_t* codePageToWString(const char* text, int codePage)
{
    XmlValuesState& s = xmlValuesState();
    const QByteArray bytes(text ? text : "");
    s.wideBuffer = decodeCodePage(xmlValuesEffective(codePage), bytes).toStdWString();
    return s.wideBuffer.c_str();
}

void toSymbolFontChars(QString& text)
{
    for (QChar& c : text) {
        if (c.unicode() >= 32)
            c = QChar(ushort(c.unicode() | 0xF000));
    }
}

// Unlike the QString variant, this leaves characters from 0x8000 up unchanged. In both, 0x41
// becomes 0xF041 and control characters below 32 stay as they are.
void toSymbolFontCharsW(std::wstring& text)
{
    for (wchar_t& c : text) {
        if (c >= 32 && c < 0x8000)
            c = wchar_t(c | 0xF000);
    }
}

void fromSymbolFontChars(QString& text)
{
    for (QChar& c : text)
        c = QChar(ushort(c.unicode() & 0xFF));
}

void fromSymbolFontCharsW(std::wstring& text)
{
    for (wchar_t& c : text)
        c = wchar_t(c & 0xFF);
}

// Writes the lowest byte first: 0xFF8000 gives "0080FF". Bits above the low 24 are ignored, as in
// isBlackColor.
std::wstring colorToHexString(int color)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    const unsigned c = unsigned(color);
    std::wstring text;
    for (int shift : {0, 8, 16}) {
        const unsigned byte = (c >> shift) & 0xFF;
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

bool isBlackColor(int color)
{
    return (unsigned(color) & 0xFFFFFF) == 0;
}

void formatScaled(int value, int divisor, std::string& out)
{
    // Eight decimals hold any multiple of 1/256 exactly, since 1/256 is 0.00390625; other divisors
    // are rounded to five.
    const int decimals = divisor == 256 ? 8 : 5;
    char buffer[64];
    const double d = divisor == 0 ? 0.0 : double(value) / double(divisor);
    int length = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, d);
    if (length < 0 || length >= int(sizeof buffer))
        length = 0;
    std::string text(buffer, size_t(length));
    // printf writes the decimal point of the process locale.
    for (char& c : text) {
        if (c == ',')
            c = '.';
    }
    int zeros = 0;
    while (zeros < decimals && zeros < int(text.size()) && text[text.size() - 1 - size_t(zeros)] == '0')
        ++zeros;
    // When all decimals are zero the point goes too: 512/256 is "2.00000000" and becomes "2",
    // while 384/256 becomes "1.5". The count stops at the decimals, so zeros of the integer part,
    // as in "100", survive.
    if (zeros == decimals && text.size() > size_t(decimals))
        text.resize(text.size() - size_t(decimals) - 1);
    else
        text.resize(text.size() - size_t(zeros));
    out = text;
}

std::string formatScaled(int value, int divisor)
{
    std::string out;
    formatScaled(value, divisor, out);
    return out;
}

// Places the decimal point by digit count, without floating point: 1250 with n = 2 gives "12.5".
// Widening before the negation keeps the smallest int from overflowing.
std::string formatFixedPoint(int value, int n)
{
    const long long magnitude = value < 0 ? -static_cast<long long>(value) : static_cast<long long>(value);
    std::string digits = std::to_string(magnitude);
    if (n < 0)
        n = 0;
    // Pads so that at least one digit remains before the point: -5 with n = 2 becomes "005" and
    // then "-0.05".
    if (digits.size() < size_t(n) + 1)
        digits.insert(0, size_t(n) + 1 - digits.size(), '0');
    std::string integer = digits.substr(0, digits.size() - size_t(n));
    std::string fraction = digits.substr(digits.size() - size_t(n));
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty())
        integer += '.' + fraction;
    return value < 0 ? '-' + integer : integer;
}

int indexOfElementName(const XmlNode& element, const char* const* names, int count)
{
    const char* name = element.name();
    for (int i = 0; i < count; ++i)
        if (std::strcmp(names[i], name) == 0)
            return i;
    return -1;
}

// m_counts is sized from m_count, so m_count must be declared before it in the class.
XmlChildSequence::XmlChildSequence(const Kind* kinds, int count)
    : m_kinds(kinds), m_count(count < 0 ? 0 : count), m_counts(size_t(m_count), 0)
{
}

// Must run before the sequence is reused for another parent element, or the old counts carry over.
void XmlChildSequence::start()
{
    std::fill(m_counts.begin(), m_counts.end(), 0);
}

// Answers the index of the child's kind, or SkipChild for an unknown name. Only the minimum counts
// of earlier kinds are enforced, so an earlier kind may still reappear after a later one.
int XmlChildSequence::accept(const XmlNode& child)
{
    const char* name = child.name();
    int p = -1;
    for (int i = 0; i < m_count; ++i) {
        if (std::strcmp(m_kinds[i].name, name) == 0) {
            p = i;
            break;
        }
    }
    if (p < 0)
        return SkipChild;
    for (int i = 0; i < p; ++i) {
        if (m_counts[size_t(i)] < m_kinds[i].minCount) {
            xmlLog("predecessor of element <%s> lacking\n", name);
            return BadSequence;
        }
    }
    // Counted only once the order check has passed. Exceeding maxCount is logged, but the child is
    // still accepted.
    const int n = ++m_counts[size_t(p)];
    if (n > m_kinds[p].maxCount)
        xmlLog("warning: element <%s> occurred %d times, %d times allowed\n", name, n, m_kinds[p].maxCount);
    return p;
}

// Call after the last child: accept checks only the kinds before an arriving child, so missing
// trailing elements show up here. Answers 0 when all minimums are met, otherwise 2.
int XmlChildSequence::finish()
{
    for (int i = 0; i < m_count; ++i) {
        if (m_counts[size_t(i)] < m_kinds[i].minCount) {
            xmlLog("element(s) lacking\n");
            return 2;
        }
    }
    return 0;
}
