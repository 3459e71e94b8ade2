#pragma once

#include "zoreduv_global.h"
#include "fileformat/XmlNode.h"

#include <QByteArray>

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

} // namespace XmlAttr
