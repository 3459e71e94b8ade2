// The program on a virtual X server with a pipeline-made project open and
// the voices dock expanded; its screen is grabbed.
#include "PipelineProject.h"
#include "VirtualScreen.h"
#include "RequiredTools.h"

#include <QImage>

#include <gtest/gtest.h>

TEST(VoicesDockOnScreen, ProgramShowsTheDockExpanded)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::VirtualScreen::missingTools());
    guitest::ProjectOnScreen run;
    QString error;
    ASSERT_TRUE(run.start(QStringLiteral(ONDIVO_BIN_DIR "/voices_dock_show_helper"), 680, 689, &error))
        << qPrintable(error);
    QByteArray out;
    ASSERT_TRUE(run.waitForOutput("\n", &out));
    const QStringList words = QString::fromUtf8(out).trimmed().split(QLatin1Char(' '));
    ASSERT_EQ(words.size(), 4) << out.constData();
    EXPECT_EQ(words.at(0) + QLatin1Char(' ') + words.at(1), QStringLiteral("voices dock"));
    EXPECT_GT(words.at(2).toInt(), 0);
    EXPECT_EQ(words.at(3), QStringLiteral("1"));
    EXPECT_TRUE(run.screen().showsProgram(run.program()));
    // Kept for a look when asked for: ONDIVO_SCREENSHOT_DIR names a folder.
    const QString keep = qEnvironmentVariable("ONDIVO_SCREENSHOT_DIR");
    if (!keep.isEmpty()) {
        QImage image;
        if (run.screen().grabImage(&image, &error))
            image.save(keep + QStringLiteral("/voices-dock.png"));
    }
}
