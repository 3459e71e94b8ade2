/*
 * Tests the cipher of the stored model files and the object that deciphers a model into a folder
 * for loading. A helper enciphers the three files of a plain test model under numbered names and
 * notes their hashes; the constructor then gets the folders and these sums. The deciphered copy
 * exists only as long as the object, so a model has to be loaded within that scope. After success
 * and failure alike the work folder must end up empty.
 */
#include "neural/TFEncryptedModel.h"

#include "../FatalTest.h"

#include "neural/TFModel.h"
#include "neural/TFModelCipher.h"
#include "neural/TFModelSums.h"
#include "tools/Tools.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so tests for which the
// difference matters ask QFileInfo as well.
QByteArray tfEncryptedModelTest_read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void tfEncryptedModelTest_write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A fatal assertion leaves only this function; the calling test is marked as failed but runs
    // on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The three stored files of network name in dir, enciphered from the test
// model folder plain; their sums are added to sums.
void tfEncryptedModelTest_store(const QString& plain, const QString& dir, const QString& name, TFModelSums& sums)
{
    // The position in this list becomes the number in the stored name, so variables.index is kept
    // as Net_2.bin, the file the damage cases below work on.
    const char* const parts[3] = {"/saved_model.pb", "/variables/variables.data-00000-of-00001",
                                  "/variables/variables.index"};
    for (int k = 0; k < 3; ++k) {
        const QString file = name + QStringLiteral("_%1.bin").arg(k);
        // The same call enciphers and deciphers, as applying it twice restores the input.
        TFEncryptedModel::enDecryptFile(plain + QLatin1String(parts[k]), dir + QLatin1Char('/') + file);
        // The sum is taken over the enciphered bytes as they lie on disk, not over the plain
        // model, and is kept as hex text.
        sums.add(file, QCryptographicHash::hash(tfEncryptedModelTest_read(dir + QLatin1Char('/') + file),
                                                QCryptographicHash::Sha256)
                           .toHex());
    }
}

const QString tfEncryptedModelTest_plain = QStringLiteral(ONDIVO_TEST_MODELS_DIR "/two_outputs");

} // namespace

TEST(TFEncryptedModel, CipherRoundTripAndKeyPositions)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath("a"), b = dir.filePath("b"), c = dir.filePath("c");
    // 16 zero bytes become the key's letters 0 .. 14 and then letter 0 again.
    tfEncryptedModelTest_write(a, QByteArray(16, '\0'));
    TFEncryptedModel::enDecryptFile(a, b);
    const QByteArray enciphered = tfEncryptedModelTest_read(b);
    ASSERT_EQ(enciphered.size(), 16);
    // This also fixes the length of the key at 15, since arrays of different size are never equal.
    EXPECT_EQ(enciphered.left(15), QByteArray(tfModelCipher::key));
    EXPECT_EQ(enciphered[15], tfModelCipher::key[0]);
    for (char ch : enciphered)
        EXPECT_TRUE(ch >= 'a' && ch <= 'z');
    // Applied twice it gives back what it started from.
    QByteArray bytes;
    // 37 is odd, so the low byte runs through all 256 values. 1000 is 66 * 15 + 10, so the data
    // also ends in the middle of the key.
    for (int i = 0; i < 1000; ++i)
        bytes.append(char(i * 37));
    tfEncryptedModelTest_write(a, bytes);
    TFEncryptedModel::enDecryptFile(a, b);
    EXPECT_NE(tfEncryptedModelTest_read(b), bytes);
    TFEncryptedModel::enDecryptFile(b, c);
    EXPECT_EQ(tfEncryptedModelTest_read(c), bytes);
    // An empty file gives an empty file.
    tfEncryptedModelTest_write(a, QByteArray());
    TFEncryptedModel::enDecryptFile(a, c);
    EXPECT_TRUE(QFileInfo(c).exists());
    EXPECT_EQ(QFileInfo(c).size(), 0);
    // Files that cannot be read or written throw.
    EXPECT_THROW(TFEncryptedModel::enDecryptFile(dir.filePath("missing"), c), std::runtime_error);
    // The input exists here, so the failure comes from the output side: missing folders are not
    // created for the target.
    EXPECT_THROW(TFEncryptedModel::enDecryptFile(a, dir.filePath("no/such/folder/x")), std::runtime_error);
}

TEST(TFEncryptedModel, DevelopmentLocationTouchesNothing)
{
    QTemporaryDir dir;
    // An empty second folder means that the plain model is used where it lies, in the first
    // folder, with nothing to decipher.
    TFModelLocation loc{dir.path(), QString()};
    {
        TFEncryptedModel m(QStringLiteral("Net"), loc);
        EXPECT_EQ(m.modelDir(), dir.path() + QStringLiteral("/Net.tf"));
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
        // Made by the test itself, so that the destructor meets a real folder it has to leave
        // alone.
        QDir().mkpath(m.modelDir());
    }
    EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral("/Net.tf")).isDir()); // not removed
}

