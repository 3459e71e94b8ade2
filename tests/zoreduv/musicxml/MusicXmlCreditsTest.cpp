// Titles, credits and words of a MusicXML file through a save as MusicXML:
// the title, subtitle, composer, arranger and rights come back with their
// texts and kinds, whether the file typed its credits or not, the rights
// also as the document's rights, and words directions stay.
#include "MusicXmlTestSupport.h"

#include "RequiredTools.h"
#include "api/Zoreduv.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QDomDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace musicxmlcreditstest {


// Opens path, saves it as a score file and writes that as MusicXML with the
// export script; the written document, null on failure.
QDomDocument saveAsMusicXml(Zoreduv& library, const QString& path, const QString& base)
{
    QDomDocument document;
    ZoreduvDoc* doc = library.openDoc(path);
    if (!doc) {
        ADD_FAILURE() << "opening failed: " << library.lastError().toStdString();
        return document;
    }
    const bool saved = library.saveDoc(doc, base + QStringLiteral(".zrdx"), Zoreduv::FileScoreXml, nullptr, true, true);
    library.closeDoc(doc);
    if (!saved) {
        ADD_FAILURE() << "saving failed: " << library.lastError().toStdString();
        return document;
    }
    QProcess script;
    script.start(QStringLiteral(ONDIVO_SYSTEM_PYTHON),
                 { QStringLiteral(ONDIVO_BIN_DIR "/py-ext/musicxml/export.py"), QStringLiteral("-l1"),
                   QStringLiteral("-f") + base, QStringLiteral("-o") + base + QStringLiteral(".musicxml") });
    const bool finished = script.waitForFinished(60000);
    EXPECT_TRUE(finished && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0)
        << script.readAllStandardError().toStdString();
    EXPECT_TRUE(document.setContent(musicxmltest::readFile(base + QStringLiteral(".musicxml"))));
    return document;
}

// The credits in document order as "kind=text" ("=text" without a kind).
QStringList creditsOf(const QDomDocument& document)
{
    QStringList out;
    const QDomNodeList credits = document.elementsByTagName(QStringLiteral("credit"));
    for (int i = 0; i < credits.count(); ++i) {
        const QDomElement credit = credits.at(i).toElement();
        QStringList words;
        for (QDomElement w = credit.firstChildElement(QStringLiteral("credit-words")); !w.isNull();
             w = w.nextSiblingElement(QStringLiteral("credit-words")))
            words << w.text();
        out << credit.firstChildElement(QStringLiteral("credit-type")).text() + QLatin1Char('=')
                   + words.join(QLatin1Char('|'));
    }
    return out;
}

// The texts of every element of a name, in document order.
QStringList textsOf(const QDomDocument& document, const QString& tag)
{
    QStringList out;
    const QDomNodeList all = document.elementsByTagName(tag);
    for (int i = 0; i < all.count(); ++i)
        out << all.at(i).toElement().text();
    return out;
}

QStringList creatorsOf(const QDomDocument& document)
{
    QStringList out;
    const QDomNodeList all = document.elementsByTagName(QStringLiteral("creator"));
    for (int i = 0; i < all.count(); ++i)
        out << all.at(i).toElement().attribute(QStringLiteral("type")) + QLatin1Char('=') + all.at(i).toElement().text();
    return out;
}

class MusicXmlCreditsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previous = ScoreFileContainer::setMessageHandler(&musicxmltest::quietMessages);
        m_lib.reset(new Zoreduv(QStringLiteral("de")));
    }
    void TearDown() override
    {
        m_lib.reset();
        ScoreFileContainer::setMessageHandler(m_previous);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Zoreduv> m_lib;
    ScoreFileContainer::MessageHandler m_previous = nullptr;
};

} // namespace musicxmlcreditstest

using namespace musicxmlcreditstest;

