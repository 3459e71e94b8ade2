#include "VirtualScreen.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

#include <cstring>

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

// The pixels of an XWD screen dump, as raw bytes; empty when the dump is not
// one.
QByteArray xwdPixels(const QByteArray& dump, int* width, int* height)
{
    if (dump.size() < 100)
        return QByteArray();
    const auto field = [&dump](int index) {
        return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(dump.constData()) + 4 * index);
    };
    const quint32 headerSize = field(0);
    const quint32 bytesPerLine = field(12);
    const quint32 colours = field(19);
    *width = int(field(4));
    *height = int(field(5));
    const qint64 start = qint64(headerSize) + qint64(colours) * 12;
    const qint64 length = qint64(bytesPerLine) * qint64(field(5));
    if (length <= 0 || start + length > dump.size())
        return QByteArray();
    return dump.mid(int(start), int(length));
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
    if (!m_server.waitForStarted(30000)) {
        m_error = QStringLiteral("Xvfb did not start: %1").arg(m_server.errorString());
        return false;
    }
    const QString socket = socketPath(m_display);
    // A busy machine may take a while to bring the server up.
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(socket) && waited.elapsed() < 30000 && m_server.state() == QProcess::Running)
        QThread::msleep(50);
    if (!QFile::exists(socket)) {
        m_error = QStringLiteral("Xvfb on %1 opened no socket").arg(displayName());
        endProcess(m_server);
        return false;
    }
    return true;
}

bool VirtualScreen::grab(bool* varied, int* width, int* height, QString* error) const
{
    *varied = false;
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    if (xwd.isEmpty()) {
        *error = QStringLiteral("xwd is not installed (scripts/install-deps.sh installs it)");
        return false;
    }
    QProcess grabber;
    grabber.start(xwd, {QStringLiteral("-root"), QStringLiteral("-silent"), QStringLiteral("-display"), displayName()});
    if (!grabber.waitForFinished(20000)) {
        *error = QStringLiteral("xwd did not finish");
        endProcess(grabber);
        return false;
    }
    const QByteArray pixels = xwdPixels(grabber.readAllStandardOutput(), width, height);
    if (pixels.isEmpty()) {
        *error = QStringLiteral("xwd gave no screen dump: ") + QString::fromLocal8Bit(grabber.readAllStandardError());
        return false;
    }
    for (int i = 4; i + 3 < pixels.size() && !*varied; i += 4)
        *varied = std::memcmp(pixels.constData(), pixels.constData() + i, 3) != 0;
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
