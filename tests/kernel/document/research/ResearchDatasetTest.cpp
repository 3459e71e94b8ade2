/*
 * Checks that the dataset readers return the folders they were constructed with, and that MusicNet
 * reports its fixed sample rate.
 */
#include "document/research/MusicDataset.h"
#include "document/research/MusicNet.h"

#include <gtest/gtest.h>

TEST(ResearchDatasetTest, ReadersKeepTheirFolders)
{
    const MusicDataset synth(QStringLiteral("/data/MusicDatasets/Synth"));
    EXPECT_EQ(synth.rootDir(), QStringLiteral("/data/MusicDatasets/Synth"));

    // The label times of MusicNet are samples at 44100 per second.
    const MusicNet both(QStringLiteral("/data/musicnet"), QStringLiteral("/data/musicnet_em"));
    EXPECT_EQ(both.rootDir(), QStringLiteral("/data/musicnet"));
    EXPECT_EQ(both.secondDir(), QStringLiteral("/data/musicnet_em"));
    EXPECT_EQ(both.sampleRate(), 44100);

    // The second folder is optional and empty when left out; the sample rate does not depend on
    // it.
    const MusicNet rootOnly(QStringLiteral("/data/musicnet"));
    EXPECT_TRUE(rootOnly.secondDir().isEmpty());
    EXPECT_EQ(rootOnly.sampleRate(), 44100);
}
