// The program on a virtual X server with a project in the main program and
// the "&Bearbeiten" menu open: the screen grabbed, the picture not of one
// colour, the program and the server ended by their ids.
#include "PipelineProject.h"
#include "VirtualScreen.h"
#include "RequiredTools.h"

#include <gtest/gtest.h>

TEST(EditMenuOnScreen, ProgramShowsTheEditMenu)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::VirtualScreen::missingTools());
    guitest::ProjectOnScreen run;
    QString error;
    ASSERT_TRUE(run.start(QStringLiteral(ONDIVO_BIN_DIR "/edit_menu_show_helper"), 400, 419, &error))
        << qPrintable(error);
    QByteArray out;
    ASSERT_TRUE(run.waitForOutput("menu open", &out));
    EXPECT_TRUE(run.screen().showsProgram(run.program()));
}
