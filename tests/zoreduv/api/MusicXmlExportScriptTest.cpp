// The MusicXML script (py-ext/musicxml/export.py, the copy that the build puts
// beside the program) run by python3 on a score file that the library writes:
// two voices on one staff and a second staff, a pickup, a tie over a barline,
// a triplet, hidden rests, chord symbols, the tempo and the final barline
// arrive in plain and compressed MusicXML; xmllint finds the documents
// well-formed and a Python reading of them (musicxml_summary.py) lists the
// expected parts, measures, notes and harmonies. Failures raise, end the
// script with the traceback and leave no target or temporary file behind.
#include "../layout/ZoreduvLayoutTestSupport.h"
#include "../model/ScoreText.h"

#include "RequiredTools.h"
#include "api/Zoreduv.h"
#include "base/Clef.h"
#include "base/ScoreLayoutTemplateParams.h"
#include "drawobj/CTransposableObj.h"
#include "fileformat/XmlNode.h"
#include "layout/ZoreduvLayout.h"
#include "model/NChord.h"
#include "model/Rest.h"
#include "model/ScoreXmlContext.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <gtest/gtest.h>

namespace {

void musicXmlScriptTestMessage(const QString&) {}

// Chord symbols as the score file holds them: a drawing object marked as chord
// symbol, a group of texts (root letter, accidental glyphs of the music font,
// the raised suffix, "/" and the bass), or a transposable object of such
// groups that shows the variant named by its "base".
QByteArray musicXmlScriptTestText(const char* text, const char* face, int height)
{
    return QByteArrayLiteral("<drawObj><text x=\"0\" y=\"-3.5\"><font face=\"") + face + "\" height=\""
        + QByteArray::number(height) + "\" /><content>" + text + "</content></text></drawObj>";
}

QByteArray musicXmlScriptTestGroup(const QByteArray& texts)
{
    return QByteArrayLiteral("<group>") + texts + "</group>";
}

QByteArray musicXmlScriptTestSymbol(const QByteArray& object)
{
    return QByteArrayLiteral("<drawObjects><drawObj>") + object
        + "<basic placementHint=\"chordSymbol\" yPlacement=\"above\" /></drawObj></drawObjects>";
}

void musicXmlScriptTestAttach(NoteObj* obj, const QByteArray& xml)
{
    const XmlNode list = XmlNode::parseString(xml, "drawObjects");
    ASSERT_FALSE(list.isEmpty()) << xml.constData();
    ASSERT_TRUE(ScoreXml::readDrawObjects(obj, list)) << xml.constData();
    ASSERT_EQ(obj->NDrawObjs(), list.childCount("drawObj")) << xml.constData();
}

QByteArray musicXmlScriptTestReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class MusicXmlExportScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFileInfo::exists(script)) << "the build copies the script beside the program";
        previous = ScoreFileContainer::setMessageHandler(&musicXmlScriptTestMessage);
        ONDIVO_REQUIRE_PRESENT(testsupport::missingSystemPython());
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Mein Ordner")));
        base = dir.filePath(QStringLiteral("Mein Ordner/Stück"));
        writeScore(base + QStringLiteral(".zrdx"));
    }

    void TearDown() override { ScoreFileContainer::setMessageHandler(previous); }

    // The piece in 4/4 with a pickup of a quarter: the upper staff with two
    // voices (the lower one with a filler and a hidden rest), the lower staff
    // in the bass clef; a triplet, a tie over the barline, four chord symbols.
    void writeScore(const QString& path, Zoreduv::filetypezovadav kind = Zoreduv::FileScoreXml)
    {
        Zoreduv lib(QStringLiteral("de"));
        ZoreduvDoc* doc = lib.createEmptyDoc(QStringLiteral("doc"));
        ASSERT_NE(doc, nullptr) << lib.lastError().toStdString();
        ScoreLayoutTemplateParams params;
        params.voices = {2, 1};
        doc->layout()->createEmptyTemplate(params, layoutTestTemplate({Clef::createTreble(), Clef::createBass()},
                                                                      {QStringLiteral("Oben"), QStringLiteral("Unten")}));
        Score* score = ZoreduvDoc::score(doc);
        System* system = score->System(0);
        VozOvudo* upper = system->GetStave(0)->GetVoice(0);
        VozOvudo* lower = system->GetStave(0)->GetVoice(1);
        scoretext::fillCompact(upper, QStringLiteral("g,4 bar c4 d e8t f8t g8t e4~ | e2 fis4 g4 |."));
        scoretext::fillCompact(lower, QStringLiteral("s4 bar c2 r2 | g,1 |."));
        scoretext::fillCompact(system->GetStave(1)->GetVoice(0), QStringLiteral("r4 bar c1 | g,2 <c e>2 |."));

        // The chord symbols: C on the first full bar, Am7/E on the tied E,
        // B flat (root with the music font's flat glyph) on the second bar and
        // a transposable D7 on the F sharp.
        int signatures = 0;
        while (!upper->objects.at(signatures)->IsChord())
            ++signatures;
        musicXmlScriptTestAttach(upper->objects.at(signatures + 2),
                                 musicXmlScriptTestSymbol(musicXmlScriptTestGroup(
                                     musicXmlScriptTestText("C", "Times New Roman", 10))));
        musicXmlScriptTestAttach(
            upper->objects.at(signatures + 7),
            musicXmlScriptTestSymbol(musicXmlScriptTestGroup(musicXmlScriptTestText("A", "Times New Roman", 10)
                                                             + musicXmlScriptTestText("m7", "Times New Roman", 7)
                                                             + musicXmlScriptTestText("/", "Times New Roman", 18)
                                                             + musicXmlScriptTestText("E", "Times New Roman", 10))));
        musicXmlScriptTestAttach(upper->objects.at(signatures + 8),
                                 musicXmlScriptTestSymbol(musicXmlScriptTestGroup(
                                     musicXmlScriptTestText("B", "Times New Roman", 10)
                                     + musicXmlScriptTestText("Q", "zovadav3", 12))));
        // A transposable object holds a variant for each of its twelve roots.
        QByteArray variants;
        for (int slot = 4; slot <= 15; ++slot) {
            const QByteArray root(CTransposableObj::RootName(slot));
            variants += "<drawObj base=\"" + root + "\">"
                + musicXmlScriptTestGroup(musicXmlScriptTestText(root.constData(), "Times New Roman", 10)
                                          + musicXmlScriptTestText("7", "Times New Roman", 7))
                + "</drawObj>";
        }
        musicXmlScriptTestAttach(upper->objects.at(signatures + 9),
                                 musicXmlScriptTestSymbol("<transposable base=\"D\">" + variants + "</transposable>"));
        // The half rest of the lower voice is hidden (not a filler).
        for (NoteObj* obj : qAsConst(lower->objects)) {
            if (obj->IsRest() && !static_cast<Rest*>(obj)->IsFiller())
                static_cast<Rest*>(obj)->SetInvisible(true);
        }
        // The tempo of the system, and a tempo mark on the F sharp.
        system->SetTempo(96.0f, 0);
        static_cast<NChord*>(upper->objects.at(signatures + 9))->SetTempo(0, 108.0f);
        score->Synchronize(0);
        score->UpdateScoreNode(6);
        ASSERT_TRUE(lib.saveDoc(doc, path, kind)) << lib.lastError().toStdString();
        lib.closeDoc(doc);
    }

    // Runs the script with the arguments; answers its exit code and keeps its
    // error output.
    int run(const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral(ONDIVO_SYSTEM_PYTHON), QStringList{script} + arguments);
        if (!process.waitForFinished(60000))
            return -1;
        errors = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // The compact reading of a MusicXML file, or the checker's complaint.
    QStringList summary(const QString& path)
    {
        QProcess process;
        process.start(QStringLiteral(ONDIVO_SYSTEM_PYTHON), {QStringLiteral(ONDIVO_MUSICXML_SUMMARY), path});
        if (!process.waitForFinished(60000))
            return {QStringLiteral("the checker did not finish")};
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        if (process.exitCode() != 0)
            return {QString::fromUtf8(process.readAllStandardError())};
        return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // xmllint's verdict on a document (for a compressed file on its score
    // and its container); empty when well-formed.
    QString lint(const QString& path)
    {
        QStringList files{path};
        if (path.endsWith(QLatin1String(".mxl"))) {
            files.clear();
            QuaZip zip(path);
            if (!zip.open(QuaZip::mdUnzip))
                return QStringLiteral("not a zip");
            for (const QString& name : zip.getFileNameList()) {
                if (name == QLatin1String("mimetype"))
                    continue;
                QuaZipFile entry(path, name);
                if (!entry.open(QIODevice::ReadOnly))
                    return QStringLiteral("unreadable entry ") + name;
                const QString copy = dir.filePath(QStringLiteral("lint-") + QFileInfo(name).fileName());
                QFile out(copy);
                if (!out.open(QIODevice::WriteOnly) || out.write(entry.readAll()) < 0)
                    return QStringLiteral("cannot copy ") + name;
                files << copy;
            }
        }
        QProcess process;
        process.start(QStandardPaths::findExecutable(QStringLiteral("xmllint")), QStringList{QStringLiteral("--noout")} + files);
        if (!process.waitForFinished(60000))
            return QStringLiteral("xmllint did not finish");
        return process.exitCode() == 0 ? QString() : QString::fromUtf8(process.readAllStandardError());
    }

    // The names in the folder of the score besides the score itself.
    QStringList othersInFolder() const
    {
        QStringList names = QDir(QFileInfo(base).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QFileInfo(base).fileName() + QStringLiteral(".zrdx"));
        return names;
    }

    QTemporaryDir dir;
    ScoreFileContainer::MessageHandler previous = nullptr;
    QString base;
    QString errors;
    const QString script = QStringLiteral(ONDIVO_BIN_DIR "/py-ext/musicxml/export.py");
};

