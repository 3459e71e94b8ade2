/*
 * Checks how harmony records travel to XML and back. Records are built in memory or parsed from
 * literal text, written with WriteZRDX and compared with exact text, with fragments, or with the
 * text a second write gives. Three helpers carry that path: one writes a record below a scratch
 * parent, one parses text into a new record, and one puts an interpretation into a record as its
 * source. The later tests feed the reader incomplete and foreign input and check where the element
 * is inserted among its siblings.
 */
#include "HarmonyTestSupport.h"

#include "harmony/HarmonyData.h"
#include "harmony/InterpretationDegrees.h"
#include "harmony/InterpretationFiguredBass.h"
#include "harmony/InterpretationFunctionTheory.h"
#include "harmony/InterpretationJazz.h"
#include "harmony/InterpretationRomanNumeral.h"

#include <gtest/gtest.h>

#include <memory>

using namespace VezEdaviv;

namespace {

// The "harmony" element a record writes, on one line.
QByteArray harmonyXmlWritten(const HarmonyData& record)
{
    // The parent is only a scratch node. It starts without children, so the element that position
    // -1 appends is child 0.
    XmlNode parent = XmlNode::createTopNode("noteObjects");
    record.WriteZRDX(parent, -1);
    return parent.child(0).toByteArray(false);
}

// The caller owns the new record. The return code is checked with EXPECT, so a failing read is
// reported but the test goes on with whatever the record then holds.
std::unique_ptr<HarmonyData> harmonyXmlReadBack(const QByteArray& harmony)
{
    std::unique_ptr<HarmonyData> record(new HarmonyData);
    EXPECT_EQ(record->ReadZRDX(XmlNode::parseString(harmony)), 0);
    return record;
}

// The second argument, true, marks the interpretation as the source, so the record writes its type
// name into "sourceInterpretation". The tests do not delete an interpretation after handing it
// over, and each caller puts the returned record into a unique_ptr.
HarmonyData* harmonyXmlRecordWith(HarmonyInterpretation* interpretation)
{
    auto* record = new HarmonyData;
    record->setInterpretation(interpretation, true);
    return record;
}

} // namespace

