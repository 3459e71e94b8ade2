// The built help collections as the program's help opens them: the file
// names and the page address the help manager builds, the documentation's
// namespace, the page itself and an anchor for every topic the program can
// open.
#include "ManualTestSupport.h"

#include "dialogs/ConfigDlg.h"
#include "frame/HelpManager.h"

#include "app/AppConfig.h"
#include "settings/DisplayManagConfig.h"
#include "document/DocManagConfig.h"
#include "settings/EditManagConfig.h"
#include "sound/SoundManagConfig.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHelpEngineCore>
#include <QHelpLink>
#include <QListWidget>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace manualtest;

class ManualCollection : public ::testing::TestWithParam<HelpLanguage>
{
};

namespace {

QString builtHelpDir()
{
    return QStringLiteral(ONDIVO_BIN_DIR "/help");
}

} // namespace

TEST(ManualTopics, TheScanFoundTheTopicsOfLinksAndMarkedNames)
{
    const QStringList topics = builtTopics();
    ASSERT_FALSE(topics.isEmpty()) << "no topic list at " ONDIVO_MANUAL_TOPICS;
    for (const QString& topic : topics)
        EXPECT_TRUE(HelpManager::isValidTopic(topic)) << topic.toStdString();
    EXPECT_FALSE(topics.contains(QLatin1String(HelpManager::contentsTarget)));
    EXPECT_FALSE(topics.contains(QLatin1String(HelpManager::pdfTarget)));
}

// Names the program makes from its data at run time must be among the names
// the scan found: a scan that misses a marked name fails here.
TEST(ManualTopics, EveryPageOfTheSettingsDialogOpensAFoundTopic)
{
    const QStringList topics = builtTopics();
    ASSERT_FALSE(topics.isEmpty());
    AppConfig app;
    DocManagConfig doc;
    SoundManagConfig sound;
    DisplayManagConfig display;
    EditManagConfig edit;
    ConfigDlg dlg(&app, &doc, &sound, &display, &edit);
    ASSERT_GT(dlg.pageList()->count(), 0);
    for (int i = 0; i < dlg.pageList()->count(); ++i) {
        dlg.pageList()->setCurrentRow(i);
        const QString target = dlg.helpTarget();
        EXPECT_TRUE(topics.contains(target))
            << "page " << dlg.pageList()->item(i)->text().toStdString() << ": " << target.toStdString();
    }
}

TEST_P(ManualCollection, OpensWithTheNamespaceAndPageTheHelpAsksFor)
{
    const HelpLanguage language = GetParam();
    const QString code = QLatin1String(language.code);
    const QStringList topics = builtTopics();
    ASSERT_FALSE(topics.isEmpty());

    // A copy: the help engine may write into its collection.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    HelpManager help(nullptr);
    help.configure(code, dir.path(), dir.path());
    const QString collection = help.collectionFile();
    const QString built = builtHelpDir() + QLatin1Char('/') + QFileInfo(collection).fileName();
    ASSERT_TRUE(QFileInfo(built).isFile()) << built.toStdString() << " is not built";
    ASSERT_TRUE(QFile::copy(built, collection));
    const QString documentation = QStringLiteral("ondivopro-%1.qch").arg(code);
    ASSERT_TRUE(QFile::copy(builtHelpDir() + QLatin1Char('/') + documentation, dir.filePath(documentation)));
    // The PDF manual lies where the help looks for it.
    EXPECT_TRUE(QFileInfo(builtHelpDir() + QLatin1Char('/') + QFileInfo(help.pdfFile()).fileName()).isFile());

    const QString expectedNamespace = QStringLiteral("example.zovadav-software.ondivoKit-full-") + code;
    const QString expectedPage = QStringLiteral("ondivoKit-full-%1.html").arg(code);
    EXPECT_EQ(help.helpAddress(), QStringLiteral("qthelp://%1/doc/%2").arg(expectedNamespace, expectedPage));
    const QUrl address(help.helpAddress());

    QHelpEngineCore engine(collection);
    ASSERT_TRUE(engine.setupData()) << engine.error().toStdString();
    EXPECT_EQ(engine.registeredDocumentations(), QStringList{expectedNamespace});
    EXPECT_EQ(QHelpEngineCore::namespaceName(dir.filePath(documentation)), expectedNamespace);

    QFile pageFile(QStringLiteral(ONDIVO_MANUAL_WORK_DIR "/%1/doc/ondivoKit-full-%1.html").arg(code));
    ASSERT_TRUE(pageFile.open(QIODevice::ReadOnly)) << pageFile.fileName().toStdString();
    const QByteArray page = pageFile.readAll();
    const QByteArray data = engine.fileData(address);
    ASSERT_FALSE(data.isEmpty()) << address.toString().toStdString() << " is not in the collection";
    EXPECT_TRUE(data == page) << "the collection's page differs from the assembled page";

    // The shortcuts chapter lists the program's own keys, e.g. the help
    // contents' key.
    QAction* contents = help.action(HelpManager::ActContents);
    ASSERT_NE(contents, nullptr);
    ASSERT_FALSE(contents->shortcut().isEmpty());
    const QString row = QStringLiteral("<td>%1</td><td><code>%2</code>")
                            .arg(contents->text().remove(QLatin1Char('&')),
                                 contents->shortcut().toString(QKeySequence::PortableText));
    EXPECT_TRUE(QString::fromUtf8(data).contains(row)) << row.toStdString();

    const QStringList anchors = anchorsOf(QString::fromUtf8(data));
    for (const QString& topic : topics) {
        EXPECT_TRUE(anchors.contains(topic)) << code.toStdString() << ": no anchor for " << topic.toStdString();
        // The index knows the topic as an identifier of its section.
        bool found = false;
        for (const QHelpLink& link : engine.documentsForIdentifier(topic))
            found = found || (link.url.fragment() == topic && link.url.path() == address.path());
        EXPECT_TRUE(found) << code.toStdString() << ": the index has no identifier " << topic.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ManualCollection, ::testing::ValuesIn(helpLanguages),
                         [](const ::testing::TestParamInfo<HelpLanguage>& info) {
                             return std::string(info.param.code);
                         });
