// Automatic backup: never for a score without file, once per change, the
// interval, a veto waiting one interval, a multi-dot base name, and the backup
// being a copy. The library clock is a test clock, so nothing waits.
#include "../scoreedit/ScoreCommandTestSupport.h"

#include "api/Zoreduv.h"
#include "base/ZoreduvPropsGeneral.h"
#include "base/ZoreduvTools.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

double autoBackupTestNow = 1000.0;

double autoBackupTestClock()
{
    return autoBackupTestNow;
}

class ScoreAutoBackupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Zoreduv::instanceCount(), 0);
        ASSERT_TRUE(m_dir.isValid());
        autoBackupTestNow = 1000.0;
        setLibraryClockSource(&autoBackupTestClock);
        m_lib.reset(new Zoreduv(QStringLiteral("de")));
        m_lib->setSpecialDir(Zoreduv::SpecialDirBackups, m_dir.filePath(QStringLiteral("Sicherungen")));
        setInterval(1);
    }

    void TearDown() override
    {
        m_lib.reset();
        setLibraryClockSource(nullptr);
    }

    void setInterval(int minutes)
    {
        ZoreduvPropsGeneral props = m_lib->propsGeneral();
        props.autoBackup = true;
        props.autoBkTime = minutes;
        m_lib->setPropsGeneral(props);
    }

    // A score file opened through the library (its backup clock starts now).
    ZoreduvDoc* openScore(const QString& name)
    {
        std::unique_ptr<Score> score = scoreCommandTestScore({ QStringLiteral("treble 4/4 c4 d e f |") });
        score->ArrangeSystems(true);
        score->fileType = Zoreduv::FileScoreXml;
        if (!score->SaveScoreFile(m_dir.filePath(name), -1, -1))
            return nullptr;
        return m_lib->openDoc(m_dir.filePath(name));
    }

    // An edit: a new step in the history, which marks the score changed.
    static void edit(ZoreduvDoc* doc) { doc->setModified(QStringLiteral("Bearbeitung")); }

    QString backupOf(const QString& baseName) const
    {
        return m_dir.filePath(QStringLiteral("Sicherungen/") + baseName + QStringLiteral(".zrdx"));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Zoreduv> m_lib;
};

} // namespace

TEST_F(ScoreAutoBackupTest, ScoreWithoutFileIsNeverBackedUp)
{
    ZoreduvDoc* doc = m_lib->createEmptyDoc(QString());
    ASSERT_NE(doc, nullptr);
    Score* score = ZoreduvDoc::score(doc);
    QSignalSpy query(doc, &ZoreduvDoc::si_queryAutoBackupAllowed);
    for (int i = 0; i < 5; ++i) {
        edit(doc);
        autoBackupTestNow += 600.0;
        score->autoBackup();
    }
    EXPECT_EQ(query.count(), 0);
    EXPECT_TRUE(score->modified);
}

TEST_F(ScoreAutoBackupTest, OneBackupPerChangeAsACopy)
{
    ZoreduvDoc* doc = openScore(QStringLiteral("Suite.no1.zrdx"));
    ASSERT_NE(doc, nullptr);
    Score* score = ZoreduvDoc::score(doc);
    score->fileType = Zoreduv::FileScoreXml3;
    QSignalSpy started(doc, &ZoreduvDoc::si_autoBackupStarted);
    QSignalSpy finished(doc, &ZoreduvDoc::si_autoBackupFinished);
    bool runningInside = false;
    QObject::connect(doc, &ZoreduvDoc::si_autoBackupStarted, doc,
                     [&](const QString&) { runningInside = doc->isDuringAutoBackup(); });

    // Unchanged: nothing, however long it waits.
    autoBackupTestNow += 600.0;
    score->autoBackup();
    EXPECT_EQ(started.count(), 0);

    // Changed, but within one interval of the opening: not yet.
    autoBackupTestNow = 1000.0;
    edit(doc);
    autoBackupTestNow += 59.0;
    score->autoBackup();
    EXPECT_EQ(started.count(), 0);

    autoBackupTestNow += 2.0;
    score->autoBackup();
    ASSERT_EQ(started.count(), 1);
    ASSERT_EQ(finished.count(), 1);
    const QString file = backupOf(QStringLiteral("Suite.no1"));
    EXPECT_EQ(started.at(0).at(0).toString(), file) << "every part of the name but the last extension stays";
    EXPECT_EQ(finished.at(0).at(0).toString(), file);
    EXPECT_TRUE(finished.at(0).at(1).toBool());
    EXPECT_TRUE(runningInside);
    EXPECT_FALSE(doc->isDuringAutoBackup());
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(score->modified);

    // A copy: the score's own path, kind and saved mark are untouched.
    EXPECT_EQ(score->pathName, m_dir.filePath(QStringLiteral("Suite.no1.zrdx")));
    EXPECT_EQ(score->fileType, 9);
    EXPECT_TRUE(doc->modified());

    // No new change: no second backup.
    autoBackupTestNow += 600.0;
    score->autoBackup();
    EXPECT_EQ(started.count(), 1);

    // The next change is backed up at the next tick (the interval has long passed).
    edit(doc);
    score->autoBackup();
    EXPECT_EQ(started.count(), 2);

    // The backup opens as the score.
    ZoreduvDoc* copy = m_lib->openDoc(file);
    ASSERT_NE(copy, nullptr) << m_lib->lastError().toStdString();
    EXPECT_EQ(scoreCommandTestDump(*ZoreduvDoc::score(copy)).model, scoreCommandTestDump(*score).model);
}

