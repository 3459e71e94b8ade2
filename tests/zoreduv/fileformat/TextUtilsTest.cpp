/*
 * Pins down the text helpers by input and exact result: searching and cutting wide strings,
 * formatting into a std::string, packing a dashed pair into one number, and converting between
 * wide and multibyte text under a given locale. The cases concentrate on the edges, such as
 * negative or too large positions, empty arguments and full buffers. The tests share no state;
 * within the dashed pair test, however, one variable runs through the calls, so their order
 * matters there.
 */
#include "fileformat/TextUtils.h"
#include "RequiredTools.h"

#include <gtest/gtest.h>

#include <locale>
#include <string>

TEST(TextUtilsTest, WideStringSearches)
{
    const std::wstring abcb = L"abcb";
    EXPECT_EQ(WideText::Find(abcb, L'b'), 1);
    // The start position is included in the search and the result counts from the beginning of the
    // string, not from the start position.
    EXPECT_EQ(WideText::Find(abcb, L'b', 2), 3);
    EXPECT_EQ(WideText::Find(abcb, L'b', 4), -1);
    EXPECT_EQ(WideText::Find(abcb, L'z'), -1);
    // A negative start is treated as 0.
    EXPECT_EQ(WideText::Find(abcb, L'a', -3), 0);
    EXPECT_EQ(WideText::Find(abcb, L"cb"), 2);
    // An empty search text is found at once at position 0, while a text longer than the string is
    // never found.
    EXPECT_EQ(WideText::Find(abcb, L""), 0);
    EXPECT_EQ(WideText::Find(abcb, L"abcbx"), -1);
    EXPECT_EQ(WideText::Find(abcb, L"x"), -1);
    EXPECT_EQ(WideText::Find(std::wstring(), L"a"), -1);
}

TEST(TextUtilsTest, WideStringCuts)
{
    const std::wstring abcde = L"abcde";
    // A negative start is moved to 0 without shortening the count, so {-4, 2} still gives "ab". A
    // count past the end is cut, a negative one gives nothing, and a start at or behind the length
    // gives an empty string.
    const struct
    {
        int start;
        int count;
        const wchar_t* expected;
    } mids[] = {
        {2, 10, L"cde"}, {0, 2, L"ab"}, {-4, 2, L"ab"}, {4, -1, L""}, {5, 1, L""}, {7, 3, L""}, {1, 0, L""},
    };
    for (const auto& m : mids)
        EXPECT_EQ(WideText::Mid(abcde, m.start, m.count), m.expected) << m.start << " " << m.count;
    EXPECT_EQ(WideText::Mid(abcde, 2), L"cde");
    EXPECT_EQ(WideText::Mid(abcde, 7), L"");
    EXPECT_EQ(WideText::Mid(abcde, -1), L"abcde");
    EXPECT_EQ(WideText::Left(abcde, 2), L"ab");
    EXPECT_EQ(WideText::Left(abcde, 9), L"abcde");
    EXPECT_EQ(WideText::Left(abcde, -1), L"");

    EXPECT_EQ(WideText::SpanIncluding(L"- x", L" -"), L"- ");
    EXPECT_EQ(WideText::SpanIncluding(L"--", L" -"), L"--");
    EXPECT_EQ(WideText::SpanIncluding(L"x-", L" -"), L"");
    EXPECT_EQ(WideText::SpanExcluding(L"ab-c", L" -_~"), L"ab");
    EXPECT_EQ(WideText::SpanExcluding(L"abc", L" -_~"), L"abc");
    EXPECT_EQ(WideText::SpanExcluding(L"abc", L""), L"abc");
    // Characters above 255 in the set are compared one by one.
    EXPECT_EQ(WideText::SpanExcluding(L"ab\u20ACc", L"\u20AC"), L"ab");
    EXPECT_EQ(WideText::SpanIncluding(L"\u20AC\u20ACx", L"\u20AC"), L"\u20AC\u20AC");
    // A character that shares its low byte with a set member is no member.
    EXPECT_EQ(WideText::SpanExcluding(L"a\u012Db", L"-"), L"a\u012Db");
}

