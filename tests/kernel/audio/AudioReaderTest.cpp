/*
 * Gives the audio reader tests a common way to load a file and to see what was logged meanwhile.
 * Reading goes through the dispatcher into pools the fixture owns, so they outlive the call and
 * are freed with the test. A Qt message handler is a plain function without an object, so captured
 * lines sit in file-level statics behind a mutex.
 */
#include "AudioReaderTest.h"

#include "audio/CAudioFileIO.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex s_audioTestLogMutex;
QStringList s_audioTestLogLines;

} // namespace

AudioTestLogCapture::AudioTestLogCapture()
{
    QMutexLocker locker(&s_audioTestLogMutex);
    s_audioTestLogLines.clear();
    // Captures share one list, so a second capture started inside the first empties it.
    m_previous = qInstallMessageHandler(&handler);
}

AudioTestLogCapture::~AudioTestLogCapture()
{
    qInstallMessageHandler(m_previous);
}

QStringList AudioTestLogCapture::warnings() const
{
    QMutexLocker locker(&s_audioTestLogMutex);
    return s_audioTestLogLines;
}

void AudioTestLogCapture::handler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtWarningMsg)
        return;
    QMutexLocker locker(&s_audioTestLogMutex);
    s_audioTestLogLines << message;
}

bool AudioReaderTest::read(const QString& path, bool separate, CBackgrWorkProt* prot)
{
    // Non-null start values show that the reader sets both results.
    CWavePool* p0 = reinterpret_cast<CWavePool*>(1);
    CWavePool* p1 = reinterpret_cast<CWavePool*>(1);
    const bool ok = CAudioFileIO::createWavePoolFromAudioFile(path, separate, &p0, &p1, &m_error, prot);
    // Frees the pools of the previous read; samples needed later must be copied first.
    m_pool0.reset(p0);
    m_pool1.reset(p1);
    if (!ok) {
        EXPECT_EQ(p0, nullptr);
        EXPECT_EQ(p1, nullptr);
    }
    return ok;
}

QString AudioReaderTest::failure(const QString& path, const QString& reason)
{
    return QStringLiteral("Fehler beim Laden der Datei '%1'").arg(path) + reason;
}
