// MusicXML files opened through the library as a user opens them: the music
// that arrives, written in the score tests' compact text form, and the
// converter's score XML where the layout is what matters.
#include "MusicXmlTestSupport.h"

#include "../model/ScoreText.h"

#include "core/Zoreduv.h"
#include "document/Score.h"
#include "document/ScoreFileContainer.h"
#include "edit/ZoreduvDoc.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace musicxmlscoretest {

class MusicXmlImportScoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Zoreduv::instanceCount(), 0);
        ASSERT_TRUE(m_dir.isValid());
        m_lib.reset(new Zoreduv(QStringLiteral("de")));
    }

    void TearDown() override { m_lib.reset(); }

    // Opens a fixture (or a file of the temporary folder) through the library.
    Score* open(const QString& path)
    {
        ZoreduvDoc* doc = m_lib->openDoc(path);
        EXPECT_NE(doc, nullptr) << m_lib->lastError().toStdString();
        return doc ? ZoreduvDoc::score(doc) : nullptr;
    }

    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(musicxmltest::writeFile(path, content));
        return path;
    }

    musicxmltest::Conversion convert(const QString& path)
    {
        QTemporaryDir out;
        return musicxmltest::convert(path, out.path());
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Zoreduv> m_lib;
};

TEST_F(MusicXmlImportScoreTest, MelodyArrivesWithKeyMetreAccidentalAndEndBarline)
{
    Score* score = open(musicxmltest::fixturePath(QStringLiteral("melody.musicxml")));
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(scoretext::compactSystems(*score).join("\n").toStdString(), "x");
}

TEST_F(MusicXmlImportScoreTest, PianoVoicesGoToTheirStavesWithStems)
{
    Score* score = open(musicxmltest::fixturePath(QStringLiteral("piano.musicxml")));
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(scoretext::compactSystems(*score).join("\n").toStdString(), "x");
    const musicxmltest::Conversion c = convert(musicxmltest::fixturePath(QStringLiteral("piano.musicxml")));
}

} // namespace musicxmlscoretest