TEST(TextUtilsTest, PrintfIsNeverCut)
{
    std::string out = "old";
    const std::string block(3000, 'x');
    stringPrintf(out, "<%s|%d>", block.c_str(), 42);
    // The 3000 characters are joined by "<", "|", "42" and ">", which makes 5 more. The old
    // content "old" is replaced, not extended.
    EXPECT_EQ(out.size(), 3000u + 5u);
    EXPECT_EQ(out.substr(out.size() - 4), "|42>");
    stringPrintf(out, "%s", "");
    EXPECT_EQ(out, "");
}

TEST(TextUtilsTest, DashedPairs)
{
    unsigned value = 99;
    parseDashedPair(value, "3-17");
    // The first number is multiplied by 4096 and the second added: 3 * 4096 + 17 = 12305.
    EXPECT_EQ(value, 12305u);
    parseDashedPair(value, "5");
    // Without a dash the variable is left as it was, so the result of the call before is still
    // there.
    EXPECT_EQ(value, 12305u);
    parseDashedPair(value, "-4");
    // A missing first number counts as 0, and so does an unreadable second one below: "2-x" gives
    // 2 * 4096 = 8192.
    EXPECT_EQ(value, 4u);
    parseDashedPair(value, "2-x");
    EXPECT_EQ(value, 8192u);
    parseDashedPair(value, "1-2-3");
    // Reading stops at the second dash: 1 * 4096 + 2 = 4098.
    EXPECT_EQ(value, 4098u);
}

TEST(TextUtilsTest, LocaleConversions)
{
    const std::locale classic = std::locale::classic();
    char narrow[8];
    // The capacity leaves out the terminating zero, so 7 is the largest value that suits an array
    // of 8.
    EXPECT_STREQ(wideToMultiByte(narrow, 7, L"abcdef", 6, classic), "abcdef");
    EXPECT_STREQ(wideToMultiByte(narrow, 3, L"abcdef", 6, classic), "abc");   // capacity bytes, then the zero
    EXPECT_STREQ(wideToMultiByte(narrow, 7, L"abcdef", 2, classic), "ab");
    EXPECT_STREQ(wideToMultiByte(narrow, 7, L"abc", 0, classic), "");
    EXPECT_STREQ(wideToMultiByte(narrow, 7, L"abc", -1, classic), "");

    wchar_t wide[8];
    EXPECT_EQ(std::wstring(multiByteToWide(wide, 7, "abcdef", 6, classic)), L"abcdef");
    EXPECT_EQ(std::wstring(multiByteToWide(wide, 2, "abcdef", 6, classic)), L"ab");
    EXPECT_EQ(std::wstring(multiByteToWide(wide, 7, "abc", 0, classic)), L"");

    std::locale utf8;
    bool haveUtf8 = true;
    try {
        utf8 = std::locale("C.UTF-8");
    } catch (const std::exception&) {
        haveUtf8 = false;
    }
    ONDIVO_REQUIRE_PRESENT(haveUtf8 ? QString() : QStringLiteral("the locale C.UTF-8 is missing (Debian's libc brings it)"));
    EXPECT_EQ(std::string(wideToMultiByte(narrow, 7, L"\u00FC\u00DF", 2, utf8)), "\xC3\xBC\xC3\x9F");
    // A two-byte character that does not fit whole is left out.
    EXPECT_EQ(std::string(wideToMultiByte(narrow, 3, L"\u00FC\u00DF", 2, utf8)), "\xC3\xBC");
    EXPECT_EQ(std::wstring(multiByteToWide(wide, 7, "\xC3\xBC\xC3\x9F", 4, utf8)), L"\u00FC\u00DF");
}