// What the checker reads from the piece: divisions 3 (triplet eighths of 1),
// the pickup as measure 0, the hidden rests, the tie over the barline, the
// chord symbols before their notes, the tempo mark and the final barline.
const QStringList kMusicXmlScriptTestPiece = {
    // The staves have no instrument names: the parts' names are empty (and
    // hidden), not their ids.
    QStringLiteral("part Oben "),
    QStringLiteral("Oben 0* div=3 key=0 4/4 G2 | v1 @96 G4q:3 | v2 hq:3"),
    QStringLiteral("Oben 1 | v1 [C:major] C5q:3 D5q:3 (E5e:1t F5e:1t G5e:1t) [A:minor-seventh'm7'/E] E5q:3~"
                   " | v2 C5h:6 hh:6"),
    QStringLiteral("Oben 2 | v1 [Bb:major] -E5h:6 @108 [D:dominant'7'] F#5q:3 G5q:3 | v2 G4w:12 | ||end"),
    QStringLiteral("part Unten "),
    QStringLiteral("Unten 0* div=3 key=0 4/4 F4 | v1 rq:3"),
    QStringLiteral("Unten 1 | v1 C3w:12"),
    QStringLiteral("Unten 2 | v1 G2h:6 C3h:6+E3h:6 | ||end"),
};

} // namespace

