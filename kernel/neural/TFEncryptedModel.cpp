/*
 * Provides a network's model folder on disk for as long as the object lives. The constructor does
 * all the work: it reads and checks the three stored files, creates the folders, then deciphers
 * each buffer in place and writes it out. modelDir names the folder to load, so the object must
 * outlive the loading.
 */
#include "neural/TFEncryptedModel.h"

#include "neural/TFModelCipher.h"
#include "neural/TFModelSums.h"
#include "tools/Err.h"
#include "tools/Tools.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

std::runtime_error tfEncryptedModel_error(const QString& text)
{
    return std::runtime_error(text.toStdString());
}

} // namespace

TFEncryptedModel::TFEncryptedModel(const QString& sName, const TFModelLocation& loc, const TFModelSums* sums)
    : m_sName(sName)
    , m_sDecryptDir(loc.m_sDecryptDir)
    , m_sSourceDir(loc.m_sSourceDir)
{
    if (sName.isEmpty())
        ERR(QStringLiteral("TFEncryptedModel::TFEncryptedModel - 'sName' is empty"));
    if (loc.m_sDecryptDir.isEmpty())
        ERR(QStringLiteral("TFEncryptedModel::TFEncryptedModel - 'loc.m_sDecryptDir' is empty"));
    // m_workDir stays null here, which is how modelDir recognises a development location.
    if (m_sSourceDir.isEmpty())
        return;
    if (!sums)
        sums = &TFModelSums::shipped();

    // Check the stored files before anything is written.
    std::vector<char> stored[3];
    for (int k = 0; k < 3; ++k) {
        const QString file = m_sName + QStringLiteral("_%1.bin").arg(k);
        const QString path = m_sSourceDir + QLatin1Char('/') + file;
        if (!QFileInfo(path).isFile())
            throw tfEncryptedModel_error(QStringLiteral("TFEncryptedModel - Model file missing: ") + path);
        if (!readFile(path, stored[k]))
            throw tfEncryptedModel_error(QStringLiteral("TFEncryptedModel::enDecryptFile - Error reading src file"));
        // fromRawData makes no copy, so the buffer must stay unchanged during the call. The sums
        // apply to the enciphered bytes, hence the check comes before transform, which later works
        // on these same buffers without reading the files again.
        if (!sums->matches(file, QByteArray::fromRawData(stored[k].data(), int(stored[k].size()))))
            throw tfEncryptedModel_error(QStringLiteral("TFEncryptedModel - Model file damaged or unknown: ") + path);
    }

    // A private folder of its own for every load (mode 0700).
    if (!QDir().mkpath(m_sDecryptDir))
        throw tfEncryptedModel_error(QStringLiteral("TFEncryptedModel::TFEncryptedModel - Error creating dest dir"));
    // The parent folder has to exist first, as QTemporaryDir creates only the last level. If a
    // later step throws, this member is still destroyed and takes the partly filled folder with
    // it.
    m_workDir.reset(new QTemporaryDir(m_sDecryptDir + QStringLiteral("/model-XXXXXX")));
    if (!m_workDir->isValid())
        throw tfEncryptedModel_error(QStringLiteral("TFEncryptedModel::TFEncryptedModel - Error creating dest dir"));
    const QString dir = modelDir();
    if (!QDir().mkpath(dir))
        throw tfEncryptedModel_error(QStringLiteral("TFEncryptedModel::TFEncryptedModel - Error creating dest dir"));
    if (!QDir().mkpath(dir + QStringLiteral("/assets")))
        throw tfEncryptedModel_error(
            QStringLiteral("TFEncryptedModel::TFEncryptedModel - Error creating dest dir 'assets'"));
    if (!QDir().mkpath(dir + QStringLiteral("/variables")))
        throw tfEncryptedModel_error(
            QStringLiteral("TFEncryptedModel::TFEncryptedModel - Error creating dest dir 'variables'"));

    // The position in this list must match the number in the stored file's name.
    static const char* const targets[3] = {"/saved_model.pb", "/variables/variables.data-00000-of-00001",
                                           "/variables/variables.index"};
    for (int k = 0; k < 3; ++k) {
        tfModelCipher::transform(stored[k].data(), stored[k].size());
        if (!writeFile(dir + QLatin1String(targets[k]), stored[k]))
            throw tfEncryptedModel_error(QStringLiteral("TFEncryptedModel::enDecryptFile - Error writing dest file"));
    }
}

// Defined here because the header only declares QTemporaryDir, and unique_ptr needs the complete
// type to delete it.
TFEncryptedModel::~TFEncryptedModel()
{
    // The temporary folder removes itself with everything deciphered into it.
}

QString TFEncryptedModel::modelDir() const
{
    // For a network N this gives a path such as work/model-a1B2c3/N.tf, or work/N.tf in a
    // development location.
    const QString base = m_workDir ? m_workDir->path() : m_sDecryptDir;
    return base + QLatin1Char('/') + m_sName + QStringLiteral(".tf");
}

void TFEncryptedModel::enDecryptFile(const QString& src, const QString& dest)
{
    std::vector<char> bytes;
    if (!readFile(src, bytes))
        throw tfEncryptedModel_error(QStringLiteral("TFEncryptedModel::enDecryptFile - Error reading src file"));
    tfModelCipher::transform(bytes.data(), bytes.size());
    if (!writeFile(dest, bytes))
        throw tfEncryptedModel_error(QStringLiteral("TFEncryptedModel::enDecryptFile - Error writing dest file"));
}
