// The export piece (ExportTestPiece.h) built by the export score builder,
// saved as a score file and turned into plain and compressed MusicXML by our
// script (the copy beside the program, run by python3 until the scripting
// bridge runs it through saveDoc): xmllint finds the documents well-formed and
// the Python reading of them lists the expected parts, measures, pitches,
// durations, ties and hidden rests.
#include "ExportTestPiece.h"

#include "core/Zoreduv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#if defined(ONDIVO_SYSTEM_PYTHON) && defined(ONDIVO_MUSICXML_SUMMARY)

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
    ASSERT_TRUE(QFileInfo::exists(recogExportMusicXmlScript())) << "the build copies the script beside the program";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = dir.filePath(QStringLiteral("piece"));
    {
        Zoreduv library(QStringLiteral("de"));
        QString error;
        ASSERT_TRUE(exporttestpiece::writeScoreFile(library, base + QStringLiteral(".zrdx"), error))
            << error.toStdString();
    }

    // Pickup measure 0 (the upper voice's G; the lower voice's rest hidden,
    // the bass staff's shown), the tie over the first barline, the triplet,
    // the hidden half rest beside the G, the tempo, the final barline.
    const QString expected = QStringLiteral(
        "part P1 Staff 1\n"
        "P1 0* div=3 key=0 4/4 G2 | v1 @120 G4q:3 | v2 hq:3\n"
        "P1 1 | v1 C5h:6 D5h:6~ | v2 E4w:12\n"
        "P1 2 | v1 -D5q:3 (E5e:1t F5e:1t G5e:1t) C5h:6 | v2 hh:6 G4h:6 | ||end\n"
        "part P2 Staff 2\n"
        "P2 0* div=3 key=0 4/4 F4 | v1 rq:3\n"
        "P2 1 | v1 C3w:12\n"
        "P2 2 | v1 G2w:12 | ||end\n");
    for (const QString& ext : {QStringLiteral(".musicxml"), QStringLiteral(".mxl")}) {
        SCOPED_TRACE(ext.toStdString());
        const QString target = base + ext;
        QString out;
        QString err;
        ASSERT_EQ(recogExportMusicXmlRun({recogExportMusicXmlScript(), QStringLiteral("-l1"), QStringLiteral("-f") + base,
                                          QStringLiteral("-o") + target},
                                         out, err),
                  0)
            << err.toStdString();
        ASSERT_TRUE(QFileInfo(target).isFile());
#ifdef ONDIVO_XMLLINT
        if (ext == QLatin1String(".musicxml") && QFileInfo::exists(QStringLiteral(ONDIVO_XMLLINT))) {
            QProcess lint;
            lint.start(QStringLiteral(ONDIVO_XMLLINT), {QStringLiteral("--noout"), target});
            ASSERT_TRUE(lint.waitForFinished(60000));
            EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
        }
#endif
        ASSERT_EQ(recogExportMusicXmlRun({QStringLiteral(ONDIVO_MUSICXML_SUMMARY), target}, out, err), 0)
            << err.toStdString();
        EXPECT_EQ(out, expected);
    }
}

#endif
