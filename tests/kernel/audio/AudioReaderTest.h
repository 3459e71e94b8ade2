#pragma once

#include "audio/CWavePool.h"
#include "backgrwork/CBackgrWorkProt.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// A protocol that answers "cancel" once it has let allowed reports through.
class AudioTestCancelProt : public CBackgrWorkProt
{
public:
    explicit AudioTestCancelProt(int allowed) : m_allowed(allowed) {}
    bool progress(double) override { return m_calls++ < m_allowed; }
    int m_allowed;
    int m_calls = 0;
};

// Collects the warnings logged while it exists (from any thread).
class AudioTestLogCapture
{
public:
    AudioTestLogCapture();
    ~AudioTestLogCapture();
    // The warnings so far, one per line.
    QStringList warnings() const;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    QtMessageHandler m_previous;
};

// Base of the reader tests: reads a file through the dispatcher and keeps the
// pools and the error text for inspection.
class AudioReaderTest : public ::testing::Test
{
protected:
    // Reads path; a failed read must leave both pools null.
    bool read(const QString& path, bool separate, CBackgrWorkProt* prot = nullptr);

    // The error text of a failed load of path for the given reason.
    static QString failure(const QString& path, const QString& reason);

    QString m_error;
    std::unique_ptr<CWavePool> m_pool0;
    std::unique_ptr<CWavePool> m_pool1;
};
