// Shared main of the test programs: a widgets application on the offscreen
// platform (unless the environment chooses another), so that GUI and non-GUI
// code can be tested alike.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// QtTest's checks do not fail a GoogleTest test: outside a QtTest run they
// only note the failure in QtTest's own state and return. The test sources
// must not use them (TestSourceGuard checks that); should one slip through,
// the test in which QtTest first noted a failure fails here. QtTest's state
// stays failed from then on, so only the first such test of a process is
// caught.
class QtTestFailureListener : public ::testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (m_reported || !QTest::currentTestFailed())
            return;
        m_reported = true;
        // Listeners see the end of a test before the result printer does, and
        // the test is still current: the failure counts for it.
        ADD_FAILURE() << "a QtTest check failed in this test (QtTest's check macros do not fail "
                         "GoogleTest tests; use the waits of tests/support/Wait.h)";
    }

private:
    bool m_reported = false;
};

// Simulated input leaves the application's idea of the keys and mouse
// buttons held where a real session would not: a click or key press with
// modifiers (QTest's, or a spontaneous event a test delivers itself) leaves
// those modifiers held until the next such event says otherwise (its release
// carries them too, as the keys are still down), and QTest's double click is
// one event that presses the button without releasing it. In a real session
// the user lets go and the window system reports it. Code that reads the
// application's modifiers (a tracker's Shift or Ctrl drag) would otherwise see
// keys an earlier test held, and a mouse move would count as a drag of a
// button an earlier test held, so that a test's result would depend on the
// tests before it. So after each test the keys and buttons are let go of.
class HeldInputListener : public ::testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        const Qt::KeyboardModifiers keys = qApp ? QGuiApplication::keyboardModifiers() : Qt::NoModifier;
        const Qt::MouseButtons buttons = qApp ? QGuiApplication::mouseButtons() : Qt::NoButton;
        if (keys == Qt::NoModifier && buttons == Qt::NoButton)
            return;
        // The application takes its keyboard and button state from
        // spontaneous input events.
        QWidget target;
        if (keys != Qt::NoModifier) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
            QSpontaneKeyEvent::setSpontaneous(&release);
            QApplication::instance()->notify(&target, &release);
        }
        Qt::MouseButtons stillHeld = buttons;
        for (unsigned bit = 1; stillHeld != Qt::NoButton && bit <= unsigned(Qt::MaxMouseButton); bit <<= 1) {
            const auto button = Qt::MouseButton(bit);
            if (!(buttons & button))
                continue;
            stillHeld &= ~button;
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), QPointF(), button, stillHeld, Qt::NoModifier);
            QSpontaneKeyEvent::setSpontaneous(&release);
            QApplication::instance()->notify(&target, &release);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and standard folders go to private test locations, never into
    // the user's own. The test locations lie below the home folder, and the
    // test runner starts many processes of one test program side by side:
    // each process gets a home folder of its own, so no test sees another's
    // settings or files.
    // The temporary folder lies inside that home as well: the program's
    // inter-program server and other local sockets are named inside it, and
    // processes sharing one folder would take each other's socket away.
    // A test program started by a test (a death test, a child run) keeps the
    // home and temporary folder of the process that started it.
    const QString homePrefix = QStringLiteral("ondivo-test-home-");
    std::unique_ptr<QTemporaryDir> home;
    if (!QDir::home().dirName().startsWith(homePrefix)) {
        home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + homePrefix + QStringLiteral("XXXXXX"));
        if (home->isValid()) {
            qputenv("HOME", QFile::encodeName(home->path()));
            const QString temp = home->path() + QStringLiteral("/tmp");
            if (QDir().mkpath(temp))
                qputenv("TMPDIR", QFile::encodeName(temp));
        }
    }
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    ::testing::UnitTest::GetInstance()->listeners().Append(new QtTestFailureListener);
    ::testing::UnitTest::GetInstance()->listeners().Append(new HeldInputListener);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
