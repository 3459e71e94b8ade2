#pragma once

#include "zoreduv_global.h"

#include <cstdarg>
#include <locale>
#include <string>

// Small text utilities of the score readers and writers.

// Formats like vsprintf and assigns the complete result, whatever its length.
ZOREDUV_EXPORT void stringPrintf(std::string& out, const char* format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(2, 3);
ZOREDUV_EXPORT void vstringPrintf(std::string& out, const char* format, va_list args);

// Search and cut operations on wide strings; none changes its argument.
namespace WideText {
// Index of the first occurrence; 0 for an empty sub; -1 when not found.
ZOREDUV_EXPORT int Find(const std::wstring& text, const wchar_t* sub);
// Index of the first ch from start; -1 when none or start is not below the length.
ZOREDUV_EXPORT int Find(const std::wstring& text, wchar_t ch, int start = 0);
// The first n characters, n clamped to 0..length.
ZOREDUV_EXPORT std::wstring Left(const std::wstring& text, int n);
ZOREDUV_EXPORT std::wstring Mid(const std::wstring& text, int start);
// start below 0 counts as 0, beyond the length gives ""; count clamped to what remains.
ZOREDUV_EXPORT std::wstring Mid(const std::wstring& text, int start, int count);
// The leading run of characters that occur in set.
ZOREDUV_EXPORT std::wstring SpanIncluding(const std::wstring& text, const wchar_t* set);
// The leading run of characters that do not occur in set.
ZOREDUV_EXPORT std::wstring SpanExcluding(const std::wstring& text, const wchar_t* set);
} // namespace WideText

// Converts count wide characters with the locale's codecvt facet into buf,
// at most capacity bytes, then a terminating zero (buf holds capacity + 1
// bytes). Conversion stops at the first character the locale cannot encode.
// count <= 0 gives an empty string. Returns buf.
ZOREDUV_EXPORT char* wideToMultiByte(char* buf, int capacity, const wchar_t* src, int count, const std::locale& loc);
// The reverse: at most capacity wide characters and a terminating zero.
ZOREDUV_EXPORT wchar_t* multiByteToWide(wchar_t* buf, int capacity, const char* src, int count,
                                        const std::locale& loc);

// "a-b" → value = atoi(a) * 4096 + atoi(b); without a '-' value is unchanged.
ZOREDUV_EXPORT void parseDashedPair(unsigned& value, const std::string& text);