TEST_F(MusicXmlExportScriptTest, ThePieceArrivesInPlainAndCompressedMusicXml)
{
    ONDIVO_REQUIRE_TOOLS("xmllint");
    for (const char* extension : {".musicxml", ".xml", ".mxl"}) {
        SCOPED_TRACE(extension);
        const QString target = base + QLatin1String(extension);
        ASSERT_EQ(run({QStringLiteral("-l1"), QStringLiteral("-f") + base, QStringLiteral("-o") + target}), 0)
            << errors.toStdString();
        EXPECT_EQ(lint(target), QString());
        EXPECT_EQ(summary(target).join(QLatin1Char('\n')).toStdString(), kMusicXmlScriptTestPiece.join(QLatin1Char('\n')).toStdString());
    }
    const QByteArray plain = musicXmlScriptTestReadAll(base + QStringLiteral(".musicxml"));
    EXPECT_TRUE(plain.contains("<page-width>1166.67</page-width>")) << "A4 at 7.2 mm a staff";
    EXPECT_TRUE(plain.contains("<page-height>1650.00</page-height>"));
    EXPECT_TRUE(plain.contains("<sound tempo=\"96\" />"));
    // Only the targets lie beside the score: no temporary file is left.
    EXPECT_EQ(othersInFolder(), QStringList({QStringLiteral("Stück.musicxml"), QStringLiteral("Stück.mxl"),
                                             QStringLiteral("Stück.xml")}));
}

