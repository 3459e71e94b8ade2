// The score format's schema compiled into the library: score files the
// library saves pass xmllint's validation against it, and a file with an
// element the format does not know fails.
#include "../fileformat/XmlStateFixture.h"
#include "../model/ScoreText.h"

#include "RequiredTools.h"
#include "api/Zoreduv.h"
#include "drawobj/CBracketObj.h"
#include "drawobj/CGroupObj.h"
#include "drawobj/CLineObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CSlurObj.h"
#include "drawobj/CWedgeObj.h"
#include "drawobj/ChordSymbolProducer.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "view/XMLEdit.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace scoreschematest {

// Opens the saved score file as a zip archive and returns the bytes of its score.xml entry. An
// archive that does not open or has no such entry gives an empty array, which SavedScoresValidate
// checks for before validating.
QByteArray scoreXmlOf(const QString& path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(QStringLiteral("score.xml")))
        return QByteArray();
    QuaZipFile file(&zip);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// True only when the file opens and takes every byte: write() gives -1 on an error, which never
// equals the size. Opening for writing alone empties an existing file, so a second, shorter text
// under the same name leaves no tail of the first.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The drawing objects, a verse and a chord symbol on the chords of the first voice.
void decorate(Score* score)
{
    VozOvudo* voice = score->System(0)->GetStave(0)->GetVoice(0);
    QVector<NoteObj*> chords;
    for (int i = 0; i < voice->NNoteObjs(); ++i)
        if (voice->GetNoteObj(i)->IsChord())
            chords << voice->GetNoteObj(i);
    // Indexes up to 3 are used below. A first voice with fewer than four chords leaves the score
    // undecorated, with no error.
    if (chords.size() < 4)
        return;
    // Sets the owner before the owner gets the object. A range of 0 keeps whatever note range the
    // object was made with.
    auto attach = [](NoteObj* owner, DrawObj* obj, int range) {
        obj->SetOwner(owner);
        if (range > 0)
            obj->SetNoteRange(range);
        owner->InsertDrawObj(obj);
    };
    attach(chords[0], new CSimpleTextObj(chords[0], L"dolce"), 0);
    auto* line = new CLineObj(chords[0]);
    line->flags |= DrawObj::BehindNotesFlag;
    attach(chords[0], line, 1);
    attach(chords[1], new CSlurObj(chords[1]), 1);
    attach(chords[2], new CWedgeObj(chords[2], true), 1);
    attach(chords[2], new CBracketObj(chords[2]), 1);
    ChordSymbolProducer producer;
    attach(chords[3], producer.createSymbol(QStringLiteral("G"), QStringLiteral("7"), QStringLiteral("B")), 0);
    // Verse 0 gets a syllable without a hyphen and verse 1 one with it, so the score carries both
    // settings. The cast holds because the list has only objects whose IsChord() was true.
    for (int verse = 0; verse < 2; ++verse) {
        LyricSyllable syllable;
        syllable.text = QStringLiteral("la");
        syllable.hyphen = verse == 1;
        static_cast<NChord*>(chords[1])->SetVerse(verse, syllable);
    }
    auto* title = new CSimpleTextObj(score->PageBackground(), L"Seite #");
    title->SetPageFilter(true, false, false);
    attach(score->PageBackground(), title, 0);
}

} // namespace scoreschematest

class ScoreSchemaTest : public XmlStateTest
{
protected:
    void SetUp() override
    {
        XmlStateTest::SetUp();
        // Gives an empty path when the tool is not installed; SetUp does not fail on that, as each
        // test asks for xmllint itself.
        xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        ASSERT_TRUE(dir.isValid());
        QFile schema(QString::fromLatin1(XMLEdit::SchemaResource));
        ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
        // xmllint runs as a process of its own and cannot read a resource inside this program, so
        // the schema is copied to a real file in the temporary directory.
        schemaPath = dir.filePath(QStringLiteral("score.xsd"));
        ASSERT_TRUE(scoreschematest::writeFile(schemaPath, schema.readAll()));
    }

