/*
 * Checks how a score's layout is written to and read from its XML element, and how the music font
 * chosen there is measured and drawn. The main path fills a score with unusual values, writes its
 * layout, reads the element into a second score and compares the two, once in the newest format
 * and once in each older one. Other tests feed hand-written text to the reader and look at result
 * codes, defaults and the log. Write mode, log device and the count of lost features are state
 * outside the scores, so the fixture or the test sets them before use.
 */
#include "layout/CScoreLayout.h"

#include "../fileformat/XmlStateFixture.h"
#include "api/Zoreduv.h"
#include "base/MusicFontRegistry.h"
#include "base/SMuFLMetadata.h"
#include "base/SymbolAlignment.h"
#include "base/ZoreduvStyleRegistry.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "layout/CStaveLayout.h"
#include "layout/LayoutBracket.h"
#include "layout/TLogFont.h"
#include "scoredoc/Score.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

class LayoutElementTest : public XmlStateTest
{
protected:
    void SetUp() override
    {
        XmlStateTest::SetUp();
        // Older formats drop values, so the tests start from mode 6, the one that loses nothing; a
        // test for an older format switches the mode itself.
        setXmlWriteMode(6);
        m_log.open(QIODevice::ReadWrite);
        setXmlLogDevice(&m_log);
    }
    QString log() const { return QString::fromUtf8(m_log.data()); }

    // Writes the layout of `from` and reads it into `to`; the element written.
    XmlNode roundTrip(Score& from, Score& to, int* result = nullptr)
    {
        XmlNode root = XmlNode::createTopNode("score");
        EXPECT_EQ(from.layout.WriteZRDX(root, 0), 1);
        XmlNode layout = root.child("layout");
        // Starts without stave layouts, so that the count found after reading comes from the
        // element alone.
        to.layout.ClearStaves();
        const int r = to.layout.ReadZRDX(layout, false);
        // A caller that passes a result pointer judges the code itself; otherwise anything but 0
        // fails the test, with the reader's log as the message.
        if (result)
            *result = r;
        else
            EXPECT_EQ(r, 0) << log().toStdString();
        return layout;
    }

    // Parses the text and hands it to the reader, whose code is returned unchecked so that error
    // cases can use this too. In template mode the reader takes over just a part of the layout.
    int readText(Score& score, const QByteArray& text, bool templateMode = false)
    {
        XmlNode layout = XmlNode::parseString(text, "layout");
        EXPECT_FALSE(layout.isEmpty());
        return score.layout.ReadZRDX(layout, templateMode);
    }

    QBuffer m_log;
};

// The closing tag is left out on purpose, so that a test can append further elements after the
// staves. Pages, distances and staves stand in the order the reader demands.
const char* const layoutElementMinimal =
    "<layout><pages left=\"20\" top=\"20\" right=\"20\" bottom=\"20\" paperSize=\"A4\"/>"
    "<distances><staffLines small=\"1.2\" normal=\"1.8\"/><systems top=\"4\" between=\"0\"/></distances>"
    "<staves><staffLayout description=\"a\"><notation defaultClef=\"treble\"/><distances top=\"4\" bottom=\"4\"/>"
    "<instrument name=\"\" abbrev=\"\"/><sound instr=\"0\" volume=\"80\"/></staffLayout></staves>";

QByteArray layoutElementText(const char* tail)
{
    return QByteArray(layoutElementMinimal) + tail + "</layout>";
}