TEST_F(MusicXmlExportScriptTest, TheOlderScoreFormatsGiveTheSameMusicXml)
{
    // Generations before XML 4 cannot mark a drawing object as chord symbol:
    // their export has the same notes without the harmonies.
    QStringList withoutHarmonies;
    for (const QString& line : kMusicXmlScriptTestPiece)
        withoutHarmonies.append(QString(line).remove(QRegularExpression(QStringLiteral("\\[[^\\]]*\\] "))));
    for (const Zoreduv::filetypezovadav kind : {Zoreduv::FileScoreXml4, Zoreduv::FileScoreXml3, Zoreduv::FileScoreXml2}) {
        SCOPED_TRACE(int(kind));
        const QStringList expected = kind == Zoreduv::FileScoreXml4 ? kMusicXmlScriptTestPiece : withoutHarmonies;
        const QString older = dir.filePath(QStringLiteral("Aelter%1").arg(int(kind)));
        writeScore(older + QStringLiteral(".zrdx"), kind);
        ASSERT_EQ(run({QStringLiteral("-f") + older, QStringLiteral("-o") + older + QStringLiteral(".mxl")}), 0)
            << errors.toStdString();
        EXPECT_EQ(summary(older + QStringLiteral(".mxl")).join(QLatin1Char('\n')).toStdString(),
                  expected.join(QLatin1Char('\n')).toStdString());
    }
}

TEST_F(MusicXmlExportScriptTest, TheLibrarysArgumentStringAndASecondExportReplacingTheFirst)
{
    // The library hands the arguments over as one string with quoted paths
    // (-l%1 "-f%2" "-o%3"); the source may also be named with its extension.
    const QString target = base + QStringLiteral(".musicxml");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older export");
    old.close();
    ASSERT_EQ(run({QStringLiteral("-l5 \"-f%1\" \"-o%2\"").arg(base, target)}), 0) << errors.toStdString();
    EXPECT_EQ(summary(target).join(QLatin1Char('\n')).toStdString(), kMusicXmlScriptTestPiece.join(QLatin1Char('\n')).toStdString());
    ASSERT_EQ(run({QStringLiteral("-f") + base + QStringLiteral(".zrdx"), QStringLiteral("-o") + target}), 0)
        << errors.toStdString();
    EXPECT_EQ(summary(target).join(QLatin1Char('\n')).toStdString(), kMusicXmlScriptTestPiece.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(othersInFolder(), QStringList{QStringLiteral("Stück.musicxml")});
}

TEST_F(MusicXmlExportScriptTest, FailuresRaiseAndLeaveNoTarget)
{
    const QString folder = QFileInfo(base).absolutePath();
    QFile broken(folder + QStringLiteral("/Kaputt.zrdx"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no zip at all");
    broken.close();
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("Ziel.musicxml")));

    struct Case
    {
        const char* what;
        QString source;
        QString target;
        const char* message;
    };
    const Case cases[] = {
        {"missing source", folder + QStringLiteral("/Fehlt"), folder + QStringLiteral("/Fehlt.musicxml"),
         "Die Partiturdatei fehlt"},
        {"source not a score file", folder + QStringLiteral("/Kaputt"), folder + QStringLiteral("/Kaputt.mxl"),
         "kein gültiges Archiv"},
        {"folder of the target missing", base, folder + QStringLiteral("/nicht da/Stück.musicxml"),
         "FileNotFoundError"},
        {"target is a folder", base, folder + QStringLiteral("/Ziel.musicxml"), "IsADirectoryError"},
        {"unknown extension", base, folder + QStringLiteral("/Stück.txt"), "Unbekannte Endung der Zieldatei"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(run({QStringLiteral("-l1"), QStringLiteral("-f") + c.source, QStringLiteral("-o") + c.target}), 0);
        EXPECT_TRUE(errors.contains(QLatin1String("Traceback"))) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QString::fromUtf8(c.message))) << errors.toStdString();
        EXPECT_FALSE(QFileInfo(c.target).isFile());
    }
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/Ziel.musicxml")).isDir());
    EXPECT_EQ(musicXmlScriptTestReadAll(folder + QStringLiteral("/Kaputt.zrdx")), QByteArray("no zip at all"));
    // Nothing but the score, the broken file and the folder: no temporary file.
    EXPECT_EQ(othersInFolder(), QStringList({QStringLiteral("Kaputt.zrdx"), QStringLiteral("Ziel.musicxml")}));
}
