#pragma once

#include <QProcess>
#include <QString>

class QImage;

namespace testsupport {

// A virtual X server for tests that show real windows: started on the first
// free display of a range (tests running side by side use ranges of their
// own), reachable only through its local socket, ended with the object.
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

private:
    QProcess m_server;
    int m_display = -1;
    QString m_error;
};

// Ends a process: asks it to terminate, kills it when it does not end
// within 3 s. A process that is not running is left alone.
void endProcess(QProcess& process);

// How many different colours every second pixel of every second row holds:
// a window that draws something gives more than one.
int sampledColourCount(const QImage& image);

} // namespace testsupport
