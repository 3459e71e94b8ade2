#include "VirtualScreen.h"

#include <QFile>
#include <QImage>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

namespace testsupport {

namespace {

QString socketPath(int display)
{
    return QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
}

bool displayInUse(int display)
{
    return QFile::exists(socketPath(display)) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display));
}

} // namespace

VirtualScreen::~VirtualScreen()
{
    endProcess(m_server);
}

QString VirtualScreen::serverProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
}

bool VirtualScreen::start(int firstDisplay, int lastDisplay, const QString& geometry)
{
    const QString program = serverProgram();
    if (program.isEmpty()) {
        m_error = QStringLiteral("Xvfb is not installed (scripts/install-deps.sh installs it)");
        return false;
    }
    m_display = -1;
    for (int n = firstDisplay; n <= lastDisplay && m_display < 0; ++n) {
        if (!displayInUse(n))
            m_display = n;
    }
    if (m_display < 0) {
        m_error = QStringLiteral("no free display between :%1 and :%2").arg(firstDisplay).arg(lastDisplay);
        return false;
    }
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(program, {displayName(), QStringLiteral("-screen"), QStringLiteral("0"), geometry,
                             QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server.waitForStarted(5000)) {
        m_error = QStringLiteral("Xvfb did not start: %1").arg(m_server.errorString());
        return false;
    }
    const QString socket = socketPath(m_display);
    for (int i = 0; i < 100 && !QFile::exists(socket); ++i)
        QThread::msleep(50);
    if (!QFile::exists(socket)) {
        m_error = QStringLiteral("Xvfb on %1 opened no socket").arg(displayName());
        endProcess(m_server);
        return false;
    }
    return true;
}

void endProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

int sampledColourCount(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

} // namespace testsupport