// Fills a score's layout with values that differ from the defaults.
void layoutElementFill(Score& score)
{
    CScoreLayout& l = score.layout;
    l.ClearStaves();
    for (int i = 0; i < 3; ++i) {
        CStaveLayout* stave = new CStaveLayout(4);
        stave->description = L"Stimme " + std::to_wstring(i);
        stave->name = L"Name " + std::to_wstring(i);
        l.AppendStaveLayout(stave);
    }
    // The arguments are first stave, last stave and kind: a bracket of kind 2 over staves 0 and 1
    // lies inside one of kind 1 over staves 0 to 2.
    l.SetBracket(0, 1, 2);
    l.SetBracket(0, 2, 1);
    l.smallLineDist = 130;
    // Equal to the value for the full score, so after reading it must not count as set separately.
    // The normal distance below differs, 190 against 160, and must count as set.
    l.smallLineDistSingle = 130;
    l.normalLineDist = 190;
    l.normalLineDistSingle = 160;
    l.pageObjLineDist = 200;
    l.systemsTop = 6;
    l.systemsTopSingle = 6;
    l.systemsBetween = 2;
    l.systemsBetweenSingle = 1;
    l.instrumentNameAlign = 2;
    l.pageJustified = 1;
    l.noModernKeyChange = true;
    l.modernBreve = false;
    l.systemSeparators = true;
    l.melismDist = 20;
    l.maySkipHyphens = true;
    l.legacyNoteSpacing = true;
    l.noStemShortening = true;
    l.slurTie.mayMoveTowardsHead = true;
    // A single entry of each list is changed, at different positions, so that mixing up slurs and
    // ties or two line styles would show in the comparison.
    l.slurTie.slurShapes[1] = SlurTieShape(4, 4, 40, 50);
    l.slurTie.tieShapes[2] = SlurTieShape(5, 5, 20, 30);
    l.style.FontName = QStringLiteral("Bravura");
    l.style.SMuFL = true;
    l.style.HeadWidth[2] = 300;
    l.style.Bracket[9] = -40;
    l.singlePart = true;
    l.suppressBracketsSpanningOneStaff = true;
    l.breathMarkDistY = 3;
    l.autoPlacementVersion = 2;
    TLogFont font(TLogFont::TextFont);
    font.SetFaceName(L"DejaVu Serif");
    font.height = 14000;
    l.nameFont.Set(font);
    score.firstPageNumber = 3;
    score.landscape = true;
    score.paperName = "unknown";
    score.paperWidth = 28000;    // stored as the landscape page
    score.paperHeight = 20050;
    for (int i = 0; i < 4; ++i) {
        // The four sides get different values, 1500 to 1503, so that exchanged sides would be
        // noticed.
        score.marginsOdd[i] = 1500 + i;
        score.marginsEven[i] = 1500 + i;
    }
    // This one difference between odd and even pages is enough to make the writer produce a second
    // pages element.
    score.marginsEven[0] = 1000;
    score.spacingRel = 80;
    score.spacingAbs = 3;
    score.useRealSize = false;
    score.allowCompression = true;
    score.justifyMinPerc = 30;
    score.beamFlatteningFrom = 1;
    score.beamFlatteningToMax = 4;
}

} // namespace

