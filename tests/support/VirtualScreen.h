#pragma once

#include <QList>
#include <QPair>
#include <QProcess>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

#include "RequiredTools.h"

class QImage;

namespace testsupport {

// A virtual X server for tests that show real windows: started on the first
// free display of a range (tests running side by side use ranges of their
// own), reachable only through its local socket, kept as it is while no
// client is connected, ended with the object.
class VirtualScreen
{
public:
    VirtualScreen() = default;
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    // The server program, or empty when it is not installed.
    static QString serverProgram();

    // Starts the server with one screen of the given geometry and waits for
    // its socket; false (with errorText()) when no display of the range is
    // free or the server does not come up.
    bool start(int firstDisplay, int lastDisplay, const QString& geometry = QStringLiteral("1024x768x24"));

    // ":N", for DISPLAY and the tools' -display argument.
    QString displayName() const { return QStringLiteral(":%1").arg(m_display); }
    QString errorText() const { return m_error; }

    // Grabs the whole screen; false with *error when the grab fails. On
    // success *width and *height hold its size and *varied whether it shows
    // more than one colour.
    bool grab(bool* varied, int* width, int* height, QString* error) const;

    // Grabs the whole screen as a picture; false with *error when the grab fails.
    bool grabImage(QImage* image, QString* error) const;

    // Grabs the screen until it shows more than one colour or timeoutMs
    // pass, waiting on the program between grabs (null: none); a grab the
    // server refuses is tried again. False with *error when no grab
    // succeeded in time or the program ends meanwhile; on success *varied
    // tells whether a grab showed more than one colour and *width, *height
    // give the last grab's size.
    bool grabUntilVaried(QProcess* program, bool* varied, int* width, int* height, QString* error,
                         int timeoutMs = 30000) const;

    // Grabs until the screen shows more than one colour (as grabUntilVaried)
    // and checks that it did, at the given size, with the program still
    // running; the failure says what differed and what the program wrote
    // on its error output.
    ::testing::AssertionResult showsProgram(QProcess& program, const QSize& size = QSize(1024, 768)) const;

    // Runs this test program again on the screen with only the tests the
    // filter names, its environment marked with marker (its tests run only
    // where it is set) and the extra variables, in a configuration folder of
    // its own; checks that it ends within timeoutMs having passed `passed`
    // tests and skipped none.
    ::testing::AssertionResult runTestsOnScreen(const QString& filter, const char* marker, int passed,
                                                const QList<QPair<QString, QString>>& extra = {},
                                                int timeoutMs = 90000) const;

    // Empty when the server and the grabbing tool are installed, else what
    // is missing, for ONDIVO_REQUIRE_PRESENT (RequiredTools.h).
    static QString missingTools();

    // The system environment for a program shown on this screen: this
    // display, the X platform plug-in, and home, configuration and data
    // folders of its own below home.
    QProcessEnvironment programEnvironment(const QString& home) const;

private:
    QProcess m_server;
    int m_display = -1;
    QString m_error;
};

// Ends a process: asks it to terminate, kills it when it does not end
// within 3 s. A process that is not running is left alone.
void endProcess(QProcess& process);

// Reads the program's standard output into *out until it holds marker, the
// program ends or timeoutMs pass; whether the marker came.
bool waitForOutput(QProcess& program, const QByteArray& marker, QByteArray* out, int timeoutMs = 60000);

// The picture of a screen dump in the dump tool's form (direct colour, 24 or
// 32 bits a pixel, either byte order); false with *error for another form.
// The pixels are read at the width the dump gives them: a server of depth 24
// may hand out three bytes a pixel in rows padded to four.
bool decodeScreenDump(const QByteArray& dump, QImage* image, QString* error);

// Grabs the whole screen of a display (":N") as a picture; false with *error
// when the grab fails. For a test program shown on a screen it did not start.
bool grabScreen(const QString& display, QImage* image, QString* error);

// How many different colours every second pixel of every second row holds:
// a window that draws something gives more than one.
int sampledColourCount(const QImage& image);

} // namespace testsupport
