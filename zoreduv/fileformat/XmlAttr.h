#pragma once

#include "fileformat/XmlNode.h"
#include "zoreduv_global.h"

#include <QByteArray>

#include <string>

// Typed attribute accessors that every reader and writer of the library's XML
// formats uses. Two conventions hold throughout:
// - a missing attribute reads as the caller's default;
// - a write with a default removes the attribute instead of writing it when
//   the value equals the default.
// Booleans are written "true" and "false"; numbers are written in the C locale
// whatever the process locale is.
//
// Every write answers true when it wrote the attribute and false when it
// removed it (or the node is empty).
namespace XmlAttr {

// Decimal integer like atoi: leading blanks and a sign are allowed, the
// conversion stops at the first non-digit and gives 0 when no digit comes
// first. Values beyond the int range are clamped. The default when the
// attribute is missing.
ZOREDUV_EXPORT int getAttributeInt(XmlNode node, const char *name, int defaultValue);

// Decimal floating-point number like atof (C locale): the conversion stops at
// the first character that cannot continue the number and gives 0.0 when no
// number comes first. The default when the attribute is missing.
ZOREDUV_EXPORT double getAttributeFloat(XmlNode node, const char *name, double defaultValue);

// Replaces the attribute's value or adds the attribute (name matched exactly).
ZOREDUV_EXPORT bool setAttribute(XmlNode node, const char *name, const char *value);
// As above when the value differs from the default (exact, case-sensitive;
// a null default always differs); otherwise removes the attribute.
ZOREDUV_EXPORT bool setAttribute(XmlNode node, const char *name, const char *value,
                                 const char *defaultValue);

ZOREDUV_EXPORT bool setAttributeBool(XmlNode node, const char *name, bool value);
ZOREDUV_EXPORT bool setAttributeBool(XmlNode node, const char *name, bool value, bool defaultValue);

// Writes "%d", replacing an attribute whose name matches without regard to
// letter case, or adding it.
ZOREDUV_EXPORT bool setAttributeInt(XmlNode node, const char *name, int value);
ZOREDUV_EXPORT bool setAttributeInt(XmlNode node, const char *name, int value, int defaultValue);

// Writes the value in fixed notation with the given number of decimals
// (0 … 100; values outside are clamped) and without trailing zeros of the
// fraction, without the decimal point when no decimal remains; replaces or
// adds like setAttributeInt.
ZOREDUV_EXPORT bool setAttributeFloat(XmlNode node, const char *name, double value, int decimals);
// As above when the value differs from the default (a value that is not a
// number always differs); otherwise removes the attribute.
ZOREDUV_EXPORT bool setAttributeFloat(XmlNode node, const char *name, double value, int decimals,
                                      int defaultValue);

// The text setAttributeFloat writes.
ZOREDUV_EXPORT QByteArray formatShortFloat(double value, int decimals);

// ---- the score XML value forms ---------------------------------------------
// Wide texts are converted from and to the current XML code page
// (setCodePage); warnings go to the XML log device (setXmlLogDevice).

// Exactly "true" or "false"; any other text or a missing attribute gives the default.
ZOREDUV_EXPORT bool getAttributeBool(XmlNode node, const char *name, bool defaultValue);
// Six hexadecimal digits red, green, blue (either case) as 0x00BBGGRR. A
// missing value, one shorter than six characters or one whose first six
// characters are not all hexadecimal digits gives the default.
ZOREDUV_EXPORT int getAttributeColor(XmlNode node, const char *name, int defaultValue);
// atof / atoi of the value; when missing, logs the float or int warning and
// answers the default.
ZOREDUV_EXPORT double getRequiredAttributeFloat(XmlNode node, const char *name, double defaultValue);
ZOREDUV_EXPORT int getRequiredAttributeInt(XmlNode node, const char *name, int defaultValue);
// Logs the string warning (with a default) or the string error (null default).
ZOREDUV_EXPORT void reportLackingAttribute(XmlNode node, const char *name, const char *defaultValue);
// The value converted to a wide text, or null when missing; the text lives in
// the buffer of codePageToWString. runningIndex as in XmlNode::getAttribute.
ZOREDUV_EXPORT const wchar_t *getAttributeW(XmlNode node, const char *name, int *runningIndex = nullptr);
// The index-th text of the element as a wide text, or null when there is none.
ZOREDUV_EXPORT const wchar_t *getTextW(XmlNode node, int index = 0);

// Appending writers ("true"/"false", "%d", formatScaled, the current code page).
ZOREDUV_EXPORT void addAttributeBool(XmlNode node, const char *name, bool value);
ZOREDUV_EXPORT void addAttributeInt(XmlNode node, const char *name, int value);
ZOREDUV_EXPORT void addAttributeScaled(XmlNode node, const char *name, int value, int divisor);
ZOREDUV_EXPORT void addAttributeW(XmlNode node, const char *name, const std::wstring &value);
ZOREDUV_EXPORT void addTextW(XmlNode node, const std::wstring &text);

// Formats the value with printf rules and replaces the attribute whose name
// matches without regard to letter case, or adds it.
ZOREDUV_EXPORT bool printfAttribute(XmlNode node, const char *name, const char *format, ...)
    Q_ATTRIBUTE_FORMAT_PRINTF(3, 4);

} // namespace XmlAttr