TEST_F(LayoutElementTest, RoundTripInTheCurrentFormat)
{
    Zoreduv library;
    Score from;
    layoutElementFill(from);
    Score to;
    roundTrip(from, to);
    const CScoreLayout& a = from.layout;
    const CScoreLayout& b = to.layout;
    EXPECT_EQ(b.NStaveLayouts(), 3);
    EXPECT_EQ(b.StaveLayout(2)->name, L"Name 2");
    ASSERT_EQ(b.brackets.size(), 2);
    EXPECT_EQ(b.brackets.at(0)->kind(), 2);
    EXPECT_EQ(b.brackets.at(1)->to, 2);
    EXPECT_EQ(b.smallLineDist, a.smallLineDist);
    EXPECT_EQ(b.normalLineDist, a.normalLineDist);
    EXPECT_EQ(b.normalLineDistSingle, 160);
    // The flag tells a distance chosen for single parts from one that merely follows the full
    // score: 160 differs from 190 and is set, 130 equals its counterpart and is not.
    EXPECT_TRUE(b.normalLineDistSingleSet);
    EXPECT_EQ(b.smallLineDistSingle, 130);
    EXPECT_FALSE(b.smallLineDistSingleSet);
    EXPECT_EQ(b.pageObjLineDist, 200);
    EXPECT_EQ(b.systemsTop, 6);
    EXPECT_EQ(b.systemsBetweenSingle, 1);
    EXPECT_EQ(b.instrumentNameAlign, 2);
    EXPECT_EQ(b.pageJustified, 1);
    EXPECT_TRUE(b.noModernKeyChange);
    EXPECT_FALSE(b.modernBreve);
    EXPECT_TRUE(b.systemSeparators);
    EXPECT_EQ(b.melismDist, 20);
    EXPECT_TRUE(b.maySkipHyphens);
    EXPECT_TRUE(b.legacyNoteSpacing);
    EXPECT_TRUE(b.noStemShortening);
    EXPECT_TRUE(b.slurTie == a.slurTie);
    EXPECT_EQ(b.style, a.style);
    EXPECT_TRUE(b.singlePart);
    EXPECT_TRUE(b.suppressBracketsSpanningOneStaff);
    EXPECT_EQ(b.breathMarkDistY, 3);
    EXPECT_EQ(b.autoPlacementVersion, 2);
    EXPECT_EQ(b.nameFont.LogFont().face, L"DejaVu Serif");
    EXPECT_EQ(b.nameFont.LogFont().height, 14000);
    EXPECT_EQ(to.firstPageNumber, 3);
    EXPECT_TRUE(to.landscape);
    EXPECT_EQ(to.paperName, "unknown");
    EXPECT_EQ(to.paperWidth, 20050);   // the portrait page; the score exchanges it
    EXPECT_EQ(to.paperHeight, 28000);
    // The last and the first side are picked, and for the even pages also one that equals the odd
    // pages, so both pages elements must have been read.
    EXPECT_EQ(to.marginsOdd[3], 1503);
    EXPECT_EQ(to.marginsEven[0], 1000);
    EXPECT_EQ(to.marginsEven[1], 1501);
    EXPECT_EQ(to.spacingRel, 80);
    EXPECT_FALSE(to.useRealSize);
    EXPECT_TRUE(to.allowCompression);
    EXPECT_EQ(to.justifyMinPerc, 30);
    EXPECT_EQ(to.beamFlatteningToMax, 4);
    // The current format has a place for all that was filled in, so nothing may be counted as
    // lost.
    EXPECT_EQ(lostFeatureCount(), 0);
}

