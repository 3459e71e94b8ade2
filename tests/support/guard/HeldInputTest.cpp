// The shared test main lets go of the modifier keys and mouse buttons a test
// left held: a simulated Shift click leaves Shift in the application's
// keyboard state (the click's release carries it, as the key is still down),
// and QTest's double click is a single event that leaves the button down.
// Without the release after the test the next test of the process would find
// them held. The tests of the child suite run in that order in a process of
// their own, started by the parent test; they never run on their own.
#include "ChildProcess.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

TEST(DISABLED_HeldInputChild, ShiftDoubleClickLeavesShiftAndTheButtonHeld)
{
    QWidget target;
    QTest::mouseDClick(&target, Qt::LeftButton, Qt::ShiftModifier, QPoint(1, 1));
    EXPECT_EQ(QGuiApplication::keyboardModifiers(), Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::LeftButton);
}

TEST(DISABLED_HeldInputChild, NextTestFindsNothingHeld)
{
    EXPECT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
    EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
}

TEST(HeldInput, KeysAndButtonsHeldByATestAreLetGoOfBeforeTheNext)
{
    testsupport::ChildProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_shuffle=0"),
                 QStringLiteral("--gtest_repeat=1"), QStringLiteral("--gtest_filter=DISABLED_HeldInputChild.*")},
                QProcessEnvironment::systemEnvironment(), QProcess::MergedChannels);
    const int exitCode = child.finish();
    const QString output = child.lines().join(QLatin1Char('\n'));
    EXPECT_EQ(exitCode, 0) << output.toStdString();
    EXPECT_TRUE(child.lines().contains(QStringLiteral("[  PASSED  ] 2 tests."))) << output.toStdString();
}
