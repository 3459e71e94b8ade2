/*
 * Reads and writes typed attribute values on XmlNode handles. The readers fetch the raw text and
 * run it through hand-written prefix parsers, so the process locale has no influence. The set
 * functions turn a value into text and pass it to updateAttribute, or delete the attribute when
 * the value equals a given default; the add functions append without looking for an existing name.
 * The functions hold no state of their own, and the wide text ones rely on the code page
 * conversions from elsewhere in the library.
 */
#include "fileformat/XmlAttr.h"

#include "fileformat/TextUtils.h"
#include "fileformat/XmlValues.h"

#include <QtGlobal>

#include <cstdarg>
#include <clocale>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Comparing against fixed characters avoids isspace, which depends on the locale and must not be
// given negative char values.
inline bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Accumulates the digits in 64 bits and clamps at the end, so "12abc" gives 12 and "99999999999"
// gives INT_MAX.
int parseIntPrefix(const char *s)
{
    while (isBlank(*s))
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') {
        negative = *s == '-';
        ++s;
    }
    qint64 value = 0;
    bool saturated = false;
    while (isDigit(*s)) {
        if (!saturated) {
            value = value * 10 + (*s - '0');
            // The limit is INT_MAX + 1 so that the digits of INT_MIN still pass: "-2147483648"
            // collects 2147483648 unsaturated and is then negated. Once saturated, value no longer
            // grows, which keeps it far from the 64-bit limit.
            if (value > qint64(INT_MAX) + 1)
                saturated = true;
        }
        ++s;
    }
    if (negative)
        value = -value;
    if (saturated || value > INT_MAX)
        return negative ? INT_MIN : INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

// word must be in lower case, since only s is folded. A shorter s ends the comparison at its
// terminating zero, so nothing behind it is read.
bool startsWithNoCase(const char *s, const char *word)
{
    for (; *word; ++s, ++word) {
        char c = *s;
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != *word)
            return false;
    }
    return true;
}

double parseFloatPrefix(const char *s)
{
    while (isBlank(*s))
        ++s;
    const char *begin = s;
    const char *p = s;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Only the first three letters count, so "infinity" and "INF" both give an infinity.
    if (startsWithNoCase(p, "inf"))
        return negative ? -HUGE_VAL : HUGE_VAL;
    if (startsWithNoCase(p, "nan"))
        return std::nan("");

    int digits = 0;
    while (isDigit(*p)) {
        ++p;
        ++digits;
    }
    if (*p == '.') {
        ++p;
        while (isDigit(*p)) {
            ++p;
            ++digits;
        }
    }
    // Without a digit before or after the point, as in "-" or ".", there is no number.
    if (digits == 0)
        return 0.0;
    if (*p == 'e' || *p == 'E') {
        // The exponent is scanned ahead with q, and p follows only if a digit is found. "1.5e" and
        // "1.5e+x" therefore both read as 1.5.
        const char *q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (isDigit(*q)) {
            while (isDigit(*q))
                ++q;
            p = q;
        }
    }
    // The prefix is a complete number in C notation; Qt converts it without
    // regard to the process locale.
    const QByteArray number(begin, int(p - begin));
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (ok)
        return value;
    // Out of range: toDouble refuses, atof answers an infinity or a zero.
    int e = number.indexOf('e');
    if (e < 0)
        e = number.indexOf('E');
    // The sign of the exponent tells the two cases apart: "1e-999" becomes 0.0 and "1e999" becomes
    // HUGE_VAL, each with the sign of the number.
    const bool tiny = e >= 0 && e + 1 < number.size() && number.at(e + 1) == '-';
    if (tiny)
        return negative ? -0.0 : 0.0;
    return negative ? -HUGE_VAL : HUGE_VAL;
}

} // namespace

