#pragma once

#include "fileformat/XmlNode.h"

#include <QByteArray>

#include <climits>
#include <cstdlib>
#include <cstring>

// Readers of MusicXML elements and writers of score XML values shared by the
// converter's stages (all named mx...): a missing element or attribute reads
// as the empty text or 0.

inline const char* mxText(const XmlNode& node)
{
    const char* t = node.isEmpty() ? nullptr : node.text();
    return t ? t : "";
}

inline const char* mxAttr(const XmlNode& node, const char* name)
{
    const char* v = node.getAttribute(name);
    return v ? v : "";
}

inline bool mxAttrIs(const XmlNode& node, const char* name, const char* value)
{
    return std::strcmp(mxAttr(node, name), value) == 0;
}

inline bool mxTextIs(const XmlNode& node, const char* value)
{
    return std::strcmp(mxText(node), value) == 0;
}

inline bool mxIs(const XmlNode& node, const char* name)
{
    return !node.isEmpty() && std::strcmp(node.name(), name) == 0;
}

// The leading decimal integer of a text (0 when it starts with none),
// limited to the int range.
inline int mxIntText(const char* text)
{
    if (!text)
        return 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return int(v);
}

inline long long mxLongText(const char* text)
{
    if (!text)
        return 0;
    char* end = nullptr;
    return std::strtoll(text, &end, 10);
}

inline double mxDoubleText(const char* text)
{
    if (!text)
        return 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    return (v == v && v < 1e12 && v > -1e12) ? v : 0;
}

inline int mxInt(const XmlNode& node) { return mxIntText(mxText(node)); }
inline int mxIntOr(const XmlNode& node, int fallback) { return node.isEmpty() ? fallback : mxInt(node); }
inline double mxDouble(const XmlNode& node) { return mxDoubleText(mxText(node)); }
inline int mxIntAttr(const XmlNode& node, const char* name) { return mxIntText(node.getAttribute(name)); }
inline double mxDoubleAttr(const XmlNode& node, const char* name) { return mxDoubleText(node.getAttribute(name)); }

inline QByteArray mxFormatInt(long long v) { return QByteArray::number(v); }
inline QByteArray mxTenth(double v)
{
    QByteArray t = QByteArray::number(v, 'f', 1);
    return t == "-0.0" ? QByteArray("0.0") : t;
}

// A length in millimetres to the hundredth the score holds, with one
// decimal at least: "1.8", "1.57".
inline QByteArray mxHundredth(double v)
{
    QByteArray t = QByteArray::number(v, 'f', 2);
    if (t.endsWith('0'))
        t.chop(1);
    return t == "-0.0" ? QByteArray("0.0") : t;
}

// Rounding as the converter rounds: add 0.5 and cut the fraction.
inline int mxRound(double v) { return int(v + 0.5); }

inline void mxSet(XmlNode& node, const char* name, const QByteArray& value)
{
    node.updateAttribute(name, value.constData());
}


inline void mxAdd(XmlNode& node, const char* name, const QByteArray& value)
{
    node.addAttribute(name, value.constData());
}
