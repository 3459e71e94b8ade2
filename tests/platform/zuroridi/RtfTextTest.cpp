/*
 * Checks the RTF reader and writer, with the HTML and layout helpers beside them, on small
 * documents. Input becomes a QTextDocument, runsOf flattens it into paragraphs of TextRun, and
 * these are compared with runs built by plainRun, styledRun and sizedRun. The round-trip tests
 * then write the document and read it again, so a loss on either side shows up as a different run.
 * A null document means the input was refused, so tests check the pointer before they look inside.
 */
#include "ZuroridiText.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace rtftexttest {

// One character run as the reader should give it; colour is invalid for the
// automatic colour, pointSize 0 and family empty when the run names none.
struct TextRun {
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    double pointSize = 0;
    QColor colour;
    QString family;

    // Sizes are compared exactly, which works because half points such as 8.5 have no rounding
    // error in a double. runsOf relies on this comparison too: a field added to the struct but not
    // here would let differing runs merge.
    bool operator==(const TextRun& o) const
    {
        return text == o.text && bold == o.bold && italic == o.italic && underline == o.underline && strike == o.strike
            && pointSize == o.pointSize && colour == o.colour && family == o.family;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextRun. An invalid colour prints as auto because its name() would read #000000 and look like
// explicit black.
void PrintTo(const TextRun& run, std::ostream* os)
{
    *os << "\"" << run.text.toStdString() << "\"" << (run.bold ? " b" : "") << (run.italic ? " i" : "")
        << (run.underline ? " ul" : "") << (run.strike ? " strike" : "") << " pt=" << run.pointSize
        << " colour=" << (run.colour.isValid() ? run.colour.name().toStdString() : "auto")
        << " font=" << run.family.toStdString();
}

using Paragraphs = std::vector<std::vector<TextRun>>;

TextRun plainRun(const QString& text)
{
    TextRun r;
    r.text = text;
    return r;
}

TextRun styledRun(const QString& text, bool bold, bool italic, bool underline = false, bool strike = false)
{
    TextRun r = plainRun(text);
    r.bold = bold;
    r.italic = italic;
    r.underline = underline;
    r.strike = strike;
    return r;
}

TextRun sizedRun(const QString& text, double pt, QColor colour = QColor(), const QString& family = QString())
{
    TextRun r = plainRun(text);
    r.pointSize = pt;
    r.colour = colour;
    r.family = family;
    return r;
}

// Walks the blocks, then the fragments in each, and reduces their formats to the fields of
// TextRun. Joining equal neighbours keeps the result independent of how QTextDocument happens to
// split its text.
Paragraphs runsOf(const QTextDocument& doc)
{
    Paragraphs out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        std::vector<TextRun> runs;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            TextRun r;
            r.text = fragment.text();
            r.bold = f.fontWeight() > QFont::Normal;
            r.italic = f.fontItalic();
            r.underline = f.fontUnderline();
            r.strike = f.fontStrikeOut();
            r.pointSize = f.fontPointSize();
            // Without a set foreground, foreground() gives a default brush whose colour is valid
            // black. The property check keeps the automatic colour invalid and so distinct from
            // explicit black.
            if (f.hasProperty(QTextFormat::ForegroundBrush))
                r.colour = f.foreground().color();
            r.family = f.fontFamily();
            // Neighbouring fragments of equal form are one run.
            if (!runs.empty()) {
                // A copy of the last run takes the new text, so the comparison can differ only in
                // form. With bold "ab" stored and bold "c" next, the copy equals r and the stored
                // run grows to "abc".
                TextRun joined = runs.back();
                joined.text = r.text;
                if (joined == r) {
                    runs.back().text += r.text;
                    continue;
                }
            }
            runs.push_back(r);
        }
        // Pushed even when the block has no fragments: an empty paragraph must keep its place as
        // an empty list, as between "two" and "four" in the case with \par\par.
        out.push_back(runs);
    }
    return out;
}

