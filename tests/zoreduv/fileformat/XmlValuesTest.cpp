/*
 * Exercises the conversions between XML text and program values: attributes of several types,
 * scaled numbers, wide text in a code page, symbol font characters and the checked reading of
 * child elements. Most tests walk a table of inputs over small nodes built in memory, and the
 * logging tests compare the collected messages as well. Code page, write mode, log device and
 * lost-feature count are process-wide, so each test starts from the fixture's reset values. The
 * text conversions hand out pointers into shared buffers, so a result has to be compared or copied
 * before the next conversion.
 */
#include "XmlStateFixture.h"

#include "fileformat/XmlAttr.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"

#include <QBuffer>
#include <QTextCodec>

#include <cstring>
#include <string>

namespace {

// The element is named "note" whatever the attribute is called, so log checks that expect another
// element name build their own node.
XmlNode elementWith(const char* name, const char* value)
{
    XmlNode n = XmlNode::createTopNode("note");
    n.addAttribute(name, value);
    return n;
}

// Collects what the readers log while it lives.
class LogCapture
{
public:
    // The buffer is opened before it becomes the log device, so a message can be written from the
    // first moment on. Captures do not nest: the end of an inner one sets the device to null and
    // silences the outer one too.
    LogCapture()
    {
        m_buffer.open(QIODevice::WriteOnly);
        setXmlLogDevice(&m_buffer);
    }
    // Detaches the device while the buffer still exists; otherwise the process-wide pointer would
    // outlive this object.
    ~LogCapture() { setXmlLogDevice(nullptr); }
    QByteArray text() const { return m_bytes; }

private:
    // Declared before the buffer, which takes its address and has to be destroyed first.
    QByteArray m_bytes;
    QBuffer m_buffer{&m_bytes};
};

} // namespace

using XmlValuesTest = XmlStateTest;