// Credit words without a position of their own follow the words before them
// in their credit (credits_continued.musicxml): after a line break, or with
// a justify of their own, one line lower (a line being 1.2 times the font
// size before, 24 points 57.6 tenths at 7.05556 mm a staff of 40), in the
// formatting carried over from the words before where they give none; else
// on the same line, in the same text. A credit aligned at its bottom keeps
// its last line where the credit stands, its lines above it. The places are
// staff spaces from the top left margin corner (the page 1683.36 tenths high,
// margins 85 and 113; a staff space 10 tenths), and the first words of a
// credit stand where they always stood (a top-aligned one lowered by 2.5
// tenths a point).
TEST_F(MusicXmlCreditsTest, WordsWithoutAPlaceOfTheirOwnFollowTheWordsBefore)
{
    const musicxmltest::Conversion c =
        musicxmltest::convert(musicxmltest::fixturePath(QStringLiteral("credits_continued.musicxml")), m_dir.path());
    ASSERT_EQ(c.result, 0) << c.error.toStdString();
    auto attr = [](const XmlNode& node, const char* name) {
        const char* v = node.getAttribute(name);
        return QByteArray(v ? v : "-");
    };
    QStringList texts;
    for (const XmlNode& text : musicxmltest::elementsAt(c.score, QStringLiteral("pageObjects/drawObj/text"))) {
        const XmlNode font = text.firstChild("font");
        texts << QString::fromUtf8(attr(text, "x") + " " + attr(text, "y") + " " + attr(text, "align") + " "
                                   + attr(font, "height") + " " + attr(font, "weight") + " " + attr(font, "italic")
                                   + " " + QByteArray(text.firstChild("content").text()));
    }
    EXPECT_EQ(texts.join(QLatin1Char('\n')).toStdString(),
              QStringList({
                              // 1570.36 - 1570 + 60 tenths; one line of 24 points lower
                              QStringLiteral("51.0 6.0 center 24 - - Sonate"),
                              QStringLiteral("51.0 11.8 center 16 - - in C"),
                              // the bold "53" on the line of "Op. ", in its font
                              QStringLiteral("51.0 12.5 center 14 - - Op. 53"),
                              // 1570.36 - 1440 for the dates, the name a line of 12 points above
                              QStringLiteral("100.0 10.2 right 12 - - Clara Muster"),
                              QString::fromUtf8("100.0 13.0 right 12 - - (1850\xE2\x80\x93" "1901)"),
                              // two lines of 10 points, the third below them
                              QString::fromUtf8("0.0 15.5 - 10 - - F\xC3\xBCr Anna\nin Freundschaft"),
                              QStringLiteral("0.0 20.3 - 10 - true zum Geburtstag"),
                          })
                  .join(QLatin1Char('\n'))
                  .toStdString());
}

// A string quartet whose credits carry no type, written in an order that is
// not the reading order, with a work title, a composer and an arranger and
// the rights: after a save as MusicXML the credits stand in reading order
// with the kinds a reader gives them, no credit holds another's text, the
// title is the work title, the rights are kept, and the words (tempo words,
// "Fine", "D.C. al Fine") and the tempo changes stay.
TEST_F(MusicXmlCreditsTest, UntypedCreditsComeBackWithTheirKindsAndTexts)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::missingSystemPython());
    const QDomDocument written =
        saveAsMusicXml(*m_lib, musicxmltest::fixturePath(QStringLiteral("piece_string_quartet_long.musicxml")),
                       m_dir.filePath(QStringLiteral("quartet")));
    EXPECT_EQ(creditsOf(written).join(QLatin1Char('\n')).toStdString(),
              QStringList({ QStringLiteral("title=Quartettsatz in G"),
                            QString::fromUtf8("subtitle=f\xC3\xBCr zwei Violinen, Viola und Violoncello"),
                            QStringLiteral("arranger=Bearbeitung: Paul Ritter"),
                            QStringLiteral("composer=Lene Hartwig"),
                            QString::fromUtf8("rights=\xC2\xA9 2026 Lene Hartwig") })
                  .join(QLatin1Char('\n'))
                  .toStdString());
    EXPECT_EQ(textsOf(written, QStringLiteral("work-title")), QStringList({ QStringLiteral("Quartettsatz in G") }));
    EXPECT_EQ(textsOf(written, QStringLiteral("movement-title")), QStringList({ QStringLiteral("Quartettsatz in G") }));
    EXPECT_EQ(textsOf(written, QStringLiteral("rights")), QStringList({ QString::fromUtf8("\xC2\xA9 2026 Lene Hartwig") }));
    EXPECT_EQ(creatorsOf(written),
              QStringList({ QStringLiteral("composer=Lene Hartwig"), QStringLiteral("arranger=Paul Ritter") }));
    EXPECT_EQ(textsOf(written, QStringLiteral("words")),
              QStringList({ QStringLiteral("Andante"), QStringLiteral("Fine"), QString::fromUtf8("pi\xC3\xB9 mosso"),
                            QStringLiteral("a tempo"), QStringLiteral("D.C. al Fine") }));
    EXPECT_EQ(written.elementsByTagName(QStringLiteral("score-part")).count(), 4);
    QStringList tempi;
    const QDomNodeList sounds = written.elementsByTagName(QStringLiteral("sound"));
    for (int i = 0; i < sounds.count(); ++i) {
        const QString tempo = sounds.at(i).toElement().attribute(QStringLiteral("tempo"));
        if (!tempo.isEmpty())
            tempi << tempo;
    }
    EXPECT_EQ(tempi, QStringList({ QStringLiteral("76"), QStringLiteral("92"), QStringLiteral("76") }));
}

