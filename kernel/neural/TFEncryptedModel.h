#pragma once

#include "neural/TFModelLocation.h"

#include <QString>

#include <memory>

class QTemporaryDir;
class TFModelSums;

// One network's model folder while it is being loaded. The program ships
// each network N as three enciphered files in the stored-model folder
// (N_0.bin saved_model.pb, N_1.bin variables/variables.data-00000-of-00001,
// N_2.bin variables/variables.index); the constructor checks each file's
// SHA-256 sum and deciphers it into a model folder N.tf inside a fresh
// private temporary folder (mode 0700) in the work folder, which the
// destructor removes. For a development location (no stored-model folder)
// the work folder already holds the plain N.tf: nothing is checked,
// deciphered or removed.
//
// Bad or missing model files throw std::runtime_error (the program goes on
// without the network); empty names or folders are fatal.
class TFEncryptedModel
{
public:
    // sums: the known sums of the stored files; the shipped ones by default.
    TFEncryptedModel(const QString& sName, const TFModelLocation& loc, const TFModelSums* sums = nullptr);
    ~TFEncryptedModel();

    TFEncryptedModel(const TFEncryptedModel&) = delete;
    TFEncryptedModel& operator=(const TFEncryptedModel&) = delete;

    // The model folder that the runner loads.
    QString modelDir() const;

    // Reads src whole, applies the model cipher to every byte and writes the
    // result whole to dest (created or truncated); enciphers and deciphers
    // alike. Throws std::runtime_error when a file cannot be read or written.
    static void enDecryptFile(const QString& src, const QString& dest);

private:
    QString m_sName;
    QString m_sDecryptDir;
    QString m_sSourceDir;
    std::unique_ptr<QTemporaryDir> m_workDir;
};