namespace XmlAttr {

int getAttributeInt(XmlNode node, const char *name, int defaultValue)
{
    const char *value = node.getAttribute(name);
    // Only a missing attribute gives the default; one that is present but holds no number gives 0.
    return value ? parseIntPrefix(value) : defaultValue;
}

double getAttributeFloat(XmlNode node, const char *name, double defaultValue)
{
    const char *value = node.getAttribute(name);
    return value ? parseFloatPrefix(value) : defaultValue;
}

bool setAttribute(XmlNode node, const char *name, const char *value)
{
    if (node.isEmpty())
        return false;
    node.updateAttribute(name, value);
    return true;
}

bool setAttribute(XmlNode node, const char *name, const char *value, const char *defaultValue)
{
    // A null on either side skips the comparison, and the attribute is written.
    if (defaultValue && value && std::strcmp(value, defaultValue) == 0) {
        node.deleteAttribute(name);
        return false;
    }
    return setAttribute(node, name, value);
}

bool setAttributeBool(XmlNode node, const char *name, bool value)
{
    return setAttribute(node, name, value ? "true" : "false");
}

bool setAttributeBool(XmlNode node, const char *name, bool value, bool defaultValue)
{
    if (value == defaultValue) {
        node.deleteAttribute(name);
        return false;
    }
    return setAttributeBool(node, name, value);
}

bool setAttributeInt(XmlNode node, const char *name, int value)
{
    if (node.isEmpty())
        return false;
    // The longest int, "-2147483648", takes 11 characters and the terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    node.updateAttribute(name, buffer, true);
    return true;
}

bool setAttributeInt(XmlNode node, const char *name, int value, int defaultValue)
{
    if (value == defaultValue) {
        node.deleteAttribute(name);
        return false;
    }
    return setAttributeInt(node, name, value);
}

// Prints in fixed notation, brings the decimal point to '.', then trims the fraction: 2.50 with 2
// decimals gives "2.5", and 2 with 3 decimals gives "2".
QByteArray formatShortFloat(double value, int decimals)
{
    decimals = qBound(0, decimals, 100);
    char small[64];
    int length = std::snprintf(small, sizeof small, "%.*f", decimals, value);
    QByteArray text;
    if (length < 0)
        return text;
    // snprintf returns the length the full text needs, so a result of 64 or more was cut and is
    // printed again into a buffer of the right size. Large values get there, as fixed notation
    // writes 1e300 with 301 digits before the point.
    if (length < int(sizeof small)) {
        text = QByteArray(small, length);
    } else {
        std::vector<char> big(size_t(length) + 1);
        std::snprintf(big.data(), big.size(), "%.*f", decimals, value);
        text = QByteArray(big.data(), length);
    }

    // printf writes the decimal point of the process locale.
    const char *localePoint = std::localeconv()->decimal_point;
    // This has to come before the trimming, which looks for '.': "1,50" first becomes "1.50" and
    // then "1.5".
    if (localePoint && *localePoint && std::strcmp(localePoint, ".") != 0)
        text.replace(localePoint, ".");

    // Without a point the zeros belong to the integer part, so 100 with 0 decimals stays "100".
    if (text.contains('.')) {
        int end = text.size();
        while (end > 0 && text.at(end - 1) == '0')
            --end;
        if (end > 0 && text.at(end - 1) == '.')
            --end;
        text.truncate(end);
    }
    return text;
}

bool setAttributeFloat(XmlNode node, const char *name, double value, int decimals)
{
    if (node.isEmpty())
        return false;
    // The temporary byte array lives until the call returns, and the tree keeps its own copy of
    // the text.
    node.updateAttribute(name, formatShortFloat(value, decimals).constData(), true);
    return true;
}

bool setAttributeFloat(XmlNode node, const char *name, double value, int decimals, int defaultValue)
{
    // The unrounded value is compared: 1.001 with 2 decimals and default 1 differs, so the
    // attribute is written, as "1".
    if (value == double(defaultValue)) {
        node.deleteAttribute(name);
        return false;
    }
    return setAttributeFloat(node, name, value, decimals);
}

namespace {

int xmlAttrHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool getAttributeBool(XmlNode node, const char *name, bool defaultValue)
{
    const char *value = node.getAttribute(name);
    if (!value)
        return defaultValue;
    if (std::strcmp(value, "true") == 0)
        return true;
    if (std::strcmp(value, "false") == 0)
        return false;
    return defaultValue;
}

// Reads six digits and swaps their order: "FF8000" has red 0xFF, green 0x80 and blue 0x00 and
// gives 0x000080FF. Characters after the sixth are ignored.
int getAttributeColor(XmlNode node, const char *name, int defaultValue)
{
    const char *value = node.getAttribute(name);
    if (!value)
        return defaultValue;
    int digits[6];
    for (int i = 0; i < 6; ++i) {
        // The loop stops at the terminating zero, which is no digit.
        digits[i] = xmlAttrHexDigit(value[i]);
        if (digits[i] < 0)
            return defaultValue;
    }
    const int red = digits[0] << 4 | digits[1];
    const int green = digits[2] << 4 | digits[3];
    const int blue = digits[4] << 4 | digits[5];
    return blue << 16 | green << 8 | red;
}

double getRequiredAttributeFloat(XmlNode node, const char *name, double defaultValue)
{
    // Only absence is reported. A present but unreadable value passes without a warning and reads
    // as 0.0.
    if (!node.getAttribute(name)) {
        xmlLog("Warning: element <%s>: required float attribute \"%s\" lacking, set to \"%.2f\"\n", node.name(),
               name, defaultValue);
        return defaultValue;
    }
    return getAttributeFloat(node, name, defaultValue);
}

int getRequiredAttributeInt(XmlNode node, const char *name, int defaultValue)
{
    if (!node.getAttribute(name)) {
        xmlLog("Warning: element <%s>: required int attribute \"%s\" lacking, set to \"%d\"\n", node.name(), name,
               defaultValue);
        return defaultValue;
    }
    return getAttributeInt(node, name, defaultValue);
}

void reportLackingAttribute(XmlNode node, const char *name, const char *defaultValue)
{
    if (defaultValue)
        xmlLog("Warning: element <%s>: required string attribute \"%s\" lacking, set to \"%s\"\n", node.name(), name,
               defaultValue);
    else
        xmlLog("Error: element <%s>: required string attribute \"%s\" lacking\n", node.name(), name);
}

const wchar_t *getAttributeW(XmlNode node, const char *name, int *runningIndex)
{
    const char *value = node.getAttribute(name, runningIndex);
    // The null test keeps a missing attribute distinguishable from an empty one.
    return value ? codePageToWString(value) : nullptr;
}

const wchar_t *getTextW(XmlNode node, int index)
{
    const char *text = node.text(index);
    return text ? codePageToWString(text) : nullptr;
}

void addAttributeBool(XmlNode node, const char *name, bool value)
{
    // addAttribute does not look for an existing name, so a second call with the same name leaves
    // two attributes, of which getAttribute finds the first.
    node.addAttribute(name, value ? "true" : "false");
}

void addAttributeInt(XmlNode node, const char *name, int value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    node.addAttribute(name, buffer);
}

void addAttributeScaled(XmlNode node, const char *name, int value, int divisor)
{
    // The result of formatScaled has to stay alive until addAttribute has copied the text, which
    // holds within this one expression.
    node.addAttribute(name, formatScaled(value, divisor).c_str());
}

void addAttributeW(XmlNode node, const char *name, const std::wstring &value)
{
    node.addAttribute(name, wstringToCodePage(value));
}

void addTextW(XmlNode node, const std::wstring &text)
{
    node.addText(wstringToCodePage(text));
}

bool printfAttribute(XmlNode node, const char *name, const char *format, ...)
{
    // Returning before va_start means no argument list has to be closed on this path.
    if (node.isEmpty())
        return false;
    va_list args;
    va_start(args, format);
    std::string value;
    // The value is formatted in full whatever its length; a formatting error leaves it empty, and
    // the attribute is then written as "".
    vstringPrintf(value, format, args);
    va_end(args);
    node.updateAttribute(name, value.c_str(), true);
    return true;
}

} // namespace XmlAttr