TEST_F(LayoutElementTest, EveryFormatVersionKeepsWhatItCanHold)
{
    Zoreduv library;
    // Mode, lost features of the filled layout, whether the style block and
    // the options of mode 4 survive. Lost: below 6 the bracket flags and the
    // automatic placement; below 5 the stem option; below 4 the slur shapes,
    // the tie shapes and justifyMinPerc; below 3 single-part mode, the
    // single-part normal line distance and systems distances, the even pages.
    const struct {
        int mode;
        int lost;
        bool styleBlock;
    } cases[] = {{2, 9, false}, {3, 5, false}, {4, 3, true}, {5, 2, true}, {6, 0, true}};
    for (const auto& c : cases) {
        setXmlWriteMode(c.mode);
        // The count adds up over writes. Without the reset, mode 3 would start from the 9 losses
        // of mode 2 and never show its own 5.
        setLostFeatureCount(0);
        Score from;
        layoutElementFill(from);
        Score to;
        roundTrip(from, to);
        EXPECT_EQ(lostFeatureCount(), c.lost) << c.mode;
        const CScoreLayout& b = to.layout;
        // Held by every version.
        EXPECT_EQ(b.NStaveLayouts(), 3) << c.mode;
        EXPECT_EQ(b.normalLineDist, 190) << c.mode;
        EXPECT_EQ(b.systemsTop, 6) << c.mode;
        EXPECT_TRUE(b.noModernKeyChange) << c.mode;
        EXPECT_TRUE(b.systemSeparators) << c.mode;
        EXPECT_EQ(b.StaveLayout(1)->description, L"Stimme 1") << c.mode;
        EXPECT_EQ(b.nameFont.LogFont().face, L"DejaVu Serif") << c.mode;
        EXPECT_EQ(to.spacingRel, 80) << c.mode;
        // From mode 3: single-part values, even pages, paper.
        EXPECT_EQ(b.singlePart, c.mode >= 3) << c.mode;
        // A format without single-part values lets them follow the full score: 190 is the normal
        // distance, where 160 had been set.
        EXPECT_EQ(b.normalLineDistSingle, c.mode >= 3 ? 160 : 190) << c.mode;
        // Without a pages element for even pages these take the margins of the odd ones, so the
        // first side reads 1500 and not 1000.
        EXPECT_EQ(to.marginsEven[0], c.mode >= 3 ? 1000 : 1500) << c.mode;
        // From mode 4: the music-font block and the lyric and slur options.
        EXPECT_EQ(b.style == from.layout.style, c.styleBlock) << c.mode;
        // Values the format cannot hold come back as defaults: 10 here, 25 for justifyMinPerc and
        // 2 for breathMarkDistY further down. The filled values differ from them, so a lost value
        // cannot pass for a kept one.
        EXPECT_EQ(b.melismDist, c.styleBlock ? 20 : 10) << c.mode;
        EXPECT_EQ(b.slurTie == from.layout.slurTie, c.styleBlock) << c.mode;
        EXPECT_EQ(to.justifyMinPerc, c.mode >= 4 ? 30 : 25) << c.mode;
        // From mode 5 the stem option, from 6 the automatic placement and the bracket flags.
        EXPECT_EQ(b.noStemShortening, c.mode >= 5) << c.mode;
        EXPECT_EQ(b.breathMarkDistY, c.mode >= 6 ? 3 : 2) << c.mode;
        EXPECT_EQ(b.suppressBracketsSpanningOneStaff, c.mode >= 6) << c.mode;
    }
}

