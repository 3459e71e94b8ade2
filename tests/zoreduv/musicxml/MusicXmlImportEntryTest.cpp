// The MusicXML import's entry: which inputs it reads (plain and packed
// MusicXML, by extension and encoding), the score file it writes, its error
// codes, and the refusal of hostile input before any conversion.
#include "MusicXmlTestSupport.h"

#include "musicxml/M2M.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace musicxmlentrytest {

using musicxmltest::Conversion;

// Files are written into a temporary input folder and put through musicxmltest::convert, and the
// tests then compare the result code, the error text and what lies in the output folder. One table
// covers the kinds of input with their errors, another covers input that must be refused with a
// given reason. A third test needs no files, since it only compares the names that M2M derives
// from path strings. The score below, one 4/4 bar with a whole note, is the valid content on which
// the cases vary the file name, the encoding or the package around it.
const QByteArray kSmallScore = musicxmltest::onePart(
    { "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>"
      "<note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration><voice>1</voice><type>whole</type></note>" });

// Input and output live in separate folders, so a listing of the output shows only what a
// conversion wrote. Both are deleted with their contents when the fixture is destroyed after each
// test.
class MusicXmlImportEntryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no case works with a
        // folder that could not be created.
        ASSERT_TRUE(m_in.isValid());
        ASSERT_TRUE(m_out.isValid());
    }

    QString in(const QString& name) const { return m_in.filePath(name); }
    QStringList outNames() const { return QDir(m_out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    QTemporaryDir m_in;
    QTemporaryDir m_out;
};

// One row of the input table. The label appears only in the failure trace; the file is a bare name
// that in() joins to the input folder.
struct EntryCase
{
    const char* label;
    QString file;             // written by the case's set-up into the input folder
    int result;               // 0 converted, 1 failed
    // An empty part is contained in every string, so a failing row with "" would check only the
    // prefix of the error. Rows with result 0 don't use it: there the error must be empty.
    QString errorPart;        // a part of the error text ("" for none)
};

TEST_F(MusicXmlImportEntryTest, InputKindsAndTheirErrors)
{
    // The inputs, each a small valid score unless the case is about the content.
    ASSERT_TRUE(musicxmltest::writePackage(in("Song.MXL"), { { "META-INF/container.xml", musicxmltest::containerXml({ "song.xml" }) },
                                                             { "song.xml", kSmallScore } }));
    ASSERT_TRUE(musicxmltest::writeFile(in("song.MusicXML"), kSmallScore));
    ASSERT_TRUE(musicxmltest::writeFile(in("noextension"), kSmallScore));
    ASSERT_TRUE(musicxmltest::writeFile(in("song.txt"), kSmallScore));
    // Both files begin with a byte order mark and then hold the same UTF-16 code units, high byte
    // first in one and low byte first in the other: '<' (U+003C) becomes 00 3C and 3C 00. Only the
    // little-endian file is expected to convert.
    QByteArray be("\xFE\xFF", 2), le("\xFF\xFE", 2);
    for (const QChar c : QString::fromUtf8(kSmallScore)) {
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xFF);
        le += char(c.unicode() & 0xFF);
        le += char(c.unicode() >> 8);
    }
    ASSERT_TRUE(musicxmltest::writeFile(in("be.xml"), be));
    ASSERT_TRUE(musicxmltest::writeFile(in("le.xml"), le));
    // Well-formed on purpose, so that the refusal comes from the root element and not from the XML
    // parser, unlike the next input, whose tags are never closed.
    ASSERT_TRUE(musicxmltest::writeFile(in("timewise.xml"), "<?xml version=\"1.0\"?><score-timewise><part-list/></score-timewise>"));
    ASSERT_TRUE(musicxmltest::writeFile(in("broken.musicxml"), "<score-partwise><part-list>"));
    // The container lists the PDF before the score, so this converts only if the import goes past
    // the first root file to the one that holds music.
    ASSERT_TRUE(musicxmltest::writePackage(in("pdffirst.mxl"),
                                           { { "META-INF/container.xml", musicxmltest::containerXml({ "print/score.pdf", "music/score.xml" }) },
                                             { "print/score.pdf", "%PDF-1.4" },
                                             { "music/score.xml", kSmallScore } }));
    // The package does hold score.xml and the container names it second, yet the dotless first
    // path is expected to fail the whole file.
    ASSERT_TRUE(musicxmltest::writePackage(in("nodot.mxl"), { { "META-INF/container.xml", musicxmltest::containerXml({ "score", "score.xml" }) },
                                                              { "score.xml", kSmallScore } }));
    ASSERT_TRUE(musicxmltest::writePackage(in("missingroot.mxl"), { { "META-INF/container.xml", musicxmltest::containerXml({ "gone.xml" }) } }));
    ASSERT_TRUE(musicxmltest::writePackage(in("nocontainer.mxl"), { { "score.xml", kSmallScore } }));
    // Plain MusicXML under the packed extension: the expected error shows that the extension, not
    // the content, decides how a file is read.
    ASSERT_TRUE(musicxmltest::writeFile(in("notazip.mxl"), kSmallScore));

    const EntryCase cases[] = {
        { "packed, extension in capitals", "Song.MXL", 0, "" },
        { "plain, extension in mixed case", "song.MusicXML", 0, "" },
        { "no extension", "noextension", 1, ": filename has no extension" },
        { "another extension", "song.txt", 1, ": error in MusicXML file:\n" },
        { "UTF-16 big endian", "be.xml", 1, "Utf-16 (unicode big endian)?" },
        { "UTF-16 little endian", "le.xml", 0, "" },
        { "timewise score", "timewise.xml", 1, "First Tag should be 'score-partwise'" },
        { "not well-formed", "broken.musicxml", 1, "not a valid score-partwise MusicXML file:\nXML Parsing error" },
        { "a .pdf root file before the music", "pdffirst.mxl", 0, "" },
        { "a full-path without a dot", "nodot.mxl", 1, "error in packed mxl file" },
        { "a root file the package lacks", "missingroot.mxl", 1, "error in mxl file Meta-inf" },
        { "no container description", "nocontainer.mxl", 1, "error in packed mxl file" },
        { "not a zip", "notazip.mxl", 1, "not a valid packed score-partwise MusicXML file" },
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each row gets its own output folder. In a shared one, the file written by an earlier row
        // would break both the exact listing and the check for emptiness.
        QTemporaryDir out;
        ASSERT_TRUE(out.isValid());
        const Conversion result = musicxmltest::convert(in(c.file), out.path());
        EXPECT_EQ(result.result, c.result) << result.error.toStdString();
        const QStringList written = QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        if (c.result == 0) {
            EXPECT_TRUE(result.error.isEmpty());
            // completeBaseName cuts only the last extension, so Song.MXL must give Song.zrdx with
            // the case of the name kept.
            const QString expected = QFileInfo(c.file).completeBaseName() + QStringLiteral(".zrdx");
            // Comparing the whole listing also catches a leftover temporary file beside the score.
            EXPECT_EQ(written, QStringList{ expected });
            EXPECT_EQ(result.outputEntries, QStringList{ QStringLiteral("score.xml") });
            EXPECT_EQ(QByteArray(result.score.name()), QByteArray("score"));
            // The single whole note of kSmallScore must arrive as exactly one chord; this catches
            // a conversion that succeeds but loses the music.
            EXPECT_EQ(musicxmltest::elementsAt(result.score, "systems/system/staves/staff/voices/voice/noteObjects/chord").size(), 1);
        } else {
            // The message names the input by its full path as it was passed in, followed by the
            // reason checked next.
            EXPECT_TRUE(result.error.startsWith(QStringLiteral("Could not read file ") + in(c.file) + QStringLiteral(": ")))
                << result.error.toStdString();
            EXPECT_TRUE(result.error.contains(c.errorPart)) << result.error.toStdString();
            EXPECT_TRUE(written.isEmpty()) << written.join(QLatin1Char(' ')).toStdString();
        }
    }
    // Another extension converts nothing and says no more than the code's text.
    QTemporaryDir out;
    // The table checks with contains, which would miss details added after the text; endsWith pins
    // that nothing follows it.
    const Conversion txt = musicxmltest::convert(in("song.txt"), out.path());
    EXPECT_TRUE(txt.error.endsWith(QStringLiteral("error in MusicXML file:\n"))) << txt.error.toStdString();
}