TEST(HarmonyXml, ElementCases)
{
    // A fresh record.
    HarmonyData fresh;
    // "tones" is written even when there are no tones, and the source attribute is present but
    // empty while no interpretation is set.
    EXPECT_EQ(harmonyXmlWritten(fresh), QByteArray(R"(<harmony sourceInterpretation=""><tones base="0"/></harmony>)"));
    EXPECT_EQ(harmonyXmlWritten(*harmonyXmlReadBack(harmonyXmlWritten(fresh))), harmonyXmlWritten(fresh));

    // The bass: "degree" always, "alteration" only when not 0; none for 0, 0.
    HarmonyData bass;
    // The bass element is expected ahead of the tones. A tone follows the same rule for its
    // alteration: {1, 0} gets no attribute, {3, -1} gets one.
    bass.bassDegree = 1;
    bass.tones = {{1, 0}, {3, -1}};
    EXPECT_EQ(harmonyXmlWritten(bass), QByteArray(R"(<harmony sourceInterpretation=""><tones base="0"><bass degree="1"/>)"
                                        R"(<tone degree="1"/><tone degree="3" alteration="-1"/></tones></harmony>)"));
    // Degree 0 alone does not suppress the element; here the alteration of -1 is enough to have it
    // written, and then with its degree.
    bass.bassDegree = 0;
    bass.bassAlteration = -1;
    EXPECT_TRUE(harmonyXmlWritten(bass).contains(R"(<bass degree="0" alteration="-1"/>)"));

    // Each row allocates its interpretation here and the loop below hands it to a record.
    // "element" is matched as a fragment, so the row fixes the order of the children and their
    // default values without repeating the tones around them.
    const struct
    {
        const char* name;
        HarmonyInterpretation* interpretation;
        const char* element;
    } cases[] = {
        {"default function theory", new InterpretationFunctionTheory,
         R"(<interpretation type="functional"><function>0</function><parallel>0</parallel>)"
         R"(<secondaryDominant>0</secondaryDominant><bass>0</bass><add1>0</add1><alter1>0</alter1><add2>0</add2>)"
         R"(<alter2>0</alter2><shortened>0</shortened></interpretation>)"},
        {"Roman numeral without degree: no base", new InterpretationRomanNumeral,
         R"(<interpretation type="romanNumeral"><alterationThird>0</alterationThird><inversion>0</inversion>)"
         R"(<add1>0</add1><alter1>0</alter1><add2>0</add2><alter2>0</alter2><shortened>0</shortened></interpretation>)"},
        {"default degrees", new InterpretationDegrees,
         R"(<interpretation type="degrees"><degree>0</degree><alterationThird>0</alterationThird><add1>0</add1>)"
         R"(<alter1>0</alter1><add2>0</add2><alter2>0</alter2><add3>0</add3><alter3>0</alter3></interpretation>)"},
        {"jazz: empty suffixes and the key always", new InterpretationJazz,
         R"(<interpretation type="jazz"><info1/><info2/><modulation key="0" minor="0"/></interpretation>)"},
        {"figured bass: empty numerals, isChord 1", new InterpretationFiguredBass,
         R"(<interpretation type="figuredBass"><numerals/><isChord>1</isChord><isAnticipation>0</isAnticipation>)"
         R"(</interpretation>)"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<HarmonyData> record(harmonyXmlRecordWith(c.interpretation));
        const QByteArray text = harmonyXmlWritten(*record);
        EXPECT_TRUE(text.contains(c.element)) << c.name << "\n" << text.constData();
        // The fragments above spell out the type names literally; this check ties the source
        // attribute to the same name as interpretationTypeName gives it.
        EXPECT_TRUE(text.startsWith(QByteArray("<harmony sourceInterpretation=\"")
                                    + interpretationTypeName(c.interpretation->type()).toUtf8() + "\">"))
            << c.name;
    }

    // A Roman numeral read without "base" has degree 0 and shows the placeholder.
    std::unique_ptr<HarmonyData> roman(harmonyXmlReadBack(harmonyXmlWritten(*std::unique_ptr<HarmonyData>(
        harmonyXmlRecordWith(new InterpretationRomanNumeral)))));
    // The cast gives a null pointer if another kind was read, so the ASSERT has to come before the
    // first access to the numeral.
    auto* numeral = dynamic_cast<InterpretationRomanNumeral*>(roman->sourceInterpretationObject());
    ASSERT_NE(numeral, nullptr);
    EXPECT_EQ(numeral->degree, 0);
    std::unique_ptr<MusicMultiString> text(roman->createText(harmonytest::symbolFont()));
    // The placeholder is a single "!" at the origin.
    EXPECT_EQ(harmonytest::pieces(*text), QStringList{harmonytest::at("!", 0, 0)});
}

TEST(HarmonyXml, OneRecordPerKindRoundTrips)
{
    // Nearly every field gets a value other than its default. If the reader dropped one, it would
    // fall back to the default and the second text would differ from the first.
    auto* function = new InterpretationFunctionTheory;
    function->function = 5;
    function->parallel = 3;
    function->secondaryDominant = 2;
    function->bass = 5;
    function->add1 = 15;
    function->alter1 = -1;
    function->add2 = 9;
    function->alter2 = 1;
    function->shortened = true;

    auto* roman = new InterpretationRomanNumeral;
    roman->degree = 2;
    roman->alteration = -1;
    roman->alterationThird = 1;
    roman->inversion = 3;
    roman->add1 = 6;
    roman->alter1 = -1;
    roman->add2 = 4;
    roman->alter2 = 1;
    roman->shortened = true;

    auto* degrees = new InterpretationDegrees;
    degrees->degree = 12;
    degrees->alterationThird = -1;
    degrees->add1 = 7;
    degrees->alter1 = -1;
    degrees->add2 = 4;
    degrees->alter2 = 1;
    degrees->add3 = 2;
    degrees->alter3 = 0;

    auto* jazz = new InterpretationJazz;
    jazz->baseDegree = 6;
    jazz->baseAlteration = -1;
    // The markup characters must be escaped on writing, and the umlaut must survive the way
    // through UTF-8; otherwise the text would not parse or would come back changed.
    jazz->info1 = QString::fromUtf8("m7 <&> ü");
    jazz->info2 = QStringLiteral("b9");
    jazz->bassDegree = 3;
    jazz->bassAlteration = 1;
    jazz->keyFifths = -4;
    jazz->keyMinor = true;

    auto* figures = new InterpretationFiguredBass;
    // Three entries show that the order of the numerals is kept. The two flags below are the
    // opposite of their defaults, which are 1 and 0.
    figures->numerals = QStringList{QStringLiteral("4+"), QStringLiteral("6bb"), QStringLiteral("!")};
    figures->isChord = false;
    figures->isAnticipation = true;

    // The list type is spelled out because the five pointers have different classes, and a plain
    // braced list could not settle on a common one.
    for (HarmonyInterpretation* interpretation :
         std::initializer_list<HarmonyInterpretation*>{function, roman, degrees, jazz, figures}) {
        std::unique_ptr<HarmonyData> record(harmonyXmlRecordWith(interpretation));
        // The record's own data is the same for every kind: a negative base, an altered bass, and
        // tones with no, a negative and a positive alteration.
        record->base = -9;
        record->bassDegree = 4;
        record->bassAlteration = 2;
        record->tones = {{1, 0}, {2, -2}, {5, 1}};
        const QByteArray once = harmonyXmlWritten(*record);
        std::unique_ptr<HarmonyData> back(harmonyXmlReadBack(once));
        EXPECT_EQ(harmonyXmlWritten(*back).toStdString(), once.toStdString());
        // "interpretation" is still valid here because the record that received it lives until the
        // end of the loop body.
        EXPECT_EQ(back->sourceInterpretation, interpretation->type());
        // Exactly one interpretation may come back; a reader that added the source a second time
        // would fail here.
        ASSERT_EQ(back->interpretations().size(), 1);
        // And its clone writes the same again.
        std::unique_ptr<HarmonyData> clone(back->Clone());
        EXPECT_EQ(harmonyXmlWritten(*clone).toStdString(), once.toStdString());
    }

    // Two interpretations keep their order, the shown one first.
    HarmonyData both;
    auto* source = new InterpretationJazz;
    source->baseDegree = 1;
    both.setInterpretation(source, true);
    // Added second and not as the source, this one still ends up at index 0, and the jazz source
    // moves to index 1.
    auto* shown = new InterpretationFunctionTheory;
    shown->function = 1;
    both.setInterpretation(shown, false);
    std::unique_ptr<HarmonyData> back(harmonyXmlReadBack(harmonyXmlWritten(both)));
    ASSERT_EQ(back->interpretations().size(), 2);
    EXPECT_EQ(back->interpretations().at(0)->type(), HarmonyFunctional);
    // The pointers are compared, so the source has to be the very object in the list and not a
    // copy of it.
    EXPECT_EQ(back->sourceInterpretationObject(), back->interpretations().at(1));
}

TEST(HarmonyXml, ReadersTakeWhatIsPresentAndSkipUnknownKinds)
{
    // Five interpretations are offered and three are kept: "Jazz" with a capital is no known kind
    // and the second has no type at all. The foreign element, the extra attribute and the bass
    // standing after the tones must not disturb the reader.
    std::unique_ptr<HarmonyData> record(harmonyXmlReadBack(
        R"(<harmony sourceInterpretation="Jazz" text="x"><foreign/><tones base="-2"><tone degree="1"/>)"
        R"(<tone degree="3" alteration="-1"/><bass degree="5" alteration="-1"/></tones>)"
        R"(<interpretation type="Jazz"><info1>m</info1></interpretation>)"
        R"(<interpretation><function>3</function></interpretation>)"
        R"(<interpretation type="jazz"><info1>m7</info1></interpretation>)"
        R"(<interpretation type="figuredBass"><isChord>7</isChord><isAnticipation>-1</isAnticipation></interpretation>)"
        R"(<interpretation type="functional"><function> 3</function><add1>7abc</add1></interpretation></harmony>)"));
    EXPECT_EQ(record->sourceInterpretation, HarmonyNone); // "Jazz" is no name
    EXPECT_EQ(record->base, -2);
    EXPECT_EQ(record->bassDegree, 5);
    EXPECT_EQ(record->bassAlteration, -1);
    // The outer parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ(record->tones, (QVector<QPair<int, int>>{{1, 0}, {3, -1}}));
    ASSERT_EQ(record->interpretations().size(), 3);

    // Missing children keep the defaults.
    auto* jazz = dynamic_cast<InterpretationJazz*>(record->interpretations().at(0));
    ASSERT_NE(jazz, nullptr);
    // "m7" and not "m" shows that the first, misnamed element left nothing behind.
    EXPECT_EQ(jazz->info1, QStringLiteral("m7"));
    EXPECT_EQ(jazz->baseDegree, 0);
    EXPECT_EQ(jazz->keyFifths, 0);
    auto* figures = dynamic_cast<InterpretationFiguredBass*>(record->interpretations().at(1));
    ASSERT_NE(figures, nullptr);
    EXPECT_TRUE(figures->isChord); // any non-zero number
    EXPECT_TRUE(figures->isAnticipation);
    EXPECT_TRUE(figures->numerals.isEmpty());
    auto* function = dynamic_cast<InterpretationFunctionTheory*>(record->interpretations().at(2));
    ASSERT_NE(function, nullptr);
    // Numbers are read leniently: the blank before 3 is skipped, and "7abc" gives the 7 it starts
    // with.
    EXPECT_EQ(function->function, 3);
    EXPECT_EQ(function->add1, 7);
    EXPECT_EQ(function->bass, 0);

    // No source attribute keeps "none"; a present "numerals" replaces the figures.
    std::unique_ptr<HarmonyData> plain(harmonyXmlReadBack(R"(<harmony/>)"));
    EXPECT_EQ(plain->sourceInterpretation, HarmonyNone);
    EXPECT_TRUE(plain->tones.isEmpty());
    InterpretationFiguredBass f;
    // The figure set beforehand tells "left alone" from "cleared": the element read next has no
    // "numerals" child, so the 7 must stay.
    f.numerals = QStringList{QStringLiteral("7")};
    f.ReadXML(XmlNode::parseString(R"(<interpretation type="figuredBass"><isChord>0</isChord></interpretation>)"));
    EXPECT_EQ(f.numerals, QStringList{QStringLiteral("7")});
    EXPECT_FALSE(f.isChord);
    // The second read goes into the same object and must leave two figures, not three. The element
    // has no type attribute, yet ReadXML takes its children; the type matters only to
    // readInterpretation.
    f.ReadXML(XmlNode::parseString(
        R"(<interpretation><numerals><numeral>6</numeral><numeral>4#</numeral></numerals></interpretation>)"));
    EXPECT_EQ(f.numerals, (QStringList{QStringLiteral("6"), QStringLiteral("4#")}));

    // The written name is "romanNumeral", so one letter too many already makes it unknown, and the
    // result is a null pointer.
    EXPECT_EQ(readInterpretation(XmlNode::parseString(R"(<interpretation type="romanNumerals"/>)")), nullptr);
    std::unique_ptr<HarmonyInterpretation> degrees(
        readInterpretation(XmlNode::parseString(R"(<interpretation type="degrees"><degree>4</degree></interpretation>)")));
    ASSERT_NE(degrees, nullptr);
    EXPECT_EQ(static_cast<InterpretationDegrees*>(degrees.get())->degree, 4);
}

TEST(HarmonyXml, TheElementGoesWhereThePositionSays)
{
    // Positions 0 to 2 count the existing children, and 2 equals their number, so it appends. A
    // negative position or one past the end appends as well.
    const struct
    {
        int position;
        const char* order;
    } cases[] = {{0, "harmony a b"}, {1, "a harmony b"}, {2, "a b harmony"}, {-1, "a b harmony"}, {7, "a b harmony"}};
    for (const auto& c : cases) {
        // Each row needs a new parent because writing adds a child to it.
        XmlNode parent = XmlNode::parseString("<noteObjects><a/><b/></noteObjects>");
        HarmonyData record;
        const XmlNode element = record.WriteZRDX(parent, c.position);
        EXPECT_STREQ(element.name(), "harmony");
        // The child names are joined into one string, so a single comparison covers both order and
        // number. Position 1 gives "a harmony b".
        QStringList names;
        for (int i = 0; i < parent.childCount(); ++i)
            names << QString::fromLatin1(parent.child(i).name());
        EXPECT_EQ(names.join(QLatin1Char(' ')), QString::fromLatin1(c.order)) << c.position;
    }
}