TEST_F(LayoutElementTest, ReadingEdgeCases)
{
    Score score;
    ASSERT_EQ(readText(score, layoutElementText("")), 0);
    // The minimal text gives no distance for page objects, so it follows the normal one: 1.8
    // becomes 180.
    EXPECT_EQ(score.layout.pageObjLineDist, 180);
    EXPECT_EQ(score.paperWidth, 21000);

    m_log.buffer().clear();
    // Emptying the bytes does not move the write position, so it is set back as well; otherwise
    // new text would land behind a gap.
    m_log.seek(0);
    ASSERT_EQ(readText(score, "<layout><pages left=\"1\" top=\"1\" right=\"1\" bottom=\"1\" paperSize=\"Letter\"/>"
                              "<distances><staffLines normal=\"1.25\" pageObj=\"1.875\"/><systems top=\"1\" between=\"0\"/></distances>"
                              "<style><slurShape><dashed endWidth=\"0.25\"/></slurShape></style>"
                              "<staves><staffLayout description=\"a\"><notation defaultClef=\"treble\"/><distances top=\"4\" bottom=\"4\"/>"
                              "<instrument/><sound instr=\"0\" volume=\"80\"/></staffLayout></staves>"
                              "<brackets><bracket from=\"0\" to=\"9\"/></brackets>"
                              "<spacing rel=\"30\" abs=\"0\"/>"
                              "<autoPlacement><breathMark distY=\"0.375\"/></autoPlacement></layout>"),
              0);
    // Line distances end on an even number of hundredths of a millimetre, rounded down: 1.25 would
    // be 125 and becomes 124, and 1.875 becomes 186.
    EXPECT_EQ(score.layout.normalLineDist, 124);
    EXPECT_EQ(score.layout.pageObjLineDist, 186);
    EXPECT_EQ(score.layout.smallLineDist, 120);
    EXPECT_TRUE(log().contains(QStringLiteral("required float attribute \"small\" lacking, set to \"1.20\"")));
    EXPECT_EQ(score.layout.brackets.size(), 0);   // pointed outside the stave layouts
    // The relative spacing is held between 75 and 100: 30 is raised to 75 here, and 120 is lowered
    // to 100 in the next text.
    EXPECT_EQ(score.spacingRel, 75);
    EXPECT_EQ(score.layout.breathMarkDistY, 2);
    // The width is stored in 32nds, so 0.25 gives 8. The text names only the dashed slur and only
    // its end width; the middle width and the shapes not named take preset values.
    EXPECT_EQ(score.layout.slurTie.slurShapes[1].endWidth, 8);
    EXPECT_EQ(score.layout.slurTie.slurShapes[1].midWidth, 6);
    EXPECT_TRUE(score.layout.slurTie.slurShapes[0] == SlurTieShape::preset(0));
    EXPECT_TRUE(score.layout.slurTie.tieShapes[1] == SlurTieShape::preset(1));
    EXPECT_EQ(score.paperName, "Letter");

    ASSERT_EQ(readText(score, layoutElementText("<spacing rel=\"120\" abs=\"0\"/><autoPlacement><breathMark distY=\"-0.625\"/></autoPlacement>")), 0);
    EXPECT_EQ(score.spacingRel, 100);
    // Negative distances are allowed and end as whole steps too: -0.625 reads as -2.
    EXPECT_EQ(score.layout.breathMarkDistY, -2);

    // Two overlapping braces leave one.
    QByteArray two = QByteArray(layoutElementMinimal);
    // The brackets below reach stave 2, so two more staves are needed; with one stave they would
    // be dropped as pointing outside, and the overlap would not be tested.
    two.replace("</staves>", "<staffLayout description=\"b\"><notation defaultClef=\"treble\"/><distances top=\"4\" bottom=\"4\"/>"
                             "<instrument/><sound instr=\"0\" volume=\"80\"/></staffLayout>"
                             "<staffLayout description=\"c\"><notation defaultClef=\"treble\"/><distances top=\"4\" bottom=\"4\"/>"
                             "<instrument/><sound instr=\"0\" volume=\"80\"/></staffLayout></staves>");
    ASSERT_EQ(readText(score, two + "<brackets><bracket from=\"0\" to=\"1\" curly=\"true\"/>"
                                    "<bracket from=\"1\" to=\"2\" curly=\"true\"/></brackets></layout>"),
              0);
    ASSERT_EQ(score.layout.brackets.size(), 1);
    // Both braces claim stave 1. The one read first, over staves 0 and 1, stays and the later one
    // is dropped.
    EXPECT_EQ(score.layout.brackets.at(0)->to, 1);
}

TEST_F(LayoutElementTest, StructureErrors)
{
    Score score;
    // Code 2 stands for a required element that is missing or comes too early, code 1 for a part
    // inside an element that could not be read.
    EXPECT_EQ(readText(score, "<layout><pages left=\"1\" top=\"1\" right=\"1\" bottom=\"1\"/><distances/></layout>"), 2);
    // Looking at the end of the log works here because nothing has been read since. The log is not
    // emptied between the cases, so the later checks search all of it.
    EXPECT_TRUE(log().endsWith(QStringLiteral("element(s) lacking\n")));
    // All three elements are there, but staves comes before distances, which counts as a missing
    // predecessor.
    EXPECT_EQ(readText(score, "<layout><pages left=\"1\" top=\"1\" right=\"1\" bottom=\"1\"/><staves/><distances/></layout>"), 2);
    EXPECT_TRUE(log().contains(QStringLiteral("predecessor of element <staves> lacking")));
    EXPECT_EQ(readText(score, "<layout><pages left=\"1\" top=\"1\" right=\"1\" bottom=\"1\"/><distances/>"
                              "<staves><other/></staves></layout>"),
              1);
    EXPECT_TRUE(log().contains(QStringLiteral("Error reading element 1: <other>")));
}

