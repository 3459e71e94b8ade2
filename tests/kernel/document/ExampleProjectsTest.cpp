// The example projects shipped in examples/ (made by tools/examples/) as the
// program opens them: every project of both languages carries the score
// title the program gives its example, not the recording's file name.

#include "PipelineTestScene.h"

#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "settings/RecogViewGuiData.h"
#include "tools/Tools.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QFile>
#include <QFileInfo>

namespace {

// A text as the project file stores it (a little-endian stream: the length
// in bytes, then the UTF-16 characters).
QByteArray storedText(const QString& text)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << text;
    return bytes;
}

} // namespace

TEST(ExampleProjects, EveryProjectCarriesItsExampleTitle)
{
    pipetest::Scene scene;
    // The projects keep the view state the program opens them with.
    RecogViewGuiData::registerMetaType();
    const DocManager* docs = scene.kernel()->docManager();
    ASSERT_NE(docs, nullptr);
    const QString folder = QStringLiteral(ONDIVO_TEST_DATA_DIR "/../../examples");
    ASSERT_EQ(docs->examples().size(), 7);
    for (const ExampleProject& example : docs->examples()) {
        const QString stem = QFileInfo(example.path).completeBaseName().section(QLatin1Char('-'), 0, 0);
        // "Beispiel 1 - Türkischer Marsch (Klavier)": the document title without suffix.
        const QString title = fileWithoutSuffix(example.title);
        ASSERT_TRUE(title.startsWith(QStringLiteral("Beispiel ")));
        for (const char* language : {"de", "en"}) {
            const QString project = folder + QStringLiteral("/%1-%2.ondprj").arg(stem, QLatin1String(language));
            SCOPED_TRACE(project.toStdString());
            QFile file(project);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            EXPECT_TRUE(bytes.contains(storedText(title)));
            EXPECT_FALSE(bytes.contains(storedText(stem)));
        }
    }

    // One project opened as the program opens it: the score title is the example's.
    const ExampleProject first = docs->examples().first();
    QString error;
    const std::unique_ptr<RecogDoc> doc = pipetest::createDoc(folder + QStringLiteral("/marsch-de.ondprj"), error);
    ASSERT_TRUE(doc) << error.toStdString();
    EXPECT_EQ(doc->exportSettings().title.toStdString(), fileWithoutSuffix(first.title).toStdString());
}