// Without credits the page shows the title (movement or work title), the
// composer, a lyricist or arranger and the rights of the identification;
// saved as MusicXML they come back with their kinds, and the rights as the
// document's rights, also when they hold no copyright sign.
TEST_F(MusicXmlCreditsTest, TitleCreatorsAndRightsWithoutCreditsComeBack)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::missingSystemPython());
    const QByteArray header = "<work><work-title>Abendlied</work-title></work>"
                              "<identification><creator type=\"composer\">Ida Sommer</creator>"
                              "<creator type=\"lyricist\">Karl Winter</creator>"
                              "<rights>Alle Rechte vorbehalten</rights></identification>";
    const QString path = m_dir.filePath(QStringLiteral("nocredits.musicxml"));
    ASSERT_TRUE(musicxmltest::writeFile(
        path, musicxmltest::onePart({ QStringLiteral(
                                        "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type>"
                                        "</time><clef><sign>G</sign><line>2</line></clef></attributes>"
                                        "<note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration>"
                                        "<voice>1</voice><type>whole</type></note>") },
                                    QByteArray(), header)));
    const QDomDocument written = saveAsMusicXml(*m_lib, path, m_dir.filePath(QStringLiteral("nocredits")));
    EXPECT_EQ(creditsOf(written).join(QLatin1Char('\n')).toStdString(),
              QStringList({ QStringLiteral("title=Abendlied"), QStringLiteral("lyricist=Karl Winter"),
                            QStringLiteral("composer=Ida Sommer"), QStringLiteral("rights=Alle Rechte vorbehalten") })
                  .join(QLatin1Char('\n'))
                  .toStdString());
    EXPECT_EQ(textsOf(written, QStringLiteral("work-title")), QStringList({ QStringLiteral("Abendlied") }));
    EXPECT_EQ(textsOf(written, QStringLiteral("rights")), QStringList({ QStringLiteral("Alle Rechte vorbehalten") }));
    EXPECT_EQ(creatorsOf(written),
              QStringList({ QStringLiteral("composer=Ida Sommer"), QStringLiteral("lyricist=Karl Winter") }));
}

// A title holding a "#" (shown by the score as its page-number field, which
// the score format has no way to escape) is still the title when the page
// is written as MusicXML: no other credit takes its place or its kind, and
// the "#" stays in the text.
TEST_F(MusicXmlCreditsTest, ATitleWithAHashKeepsItsPlace)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::missingSystemPython());
    const QByteArray header =
        "<identification><creator type=\"composer\">Ida Sommer</creator></identification>"
        "<credit page=\"1\"><credit-words default-x=\"600\" default-y=\"1500\" font-size=\"20\" justify=\"center\" "
        "valign=\"top\">Studie #2</credit-words></credit>"
        "<credit page=\"1\"><credit-words default-x=\"600\" default-y=\"1450\" font-size=\"14\" justify=\"center\" "
        "valign=\"top\">in C</credit-words></credit>"
        "<credit page=\"1\"><credit-words default-x=\"1100\" default-y=\"1420\" font-size=\"12\" justify=\"right\">"
        "Ida Sommer</credit-words></credit>";
    const QString path = m_dir.filePath(QStringLiteral("hash.musicxml"));
    ASSERT_TRUE(musicxmltest::writeFile(
        path, musicxmltest::onePart({ QStringLiteral(
                                        "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type>"
                                        "</time><clef><sign>G</sign><line>2</line></clef></attributes>"
                                        "<note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration>"
                                        "<voice>1</voice><type>whole</type></note>") },
                                    QByteArray(), header)));
    const QDomDocument written = saveAsMusicXml(*m_lib, path, m_dir.filePath(QStringLiteral("hash")));
    EXPECT_EQ(creditsOf(written).join(QLatin1Char('\n')).toStdString(),
              QStringList({ QStringLiteral("title=Studie #2"), QStringLiteral("subtitle=in C"),
                            QStringLiteral("composer=Ida Sommer") })
                  .join(QLatin1Char('\n'))
                  .toStdString());
    EXPECT_EQ(textsOf(written, QStringLiteral("work-title")), QStringList({ QStringLiteral("Studie #2") }));
}
