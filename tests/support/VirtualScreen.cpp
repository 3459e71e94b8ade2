#include "VirtualScreen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

namespace {

QString socketPath(int display)
{
    return QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
}

// Whether the server on the display takes connections on its socket: the
// socket file is there as soon as the server has bound it, a moment before
// it listens, and a client that comes in that moment is refused.
bool acceptsConnections(int display)
{
    const QByteArray path = QFile::encodeName(socketPath(display));
    sockaddr_un address;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

bool displayInUse(int display)
{
    return QFile::exists(socketPath(display)) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display));
}

// The process id written in a display's lock file by the server holding it;
// 0 when there is none.
qint64 lockHolder(int display)
{
    QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(display));
    if (!lock.open(QIODevice::ReadOnly))
        return 0;
    return lock.read(64).trimmed().toLongLong();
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
    // Two tests may pick the same free display at the same moment; only one
    // server gets it (its process id stands in the display's lock file), the
    // other ends, and its test goes on to the next display.
    m_display = -1;
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    for (int n = firstDisplay; n <= lastDisplay; ++n) {
        if (displayInUse(n))
            continue;
        // -noreset: by default the server starts afresh whenever its last
        // client leaves (the socket probe below, a grab, a window search),
        // and a program connecting in that moment loses its connection and
        // ends without a window.
        m_server.start(program, {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"), geometry,
                                 QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!m_server.waitForStarted(30000)) {
            m_error = QStringLiteral("Xvfb did not start: %1").arg(m_server.errorString());
            return false;
        }
        // A busy machine may take a while to bring the server up.
        QElapsedTimer waited;
        waited.start();
        bool ours = false;
        while (waited.elapsed() < 30000 && m_server.state() == QProcess::Running) {
            if (QFile::exists(socketPath(n)) && lockHolder(n) == m_server.processId() && acceptsConnections(n)) {
                ours = true;
                break;
            }
            // Waiting on the process (not sleeping) lets it notice that the
            // server ended.
            if (m_server.waitForFinished(50))
                break;
        }
        if (ours) {
            m_display = n;
            return true;
        }
        if (m_server.state() == QProcess::Running) {
            endProcess(m_server);
            m_error = QStringLiteral("Xvfb on :%1 opened no socket").arg(n);
            return false;
        }
        m_server.waitForFinished(3000);
    }
    m_error = QStringLiteral("no free display between :%1 and :%2").arg(firstDisplay).arg(lastDisplay);
    return false;
}

namespace {

// The screen dump of a display in the dump tool's own form; empty with *error when it fails.
QByteArray virtualScreenDump(const QString& display, QString* error)
{
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    if (xwd.isEmpty()) {
        *error = QStringLiteral("xwd is not installed (scripts/install-deps.sh installs it)");
        return QByteArray();
    }
    QProcess grabber;
    grabber.start(xwd, {QStringLiteral("-root"), QStringLiteral("-silent"), QStringLiteral("-display"), display});
    if (!grabber.waitForFinished(20000)) {
        *error = QStringLiteral("xwd did not finish");
        endProcess(grabber);
        return QByteArray();
    }
    const QByteArray dump = grabber.readAllStandardOutput();
    if (dump.isEmpty())
        *error = QStringLiteral("xwd gave no screen dump: ") + QString::fromLocal8Bit(grabber.readAllStandardError());
    return dump;
}

// The shift that brings a colour mask's lowest bit to bit 0, and the mask's width in bits.
void maskPlace(quint32 mask, int* shift, int* bits)
{
    *shift = 0;
    *bits = 0;
    if (mask == 0)
        return;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++*shift;
    }
    while (mask & 1u) {
        mask >>= 1;
        ++*bits;
    }
}

} // namespace

bool decodeScreenDump(const QByteArray& dump, QImage* image, QString* error)
{
    // The header: 25 big-endian 32-bit fields, then the window name, then the
    // colour table (12 bytes an entry), then the pixel rows.
    if (dump.size() < 100) {
        *error = QStringLiteral("the screen dump has no header");
        return false;
    }
    const auto field = [&dump](int index) {
        return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(dump.constData()) + 4 * index);
    };
    const quint32 headerSize = field(0);
    const quint32 format = field(2);
    const int width = int(field(4));
    const int height = int(field(5));
    const bool mostSignificantFirst = field(7) != 0;
    const quint32 bitsPerPixel = field(11);
    const quint32 bytesPerLine = field(12);
    const quint32 colours = field(19);
    // Only direct colour in whole bytes a pixel: what the tests' servers give.
    if (format != 2 || (bitsPerPixel != 24 && bitsPerPixel != 32) || width <= 0 || height <= 0) {
        *error = QStringLiteral("the screen dump holds %1 bits a pixel in format %2, not direct colour")
                     .arg(bitsPerPixel)
                     .arg(format);
        return false;
    }
    const int bytesPerPixel = int(bitsPerPixel / 8);
    const qint64 start = qint64(headerSize) + qint64(colours) * 12;
    if (qint64(bytesPerLine) < qint64(width) * bytesPerPixel
        || start + qint64(bytesPerLine) * height > dump.size()) {
        *error = QStringLiteral("the screen dump is shorter than its header says");
        return false;
    }
    int shift[3];
    int bits[3];
    for (int c = 0; c < 3; ++c)
        maskPlace(field(14 + c), &shift[c], &bits[c]);
    if (bits[0] == 0 || bits[1] == 0 || bits[2] == 0) {
        *error = QStringLiteral("the screen dump has no colour masks");
        return false;
    }
    QImage decoded(width, height, QImage::Format_RGB32);
    const auto* pixels = reinterpret_cast<const uchar*>(dump.constData()) + start;
    for (int y = 0; y < height; ++y) {
        const uchar* source = pixels + qint64(y) * bytesPerLine;
        auto* target = reinterpret_cast<QRgb*>(decoded.scanLine(y));
        for (int x = 0; x < width; ++x, source += bytesPerPixel) {
            quint32 value = 0;
            for (int i = 0; i < bytesPerPixel; ++i) {
                const int place = mostSignificantFirst ? bytesPerPixel - 1 - i : i;
                value |= quint32(source[i]) << (8 * place);
            }
            int channel[3];
            for (int c = 0; c < 3; ++c) {
                const quint32 v = (value >> shift[c]) & ((1u << bits[c]) - 1u);
                channel[c] = bits[c] >= 8 ? int(v >> (bits[c] - 8)) : int(v * 255u / ((1u << bits[c]) - 1u));
            }
            target[x] = qRgb(channel[0], channel[1], channel[2]);
        }
    }
    *image = decoded;
    return true;
}

