#pragma once

#include <QString>

// Reader of a dataset folder of the research mode (the synthesised "Synth_"
// and the other "Div_" datasets); its sub-folders are the parts of the
// dataset, for example "Lakh1-FluidR3" or "Pop909-2".
class MusicDataset
{
public:
    explicit MusicDataset(const QString& rootDir);

    const QString& rootDir() const { return m_rootDir; }

private:
    QString m_rootDir;
};