TEST(TFEncryptedModel, DeciphersIntoAPrivateFolderRemovedAfterLoading)
{
    QTemporaryDir source, work;
    TFModelSums sums;
    tfEncryptedModelTest_store(tfEncryptedModelTest_plain, source.path(), QStringLiteral("Net"), sums);
    // The Temp folder does not exist yet, so the constructor has to make it.
    const TFModelLocation loc{work.path() + QStringLiteral("/Temp"), source.path()};
    QString modelDir;
    {
        TFEncryptedModel m(QStringLiteral("Net"), loc, &sums);
        // Kept outside the scope, because the path is checked again once m is gone.
        modelDir = m.modelDir();
        // The layout is work folder, private folder, Net.tf; this is the middle one, whose parent
        // must be the work folder.
        const QFileInfo folder(QFileInfo(modelDir).path());
        EXPECT_EQ(folder.path(), loc.m_sDecryptDir); // created when missing
        // With the owner's bits masked out nothing may remain, so other users of the machine
        // cannot read, change or enter the folder.
        EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther
                                          | QFile::ExeGroup | QFile::ExeOther),
                  QFile::Permissions());
        EXPECT_TRUE(modelDir.endsWith(QStringLiteral("/Net.tf")));
        // None of the three stored files belongs in assets, so this folder has to be created
        // separately.
        EXPECT_TRUE(QFileInfo(modelDir + QStringLiteral("/assets")).isDir());
        EXPECT_EQ(tfEncryptedModelTest_read(modelDir + QStringLiteral("/variables/variables.index")),
                  tfEncryptedModelTest_read(tfEncryptedModelTest_plain + QStringLiteral("/variables/variables.index")));
        EXPECT_EQ(tfEncryptedModelTest_read(modelDir + QStringLiteral("/saved_model.pb")),
                  tfEncryptedModelTest_read(tfEncryptedModelTest_plain + QStringLiteral("/saved_model.pb")));
        // Declared after m and therefore destroyed first, so the model is closed before its folder
        // is removed.
        TFModel model(modelDir.toUtf8().toStdString());
        EXPECT_NE(model.session(), nullptr);
    }
    EXPECT_FALSE(QFileInfo::exists(modelDir));
    EXPECT_TRUE(QDir(loc.m_sDecryptDir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(TFEncryptedModel, BadStoredFilesThrowAndLeaveNothing)
{
    QTemporaryDir source, work;
    TFModelSums sums;
    tfEncryptedModelTest_store(tfEncryptedModelTest_plain, source.path(), QStringLiteral("Net"), sums);
    const TFModelLocation loc{work.path(), source.path()};
    struct Case { const char* what; std::function<void()> damage; const char* message; const TFModelSums* sums; };
    const QString index = source.filePath(QStringLiteral("Net_2.bin"));
    const QByteArray good = tfEncryptedModelTest_read(index);
    // The cases build on each other, as damage is not undone: the index file is intact in the
    // first, one byte longer in the second and gone in the third. In the first, the intact files
    // are refused because their sums are not passed.
    const std::vector<Case> cases = {
        {"not shipped", [] {}, "Model file damaged or unknown", nullptr},
        {"changed", [&] { tfEncryptedModelTest_write(index, good + "x"); }, "Model file damaged or unknown", &sums},
        {"missing", [&] { QFile::remove(index); }, "Model file missing", &sums},
    };
    for (const Case& c : cases) {
        c.damage();
        try {
            // When a constructor throws, the destructor does not run, so the constructor itself
            // has to remove whatever it has already written. The check after the catch depends on
            // that.
            TFEncryptedModel m(QStringLiteral("Net"), loc, c.sums);
            ADD_FAILURE() << c.what;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
        EXPECT_TRUE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty()) << c.what;
    }
}

TEST(TFEncryptedModel, EmptyNameOrWorkFolderIsFatal)
{
    // Each call leaves just one of the two values empty, so each message can be put down to its
    // own check.
    EXPECT_FATAL(TFEncryptedModel(QString(), TFModelLocation{QStringLiteral("/tmp"), QString()}),
                 "TFEncryptedModel::TFEncryptedModel - 'sName' is empty");
    EXPECT_FATAL(TFEncryptedModel(QStringLiteral("Net"), TFModelLocation{QString(), QStringLiteral("/tmp")}),
                 "TFEncryptedModel::TFEncryptedModel - 'loc.m_sDecryptDir' is empty");
}
