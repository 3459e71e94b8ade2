/*
 * Formats, searches, cuts and converts text with free functions that keep no state between calls.
 * stringPrintf packs its arguments and leaves the work to vstringPrintf, which measures before it
 * writes. The wide string functions clamp odd indexes instead of throwing, and the two span
 * functions build one character set per call. The converters go through the codecvt facet of the
 * given locale and write into the caller's buffer.
 */
#include "fileformat/TextUtils.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

void vstringPrintf(std::string& out, const char* format, va_list args)
{
    // The measuring pass uses up its argument list, so it runs on a copy and leaves args fresh for
    // the writing pass.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A formatting error (negative) and an empty result (0) both end as an empty string.
    if (length <= 0) {
        out.clear();
        return;
    }
    // The extra byte takes the terminating zero that vsnprintf writes; assign then leaves it out.
    std::vector<char> buffer(size_t(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    out.assign(buffer.data(), size_t(length));
}

void stringPrintf(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vstringPrintf(out, format, args);
    va_end(args);
}

namespace {

// Membership test of a character set: a table for the characters up to 255,
// a plain comparison above.
class TextUtilsCharSet
{
public:
    explicit TextUtilsCharSet(const wchar_t* set)
    {
        for (bool& b : m_low)
            b = false;
        // A null set acts as an empty one.
        for (const wchar_t* p = set ? set : L""; *p; ++p) {
            if (unsigned(*p) <= 255)
                m_low[unsigned(*p)] = true;
            else
                m_high.push_back(*p);
        }
    }
    bool contains(wchar_t c) const
    {
        if (unsigned(c) <= 255)
            return m_low[unsigned(c)];
        // Characters above 255 are searched one by one, so the cost grows with the number of such
        // characters in the set.
        for (wchar_t h : m_high) {
            if (h == c)
                return true;
        }
        return false;
    }

    // The leading run of characters whose membership is inSet.
    std::wstring leadingRun(const std::wstring& text, bool inSet) const
    {
        size_t n = 0;
        while (n < text.size() && contains(text[n]) == inSet)
            ++n;
        return text.substr(0, n);
    }

private:
    bool m_low[256];
    std::wstring m_high;
};

} // namespace

namespace WideText {

int Find(const std::wstring& text, const wchar_t* sub)
{
    const std::wstring s(sub ? sub : L"");
    if (s.empty())
        return 0;
    const size_t at = text.find(s);
    return at == std::wstring::npos ? -1 : int(at);
}

int Find(const std::wstring& text, wchar_t ch, int start)
{
    if (start < 0)
        start = 0;
    // The test also covers an empty text, where even start 0 finds nothing.
    if (size_t(start) >= text.size())
        return -1;
    const size_t at = text.find(ch, size_t(start));
    return at == std::wstring::npos ? -1 : int(at);
}

std::wstring Left(const std::wstring& text, int n)
{
    if (n <= 0)
        return std::wstring();
    return text.substr(0, size_t(n));
}

std::wstring Mid(const std::wstring& text, int start)
{
    // The count is what remains after the clamped start: length 5 and start 2 give 3, while start
    // 7 gives -2, which the other overload answers with "".
    return Mid(text, start, int(text.size()) - (start < 0 ? 0 : start));
}

std::wstring Mid(const std::wstring& text, int start, int count)
{
    if (start < 0)
        start = 0;
    if (size_t(start) >= text.size() || count <= 0)
        return std::wstring();
    return text.substr(size_t(start), size_t(count));
}

std::wstring SpanIncluding(const std::wstring& text, const wchar_t* set)
{
    return TextUtilsCharSet(set).leadingRun(text, true);
}

std::wstring SpanExcluding(const std::wstring& text, const wchar_t* set)
{
    return TextUtilsCharSet(set).leadingRun(text, false);
}

} // namespace WideText

char* wideToMultiByte(char* buf, int capacity, const wchar_t* src, int count, const std::locale& loc)
{
    if (capacity < 0)
        capacity = 0;
    // Terminating first makes the early returns valid, so buf needs room for one element even when
    // capacity is 0.
    buf[0] = 0;
    if (count <= 0 || capacity == 0 || !src)
        return buf;
    using Facet = std::codecvt<wchar_t, char, std::mbstate_t>;
    const Facet& facet = std::use_facet<Facet>(loc);
    std::mbstate_t state{};
    const wchar_t* from = src;
    const wchar_t* fromNext = src;
    char* to = buf;
    char* toNext = buf;
    // Character by character, so that a character never ends half written
    // at the end of the buffer.
    char one[16];
    while (from < src + count) {
        // The shift state is tried on a copy and taken over only once the character's bytes are
        // stored.
        std::mbstate_t trial = state;
        char* oneNext = one;
        const auto result = facet.out(trial, from, from + 1, fromNext, one, one + sizeof one, oneNext);
        if (result != Facet::ok || fromNext != from + 1)
            break;
        const long bytes = long(oneNext - one);
        // With capacity 3 and two-byte characters the first one fits, while the second would need
        // 4 bytes and ends the loop.
        if ((to - buf) + bytes > capacity)
            break;
        for (long i = 0; i < bytes; ++i)
            *to++ = one[i];
        state = trial;
        ++from;
    }
    toNext = to;
    *toNext = 0;
    return buf;
}

wchar_t* multiByteToWide(wchar_t* buf, int capacity, const char* src, int count, const std::locale& loc)
{
    if (capacity < 0)
        capacity = 0;
    buf[0] = 0;
    if (count <= 0 || capacity == 0 || !src)
        return buf;
    using Facet = std::codecvt<wchar_t, char, std::mbstate_t>;
    const Facet& facet = std::use_facet<Facet>(loc);
    std::mbstate_t state{};
    const char* fromNext = src;
    wchar_t* toNext = buf;
    // The result code is not needed: toNext marks the end of what was converted, at most buf +
    // capacity, and the terminator goes there.
    facet.in(state, src, src + count, fromNext, buf, buf + capacity, toNext);
    *toNext = 0;
    return buf;
}

void parseDashedPair(unsigned& value, const std::string& text)
{
    const size_t dash = text.find('-');
    if (dash == std::string::npos)
        return;
    // The first dash splits the text: "3-5" gives 3 * 4096 + 5 = 12293, and "-5" has an empty left
    // part, which atoi reads as 0, giving 5.
    const int high = std::atoi(text.substr(0, dash).c_str());
    const int low = std::atoi(text.c_str() + dash + 1);
    value = unsigned(high) * 4096u + unsigned(low);
}
