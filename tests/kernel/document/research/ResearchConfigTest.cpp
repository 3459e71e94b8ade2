/*
 * Checks that ResearchConfig::read() takes the switch, the dataset root and the synth set from an
 * ini file, and that an absent file or absent keys leave the switch off and the texts empty.
 */
#include "document/research/ResearchConfig.h"

#include "ResearchRootWriter.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ResearchConfig, TheIniFileGivesSwitchRootAndSet)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("config/forschung.ini"));
    struct Case
    {
        const char* text;
        bool enabled;
        QString root;
        QString set;
    };
    // A relative root counts from the folder of the ini file: ../roots/a/./b/ in config becomes
    // roots/a/b beside it, with the dot and the last slash removed. A root of blanks only is the
    // same as none, and the switch stays on without it.
    const Case cases[] = {
        {"forschung=true\ndatasetRoot=/data/research\nsynthSet=Set1\n", true, QStringLiteral("/data/research"),
         QStringLiteral("Set1")},
        {"forschung=false\n", false, QString(), QString()},
        {"datasetRoot=../roots/a/./b/\n", false, QDir::cleanPath(dir.filePath(QStringLiteral("roots/a/b"))),
         QString()},
        {"forschung=true\ndatasetRoot=  \nsynthSet=\n", true, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(ResearchRoot::writeFile(ini, c.text));
        const ResearchConfig config = ResearchConfig::read(ini);
        EXPECT_EQ(config.enabled, c.enabled);
        EXPECT_EQ(config.datasetRoot, c.root);
        EXPECT_EQ(config.synthSet, c.set);
    }

    // A file that does not exist is no error; it reads as research switched off.
    const ResearchConfig missing = ResearchConfig::read(dir.filePath(QStringLiteral("none.ini")));
    EXPECT_FALSE(missing.enabled);
    EXPECT_TRUE(missing.datasetRoot.isEmpty());
}

} // namespace