struct RtfCase {
    const char* name;
    QByteArray rtf;
    Paragraphs expected;
};

std::vector<RtfCase> readableCases()
{
    return {
        {"plain text", "{\\rtf1\\ansi Hello world}", {{plainRun("Hello world")}}},
        {"bold and italic toggles", "{\\rtf1 a\\b b\\i c\\b0 d\\i0 e}",
            {{plainRun("a"), styledRun("b", true, false), styledRun("c", true, true), styledRun("d", false, true),
                plainRun("e")}}},
        {"a closing group restores the outer form", "{\\rtf1 x{\\i y{\\ul z}y}{\\strike s}w}",
            {{plainRun("x"), styledRun("y", false, true), styledRun("z", false, true, true),
                styledRun("y", false, true), styledRun("s", false, false, false, true), plainRun("w")}}},
        {"underline ends with ulnone and plain resets", "{\\rtf1\\ul u\\ulnone n\\b\\strike bs\\plain p}",
            {{styledRun("u", false, false, true), plainRun("n"), styledRun("bs", true, false, false, true),
                plainRun("p")}}},
        {"sizes in half points", "{\\rtf1\\fs36 big\\fs17 small}", {{sizedRun("big", 18), sizedRun("small", 8.5)}}},
        {"colour table with automatic entry",
            "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\cf1 red\\cf2 blue\\cf0 auto}",
            {{sizedRun("red", 0, QColor(255, 0, 0)), sizedRun("blue", 0, QColor(0, 0, 255)), plainRun("auto")}}},
        {"font table by number",
            "{\\rtf1\\deff0{\\fonttbl{\\f0\\fswiss Alpha Sans;}{\\f3\\froman Beta Serif;}}\\f3 serif\\f0 sans}",
            {{sizedRun("serif", 0, QColor(), "Beta Serif"), sizedRun("sans", 0, QColor(), "Alpha Sans")}}},
        {"unicode with fallback characters",
            "{\\rtf1 \\u233?t\\u-3913?\\uc2\\u8364 EUx\\uc0\\u20013 z}",
            {{plainRun(QString::fromUtf8("\xC3\xA9t") + QChar(0xF0B7) + QChar(0x20AC) + "x" + QChar(0x4E2D) + "z")}}},
        {"single-byte escapes in the Windows code page", "{\\rtf1\\ansi caf\\'e9 \\'80}",
            {{plainRun(QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC"))}}},
        {"paragraphs, an empty one among them", "{\\rtf1 one\\par two\\par\\par four}",
            {{plainRun("one")}, {plainRun("two")}, {}, {plainRun("four")}}},
        {"escaped braces, backslash and tab", "{\\rtf1 a\\{b\\}c\\\\d\\tab e}",
            {{plainRun("a{b}c\\d\te")}}},
        {"skipped destinations leave no text",
            "{\\rtf1{\\*\\generator Writer 1.0;}{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}{\\*\\unknown x}kept}",
            {{plainRun("kept")}}},
        {"line breaks in the source are not text", "{\\rtf1 ab\r\ncd}", {{plainRun("abcd")}}},
        {"control characters carry no text", "{\\rtf1 a\\u23?b\\'01c\x02" "d}", {{plainRun("abcd")}}},
    };
}

TEST(RtfText, ReadsRunsAndWritesThemBack)
{
    for (const RtfCase& c : readableCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QTextDocument> doc(Zuroridi::createTextDocFromRtf(c.rtf));
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(runsOf(*doc), c.expected);

        const QByteArray written = Zuroridi::exportTextDocToRtf(*doc);
        // The output has to be pure 7-bit text. Without the cast, a byte such as 0xE9 is negative
        // where char is signed and would pass the comparison.
        for (char byte : written)
            ASSERT_LT(static_cast<unsigned char>(byte), 0x80u) << written.constData();
        std::unique_ptr<QTextDocument> again(Zuroridi::createTextDocFromRtf(written));
        ASSERT_NE(again, nullptr) << written.constData();
        EXPECT_EQ(runsOf(*again), c.expected) << written.constData();
        // Writing is stable: the second writing equals the first.
        EXPECT_EQ(Zuroridi::exportTextDocToRtf(*again), written);
    }
}

TEST(RtfText, DocumentBuiltInCodeKeepsRunsAndAlignment)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(14);
    bold.setForeground(QColor(10, 20, 30));
    bold.setFontFamily("Alpha Sans");
    // Braces and the backslash are RTF syntax, so they come back as text only if the writer
    // escapes them; the trailing space must survive too.
    cursor.insertText("Bold {braced} \\ ", bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    italic.setFontFamily("Beta; Serif");
    // A clef sign outside the basic plane travels as two \u units.
    cursor.insertText(QString::fromUtf8("\xF0\x9D\x84\x9E and \xC3\xBC"), italic);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // The format applies to the new block only; the first paragraph keeps its default alignment,
    // which the checks at the end rely on.
    cursor.insertBlock(centred);
    QTextCharFormat struck;
    struck.setFontStrikeOut(true);
    struck.setFontUnderline(true);
    struck.setForeground(QColor(10, 20, 30));
    cursor.insertText("second", struck);

    const QByteArray rtf = Zuroridi::exportTextDocToRtf(doc);
    std::unique_ptr<QTextDocument> back(Zuroridi::createTextDocFromRtf(rtf));
    ASSERT_NE(back, nullptr) << rtf.constData();

    // Taken from the source document, so only the known difference in the font name needs
    // adjusting. Index [0][1] is the italic run of the first paragraph.
    Paragraphs expected = runsOf(doc);
    // A semicolon cannot stand in a font table name; it is left out.
    expected[0][1].family = "Beta Serif";
    EXPECT_EQ(runsOf(*back), expected) << rtf.constData();
    EXPECT_EQ(back->toPlainText(), doc.toPlainText());
    ASSERT_EQ(back->blockCount(), 2);
    EXPECT_FALSE(back->begin().blockFormat().alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(back->begin().next().blockFormat().alignment() & Qt::AlignHCenter);
    // One colour used twice has one table entry.
    EXPECT_EQ(rtf.count("\\red10\\green20\\blue30;"), 1);
}

// The reader gives no partial result: {\rtf1 abc holds readable text but lacks its closing brace,
// and the whole document is refused.
TEST(RtfText, UnreadableInputGivesNull)
{
    const struct {
        const char* name;
        QByteArray rtf;
    } cases[] = {
        {"empty", QByteArray()},
        {"no header", "Hello {\\b world}"},
        {"plain HTML", "<html><body>x</body></html>"},
        {"unclosed document", "{\\rtf1 abc"},
        {"closing brace without group", "{\\rtf1 a}}"},
        {"text after the document", "{\\rtf1 a} more"},
        {"cut inside a hex escape", "{\\rtf1 a\\'4"},
        {"bad hex escape", "{\\rtf1 a\\'zz}"},
        {"cut after a backslash", "{\\rtf1 a\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QTextDocument> doc(Zuroridi::createTextDocFromRtf(c.rtf));
        EXPECT_EQ(doc, nullptr);
    }
}

// Gives depth groups in total, counting the outer {\rtf1 one, hence the loop from 1: a depth of 3
// yields {\rtf1 {\b {\b deep}}}. The depth must be at least 1, or the braces do not balance.
QByteArray nestedRtf(int depth)
{
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 1; i < depth; ++i)
        rtf += "{\\b ";
    rtf += "deep";
    rtf += QByteArray(depth, '}');
    return rtf;
}

TEST(RtfText, GroupNestingIsBounded)
{
    std::unique_ptr<QTextDocument> deepest(Zuroridi::createTextDocFromRtf(nestedRtf(Zuroridi::kRtfMaxGroupDepth)));
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->toPlainText(), "deep");
    EXPECT_TRUE(runsOf(*deepest)[0][0].bold);

    // The braces balance here as well, so one group too many is the sole reason for the refusal.
    std::unique_ptr<QTextDocument> tooDeep(
        Zuroridi::createTextDocFromRtf(nestedRtf(Zuroridi::kRtfMaxGroupDepth + 1)));
    EXPECT_EQ(tooDeep, nullptr);
    // A hostile nesting far beyond the bound is refused the same way.
    std::unique_ptr<QTextDocument> hostile(Zuroridi::createTextDocFromRtf(nestedRtf(100000)));
    EXPECT_EQ(hostile, nullptr);
}

TEST(RtfText, HtmlAndRtfDeriveEachOther)
{
    std::unique_ptr<QTextDocument> fromRtf(
        Zuroridi::createTextDocFromRtf("{\\rtf1 plain {\\b bold}\\par {\\i second}}"));
    ASSERT_NE(fromRtf, nullptr);
    const QString html = Zuroridi::textDocToHtml(*fromRtf, "utf-8");
    EXPECT_TRUE(html.contains("utf-8"));

    QTextDocument fromHtml;
    Zuroridi::textDocSetHtml(&fromHtml, html);
    EXPECT_EQ(fromHtml.toPlainText(), fromRtf->toPlainText());
    std::unique_ptr<QTextDocument> back(Zuroridi::createTextDocFromRtf(Zuroridi::exportTextDocToRtf(fromHtml)));
    ASSERT_NE(back, nullptr);
    // Only text, bold and italic are compared, since HTML import may add sizes or families that
    // the RTF never named.
    const Paragraphs runs = runsOf(*back);
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_EQ(runs[0].size(), 2u);
    EXPECT_EQ(runs[0][0].text, "plain ");
    EXPECT_FALSE(runs[0][0].bold);
    EXPECT_EQ(runs[0][1].text, "bold");
    EXPECT_TRUE(runs[0][1].bold);
    ASSERT_EQ(runs[1].size(), 1u);
    EXPECT_TRUE(runs[1][0].italic);
}

TEST(RtfText, BoundingRectIsTheUnionOfLaidOutLines)
{
    QTextDocument empty;
    Zuroridi::createTextDocumentLayoutX(&empty);
    EXPECT_TRUE(Zuroridi::niceBoundingRect(&empty).isEmpty());

    std::unique_ptr<QTextDocument> doc(Zuroridi::createTextDocFromRtf("{\\rtf1 short\\par a much longer line}"));
    ASSERT_NE(doc, nullptr);
    // The document margin counts towards size(), so it is set to 0 to make size().height() the
    // height of the lines alone.
    doc->setDocumentMargin(0);
    ASSERT_NE(Zuroridi::createTextDocumentLayoutX(doc.get()), nullptr);
    // Wide enough for each paragraph to fit on one line, so lineAt(0) further down is the complete
    // longer line.
    doc->setTextWidth(1000);
    const QRectF rect = Zuroridi::niceBoundingRect(doc.get());
    EXPECT_FALSE(rect.isEmpty());
    // Two lines high, as wide as the longer line and far narrower than the text width.
    EXPECT_NEAR(rect.height(), doc->size().height(), 1.0);
    EXPECT_LT(rect.width(), 1000);
    const QTextLine second = doc->begin().next().layout()->lineAt(0);
    EXPECT_NEAR(rect.width(), second.naturalTextWidth(), 0.5);

    Zuroridi::setFontFamily(doc.get(), "Gamma Mono");
    // The RTF named no family, so the name seen here can come only from setFontFamily.
    for (const auto& paragraph : runsOf(*doc))
        for (const TextRun& run : paragraph)
            EXPECT_EQ(run.family, "Gamma Mono");
}

} // namespace rtftexttest
