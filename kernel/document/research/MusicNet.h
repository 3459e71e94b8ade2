#pragma once

#include <QString>

// Reader of the MusicNet research dataset: audio files with CSV label files
// whose times are sample positions at the reader's sample rate. The root
// folder holds "train_data", "train_labels", "test_data" and "test_labels";
// the second folder holds the dataset's "EM" variant (empty when unused).
class MusicNet
{
public:
    explicit MusicNet(const QString& rootDir, const QString& secondDir = QString());

    const QString& rootDir() const { return m_rootDir; }
    const QString& secondDir() const { return m_secondDir; }
    // Samples per second of the label times.
    int sampleRate() const { return m_sampleRate; }

private:
    QString m_rootDir;
    QString m_secondDir;
    int m_sampleRate = 44100;
};
