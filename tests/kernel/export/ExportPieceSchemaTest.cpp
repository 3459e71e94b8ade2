// The export's test piece, saved by the library as a score file, passes
// xmllint's validation against the score format's schema compiled into the
// library.
#include "ExportTestPiece.h"

#include "RequiredTools.h"
#include "api/Zoreduv.h"
#include "fileformat/XmlNode.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/XMLEdit.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ExportPieceSchema, SavedPieceValidates)
{
    ONDIVO_REQUIRE_TOOLS("xmllint");
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    Zoreduv library;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("piece.zrdx"));
    QString error;
    ASSERT_TRUE(exporttestpiece::writeScoreFile(library, path, error)) << error.toStdString();

    // The tree the reader keeps is the file's score XML as parsed.
    ZoreduvDoc* doc = library.openDoc(path);
    ASSERT_NE(doc, nullptr) << library.lastError().toStdString();
    // The bytes are taken while the document is still open, since the tree is reached through its
    // score.
    const QByteArray xml = ZoreduvDoc::score(doc)->xmlTree.toByteArray(true);
    library.closeDoc(doc);
    ASSERT_TRUE(xml.contains("<systems>"));

    // The schema is compiled in as a Qt resource, which a separate process cannot open, so it is
    // copied to a real file beside the XML.
    QFile schemaResource(QString::fromLatin1(XMLEdit::SchemaResource));
    ASSERT_TRUE(schemaResource.open(QIODevice::ReadOnly));
    QFile schema(dir.filePath(QStringLiteral("score.xsd")));
    ASSERT_TRUE(schema.open(QIODevice::WriteOnly));
    schema.write(schemaResource.readAll());
    // Closing flushes QFile's buffer; without it xmllint could read a cut-off schema.
    schema.close();
    QFile scoreXml(dir.filePath(QStringLiteral("score.xml")));
    ASSERT_TRUE(scoreXml.open(QIODevice::WriteOnly));
    scoreXml.write(xml);
    scoreXml.close();

    QProcess tool;
    // xmllint reports validation errors on standard error, so the channels are merged for readAll
    // to put them into the failure message.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--schema"), schema.fileName(), scoreXml.fileName()});
    // The wait also returns false when the program did not start, so the exit code below comes
    // from a finished run.
    ASSERT_TRUE(tool.waitForFinished(30000));
    const QString output = QString::fromUtf8(tool.readAll());
    EXPECT_EQ(tool.exitCode(), 0) << output.toStdString();
}