TEST_F(XmlValuesTest, BooleansAreExactlyTrueOrFalse)
{
    // Each text is read with both defaults, which tells a parsed value from a fallback. "TRUE"
    // gives true with default true and false with default false, so it was not recognised and the
    // default came through.
    const struct
    {
        const char* text;
        bool fromTrue;    // with default true
        bool fromFalse;   // with default false
    } cases[] = {
        {"true", true, true},   {"false", false, false}, {"TRUE", true, false}, {"False", true, false},
        {"1", true, false},     {"0", true, false},      {"", true, false},     {" true", true, false},
        {"true ", true, false}, {"yes", true, false},    {"truefalse", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(XmlAttr::getAttributeBool(elementWith("v", c.text), "v", true), c.fromTrue);
        EXPECT_EQ(XmlAttr::getAttributeBool(elementWith("v", c.text), "v", false), c.fromFalse);
    }
    // A lacking attribute and a null node both yield the default.
    EXPECT_TRUE(XmlAttr::getAttributeBool(XmlNode::createTopNode("n"), "v", true));
    EXPECT_FALSE(XmlAttr::getAttributeBool(XmlNode(), "v", false));

    XmlNode n = XmlNode::createTopNode("n");
    XmlAttr::addAttributeBool(n, "a", true);
    XmlAttr::addAttributeBool(n, "b", false);
    EXPECT_STREQ(n.getAttribute("a"), "true");
    EXPECT_STREQ(n.getAttribute("b"), "false");
}

TEST_F(XmlValuesTest, ColoursReadAndWritten)
{
    // Differs from each valid colour in the table, so a fallback cannot pass for a parsed value.
    const int fallback = 0x0ABCDE;
    // The text holds red, green and blue in that order, while the integer keeps red in its lowest
    // byte: "563412" becomes 0x123456. " 56341" and "-12345" have the full six characters, so they
    // test that blanks and signs are refused as digits, not just that short text is.
    const struct
    {
        const char* text;
        int expected;
    } cases[] = {
        {"ff0000", 0x0000FF},   {"FF0000", 0x0000FF}, {"563412", 0x123456}, {"000000", 0},
        {"fFfFfF", 0xFFFFFF},   {"563412AB", 0x123456},                     // extra characters are ignored
        {"", fallback},         {"56341", fallback},  {"5", fallback},      // too short
        {"56341g", fallback},   {"zz0000", fallback}, {" 56341", fallback}, // not hexadecimal
        {"-12345", fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(XmlAttr::getAttributeColor(elementWith("color", c.text), "color", fallback), c.expected);
    }
    EXPECT_EQ(XmlAttr::getAttributeColor(XmlNode::createTopNode("n"), "color", 7), 7);

    // Writing uses capital digits and drops the top byte: 0xFF0A0B0C is written as 0C, 0B, 0A. The
    // black test ignores that byte too.
    EXPECT_EQ(colorToHexString(0x123456), L"563412");
    EXPECT_EQ(colorToHexString(0x0000FF), L"FF0000");
    EXPECT_EQ(colorToHexString(int(0xFF0A0B0C)), L"0C0B0A");
    EXPECT_TRUE(isBlackColor(0));
    EXPECT_TRUE(isBlackColor(int(0xFF000000)));
    EXPECT_FALSE(isBlackColor(0x000001));
}

TEST_F(XmlValuesTest, ScaledNumbers)
{
    // The text is value divided by divisor, without a point when the quotient is whole: 768 / 256
    // gives "3". A short binary fraction appears in full, 1 / 256 as 0.00390625, while 2 / 3 is
    // rounded to 0.66667. The INT_MAX and INT_MIN rows make sure that large values keep all their
    // digits.
    const struct
    {
        int value;
        int divisor;
        const char* text;
    } cases[] = {
        {3, 2, "1.5"},          {4, 2, "2"},        {-3, 2, "-1.5"},    {0, 2, "0"},
        {1, 10, "0.1"},         {12, 10, "1.2"},    {128, 256, "0.5"},  {1, 256, "0.00390625"},
        {768, 256, "3"},        {-768, 256, "-3"},  {1, 3, "0.33333"},  {2, 3, "0.66667"},
        {INT_MAX, 1, "2147483647"}, {INT_MIN, 2, "-1073741824"},       {100, 4, "25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatScaled(c.value, c.divisor), std::string(c.text));
        XmlNode n = XmlNode::createTopNode("n");
        XmlAttr::addAttributeScaled(n, "v", c.value, c.divisor);
        EXPECT_STREQ(n.getAttribute("v"), c.text);
    }
}

TEST_F(XmlValuesTest, HostileNumbersAndRequiredAttributes)
{
    // The attribute is present in each row, so the default 7 must not appear: text without a
    // leading number reads as 0. The integer reader stops at the first character that does not
    // fit, so "1e3" is 1 there but 1000 as a float. Integers out of range are clamped to INT_MAX
    // or INT_MIN.
    const struct
    {
        const char* text;
        int asInt;
        double asFloat;
    } cases[] = {
        {"", 0, 0.0},           {"abc", 0, 0.0},       {"12abc", 12, 12.0},        {"-", 0, 0.0},
        {"1e3", 1, 1000.0},     {"99999999999999999999", INT_MAX, 1e20},          {"-99999999999", INT_MIN, -99999999999.0},
        {"  42", 42, 42.0},     {"0.5", 0, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(XmlAttr::getRequiredAttributeInt(elementWith("v", c.text), "v", 7), c.asInt);
        EXPECT_DOUBLE_EQ(XmlAttr::getRequiredAttributeFloat(elementWith("v", c.text), "v", 7.0), c.asFloat);
    }

    // Starts after the loop, so the comparison below covers just the calls that follow. It
    // compares the whole log, which also fixes the order of messages and proves that the present
    // attribute added none.
    LogCapture log;
    XmlNode bar = XmlNode::createTopNode("barlines");
    EXPECT_EQ(XmlAttr::getRequiredAttributeInt(bar, "from", 3), 3);
    EXPECT_DOUBLE_EQ(XmlAttr::getRequiredAttributeFloat(bar, "dist", 0.5), 0.5);
    XmlAttr::reportLackingAttribute(bar, "defaultClef", "treble");
    // Without a substitute value the message becomes an error and loses its "set to" part.
    XmlAttr::reportLackingAttribute(bar, "description", nullptr);
    XmlAttr::getRequiredAttributeInt(elementWith("from", "4"), "from", 3);   // present: nothing logged
    EXPECT_EQ(log.text(),
              QByteArray("Warning: element <barlines>: required int attribute \"from\" lacking, set to \"3\"\n"
                         "Warning: element <barlines>: required float attribute \"dist\" lacking, set to \"0.50\"\n"
                         "Warning: element <barlines>: required string attribute \"defaultClef\" lacking, set to "
                         "\"treble\"\n"
                         "Error: element <barlines>: required string attribute \"description\" lacking\n"));
}

TEST_F(XmlValuesTest, MessagesVanishWithoutLogDevice)
{
    XmlNode bar = XmlNode::createTopNode("barlines");
    // The default is returned even though the warning has nowhere to go.
    EXPECT_EQ(XmlAttr::getRequiredAttributeInt(bar, "from", 3), 3);
    logElementReadError(1, bar);
    xmlLog("%s", "nothing to see");
    EXPECT_EQ(xmlLogDevice(), nullptr);
}

TEST_F(XmlValuesTest, WideTextsInTheCurrentCodePage)
{
    const struct
    {
        int codePage;
        std::wstring text;
        const char* hexBytes;
    } cases[] = {
        {1252, L"Grüße", "4772fc df65"},
        {1251, L"Мир", "cce8f0"},
        {1250, L"Łódź", "a3f3649f"},
        {65001, L"Grüße", "4772c3bcc39f65"},
        {42, std::wstring{wchar_t(0xF041), wchar_t(0xF0E9)}, "41c3a9"},   // low bytes, as UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        // Has to come before the writes and the reads, since both use the code page in force at
        // the time of the call.
        setCodePage(c.codePage);
        XmlNode n = XmlNode::createTopNode("lyric");
        XmlAttr::addAttributeW(n, "text", c.text);
        XmlAttr::addTextW(n, c.text);
        const QByteArray expected = QByteArray::fromHex(QByteArray(c.hexBytes).replace(' ', ""));
        // Compared as hexadecimal so that a failure prints readable bytes whatever the console's
        // encoding.
        EXPECT_EQ(QByteArray(n.getAttribute("text")).toHex(), expected.toHex());
        EXPECT_EQ(QByteArray(n.text(0)).toHex(), expected.toHex());
        // Symbol text has a mapping of its own; its reading direction is checked at the end of
        // this test.
        if (c.codePage != 42) {
            EXPECT_EQ(std::wstring(XmlAttr::getAttributeW(n, "text")), c.text);
            EXPECT_EQ(std::wstring(XmlAttr::getTextW(n, 0)), c.text);
        }
    }
    XmlNode empty = XmlNode::createTopNode("lyric");
    // Lacking text gives a null pointer, not an empty string, so callers must test it before
    // building a std::wstring from it.
    EXPECT_EQ(XmlAttr::getAttributeW(empty, "text"), nullptr);
    EXPECT_EQ(XmlAttr::getTextW(empty, 0), nullptr);

    // Symbol code page: bytes from 0x20 up move into U+F0xx when read back.
    EXPECT_EQ(std::wstring(codePageToWString("A\n", 42)), (std::wstring{wchar_t(0xF041), L'\n'}));
}

TEST_F(XmlValuesTest, ConversionBuffersAreSharedAndTheLocaleCodecStays)
{
    QTextCodec* locale = QTextCodec::codecForLocale();
    const char* first = wstringToCodePage(L"Мир", 1251);
    // Checked before the next conversion, which overwrites the same buffer.
    EXPECT_EQ(QByteArray(first).toHex(), QByteArray("cce8f0"));
    const char* second = wstringToCodePage(L"abc", 1252);
    // Same address, new content: the pointer from the first call now reads "abc". Code that needs
    // two converted texts at once must copy the first.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "abc");
    EXPECT_EQ(QTextCodec::codecForLocale(), locale);
    // The result is of no interest here; the call makes sure that a multi-byte code page leaves
    // the locale codec alone as well.
    wstringToCodePage(L"テ", 932);
    EXPECT_EQ(QTextCodec::codecForLocale(), locale);

    const wchar_t* w1 = codePageToWString("\xcc", 1251);
    EXPECT_EQ(std::wstring(w1), L"М");
    // The wide direction reuses its buffer in the same way, so w1 is no longer valid as "М" after
    // this call.
    const wchar_t* w2 = codePageToWString("x", 1252);
    EXPECT_EQ(w1, w2);
    EXPECT_EQ(QTextCodec::codecForLocale(), locale);
}

TEST_F(XmlValuesTest, CodePageState)
{
    // The fixture sets the code page after the write mode, because setting the mode changes the
    // code page too. The setters below return the code page that was in force before, so each
    // expected result is the value left by the step above it.
    EXPECT_EQ(currentCodePage(), 1252);
    EXPECT_EQ(setCodePage(65001), 1252);
    EXPECT_EQ(setCodePageFromCharset(204), 65001);
    EXPECT_EQ(currentCodePage(), 1251);
    // Charsets without an entry, such as 2 and -1, fall back to 1252. The lookup leaves the
    // current code page at 1251, as the next return value shows.
    const struct
    {
        int charset;
        int codePage;
    } table[] = {{0, 1252}, {128, 932}, {161, 1253}, {162, 1254}, {204, 1251}, {238, 1250}, {2, 1252}, {-1, 1252}};
    for (const auto& t : table)
        EXPECT_EQ(codePageForCharset(t.charset), t.codePage) << t.charset;

    // Below mode 3 the legacy character set (0 without a library: 1252), else UTF-8.
    EXPECT_EQ(setXmlWriteMode(2), 1251);
    EXPECT_EQ(xmlWriteMode(), 2);
    EXPECT_EQ(currentCodePage(), 1252);
    EXPECT_EQ(setXmlWriteMode(3), 1252);
    EXPECT_EQ(currentCodePage(), 65001);

    EXPECT_EQ(lostFeatureCount(), 0);
    addLostFeature();
    addLostFeature(2);
    EXPECT_EQ(lostFeatureCount(), 3);
}

TEST_F(XmlValuesTest, SymbolFontCharacters)
{
    // Characters keep their low byte and move to U+F0xx, while the control character 0x1F stays.
    // The way back cannot restore what was cut off: U+20AC becomes U+F0AC and then U+00AC.
    QString q = QString::fromUtf8("A\x1f") + QChar(0x20AC);
    toSymbolFontChars(q);
    EXPECT_EQ(q, QString(QChar(0xF041)) + QChar(0x1F) + QChar(0xF0AC));
    fromSymbolFontChars(q);
    EXPECT_EQ(q, QString(QChar(0x41)) + QChar(0x1F) + QChar(0xAC));

    // 0x9000 has the low byte 0 and is left alone on the way in, but the way back reduces it to 0.
    // Comparing std::wstring objects counts that embedded zero as a character.
    std::wstring w{L'A', wchar_t(0x1F), wchar_t(0x20AC), wchar_t(0x9000)};
    toSymbolFontCharsW(w);
    EXPECT_EQ(w, (std::wstring{wchar_t(0xF041), wchar_t(0x1F), wchar_t(0xF0AC), wchar_t(0x9000)}));
    fromSymbolFontCharsW(w);
    EXPECT_EQ(w, (std::wstring{L'A', wchar_t(0x1F), wchar_t(0xAC), wchar_t(0x00)}));
}

TEST_F(XmlValuesTest, AttributeWriters)
{
    XmlNode n = XmlNode::createTopNode("n");
    n.addAttribute("Size", "1");
    // The name matches without regard to case, so the existing attribute is overwritten and the
    // count stays 1.
    EXPECT_TRUE(XmlAttr::printfAttribute(n, "size", "%d-%s", 12, "x"));
    EXPECT_EQ(n.attributeCount(), 1);
    EXPECT_STREQ(n.getAttribute("Size"), "12-x");
    // 2.25 lies exactly between two results and rounds to the even digit, 2.2; the zeros pad it to
    // five characters.
    EXPECT_TRUE(XmlAttr::printfAttribute(n, "other", "%05.1f", 2.25));
    EXPECT_STREQ(n.getAttribute("other"), "002.2");
    EXPECT_FALSE(XmlAttr::printfAttribute(XmlNode(), "a", "%d", 1));

    XmlAttr::addAttributeInt(n, "count", -17);
    EXPECT_STREQ(n.getAttribute("count"), "-17");

    // A long formatted value is never cut.
    const std::string longText(5000, 'q');
    XmlAttr::printfAttribute(n, "long", "%s", longText.c_str());
    EXPECT_EQ(std::strlen(n.getAttribute("long")), 5000u);

    // Equal to the default: the attribute goes.
    EXPECT_FALSE(XmlAttr::setAttribute(n, "count", "5", "5"));
    // The attribute held -17 from above, so an old value has to be removed, not merely left
    // unwritten.
    EXPECT_FALSE(n.hasAttribute("count"));
}

namespace {

// Name, least and greatest number of occurrences, in the order the children must follow. A kind's
// position here is the number handed to the reader and to count(), so "sound" is kind 3 and may
// occur one to six times.
const XmlChildSequence::Kind kStaffLayoutKinds[] = {
    {"notation", 1, 1}, {"distances", 1, 1}, {"instrument", 1, 1}, {"sound", 1, 6},
};

XmlNode parse(const char* text)
{
    return XmlNode::parseString(QByteArray(text));
}

} // namespace

TEST_F(XmlValuesTest, ChildSequenceCheck)
{
    LogCapture log;
    // One object serves all the reads below, and its counts start anew with each: the "distances"
    // seen in the first read do not satisfy the second.
    XmlChildSequence check(kStaffLayoutKinds, 4);
    QStringList seen;
    // Records each call as kind and name, and fails for a child with bad="1". A lacking attribute
    // comes back as null, so an empty string stands in for it before strcmp.
    auto reader = [&](int kind, XmlNode child) {
        seen << QString::number(kind) + QLatin1String(child.name());
        return std::strcmp(child.getAttribute("bad") ? child.getAttribute("bad") : "", "1") != 0;
    };

    // In order, with an unknown child and a repeated one: read, one warning.
    EXPECT_EQ(check.read(parse("<s><notation/><unknown/><distances/><distances/><instrument/><sound/><sound/></s>"),
                         reader),
              0);
    // The unknown child does not reach the reader, while the surplus "distances" is still read and
    // merely warned about.
    EXPECT_EQ(seen.join(','), QStringLiteral("0notation,1distances,1distances,2instrument,3sound,3sound"));
    EXPECT_EQ(check.count(3), 2);
    EXPECT_EQ(log.text(), QByteArray("warning: element <distances> occurred 2 times, 1 times allowed\n"));

    // A required predecessor missing.
    seen.clear();
    // Result 2 stands for a lacking element, 1 for a child the reader refused. The log keeps
    // growing through the test, so from here on just its end is compared.
    EXPECT_EQ(check.read(parse("<s><notation/><instrument/></s>"), reader), 2);
    EXPECT_TRUE(log.text().endsWith("predecessor of element <instrument> lacking\n"));

    // A child that cannot be read: its ordinal among its kind.
    EXPECT_EQ(check.read(parse("<s><notation/><distances/><instrument/><sound/><sound bad=\"1\"/></s>"), reader), 1);
    EXPECT_TRUE(log.text().endsWith("Error reading element 2: <sound>\n"));

    // Required element missing at the end.
    EXPECT_EQ(check.read(parse("<s><notation/><distances/><instrument/></s>"), reader), 2);
    EXPECT_TRUE(log.text().endsWith("element(s) lacking\n"));
}

TEST_F(XmlValuesTest, ChildSequenceResultsWithoutLog)
{
    XmlChildSequence check(kStaffLayoutKinds, 4);
    auto reader = [](int, XmlNode) { return true; };
    // The results must not depend on a log device. An element without children fails like one
    // whose first child lacks its predecessors.
    EXPECT_EQ(check.read(parse("<s><notation/><distances/><instrument/><sound/></s>"), reader), 0);
    EXPECT_EQ(check.read(parse("<s><sound/></s>"), reader), 2);
    EXPECT_EQ(check.read(parse("<s/>"), reader), 2);
}