TEST_F(LayoutElementTest, TemplateModeTakesOnlyStavesBracketsNamesAndDistances)
{
    Score score;
    score.layout.ClearStaves();
    score.layout.AppendStaveLayout(new CStaveLayout(4));
    // These two flags are not in the text. They must survive on stave 0 although its description
    // is taken from the template.
    score.layout.StaveLayout(0)->suppressSingle = true;
    score.layout.StaveLayout(0)->voiceSuppressed[3] = true;
    score.layout.pageJustified = 2;
    score.spacingRel = 90;
    score.firstPageNumber = 7;
    const ScoreStyleData style = score.layout.style;
    // The text also carries values that template mode has to pass over: modernBreve, the spacing,
    // and pageJustified inside the very element whose top distance is taken. A reader that skipped
    // whole elements only would fail on the last.
    ASSERT_EQ(readText(score, layoutElementText("<style modernBreve=\"false\"/><spacing rel=\"60\" abs=\"0\"/>")
                                  .replace("<systems top=\"4\"", "<systems pageJustified=\"all\" top=\"9\""),
                       true),
              0);
    EXPECT_EQ(score.layout.systemsTop, 9);
    EXPECT_EQ(score.layout.StaveLayout(0)->description, L"a");
    EXPECT_TRUE(score.layout.StaveLayout(0)->suppressSingle);
    EXPECT_TRUE(score.layout.StaveLayout(0)->voiceSuppressed[3]);
    // Still the 2 set above, although the systems element says "all" and its top distance of 9 was
    // taken over.
    EXPECT_EQ(score.layout.pageJustified, 2);
    EXPECT_TRUE(score.layout.modernBreve);
    EXPECT_EQ(score.spacingRel, 90);
    EXPECT_EQ(score.firstPageNumber, 7);
    EXPECT_EQ(score.layout.style, style);
}

TEST_F(LayoutElementTest, PaperNamesAndCustomSizes)
{
    Score score;
    layoutElementFill(score);
    score.landscape = false;
    score.paperName = "Letter / ANSI A";
    XmlNode root = XmlNode::createTopNode("score");
    score.layout.WriteZRDX(root, 0);
    // The name is written only up to the slash.
    EXPECT_STREQ(root.child("layout").child("pages").getAttribute("paperSize"), "Letter");
    // The filled margins differ on the first side, 1000 for even and 1500 for odd pages, so two
    // elements are expected.
    EXPECT_EQ(root.child("layout").childCount("pages"), 2);

    score.paperName = "unknown";
    score.paperWidth = 20050;
    score.paperHeight = 28000;
    XmlNode custom = XmlNode::createTopNode("score");
    score.layout.WriteZRDX(custom, 0);
    XmlNode pages = custom.child("layout").child("pages");
    // Sizes are kept in hundredths of a millimetre and written in millimetres without needless
    // zeros: 20050 gives "200.5", 28000 gives "280".
    EXPECT_STREQ(pages.getAttribute("paperSizeX"), "200.5");
    EXPECT_STREQ(pages.getAttribute("paperSizeY"), "280");
    // A custom size replaces the name; a reader finds either the name or the two measures.
    EXPECT_EQ(pages.getAttribute("paperSize"), nullptr);

    // Equal even margins: one pages element.
    std::copy(score.marginsOdd, score.marginsOdd + 4, score.marginsEven);
    XmlNode one = XmlNode::createTopNode("score");
    score.layout.WriteZRDX(one, 0);
    EXPECT_EQ(one.child("layout").childCount("pages"), 1);
}