TEST_F(ScoreAutoBackupTest, IntervalInMinutes)
{
    setInterval(5);
    ZoreduvDoc* doc = openScore(QStringLiteral("Lied.zrdx"));
    ASSERT_NE(doc, nullptr);
    Score* score = ZoreduvDoc::score(doc);
    QSignalSpy finished(doc, &ZoreduvDoc::si_autoBackupFinished);
    edit(doc);
    autoBackupTestNow += 300.0;
    score->autoBackup();
    ASSERT_EQ(finished.count(), 1);

    // Edits within five minutes after the backup wait.
    for (double minutes : { 1.0, 2.5, 4.9 }) {
        edit(doc);
        autoBackupTestNow = 1300.0 + minutes * 60.0;
        score->autoBackup();
        EXPECT_EQ(finished.count(), 1) << minutes;
    }
    autoBackupTestNow = 1300.0 + 300.0;
    score->autoBackup();
    EXPECT_EQ(finished.count(), 2);
}

TEST_F(ScoreAutoBackupTest, VetoWaitsOneInterval)
{
    ZoreduvDoc* doc = openScore(QStringLiteral("Lied.zrdx"));
    ASSERT_NE(doc, nullptr);
    Score* score = ZoreduvDoc::score(doc);
    bool allow = false;
    QObject::connect(doc, &ZoreduvDoc::si_queryAutoBackupAllowed, doc,
                     [&](const QString&, bool& allowed) { allowed = allow; });
    QSignalSpy query(doc, &ZoreduvDoc::si_queryAutoBackupAllowed);
    QSignalSpy started(doc, &ZoreduvDoc::si_autoBackupStarted);

    edit(doc);
    autoBackupTestNow += 60.0;
    score->autoBackup();
    EXPECT_EQ(query.count(), 1);
    EXPECT_EQ(started.count(), 0);
    EXPECT_FALSE(QFile::exists(backupOf(QStringLiteral("Lied"))));
    EXPECT_TRUE(score->modified);

    allow = true;
    autoBackupTestNow += 59.0;
    score->autoBackup();
    EXPECT_EQ(query.count(), 1) << "the next attempt comes one interval after the veto";
    autoBackupTestNow += 1.0;
    score->autoBackup();
    EXPECT_EQ(query.count(), 2);
    EXPECT_EQ(started.count(), 1);
    EXPECT_TRUE(QFile::exists(backupOf(QStringLiteral("Lied"))));
}

TEST_F(ScoreAutoBackupTest, FailedBackupKeepsTheChangeForTheNextInterval)
{
    ZoreduvDoc* doc = openScore(QStringLiteral("Lied.zrdx"));
    ASSERT_NE(doc, nullptr);
    Score* score = ZoreduvDoc::score(doc);
    // The backup folder's place is taken by a file: the folder cannot be made.
    QFile blocker(m_dir.filePath(QStringLiteral("Sicherungen")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSignalSpy finished(doc, &ZoreduvDoc::si_autoBackupFinished);

    edit(doc);
    autoBackupTestNow += 60.0;
    score->autoBackup();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.at(0).at(1).toBool());
    EXPECT_TRUE(score->modified);
    score->autoBackup();
    EXPECT_EQ(finished.count(), 1);
    autoBackupTestNow += 60.0;
    score->autoBackup();
    EXPECT_EQ(finished.count(), 2);
}
