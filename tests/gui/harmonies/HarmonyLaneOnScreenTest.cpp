// The program on a virtual X server with a pipeline-made project, the
// harmony lane and the carpet's colour legend shown; its screen is grabbed.

#include "VirtualScreen.h"

#include "PipelineProject.h"
#include "RequiredTools.h"

#include <gtest/gtest.h>

TEST(HarmonyLaneOnScreen, ProgramShowsTheLaneAndTheLegend)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::VirtualScreen::missingTools());
    guitest::ProjectOnScreen run;
    QString error;
    ASSERT_TRUE(run.start(QStringLiteral(ONDIVO_BIN_DIR "/harmony_lane_show_helper"), 580, 589, &error))
        << qPrintable(error);
    QByteArray out;
    ASSERT_TRUE(run.waitForOutput("\n", &out));
    ASSERT_TRUE(out.startsWith("lane ")) << out.toStdString();
    EXPECT_TRUE(out.startsWith("lane 1 legend 1 ")) << out.toStdString();
    // The screen shows the program, not a single colour.
    EXPECT_TRUE(run.screen().showsProgram(run.program()));
}