    // Runs xmllint on the score XML text; true when it validates, with the tool's words in *output.
    bool validates(const QByteArray& xml, const QString& name, QString* output)
    {
        const QString path = dir.filePath(name);
        if (!scoreschematest::writeFile(path, xml))
            return false;
        QProcess tool;
        // xmllint writes its complaints to the error channel. Merged, they arrive in readAll() and
        // so in *output, where UnknownElementsFail looks for the element's name.
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--schema"), schemaPath, path});
        if (!tool.waitForFinished(30000))
            return false;
        *output = QString::fromUtf8(tool.readAll());
        // A crashed process has no meaningful exit code, so a normal exit is required as well as
        // code 0.
        return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    }

    Zoreduv library;
    QTemporaryDir dir;
    QString xmllint;
    QString schemaPath;
};

TEST_F(ScoreSchemaTest, SavedScoresValidate)
{
    ONDIVO_REQUIRE_TOOLS("xmllint");
    const struct {
        const char* name;
        QStringList systems;
        // Null for a score that is saved as parsed; the loop tests for it, since calling an empty
        // std::function throws.
        std::function<void(Score*)> change;
    } cases[] = {
        {"one voice", {QStringLiteral("treble 4/4 c4 d e f | g2 r2 |")}, nullptr},
        {"staves, voices and signatures",
         {QStringLiteral("treble key:8 3/4 c4 d e | <c e g>2. || ; bass 3/4 c,2 r4 | c,2. |."),
          QStringLiteral("treble 3/4 c8t d e f4 g~ | g2. & r4 c'2 | r2. ; bass 3/4 r2. | r2.")},
         [](Score* score) {
             score->resolveStaveCollisions = true;
             score->useAutoPlacement = true;
         }},
        {"drawing objects, verses and page objects",
         {QStringLiteral("treble 4/4 c4 d e f | g4 a b c' |")}, scoreschematest::decorate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Score> score(scoretext::score(c.systems));
        if (c.change)
            c.change(score.get());
        score->UpdateScoreNode(6);
        const QString file = dir.filePath(QStringLiteral("saved.zrdx"));
        ASSERT_TRUE(score->SaveScoreFile(file, -1, -1)) << score->saveError.toStdString();
        const QByteArray xml = scoreschematest::scoreXmlOf(file);
        ASSERT_FALSE(xml.isEmpty());
        QString output;
        EXPECT_TRUE(validates(xml, QStringLiteral("score.xml"), &output)) << output.toStdString();
    }
}

TEST_F(ScoreSchemaTest, UnknownElementsFail)
{
    ONDIVO_REQUIRE_TOOLS("xmllint");
    std::unique_ptr<Score> score(scoretext::score({QStringLiteral("treble 4/4 c4 d e f |")}));
    scoreschematest::decorate(score.get());
    score->UpdateScoreNode(6);
    const QString file = dir.filePath(QStringLiteral("saved.zrdx"));
    ASSERT_TRUE(score->SaveScoreFile(file, -1, -1)) << score->saveError.toStdString();
    const QByteArray xml = scoreschematest::scoreXmlOf(file);
    QString output;
    // The unchanged text has to pass first; only then can a failure below be put down to the
    // inserted element.
    ASSERT_TRUE(validates(xml, QStringLiteral("good.xml"), &output)) << output.toStdString();
    const struct {
        const char* where;
        const char* before;
    } cases[] = {{"in the score", "<systems>"}, {"in a staff", "<voices>"}, {"in a drawing object", "<basic"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        QByteArray bad = xml;
        // Takes the first place where the text occurs, -1 if nowhere. The new element is closed in
        // itself and goes in front of a start tag, so the file stays well-formed XML and only the
        // schema can reject it.
        const int at = bad.indexOf(c.before);
        ASSERT_GE(at, 0);
        bad.insert(at, "<unknownThing/>");
        EXPECT_FALSE(validates(bad, QStringLiteral("bad.xml"), &output));
        EXPECT_TRUE(output.contains(QStringLiteral("unknownThing"))) << output.toStdString();
    }
}
