// The export piece (ExportTestPiece.h) built by the export score builder and
// saved as plain and compressed MusicXML through the score library's saveDoc,
// which runs our script (the copy beside the program) in the embedded
// interpreter of the Python bridge: xmllint finds the documents well-formed
// and the Python reading of them lists the expected parts, measures,
// pitches, durations, ties and hidden rests. A failing script fails the save
// with its traceback and leaves no target behind.
#include "ExportTestPiece.h"

#include "document/RecogDoc.h"
#include "export/RecogExport.h"
#include "export/RecogExportSettings.h"

#include "RequiredTools.h"
#include "api/Zoreduv.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString recogExportMusicXmlScript()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/py-ext/musicxml/export.py");
}

// Runs python3 with arguments; the exit code, or -1 when it did not finish.
int recogExportMusicXmlRun(const QStringList& arguments, QString& out, QString& err)
{
    QProcess process;
    process.start(QStringLiteral(ONDIVO_SYSTEM_PYTHON), arguments);
    if (!process.waitForFinished(60000))
        return -1;
    out = QString::fromUtf8(process.readAllStandardOutput());
    err = QString::fromUtf8(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

TEST(RecogExportMusicXml, ThePieceArrivesInPlainAndCompressedMusicXml)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::missingSystemPython());
    ONDIVO_REQUIRE_TOOLS("xmllint");
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    ASSERT_TRUE(QFileInfo::exists(recogExportMusicXmlScript())) << "the build copies the script beside the program";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder whose name holds a blank and a double quote.
    const QString folder = dir.filePath(QStringLiteral("Export \"neu\" 1"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString base = folder + QStringLiteral("/piece");

    Zoreduv library(QStringLiteral("de"));
    library.setSpecialDir(Zoreduv::SpecialDirUser, dir.filePath(QStringLiteral("personal")));
    ASSERT_FALSE(library.rororizideraVersion().isEmpty()) << "the Python bridge is built into bin/plugins";
    QString error;
    ASSERT_TRUE(exporttestpiece::writeScoreFile(library, base + QStringLiteral(".zrdx"), error))
        << error.toStdString();
    // The built score (written to a temporary score file for the script) and
    // the same piece read back (its own unchanged file is the script's source).
    const std::unique_ptr<RecogDoc> piece = exporttestpiece::doc();
    RecogExport exporter(&library);
    exporter.setSettings(exporttestpiece::settings());
    ZoreduvDoc* built = exporter.updateExportDoc(piece.get());
    ZoreduvDoc* opened = library.openDoc(base + QStringLiteral(".zrdx"));
    ASSERT_NE(built, nullptr);
    ASSERT_NE(opened, nullptr);

    // Pickup measure 0 (the upper voice's G; the lower voice's rest hidden,
    // the bass staff's shown), the tie over the first barline, the triplet,
    // the hidden half rest beside the G, the tempo, the final barline, and the
    // piece's chord symbols C, G, C as harmonies before their chords.
    const QString expected = QStringLiteral(
        "part P1 Staff 1\n"
        "P1 0* div=3 key=0 4/4 G2 | v1 @120 G4q:3 | v2 hq:3\n"
        "P1 1 | v1 [C:major] C5h:6 D5h:6~ | v2 E4w:12\n"
        "P1 2 | v1 [G:major] -D5q:3 (E5e:1t F5e:1t G5e:1t) [C:major] C5h:6 | v2 hh:6 G4h:6 | ||end\n"
        "part P2 Staff 2\n"
        "P2 0* div=3 key=0 4/4 F4 | v1 rq:3\n"
        "P2 1 | v1 C3w:12\n"
        "P2 2 | v1 G2w:12 | ||end\n");
    struct Case {
        const char* name;
        ZoreduvDoc* doc;
        QString extension;
        int kind;
    };
    const Case cases[] = {
        { "built, plain", built, QStringLiteral(".musicxml"), 80 },
        { "built, compressed", built, QStringLiteral(".mxl"), 81 },
        { "opened, plain", opened, QStringLiteral(".xml"), 80 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = base + QStringLiteral("-out") + c.extension;
        ASSERT_TRUE(library.saveDoc(c.doc, target, Zoreduv::filetypezovadav(c.kind))) << library.lastError().toStdString();
        ASSERT_TRUE(QFileInfo(target).isFile());
        QString out;
        QString err;
        if (c.extension != QLatin1String(".mxl")) {
            QProcess lint;
            lint.start(xmllint, {QStringLiteral("--noout"), target});
            ASSERT_TRUE(lint.waitForFinished(60000));
            EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
        }
        ASSERT_EQ(recogExportMusicXmlRun({QStringLiteral(ONDIVO_MUSICXML_SUMMARY), target}, out, err), 0)
            << err.toStdString();
        EXPECT_EQ(out.toStdString(), expected.toStdString());
        QFile::remove(target);
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{ QStringLiteral("piece.zrdx") })
        << "no temporary file is left beside the targets";

    // The script refuses a target it cannot write: the save fails with the
    // script's traceback, and nothing is left behind.
    const QString wrong = base + QStringLiteral("-out.txt");
    EXPECT_FALSE(library.saveDoc(built, wrong, Zoreduv::filetypezovadav(80)));
    EXPECT_TRUE(library.lastError().contains(QStringLiteral("Traceback"))) << library.lastError().toStdString();
    EXPECT_TRUE(library.lastError().contains(QStringLiteral("Unbekannte Endung der Zieldatei")))
        << library.lastError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(wrong));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{ QStringLiteral("piece.zrdx") });
    library.closeDoc(opened);
}
