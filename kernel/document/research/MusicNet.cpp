#include "document/research/MusicNet.h"

MusicNet::MusicNet(const QString& rootDir, const QString& secondDir)
    : m_rootDir(rootDir), m_secondDir(secondDir)
{
}
