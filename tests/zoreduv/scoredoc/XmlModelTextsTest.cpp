/*
 * Runs XmlModelTexts::decode over a table of byte strings and compares the results, turned back
 * into UTF-8, with the expected texts. A helper walks the table in shifting pairs; the test runs
 * it twice to see that the kept count stays put, then from four threads at once, and last checks
 * that writing into a decoded string does not reach its twin or a later decode.
 */
#include "scoredoc/XmlModelTexts.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace xmlmodeltextstest {

struct Case
{
    const char* bytes;
    const char* expected;   // UTF-8 of the decoded text
};

// The umlaut literals are split before the last e, since a hex escape would take that e as one
// more digit.
const Case kCases[] = {
    {nullptr, ""},
    {"", ""},
    {"note", "note"},
    {"Gr\xc3\xb6\xc3\x9f" "e", "Gr\xc3\xb6\xc3\x9f" "e"},
    {"fifteen bytes!!", "fifteen bytes!!"},
    {"sixteen bytes!!!", "sixteen bytes!!!"},
    {"a much longer value than the store keeps", "a much longer value than the store keeps"},
};

// Decodes every case in pairs, the way the item model asks for a row's name and value.
bool decodesAll(int rounds)
{
    const int n = int(sizeof(kCases) / sizeof(kCases[0]));
    for (int r = 0; r < rounds; ++r) {
        for (int i = 0; i < n; ++i) {
            const Case& a = kCases[i];
            // Round r shifts the partner by r: entry 6 of 7 meets 6, then 0, then 1.
            const Case& b = kCases[(i + r) % n];
            QString first;
            QString second;
            XmlModelTexts::decode(a.bytes, b.bytes, first, second);
            if (first.toUtf8() != QByteArray(a.expected) || second.toUtf8() != QByteArray(b.expected))
                return false;
        }
    }
    return true;
}

} // namespace xmlmodeltextstest

TEST(XmlModelTexts, DecodesShortAndLongTextsAlikeOnEveryThread)
{
    using namespace xmlmodeltextstest;
    EXPECT_TRUE(decodesAll(3));
    const int kept = XmlModelTexts::keptCount();
    // Texts seen before are not kept twice.
    EXPECT_TRUE(decodesAll(3));
    EXPECT_EQ(XmlModelTexts::keptCount(), kept);

    // One char per thread; the packed bits of a vector<bool> would share a byte between writers.
    std::vector<char> results(4, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&results, t] { results[t] = decodesAll(200) ? 1 : 0; });
    for (std::thread& thread : threads)
        thread.join();
    for (size_t t = 0; t < results.size(); ++t)
        EXPECT_EQ(results[t], 1) << "thread " << t;

    // A decoded text is its reader's own to change.
    QString first;
    QString second;
    XmlModelTexts::decode("note", "note", first, second);
    first[0] = QLatin1Char('N');
    EXPECT_EQ(first, QStringLiteral("Note"));
    EXPECT_EQ(second, QStringLiteral("note"));
    XmlModelTexts::decode("note", nullptr, first, second);
    EXPECT_EQ(first, QStringLiteral("note"));
    EXPECT_TRUE(second.isNull());
}
