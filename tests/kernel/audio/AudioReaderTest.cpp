#include "AudioReaderTest.h"

#include "audio/CAudioFileIO.h"

bool AudioReaderTest::read(const QString& path, bool separate, CBackgrWorkProt* prot)
{
    // Non-null start values show that the reader sets both results.
    CWavePool* p0 = reinterpret_cast<CWavePool*>(1);
    CWavePool* p1 = reinterpret_cast<CWavePool*>(1);
    const bool ok = CAudioFileIO::createWavePoolFromAudioFile(path, separate, &p0, &p1, &m_error, prot);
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
