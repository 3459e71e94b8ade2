// The XML writer with sorted attributes.
#include "tools/DomToString.h"

#include <QDomDocument>
#include <QList>
#include <QPair>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// A parse error is reported with the parser's message, but EXPECT_TRUE does not stop the test, so
// the document is returned in either case.
QDomDocument domToStringParse(const QString& text)
{
    QDomDocument doc;
    QString error;
    EXPECT_TRUE(doc.setContent(text, &error)) << error.toStdString();
    return doc;
}

} // namespace

TEST(DomToString, AttributeOrderDoesNotDependOnInsertion)
{
    // The same layout built with its attributes in two different orders.
    auto build = [](bool reversed) {
        QDomDocument doc;
        QDomElement root = doc.createElement(QStringLiteral("layout"));
        doc.appendChild(root);
        for (int i = 0; i < 5; ++i) {
            QDomElement voice = doc.createElement(QStringLiteral("voice"));
            // The names mix upper and lower case on purpose. Sorted by character code, capitals
            // come first: Instr, Zeile, a, clef, name. Neither insertion order matches that.
            QList<QPair<QString, QString>> attrs {{QStringLiteral("name"), QStringLiteral("Sopran %1").arg(i)},
                                                 {QStringLiteral("Instr"), QString::number(40 + i)},
                                                 {QStringLiteral("clef"), QStringLiteral("G")},
                                                 {QStringLiteral("a"), QStringLiteral("1")},
                                                 {QStringLiteral("Zeile"), QString::number(i)}};
            if (reversed)
                std::reverse(attrs.begin(), attrs.end());
            for (const auto& a : attrs)
                voice.setAttribute(a.first, a.second);
            root.appendChild(voice);
        }
        return doc;
    };
    const QString text = domToString(build(false), 1);
    // Each call of build makes a fresh document, so equal texts cannot come from a shared
    // attribute table.
    EXPECT_EQ(text, domToString(build(true), 1));
    EXPECT_EQ(text, domToString(build(false), 1)); // and on every call
    // Checks the order itself, which the comparisons above cannot do: they would also hold for
    // some other fixed order. The values must stay with their names, as in Instr 40 for voice 0.
    EXPECT_TRUE(text.contains(QStringLiteral("<voice Instr=\"40\" Zeile=\"0\" a=\"1\" clef=\"G\" name=\"Sopran 0\"/>")))
        << text.toStdString();
}

TEST(DomToString, EdgeCases)
{
    // The text in `what` is printed on failure and tells which row broke.
    struct Case {
        const char* what;
        QString input;
        int indentation;
        QString expected;
    };
    // An indentation of -1 puts everything on one line. Otherwise each level adds that many
    // spaces: with 1, the element t at depth two gets two spaces. No line break follows the root's
    // end tag. Double quotes are escaped in text as well as in attributes, while single quotes
    // stay as they are.
    const Case cases[] = {
        {"b and a: a first", QStringLiteral("<r b=\"2\" a=\"1\"/>"), -1, QStringLiteral("<r a=\"1\" b=\"2\"/>")},
        {"Z and a: Z first", QStringLiteral("<r a=\"1\" Z=\"2\"/>"), -1, QStringLiteral("<r Z=\"2\" a=\"1\"/>")},
        {"declaration and comments outside the root are left out",
         QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- vorn --><!DOCTYPE r><r><!-- innen --></r><!-- hinten -->"),
         -1, QStringLiteral("<r><!-- innen --></r>")},
        {"CDATA becomes escaped text", QStringLiteral("<r><![CDATA[a < b && c]]></r>"), -1,
         QStringLiteral("<r>a &lt; b &amp;&amp; c</r>")},
        {"processing instruction inside is left out", QStringLiteral("<r><?pi data?><s/></r>"), -1,
         QStringLiteral("<r><s/></r>")},
        {"escaping of attributes and text",
         QStringLiteral("<r v=\"&amp; &lt; &quot;q&quot; 'a'\">Tom &amp; &lt;Jerry&gt; \"x\"</r>"), -1,
         QStringLiteral("<r v=\"&amp; &lt; &quot;q&quot; 'a'\">Tom &amp; &lt;Jerry&gt; &quot;x&quot;</r>")},
        {"indentation 1", QStringLiteral("<r><s><t x=\"1\"/></s><u/></r>"), 1,
         QStringLiteral("<r>\n <s>\n  <t x=\"1\"/>\n </s>\n <u/>\n</r>")},
        {"indentation 3", QStringLiteral("<r><s/></r>"), 3, QStringLiteral("<r>\n   <s/>\n</r>")},
        {"non-ASCII text", QStringLiteral("<r n=\"Grüße\">Bratsche ♩</r>"), -1,
         QStringLiteral("<r n=\"Grüße\">Bratsche ♩</r>")},
    };
    // Both sides are converted to std::string so that a failure prints readable text.
    for (const Case& c : cases)
        EXPECT_EQ(domToString(domToStringParse(c.input), c.indentation).toStdString(), c.expected.toStdString()) << c.what;

    // With automatic formatting too, the text begins with the root's start tag.
    const QDomDocument declared = domToStringParse(QStringLiteral("<?xml version=\"1.0\"?>\n<!-- vorn -->\n<r><s/></r>"));
    // Neither the declaration nor the comment before the root may leave an empty line behind.
    EXPECT_TRUE(domToString(declared, 1).startsWith(QStringLiteral("<r>"))) << domToString(declared, 1).toStdString();
    // A document without a root element gives an empty string.
    EXPECT_EQ(domToString(QDomDocument(), 1), QString());
}