TEST_F(LayoutElementTest, LibraryFontWithoutSMuFLStaysABuiltInStyleAndDraws)
{
    Zoreduv library;
    MusicFontRegistry fonts;
    const QVector<QRect> reference = fonts.referenceGlyphBoxes();
    Score from;
    ZoreduvStyleRegistry::getFixedStyle(0, &from.layout.style);
    ASSERT_FALSE(from.layout.style.SMuFL);
    ASSERT_EQ(from.layout.style.FontName, QStringLiteral("zovadav3"));

    Score to;
    XmlNode layout = roundTrip(from, to);
    // The flag is off, and an attribute that is off is left out rather than written as false.
    EXPECT_EQ(layout.child("style").getAttribute("SMuFL"), nullptr);
    const ScoreStyleData& read = to.layout.style;
    EXPECT_FALSE(read.SMuFL);
    // Equality with the built-in data matters beyond the values themselves: the checks that follow
    // recognise a fixed style by its data, so one altered number would turn it into a custom
    // style.
    EXPECT_EQ(read, from.layout.style);
    EXPECT_TRUE(ZoreduvStyleRegistry::isFixedStyle(read));
    EXPECT_EQ(library.propsGeneral().styles.indexOfData(read), 0);
    EXPECT_EQ(ZoreduvStyleRegistry::legacyFixedStyleIndex(read), -1);

    // Its symbols are drawn with the SMuFL font: boxes are not blank, and
    // the style, not being SMuFL, is not shifted.
    const QVector<QRect> boxes(to.layout.glyphBoxes, to.layout.glyphBoxes + 256);
    int drawn = 0;
    for (int g = 0; g < 256; ++g) {
        if (!boxes.at(g).isEmpty())
            ++drawn;
        // An offset other than zero would move symbols of a font that already fits, so all 256
        // positions are checked, blank ones included.
        ASSERT_EQ(SymbolAlignment::symbolOffset(read, boxes, reference, g), QPoint(0, 0)) << g;
    }
    // Not all 256 positions have a symbol, so the test asks for a good part of them and then names
    // some that must not be blank.
    EXPECT_GT(drawn, 150);
    for (int g : {65, 80, 81, 82, 83, 84})
        EXPECT_FALSE(boxes.at(g).isEmpty()) << g;
    // The boxes kept in the layout must be those the registry measures for the same font and flag,
    // so reading has brought them up to date.
    EXPECT_EQ(boxes, fonts.glyphBoxes(read.FontName, read.SMuFL));
    // The same symbols of the SMuFL style itself would need no shift either.
    EXPECT_EQ(boxes, reference);
    // A symbol text of the library font is drawn at the SMuFL code points.
    EXPECT_EQ(MusicFontRegistry::symbolText(read.FontName, false, QString(QChar(0xF053))), QString(QChar(0xE262)));
    // Position 83 is the low byte 0x53 of the character 0xF053 used above, so both calls ask for
    // the same symbol.
    EXPECT_EQ(MusicFontRegistry::symbolGlyph(read.FontName, false, 83).family, MusicFontRegistry::smuflFamily());
    // A font without the symbol (a text font) does not leave it to Qt: it is Bravura's too.
    const MusicFontRegistry::SymbolGlyph text = MusicFontRegistry::symbolGlyph(QStringLiteral("DejaVu Sans"), false, 83);
    EXPECT_EQ(text.family, MusicFontRegistry::smuflFamily());
    EXPECT_EQ(text.character, QChar(0xE262));
}

