/*
 * Checks how numbers, flags and texts travel between C++ values and the attributes of an XmlNode.
 * The read tests set an attribute as plain text and compare the parsed value, the write tests call
 * a setter and look at the stored text. A setter tells by its result whether the attribute was
 * written; a value equal to the given default removes the attribute instead. One test changes the
 * numeric locale of the whole process and has to put it back before it ends.
 */
#include "fileformat/XmlAttr.h"
#include "RequiredTools.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <string>

namespace {

XmlNode nodeWith(const char *name, const char *value)
{
    XmlNode n = XmlNode::createTopNode("n");
    n.updateAttribute(name, value);
    return n;
}

} // namespace

// Leading white space and a sign are accepted, then digits up to the first other character: "3.9"
// gives 3 and "0x10" gives 0. Values out of range stop at INT_MAX or INT_MIN instead of wrapping.
TEST(XmlAttrRead, IntegersLikeAtoi)
{
    struct Case
    {
        const char *text;
        int expected;
    };
    const Case cases[] = {
        {"12", 12},         {"12abc", 12},  {"abc", 0},     {"", 0},
        {"  -7", -7},       {"\t+3", 3},    {"- 3", 0},     {"3.9", 3},
        {"0x10", 0},        {"-0", 0},      {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},           {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The default 42 is not expected in any row: an attribute that is present but unreadable,
        // or even empty, gives 0. The default is for a missing attribute or an empty node, as the
        // two checks after the loop show.
        EXPECT_EQ(XmlAttr::getAttributeInt(nodeWith("v", c.text), "v", 42), c.expected);
    }
    EXPECT_EQ(XmlAttr::getAttributeInt(XmlNode::createTopNode("n"), "v", 42), 42);
    EXPECT_EQ(XmlAttr::getAttributeInt(XmlNode(), "v", -5), -5);
}

TEST(XmlAttrRead, FloatsLikeAtof)
{
    struct Case
    {
        const char *text;
        double expected;
    };
    // The longest valid beginning counts. In "1e" and "1e+" the exponent has no digits, so it is
    // dropped and 1.0 remains; in "3,5" the comma ends the number.
    const Case cases[] = {
        {"2.5", 2.5},     {"  -0.125xyz", -0.125}, {"abc", 0.0},   {"", 0.0},
        {".5", 0.5},      {"5.", 5.0},             {"1e3", 1000.0}, {"1e", 1.0},
        {"1e+", 1.0},     {"2E-2", 0.02},          {"+7", 7.0},     {"1.5.5", 1.5},
        {"-.", 0.0},      {"3,5", 3.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(XmlAttr::getAttributeFloat(nodeWith("v", c.text), "v", 42.0), c.expected);
    }
    EXPECT_TRUE(std::isinf(XmlAttr::getAttributeFloat(nodeWith("v", "inf"), "v", 0.0)));
    // A number too large for a double becomes infinity rather than the default.
    EXPECT_TRUE(std::isinf(XmlAttr::getAttributeFloat(nodeWith("v", "1e999"), "v", 0.0)));
    EXPECT_TRUE(std::isnan(XmlAttr::getAttributeFloat(nodeWith("v", "nan"), "v", 0.0)));
    EXPECT_DOUBLE_EQ(XmlAttr::getAttributeFloat(XmlNode::createTopNode("n"), "v", 1.25), 1.25);
}

// The number is rounded to the given decimals, then trailing zeros and a bare point go: 2.0 with
// one decimal becomes "2". Zeros before the point stay, so 100 with no decimals is "100", and a
// tiny negative value keeps its sign as "-0".
TEST(XmlAttrWrite, ShortFloatTexts)
{
    struct Case
    {
        double value;
        int decimals;
        const char *expected;
    };
    char rounded[32];
    // 0.125 is exact in binary and lies halfway between 0.12 and 0.13, so the expected text is
    // taken from snprintf instead of being fixed here.
    std::snprintf(rounded, sizeof rounded, "%.2f", 0.125);   // the formatter's own rounding
    std::string roundedShort(rounded);
    while (!roundedShort.empty() && roundedShort.back() == '0')
        roundedShort.pop_back();

    // The last row points into roundedShort, which must therefore stay unchanged while the table
    // is in use.
    const Case cases[] = {
        {2.5, 3, "2.5"},      {2.0, 1, "2"},      {100.0, 0, "100"},  {-1.5, 2, "-1.5"},
        {0.1, 5, "0.1"},      {1.23456, 2, "1.23"}, {10.0, 3, "10"},  {1e-9, 3, "0"},
        {-1e-9, 3, "-0"},     {1234567.0, 2, "1234567"},
        {0.125, 2, roundedShort.c_str()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " / " << c.decimals);
        XmlNode n = XmlNode::createTopNode("n");
        EXPECT_TRUE(XmlAttr::setAttributeFloat(n, "v", c.value, c.decimals));
        EXPECT_STREQ(n.getAttribute("v"), c.expected);
    }
}

TEST(XmlAttrWrite, NumbersIgnoreTheProcessLocale)
{
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr
                          || std::setlocale(LC_NUMERIC, "de_DE") != nullptr;
    XmlNode n = XmlNode::createTopNode("n");
    XmlAttr::setAttributeFloat(n, "v", 2.75, 2);
    const double back = XmlAttr::getAttributeFloat(n, "v", 0.0);
    // Restored before the checks, so that nothing after this line runs with the switched locale.
    // With a decimal comma in use, a plain printf would have given "2,75".
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_STREQ(n.getAttribute("v"), "2.75");
    EXPECT_DOUBLE_EQ(back, 2.75);
    // Checked in the C locale as well when the German one is missing, which
    // fails the test all the same.
    ONDIVO_REQUIRE_PRESENT(switched ? QString()
                                    : QStringLiteral("the German locale de_DE.UTF-8 is missing "
                                                     "(scripts/install-deps.sh generates it)"));
}

TEST(XmlAttrWrite, DefaultsRemoveTheAttribute)
{
    XmlNode n = XmlNode::createTopNode("n");

    // Int
    EXPECT_TRUE(XmlAttr::setAttributeInt(n, "i", 5, 0));
    EXPECT_STREQ(n.getAttribute("i"), "5");
    // Equal to the default: the attribute written above is taken away, and false reports that none
    // is there now.
    EXPECT_FALSE(XmlAttr::setAttributeInt(n, "i", 0, 0));
    EXPECT_FALSE(n.hasAttribute("i"));
    EXPECT_FALSE(XmlAttr::setAttributeInt(n, "i", 0, 0));   // nothing written when absent either
    EXPECT_EQ(n.attributeCount(), 0);

    // Bool
    EXPECT_TRUE(XmlAttr::setAttributeBool(n, "b", true));
    EXPECT_STREQ(n.getAttribute("b"), "true");
    // Without a default argument false is stored as text too; only an explicit default of false
    // removes it.
    EXPECT_TRUE(XmlAttr::setAttributeBool(n, "b", false));
    EXPECT_STREQ(n.getAttribute("b"), "false");
    EXPECT_FALSE(XmlAttr::setAttributeBool(n, "b", false, false));
    EXPECT_FALSE(n.hasAttribute("b"));
    EXPECT_TRUE(XmlAttr::setAttributeBool(n, "b", true, false));
    EXPECT_STREQ(n.getAttribute("b"), "true");

    // Text: exact, case-sensitive comparison
    EXPECT_TRUE(XmlAttr::setAttribute(n, "s", "Above", "above"));
    EXPECT_STREQ(n.getAttribute("s"), "Above");
    EXPECT_FALSE(XmlAttr::setAttribute(n, "s", "above", "above"));
    EXPECT_FALSE(n.hasAttribute("s"));
    // With a null default there is nothing to compare with, so the text is written.
    EXPECT_TRUE(XmlAttr::setAttribute(n, "s", "x", nullptr));
    EXPECT_STREQ(n.getAttribute("s"), "x");

    // Float with an int default; a value that is not a number always differs
    EXPECT_TRUE(XmlAttr::setAttributeFloat(n, "f", 1.5, 2, 1));
    EXPECT_STREQ(n.getAttribute("f"), "1.5");
    EXPECT_FALSE(XmlAttr::setAttributeFloat(n, "f", 1.0, 2, 1));
    EXPECT_FALSE(n.hasAttribute("f"));
    // NaN compares unequal to every number, itself included, so it can never match the default and
    // be removed.
    EXPECT_TRUE(XmlAttr::setAttributeFloat(n, "f", std::nan(""), 2, 0));
    EXPECT_TRUE(n.hasAttribute("f"));
}

TEST(XmlAttrWrite, NumbersReplaceAttributesWithoutRegardToCase)
{
    XmlNode n = XmlNode::createTopNode("n");
    n.updateAttribute("Width", "1");
    // The existing attribute is found as "Width" and only its value changes; the old spelling of
    // the name stays.
    XmlAttr::setAttributeInt(n, "width", 7);
    EXPECT_EQ(n.attributeCount(), 1);
    EXPECT_STREQ(n.attributeName(0), "Width");
    EXPECT_STREQ(n.attributeValue(0), "7");

    XmlAttr::setAttributeFloat(n, "WIDTH", 0.5, 3);
    EXPECT_EQ(n.attributeCount(), 1);
    EXPECT_STREQ(n.attributeValue(0), "0.5");

    // Plain texts match the name exactly.
    XmlAttr::setAttribute(n, "width", "text");
    EXPECT_EQ(n.attributeCount(), 2);
}

TEST(XmlAttrWrite, RoundTripThroughText)
{
    XmlNode n = XmlNode::createTopNode("n");
    XmlAttr::setAttributeInt(n, "i", -123456);
    XmlAttr::setAttributeFloat(n, "f", 3.14159, 3);
    XmlAttr::setAttributeBool(n, "b", true);
    XmlNode back = XmlNode::parseString(n.toByteArray(false), "n");
    EXPECT_EQ(XmlAttr::getAttributeInt(back, "i", 0), -123456);
    // Three decimals were written, so 3.14159 comes back as 3.142 and not as the original value.
    EXPECT_DOUBLE_EQ(XmlAttr::getAttributeFloat(back, "f", 0.0), 3.142);
    EXPECT_STREQ(back.getAttribute("b"), "true");
}

TEST(XmlAttrWrite, EmptyNodeWritesNothing)
{
    XmlNode empty;
    // An empty handle has no element to carry an attribute; the setters report false instead of
    // failing.
    EXPECT_FALSE(XmlAttr::setAttributeInt(empty, "i", 1));
    EXPECT_FALSE(XmlAttr::setAttributeFloat(empty, "f", 1.0, 2));
    EXPECT_FALSE(XmlAttr::setAttribute(empty, "s", "x"));
}
