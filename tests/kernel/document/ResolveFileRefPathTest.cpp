/*
 * Tests how the path of an audio file is put together from a mode, the project file's path and the
 * folders stored with the file. Modes 0 and 1 start from the project's folder, modes 2 and 5 use
 * the stored absolute folder.
 */
#include "document/ResolveFileRefPath.h"
#include "document/RecogAudioSource.h"

#include <gtest/gtest.h>

TEST(ResolveFileRefPath, Modes)
{
    RecogAudioFile file;
    file.fileName = QStringLiteral("take 1.wav");
    file.folder = QStringLiteral("/rec/studio/");
    file.relFolder = QStringLiteral("../audio");
    const QString project = QStringLiteral("/home/u/songs/./song.ondprj");
    struct Case {
        int mode;
        QString relFolder;
        QString path;
    };
    // The expected paths are normalised: the "./" in the project path disappears and "../audio" is
    // folded into its parent folder.
    const Case cases[] = {
        { 0, QStringLiteral("../audio"), QStringLiteral("/home/u/songs/take 1.wav") },
        { 1, QStringLiteral("../audio"), QStringLiteral("/home/u/audio/take 1.wav") },
        { 1, QStringLiteral("."), QStringLiteral("/home/u/songs/take 1.wav") },
        // Without a relative folder mode 1 is mode 0.
        { 1, QString(), QStringLiteral("/home/u/songs/take 1.wav") },
        { 2, QStringLiteral("../audio"), QStringLiteral("/rec/studio/take 1.wav") },
        { 5, QString(), QStringLiteral("/rec/studio/take 1.wav") },
    };
    for (const Case& c : cases) {
        file.relFolder = c.relFolder;
        EXPECT_EQ(resolveFileRefPath(file, c.mode, project), c.path) << c.mode << " " << c.relFolder.toStdString();
    }
}