bool grabScreen(const QString& display, QImage* image, QString* error)
{
    const QByteArray dump = virtualScreenDump(display, error);
    return !dump.isEmpty() && decodeScreenDump(dump, image, error);
}

bool VirtualScreen::grabImage(QImage* image, QString* error) const
{
    return grabScreen(displayName(), image, error);
}

bool VirtualScreen::grab(bool* varied, int* width, int* height, QString* error) const
{
    *varied = false;
    QImage image;
    if (!grabImage(&image, error))
        return false;
    *width = image.width();
    *height = image.height();
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height() && !*varied; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width() && !*varied; ++x)
            *varied = line[x] != first;
    }
    return true;
}

bool VirtualScreen::grabUntilVaried(QProcess* program, bool* varied, int* width, int* height, QString* error,
                                    int timeoutMs) const
{
    *varied = false;
    QElapsedTimer waited;
    waited.start();
    do {
        if (program && program->state() != QProcess::Running) {
            *error = QStringLiteral("the program ended before the screen showed it");
            return false;
        }
        // A grab the server refused (an X error while the program maps or
        // remaps its windows on a busy machine) is tried again like one of
        // one colour; the last error stands if none succeeds in time.
        bool grabbed = grab(varied, width, height, error);
        if (grabbed)
            error->clear();
        if (!*varied && program)
            program->waitForFinished(200);
        if (!grabbed && waited.elapsed() >= timeoutMs)
            return false;
    } while (!*varied && waited.elapsed() < timeoutMs);
    return true;
}

::testing::AssertionResult VirtualScreen::showsProgram(QProcess& program, const QSize& size) const
{
    bool varied = false;
    int width = 0;
    int height = 0;
    QString error;
    const bool grabbed = grabUntilVaried(&program, &varied, &width, &height, &error);
    const QString errorOutput = QString::fromLocal8Bit(program.readAllStandardError());
    if (!grabbed)
        return ::testing::AssertionFailure() << error.toStdString() << "; error output: " << errorOutput.toStdString();
    if (!varied)
        return ::testing::AssertionFailure() << "the screen stayed of one colour; error output: "
                                             << errorOutput.toStdString();
    if (QSize(width, height) != size)
        return ::testing::AssertionFailure() << "the grab is " << width << " x " << height;
    if (program.state() != QProcess::Running)
        return ::testing::AssertionFailure() << "the program ended; error output: " << errorOutput.toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult VirtualScreen::runTestsOnScreen(const QString& filter, const char* marker, int passed,
                                                          const QList<QPair<QString, QString>>& extra,
                                                          int timeoutMs) const
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), displayName());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(marker), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    for (const auto& variable : extra)
        env.insert(variable.first, variable.second);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=") + filter });
    if (!child.waitForStarted(30000))
        return ::testing::AssertionFailure() << "the test program did not start again";
    const bool finished = child.waitForFinished(timeoutMs);
    const QByteArray output = child.readAll();
    endProcess(child);
    const QByteArray expected = passed == 1 ? QByteArrayLiteral("[  PASSED  ] 1 test.")
                                            : QStringLiteral("[  PASSED  ] %1 tests.").arg(passed).toLatin1();
    if (!finished)
        return ::testing::AssertionFailure() << "the tests did not end in time: " << output.toStdString();
    if (child.exitCode() != 0 || !output.contains(expected) || output.contains("SKIPPED"))
        return ::testing::AssertionFailure() << "exit code " << child.exitCode() << ": " << output.toStdString();
    return ::testing::AssertionSuccess();
}

QString VirtualScreen::missingTools()
{
    return ::testsupport::missingTools({"Xvfb", "xwd"});
}

QProcessEnvironment VirtualScreen::programEnvironment(const QString& home) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), displayName());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    return env;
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

bool waitForOutput(QProcess& program, const QByteArray& marker, QByteArray* out, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!out->contains(marker) && program.state() == QProcess::Running && waited.elapsed() < timeoutMs) {
        program.waitForReadyRead(300);
        *out += program.readAllStandardOutput();
    }
    *out += program.readAllStandardOutput();
    return out->contains(marker);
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
