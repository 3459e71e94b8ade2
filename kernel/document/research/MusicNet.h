#pragma once

#include <QString>
#include <QVector>

#include "document/research/MusicDatasetNote.h"

// Reader of the MusicNet research dataset: audio files with CSV label files
// whose times are sample positions at the reader's sample rate. The root
// folder holds "train_data", "train_labels", "test_data" and "test_labels";
// the second folder holds the dataset's "EM" variant (empty when unused).
//
// The reading operations take an optional error text: without it unusable
// data is fatal, with it the message is stored there and the result is empty.
class MusicNet
{
public:
    explicit MusicNet(const QString& rootDir, const QString& secondDir = QString());

    const QString& rootDir() const { return m_rootDir; }
    const QString& secondDir() const { return m_secondDir; }
    // Samples per second of the label times.
    int sampleRate() const { return m_sampleRate; }

    // The folder that holds the item's label file (id + ".csv") when label,
    // else its audio file (id + ".wav"); the train folders are tried before
    // the test folders.
    QString dirForID(const QString& id, bool label, QString* error = nullptr) const;
    // The notes of the item's label file, in file order.
    QVector<MusicDatasetNote> readNotes(const QString& id, QString* error = nullptr) const;

private:
    QString m_rootDir;
    QString m_secondDir;
    int m_sampleRate = 44100;
};