TEST(MusicXmlImportNames, BaseAndOutputNamesTakeThePartAfterTheLastSlash)
{
    // Only the last extension is replaced, so Lied.v2.mxl keeps its .v2, and the dot in the folder
    // name b.c plays no part.
    const struct
    {
        const char* path;
        const char* base;
        const char* output;
    } cases[] = {
        { "/music/Song.xml", "Song.xml", "Song.zrdx" },
        { "Song.musicxml", "Song.musicxml", "Song.zrdx" },
        { "/a/b.c/Lied.v2.mxl", "Lied.v2.mxl", "Lied.v2.zrdx" },
        // A backslash is an ordinary character of a file name here.
        { "/music/C:\\tmp\\Song.xml", "C:\\tmp\\Song.xml", "C:\\tmp\\Song.zrdx" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(M2M::baseName(QString::fromUtf8(c.path)), QString::fromUtf8(c.base));
        // outputName gets the full path as well, so it has to drop the folders itself.
        EXPECT_EQ(M2M::outputName(QString::fromUtf8(c.path)), QString::fromUtf8(c.output));
    }
}

struct HostileCase
{
    const char* label;
    QString file;
    QByteArray content;     // empty: the case's file is written apart
    const char* reason;     // a part of the error text
};

// Puts the given attributes into the single measure of an otherwise ordinary score, so that the
// table rows differ only in the value under test.
QByteArray hostileScore(const QByteArray& attributes, const QByteArray& notes = QByteArray())
{
    return musicxmltest::onePart({ QString::fromUtf8("<attributes>" + attributes + "</attributes>" + notes) });
}

TEST_F(MusicXmlImportEntryTest, HostileInputIsRefusedBeforeConversion)
{
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE score-partwise [\n <!ENTITY lol \"lol\">\n";
    // Each entity refers ten times to the one before it, and lol1 to the plain lol, whose
    // reference has no number. Expanded, lol9 would be 10^9 copies of three letters, about 3 GB.
    // The expected error names the declarations, so the refusal must come before any expansion.
    for (int i = 1; i <= 9; ++i) {
        laughs += " <!ENTITY lol" + QByteArray::number(i) + " \"";
        for (int k = 0; k < 10; ++k)
            laughs += "&lol" + (i > 1 ? QByteArray::number(i - 1) : QByteArray()) + ";";
        laughs += "\">\n";
    }
    laughs += "]>\n<score-partwise><work><work-title>&lol9;</work-title></work><part-list/></score-partwise>\n";
    // The entity points to a local file and is used in the title. The refusal is expected for the
    // declaration itself, so the file's text can't reach a score.
    const QByteArray external = "<?xml version=\"1.0\"?>\n<!DOCTYPE score-partwise [ <!ENTITY secret SYSTEM "
                                "\"file:///etc/passwd\"> ]>\n<score-partwise><work><work-title>&secret;</work-title>"
                                "</work><part-list/></score-partwise>\n";
    // With the root and the credit around them, the 100 elements reach level 102, well over the
    // limit of 64. All tags are closed, so the depth is the reason for the refusal and not broken
    // XML.
    QByteArray deep = "<?xml version=\"1.0\"?>\n<score-partwise><part-list/><credit>";
    for (int i = 0; i < 100; ++i)
        deep += "<x>";
    for (int i = 0; i < 100; ++i)
        deep += "</x>";
    deep += "</credit></score-partwise>";

    // A packed file whose root entry inflates beyond the bound.
    QByteArray huge = "<?xml version=\"1.0\"?><score-partwise>";
    // Spaces are valid between the tags and compress very well, so the package stays small while
    // its entry inflates to just over 70 MiB, above the bound of 64 MiB.
    huge += QByteArray(70 * 1024 * 1024, ' ');
    huge += "</score-partwise>";
    ASSERT_TRUE(musicxmltest::writePackage(in("huge.mxl"), { { "META-INF/container.xml", musicxmltest::containerXml({ "huge.xml" }) },
                                                             { "huge.xml", huge } }));
    // Frees the 70 MiB before the conversions run; the package is already on disk.
    huge.clear();

    const HostileCase cases[] = {
        { "billion laughs", "laughs.xml", laughs, "entity declarations are refused" },
        { "external entity", "external.musicxml", external, "entity declarations are refused" },
        { "internal subset without entities", "subset.xml",
          "<?xml version=\"1.0\"?><!DOCTYPE score-partwise [ <!ELEMENT x ANY> ]><score-partwise><part-list/></score-partwise>",
          "internal subset" },
        { "100 levels of nesting", "deep.xml", deep, "nested deeper than 64 levels" },
        { "70 MiB root entry", "huge.mxl", QByteArray(), "inflates to more than 64 MiB" },
        { "divisions 0", "div0.xml", hostileScore("<divisions>0</divisions>"), "divisions 0 lie outside 1 to 8388607" },
        { "divisions 10^9", "div9.xml", hostileScore("<divisions>1000000000</divisions>"), "divisions 1000000000" },
        { "a time of 10^6 beats", "beats.xml", hostileScore("<divisions>1</divisions><time><beats>1000000</beats><beat-type>4</beat-type></time>"),
          "a time of 1000000 beats" },
        { "a multiple rest of 10^6 bars", "multirest.xml",
          hostileScore("<divisions>1</divisions><measure-style><multiple-rest>1000000</multiple-rest></measure-style>"),
          "a multiple-rest of 1000000 measures" },
        { "a measure repeat of 10^6 bars", "repeat.xml",
          hostileScore("<divisions>1</divisions><measure-style><measure-repeat type=\"start\">1000000</measure-repeat></measure-style>"),
          "a measure-repeat of 1000000 measures" },
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.label);
        // huge.mxl was written above as a package, and writing its empty content here would
        // replace it with an empty file.
        if (!c.content.isEmpty())
            ASSERT_TRUE(musicxmltest::writeFile(in(c.file), c.content));
        QTemporaryDir out;
        ASSERT_TRUE(out.isValid());
        const Conversion result = musicxmltest::convert(in(c.file), out.path());
        EXPECT_EQ(result.result, 1);
        EXPECT_TRUE(result.error.contains(QStringLiteral("error in MusicXML file:\n"))) << result.error.toStdString();
        // The reason is checked as well as the general text, so a file refused for some other
        // cause doesn't pass.
        EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.reason))) << result.error.toStdString();
        // A refusal must leave no file behind, not even an unfinished one.
        EXPECT_TRUE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    // A DOCTYPE with only public and system identifiers is read (and nothing is fetched).
    ASSERT_TRUE(musicxmltest::writeFile(
        in("public.xml"), QByteArray(kSmallScore).replace("<score-partwise", "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD "
                                                                             "MusicXML 4.0 Partwise//EN\" \"http://www.musicxml.org/dtds/partwise.dtd\">\n<score-partwise")));
    // The search text has no slash, so the closing tag doesn't match and the DOCTYPE stands once,
    // right before the root element. The replacement works on a copy, which leaves kSmallScore
    // unchanged.
    EXPECT_EQ(musicxmltest::convert(in("public.xml"), m_out.path()).result, 0);
}

} // namespace musicxmlentrytest
