#pragma once

#include "zoreduv_global.h"

#include <QByteArray>
#include <QString>

class QTextCodec;

// Windows code pages of the legacy formats and of the score XML texts.
// Code page 42 is the symbol-font pseudo code page: its texts live in the
// private-use range U+F020..U+F0FF, one byte per character.
namespace CodePage {
enum : int {
    Symbol = 42,
    ShiftJis = 932,
    Windows1250 = 1250,
    Windows1252 = 1252,
    Windows1258 = 1258,
    Utf8 = 65001
};
}

// The text codec of a code page from the library's codec list; the codec of
// the system locale for a code page that is not in the list or whose codec Qt
// does not provide. Never changes the application's locale codec.
ZOREDUV_EXPORT QTextCodec* codecForCodePage(int codePage);

// Bytes in a code page to text. Code page 42: a byte below 0x20 stays as it
// is, any other byte b becomes U+F000 + b.
ZOREDUV_EXPORT QString decodeCodePage(int codePage, const QByteArray& bytes);
// Text to bytes in a code page. Code page 42: the low 8 bits of each
// character (U+F041 becomes 0x41).
ZOREDUV_EXPORT QByteArray encodeCodePage(int codePage, const QString& text);