TEST_F(LayoutElementTest, AccidentalWidthsComeFromBravura)
{
    Zoreduv library;
    MusicFontRegistry fonts;
    const SMuFLMetadata& metadata = fonts.metadata();
    CScoreLayout layout(nullptr, 1, 4);
    // With no boxes measured the glyph width counts as 0, and just the fixed addition of 8 is
    // left.
    EXPECT_EQ(layout.AccidentalWidth(1, false), 8);   // not yet measured
    ZoreduvStyleRegistry::getFixedStyle(6, &layout.style);   // Bravura
    // Has to follow the choice of style, since the boxes are measured with the font named there.
    layout.UpdateGlyphBoxes();

    // The expected widths are taken from the font's own metadata at 1024 pixels, independently of
    // the boxes the layout has measured.
    auto width = [&metadata](const char* glyph) {
        return int(metadata.glyphPixelBox(QLatin1String(glyph), 1024).width());
    };
    // The width is an eighth of the glyph box plus 8. The triple accidentals are a double and a
    // single sign side by side: both widths are added, but the 8 only once.
    const struct {
        int accidental;
        int expected;
    } cases[] = {
        {-2, width("accidentalDoubleFlat") / 8 + 8},
        {-1, width("accidentalFlat") / 8 + 8},
        {0, width("accidentalNatural") / 8 + 8},
        {1, width("accidentalSharp") / 8 + 8},
        {2, width("accidentalDoubleSharp") / 8 + 8},
        {3, width("accidentalDoubleSharp") / 8 + 8 + width("accidentalSharp") / 8},
        {-3, width("accidentalDoubleFlat") / 8 + 8 + width("accidentalFlat") / 8},
    };
    for (const auto& c : cases) {
        // Guards the comparison itself: a glyph missing from the metadata would have width 0 and
        // an expected value of 8, which could agree with an equally empty box.
        EXPECT_GT(c.expected, 20) << c.accidental;
        // One unit of tolerance covers the rounding of the two separate measurements.
        EXPECT_NEAR(layout.AccidentalWidth(c.accidental, false), c.expected, 1) << c.accidental;
    }
    // Beyond three flats there is no sign, so the width is 0 without the addition of 8.
    EXPECT_EQ(layout.AccidentalWidth(-4, false), 0);
    // With the second argument set, the right edge of the box counts instead of its width, so the
    // space left of the ink is included.
    EXPECT_EQ(layout.AccidentalWidth(1, true), layout.glyphBoxes[83].right() / 8 + 8);
    layout.legacyNoteSpacing = true;
    // The older spacing uses fixed widths and ignores the measured boxes; an unknown accidental
    // still has none.
    EXPECT_EQ(layout.AccidentalWidth(2, false), 40);
    EXPECT_EQ(layout.AccidentalWidth(-4, false), 0);
}

TEST_F(LayoutElementTest, MusicFontBlockWarnsAndKeepsMissingValues)
{
    Score score;
    // A value no default would give, so that a missing attribute can be seen to keep what was
    // there.
    score.layout.style.HeadWidth[2] = 333;
    XmlNode style = XmlNode::parseString(
        "<style fontFace=\"Bravura\" SMuFL=\"yes\"><noteSpaces firstNote=\"2\" leftBarline=\"1\" rightBarline=\"1\"/>"
        "<widths head0=\"2\"/><bracketShape dx=\"0\" dy=\"0\" width=\"0.5\" hasEnds=\"yes\" x1=\"1\"/></style>",
        "style");
    EXPECT_EQ(score.layout.ReadStyleFont(style), 0);
    // The reader does not take "yes" for true, so the flag ends up off; hasEnds below gives 0 for
    // the same reason.
    EXPECT_FALSE(score.layout.style.SMuFL);
    // Note spaces are stored in 32nds, so 2 gives 64, while head widths are stored in 256ths, so 2
    // gives 512.
    EXPECT_EQ(score.layout.style.NoteSpaces[0], 64);
    EXPECT_EQ(score.layout.style.HeadWidth[0], 512);
    EXPECT_EQ(score.layout.style.HeadWidth[2], 333);
    // The warning shows the kept value and not a fixed default: 333 / 256 = 1.30.
    EXPECT_TRUE(log().contains(QStringLiteral("required float attribute \"head2\" lacking, set to \"1.30\"")));
    EXPECT_EQ(score.layout.style.Bracket[3], 0);
    EXPECT_EQ(score.layout.style.Bracket[4], 32);
    EXPECT_EQ(score.layout.style.Bracket[10], 0);

    XmlNode noFace = XmlNode::parseString("<style/>", "style");
    // A missing font face gives 1, and widths without the noteSpaces that must precede them give
    // 2. A style with a face and no measures at all is complete and gives 0.
    EXPECT_EQ(score.layout.ReadStyleFont(noFace), 1);
    XmlNode order = XmlNode::parseString("<style fontFace=\"x\"><widths/></style>", "style");
    EXPECT_EQ(score.layout.ReadStyleFont(order), 2);
    XmlNode none = XmlNode::parseString("<style fontFace=\"x\"/>", "style");
    EXPECT_EQ(score.layout.ReadStyleFont(none), 0);
}
