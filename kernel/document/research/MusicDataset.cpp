#include "document/research/MusicDataset.h"

MusicDataset::MusicDataset(const QString& rootDir)
    : m_rootDir(rootDir)
{
}
